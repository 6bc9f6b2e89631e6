/*
 * Turns the menu controller's requests into subsystem calls. The claim type fixed in
 * institutional_ either picks between a UB92 and a 1500 routine or is passed on as a flag; the
 * attachment, Medicare eligibility and roster calls do not depend on it. Little is kept between
 * calls: roster_ carries the roster lock from LockRoster through GenerateRosterClaims to
 * UnlockRoster, while signOn_ and window_ serve the sign-on and some dialogs. Reports of the last
 * run are routed by kind in PreviewLastRunReport.
 */
#include "menus/qt/program_menu_host.h"

#include <QPrinterInfo>
#include <filesystem>
#include <utility>

#include "attachments/attachment_forms.h"
#include "attachments/medical/list/qt/med_list_window.h"
#include "attachments/plan_of_care/list/qt/poc_list_window.h"
#include "attachments/plan_of_care_list.h"
#include "claims/institutional/claim_entry_services.h"
#include "claims/operations/import/import_entry.h"
#include "claims/operations/import/import_kind.h"
#include "claims/operations/import/import_report.h"
#include "claims/operations/import/qt/claim_import_reversal_forms.h"
#include "claims/operations/list/qt/claim_list_window.h"
#include "claims/operations/list/actions/claim_status_queue.h"
#include "menus/menu_prepare_calls.h"
#include "attachments/medical/list/qt/medical_attach_type_dialog.h"
#include "claims/professional/claim_entry_services.h"
#include "common/claim_import_records.h"
#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/gui/desktop_documents.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "core/neighbour_services.h"
#include "core/program_command.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "eligibility/eligibility_forms.h"
#include "eligibility/hets/qt/hets_forms.h"
#include "eligibility/hets/response/qt/hets_response_forms.h"
#include "eligibility/list/qt/elig_list_window.h"
#include "eligibility/medicare_hets.h"
#include "eligibility/prepare/qt/eligibility_request_report.h"
#include "eligibility/prepare/qt/prepare_ansi270_window.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"
#include "platform/qttext/qttext.h"
#include "prepare/run/prepare_run.h"
#include "responses/response_archives.h"
#include "roster/qt/roster_entry_window.h"
#include "responses/status_request/qt/request_dialog.h"
#include "responses/status_request/qt/request_report.h"
#include "roster/list/qt/roster_list_window.h"
#include "roster/roster_billing.h"

namespace claims::operations::menus::qt {

// Names are compared exactly and counted from 0: with printers A and B in the list, "B" gives 1.
// indexOf itself gives -1 for a name it does not find, so a printer that has been removed ends up
// like an empty setting.
int PrinterIndexOf(const std::string& printerName) {
  if (printerName.empty()) return -1;
  return static_cast<int>(QPrinterInfo::availablePrinterNames().indexOf(platform::fromAnsi(printerName)));
}

ProgramClaimMenuHost::ProgramClaimMenuHost(bool institutional, QWidget* window, std::function<bool()> signOn)
    : institutional_(institutional), window_(window), signOn_(std::move(signOn)) {}

// The table is moved to its top whenever it is open after the call, even if it was open before, so
// a position left by earlier use does not carry over. The returned value is core's own and says
// nothing about this positioning.
bool ProgramClaimMenuHost::OpenSharedTable(std::uint8_t slot) {
  const bool opened = core::OpenSharedTable(slot);
  if (dbaccess::TCBTable* table = core::SharedTable(slot); table && table->IsOpen()) table->GoTop();
  return opened;
}

void ProgramClaimMenuHost::CloseSharedTable(std::uint8_t slot) { core::CloseSharedTable(slot); }

void ProgramClaimMenuHost::EndInterruptedImportRuns() { import::EndInterruptedImportRuns(institutional_); }

// The result is the access code of core's lock routine. A lock value without a case gives
// kAccessUnknownError and touches no lock.
int ProgramClaimMenuHost::AcquireLock(MenuLock lock, bool warn) {
  core::UserAccessControl& access = core::userAccess();
  switch (lock) {
    case MenuLock::ExclusiveAccess: return access.AcquireExclusiveSystemAccess(warn);
    case MenuLock::ClaimImport: return access.AcquireClaimImportLock(warn);
    case MenuLock::ClaimStatus: return access.AcquireClaimStatusLock(warn);
    case MenuLock::Eligibility: return access.AcquireEligibilityLock(warn);
  }
  return core::kAccessUnknownError;
}

// The host keeps no record of the locks it took, so the caller must release with the same MenuLock
// it acquired.
void ProgramClaimMenuHost::ReleaseLock(MenuLock lock) {
  core::UserAccessControl& access = core::userAccess();
  switch (lock) {
    case MenuLock::ExclusiveAccess: return access.ReleaseExclusiveSystemAccess();
    case MenuLock::ClaimImport: return access.ReleaseClaimImportLock();
    case MenuLock::ClaimStatus: return access.ReleaseClaimStatusLock();
    case MenuLock::Eligibility: return access.ReleaseEligibilityLock();
  }
}

// The request is value-initialised, so no field carries data over from an earlier import, and it
// lives only for this call.
void ProgramClaimMenuHost::ImportClaims() {
  common::TClaimImportRequest request{};
  institutional_ ? core::ExecuteUB92ClaimImport("", &request, true) : core::Execute1500ClaimImport("", &request, true);
}

long ProgramClaimMenuHost::EnterClaim() {
  return institutional_ ? claims::institutional::ClaimEntry::EnterClaim() : claims::professional::ClaimEntry::EnterClaim();
}

// The claim list's flag has the opposite sense of institutional_, hence the negation;
// ClaimStatusQueueEmpty needs the same.
void ProgramClaimMenuHost::ShowClaimList() { list::qt::ShowClaimListWindow(!institutional_); }

void ProgramClaimMenuHost::ProcessClaims(bool interactive, bool includeErrorDetails) {
  institutional_ ? core::ExecuteUB92ClaimProcessing("", interactive, includeErrorDetails, true, false)
                 : core::Execute1500ClaimProcessing("", interactive, includeErrorDetails, true, false);
}

// The menus:: prefix is needed: without it the name finds this member, which hides the free
// function of the same name. ShowTransmitLog is qualified for the same reason.
bool ProgramClaimMenuHost::RunPrepareSetup(common::TPrepareClaimsRequest& request,
                                           prepare::run::TLocalPrepareClaimsInfo& info) {
  return menus::RunPrepareSetup(institutional_, request, info);
}

void ProgramClaimMenuHost::ExecutePrepare(common::TPrepareClaimsRequest& request,
                                          prepare::run::TLocalPrepareClaimsInfo& info) {
  institutional_ ? prepare::run::ExecuteUB92ClaimPrepare(request, info)
                 : prepare::run::Execute1500ClaimPrepare(request, info);
}

// FinishInterruptedImportWork returns before the reversal starts over the menu window. Keep this
// order, so that a reversal begins only after interrupted import work has been dealt with.
void ProgramClaimMenuHost::ReverseClaimImport() {
  import::FinishInterruptedImportWork(institutional_);
  import::qt::RunClaimImportReversal(institutional_, window_);
}

void ProgramClaimMenuHost::ShowTransmitLog() { menus::ShowTransmitLog(institutional_); }
void ProgramClaimMenuHost::ShowAcknowledgmentLog() { responses::ShowAnsi997AcknowledgmentLog(institutional_); }
void ProgramClaimMenuHost::ShowClaimStatusResponseLog() { responses::ShowClaimStatusResponseLog(institutional_); }
void ProgramClaimMenuHost::ShowEligibilityResponseLog() { responses::ShowEligibilityResponseLog(institutional_); }
void ProgramClaimMenuHost::RunEligibilityPrepare() { eligibility::qt::RunAnsi270PrepareWindow(institutional_); }

void ProgramClaimMenuHost::RunClaimStatusRequestPrepare() {
  institutional_ ? responses::status_request::qt::RunUB92ClaimStatusRequestPrepare()
                 : responses::status_request::qt::Run1500ClaimStatusRequestPrepare();
}

// Builds the queue object anew for each question, so the answer is not one remembered by the host.
bool ProgramClaimMenuHost::ClaimStatusQueueEmpty() {
  return list::ClaimStatusRequestQueue(!institutional_).empty();
}

void ProgramClaimMenuHost::RunSilentReportArchive(const std::string& command, bool checkMailbox) {
  core::RunSilentReportArchive(core::core(), command, checkMailbox, institutional_);
}

void ProgramClaimMenuHost::LoadEligibilityResponseArchive() {
  responses::LoadEligibilityResponseArchive(institutional_);
}

void ProgramClaimMenuHost::ShowEligibilityRequestList() {
  eligibility::list::qt::ShowEligibilityRequestListWindow(institutional_);
}
void ProgramClaimMenuHost::EnterPlanOfCare() { attachments::EnterPlanOfCare(""); }
void ProgramClaimMenuHost::ShowPlanOfCareList() { attachments::plan_of_care::list::qt::ShowPlanOfCareList(false, ""); }

std::optional<int> ProgramClaimMenuHost::SelectMedicalAttachmentType() {
  return attachments::medical::list::qt::ChooseMedicalAttachmentType(window_);
}

void ProgramClaimMenuHost::EnterMedicalAttachment(int type) { attachments::EnterMedicalAttachment(type); }
void ProgramClaimMenuHost::ShowMedicalAttachmentList() { attachments::medical::list::qt::ShowMedicalAttachmentList(); }
// Without a callback the answer is false: calling an empty std::function would throw
// std::bad_function_call.
bool ProgramClaimMenuHost::SignOnUser() { return signOn_ && signOn_(); }

bool ProgramClaimMenuHost::EnterMedicareHETSRequest(eligibility::TMedicareHETSRequestInfo& info) {
  return eligibility::hets::qt::EnterMedicareHETSRequest("", info);
}

bool ProgramClaimMenuHost::ShowMedicareHETSResponse(eligibility::TMedicareHETSRequestInfo& info) {
  return eligibility::hets::qt::ShowMedicareHETSResponse(info);
}

// The roster form is installed before the call into rosterbilling, here and in
// GenerateRosterClaims, so neither depends on the other having run first.
int ProgramClaimMenuHost::EnterNewRoster() {
  rosterbilling::qt::InstallRosterForm();
  return rosterbilling::EnterNewRoster();
}
std::optional<std::string> ProgramClaimMenuHost::LockRoster(int rosterNumber) { return roster_.Lock(rosterNumber); }

// Belongs between LockRoster and UnlockRoster, because the table handle in the request comes from
// roster_. Fields not set here keep their value-initialised state.
void ProgramClaimMenuHost::GenerateRosterClaims(int rosterNumber) {
  rosterbilling::qt::InstallRosterForm();
  rosterbilling::TRosterClaimsRequest request{};
  request.RosterNumber = rosterNumber;
  request.RosterTableHandle = roster_.TableHandle();
  rosterbilling::GenerateRosterClaims(request);
}

void ProgramClaimMenuHost::UnlockRoster() { roster_.Unlock(); }
void ProgramClaimMenuHost::ShowRosterList() { rosterbilling::qt::ShowRosterListWindow(); }
bool ProgramClaimMenuHost::CheckDefaultPrinter() { return core::CheckDefaultPrinter(true); }

std::optional<TDateTime> ProgramClaimMenuHost::ProbeWorkTable(const WorkTableProbe& probe) {
  return ReadFirstWorkTableDate(probe);
}

// The first two kinds return early. Any other kind is shown as an eligibility request report, and
// only that path looks up the printer and handles the preview geometry here.
void ProgramClaimMenuHost::PreviewLastRunReport(const LastRunReport& report) {
  if (report.kind == LastRunReportKind::Import) {
    // The import report opens its table itself, with its printer setting.
    import::ImportReportRun run;
    run.runDate = report.runDate;
    import::PreviewImportReport(import::ImportKindOf(institutional_), report.errors, run);
    return;
  }
  if (report.kind == LastRunReportKind::ClaimStatus) {
    // The request reports take their table, printer and preview geometry themselves.
    responses::status_request::qt::PreviewClaimStatusRequestReport({institutional_, report.errors}, report.runDate);
    return;
  }
  core::gui::RestorePreviewGeometry(0);
  // A guard object, so the geometry is saved when the report call returns and also when it throws.
  // It is constructed after the restore, so a restore that throws saves nothing.
  struct Geometry {
    ~Geometry() { core::gui::SavePreviewGeometry(0); }
  } geometry;
  const int printer = PrinterIndexOf(report.printerSetting);
  eligibility::qt::ShowEligibilityRequestReport(
      {institutional_, report.errors, report.alias, report.tag, report.filter, report.runDate, printer});
}

bool ProgramClaimMenuHost::FileExists(const std::string& path) { return platform::fileExists(path); }

// Given an error_code, remove reports a failure there instead of throwing, so a file that is in
// use does not interrupt the caller. A file that does not exist is no error to it at all.
void ProgramClaimMenuHost::DeleteFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// The caller gets no result: a document that cannot be opened is reported to the user here, with
// its path.
void ProgramClaimMenuHost::OpenDocument(const std::string& path) {
  if (core::gui::OpenDocument(path)) return;
  platform::currentInteraction().message(
      "Unable to open " + path + ". No program on this workstation is set up to open this file.",
      platform::MessageKind::error);
}

bool ProgramClaimMenuHost::ParseProgramCommand(const std::string& command, std::string& program,
                                               std::string& parameters, int& showCmd) {
  return core::ParseProgramCommand(core::core(), command, program, parameters, showCmd);
}

void ProgramClaimMenuHost::StartProgram(const ProgramStart& start) {
  // Only the program, arguments and working folder are taken from start; the other options keep
  // the defaults of SpawnOptions.
  platform::SpawnOptions options;
  options.program = start.program;
  options.arguments = start.arguments;
  options.workingFolder = start.workingFolder;
  // Not waited for: the child is reaped when it ends.
  (void)platform::spawnProcess(options);
}

}  // namespace claims::operations::menus::qt
