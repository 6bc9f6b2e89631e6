// The patient update form is kept from its first use to
// FreePatientUpdateForm (reference_services.h). The slot lives below the GUI
// so that the shell's plain logic can free it; the form's window puts
// itself in it.
#pragma once

namespace reference::parties::patients {

class KeptPatientForm {
 public:
  virtual ~KeptPatientForm() = default;
};

// The kept form, or nullptr. The slot owns it.
KeptPatientForm* KeptForm();
void KeepForm(KeptPatientForm* form);

}  // namespace reference::parties::patients
