// The claims menus' host in the program: every call goes to the subsystem
// that does the work.
#pragma once

#include <functional>

#include "menus/claim_menu_controller.h"
#include "menus/work_tables.h"

class QWidget;

namespace claims::operations::menus::qt {

// Bound to one claim type for its whole life. ClaimMenuForm creates one when its caller passes no
// host, and destroys it after the controller that uses it.
class ProgramClaimMenuHost : public ClaimMenuHost {
 public:
  // ClaimMenuForm passes itself as window while it is still under construction, so the constructor
  // must only store the pointer.
  ProgramClaimMenuHost(bool institutional, QWidget* window, std::function<bool()> signOn);

  bool OpenSharedTable(std::uint8_t slot) override;
  void CloseSharedTable(std::uint8_t slot) override;
  void EndInterruptedImportRuns() override;
  // Gives the access code from core's user access control; warn is passed on to it.
  int AcquireLock(MenuLock lock, bool warn) override;
  void ReleaseLock(MenuLock lock) override;
  void ImportClaims() override;
  long EnterClaim() override;
  void ShowClaimList() override;
  void ProcessClaims(bool interactive, bool includeErrorDetails) override;
  bool RunPrepareSetup(common::TPrepareClaimsRequest& request, prepare::run::TLocalPrepareClaimsInfo& info) override;
  void ExecutePrepare(common::TPrepareClaimsRequest& request, prepare::run::TLocalPrepareClaimsInfo& info) override;
  void ReverseClaimImport() override;
  void ShowTransmitLog() override;
  void ShowAcknowledgmentLog() override;
  void ShowClaimStatusResponseLog() override;
  void ShowEligibilityResponseLog() override;
  void RunEligibilityPrepare() override;
  void RunClaimStatusRequestPrepare() override;
  bool ClaimStatusQueueEmpty() override;
  void RunSilentReportArchive(const std::string& command, bool checkMailbox) override;
  void LoadEligibilityResponseArchive() override;
  void ShowEligibilityRequestList() override;
  void EnterPlanOfCare() override;
  void ShowPlanOfCareList() override;
  std::optional<int> SelectMedicalAttachmentType() override;
  void EnterMedicalAttachment(int type) override;
  void ShowMedicalAttachmentList() override;
  bool SignOnUser() override;
  bool EnterMedicareHETSRequest(eligibility::TMedicareHETSRequestInfo& info) override;
  bool ShowMedicareHETSResponse(eligibility::TMedicareHETSRequestInfo& info) override;
  int EnterNewRoster() override;
  // This call and the next two share roster_: lock first, generate the claims through the lock's
  // table handle, then unlock. The answer is that of RosterHeaderLock::Lock, unchanged.
  std::optional<std::string> LockRoster(int rosterNumber) override;
  void GenerateRosterClaims(int rosterNumber) override;
  void UnlockRoster() override;
  void ShowRosterList() override;
  bool CheckDefaultPrinter() override;
  std::optional<TDateTime> ProbeWorkTable(const WorkTableProbe& probe) override;
  void PreviewLastRunReport(const LastRunReport& report) override;
  bool FileExists(const std::string& path) override;
  void DeleteFile(const std::string& path) override;
  void OpenDocument(const std::string& path) override;
  bool ParseProgramCommand(const std::string& command, std::string& program, std::string& parameters,
                           int& showCmd) override;
  void StartProgram(const ProgramStart& start) override;

 private:
  // Set once by the constructor; no method changes it.
  bool institutional_;
  // Not owned: handed to the import reversal and to the choice of attachment type.
  QWidget* window_;
  // May be empty; SignOnUser then answers false.
  std::function<bool()> signOn_;
  // A member rather than a local, because the lock and its table handle must last from LockRoster
  // to UnlockRoster.
  RosterHeaderLock roster_;
};

// The position of the printer name in the system's printer list; -1 (the
// default printer) when it is not there.
int PrinterIndexOf(const std::string& printerName);

}  // namespace claims::operations::menus::qt
