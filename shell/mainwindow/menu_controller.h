// What the main window TfrmMenu does at creation, first activation, close
// query, close and destruction, without its widgets: it owns the engine and
// the databases for the whole run, the claim list layouts and the start-up
// flags. The window supplies what needs the screen (splash, timers, help,
// the ending of the application) through MenuHost.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "core/core_state.h"
#include "core/forms/claim_field_list.h"
#include "core/sharedtables/global_lists.h"
#include "prepare/recovery/prepare_recovery_host.h"
#include "shell/mainwindow/distributed_files.h"
#include "shell/mainwindow/helper_program.h"
#include "shell/mainwindow/main_window_logic.h"

namespace dbaccess {
class TCBEngine;
class TCBDataBase;
class TCBGlobals;
}  // namespace dbaccess
namespace platform {
class UserInteraction;
}

namespace shell {

// The window's side of creation and shut-down.
class MenuHost {
 public:
  virtual ~MenuHost() = default;
  virtual void ShowSplashStatus(const std::string& text) = 0;
  virtual void RestoreSplashFooter() = 0;
  virtual bool LoadAttachmentTriggers() = 0;
  virtual void FreeAttachmentTriggers() = 0;
  virtual bool LoadNocCodes() = 0;
  virtual void FreeNocCodes() = 0;
  virtual bool RunStartupHousekeeping() = 0;
  virtual void ShowEditDebugNotice() = 0;
  virtual void CheckClaimArchivingAdvice() = 0;
  virtual void ShowProgramReminder() = 0;
  virtual void ClearSignOn() = 0;
  // The sign-on dialog in normal mode with the user ID preset.
  virtual bool SignOnUser(const std::string& defaultUserID) = 0;
  // The prepare recovery's options dialog of the claim kind.
  virtual prepare::PrepareRecoveryChoice ShowPrepareRecoveryOptions(bool institutional,
                                                                    prepare::PrepareRecoveryMode mode,
                                                                    const std::string& userID,
                                                                    const std::string& details,
                                                                    prepare::PrepareRecoverySignOn& signOn) = 0;
  virtual void RemoveWebHelpMenuItems() = 0;
  virtual void CloseHelp() = 0;  // help windows closed, help unloaded
  // The application ends without close query and close (destruction runs).
  virtual void EndApplication() = 0;
  virtual void StartOneShotTimer(int milliseconds) = 0;
  virtual void SetSystemTimer(bool on) = 0;
};

// Maintenance and platform checks of the start-up, each replaceable (tests;
// the core's maintenance runs).
struct StartupMaintenance {
  std::function<bool()> syncClientProgramFiles;
  std::function<bool(bool forced)> syncClientLocalTables;
  std::function<bool(bool showErrors)> reindexDatabaseFiles;
  std::function<bool(bool allTables, bool showErrors)> packDatabaseFiles;
  std::function<void()> savePeriodicPackMarkers;
  // -2 refused, -1 allowed without notice, 0 or more: days of grace left.
  std::function<int()> checkWindowsXPSupport;
  std::function<bool(const std::string& caller)> openEditEngine;
  std::function<void()> closeEditEngine;
  DistributedFileServices distributedFiles;
  std::function<bool()> prepareRecoveryPending;
  std::function<bool(bool ask)> recoverUB92PrepareRun, recover1500PrepareRun;
  std::function<bool()> scheduledWorkPending;
  std::function<void()> freeEntryForms;
  std::function<bool(int terminateWaitMs)> stopStatisticsThread;
  std::function<void()> showBackupPromptOnClose;
  std::function<void()> performPeriodicPack;
};
// The stand-ins and core services as the program uses them; the prepare
// recoveries reach the sign-on and their dialog through the window.
StartupMaintenance DefaultStartupMaintenance(core::Core& core, MenuHost& host);

struct MenuState {
  bool firstActivation = true;
  bool startupFailed = false;
  bool endAfterMaintenance = false;
  bool limitedStart = false;
  DistributedFileOutcome distributed;
  std::string startupNotice;
  bool startupNoticePending = false;
  bool editEngineOpen = false;
  bool utilitiesRunning = false;
  std::uint8_t pendingAction = 0;
  int webLinkIndex = -1;
  bool ansi835Launched = false;
  bool busy = false;
  bool skipBackupPrompt = false;
  bool restoreDone = false;
};

class MenuController {
 public:
  MenuController(core::Core& core, platform::UserInteraction& interaction, MenuHost& host);
  ~MenuController();
  MenuController(const MenuController&) = delete;
  MenuController& operator=(const MenuController&) = delete;

  StartupMaintenance maintenance;
  HelperLauncher helperLauncher;
  MenuState state;

  // Creation from the advice texts on (the window has set caption, help,
  // hints, layout and position). A failed step sets startupFailed.
  void FormCreate();
  // The first activation (later calls do nothing).
  void FormActivate();
  bool FormCloseQuery();
  // `position`: the window's left and top now.
  void FormClose(ScreenPoint position);
  void FormDestroy();

  // The application exception hook: database errors as the database error
  // box with the reindex mark; every other error shown and logged too.
  void AppException(std::exception_ptr error);
  // The same report through `ui` (an unattended one logs and shows nothing).
  void ReportException(std::exception_ptr error, platform::UserInteraction& ui);

  bool UtilityStart() const;  // /BACKUP, /BACKUPQUIET, /BACKUPLITEQUIET, /RESTORE
  // The engine a utility start signs on with (it opens no tables), and its
  // end before the utility runs.
  bool StartSignOnEngine();
  void StopSignOnEngine();
  // Action 0 of the one-shot timer: the utility of the command line. The
  // dialog modes ("/BACKUP", "/RESTORE", "/MAINTAIN") sign on first with the
  // rights of the utilities command; a refusal ends without the dialog.
  // True when a restore was completed.
  bool RunCommandLineUtility();
  bool UtilitySignOn();
  dbaccess::TCBEngine* Engine() { return engine_.get(); }
  std::array<core::forms::TClaimFieldList, core::forms::kClaimListKindCount>& ClaimFieldLists(bool institutional) {
    return institutional ? ub92Lists_ : p1500Lists_;
  }
  const std::string& SeparatePrepareSubmitters(bool institutional) const {
    return institutional ? core::globalLists().UB92SeparatePrepareSubmitterList
                         : core::globalLists().P1500SeparatePrepareSubmitterList;
  }

 private:
  // The close of a backup or restore start: the periodic pack, then the
  // folders (after a restore) or all user settings.
  void closeAfterUtility(ScreenPoint position);
  bool reindexIfNeeded();
  void startEngine();
  bool packIfAsked();
  void dumpEngineErrorLog();
  // A file name without a folder, placed in the program folder.
  std::string inProgramFolder(const std::string& name) const;
  bool exclusive(bool warn);
  void releaseExclusive();

  core::Core& core_;
  platform::UserInteraction& ui_;
  MenuHost& host_;
  std::unique_ptr<dbaccess::TCBGlobals> globals_;
  std::unique_ptr<dbaccess::TCBEngine> engine_;
  std::unique_ptr<dbaccess::TCBDataBase> orb_, private_;
  std::array<core::forms::TClaimFieldList, core::forms::kClaimListKindCount> ub92Lists_, p1500Lists_;
  bool sessionRegistered_ = false;
  bool destroyed_ = false;
};

// The texts of the start-up maintenance refusals.
std::string ExclusiveSessionRefusedText(const std::string& productName);
std::string ReindexMarkRefusedText(const std::string& productName, bool errorMark);
std::string ReindexRequestRefusedText(const std::string& productName);
std::string PackRefusedText(const std::string& productName, bool all);
extern const char* const kMismatchedRestoreText;

}  // namespace shell
