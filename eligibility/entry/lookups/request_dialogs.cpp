/*
 * Stands in for the selection dialogs when no screen layer has installed its own. A selection then
 * ends as a cancel: false where the call returns a result, cleared text where the choice comes
 * back through a parameter. The submission payer choice and the key searches do real work, passed
 * straight on to the payer selection and reference functions. One shared instance serves the
 * program; it is built on first use, so fetching and replacing it may come in either order.
 */
#include "eligibility/entry/lookups/request_dialogs.h"

#include "claims/payer_select/sub_payer_select.h"
#include "reference/codes/lookups/code_lookups.h"
#include "reference/parties/lookups/party_lookups.h"

namespace eligibility::entry::lookups {

// On false the patient record is left untouched, so a caller must test the result before it reads
// the selection. The record selections below work the same way.
bool RequestDialogs::SelectPatient(bool, const parties::TPatientSelectionOptions&, parties::TPatientSelection&) {
  return false;
}
bool RequestDialogs::SelectReferencePayer(const parties::TPayerSelectionOptions&, parties::TPayerSelection&) {
  return false;
}
bool RequestDialogs::SelectProviderUB92(const parties::TProviderSelectionOptions&, parties::TProviderSelection&) {
  return false;
}
bool RequestDialogs::SelectProvider1500(const parties::TProvider1500SelectionOptions&,
                                        parties::TProvider1500Selection&) {
  return false;
}
bool RequestDialogs::SelectFacility(const codes::TFacilitySelectionOptions&, codes::TFacilitySelection&) {
  return false;
}
bool RequestDialogs::SelectHCPCSCode(const codes::THCPCSSelectionOptions&, codes::THCPCSSelection&) { return false; }
bool RequestDialogs::SelectChargesMasterEntry(const codes::TChgMastSelectionOptions&, codes::TChgMastSelection&) {
  return false;
}
// There is no return value, so the reset results are what tells the caller of a cancel. The
// version keeps the value the caller passed in.
void RequestDialogs::SelectICDCodeWithGEM(const codes::TICDSelectionOptions&, std::uint8_t&,
                                          codes::TICDGEMSelectionResults& gem, std::string& code) {
  gem = {};
  code.clear();
}
void RequestDialogs::SelectModifier(const codes::pickers::TModifierSelectionOptions&, std::string& modifier) {
  modifier.clear();
}
void RequestDialogs::SelectPOSCode(const codes::pickers::TPosSelectionOptions&, std::string& code) { code.clear(); }
void RequestDialogs::SelectEligServiceType(const std::string&, std::string& code) { code.clear(); }
// Clears the text as well as returning false, so a start code left in the caller's variable cannot
// pass for a choice.
bool RequestDialogs::SelectProviderTaxonomy(const std::string&, std::string& code) {
  code.clear();
  return false;
}

// The namespace in the call matters: unqualified, the name would find this member again and
// recurse without end. The same holds for the searches below.
int RequestDialogs::SelectSubmissionPayerEx(const std::string& payer1, const std::string& payer2,
                                            const std::string& payer3, const std::string& labelText,
                                            const std::string& errorText, bool noCancel, int defaultIndex) {
  return claims::payer_select::SelectSubmissionPayerEx(payer1, payer2, payer3, labelText, errorText, noCancel,
                                                       defaultIndex);
}

bool RequestDialogs::RetrievePatient(bool institutional, const std::string& pcn, parties::TPatientSelection& patient) {
  return parties::RetrievePatient(institutional, pcn, patient);
}
bool RequestDialogs::RetrievePayer(const std::string& payerId, const std::string& lob, bool institutional,
                                   bool professional, parties::TPayerSelection& payer) {
  return parties::RetrievePayer(payerId, lob, institutional, professional, payer);
}
bool RequestDialogs::RetrieveProviderUB92(std::int32_t recSeq, const std::string& providerId, const std::string& lob,
                                          const std::string& payerId, bool matchPayer,
                                          parties::TProviderSelection& provider) {
  return parties::RetrieveProviderUB92(recSeq, providerId, lob, payerId, matchPayer, provider);
}
bool RequestDialogs::RetrieveProvider1500(const parties::TProvider1500RetrievalOptions& options,
                                          parties::TProvider1500Selection& provider) {
  return parties::RetrieveProvider1500(options, provider);
}
bool RequestDialogs::FindICDCode(const codes::TICDSelectionOptions& options, const std::string& code) {
  return codes::FindICDCode(options, code);
}

namespace {
// A function-local static is built on the first call, so it is ready even for a caller that runs
// during static initialization. The reference lets the setter replace the pointer in place.
std::shared_ptr<RequestDialogs>& Installed() {
  static std::shared_ptr<RequestDialogs> dialogs = std::make_shared<RequestDialogs>();
  return dialogs;
}
}  // namespace

// Hands out a shared owner: a form that holds the result keeps its dialogs alive after another set
// is installed.
std::shared_ptr<RequestDialogs> ProgramRequestDialogs() { return Installed(); }
// Null puts the default dialogs back, so the getter never returns null.
void SetProgramRequestDialogs(std::shared_ptr<RequestDialogs> dialogs) {
  Installed() = dialogs ? std::move(dialogs) : std::make_shared<RequestDialogs>();
}

}  // namespace eligibility::entry::lookups
