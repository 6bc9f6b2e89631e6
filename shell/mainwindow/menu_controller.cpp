/*
 * Takes the main window through its start, first activation, close question, close and
 * destruction, while the widgets stay behind `MenuHost`. FormCreate runs the numbered start-up
 * steps and FormActivate finishes them once the window is up; FormClose and FormDestroy undo them.
 * The handlers talk to each other through `state`: a failed step sets `startupFailed` and returns,
 * FormActivate then ends the application, and the closing handlers read the same flags to skip
 * what was not loaded. Backup and restore starts set `limitedStart`, open no databases in
 * FormCreate and borrow a short-lived engine for the sign-on and the closing pack. Heavy work goes
 * through the function table in `maintenance`.
 */
#include "shell/mainwindow/menu_controller.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <utility>

#include "admin/admin_services.h"
#include "admin/schedule/schedule_state.h"
#include "admin/statistics/statistics_thread.h"
#include "attachments/attachment_forms.h"
#include "claims/institutional/claim_entry_services.h"
#include "claims/professional/claim_entry_services.h"
#include "common/dated_rules.h"
#include "core/access_lock.h"
#include "core/activity_log.h"
#include "core/error_reporting.h"
#include "core/maintenance/client_sync.h"
#include "core/maintenance/database_maintenance.h"
#include "core/maintenance_markers.h"
#include "core/reindex_marks.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "core/sharedtables/submitter_lists.h"
#include "core/table_catalogue.h"
#include "core/session_rights.h"
#include "core/settings_io.h"
#include "core/folders.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_errors.h"
#include "edits/edit_engine_services.h"
#include "eligibility/eligibility_forms.h"
#include "platform/delphi/clock.h"
#include "platform/engine/include/engine4.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"
#include "prepare/recovery/prepare_recovery.h"
#include "reference/parties/reference_services.h"

namespace shell {

using platform::MessageKind;

namespace {

// `work`'s answer, with `after` run whether it answers or throws.
template <class Work, class After>
bool thenRegardless(Work work, After after) {
  bool ok = false;
  try {
    ok = work();
  } catch (...) {
    // Should `after` throw here, its exception takes the place of the one from `work`.
    after();
    throw;
  }
  // Stands outside the try block: inside it, an exception from `after` would reach the handler,
  // which would run `after` a second time.
  after();
  return ok;
}

// The window's sign-on and dialog as the prepare recovery asks for them.
class MenuPrepareRecoveryHost : public prepare::PrepareRecoveryHost {
 public:
  // Holds references and no state of its own, so it can be built on the stack for a single
  // recovery run.
  MenuPrepareRecoveryHost(core::Core& core, MenuHost& host) : core_(core), host_(host) {}
  void ClearSignOn() override { host_.ClearSignOn(); }
  bool SignOnUser(const std::string& defaultUserID) override { return host_.SignOnUser(defaultUserID); }
  std::string SignedOnUserID() const override { return core_.SessionUserID; }
  prepare::PrepareRecoveryChoice ShowPrepareRecoveryOptions(bool institutional, prepare::PrepareRecoveryMode mode,
                                                            const std::string& userID,
                                                            const std::string& details) override {
    // Passes itself along as the last argument, which gives the dialog the sign-on calls of this
    // same object.
    return host_.ShowPrepareRecoveryOptions(institutional, mode, userID, details, *this);
  }

 private:
  core::Core& core_;
  MenuHost& host_;
};

}  // namespace

// Shown by step 16 of FormCreate, which then fails the start.
const char* const kMismatchedRestoreText =
    "A backup made with a previous version of the program has been recently restored. Since some of the restored "
    "files may be incompatible with the current version, you must first run the current version update program "
    "(KESTRUP.EXE) before you will be allowed to use the program normally. The update program will recognize that a "
    "backup made with a previous version has been restored, and will perform the necessary steps to bring the "
    "installation fully up-to-date with the current version. This program will now terminate. Contact your "
    "software distributor if you need assistance obtaining the current version update program.";

// The chain works from left to right: the first literal is added to a std::string, so each later +
// has a string on its left. Two bare literals could not be added this way.
std::string ExclusiveSessionRefusedText(const std::string& productName) {
  return "Exclusive access to the " + productName + " system has " +
         "been requested via the command line /EXCLUSIVE option. Other " + "users must exit this program before running " +
         productName + " in exclusive mode.";
}

// `errorMark` picks the reason named in the text: "error" for the reindex-on-error mark, "abnormal
// program termination" for the abend flag. The choice needs its parentheses because + binds more
// tightly than ?:.
std::string ReindexMarkRefusedText(const std::string& productName, bool errorMark) {
  return "Exclusive access to the " + productName + " system is " + "required to perform critical database maintenance activities " +
         "in response to a reported " + (errorMark ? "error" : "abnormal program termination") + ". All users should exit the " +
         "program immediately. Once all users have exited the program, " + "a single user should execute the program to initiate this " +
         "maintenance activity. This program will now terminate.";
}

std::string ReindexRequestRefusedText(const std::string& productName) {
  return "Exclusive access to the " + productName + " system is " + "required to reindex all database files. Instruct all " +
         "users to exit the program before attempting this reindex " + "operation again. This program will now terminate.";
}

// With `all` the text speaks of "all database files", otherwise of "selected database files".
std::string PackRefusedText(const std::string& productName, bool all) {
  return "Exclusive access to the " + productName + " system is " + "required to pack " + (all ? "all" : "selected") +
         " database files. Instruct all " + "users to exit the program before attempting this packing " +
         "operation again. This program will now terminate.";
}

// Fills the function table with the real services. The lambdas capture `core` and `host` by
// reference, so both must outlive the table and the controller that keeps it.
StartupMaintenance DefaultStartupMaintenance(core::Core& core, MenuHost& host) {
  StartupMaintenance m;
  // The interaction is looked up when the function is called, not when the table is built, so a
  // later change of the current interaction takes effect.
  m.syncClientProgramFiles = [&core] { return core::SyncClientProgramFiles(core, platform::currentInteraction()); };
  m.syncClientLocalTables = [&core](bool forced) {
    return core::SyncClientLocalTables(core, platform::currentInteraction(), forced);
  };
  m.reindexDatabaseFiles = [](bool showErrors) { return core::ReindexDatabaseFiles(showErrors); };
  m.packDatabaseFiles = [](bool all, bool showErrors) { return core::PackDatabaseFiles(all, showErrors); };
  m.savePeriodicPackMarkers = [&core] {
    core::SavePeriodicPackMarkers(core, core.CodeBaseSession, core.folders.DataDir);
  };
  // Folds a yes/no answer and a day count into one number: -2 when support is refused, -1 when
  // there is nothing to announce, otherwise the days left. A yes with `daysLeft` set to 14 gives
  // 14; a yes that leaves it untouched gives -1. Zero is a real count and still brings the notice
  // in FormCreate.
  m.checkWindowsXPSupport = [&core] {
    int daysLeft = -1;
    if (!core::CheckWindowsXPSupport(core, daysLeft)) return -2;
    return daysLeft >= 0 ? daysLeft : -1;
  };
  m.openEditEngine = [](const std::string& caller) { return edits::OpenEditEngine(caller); };
  m.closeEditEngine = [] { edits::CloseEditEngine(); };
  // Zero counts as success as well; a negative result alone means the access was refused.
  // `exclusive` applies the same test.
  m.distributedFiles.acquireExclusiveAccess = [] {
    return core::userAccess().AcquireExclusiveSystemAccess(true) >= 0;
  };
  m.distributedFiles.releaseExclusiveAccess = [] { core::userAccess().ReleaseExclusiveSystemAccess(); };
  m.distributedFiles.importDistributionEdits = [](const std::string& f) { return edits::ImportDistributionEdits(f); };
  m.distributedFiles.applyEditKillFile = [](const std::string& f) { return edits::ApplyEditKillFile(f); };
  m.distributedFiles.importNpiRuleUpdateFile = [](const std::string& f) { return edits::ImportNpiRuleUpdateFile(f); };
  // One pending run of either kind is enough; FormCreate then leaves out the start-up
  // housekeeping.
  m.prepareRecoveryPending = [] { return prepare::IsUB92PrepareRecoveryPending() || prepare::Is1500PrepareRecoveryPending(); };
  // The adapter lives just as long as this call, so the recovery must not keep a reference to it
  // after returning.
  m.recoverUB92PrepareRun = [&core, &host](bool ask) {
    MenuPrepareRecoveryHost recoveryHost(core, host);
    return prepare::RecoverUB92PrepareRun(ask, recoveryHost);
  };
  m.recover1500PrepareRun = [&core, &host](bool ask) {
    MenuPrepareRecoveryHost recoveryHost(core, host);
    return prepare::Recover1500PrepareRun(ask, recoveryHost);
  };
  m.scheduledWorkPending = [] { return admin::ScheduledWorkPending(admin::scheduleState()); };
  // FormClose calls this before it closes the edit engine.
  m.freeEntryForms = [] {
    claims::institutional::ClaimEntry::FreeClaim();
    claims::professional::ClaimEntry::FreeClaim();
    reference::parties::FreePatientUpdateForm();
    attachments::FreePlanOfCareForm();
    attachments::FreeMedicalAttachmentForm();
    eligibility::FreeEligReqEntryForm();
    eligibility::FreeEligReqEntryLiteForm();
  };
  m.stopStatisticsThread = [](int waitMs) { return admin::StopStatisticsThread(true, waitMs); };
  m.showBackupPromptOnClose = [] { admin::ShowBackupPromptOnClose(); };
  m.performPeriodicPack = [] { admin::PerformPeriodicPack(); };
  return m;
}

// Both function tables are built from the constructor's parameters, not from `core_` and `host_`,
// so they do not depend on the order in which the members are initialized.
MenuController::MenuController(core::Core& core, platform::UserInteraction& interaction, MenuHost& host)
    : maintenance(DefaultStartupMaintenance(core, host)), helperLauncher(DefaultHelperLauncher(core)), core_(core),
      ui_(interaction), host_(host) {}

// Databases close before the engine they were bound to stops. The null tests cover a run in which
// startEngine was not reached, and `Started()` covers an engine that FormDestroy or
// StopSignOnEngine has already stopped.
MenuController::~MenuController() {
  if (orb_) orb_->CloseAll();
  if (private_) private_->CloseAll();
  if (engine_ && engine_->Started()) engine_->Stop();
}

// True for the starts that leave FormCreate before any database is opened. Maintenance mode is not
// among them, because it needs the engine and the table catalogue; callers that mean both test
// `MaintainMode` separately.
bool MenuController::UtilityStart() const {
  const auto& m = core_.modes;
  return m.BackupMode || m.UnattendedFullBackup || m.UnattendedLiteBackup || m.RestoreMode;
}

// A successful call must be matched by releaseExclusive. The reindex and the pack do so through
// thenRegardless; the /EXCLUSIVE session holds its lock until FormDestroy.
bool MenuController::exclusive(bool warn) { return core::userAccess().AcquireExclusiveSystemAccess(warn) >= 0; }
void MenuController::releaseExclusive() { core::userAccess().ReleaseExclusiveSystemAccess(); }

// An empty name and a name starting with '/' come back unchanged; anything else is put behind the
// program folder. With ProgramDir "/app/", "err.txt" becomes "/app/err.txt". No separator is
// inserted, so ProgramDir has to end in one.
std::string MenuController::inProgramFolder(const std::string& name) const {
  if (name.empty() || name.front() == '/') return name;
  return core_.folders.ProgramDir + name;
}

// The engine's error log is a few lines a session; a larger file is none of its own.
constexpr std::size_t kEngineErrorLogCap = std::size_t{16} << 20;

// Moves the engine's error file into the activity log and then empties it, so that the next dump
// does not repeat the same lines. It runs while the engine is down: before startEngine in
// FormCreate and after the stop in FormDestroy.
void MenuController::dumpEngineErrorLog() {
  const std::string path = platform::resolvePath(core_.folders.ProgramDir + "errorlog.txt");
  // Only the program's own log: never through a link, never waiting on a FIFO.
  const platform::ReadResult read = platform::ReadRegularFile(path, kEngineErrorLogCap);
  // A file that is absent or cannot be read is no error here; there is simply nothing to dump.
  if (!read.ok()) return;
  std::istringstream in(read.bytes);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // getline cuts at '\n' alone, so a line ending in "\r\n" still carries its '\r': "abc\r" is
    // logged as "abc".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // An empty file leaves no pair of start and end lines in the log.
  if (lines.empty()) return;
  core::WriteClaimActivityLog(core_, "--- Start Codebase Error Dump ---");
  for (const auto& l : lines) core::WriteClaimActivityLog(core_, l);
  core::WriteClaimActivityLog(core_, "--- End Codebase Error Dump ---");
  // The file is emptied after its lines have been written. If the logging throws, the text is
  // still there for a later dump.
  const int fd = platform::OpenRegularForWrite(path, platform::OpenForWrite::rewriteExisting);
  if (fd >= 0) {
    // The result is deliberately unused: if the cut fails, the old lines stay and are dumped again
    // next time.
    [[maybe_unused]] const int cut = ::ftruncate(fd, 0);
    ::close(fd);
  }
}

// Builds the engine in a fixed order: global defaults, engine, databases bound to it, start, and
// last the handle for the rest of the program. An exception leaves the members partly built, which
// StartSignOnEngine cleans up through StopSignOnEngine.
void MenuController::startEngine() {
  const auto& f = core_.folders;
  globals_ = std::make_unique<dbaccess::TCBGlobals>();
  globals_->SetCBVersion(dbaccess::TCBVersion::v65);
  globals_->SetDefaultDeleted(true);
  globals_->SetDefaultExclusive(false);
  globals_->SetDefaultOpenMode(dbaccess::TDefaultOpenMode::domReadWrite);
  globals_->SetDefaultUniqueTagHandling(dbaccess::TDefaultUniqueTagHandling::duthContinue);
  globals_->SetDateFormat("MM/DD/CCYY");
  globals_->SetEpochStart(1915);
  engine_ = std::make_unique<dbaccess::TCBEngine>("cbeOrb");
  engine_->SetLockEnforce(true);
  engine_->SetSingleOpen(true);
  orb_ = std::make_unique<dbaccess::TCBDataBase>("cdbOrb");
  private_ = std::make_unique<dbaccess::TCBDataBase>("cdbPrivate");
  for (auto* db : {orb_.get(), private_.get()}) {
    // The shared database works in the data folder, the private one in "private/" below the
    // installation folder. InstallDir must end in a separator, as the name is appended directly.
    const std::string path = db == orb_.get() ? f.DataDir : f.InstallDir + "private/";
    db->SetCBEngine(engine_.get());
    db->SetDataPath(path);
    db->SetDesignPath(path);
    db->SetIndexPath(path);
    // Both databases read their table structures from the same file on the server.
    db->StruFile = f.ServerDir + "Stru.txt";
  }
  engine_->Start();
  // Published after the start, because other code, such as the saving of the pack markers, takes
  // the handle from here.
  core_.CodeBaseSession = engine_->Handle();
}

// Harmless to repeat: a running engine is kept and reported as success. Failures come back as
// false instead of an exception, with the half-built engine already taken down.
bool MenuController::StartSignOnEngine() {
  if (engine_ && engine_->Started()) return true;
  try {
    startEngine();
    return true;
  } catch (...) {
    StopSignOnEngine();
    return false;
  }
}

// Counterpart of StartSignOnEngine. It stops the engine whoever started it, so it belongs to the
// limited starts, where FormCreate opened none. It also copes with members that were not yet
// built.
void MenuController::StopSignOnEngine() {
  if (orb_) orb_->CloseAll();
  if (private_) private_->CloseAll();
  if (engine_ && engine_->Started()) engine_->Stop();
  // Keeps later code from picking up the handle of a stopped engine.
  core_.CodeBaseSession = 0;
}

// Signs a user on and checks the rights the chosen utility needs. The answer is false when the
// engine cannot start, the sign-on is refused or a right is missing.
bool MenuController::UtilitySignOn() {
  const auto& m = core_.modes;
  // The backup and restore starts open no tables: the engine serves the
  // sign-on only and is gone before the utility runs.
  const bool limited = m.BackupMode || m.RestoreMode;
  if (limited && !StartSignOnEngine()) return false;
  // Checks one right and, when it is missing, tells the user which function was refused.
  const auto right = [this](int index, const char* functionName) {
    if (core::HasSessionRight(core_, index)) return true;
    core::ShowNotAuthorizedMessage(functionName, ui_);
    return false;
  };
  // The checks are cumulative, and the first refusal ends them, so the user sees one message at
  // most. A restore start needs the right to the system utilities and then the one to perform
  // restores.
  bool ok = host_.SignOnUser("") && right(core::kRightAccessSystemUtilities, "System Utilities");
  if (ok && m.RestoreMode) ok = right(core::kRightPerformSystemRestores, "System Restores");
  if (ok && m.MaintainMode) ok = right(core::kRightPerformDatabaseMaintenance, "Database Maintenance");
  // Runs after a refusal too, since the checks above just clear `ok` instead of returning.
  if (limited) StopSignOnEngine();
  return ok;
}

// Returns true when a restore was carried out; a backup, a refusal and a cancelled dialog are not
// told apart.
bool MenuController::RunCommandLineUtility() {
  const auto& m = core_.modes;
  // The unattended backups set the backup mode too, but ask nobody.
  const bool unattended = m.UnattendedFullBackup || m.UnattendedLiteBackup;
  // Example: an unattended full backup arrives with `BackupMode` set as well. `unattended` is
  // true, so `dialogMode` is false and the utility starts without a sign-on.
  const bool dialogMode = !unattended && (m.BackupMode || m.RestoreMode || m.MaintainMode);
  // A refused sign-on stops the evaluation here, so the utility is not started.
  const bool restored = (!dialogMode || UtilitySignOn()) && admin::RunCommandLineUtilityStart();
  if (restored) {
    // From here on the closing handlers must not write back what this run holds in memory:
    // FormClose or closeAfterUtility saves the folders alone, and FormDestroy leaves the claim
    // list layouts unsaved. Otherwise the restored settings would be overwritten.
    state.restoreDone = true;
    // A restore with its configuration brought back the per-user store of
    // the installation the archive came from, with that one's folders: this
    // installation's folders go back in now, before the program ends.
    core::SaveDirectorySettings(core_);
  }
  // Set whatever the outcome, also after a refused sign-on.
  state.skipBackupPrompt = true;
  return restored;
}

// Runs the start-up steps in an order that later steps rely on. A failure does not end the program
// at once: it marks the start as failed and returns, and FormActivate ends the application.
void MenuController::FormCreate() {
  auto& s = core_.settings;
  auto& f = core_.folders;
  auto& m = core_.modes;
  // Returns nothing, so `return fail();` can mark the failure and leave FormCreate in one
  // statement.
  const auto fail = [&] { state.startupFailed = true; };

  // 2. Advice texts.
  core::FillAdviceTexts(core::globalLists(), s);
  // 3. Two-digit years: the platform's century window of 50 years is the rule.

  // 9. Backup or restore start: no databases, the utility runs from the timer.
  if (UtilityStart()) {
    sessionRegistered_ = core::userAccess().RegisterUserSession();
    if (!sessionRegistered_) fail();
    // Set even if the registration failed: FormClose and FormDestroy go by this flag to leave
    // alone the lists and forms that this path did not load.
    state.limitedStart = true;
    return;
  }

  // 10. Client files.
  bool synced = maintenance.syncClientProgramFiles();
  // With a reindex requested or the error mark set, the local tables are left for now;
  // reindexIfNeeded brings them over with a forced sync after the reindex.
  if (synced && !m.ReindexRequested && !core::ReadForceReindexOnError(core_)) {
    synced = maintenance.syncClientLocalTables(false);
  }
  if (!synced) {
    state.startupFailed = true;
    // Nothing beyond this point has been loaded, so the closing handlers must treat the run like a
    // utility start, although UtilityStart is false.
    state.limitedStart = true;
    return;
  }

  // 11. Scheduled activities: a time already passed today does not run at once.
  admin::LoadScheduleState(s, admin::scheduleState());
  // The clock is read once and then split, so date and time belong to the same moment even around
  // midnight. A value of 45000.75 gives day 45000 and time 0.75, which is 18:00.
  const double moment = platform::delphi::Now();
  admin::SetInitialLastRunDates(admin::scheduledActivities(), platform::delphi::DateOf(moment),
                                platform::delphi::TimeOf(moment));

  // 12. Claim list layouts.
  for (int kind = 0; kind < core::forms::kClaimListKindCount; ++kind) {
    // The flag and the array go together: true with the UB92 lists, false with the 1500 lists.
    // FormDestroy saves with the same pairs and the same index, so a change here has to be made
    // there too.
    core::forms::LoadClaimFieldList(core_, true, ub92Lists_[static_cast<std::size_t>(kind)], kind);
    core::forms::LoadClaimFieldList(core_, false, p1500Lists_[static_cast<std::size_t>(kind)], kind);
  }

  // 13. Local fields.
  core::LoadLocalFieldAssignments(f.InstallDir + core::kSiteSettingsFileName);

  // 14. Rule lists.
  auto& g = core::globalLists();
  // Each call below has to pair a setting with the list of the same claim kind and the same suffix
  // (none, 270 or 276).
  common::ParseMandatedNPIControlSettings(s.MasterUB92MandateNPIControlSettings, g.MasterUB92MandateNPIControlList);
  common::ParseMandatedNPIControlSettings(s.MasterUB92MandateNPIControlSettings270, g.MasterUB92MandateNPIControlList270);
  common::ParseMandatedNPIControlSettings(s.Master1500MandateNPIControlSettings, g.Master1500MandateNPIControlList);
  common::ParseMandatedNPIControlSettings(s.Master1500MandateNPIControlSettings270, g.Master1500MandateNPIControlList270);
  common::ParsePrepare5010ControlSettings(s.MasterUB92Prepare5010ControlSettings, g.MasterUB92Prepare5010ControlList);
  common::ParsePrepare5010ControlSettings(s.MasterUB92Prepare5010ControlSettings270, g.MasterUB92Prepare5010ControlList270);
  common::ParsePrepare5010ControlSettings(s.MasterUB92Prepare5010ControlSettings276, g.MasterUB92Prepare5010ControlList276);
  common::ParsePrepare5010ControlSettings(s.Master1500Prepare5010ControlSettings, g.Master1500Prepare5010ControlList);
  common::ParsePrepare5010ControlSettings(s.Master1500Prepare5010ControlSettings270, g.Master1500Prepare5010ControlList270);
  common::ParsePrepare5010ControlSettings(s.Master1500Prepare5010ControlSettings276, g.Master1500Prepare5010ControlList276);
  common::ParseIcdVersionControlSettings(s.MasterUB92IcdVersionControlSettings, g.MasterUB92IcdVersionControlList);
  common::ParseIcdVersionControlSettings(s.Master1500IcdVersionControlSettings, g.Master1500IcdVersionControlList);

  // 15. Nobody is signed on.
  host_.ClearSignOn();

  // 16. A restore of an older backup needs the update program first.
  if (!s.MismatchedRestoreVersion.empty()) {
    ui_.message(kMismatchedRestoreText, MessageKind::error);
    return fail();
  }

  // 17. Operating system support.
  const int xp = maintenance.checkWindowsXPSupport();
  if (xp == -2) {
    ui_.message(WindowsXPRefusal(s.ExpirationMessageWindowsXP), MessageKind::error);
    return fail();
  }
  if (xp >= 0) {
    // Kept for FormActivate, which shows it once the window is up and the prepare recovery is
    // through.
    state.startupNotice = WindowsXPGraceNotice(s.WarningMessageWindowsXP, xp);
    state.startupNoticePending = true;
  }

  // 18. The user session.
  sessionRegistered_ = core::userAccess().RegisterUserSession();
  if (!sessionRegistered_) return fail();

  // 19. /EXCLUSIVE: the lock is really taken while the mark is off.
  if (m.ExclusiveSession) {
    m.ExclusiveSession = false;
    const bool got = exclusive(true);
    // Back on before the answer is looked at, since the mode itself has not changed and
    // FormDestroy goes by this mark to release the lock.
    m.ExclusiveSession = true;
    if (!got) {
      ui_.message(ExclusiveSessionRefusedText(s.ProductName), MessageKind::error);
      return fail();
    }
  }

  // 20. Engine error dump of the previous run.
  if (s.EnableDatabaseDebugMode) {
    // The dump is a diagnostic aid, so a failure in it must not stop the start. It comes before
    // startEngine, while no engine of this run has the file in use.
    try {
      dumpEngineErrorLog();
    } catch (...) {
    }
  }

  // 21. Engine and databases.
  startEngine();
  engine_->SetLockAttempts(s.CodebaseLockAttempts);

  // 22. Engine error files. A name without a folder lies in the program
  // folder, where the error dump reads it.
  s.CodebaseErrorFile = ExpandEngineFileName(s.CodebaseErrorFile, f.ServerDir, f.InstallDir);
  s.NetworkAnalyzerTriggerFile = ExpandEngineFileName(s.NetworkAnalyzerTriggerFile, f.ServerDir, f.InstallDir);
  const CODE4 session = engine_->Handle();
  if (s.EnableDatabaseDebugMode) {
    code4errOff(session, 0);
    error4file(session, inProgramFolder(s.CodebaseErrorFile).c_str(), 0);
  }
  // The site's own error log receives the engine errors as well, debug mode
  // or not; the debug file stays the one the error dump reads.
  if (!s.CodebaseErrorLogFile.empty()) error4fileAlso(session, inProgramFolder(s.CodebaseErrorLogFile).c_str());
  // With this flag at 0, going to a record that does not exist gives a result code instead of
  // raising an engine error.
  if (s.DisableNonExistentRecordError) code4errGo(session, 0);

  // 23. Table catalogue.
  core::LoadTableCatalog(f.InstallDir + core::kSiteSettingsFileName);

  // 24. /MAINTAIN: the maintenance dialog runs from the one-shot timer. The
  // superuser mark is the user setting (never saved), which the Preferences
  // read; the run's flag, which the utilities read, follows it.
  if (s.IsSuperUser) core_.IsSuperUser = true;
  if (m.MaintainMode) {
    core_.IsSuperUser = core_.settings.IsSuperUser = true;
    // Leaves before the edit engine and the control lists are opened; `editEngineOpen` stays
    // false, so FormClose does not try to close it.
    return;
  }

  // 25, 26. Maintenance the command line or the previous run asked for.
  if (!reindexIfNeeded()) return fail();
  if (!packIfAsked()) return fail();

  // 27. Distributed update files.
  if (s.EditDistributionAutoImport) {
    DistributedFileSettings ds;
    ds.serverDir = f.ServerDir;
    ds.editImportFile = s.EditDistributionImportFile;
    ds.npiAutoImport = s.NpiRuleDistributionAutoImport;
    ds.npiImportFile = s.NpiRuleDistributionImportFile;
    // The outcome is stored, not shown: FormActivate turns the flags into messages.
    state.distributed = ApplyDistributedFiles(ds, maintenance.distributedFiles);
  }

  // 28. Edit engine.
  const bool client = core::IsClientInstall(core_);
  if (client) host_.ShowSplashStatus("Initializing edit database ...");
  // Remembered so that FormClose closes the edit engine just when this start opened it.
  state.editEngineOpen = maintenance.openEditEngine("");
  if (client) host_.RestoreSplashFooter();
  if (!state.editEngineOpen) {
    core::LogAndShowDatabaseError(core_, ui_, "Unable to initialize the edit database.");
    return fail();
  }

  // 29, 30. Control lists.
  if (!host_.LoadAttachmentTriggers()) {
    // Without the attachment triggers the start fails, whereas missing NOC codes below cost no
    // more than a warning in the log.
    core::ShowLoggedMessage(core_, ui_,
                            "Unable to initialize Professional claim attachment triggers list. " +
                                core::globalLists().SupportPersistText,
                            MessageKind::error, platform::Button::ok, 0, false, true);
    return fail();
  }
  if (!host_.LoadNocCodes()) {
    core::WriteClaimActivityLog(core_, "Warning: Unable to load the Not Otherwise Classified (NOC) codes list.");
  }

  // 31. Submitters that force a separate prepare run.
  if (s.AllowSubmitterForceSeparatePrepare) {
    core::BuildSeparatePrepareSubmitterList(true, core::globalLists().UB92SeparatePrepareSubmitterList);
    core::BuildSeparatePrepareSubmitterList(false, core::globalLists().P1500SeparatePrepareSubmitterList);
  }

  // 32. Housekeeping, unless an interrupted prepare run waits for recovery.
  if (!maintenance.prepareRecoveryPending() && !host_.RunStartupHousekeeping()) return fail();
}

// True lets the start go on, either because no reindex was due or because it succeeded. False ends
// the start.
bool MenuController::reindexIfNeeded() {
  auto& m = core_.modes;
  const auto& s = core_.settings;
  const bool requested = m.ReindexRequested || m.ReindexQuiet;
  bool errorMark = false, abendMark = false;
  if (!requested) {
    errorMark = core::ReadForceReindexOnError(core_);
    // FormActivate raises the abend flag and FormDestroy lowers it, so a copy still running looks
    // just like one that crashed. The flag therefore counts only where several copies are not
    // allowed.
    if (!errorMark && !core::ReadAllowMultipleCopies(core_)) {
      abendMark = core::ReadProgramAbendFlag(core_);
    }
  }
  if (!requested && !errorMark && !abendMark) return true;
  // Asks without a warning of its own, because the matching text follows: a reported mark and a
  // requested reindex have different messages, and a quiet run writes to the log instead of
  // opening a dialog.
  if (!exclusive(false)) {
    if (!requested) {
      ui_.message(ReindexMarkRefusedText(s.ProductName, errorMark), MessageKind::error);
    } else if (m.ReindexQuiet) {
      core::WriteClaimActivityLog(core_, "ERROR: Unable to obtain exclusive access for database reindex operation.");
    } else {
      ui_.message(ReindexRequestRefusedText(s.ProductName), MessageKind::error);
    }
    return false;
  }
  host_.ShowSplashStatus("Reindexing all database files ... please wait.");
  return thenRegardless(
      [&] {
        const bool ok = maintenance.reindexDatabaseFiles(!m.ReindexQuiet);
        // Set whether or not the reindex succeeded: a quiet run is there for the maintenance
        // alone, and FormActivate ends it.
        if (m.ReindexQuiet) state.endAfterMaintenance = true;
        // Forced, and done after the reindex, to make up for the sync FormCreate left out.
        maintenance.syncClientLocalTables(true);
        // The mark goes only after a success; after a failure the next start tries the reindex
        // again.
        if (ok) core::WriteForceReindexOnError(core_, false);
        return ok;
      },
      [this] {
        // Runs on an exception as well; otherwise the splash text would stay and the exclusive
        // lock would keep other users out.
        host_.RestoreSplashFooter();
        releaseExclusive();
      });
}

// Same contract as reindexIfNeeded: true when nothing was asked for or the pack succeeded.
bool MenuController::packIfAsked() {
  auto& m = core_.modes;
  if (!m.PackRequested && !m.PackAllRequested) return true;
  // When both requests are set, the wider one wins and all files are packed.
  const bool all = m.PackAllRequested;
  const std::string word = all ? "all" : "selected";
  if (!exclusive(false)) {
    if (m.PackQuiet) {
      core::WriteClaimActivityLog(core_, "ERROR: Unable to obtain exclusive access for database pack operation.");
    } else {
      ui_.message(PackRefusedText(core_.settings.ProductName, all), MessageKind::error);
    }
    return false;
  }
  host_.ShowSplashStatus("Packing " + word + " database files ... please wait.");
  return thenRegardless(
      [&] {
        const bool ok = maintenance.packDatabaseFiles(all, !m.PackQuiet);
        // The markers move on only after a successful pack, so a failed one does not pass for a
        // periodic pack already done.
        if (ok) maintenance.savePeriodicPackMarkers();
        if (m.PackQuiet) state.endAfterMaintenance = true;
        return ok;
      },
      [this] {
        host_.RestoreSplashFooter();
        releaseExclusive();
      });
}

void MenuController::FormActivate() {
  if (!state.firstActivation) return;
  // Cleared before messages are processed, since those messages and the dialogs below can activate
  // the window again and re-enter this method.
  state.firstActivation = false;
  const auto& s = core_.settings;
  const auto& m = core_.modes;
  const std::string& product = s.ProductName;
  // 1. Pending messages.
  ui_.processPendingMessages();
  // 2. A failed start or a quiet maintenance start ends here.
  if (state.startupFailed || state.endAfterMaintenance) return host_.EndApplication();
  // 3. Utility starts run from the one-shot timer.
  if (UtilityStart() || m.MaintainMode) {
    state.pendingAction = 0;
    // The utility starts from the timer, so the activation can return first.
    host_.StartOneShotTimer(250);
    return;
  }
  // 4. Prepare recovery.
  const bool ask = !s.SilentPrepareRecovery;
  // Both run, so that a professional run left behind is recovered even when
  // the institutional recovery ends the program; either one may end it.
  const bool institutionalGoesOn = maintenance.recoverUB92PrepareRun(ask);
  const bool professionalGoesOn = maintenance.recover1500PrepareRun(ask);
  if (!institutionalGoesOn || !professionalGoesOn) return host_.EndApplication();
  // 5. Notice of the start.
  if (state.startupNoticePending) {
    state.startupNoticePending = false;
    ui_.message(state.startupNotice, MessageKind::warning);
  }
  const auto& d = state.distributed;
  // 6-8. NPI rule file.
  if (d.npiRulesApplied) {
    ui_.message("The distribution National Provider Identifier (NPI) rule update file has been successfully applied. "
                "The program will now close in order to correctly register the NPI rule changes. Please re-execute "
                "the program to continue normal operation.",
                MessageKind::information);
    // Nothing further of the start runs: the abend flag, the helper program and the system timer
    // are left untouched.
    return host_.EndApplication();
  }
  // A failed import, unlike an applied one, does not end the program. The results are separate
  // flags, so several of these messages can appear one after another.
  if (d.npiImportFailed) {
    ui_.message("Unable to auto-import the distribution National Provider Identifier (NPI) rule update file. Refer to "
                "the claim activity log for additional details.",
                MessageKind::error);
  }
  if (d.npiImportNoAccess) {
    ui_.message("Unable to auto-import the distribution National Provider Identifier (NPI) rule update file because "
                "exclusive system access could not be obtained. Instruct all other " +
                    product + " users to exit the program. Once " +
                    "all other users have exited the program, exit and re-execute " + product +
                    " on any workstation to perform the auto-import operation.",
                MessageKind::warning);
  }
  // 9-11. Edit update files.
  if (d.editImported && s.AnnounceEditImportSuccess) {
    ui_.message("The distribution edit update file has been successfully imported into the system edit database.",
                MessageKind::information);
  }
  const auto& g = core::globalLists();
  if (d.editImportFailed) {
    ui_.message("Unable to auto-import the distribution edit update file. " + g.DatabaseConsistencyText +
                    " Refer to the claim activity log for " + "additional details. " + g.SupportPersistText,
                MessageKind::error);
  }
  if (d.editImportNoAccess) {
    ui_.message("Unable to auto-import the distribution edit update file because exclusive system access could not "
                "be obtained. Instruct all other " +
                    product + " users to exit the program. Once all other users " +
                    "have exited the program, exit and re-execute " + product +
                    " on any workstation to perform the auto-import operation.",
                MessageKind::warning);
  }
  // 12. A new core edit set on the server.
  const auto editCore = platform::resolveCaseInsensitive(core_.folders.ServerDir, "EDITCORE");
  // The folder is looked up without regard to case, as its spelling may differ on a case-sensitive
  // file system. The result is empty when there is none, so it has to be tested before it is used.
  if (editCore && platform::fileExists(platform::folderPath(*editCore) + "NEWCORE.TXT")) {
    ui_.message("A new set of system-level edits is present in the WINKESTR\\EDITCORE directory on the server. Use "
                "the System Edit Update utility in the Distributor's Toolset to review and update your system-level "
                "edits. The new system-level edit set will not be used by " +
                    product + " until this update is performed.",
                MessageKind::information);
  }
  // 13. Notices.
  host_.ShowEditDebugNotice();
  host_.CheckClaimArchivingAdvice();
  // 14. Until a normal end clears it.
  core::WriteProgramAbendFlag(core_, true);
  // 15, 16, 17.
  host_.ShowProgramReminder();
  RunHelperProgram(core_, true, helperLauncher);
  // Comes last, so that timer work does not begin between the start-up messages.
  host_.SetSystemTimer(true);
}

// Failed, quiet, utility and maintenance starts close without a question, since they end by
// themselves and a No would leave them standing.
bool MenuController::FormCloseQuery() {
  if (state.startupFailed || state.endAfterMaintenance || state.limitedStart || core_.modes.MaintainMode) return true;
  const auto& g = core::globalLists();
  return AskCloseQuestions(ui_, core_.settings.WarnScheduledOnClose, maintenance.scheduledWorkPending(),
                           !g.UB92ClaimStatusRequestQueue.empty(), !g.P1500ClaimStatusRequestQueue.empty());
}

// Three ways out: a limited start goes through closeAfterUtility at most, a failed or maintenance
// start releases what it opened, and a normal run also saves its settings.
void MenuController::FormClose(ScreenPoint position) {
  // First, so that the timer starts no work while the parts below are being taken down.
  host_.SetSystemTimer(false);
  host_.CloseHelp();
  if (state.limitedStart) {
    // A limited start that failed has nothing to save. That includes the failed client sync, which
    // sets both flags.
    if (!state.startupFailed && UtilityStart()) closeAfterUtility(position);
    return;
  }
  maintenance.freeEntryForms();
  if (state.editEngineOpen) {
    maintenance.closeEditEngine();
    state.editEngineOpen = false;
  }
  // A start that failed before the lists were loaded gets here too, so the host has to accept both
  // calls with nothing to free.
  host_.FreeAttachmentTriggers();
  host_.FreeNocCodes();
  // Waits up to 60000 ms, one minute. A thread still running after that is noted in the log and
  // does not hold up the close.
  if (!maintenance.stopStatisticsThread(60000)) {
    core::WriteClaimActivityLog(core_, "Warning: Closing program with statistics thread still active.");
  }
  // Everything opened has been released by now; what follows saves settings, which an incomplete
  // run must not do.
  if (state.startupFailed || state.endAfterMaintenance || core_.modes.MaintainMode) return;
  auto& s = core_.settings;
  if (s.PromptForBackupOnExit && !state.skipBackupPrompt) maintenance.showBackupPromptOnClose();
  if (s.EnablePeriodicPackOnExit) maintenance.performPeriodicPack();
  s.MainFormPositionLeft = position.left;
  s.MainFormPositionTop = position.top;
  if (state.restoreDone) {
    core::SaveDirectorySettings(core_);
  } else {
    // The schedule has to be copied into the settings before they are written, or its latest state
    // would be lost.
    admin::StoreScheduleState(admin::scheduleState(), s);
    core::SaveUserSettings(core_);
  }
}

// Closing work of a backup or restore start: the periodic pack when it is enabled, then the window
// position and the settings.
void MenuController::closeAfterUtility(ScreenPoint position) {
  auto& s = core_.settings;
  // The utility starts open no tables: the pack gets an engine and the table
  // catalogue of its own (with no catalogue it would pack nothing and still
  // move its markers on).
  if (s.EnablePeriodicPackOnExit && StartSignOnEngine()) {
    core::LoadTableCatalog(core_.folders.InstallDir + core::kSiteSettingsFileName);
    maintenance.performPeriodicPack();
    // Freed here because FormDestroy skips the catalogue on a limited start, and before the engine
    // stops.
    core::FreeTableCatalog();
    StopSignOnEngine();
  }
  s.MainFormPositionLeft = position.left;
  s.MainFormPositionTop = position.top;
  // The schedule was never loaded here: the settings keep it as they read it.
  if (state.restoreDone)
    core::SaveDirectorySettings(core_);
  else
    core::SaveUserSettings(core_);  // the backup folder chosen in the dialog, among them
}

// Last handler of the run: saves and clears the lists, gives back the locks, leaves the marks for
// the next start and writes the final log lines. A second call does nothing.
void MenuController::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // 1. Lists.
  if (!state.limitedStart) {
    core::FreeTableCatalog();
    for (int kind = 0; kind < core::forms::kClaimListKindCount; ++kind) {
      const auto k = static_cast<std::size_t>(kind);
      // After a restore, the layouts in memory are older than the restored ones and must not
      // replace them.
      if (!state.restoreDone) {
        core::forms::SaveClaimFieldList(core_, true, ub92Lists_[k], kind);
        core::forms::SaveClaimFieldList(core_, false, p1500Lists_[k], kind);
      }
      core::forms::ClearClaimFieldList(ub92Lists_[k]);
      core::forms::ClearClaimFieldList(p1500Lists_[k]);
    }
    auto& g = core::globalLists();
    common::ClearMandatedNPIControlList(g.MasterUB92MandateNPIControlList);
    common::ClearMandatedNPIControlList(g.MasterUB92MandateNPIControlList270);
    common::ClearMandatedNPIControlList(g.Master1500MandateNPIControlList);
    common::ClearMandatedNPIControlList(g.Master1500MandateNPIControlList270);
  }
  // 2, 3. Locks.
  if (core_.modes.ExclusiveSession) {
    // Off before the release, mirroring step 19, where the lock is really taken only with the mark
    // off.
    core_.modes.ExclusiveSession = false;
    releaseExclusive();
  }
  core::userAccess().UnregisterUserSession();
  // 4, 5. Marks for the next start.
  if (core_.DatabaseErrorOccurred) core::WriteForceReindexOnError(core_, true);
  // Reaching this line counts as a normal end. A run that dies earlier leaves the flag raised, and
  // reindexIfNeeded finds it at the next start.
  core::WriteProgramAbendFlag(core_, false);
  // 6.
  host_.RemoveWebHelpMenuItems();
  // 7. The engine's error file into the logs.
  if (core_.settings.EnableDatabaseDebugMode) {
    try {
      // The engine is stopped before the dump, so its error file is complete when it is read and
      // no longer in use when it is emptied.
      if (orb_) orb_->CloseAll();
      if (private_) private_->CloseAll();
      if (engine_ && engine_->Started()) engine_->Stop();
      dumpEngineErrorLog();
    } catch (...) {
    }
  }
  // 9, 10.
  RunHelperProgram(core_, false, helperLauncher);
  core::WriteClaimActivityLog(core_, "");
  core::WriteClaimActivityLog(core_, "### PROGRAM EXITING ###");
  core::WriteClaimActivityLog(core_, "");
  // The shared state ends here, while the engine it was opened on still stands.
  core::FreeSharedTables();
  core::ResetGlobalLists();
}

// Reports through the controller's own interaction; ReportException lets a caller supply another.
void MenuController::AppException(std::exception_ptr error) { ReportException(std::move(error), ui_); }

// An exception_ptr does not reveal its type, so the error is thrown again and sorted by the
// handlers. The pointer must not be null, as rethrowing a null one is undefined.
void MenuController::ReportException(std::exception_ptr error, platform::UserInteraction& ui) {
  try {
    std::rethrow_exception(error);
  } catch (const dbaccess::ECBError& e) {
    // FormDestroy turns this into the reindex mark, so one database error here leads to a reindex
    // at the next start.
    core_.DatabaseErrorOccurred = true;
    const std::string text = "An unexpected database error [" + std::string(e.what()) + "] has occurred.";
    // Fired before the message, which waits for the user, so the trigger stays close to the moment
    // of the error.
    if (core_.settings.EnableDatabaseDebugMode) core::FireNetworkAnalyzerTrigger(core_, text);
    const auto& g = core::globalLists();
    core::ShowLoggedMessage(core_, ui, text + " " + g.DatabaseErrorAdviceText + " " + g.SupportPersistText,
                            MessageKind::error, platform::Button::ok, 0, true, true);
    // The engine keeps its error state until it is cleared, which would affect later calls. The
    // pointer is null when the error came before an engine was built.
    if (engine_) engine_->ClearError();
  } catch (...) {
    // Any other failure is just as real: it is shown and logged, never dropped.
    core::LogAndShowUnexpectedError(core_, ui, std::current_exception());
  }
}

}  // namespace shell
