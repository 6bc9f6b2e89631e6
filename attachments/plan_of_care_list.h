// The home health plan of care list and entry, as the reference hub and the
// claim menu open them.
#pragma once

#include <string>

namespace attachments {

// "Home Health Plan of Care List", modal, filtered on the PCN when one is
// given; read-only offers no add, change or delete.
void ShowPlanOfCareList(bool ReadOnly, const std::string& PCN);

// A new plan of care, for the patient of the PCN when one is given.
void EnterPlanOfCare(const std::string& PCN);

}  // namespace attachments
