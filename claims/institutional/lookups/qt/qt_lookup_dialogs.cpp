/*
 * Passes each dialog request on to the reference subsystems' free function for it and adds no
 * state of its own. Options go in by const reference, and the choice comes back through the
 * caller's own object. The bool results are returned unchanged, while the void calls leave the
 * caller only the text or values written. InstallQtLookupDialogs has to run before a lookup can
 * reach these dialogs through the program's registration.
 */
#include "claims/institutional/lookups/qt/qt_lookup_dialogs.h"

#include <memory>

#include "claims/institutional/lookups/lookup_registration.h"
#include "reference/codes/ansi/cas_reason_codes.h"
#include "reference/codes/ansi/remit_remark_codes.h"
#include "reference/codes/assignments/forms/tob_list_window.h"
#include "reference/codes/facilities/facilities.h"
#include "reference/codes/icd/icd_forms.h"
#include "reference/codes/pickers/forms/picker_dialogs.h"
#include "reference/codes/procedures/procedure_forms.h"
#include "reference/parties/hub/window/reference_selection.h"
#include "reference/parties/payers/payer_forms.h"
#include "reference/parties/physicians/physician_forms.h"

namespace claims::institutional::lookups::qt {

bool QtLookupDialogs::SelectPatient(bool institutional, const parties::TPatientSelectionOptions& options,
                                    parties::TPatientSelection& patient) {
  // The namespace is needed: a plain SelectPatient would find this member first and call itself
  // without end. The same holds for the other forwards of the same name.
  return parties::SelectPatient(institutional, options, patient);
}

bool QtLookupDialogs::SelectReferencePayer(const parties::TPayerSelectionOptions& options,
                                           parties::TPayerSelection& payer) {
  return parties::SelectReferencePayer(options, payer);
}

bool QtLookupDialogs::SelectPayer(const parties::TPayerSelectionOptions& options, parties::TPayerSelection& payer) {
  // This one comes from parties::payers, while the reference payer's dialog above comes from
  // parties; the two are separate functions over the same option and selection types.
  return parties::payers::SelectPayer(options, payer);
}

bool QtLookupDialogs::SelectProviderUB92(const parties::TProviderSelectionOptions& options,
                                         parties::TProviderSelection& provider) {
  return parties::SelectProviderUB92(options, provider);
}

bool QtLookupDialogs::SelectPhysician(const parties::TUPINSelectionOptions& options,
                                      parties::TUPINSelection& physician) {
  return parties::physicians::SelectPhysician(options, physician);
}

void QtLookupDialogs::SelectCode(const codes::pickers::TCodeSelectionOptions& options, std::string& code) {
  // No flag comes back, so a caller can only tell a choice from what code holds afterwards.
  codes::pickers::SelectCode(options, code);
}

bool QtLookupDialogs::SelectHCPCSCode(const codes::THCPCSSelectionOptions& options, codes::THCPCSSelection& hcpcs) {
  return codes::SelectHCPCSCode(options, hcpcs);
}

bool QtLookupDialogs::SelectRevenueCode(const codes::TRevCodeSelectionOptions& options,
                                        codes::TRevCodeSelection& revCode) {
  return codes::pickers::SelectRevenueCode(options, revCode);
}

void QtLookupDialogs::SelectICDCodeWithGEM(const codes::TICDSelectionOptions& options, std::uint8_t& version,
                                           codes::TICDGEMSelectionResults& gem, std::string& code) {
  // The dialog may write version, gem and code, so a caller must be ready for all three to differ
  // after the call.
  codes::SelectICDCodeWithGEM(options, version, gem, code);
}

void QtLookupDialogs::SelectModifier(const codes::pickers::TModifierSelectionOptions& options, std::string& modifier) {
  codes::pickers::SelectModifier(options, modifier);
}

void QtLookupDialogs::SelectTOB(const codes::assignments::TTobSelectionOptions& options, std::string& tob) {
  codes::assignments::SelectTOB(options, tob);
}

bool QtLookupDialogs::SelectFacility(const codes::TFacilitySelectionOptions& options,
                                     codes::TFacilitySelection& facility) {
  return codes::facilities::SelectFacility(options, facility);
}

void QtLookupDialogs::SelectRemitRemarkCode(const std::string& startCode, std::string& code) {
  codes::ansi::TRemitRemarkSelectionOptions options;
  // The caller gives only a start code, so the options are built here and maintenance is off
  // whatever the caller wants. Options not set here keep their defaults.
  options.AllowMaintenance = false;
  options.StartCode = startCode;
  codes::ansi::SelectRemitRemarkCode(options, code);
}

void QtLookupDialogs::SelectCasReasonCode(const std::string& startCode, std::string& code) {
  codes::ansi::TCasReasonSelectionOptions options;
  // Built as for the remark codes, but with the CAS reason dialog's own option type.
  options.AllowMaintenance = false;
  options.StartCode = startCode;
  codes::ansi::SelectCasReasonCode(options, code);
}

// The registration receives a shared pointer and nothing is kept here, so the object's life
// depends on who holds that pointer. A second call makes a new object.
void InstallQtLookupDialogs() { SetProgramLookupDialogs(std::make_shared<QtLookupDialogs>()); }

}  // namespace claims::institutional::lookups::qt
