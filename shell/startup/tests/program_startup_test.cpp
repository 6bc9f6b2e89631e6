/*
 * Drives RunProgramStartup through its early ends and its normal path, against a throwaway
 * installation on disk. The fixture writes a site settings file and the folder keys, records
 * messages in a fake interaction object, and replaces the window-related hooks with lambdas that
 * count calls or record titles. Each test disturbs one precondition, starts, then compares the
 * returned end, the messages shown and the hook counts. The core object is shared by the starts
 * within a test, so messages and modes left by one start are cleared where the next must not see
 * them.
 */
#include "shell/startup/program_startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "admin/backup/backup_engine.h"
#include "core/access_lock.h"
#include "core/command_line.h"
#include "core/site_refresh.h"
#include "core/test_support.h"
#include "platform/fileswap/file_set_swap.h"
#include "platform/interaction/recording_interaction.h"

namespace shell {
namespace {

using platform::MessageKind;

// The messages print folder paths in lower case, so expected texts are built from lowered paths.
// The cast to unsigned char matters because std::tolower is undefined for negative values, which a
// plain char above 127 may be.
std::string lower(std::string s) {
  for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

class ShellStartup : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    // The product name set here is the first word of the expected window title: Kestr32 gives
    // "Kestr32 Claims Processing System".
    writeSite("[General]\r\nProductName=Kestr32\r\n");
    storeFolderKeys();
    // The lambdas capture the fixture, so runningCopy is read when the start searches, not now; a
    // test can set it any time before calling start().
    hooks.findRunningCopy = [this](const std::string& title) {
      searches.push_back(title);
      return runningCopy;
    };
    hooks.showRunningCopy = [this](const std::string& title) { shown.push_back(title); };
    hooks.showSplash = [this] { ++splashes; };
    hooks.writeTechnicalReport = [this] { ++reports; };
  }

  StartupResult start(std::vector<std::string> args = {}) {
    return RunProgramStartup(*c, ui, args, "KESTR32", hooks);
  }

  // With no message or several, returns a marker such as "<2 messages>", so a comparison with an
  // expected text also checks that exactly one box was shown, and a failure prints the count.
  std::string onlyMessage() const {
    const auto texts = ui.texts();
    return texts.size() == 1 ? texts[0] : "<" + std::to_string(texts.size()) + " messages>";
  }

  // Must stay declared before scope: members are built in declaration order and scope is
  // constructed from ui.
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope{ui};  // the access-lock routine talks through the current one
  StartupHooks hooks;
  bool runningCopy = false;
  std::vector<std::string> searches, shown;
  int splashes = 0, reports = 0;
};

TEST_F(ShellStartup, RefusalsShowTheirOneBoxAndEndBeforeTheMainWindow) {
  // An unknown switch.
  StartupResult r = start({"/NOSUCHSWITCH"});
  EXPECT_EQ(r.end, StartupEnd::InvalidCommandLine);
  EXPECT_EQ(onlyMessage(), core::kInvalidCommandLineMessage);
  EXPECT_EQ(ui.calls()[0].kind, MessageKind::error);

  // Not started from the install folder.
  ui.clear();
  // The folder keys still name the real install folder; only the program's own path differs, which
  // is enough to end the start.
  c->environment.programPath = root + "/elsewhere/KESTR32";
  std::filesystem::create_directories(root + "/elsewhere");
  r = start();
  EXPECT_EQ(r.end, StartupEnd::InvalidLaunchPath);
  const std::string lowerFolders = "   Server = " + lower(server) + "\r\n   Data = " + lower(data) +
                                   "\r\n   Install = " + lower(install) + "\r\n\r\n";
  EXPECT_EQ(onlyMessage(),
            "The launch path to the main program executable is invalid. Clients must always execute the program "
            "directly from the local \"winkestr\" folder. Current directory paths are:\r\n\r\n" +
                lowerFolders +
                "The shortcut used to launch this program must be configured to execute the program from the "
                "\"Install\" path indicated above. Modify the shortcut's \"Target:\" and \"Starts in:\" properties "
                "as necessary to comply with this requirement. This program will now be terminated.");
  EXPECT_EQ(splashes, 0);
}

TEST_F(ShellStartup, MissingFoldersGiveTheListingOrTheRegistryMessage) {
  // Some folder known: the listing of what was expected.
  std::filesystem::remove_all(data);
  StartupResult r = start();
  EXPECT_EQ(r.end, StartupEnd::MissingFolders);
  EXPECT_EQ(onlyMessage(), MissingFoldersText(c->folders));
  EXPECT_NE(onlyMessage().find("   Data = " + lower(data) + "\r\n"), std::string::npos);
  EXPECT_TRUE(onlyMessage().starts_with("Access to critical program or database files is not currently available."));

  // Nothing in the per-user store: the registry message, not the listing.
  ui.clear();
  // With all three keys gone there is no folder left to list, which is what selects the other
  // message. Above, only the data folder itself was missing while its key remained.
  for (const char* key : {"ServerDirectory", "InstallDirectory", "DataDirectory"}) user().deleteValue("General", key);
  r = start();
  EXPECT_EQ(r.end, StartupEnd::MissingFolders);
  EXPECT_EQ(onlyMessage(), MissingRegistryText());
  EXPECT_NE(onlyMessage().find("(WSSETUP.EXE) located in server's \"winkestr\" folder."), std::string::npos);
}

TEST_F(ShellStartup, ARestoreKilledWhileSwappingIsFinishedFirstUnderExclusiveAccess) {
  // The journal path and the pending check below read c->folders before any start has run in this
  // test.
  useFolders();
  core::test_support::writeFile(data + "A.DBF", "old");
  core::test_support::writeFile(data + "RST1.TMP", "restored");
  core::test_support::writeFile(server + "RST2.TMP", "[General]\r\nProductName=Restored\r\n");
  // The swap stops after its first rename, as a killed run would.
  platform::SetFileSetSwapStepHook([](int step) {
    // Leaves a half-done swap on disk: the exception passes out of SwapFileSet, and the journal
    // stays behind for the next start to find.
    if (step == 1) throw std::runtime_error("killed");
  });
  EXPECT_THROW(platform::SwapFileSet(admin::backup::RestoreJournalPath(c->folders),
                                     {{data + "RST1.TMP", data + "A.DBF"}, {server + "RST2.TMP", server + "KESTR32.INI"}}),
               std::runtime_error);
  // Left in place, the hook would throw again when the start finishes the swap.
  platform::SetFileSetSwapStepHook(nullptr);
  ASSERT_TRUE(admin::backup::RestorePending(c->folders));

  // Another workstation holds exclusive access: the start ends.
  {
    // This session lives only to the end of the block, so the second start below can obtain the
    // exclusive access that the first was refused.
    core::UserAccessControl other(*c);
    ASSERT_TRUE(other.RegisterUserSession());
    ASSERT_GE(other.AcquireExclusiveSystemAccess(false), 0);
    const StartupResult r = start();
    EXPECT_EQ(r.end, StartupEnd::RestoreInterrupted);
    // The access lock's own refusal, then why the start ends.
    ASSERT_FALSE(ui.texts().empty());
    EXPECT_EQ(ui.texts().back(), InterruptedRestoreText(""));
    EXPECT_TRUE(admin::backup::RestorePending(c->folders));
  }
  // Same disk state, no competitor: the start completes both renames before going on, so A.DBF
  // turns from "old" to "restored" and the site settings become the restored ones.
  ui.clear();
  EXPECT_TRUE(start().runMainWindow()) << testing::PrintToString(ui.texts());
  EXPECT_FALSE(admin::backup::RestorePending(c->folders));
  EXPECT_EQ(core::test_support::readFile(data + "A.DBF"), "restored");
  EXPECT_EQ(core::test_support::readFile(server + "KESTR32.INI"), "[General]\r\nProductName=Restored\r\n");
}

TEST_F(ShellStartup, NoFreeUserSlotEndsWithTheAccessLockMessage) {
  c->folders.ServerDir = server;
  std::vector<std::unique_ptr<core::UserAccessControl>> others;
  // Takes every slot with a live session. The objects are kept in the vector because destroying
  // one gives its slot back, as pop_back() does further down.
  for (int i = 0; i < core::kUserSlotCount; ++i) {
    others.push_back(std::make_unique<core::UserAccessControl>(*c));
    ASSERT_TRUE(others.back()->RegisterUserSession()) << i;
  }
  const StartupResult r = start();
  EXPECT_EQ(r.end, StartupEnd::NoUserSlot);
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_NE(ui.texts()[0].find(core::GetUserAccessErrorText(core::kAccessNoFreeSlot)), std::string::npos);
  EXPECT_EQ(splashes, 0);
  // A slot given back is enough.
  others.pop_back();
  ui.clear();
  EXPECT_TRUE(start().runMainWindow());
}

TEST_F(ShellStartup, RunningCopyIsBroughtToFrontSilentlyUnlessMultipleCopiesAreAllowed) {
  runningCopy = true;
  StartupResult r = start();
  EXPECT_EQ(r.end, StartupEnd::RunningCopyShown);
  EXPECT_TRUE(ui.calls().empty());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Kestr32 Claims Processing System");
  // The early search ran before this process took the title: only once.
  EXPECT_EQ(searches.size(), 1u);

  shown.clear();
  // runningCopy is still true here, so the setting alone lets this start go on.
  user().writeBool("General", "AllowMultipleCopies", true);
  r = start();
  EXPECT_TRUE(r.runMainWindow());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(r.title, "Kestr32 Claims Processing System");
}

// An unattended backup that meets a running copy is not made: no box, no
// show, a log line and an exit status that says so.
TEST_F(ShellStartup, AnUnattendedBackupThatMeetsARunningCopyLogsItAndEndsNonZero) {
  runningCopy = true;
  for (const char* unattended : {"/BACKUPQUIET", "/BACKUPLITEQUIET"}) {
    SCOPED_TRACE(unattended);
    // Modes set by one command line would otherwise still be in the core object for the next pass,
    // mixing the two switches.
    c->modes = {};
    const StartupResult r = start({unattended});
    EXPECT_EQ(r.end, StartupEnd::BackupNotMade);
    EXPECT_NE(r.exitStatus(), 0);
    EXPECT_TRUE(ui.calls().empty());
    EXPECT_TRUE(shown.empty());
  }
  const std::string log = core::test_support::readFile(install + "BCCLMACT.LOG");
  EXPECT_NE(log.find("Unattended backup operation not performed"), std::string::npos) << log;
  c->modes = {};
  const StartupResult interactive = start({"/BACKUP"});
  EXPECT_EQ(interactive.end, StartupEnd::RunningCopyShown) << "an interactive start still shows the copy";
  EXPECT_EQ(interactive.exitStatus(), 0);
}

TEST_F(ShellStartup, FirstStartWithoutLocalCopySearchesWithTheTitleReadAfterTheRefresh) {
  // The title comes from the local settings copy, so without it the search has to wait for the
  // refresh to bring one from the server. By then the splash is already up, hence the count of one
  // at the end.
  std::filesystem::remove(install + "KESTR32.INI");
  runningCopy = true;
  const StartupResult r = start();
  EXPECT_EQ(r.end, StartupEnd::RunningCopyShown);
  ASSERT_EQ(searches.size(), 1u);  // none before the refresh: no title then
  EXPECT_EQ(searches[0], "Kestr32 Claims Processing System");
  EXPECT_EQ(splashes, 1);
}

TEST_F(ShellStartup, TechnicalReportSwitchWritesTheReportAndEnds) {
  StartupResult r = start({"/TECHZN32QUIET"});
  EXPECT_EQ(r.end, StartupEnd::TechnicalReport);
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(ui.calls().empty());

  // Also with the folders missing; the loud form says where the file went.
  for (const char* key : {"ServerDirectory", "InstallDirectory", "DataDirectory"}) user().deleteValue("General", key);
  c->modes = {};
  // The message takes its path from c->folders after the hook has run. With the keys deleted that
  // folder is unknown, so this replacement fills it in.
  hooks.writeTechnicalReport = [this] {
    ++reports;
    c->folders.InstallDir = install;  // the report's forced folder
  };
  r = start({"/TECHZN32"});
  EXPECT_EQ(r.end, StartupEnd::TechnicalReport);
  EXPECT_EQ(reports, 2);
  // The message prints the folder in upper case, unlike the lower-case listings of the refusals.
  std::string upperInstall = install;
  for (auto& ch : upperInstall) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(onlyMessage(), "The product technical diagnostic information has been saved to the file \"" + upperInstall +
                               "TECHZN32.TXT\". This program will now be terminated.");
  EXPECT_EQ(ui.calls()[0].kind, MessageKind::information);
}

TEST_F(ShellStartup, SettingsRefreshFailureEndsUnlessRestoring) {
  // A missing local copy alone is survivable, as the first-start test shows; here the server's
  // copy, the source of the refresh, is gone as well.
  std::filesystem::remove(server + "KESTR32.INI");
  std::filesystem::remove(install + "KESTR32.INI");
  StartupResult r = start();
  EXPECT_EQ(r.end, StartupEnd::SettingsNotRefreshed);
  EXPECT_EQ(onlyMessage(), core::kRefreshFailedMessage);

  ui.clear();
  c->modes = {};
  // The settings files are still missing, yet a restore goes on, without splash or message.
  r = start({"/RESTORE"});
  EXPECT_TRUE(r.runMainWindow());
  EXPECT_FALSE(r.splashShown);
  EXPECT_EQ(splashes, 0);
  EXPECT_TRUE(ui.calls().empty());
}

TEST_F(ShellStartup, StartBannerGoesToBothLogsWithServicePackOnlyWhenSet) {
  ASSERT_TRUE(start({"/EXCLUSIVE"}).runMainWindow());
  EXPECT_EQ(splashes, 1);
  const std::string log = core::test_support::readFile(install + "BCCLMACT.LOG");
  // The two logs must match byte for byte, so the checks below on one hold for both.
  EXPECT_EQ(log, core::test_support::readFile(install + "BSCLMACT.LOG"));
  for (const char* line : {": ### PROGRAM STARTING ###\r\n", ": *************************************\r\n",
                           ": Kestr32 Claims Processing System\r\n", ": Invocation = KESTR32\r\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  EXPECT_NE(log.find(": Server Dir = " + server + "\r\n"), std::string::npos);
  EXPECT_EQ(log.find("Service Pack"), std::string::npos);

  // The service pack line goes in directly after the version, index 7 after 6, and the invocation
  // stays last at index 11 of 12.
  c->settings.ServicePackLevel = "3";
  const auto lines = StartBannerLines(*c, "1.0", "KESTR32 /X");
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[6], "Version = 1.0");
  EXPECT_EQ(lines[7], "Service Pack = 3");
  EXPECT_EQ(lines[11], "Invocation = KESTR32 /X");
  // Only an argument containing a blank is quoted: the program path is, /PACK is not.
  EXPECT_EQ(InvocationText({"/opt/k k/KESTR32", "/PACK"}), "\"/opt/k k/KESTR32\" /PACK");
}

}  // namespace
}  // namespace shell
