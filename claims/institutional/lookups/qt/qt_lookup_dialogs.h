// The institutional lookups' dialogs as the program shows them: each call
// opens the reference subsystems' own selection dialog.
#pragma once

#include "claims/institutional/lookups/lookup_dialogs.h"

namespace claims::institutional::lookups::qt {

// Joins the LookupDialogs interface to the reference subsystems' dialog functions. Lookups see
// only the base interface, so another implementation can be registered in its place, as the window
// tests do with recording dialogs. The bool methods return the dialog function's own result; the
// void ones answer only through their reference arguments.
class QtLookupDialogs : public LookupDialogs {
 public:
  bool SelectPatient(bool institutional, const parties::TPatientSelectionOptions& options,
                     parties::TPatientSelection& patient) override;
  bool SelectReferencePayer(const parties::TPayerSelectionOptions& options, parties::TPayerSelection& payer) override;
  bool SelectPayer(const parties::TPayerSelectionOptions& options, parties::TPayerSelection& payer) override;
  bool SelectProviderUB92(const parties::TProviderSelectionOptions& options,
                          parties::TProviderSelection& provider) override;
  bool SelectPhysician(const parties::TUPINSelectionOptions& options, parties::TUPINSelection& physician) override;
  // The text is passed by reference to the dialog function, which may replace it.
  void SelectCode(const codes::pickers::TCodeSelectionOptions& options, std::string& code) override;
  bool SelectHCPCSCode(const codes::THCPCSSelectionOptions& options, codes::THCPCSSelection& hcpcs) override;
  bool SelectRevenueCode(const codes::TRevCodeSelectionOptions& options, codes::TRevCodeSelection& revCode) override;
  // Three results travel together here: version, gem and code are each writable by the dialog
  // function.
  void SelectICDCodeWithGEM(const codes::TICDSelectionOptions& options, std::uint8_t& version,
                            codes::TICDGEMSelectionResults& gem, std::string& code) override;
  void SelectModifier(const codes::pickers::TModifierSelectionOptions& options, std::string& modifier) override;
  void SelectTOB(const codes::assignments::TTobSelectionOptions& options, std::string& tob) override;
  bool SelectFacility(const codes::TFacilitySelectionOptions& options, codes::TFacilitySelection& facility) override;
  // Takes a start code instead of an options object; the implementation fills in the options, with
  // maintenance off. SelectCasReasonCode below works the same way.
  void SelectRemitRemarkCode(const std::string& startCode, std::string& code) override;
  void SelectCasReasonCode(const std::string& startCode, std::string& code) override;
};

// Makes these the dialogs of the program's lookups (once, at start).
void InstallQtLookupDialogs();

}  // namespace claims::institutional::lookups::qt
