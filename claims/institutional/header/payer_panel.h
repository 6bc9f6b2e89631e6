// The payer panel of the institutional claim form: the exit shared by the
// data controls of the three payers (payer and provider completed from the
// reference files when their IDs were changed, the patient copied into the
// insured when the patient is the insured, then the field exit), the fill
// and clear of a payer from the payer file, and the enter and change hooks
// that keep the changed flags.
#pragma once

#include <string>
#include <string_view>

#include "claims/header/patient_to_insured.h"
#include "claims/institutional/header/header_access.h"
#include "reference/parties/lookups/party_records.h"

namespace claims::institutional::header {

class PayerPanel {
 public:
  explicit PayerPanel(HeaderAccess& access) : a_(access) {}

  void PayerOnExit(std::string_view sender);

  // Payer slot (0-based) filled from a payer selection; every control stored.
  void FillPayerFromSelection(int slot, const reference::parties::TPayerSelection& payer);
  // The slot's reference-filled fields emptied and stored; keepLobAndName
  // leaves the LOB and the name (the patient fill's use).
  void ClearPayerReferenceFields(int slot, bool keepLobAndName);
  // The provider controls of a slot from a provider record, each stored.
  void FillProvider(int slot, const reference::parties::TProviderSelection& provider);

  // Enter and change hooks.
  void PayerID1Enter(std::string_view sender);
  void PayerIDChange(std::string_view sender);
  void ProviderOnEnter(std::string_view sender);
  void ProviderChange(std::string_view sender);
  void PatRelEnter(std::string_view sender);
  void PatRelChange(std::string_view sender);

  bool relationshipChanged() const { return relationshipChanged_; }
  // A new edit starts with no typed relationship change pending.
  void ResetEditFlags() { relationshipChanged_ = false; }

 private:
  // Results of the retrievals: false means the handler ends here.
  bool RetrievePayerOnExit(int slot);
  bool RetrieveProviderOnExit(int slot);
  void CopyPatientToInsured(int slot, bool withAddress);
  // A forced lookup: the focus back on the control and F2 posted to it;
  // false when the setting or a button click rules it out.
  bool ForceLookup(std::string_view control);

  HeaderAccess& a_;
  bool relationshipChanged_ = false;
};

inline constexpr auto kAddress = claims::header::InsuredPart::Address;
// The patient's controls as payer n's insured: name and demographics, then the address.
extern const claims::header::PatientInsuredRow kPatientToInsured[12];
// The copy over this form: put stores with or without a row append.
claims::header::InsuredCopyPorts InsuredCopyPorts(HeaderAccess& access, bool allowAppend);

// Payer n's control of a stem: "ExtAuthNo3" for payer 1 is "ExtAuthNo31".
std::string PayerControl(std::string_view stem, int slot);

}  // namespace claims::institutional::header
