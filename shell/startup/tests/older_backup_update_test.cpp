// A backup made by an older installation, restored over the current one of
// the demo: the start refuses until the update program has run, the update
// brings the restored tables up to the current structure, and the start then
// goes on.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "admin/backup/backup_engine.h"
#include "core/access_lock.h"
#include "core/reindex_marks.h"
#include "core/sharedtables/global_lists.h"
#include "core/test_support.h"
#include "dbaccess/cb_env.h"
#include "outside/kestrup/structure_history.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/profile/profile.h"
#include "platform/testing/test_paths.h"
#include "shell/mainwindow/menu_controller.h"
#include "shell/startup/program_startup.h"

namespace admin::backup {
namespace {

namespace fs = std::filesystem;
using core::test_support::readFile;
using core::test_support::writeFile;

std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

// Exit code and output (both streams) of a shell command.
std::pair<int, std::string> run(const std::string& command) {
  std::string output;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {-1, output};
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The field names of a table file's header.
std::vector<std::string> FieldsOf(const std::string& dbf) {
  const std::string bytes = readFile(dbf);
  std::vector<std::string> names;
  for (std::size_t at = 32; at + 32 <= bytes.size() && bytes[at] != '\r'; at += 32) {
    names.emplace_back(bytes.c_str() + at);  // zero-padded, 11 bytes
  }
  return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

class QuietEvents : public BackupEvents {
 public:
  void Progress(BackupRunState&, int, bool) override {}
  bool ItemFailure(BackupRunState& state, const platform::ZipError&) override {
    state.ItemFailed = true;
    return false;
  }
  bool RequestBlankDisk(BackupRunState&, int) override { return true; }
  bool AskOmitRegistrySettings(BackupRunState&) override { return true; }
};

// The main window's hooks that need windows, as a start without them.
struct WindowlessHost : shell::MenuHost {
  void ShowSplashStatus(const std::string&) override {}
  void RestoreSplashFooter() override {}
  bool LoadAttachmentTriggers() override { return true; }
  void FreeAttachmentTriggers() override {}
  bool LoadNocCodes() override { return false; }
  void FreeNocCodes() override {}
  bool RunStartupHousekeeping() override { return true; }
  void ShowEditDebugNotice() override {}
  void CheckClaimArchivingAdvice() override {}
  void ShowProgramReminder() override {}
  void ClearSignOn() override {}
  bool SignOnUser(const std::string&) override { return true; }
  prepare::PrepareRecoveryChoice ShowPrepareRecoveryOptions(bool, prepare::PrepareRecoveryMode, const std::string&,
                                                            const std::string&,
                                                            prepare::PrepareRecoverySignOn&) override {
    return prepare::kCancelPrepareRecovery;
  }
  void RemoveWebHelpMenuItems() override {}
  void CloseHelp() override {}
  void EndApplication() override {}
  void StartOneShotTimer(int) override {}
  void SetSystemTimer(bool) override {}
};

class OlderBackupUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/older_backup_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    demo = pattern;
    const auto made = run(shellQuoted(kestr::testing::kDemoInstall) + " " + shellQuoted(demo) + " " +
                          shellQuoted(kestr::testing::kBinFolder));
    ASSERT_EQ(made.first, 0) << made.second;
    setenv("XDG_CONFIG_HOME", (demo + "/config").c_str(), 1);
    server = demo + "/server/";
    install = demo + "/install/";
    data = server + "datazen/";
    dictionary = readFile(server + "Stru.txt");
    std::string error;
    ASSERT_TRUE(kestrup::ReadStructureHistory(std::string(kestr::testing::kBinFolder) + "structure_history.txt",
                                              history, error))
        << error;
  }
  void TearDown() override {
    core::userAccess().UnregisterUserSession();
    core::ResetGlobalLists();
    dbaccess::TCBEnv::Instance().ResetDefaults();
    fs::remove_all(demo);
  }

  // The process's core as the program's start leaves it, with the program
  // file of the given version.
  shell::StartupResult Start(const std::string& version) {
    writeFile(install + "KESTR32", "KESTR-FILE-VERSION=" + version + " ");
    auto& c = core::core();
    c.settings = core::Settings();
    c.modes = {};
    c.environment.programPath = install + "KESTR32";
    ui.clear();
    return shell::RunProgramStartup(c, ui, {}, "KESTR32", shell::StartupHooks{});
  }
  // The main window's creation; true when the start went on.
  bool CreateMainWindow() {
    auto& c = core::core();
    dbaccess::TCBEnv::Instance().ResetDefaults();
    dbaccess::TCBEnv::Instance().ProgramFolder = install;
    core::FillAdviceTexts(core::globalLists(), c.settings);
    WindowlessHost host;
    shell::MenuController controller(c, ui, host);
    auto& m = controller.maintenance;
    m.reindexDatabaseFiles = [](bool) { return true; };
    m.openEditEngine = [](const std::string&) { return true; };
    m.closeEditEngine = [] {};
    m.prepareRecoveryPending = [] { return false; };
    m.checkWindowsXPSupport = [] { return -1; };
    controller.FormCreate();
    const bool started = !controller.state.startupFailed;
    controller.FormDestroy();
    core::userAccess().UnregisterUserSession();
    return started;
  }
  // BCPOC as the given update step finds it.
  void MakePlansOfCareAt(int step) {
    for (const char* ext : {".DBF", ".MDX", ".DBT"}) fs::remove(data + "BCPOC" + ext);
    std::string error;
    ASSERT_TRUE(kestrup::CreateTablesOf(data, kestrup::StructureAt(dictionary, history, step, false), {"BCPOC"}, error))
        << error;
  }

  std::string demo, server, install, data, dictionary;
  std::vector<kestrup::HistoryStep> history;
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope{ui};
};

TEST_F(OlderBackupUpdate, TheUpdateProgramBringsTheRestoredTablesUpAndTheProgramStartsAgain) {
  const std::string backups = demo + "/backups/";
  fs::create_directories(backups);
  // The older installation: its program, and its plans of care before the
  // current release's new field.
  ASSERT_TRUE(Start("4.2.0.0").runMainWindow()) << testing::PrintToString(ui.texts());
  MakePlansOfCareAt(203);
  ASSERT_FALSE(Has(FieldsOf(data + "BCPOC.DBF"), "T_PDIAGVS"));
  {
    BackupRunState state;
    QuietEvents events;
    BackupContext ctx{core::core(), ui, state, events};
    ASSERT_TRUE(BackupCompleteSystem(ctx, backups, TBackupContentOptions{}, true)) << testing::PrintToString(ui.texts());
  }

  // The current installation, with the current tables, restores it.
  ASSERT_TRUE(Start("4.2.0.7").runMainWindow()) << testing::PrintToString(ui.texts());
  MakePlansOfCareAt(9999);
  ASSERT_TRUE(Has(FieldsOf(data + "BCPOC.DBF"), "T_PDIAGVS"));
  {
    BackupRunState state;
    QuietEvents events;
    BackupContext ctx{core::core(), ui, state, events};
    ASSERT_TRUE(RestoreCompleteSystem(ctx, backups, true)) << testing::PrintToString(ui.texts());
  }
  EXPECT_FALSE(Has(FieldsOf(data + "BCPOC.DBF"), "T_PDIAGVS"));
  EXPECT_EQ(platform::readProfileString(server + "KESTR32.INI", "General", "MismatchedRestoreVersion", ""), "4.2.0.0");

  // The next start refuses and sends the user to the update program.
  ASSERT_TRUE(Start("4.2.0.7").runMainWindow()) << testing::PrintToString(ui.texts());
  EXPECT_EQ(core::core().settings.MismatchedRestoreVersion, "4.2.0.0");
  EXPECT_FALSE(CreateMainWindow());
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_NE(ui.texts().back().find("KESTRUP"), std::string::npos) << ui.texts().back();

  // The update program, from the version the restore recorded.
  const auto updated = run("XDG_CONFIG_HOME=" + shellQuoted(demo + "/config") + " " +
                           shellQuoted(std::string(kestr::testing::kBinFolder) + "KESTRUP") + " update");
  ASSERT_EQ(updated.first, 0) << updated.second;
  EXPECT_EQ(updated.second, "KESTRUP: update done\n");
  EXPECT_TRUE(Has(FieldsOf(data + "BCPOC.DBF"), "T_PDIAGVS"));
  EXPECT_EQ(platform::readProfileString(server + "KESTR32.INI", "General", "MismatchedRestoreVersion", ""), "");

  // And the program starts again.
  ASSERT_TRUE(Start("4.2.0.7").runMainWindow()) << testing::PrintToString(ui.texts());
  EXPECT_EQ(core::core().settings.MismatchedRestoreVersion, "");
  EXPECT_TRUE(CreateMainWindow()) << testing::PrintToString(ui.texts());
}

}  // namespace
}  // namespace admin::backup
