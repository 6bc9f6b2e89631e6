/*
 * Routes each list request of the patient form to the hook installed for it. Each function tests
 * its hook before the call, because an empty std::function throws when called. A caller sees the
 * same false or -1 for an empty hook as for a cancelled list.
 */
#include "reference/parties/patients/patient_lookups.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace reference::parties::patients {

namespace {

void NotAvailable(const char* what) {
  platform::currentInteraction().message(core::NotAvailableText(what), platform::MessageKind::information);
}

}  // namespace

// Built on the first call and shared from then on, so an assigned hook stays until it is replaced.
PatientLookups& patientLookups() {
  static PatientLookups lookups;
  return lookups;
}

bool SelectPatientPayer(const TPayerSelectionOptions& options, TPayerSelection& payer) {
  if (!patientLookups().SelectPayer) {
    NotAvailable("The payer list");
    return false;
  }
  return patientLookups().SelectPayer(options, payer);
}

std::int32_t PickPatientProviderUB92(const TProviderSelectionOptions& options) {
  if (!patientLookups().PickProviderUB92) {
    NotAvailable("The institutional provider list");
    return -1;
  }
  return patientLookups().PickProviderUB92(options);
}

std::int32_t PickPatientProvider1500(const TProvider1500SelectionOptions& options) {
  if (!patientLookups().PickProvider1500) {
    NotAvailable("The professional provider list");
    return -1;
  }
  return patientLookups().PickProvider1500(options);
}

}  // namespace reference::parties::patients
