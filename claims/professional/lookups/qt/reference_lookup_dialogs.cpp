/*
 * Binds each claim lookup to its selection dialog in the reference modules and makes that set the
 * program's own. ReferenceLookupDialogs fills a LookupDialogs with small forwarding lambdas that
 * keep no state. InstallReferenceLookupDialogs then assigns the set over the shared one from
 * ProgramLookupDialogs, so it has to run before a lookup relies on these dialogs.
 */
#include "claims/professional/lookups/qt/reference_lookup_dialogs.h"

#include "claims/professional/lookups/entry_registration.h"
#include "reference/codes/ansi/cas_reason_codes.h"
#include "reference/codes/ansi/remit_remark_codes.h"
#include "reference/codes/chargemaster/charges_master_forms.h"
#include "reference/codes/facilities/facilities.h"
#include "reference/codes/icd/icd_forms.h"
#include "reference/codes/pickers/forms/picker_dialogs.h"
#include "reference/codes/procedures/procedure_forms.h"
#include "reference/parties/hub/window/reference_selection.h"
#include "reference/parties/payers/payer_forms.h"
#include "reference/parties/physicians/physician_forms.h"

namespace claims::professional::lookups {

LookupDialogs ReferenceLookupDialogs() {
  LookupDialogs d;
  // The leading false is fixed here, so no lookup can change it through its options.
  d.selectPatient = [](const TPatientSelectionOptions& o, lines::TPatientSelection& p) {
    return reference::parties::SelectPatient(false, o, p);
  };
  // This and selectPayer take the same arguments but open different dialogs, so a swap would
  // compile unnoticed.
  d.selectReferencePayer = [](const TPayerSelectionOptions& o, lines::TPayerSelection& p) {
    return reference::parties::SelectReferencePayer(o, p);
  };
  d.selectPayer = [](const TPayerSelectionOptions& o, lines::TPayerSelection& p) {
    return reference::parties::payers::SelectPayer(o, p);
  };
  d.selectProvider = [](const TProvider1500SelectionOptions& o, TProvider1500Selection& p) {
    return reference::parties::SelectProvider1500(o, p);
  };
  d.selectChargesMaster = [](const TChgMastSelectionOptions& o, lines::TChgMastSelection& e) {
    return reference::codes::SelectChargesMasterEntry(o, e);
  };
  d.selectHcpcs = [](const THCPCSSelectionOptions& o, THCPCSSelection& c) {
    return reference::codes::SelectHCPCSCode(o, c);
  };
  // Nothing is returned; the caller learns the outcome from the version, GEM results and code
  // passed by reference.
  d.selectIcdWithGem = [](const lines::TICDSelectionOptions& o, std::uint8_t& v, TICDGEMSelectionResults& g,
                          std::string& code) { reference::codes::SelectICDCodeWithGEM(o, v, g, code); };
  d.selectPhysician = [](const TUPINSelectionOptions& o, TUPINSelection& p) {
    return reference::parties::physicians::SelectPhysician(o, p);
  };
  d.selectModifier = [](const TModifierSelectionOptions& o, std::string& m) { reference::codes::pickers::SelectModifier(o, m); };
  d.selectPos = [](const TPosSelectionOptions& o, std::string& c) { reference::codes::pickers::SelectPOSCode(o, c); };
  d.selectFacility = [](const TFacilitySelectionOptions& o, TFacilitySelection& f) {
    return reference::codes::facilities::SelectFacility(o, f);
  };
  // The caller passes just a start code, so the options are built here, with maintenance switched
  // off.
  d.selectRemitRemark = [](const std::string& start, std::string& code) {
    reference::codes::ansi::TRemitRemarkSelectionOptions o;
    o.AllowMaintenance = false;
    o.StartCode = start;
    reference::codes::ansi::SelectRemitRemarkCode(o, code);
  };
  d.selectCasReason = [](const std::string& start, std::string& code) {
    reference::codes::ansi::TCasReasonSelectionOptions o;
    o.AllowMaintenance = false;
    o.StartCode = start;
    reference::codes::ansi::SelectCasReasonCode(o, code);
  };
  return d;
}

void InstallReferenceLookupDialogs() {
  LookupDialogs& program = ProgramLookupDialogs();
  // The assignment below replaces the whole struct, and ReferenceLookupDialogs sets no warn, so a
  // warn already installed is copied first and put back.
  auto warn = program.warn;
  program = ReferenceLookupDialogs();
  if (warn) program.warn = warn;
}

}  // namespace claims::professional::lookups
