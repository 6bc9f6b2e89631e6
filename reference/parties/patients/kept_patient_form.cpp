#include "reference/parties/patients/kept_patient_form.h"

#include "reference/parties/reference_services.h"

namespace reference::parties {

namespace {

// A plain pointer: a form still kept at exit is not destroyed after the
// application object.
patients::KeptPatientForm* kept = nullptr;

}  // namespace

void FreePatientUpdateForm() {
  patients::KeptPatientForm* form = kept;
  kept = nullptr;
  delete form;
}

namespace patients {

KeptPatientForm* KeptForm() { return kept; }

void KeepForm(KeptPatientForm* form) {
  if (form == kept) return;
  FreePatientUpdateForm();
  kept = form;
}

}  // namespace patients
}  // namespace reference::parties
