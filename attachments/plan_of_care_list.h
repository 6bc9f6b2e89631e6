// The home health plan of care list, as the reference hub opens it.
#pragma once

#include <string>

namespace attachments {

// "Home Health Plan of Care List", modal, filtered on the PCN when one is
// given; read-only offers no add, change or delete.
void ShowPlanOfCareList(bool ReadOnly, const std::string& PCN);

}  // namespace attachments
