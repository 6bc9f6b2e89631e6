// The home health plan of care entry, as the claim menus open it (the list
// is in plan_of_care/list/qt/).
#pragma once

#include <string>

namespace edits {
class TEditValidationList;
}

namespace attachments {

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
