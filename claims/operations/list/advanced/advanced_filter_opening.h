// The claim list's side of the advanced filter dialog, without the dialog:
// whether unpaid age can be edited at the list's location, and how the
// criteria the user accepted become the list's.
#pragma once

#include <string_view>

#include "claims/operations/list/advanced_criteria.h"

namespace claims::operations::list {
class AdvancedFilterHost;
}

namespace claims::operations::list::advanced {

// Unpaid age counts only where transmitted claims are listed.
bool UnpaidAgeEditable(std::string_view locationText);

// The criteria accepted with OK become the list's: the institutional list
// keeps no record sequence, cleared transmit dates bring the transmit-date
// limit back (outside archive view), and the advanced-active flag follows.
void AcceptAdvancedCriteria(AdvancedFilterHost& host, ClaimListAdvancedCriteria accepted);

}  // namespace claims::operations::list::advanced
