// The home health plan of care list and entry, as the reference hub and the
// claim menu open them.
#pragma once

#include <functional>
#include <string>

namespace edits {
class TEditValidationList;
}

namespace attachments {

// "Home Health Plan of Care List", modal, filtered on the PCN when one is
// given; read-only offers no add, change or delete.
void ShowPlanOfCareList(bool ReadOnly, const std::string& PCN);

// The window ShowPlanOfCareList opens, set by the program at start; without
// one the list says it is not available here.
void SetPlanOfCareListWindow(std::function<void(bool ReadOnly, const std::string& PCN)> show);

// Opens plan of care Number in the entry form. False when it was not found,
// could not be locked or backed up, could not be prepared, or was cancelled.
// PurgeOnCancel: a cancel deletes it (a fresh copy); QuickSave: saved at
// once and closed when the save goes ahead; ErrorList receives the error
// entries after each save attempt.
bool ShowPlanOfCare(int Number, bool ReadOnly, bool PurgeOnCancel, bool QuickSave,
                    edits::TEditValidationList* ErrorList);

// A new plan of care, for the patient of the PCN when one is given; its
// number when saved, else 0.
int EnterPlanOfCare(const std::string& PCN);

}  // namespace attachments
