/*
 * Joins four code tables to the shared list and edit windows. Each form only passes its CodeMember
 * description to the frame's base class, so columns, texts and checks are changed there and not
 * here. The Maintain and Select routines create the list window locally, hand it to the frame to
 * run, and let it go on return.
 */
#include "core/core_state.h"
#include "reference/codes/ansi/ansi_code_members.h"
#include "reference/codes/ansi/cas_reason_codes.h"
#include "reference/codes/ansi/remit_remark_codes.h"
#include "reference/codes/ansi/elig_service_types.h"
#include "reference/codes/ansi/status_response_codes.h"

namespace reference::codes::ansi {

TfrmCasReasonUp::TfrmCasReasonUp(QWidget* parent) : frame::CodeUpDialog(CasReasonMember(), parent) {}
// The list window also takes the shared core state; the edit dialog above needs only the
// description.
TfrmCasReasonSelect::TfrmCasReasonSelect(QWidget* parent) : frame::CodeListWindow(CasReasonMember(), core::core(), parent) {}

void MaintainCasReasonCodes() {
  TfrmCasReasonSelect window;
  frame::RunMaintenance(window);
}

void SelectCasReasonCode(const TCasReasonSelectionOptions& Options, std::string& Code) {
  // Cleared first, so the caller holds no old code if the window throws. Code must not be the same
  // string as Options.StartCode, or the start code would be emptied too.
  Code.clear();
  TfrmCasReasonSelect window;
  Code = frame::RunSelect(window, Options.AllowMaintenance, Options.StartCode);
}

TfrmRemitRemarkUp::TfrmRemitRemarkUp(QWidget* parent) : frame::CodeUpDialog(RemitRemarkMember(), parent) {}
TfrmRemitRemarkSelect::TfrmRemitRemarkSelect(QWidget* parent) : frame::CodeListWindow(RemitRemarkMember(), core::core(), parent) {}

void MaintainRemitRemarkCodes() {
  TfrmRemitRemarkSelect window;
  frame::RunMaintenance(window);
}

void SelectRemitRemarkCode(const TRemitRemarkSelectionOptions& Options, std::string& Code) {
  Code.clear();
  TfrmRemitRemarkSelect window;
  Code = frame::RunSelect(window, Options.AllowMaintenance, Options.StartCode);
}

TfrmEligServTypeUp::TfrmEligServTypeUp(QWidget* parent) : frame::CodeUpDialog(EligServTypeMember(), parent) {}
TfrmEligServTypeSelect::TfrmEligServTypeSelect(QWidget* parent) : frame::CodeListWindow(EligServTypeMember(), core::core(), parent) {}

void MaintainEligServiceTypes() {
  TfrmEligServTypeSelect window;
  frame::RunMaintenance(window);
}

void SelectEligServiceType(const TEligServTypeSelectionOptions& Options, std::string& Code) {
  Code.clear();
  TfrmEligServTypeSelect window;
  Code = frame::RunSelect(window, Options.AllowMaintenance, Options.StartCode);
}

TfrmStatusResponseUp::TfrmStatusResponseUp(QWidget* parent) : frame::CodeUpDialog(StatusResponseMember(), parent) {}
TfrmStatusResponseSelect::TfrmStatusResponseSelect(QWidget* parent) : frame::CodeListWindow(StatusResponseMember(), core::core(), parent) {}

// This table has upkeep only: its description sets HasSelectRoutine to false, and there is no
// matching Select routine.
void MaintainStatusResponseCodes() {
  TfrmStatusResponseSelect window;
  frame::RunMaintenance(window);
}

}  // namespace reference::codes::ansi
