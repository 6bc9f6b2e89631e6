/*
 * Decides from plain flags what a cancel does and how an edit-state change leaves the buttons,
 * touching no form itself; a forced close skips the question, and a missing question counts as No.
 */
#include "claims/save/edit_status.h"

namespace claims::save {

CancelDecision DecideCancel(bool forceClose, const std::function<bool()>& userSaysYes) {
  CancelDecision d;
  d.cancel = forceClose || (userSaysYes && userSaysYes());
  d.withdrawStopRequest = !d.cancel;
  return d;
}

EditStatusButtons DecideEditStatus(const EditStatusInput& in) {
  EditStatusButtons b;
  b.saveEnabled = (in.editing || in.saveButtonAlways) && (!in.readOnly || in.modifyGranted);
  b.closeCaption = in.editing ? "&Cancel" : "&Close";
  b.endValidationRun = !in.silent && in.headerOpen && !in.editing;
  return b;
}

}  // namespace claims::save
