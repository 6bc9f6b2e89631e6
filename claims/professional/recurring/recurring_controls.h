// The controls of the professional form's recurring groups: the claim's
// paperwork, notes and tooth status rows and its provider roles (names and
// reference IDs) on the patient pages, the payers' reference IDs on the
// extended payer pages, and the line's roles, reference numbers, paperwork
// and notes on the line detail pages. Added to the form's table after the
// rest; a page, panel or control the table already holds is left as it is.
#pragma once

#include "claims/framework/control_table.h"

namespace claims::professional::recurring {

void AddRecurringControls(framework::ControlTable& table);

}  // namespace claims::professional::recurring
