// The request form's lookups as the program shows them: each call opens
// the reference subsystems' own selection dialog.
#pragma once

#include "eligibility/entry/lookups/request_dialogs.h"

namespace eligibility::entry::qt {

// Stateless adapter between the form's lookups and the Qt selection dialogs, so one instance can
// serve request forms of both kinds. Each override must keep the signature of RequestDialogs; the
// form logic depends on that interface and needs no Qt types for its lookups.
class QtRequestDialogs : public lookups::RequestDialogs {
 public:
  bool SelectPatient(bool institutional, const lookups::parties::TPatientSelectionOptions& options,
                     lookups::parties::TPatientSelection& patient) override;
  bool SelectReferencePayer(const lookups::parties::TPayerSelectionOptions& options,
                            lookups::parties::TPayerSelection& payer) override;
  bool SelectProviderUB92(const lookups::parties::TProviderSelectionOptions& options,
                          lookups::parties::TProviderSelection& provider) override;
  bool SelectProvider1500(const lookups::parties::TProvider1500SelectionOptions& options,
                          lookups::parties::TProvider1500Selection& provider) override;
  bool SelectFacility(const lookups::codes::TFacilitySelectionOptions& options,
                      lookups::codes::TFacilitySelection& facility) override;
  bool SelectHCPCSCode(const lookups::codes::THCPCSSelectionOptions& options,
                       lookups::codes::THCPCSSelection& hcpcs) override;
  bool SelectChargesMasterEntry(const lookups::codes::TChgMastSelectionOptions& options,
                                lookups::codes::TChgMastSelection& entry) override;
  // Has no bool result, like the modifier, POS and service type calls below: the outcome is read
  // from the reference parameters alone.
  void SelectICDCodeWithGEM(const lookups::codes::TICDSelectionOptions& options, std::uint8_t& version,
                            lookups::codes::TICDGEMSelectionResults& gem, std::string& code) override;
  void SelectModifier(const lookups::codes::pickers::TModifierSelectionOptions& options,
                      std::string& modifier) override;
  void SelectPOSCode(const lookups::codes::pickers::TPosSelectionOptions& options, std::string& code) override;
  void SelectEligServiceType(const std::string& startCode, std::string& code) override;
  // The result tells a choice from a cancel, and on a cancel code comes back empty rather than
  // unchanged. The other lookups with a string code just hand it on to their dialog and do not
  // clear it here.
  bool SelectProviderTaxonomy(const std::string& startCode, std::string& code) override;
};

// Makes these the dialogs of the program's request forms (once, at start).
void InstallQtRequestDialogs();

}  // namespace eligibility::entry::qt
