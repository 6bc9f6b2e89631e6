// What the claims menus TfrmClaimMenu and TfrmClaimMenu1500 decide without
// their widgets: which items show and how they read, who may start what,
// which access lock an action holds, and that no action starts while
// another one of the same menu runs. Everything the menu starts goes
// through ClaimMenuHost; the form only wires widgets to the controller.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/delphi/date_time.h"

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}
namespace common {
struct TPrepareClaimsRequest;
}
namespace prepare::run {
struct TLocalPrepareClaimsInfo;
}
namespace eligibility {
struct TMedicareHETSRequestInfo;
}

namespace claims::operations::menus {

using platform::delphi::TDateTime;

// What the twins differ in, besides their settings.
struct ClaimMenuKind {
  bool institutional;
  const char* caption;
  std::uint8_t claimSlot;
  int viewRight, enterRight, deleteRight, importRight, processRight, prepareRight;
  const char* emptyQueueText;
  const char* activityLog;  // in the install folder
  const char* importTable;
  const char* eligibilityTable;
  const char* statusTable;
  const char* claimTypeOption;  // the report manager's claim-type switch
  const char* inquiriesWithErrorsItem;
  const char* hetsItem;
};
const ClaimMenuKind& InstitutionalClaimMenu();
const ClaimMenuKind& ProfessionalClaimMenu();

enum class MenuButton { Import, List, Entry, Process, Prepare };
inline constexpr MenuButton kMenuButtons[] = {MenuButton::Import, MenuButton::List, MenuButton::Entry,
                                              MenuButton::Process, MenuButton::Prepare};
// The button's component name ("cmdImport") and its label's ("lblImportClaims").
const char* ButtonName(MenuButton b);
const char* ButtonLabelName(MenuButton b);

// An item, button or label of the window as the controller leaves it.
struct MenuItemState {
  bool visible = true;
  bool enabled = true;
  std::string caption;
  std::string hint;
};

enum class MenuLock { ExclusiveAccess, ClaimImport, ClaimStatus, Eligibility };

// A last-run report the menu previews.
enum class LastRunReportKind { Import, ClaimStatus, Eligibility };
struct LastRunReport {
  LastRunReportKind kind = LastRunReportKind::Import;
  bool errors = false;  // the second item of the pair: rejects / errors
  std::string alias, tag, filter;
  TDateTime runDate = 0;
  std::string printerSetting;  // the configured printer name; empty: the default printer
};

// The first record of a last run's work table, as the View menu probe reads it.
struct WorkTableProbe {
  std::string database, alias, tag, dateField;
};

// The argument vector of a started program.
struct ProgramStart {
  std::string program;
  std::vector<std::string> arguments;
  std::string workingFolder;
  int showCmd = 1;
};

// What the menu starts and reads outside itself.
class ClaimMenuHost {
 public:
  virtual ~ClaimMenuHost() = default;

  // Shared table slots: true when this call opened the slot.
  virtual bool OpenSharedTable(std::uint8_t slot) = 0;
  virtual void CloseSharedTable(std::uint8_t slot) = 0;
  // What a killed import or reversal left, ended as the menu opens.
  virtual void EndInterruptedImportRuns() = 0;

  // Access locks: a negative result is a refusal.
  virtual int AcquireLock(MenuLock lock, bool warn) = 0;
  virtual void ReleaseLock(MenuLock lock) = 0;

  // The buttons' work.
  virtual void ImportClaims() = 0;
  virtual long EnterClaim() = 0;  // the saved claim's number, 0 when cancelled
  virtual void ShowClaimList() = 0;
  virtual void ProcessClaims(bool interactive, bool includeErrorDetails) = 0;
  virtual bool RunPrepareSetup(common::TPrepareClaimsRequest& request, prepare::run::TLocalPrepareClaimsInfo& info) = 0;
  virtual void ExecutePrepare(common::TPrepareClaimsRequest& request, prepare::run::TLocalPrepareClaimsInfo& info) = 0;

  // The menu items' work.
  virtual void ReverseClaimImport() = 0;
  virtual void ShowTransmitLog() = 0;
  virtual void ShowAcknowledgmentLog() = 0;
  virtual void ShowClaimStatusResponseLog() = 0;
  virtual void ShowEligibilityResponseLog() = 0;
  virtual void RunEligibilityPrepare() = 0;
  virtual void RunClaimStatusRequestPrepare() = 0;
  virtual bool ClaimStatusQueueEmpty() = 0;
  virtual void RunSilentReportArchive(const std::string& command, bool checkMailbox) = 0;
  virtual void LoadEligibilityResponseArchive() = 0;
  virtual void ShowEligibilityRequestList() = 0;
  virtual void EnterPlanOfCare() = 0;
  virtual void ShowPlanOfCareList() = 0;
  // The medical attachment type dialog: the checked type, none when cancelled.
  virtual std::optional<int> SelectMedicalAttachmentType() = 0;
  virtual void EnterMedicalAttachment(int type) = 0;
  virtual void ShowMedicalAttachmentList() = 0;
  virtual bool SignOnUser() = 0;
  virtual bool EnterMedicareHETSRequest(eligibility::TMedicareHETSRequestInfo& info) = 0;
  virtual bool ShowMedicareHETSResponse(eligibility::TMedicareHETSRequestInfo& info) = 0;
  virtual int EnterNewRoster() = 0;
  // Seeks the roster and locks its record ("Roster" in the lock failure
  // text); its R_STATUS when found and locked.
  virtual std::optional<std::string> LockRoster(int rosterNumber) = 0;
  virtual void GenerateRosterClaims(int rosterNumber) = 0;  // on the locked roster
  virtual void UnlockRoster() = 0;  // also closes what LockRoster opened
  virtual void ShowRosterList() = 0;

  // Reports.
  virtual bool CheckDefaultPrinter() = 0;  // shows its error itself
  virtual std::optional<TDateTime> ProbeWorkTable(const WorkTableProbe& probe) = 0;
  virtual void PreviewLastRunReport(const LastRunReport& report) = 0;  // returns when the preview closes

  // Files and programs.
  virtual bool FileExists(const std::string& path) = 0;
  virtual void DeleteFile(const std::string& path) = 0;
  virtual void OpenDocument(const std::string& path) = 0;  // the desktop's text viewer
  // Splits a configured command into program and parameters; false when the
  // program file does not exist.
  virtual bool ParseProgramCommand(const std::string& command, std::string& program, std::string& parameters,
                                   int& showCmd) = 0;
  virtual void StartProgram(const ProgramStart& start) = 0;  // not waited for
};

class ClaimMenuController {
 public:
  ClaimMenuController(const ClaimMenuKind& kind, core::Core& core, platform::UserInteraction& ui, ClaimMenuHost& host);
  ~ClaimMenuController();  // closes the shared tables that creation opened
  ClaimMenuController(const ClaimMenuController&) = delete;
  ClaimMenuController& operator=(const ClaimMenuController&) = delete;

  const ClaimMenuKind& kind() const { return kind_; }

  // Creation: item visibility, shared tables, buttons, captions.
  void FormCreate();

  // The items by component name, with the window's own captions until the
  // settings change them.
  const std::map<std::string, MenuItemState>& items() const { return items_; }
  const MenuItemState& item(const std::string& name) const;
  char accelerator(MenuButton b) const;

  // Alt and a key: true when the key is consumed.
  bool ShortcutKey(bool alt, char key);
  void ClickButton(MenuButton b);
  // A menu item by its component name.
  void ClickItem(const std::string& name);
  // Before the View menu drops down.
  void ViewMenuOpening();
  bool CloseQuery() const { return !reportShowing_; }

  bool busy() const { return busy_; }
  bool reportShowing() const { return reportShowing_; }

  // The report manager's command with the install folder put in front of
  // the default program; "" when the item stays hidden.
  std::string ReportManagerCommand() const;

 private:
  template <class F>
  void guarded(F&& work);
  bool right(int index, const char* function);
  void setItem(const std::string& name, bool visible);
  void setUpButtons();
  void enterClaims();
  void prepareClaims();
  void reverseClaimImport();
  void eligibilityPrepare();
  void claimStatusPrepare();
  void purgeActivityLog();
  void showActivityLog();
  void launchReportManager();
  void eligibilityList();
  void newMedicalAttachment();
  void hets();
  void newRoster();
  void lastRunReport(LastRunReportKind kind, bool errors);
  std::string activityLogPath() const;

  const ClaimMenuKind& kind_;
  core::Core& core_;
  platform::UserInteraction& ui_;
  ClaimMenuHost& host_;
  std::map<std::string, MenuItemState> items_;
  std::map<MenuButton, char> accelerators_;
  std::vector<std::uint8_t> openedSlots_;
  bool busy_ = false;
  bool reportShowing_ = false;
  TDateTime lastImportDate_ = 0, lastStatusRequestDate_ = 0, lastEligibilityRequestDate_ = 0;
};

// The upper-case letter after the first "&" of a caption; 0 when there is
// none or the "&" is the last character.
char AcceleratorOf(const std::string& caption);

// The report manager's parameters: each option appended once, whatever the
// case of what the parameters already hold, trimmed after each step.
std::string ReportManagerParameters(std::string parameters, bool exclusiveSession, bool claimTypeSpecific,
                                    const char* claimTypeOption);

}  // namespace claims::operations::menus
