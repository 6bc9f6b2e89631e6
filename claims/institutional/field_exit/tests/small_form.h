// A small institutional form for the field exit's tests and benchmark: the
// claim's LOB and TOB, the eight-row line grid, an extended line field, a
// few condition code cells and the bottom buttons.
#pragma once

#include "claims/framework/control_table.h"

namespace claims::institutional::field_exit::testing_support {

framework::ControlTable SmallInstitutionalForm();

}  // namespace claims::institutional::field_exit::testing_support
