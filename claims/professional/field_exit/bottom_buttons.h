// The professional form's "&Close", "&Save" and "Cancel &Run" buttons. Save
// takes the focus first, so that the field being left runs its exit (which
// validates without pulling the focus back); when an exit keeps the focus,
// for a lookup it forced, the save waits for the next click.
#pragma once

#include <functional>

#include "claims/professional/form/professional_form_context.h"

namespace platform {
class UserInteraction;
}

namespace claims::professional::field_exit {

class BottomButtons {
 public:
  BottomButtons(form::ProfessionalFormContext& form, platform::UserInteraction* interaction);

  // The form's close path (it decides about saving or abandoning).
  std::function<void()> closeForm;
  std::string saveButton = "BtnSave";

  void BtnCloseClick();
  // True when the claim was saved (the form is closed then).
  bool BtnSaveClick();
  void BtnCancelRunClick();

 private:
  form::ProfessionalFormContext& form_;
  platform::UserInteraction* interaction_;
};

}  // namespace claims::professional::field_exit
