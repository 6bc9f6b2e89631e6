/*
 * Acts on the three button clicks: close and save do nothing while the form is loading, and a
 * successful save ends in the same closeForm callback that a close uses.
 */
#include "claims/professional/field_exit/bottom_buttons.h"

#include "core/core_state.h"
#include "platform/interaction/interaction.h"

namespace claims::professional::field_exit {

BottomButtons::BottomButtons(form::ProfessionalFormContext& form, platform::UserInteraction* interaction)
    : form_(form), interaction_(interaction) {}

void BottomButtons::BtnCloseClick() {
  if (form_.loading()) return;
  if (closeForm) closeForm();
}

bool BottomButtons::BtnSaveClick() {
  if (form_.loading()) return false;
  framework::FormView& view = form_.view;
  if (view.activeControl() != saveButton) {
    view.setFocus(saveButton);
    if (interaction_) interaction_->processPendingMessages();
    if (view.activeControl() != saveButton) return false;
  }
  if (!form_.hooks.save) return false;
  const bool saved = form_.hooks.save(form::SaveRequest{});
  if (saved && closeForm) closeForm();
  return saved;
}

void BottomButtons::BtnCancelRunClick() {
  // Set before the close, so that it already holds when closeForm runs; it stays set even when
  // loading stops the close.
  core::core().ProcessingRunCancelled = true;
  BtnCloseClick();
}

}  // namespace claims::professional::field_exit
