/*
 * Files validation errors under the control they concern, stops flashing, and picks the slot an
 * entry can go to.
 */
#include "claims/error_display/error_entries.h"

namespace claims::error_display {

void AddErrorEntry(edits::TEditValidationList& list, framework::ErrorPresenter& presenter, const SurrogateMap& map,
                   ErrorTarget target, const ErrorOutcome& outcome) {
  // Runs before target's fields are read, so what it changes in this by-value copy reaches the
  // entry.
  if (map) map(target);
  edits::SetEditValidationEntry(list, presenter.Ref(target.control), target.position, target.linkedName,
                                outcome.resultCode, outcome.fieldLevel, outcome.onceOnly, outcome.messages,
                                outcome.fatalList, target.rowA, target.rowB, target.rowC);
}

void StopFlashesForCobOff(framework::ErrorPresenter& presenter) {
  presenter.StopErrorFlash();
  presenter.StopPopupFlash();
}

int FirstEmptySlot(int count, const std::function<bool(int slot)>& filled) {
  for (int slot = 0; slot < count; ++slot)
    if (!filled || !filled(slot)) return slot;
  // With all of 4 slots filled the result is 3, the last one; a count of 0 gives 0.
  return count > 0 ? count - 1 : 0;
}

}  // namespace claims::error_display
