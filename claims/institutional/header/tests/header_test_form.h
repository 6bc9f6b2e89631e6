// The payer panel and the header of the institutional claim form as a small
// control table with the form's names, tags and bindings, for the handlers'
// tests and benchmark.
#pragma once

#include "claims/framework/control_table.h"

namespace claims::institutional::header::testing {

// Payers 1-3, the patient, codes, totals, home health and eight line rows.
framework::ControlTable HeaderTestForm();

}  // namespace claims::institutional::header::testing
