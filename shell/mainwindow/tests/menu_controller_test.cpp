/*
 * Drives MenuController through the life of the program without a window: FormCreate,
 * FormActivate, FormCloseQuery, FormClose and FormDestroy, in that order, or RunCommandLineUtility
 * for the starts that only open a utility. FakeHost records what the controller asks of its
 * window, RecordingInteraction records what the user would be told, and function hooks replace the
 * reindex, the edit engine and the recoveries. The core, its lists, the user session and the
 * engine environment belong to the process, so the fixture resets them around each test. Files
 * live in a scratch installation under /tmp.
 */
#include "shell/mainwindow/menu_controller.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <stdexcept>

#include "admin/statistics/statistics_thread.h"
#include "admin/admin_services.h"
#include "core/access_lock.h"
#include "core/reindex_marks.h"
#include "core/session_rights.h"
#include "core/table_catalogue.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_table.h"
#include "core/test_support.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_errors.h"
#include "platform/engine/include/engine4.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/test_paths.h"
#include "platform/testing/wait_until.h"

namespace shell {
namespace {

using core::test_support::readFile;
using core::test_support::writeFile;

// Stands in for the window. The calls that matter to the tests are noted in order as short
// strings, and the two flags let a test make a step of the start fail.
struct FakeHost : MenuHost {
  std::vector<std::string> calls;
  bool housekeepingOk = true;
  bool triggersOk = true;
  void ShowSplashStatus(const std::string& t) override { calls.push_back("splash:" + t); }
  void RestoreSplashFooter() override { calls.push_back("footer"); }
  bool LoadAttachmentTriggers() override { return triggersOk; }
  void FreeAttachmentTriggers() override {}
  bool LoadNocCodes() override { return false; }
  void FreeNocCodes() override {}
  bool RunStartupHousekeeping() override {
    calls.push_back("housekeeping");
    return housekeepingOk;
  }
  void ShowEditDebugNotice() override { calls.push_back("editDebugNotice"); }
  void CheckClaimArchivingAdvice() override { calls.push_back("archivingAdvice"); }
  void ShowProgramReminder() override { calls.push_back("reminder"); }
  void ClearSignOn() override {}
  bool SignOnUser(const std::string&) override {
    calls.push_back("signOn");
    // The hook runs before the result is returned, for a refused sign-on as well, so a hook that
    // gives rights has to look at signOnOk itself.
    if (onSignOn) onSignOn();
    return signOnOk;
  }
  bool signOnOk = true;
  std::function<void()> onSignOn;  // the rights a sign-on gives
  // Answers as a user who cancels.
  prepare::PrepareRecoveryChoice ShowPrepareRecoveryOptions(bool, prepare::PrepareRecoveryMode, const std::string&,
                                                            const std::string&,
                                                            prepare::PrepareRecoverySignOn&) override {
    return prepare::kCancelPrepareRecovery;
  }
  void RemoveWebHelpMenuItems() override {}
  void CloseHelp() override {}
  void EndApplication() override { calls.push_back("end"); }
  // No timer runs: the request is only noted, and a test that wants the timer's work calls it
  // directly.
  void StartOneShotTimer(int ms) override { calls.push_back("oneShot:" + std::to_string(ms)); }
  void SetSystemTimer(bool on) override { calls.push_back(on ? "timerOn" : "timerOff"); }
  // Compares whole strings, so "reindex" does not match "reindexQuiet".
  bool has(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};

// The main window's order runs on the process's core (the access-lock file
// and the shared lists belong to it), over a scratch installation.
class ShellMainWindowController : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the real name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/shell_menu_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    std::filesystem::create_directories(root + "/config");
    // Keeps per-user configuration inside the scratch folder instead of the home directory of
    // whoever runs the tests.
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(root); }

  // Some tests also call this by hand in mid-run to get a fresh start, so it must not rely on a
  // clean state. It does not reset host, and it leaves root/config as it is, so recorded calls and
  // stored user values survive it.
  void SetUp() override {
    auto& c = core::core();
    c.settings = core::Settings();
    c.modes = {};
    c.DatabaseErrorOccurred = false;
    c.IsSuperUser = false;
    // The paths end with a slash because file names are appended to them directly.
    server = root + "/server/";
    install = root + "/install/";
    data = server + "datazen/";
    std::filesystem::remove_all(server);
    std::filesystem::remove_all(install);
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(install + "private");
    c.environment.programPath = install + "KESTR32";
    c.folders = {server, install, data, install + "private/", install};
    c.settings.ProductName = "Kestr32";
    // A workstation without program files or local tables to bring over.
    c.settings.SkipSyncProgramExecutables = true;
    c.settings.ClientLoadEditDatabaseLocal = false;
    c.settings.ClientLoadLookupDatabaseLocal = false;
    c.settings.ClientLoadIcd10DatabaseLocal = false;
    writeFile(server + "KESTR32.INI", "[General]\r\nProductName=Kestr32\r\n");
    writeFile(install + "KESTR32.INI", "[General]\r\nProductName=Kestr32\r\n");
    // copy_file without options fails if the target exists, so the server folder has to be removed
    // first.
    std::filesystem::copy_file(kestr::testing::kInstallStru, server + "Stru.txt");
    // A flag left by an earlier test would make FormCreate take the previous run for an abnormal
    // end and reindex.
    core::WriteProgramAbendFlag(c, false);
    dbaccess::TCBEnv::Instance().ResetDefaults();
    dbaccess::TCBEnv::Instance().ProgramFolder = install;
    core::FillAdviceTexts(core::globalLists(), c.settings);
    // Created last, once the core, the files and the environment are in place. A test that creates
    // a controller of its own loses the hooks set below and has to set those it needs again.
    controller = std::make_unique<MenuController>(c, ui, host);
    auto& m = controller->maintenance;
    m.reindexDatabaseFiles = [this](bool showErrors) {
      // Notes which form was asked for: with error boxes, or the quiet one.
      host.calls.push_back(showErrors ? "reindex" : "reindexQuiet");
      return true;
    };
    m.openEditEngine = [](const std::string&) { return true; };
    m.closeEditEngine = [] {};
    m.prepareRecoveryPending = [] { return false; };
    // True lets the program go on after the recovery; false ends it.
    m.recoverUB92PrepareRun = [](bool) { return true; };
    m.recover1500PrepareRun = [](bool) { return true; };
  }

  // The controller goes before the shared state it works on. Several tests stop without
  // FormDestroy, so the user session and the lists are given back here.
  void TearDown() override {
    controller.reset();
    core::userAccess().UnregisterUserSession();
    core::ResetGlobalLists();
    dbaccess::TCBEnv::Instance().ResetDefaults();
  }

  // Reads the file anew on each call, so a test sees the lines written up to that moment.
  std::string log() { return readFile(install + "BCCLMACT.LOG"); }

  static std::string root;
  std::string server, install, data;
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope{ui};
  FakeHost host;
  // Declared after ui and host, which it uses, so it is destroyed before them.
  std::unique_ptr<MenuController> controller;
};
std::string ShellMainWindowController::root;

// A failed start is only marked in FormCreate; the program ends at the first activation. From then
// on the notices, the timer and the close questions are skipped, but FormDestroy still does its
// part: it clears the abend flag, logs the exit and frees the user slot.
TEST_F(ShellMainWindowController, FailedHousekeepingEndsAtFirstActivationWithoutCloseSteps) {
  host.housekeepingOk = false;
  controller->FormCreate();
  EXPECT_TRUE(controller->state.startupFailed);
  EXPECT_NE(core::core().CodeBaseSession, 0u);  // the databases were opened before the chain
  controller->FormActivate();
  EXPECT_TRUE(host.has("end"));
  EXPECT_FALSE(host.has("timerOn"));
  EXPECT_FALSE(host.has("reminder"));
  EXPECT_TRUE(controller->FormCloseQuery());
  EXPECT_TRUE(ui.texts().empty());  // no schedule or queue question

  // Set by hand so that its clearing by FormDestroy can be seen.
  core::WriteProgramAbendFlag(core::core(), true);
  controller->FormDestroy();
  EXPECT_FALSE(core::ReadProgramAbendFlag(core::core()));  // cleared by the end
  EXPECT_NE(log().find(": ### PROGRAM EXITING ###\r\n"), std::string::npos);
  // The user session is given back: every slot can be had again.
  std::vector<std::unique_ptr<core::UserAccessControl>> others;
  // Takes kUserSlotCount sessions and holds them together. If the controller's session still had a
  // slot, the last registration would fail.
  for (int i = 0; i < core::kUserSlotCount; ++i) {
    others.push_back(std::make_unique<core::UserAccessControl>(core::core()));
    ASSERT_TRUE(others.back()->RegisterUserSession()) << i;
  }
}

TEST_F(ShellMainWindowController, TheEndGivesUpTheSharedTablesAndListsBeforeTheEngine) {
  controller->FormCreate();
  ASSERT_FALSE(controller->state.startupFailed) << (ui.texts().empty() ? "" : ui.texts()[0]);
  {
    // SetUp leaves the data folder empty, so the structure of the entry described as "Submitters"
    // is brought up before shared table 8 is opened.
    dbaccess::TCBDataDictionary dict("cbdTest");
    dict.SetDataBaseName("cdbOrb");
    dict.LoadDictionary();
    ASSERT_TRUE(dict.SelectDescription("Submitters"));
    dict.UpdateStructures();
  }
  ASSERT_TRUE(core::OpenSharedTable(8));
  // The queue entry and the changed caption are there to be undone; untouched lists would pass the
  // checks below without any reset.
  core::globalLists().UB92ClaimStatusRequestQueue.push_back("123");
  core::globalLists().UB92ClaimListCaption = "Changed";
  controller->FormDestroy();
  EXPECT_FALSE(core::SharedTable(8)->IsOpen());
  EXPECT_TRUE(core::globalLists().UB92ClaimStatusRequestQueue.empty());
  EXPECT_EQ(core::globalLists().UB92ClaimListCaption, core::kInstitutionalClaimListCaption);
}

TEST_F(ShellMainWindowController, NormalStartRunsTheNoticesAndTheTimer) {
  controller->FormCreate();
  ASSERT_FALSE(controller->state.startupFailed) << (ui.texts().empty() ? "" : ui.texts()[0]);
  EXPECT_TRUE(host.has("housekeeping"));
  EXPECT_EQ(controller->ClaimFieldLists(true)[0].empty(), false);
  controller->FormActivate();
  // The last four calls show the order of the notices and that the timer starts after them, so no
  // tick can come while a notice is still to be shown.
  const std::vector<std::string> tail(host.calls.end() - 4, host.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"editDebugNotice", "archivingAdvice", "reminder", "timerOn"}));
  // While the program runs the flag stands, so a crash leaves it for the next start. The second
  // half allows for a default that switches the feature off.
  EXPECT_TRUE(core::ReadProgramAbendFlag(core::core()) || !core::core().settings.EnableForcedReindexOnProgramAbend);
  controller->FormActivate();  // later activations do nothing
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "timerOn"), 1);
}

// A refusal by the institutional recovery does not skip the professional one: both run, and the
// program ends if either returned false.
TEST_F(ShellMainWindowController, BothPrepareRecoveriesRunInstitutionalFirstAndEitherEndsTheProgram) {
  struct Case {
    bool institutionalGoesOn, professionalGoesOn;
    std::vector<std::string> ran;
  };
  for (const Case& c : {Case{true, true, {"UB92", "1500"}}, Case{false, true, {"UB92", "1500"}},
                        Case{true, false, {"UB92", "1500"}}}) {
    // The framework has already called SetUp once and will call TearDown once more at the end, so
    // both have to bear being repeated.
    SetUp();
    std::vector<std::string> ran;
    auto& m = controller->maintenance;
    // The comma notes the run first and then returns the case's answer.
    m.recoverUB92PrepareRun = [&](bool) { return ran.push_back("UB92"), c.institutionalGoesOn; };
    m.recover1500PrepareRun = [&](bool) { return ran.push_back("1500"), c.professionalGoesOn; };
    controller->FormCreate();
    ASSERT_FALSE(controller->state.startupFailed);
    controller->FormActivate();
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(host.has("end"), !(c.institutionalGoesOn && c.professionalGoesOn));
    controller->FormDestroy();
    TearDown();
    // SetUp keeps the host, so without this an "end" recorded in the second case would satisfy the
    // third one by itself.
    host = FakeHost();
  }
}

// One superuser mark: /MAINTAIN sets the user setting the Preferences read
// (never saved), and the setting gives the run's flag the utilities read.
TEST_F(ShellMainWindowController, TheSuperuserMarkIsOneForTheRun) {
  auto& c = core::core();
  // First half: the mode sets both marks. In the second half only the stored setting is given, and
  // the run's flag has to follow from it.
  c.modes.MaintainMode = true;
  controller->FormCreate();
  EXPECT_TRUE(c.IsSuperUser);
  EXPECT_TRUE(c.settings.IsSuperUser);
  controller->FormDestroy();
  TearDown();
  SetUp();
  core::core().settings.IsSuperUser = true;
  controller->FormCreate();
  ASSERT_FALSE(controller->state.startupFailed);
  EXPECT_TRUE(core::core().IsSuperUser);
}

TEST_F(ShellMainWindowController, ANewCoreEditSetIsFoundWhateverTheCaseOfItsNames) {
  // The folder is all lower case and the file mixed, which a case-sensitive file system tells
  // apart from other spellings. An empty file is enough, as its presence is what counts.
  std::filesystem::create_directories(server + "editcore");
  writeFile(server + "editcore/NewCore.txt", "");
  controller->FormCreate();
  ASSERT_FALSE(controller->state.startupFailed);
  controller->FormActivate();
  // Other notices may come as well, so the texts are searched for one that begins with this
  // sentence.
  bool announced = false;
  for (const std::string& text : ui.texts())
    announced = announced || text.rfind("A new set of system-level edits is present", 0) == 0;
  EXPECT_TRUE(announced);
}

TEST_F(ShellMainWindowController, DebugModeSendsEngineErrorsToTheErrorFileAndTheEndDumpsThem) {
  core::core().settings.EnableDatabaseDebugMode = true;
  controller->FormCreate();
  ASSERT_FALSE(controller->state.startupFailed) << (ui.texts().empty() ? "" : ui.texts()[0]);
  // Opening a table that does not exist provokes an engine error with a known code, -60, to look
  // for in the files.
  EXPECT_EQ(d4open(core::core().CodeBaseSession, (data + "NOSUCH").c_str()), 0u);
  // Sets the engine's error code back to 0 after the provoked failure, before the end of the
  // program uses the session again.
  code4errorCode(core::core().CodeBaseSession, 0);
  EXPECT_NE(readFile(install + "ERRORLOG.TXT").find("-60 "), std::string::npos);
  controller->FormDestroy();
  const std::string text = log();
  const auto start = text.find("--- Start Codebase Error Dump ---");
  ASSERT_NE(start, std::string::npos);
  // The search begins at the dump's heading, so a -60 logged earlier does not count.
  EXPECT_NE(text.find("-60 ", start), std::string::npos);
  EXPECT_TRUE(readFile(install + "ERRORLOG.TXT").empty());  // emptied after the dump
}

// Two files with different rules: ENGINE.LOG gets the error in both modes, ERRORLOG.TXT only in
// debug mode. Both names have no folder and end up in the install folder.
TEST_F(ShellMainWindowController, TheSitesEngineErrorLogReceivesTheErrorsInEitherMode) {
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    if (debug) {  // a fresh start for the second case
      TearDown();
      SetUp();
    }
    core::core().settings.EnableDatabaseDebugMode = debug;
    core::core().settings.CodebaseErrorFile = "ERRORLOG.TXT";
    core::core().settings.CodebaseErrorLogFile = "ENGINE.LOG";
    controller->FormCreate();
    ASSERT_FALSE(controller->state.startupFailed) << (ui.texts().empty() ? "" : ui.texts()[0]);
    EXPECT_EQ(d4open(core::core().CodeBaseSession, (data + "NOSUCH").c_str()), 0u);
    code4errorCode(core::core().CodeBaseSession, 0);
    EXPECT_NE(readFile(install + "ENGINE.LOG").find("-60 "), std::string::npos);
    // Compares the presence of the error with the mode itself, so one line covers both cases:
    // found with debug on, absent with it off.
    EXPECT_EQ(readFile(install + "ERRORLOG.TXT").find("-60 ") != std::string::npos, debug);
    controller->FormDestroy();
  }
}

// The reindex needs the installation to itself. Alone, the start reindexes and goes on; with
// another session registered it refuses, reindexes nothing and fails.
TEST_F(ShellMainWindowController, AbnormalEndOfThePreviousRunReindexesUnderExclusiveAccess) {
  core::WriteProgramAbendFlag(core::core(), true);
  controller->FormCreate();
  EXPECT_FALSE(controller->state.startupFailed);
  EXPECT_TRUE(host.has("reindex"));
  EXPECT_TRUE(host.has("splash:Reindexing all database files ... please wait."));

  // Another workstation running: no exclusive access, the start fails.
  controller.reset();
  // Gives up the first start's own session, so that the only one left in the way is the one
  // registered next. FormDestroy has not run, so the abend flag still asks for the reindex.
  core::userAccess().UnregisterUserSession();
  core::UserAccessControl other(core::core());
  ASSERT_TRUE(other.RegisterUserSession());
  // Otherwise the first start's "reindex" would still be found below.
  host.calls.clear();
  controller = std::make_unique<MenuController>(core::core(), ui, host);
  // The new controller has none of SetUp's hooks; these are the ones this start needs.
  controller->maintenance.prepareRecoveryPending = [] { return false; };
  controller->maintenance.openEditEngine = [](const std::string&) { return true; };
  controller->maintenance.reindexDatabaseFiles = [this](bool) {
    host.calls.push_back("reindex");
    return true;
  };
  controller->FormCreate();
  EXPECT_TRUE(controller->state.startupFailed);
  EXPECT_FALSE(host.has("reindex"));
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts().back(), ReindexMarkRefusedText("Kestr32", false));
}

TEST_F(ShellMainWindowController, QuietReindexEndsAfterTheMaintenance) {
  // With the quiet mode added, the reindex is called with showErrors false, and the end is put off
  // until the first activation.
  core::core().modes.ReindexRequested = true;
  core::core().modes.ReindexQuiet = true;
  controller->FormCreate();
  EXPECT_TRUE(host.has("reindexQuiet"));
  EXPECT_TRUE(controller->state.endAfterMaintenance);
  controller->FormActivate();
  EXPECT_TRUE(host.has("end"));
}

TEST_F(ShellMainWindowController, AppliedNpiRuleFileEndsTheProgramAfterItsNotice) {
  writeFile(server + "NPIDIST.TXT", "x");
  // The hook reports success without reading the file, so its content "x" does not matter. Success
  // renames the file to NPIDIST.BAK, which keeps the next start from applying it again.
  controller->maintenance.distributedFiles.importNpiRuleUpdateFile = [](const std::string&) { return true; };
  controller->FormCreate();
  ASSERT_TRUE(controller->state.distributed.npiRulesApplied);
  EXPECT_TRUE(std::filesystem::exists(server + "NPIDIST.BAK"));
  controller->FormActivate();
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_TRUE(ui.texts()[0].starts_with("The distribution National Provider Identifier (NPI) rule update file has "
                                        "been successfully applied."));
  EXPECT_TRUE(host.has("end"));
  EXPECT_FALSE(host.has("timerOn"));
}

// The hook can be called without FormCreate. A database error sets DatabaseErrorOccurred and goes
// to two logs, BCCLMACT.LOG and BSCLMACT.LOG, whose names differ only in the order of two letters.
TEST_F(ShellMainWindowController, ExceptionHookReportsDatabaseAndOtherErrors) {
  controller->AppException(std::make_exception_ptr(dbaccess::ECBError("The BCCLAIM file is not opened.")));
  EXPECT_TRUE(core::core().DatabaseErrorOccurred);
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_TRUE(ui.texts()[0].starts_with("An unexpected database error [The BCCLAIM file is not opened.] has occurred. "
                                        "All users should exit the program immediately."));
  EXPECT_NE(log().find("An unexpected database error"), std::string::npos);
  EXPECT_NE(readFile(install + "BSCLMACT.LOG").find("An unexpected database error"), std::string::npos);

  // Any other error is shown and logged as well, not dropped.
  ui.clear();
  // Cleared so that the check further down shows that an ordinary error does not set it.
  core::core().DatabaseErrorOccurred = false;
  controller->AppException(std::make_exception_ptr(std::runtime_error("Index out of range")));
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_NE(ui.texts()[0].find("Index out of range"), std::string::npos);
  EXPECT_NE(log().find("ERROR: Index out of range"), std::string::npos);
  EXPECT_FALSE(core::core().DatabaseErrorOccurred);

  // With no database error left on record, the end must not ask the next start for a reindex.
  controller->FormDestroy();
  EXPECT_FALSE(core::ReadForceReindexOnError(core::core()));
}

// DatabaseErrorOccurred lives only in memory; FormDestroy turns it into a mark in the files that
// the next start can read.
TEST_F(ShellMainWindowController, DatabaseErrorOfTheRunAsksForAReindexAtTheNextStart) {
  controller->FormCreate();
  controller->AppException(std::make_exception_ptr(dbaccess::ECBError("broken")));
  controller->FormDestroy();
  writeFile(install + "KESTR32.INI", readFile(server + "KESTR32.INI"));  // the next start's refresh
  EXPECT_TRUE(core::ReadForceReindexOnError(core::core()));
}

TEST_F(ShellMainWindowController, BackupStartOpensNoDatabasesAndRunsTheUtilityFromTheTimer) {
  core::core().modes.BackupMode = true;
  // SetUp does not reset the session, so a value left by another test could hide that this start
  // opened none.
  core::core().CodeBaseSession = 0;
  controller->FormCreate();
  EXPECT_TRUE(controller->state.limitedStart);
  EXPECT_EQ(core::core().CodeBaseSession, 0u);
  EXPECT_FALSE(host.has("housekeeping"));
  controller->FormActivate();
  // The utility waits for a one-shot timer of 250 ms after activation. FakeHost only notes the
  // request, so no utility runs here.
  EXPECT_TRUE(host.has("oneShot:250"));
  EXPECT_EQ(controller->state.pendingAction, 0);
  EXPECT_TRUE(controller->FormCloseQuery());
}

// A complete restore brings back the per-user store of the installation the
// archive came from: the command-line restore writes this installation's
// folders back. A backup start's close runs the periodic pack on an engine of
// its own and keeps the user settings (the backup folder chosen among them).
TEST_F(ShellMainWindowController, UtilityStartsLeaveThisInstallationsFoldersAndSettings) {
  auto& c = core::core();
  auto& store = c.userStore();
  // One hook plays both utilities. As a restore it overwrites the folder keys with those of
  // another site and returns true for a completed restore; as a backup it chooses a backup folder
  // and returns false.
  admin::UtilityWindows windows;
  windows.runCommandLineUtilityStart = [&] {
    if (!c.modes.RestoreMode) {
      c.settings.DatabaseBackupPath = "/media/backups/";
      return false;
    }
    for (const char* key : {"ServerDirectory", "DataDirectory", "InstallDirectory"})
      store.writeString("General", key, "/elsewhere/other-site/");
    return true;
  };
  admin::SetUtilityWindows(std::move(windows));
  host.signOnOk = true;
  // Without rights the sign-on succeeds but the utility is refused, and the hook above would not
  // run.
  host.onSignOn = [&] { c.SessionRights.fill(true); };

  c.modes = {};
  c.modes.RestoreMode = true;
  controller = std::make_unique<MenuController>(c, ui, host);
  controller->FormCreate();
  ASSERT_TRUE(controller->RunCommandLineUtility());
  // The hook wrote /elsewhere/other-site/ into these keys, so finding the scratch folders proves
  // that they were written back after the restore.
  EXPECT_EQ(store.readString("General", "ServerDirectory", ""), server);
  EXPECT_EQ(store.readString("General", "DataDirectory", ""), data);
  EXPECT_EQ(store.readString("General", "InstallDirectory", ""), install);

  // Gives the install folder's KESTR32.INI a table entry; the pack hook below checks that the
  // table catalogue is not empty.
  writeFile(install + "KESTR32.INI", "[General]\r\nProductName=Kestr32\r\n[Database Tables]\r\nBCCLAIM.DBF=\r\n");
  for (const bool unattended : {false, true}) {
    SCOPED_TRACE(unattended ? "/BACKUPQUIET" : "/BACKUP");
    c.modes = {};
    c.modes.BackupMode = true;
    c.modes.UnattendedFullBackup = unattended;
    c.settings.EnablePeriodicPackOnExit = true;
    // The folder is cleared in the settings and in the store. Otherwise the value saved in the
    // first pass would make the second pass succeed without saving anything.
    c.settings.DatabaseBackupPath.clear();
    store.deleteValue("General", "DatabaseBackupPath");
    controller = std::make_unique<MenuController>(c, ui, host);
    bool packedWithAnEngine = false;
    controller->maintenance.performPeriodicPack = [&] {
      // Looks at the state at the moment of the pack, since the engine is closed again by the time
      // FormClose returns.
      packedWithAnEngine = c.CodeBaseSession != 0 && !core::TableCatalog().empty();
    };
    controller->FormCreate();
    ASSERT_TRUE(controller->state.limitedStart);
    controller->RunCommandLineUtility();
    // Runs the pack and saves the settings; the checks below need both, so they come after it.
    controller->FormClose(ScreenPoint{});
    EXPECT_TRUE(packedWithAnEngine);
    EXPECT_EQ(c.CodeBaseSession, 0u) << "the pack's engine is gone again";
    EXPECT_EQ(store.readString("General", "DatabaseBackupPath", ""), "/media/backups/");
    controller->FormDestroy();
  }
  c.modes = {};
  // The hook refers to local variables of this test, so it has to be taken out before they go.
  admin::SetUtilityWindows(admin::UtilityWindows{});
}

// The whole end of the program with the statistics thread caught at each of
// its steps: the close stops and joins it before the end frees the engine and
// the shared state, and the process then exits cleanly (under the sanitizers,
// any use of freed memory by the thread fails the exit).
TEST_F(ShellMainWindowController, TheProgramEndsCleanlyWithTheStatisticsThreadAtEachStep) {
  // The threadsafe style starts the test program anew for the child instead of only forking, which
  // matters for code that starts threads of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* step : {"lock", "build", "send"}) {
    SCOPED_TRACE(step);
    // Runs in the child process, where the exit code tells what went wrong: 2 the start failed, 3
    // the thread never reached the step, 4 the close was refused, 5 the thread was still there
    // after the close.
    const auto endTheProgram = [&] {
          auto& c = core::core();
          c.settings.StatKeepLog = true;
          c.settings.EnableAdvancedStatisticsEnhanced = false;  // a send without the tables' records
          // No backup question and no pack, so the close has only the thread to deal with.
          c.settings.PromptForBackupOnExit = false;
          c.settings.EnablePeriodicPackOnExit = false;
          std::filesystem::copy_file(KESTR_RWTSTATS_PATH, install + "RWTSTATS.so");
          controller->FormCreate();
          if (controller->state.startupFailed) ::_exit(2);
          // Set by the statistics thread and read by this one, hence atomic. It is a local
          // variable the thread refers to, so the thread must have ended before it goes.
          std::atomic<bool> reached{false};
          auto env = admin::ProgramStatisticsEnvironment(c);
          env.internetConnected = [] { return true; };
          // Holds the thread at the chosen step until it is told to stop, so the close meets it at
          // "lock", "build" or "send" and not at a random moment.
          env.beforeStep = [&reached, step](std::string_view at, const std::atomic<bool>& stop) {
            if (at != step) return;
            reached = true;
            while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          };
          admin::StartStatisticsThread(std::move(env));
          if (!platform::testing::WaitUntil([&reached] { return reached.load(); })) ::_exit(3);
          if (!controller->FormCloseQuery()) ::_exit(4);
          controller->FormClose(ScreenPoint{});
          if (!admin::StopStatisticsThread(false, 0)) ::_exit(5);  // already ended and joined
          controller->FormDestroy();
          // std::exit does not destroy the fixture, so the controller is released by hand.
          controller.reset();
          // Unlike _exit, this runs the exit handlers and static destructors, which is where a
          // thread still running would touch freed state.
          std::exit(0);
    };
    EXPECT_EXIT(endTheProgram(), ::testing::ExitedWithCode(0), "");
  }
}

// The dialog modes of the command line sign on with the rights of the
// utilities command; a refusal ends the run without the dialog. The
// unattended backups ask nobody.
TEST_F(ShellMainWindowController, UtilityStartsOfTheCommandLineSignOnWithTheirRights) {
  // Counts how often the utility was opened, which shows whether a case got past its sign-on.
  int dialogs = 0;
  admin::UtilityWindows windows;
  windows.runCommandLineUtilityStart = [&] {
    ++dialogs;
    return core::core().modes.RestoreMode;  // a restore that completed
  };
  admin::SetUtilityWindows(std::move(windows));
  struct Case {
    const char* what;
    // A pointer to the mode's member lets the table name the flag that the loop sets.
    bool core::CommandLineModes::*mode;
    bool signOnOk;
    int missingRight;  // -1: every right
    bool runs;
  };
  // The two quiet backups have signOnOk false and still run, which shows that the sign-on plays no
  // part in them.
  const Case cases[] = {
      {"/BACKUP", &core::CommandLineModes::BackupMode, true, -1, true},
      {"/BACKUP, wrong password", &core::CommandLineModes::BackupMode, false, -1, false},
      {"/BACKUP without the utilities right", &core::CommandLineModes::BackupMode, true,
       core::kRightAccessSystemUtilities, false},
      {"/RESTORE", &core::CommandLineModes::RestoreMode, true, -1, true},
      {"/RESTORE, wrong password", &core::CommandLineModes::RestoreMode, false, -1, false},
      {"/RESTORE without the restore right", &core::CommandLineModes::RestoreMode, true,
       core::kRightPerformSystemRestores, false},
      {"/MAINTAIN", &core::CommandLineModes::MaintainMode, true, -1, true},
      {"/MAINTAIN without the maintenance right", &core::CommandLineModes::MaintainMode, true,
       core::kRightPerformDatabaseMaintenance, false},
      {"/MAINTAIN, wrong password", &core::CommandLineModes::MaintainMode, false, -1, false},
      {"/BACKUPLITEQUIET", &core::CommandLineModes::UnattendedLiteBackup, false, -1, true},
      {"/BACKUPQUIET", &core::CommandLineModes::UnattendedFullBackup, false, -1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto& c = core::core();
    c.modes = {};
    c.modes.*k.mode = true;
    const bool unattended = c.modes.UnattendedLiteBackup || c.modes.UnattendedFullBackup;
    if (unattended) c.modes.BackupMode = true;  // as the command line sets them
    c.CodeBaseSession = 0;
    c.SessionRights.fill(false);
    host.calls.clear();
    host.signOnOk = k.signOnOk;
    host.onSignOn = [&] {
      // Reads as an implication: in backup or restore mode the engine must be open during the
      // sign-on, although these starts open no databases of their own. /MAINTAIN is left out of
      // the rule.
      EXPECT_TRUE(!(c.modes.BackupMode || c.modes.RestoreMode) || c.CodeBaseSession != 0);  // the sign-on's engine
      if (!k.signOnOk) return;
      c.SessionRights.fill(true);
      // Takes away a single right from a full set, so a refusal can only come from that one.
      if (k.missingRight >= 0) c.SessionRights[static_cast<std::size_t>(k.missingRight)] = false;
    };
    ui.clear();
    // A new controller for each case, because state such as restoreDone and skipBackupPrompt would
    // carry over.
    controller = std::make_unique<MenuController>(c, ui, host);
    dialogs = 0;
    const bool restored = controller->RunCommandLineUtility();
    EXPECT_EQ(dialogs, k.runs ? 1 : 0);
    // True only for a restore that ran. /BACKUP opens its dialog once and still returns false, as
    // does /RESTORE with a wrong password, where the dialog stays at 0.
    EXPECT_EQ(restored, k.runs && c.modes.RestoreMode);
    EXPECT_EQ(controller->state.restoreDone, restored);
    // Holds for refused starts as well: a run begun for a utility does not offer a backup when it
    // closes.
    EXPECT_TRUE(controller->state.skipBackupPrompt);
    EXPECT_EQ(host.has("signOn"), !unattended);
    EXPECT_EQ(c.CodeBaseSession, 0u);  // no engine is left for the utility
    // A missing right is explained to the user in one message. After a failed sign-on the
    // controller adds none of its own.
    const bool refusedRight = k.signOnOk && k.missingRight >= 0;
    EXPECT_EQ(ui.texts().size(), refusedRight ? 1u : 0u) << testing::PrintToString(ui.texts());
  }
  core::core().modes = {};
  // The hook counts in a local variable of this test, so it is replaced before the test returns.
  admin::SetUtilityWindows(admin::UtilityWindows{});
}

}  // namespace
}  // namespace shell
