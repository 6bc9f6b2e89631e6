// A small professional form for the field exit's tests and benchmark: header
// dates, the billing provider, three payers, the six-row line grid, an
// extended line field and the bottom buttons.
#pragma once

#include "claims/framework/control_table.h"

namespace claims::professional::field_exit::testing_support {

framework::ControlTable SmallProfessionalForm();

}  // namespace claims::professional::field_exit::testing_support
