// The lists the patient form opens for its payer and provider edits. The
// form calls them through these hooks, so that the patient rules need no
// window; the program installs the real lists, tests install fakes. A hook
// left empty tells the user that the list is not available.
#pragma once

#include <cstdint>
#include <functional>

#include "reference/parties/lookups/party_records.h"

namespace reference::parties::patients {

struct PatientLookups {
  // True when the user chose a payer (filled in).
  std::function<bool(const TPayerSelectionOptions&, TPayerSelection&)> SelectPayer;
  // The chosen provider's record sequence (ReturnKind 1), or -1 when cancelled.
  std::function<std::int32_t(const TProviderSelectionOptions&)> PickProviderUB92;
  std::function<std::int32_t(const TProvider1500SelectionOptions&)> PickProvider1500;
};

// The process's hooks. Stays: the patient rules that call them are without Qt.
PatientLookups& patientLookups();

// Through the hooks; an empty hook shows its message and gives Cancel.
bool SelectPatientPayer(const TPayerSelectionOptions& options, TPayerSelection& payer);
std::int32_t PickPatientProviderUB92(const TProviderSelectionOptions& options);
std::int32_t PickPatientProvider1500(const TProvider1500SelectionOptions& options);

}  // namespace reference::parties::patients
