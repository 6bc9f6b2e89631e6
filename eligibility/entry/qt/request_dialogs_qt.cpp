/*
 * Carries each lookup of the request form to the selection dialog of the reference subsystem that
 * owns the parties or codes. InstallQtRequestDialogs sets one QtRequestDialogs as the program's
 * provider, and callers reach the dialogs through the RequestDialogs interface. Options go in by
 * const reference and the choice comes back through reference parameters, with a bool where the
 * dialog reports whether something was chosen. The class holds no state, so no call depends on an
 * earlier one. The service type and taxonomy calls take just a start code and build their options
 * here.
 */
#include "eligibility/entry/qt/request_dialogs_qt.h"

#include <memory>

#include "reference/codes/ansi/elig_service_types.h"
#include "reference/codes/chargemaster/charges_master_forms.h"
#include "reference/codes/facilities/facilities.h"
#include "reference/codes/icd/icd_forms.h"
#include "reference/codes/pickers/forms/picker_dialogs.h"
#include "reference/codes/procedures/procedure_forms.h"
#include "reference/codes/providers/provider_taxonomy.h"
#include "reference/parties/hub/window/reference_selection.h"

namespace eligibility::entry::qt {

namespace parties = lookups::parties;
namespace codes = lookups::codes;

bool QtRequestDialogs::SelectPatient(bool institutional, const parties::TPatientSelectionOptions& options,
                                     parties::TPatientSelection& patient) {
  return parties::SelectPatient(institutional, options, patient);
}
bool QtRequestDialogs::SelectReferencePayer(const parties::TPayerSelectionOptions& options,
                                            parties::TPayerSelection& payer) {
  return parties::SelectReferencePayer(options, payer);
}
bool QtRequestDialogs::SelectProviderUB92(const parties::TProviderSelectionOptions& options,
                                          parties::TProviderSelection& provider) {
  return parties::SelectProviderUB92(options, provider);
}
bool QtRequestDialogs::SelectProvider1500(const parties::TProvider1500SelectionOptions& options,
                                          parties::TProvider1500Selection& provider) {
  return parties::SelectProvider1500(options, provider);
}
bool QtRequestDialogs::SelectFacility(const codes::TFacilitySelectionOptions& options,
                                      codes::TFacilitySelection& facility) {
  return codes::facilities::SelectFacility(options, facility);
}
bool QtRequestDialogs::SelectHCPCSCode(const codes::THCPCSSelectionOptions& options, codes::THCPCSSelection& hcpcs) {
  return codes::SelectHCPCSCode(options, hcpcs);
}
bool QtRequestDialogs::SelectChargesMasterEntry(const codes::TChgMastSelectionOptions& options,
                                                codes::TChgMastSelection& entry) {
  return codes::SelectChargesMasterEntry(options, entry);
}
// Nothing is returned, so the caller learns of the choice only through version, gem and code. Set
// them to known values before the call, in case the dialog leaves them as they were.
void QtRequestDialogs::SelectICDCodeWithGEM(const codes::TICDSelectionOptions& options, std::uint8_t& version,
                                            codes::TICDGEMSelectionResults& gem, std::string& code) {
  codes::SelectICDCodeWithGEM(options, version, gem, code);
}
void QtRequestDialogs::SelectModifier(const codes::pickers::TModifierSelectionOptions& options,
                                      std::string& modifier) {
  codes::pickers::SelectModifier(options, modifier);
}
void QtRequestDialogs::SelectPOSCode(const codes::pickers::TPosSelectionOptions& options, std::string& code) {
  codes::pickers::SelectPOSCode(options, code);
}
void QtRequestDialogs::SelectEligServiceType(const std::string& startCode, std::string& code) {
  codes::ansi::TEligServTypeSelectionOptions options;
  // Fixed here because the interface passes only a start code: the request form offers this list
  // for choosing, and its callers cannot turn maintenance on.
  options.AllowMaintenance = false;
  options.StartCode = startCode;
  codes::ansi::SelectEligServiceType(options, code);
}
bool QtRequestDialogs::SelectProviderTaxonomy(const std::string& startCode, std::string& code) {
  codes::providers::TProvTaxonomySelectionOptions options;
  options.AllowMaintenance = false;
  options.StartCode = startCode;
  codes::providers::TProvTaxonomySelection taxonomy;
  const bool chosen = codes::providers::SelectProviderTaxonomy(options, taxonomy);
  // Written on both paths: a cancelled dialog clears code, so a caller that wants to keep its
  // earlier value must test the result first. startCode and code may be the same string, since
  // code is written only after the dialog has returned.
  code = chosen ? taxonomy.Code : std::string();
  return chosen;
}

// The provider is held by shared_ptr, so whoever still holds it keeps it alive if another set of
// dialogs is installed later.
void InstallQtRequestDialogs() { lookups::SetProgramRequestDialogs(std::make_shared<QtRequestDialogs>()); }

}  // namespace eligibility::entry::qt
