/*
 * Checks how a helper program setting becomes a command and how that command is launched and
 * logged. The first test looks at the text handling alone. The others run RunHelperProgram in a
 * test installation with both launch callbacks replaced, so no process starts, and then read the
 * log file.
 */
#include "shell/mainwindow/helper_program.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/test_support.h"

namespace shell {
namespace {

TEST(ShellMainWindowHelper, OnlyAStartupCommandWaitsAndLosesItsWait) {
  struct Case {
    const char* setting;
    bool atStartup;
    const char* command;
    bool wait;
  };
  // The switch is found in either case, but only its first occurrence is cut out. The blanks on
  // both sides stay, hence the two blanks in "helper  -x". At shutdown the switch is left in the
  // command and does not cause a wait.
  const Case cases[] = {
      {"helper /wait -x", true, "helper  -x", true},
      {"helper /WAIT /WAIT", true, "helper  /WAIT", true},
      {"helper -x", true, "helper -x", false},
      {"helper /WAIT", false, "helper /WAIT", false},
  };
  for (const auto& c : cases) {
    const HelperCommand h = PrepareHelperCommand(c.setting, c.atStartup);
    EXPECT_EQ(h.command, c.command) << c.setting;
    EXPECT_EQ(h.wait, c.wait) << c.setting;
    EXPECT_EQ(h.word, c.atStartup ? "startup" : "shutdown");
  }
}

class ShellMainWindowHelperRun : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    // The file has to exist although it is never run: a setting whose program is missing is
    // refused before either callback is reached.
    core::test_support::writeFile(install + "helper", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(install + "helper", std::filesystem::perms::owner_all);
    // Mimics a waited run: the code comes back through the reference, and only code 0 counts as
    // success.
    launcher.runAndWait = [this](const std::string& command, std::uint32_t& exitCode) {
      waited.push_back(command);
      exitCode = exitCodeOfRun;
      return exitCode == 0;
    };
    launcher.start = [this](const std::string& program, const std::string& parameters, const std::string& folder, int) {
      started.push_back(program + "|" + parameters + "|" + folder);
      return startWorks;
    };
  }
  std::string log() { return core::test_support::readFile(install + "BCCLMACT.LOG"); }

  HelperLauncher launcher;
  std::vector<std::string> waited, started;
  std::uint32_t exitCodeOfRun = 0;
  bool startWorks = true;
};

TEST_F(ShellMainWindowHelperRun, WaitedRunLogsItsExitCode) {
  c->settings.StartupHelperProgramPath = install + "helper /WAIT -q";
  // Exit code 3 makes the callback return false, so the log gets the warning and then the code.
  exitCodeOfRun = 3;
  RunHelperProgram(*c, true, launcher);
  ASSERT_EQ(waited.size(), 1u);
  EXPECT_EQ(waited[0], install + "helper  -q");
  EXPECT_TRUE(started.empty());
  EXPECT_NE(log().find(": WARNING: Unable to launch the startup helper program\r\n"), std::string::npos);
  EXPECT_NE(log().find(":          [Exit Code = 3]\r\n"), std::string::npos);  // ": " and nine blanks
}

TEST_F(ShellMainWindowHelperRun, ShutdownHelperStartsWithoutWaiting) {
  c->settings.ShutdownHelperProgramPath = install + "helper /WAIT";
  RunHelperProgram(*c, false, launcher);
  EXPECT_TRUE(waited.empty());
  ASSERT_EQ(started.size(), 1u);
  // The recorded text is program, parameters and folder; /WAIT reaches the helper as an ordinary
  // parameter.
  EXPECT_EQ(started[0], install + "helper|/WAIT|" + install);
  EXPECT_NE(log().find(": Successfully launched the shutdown helper program\r\n"), std::string::npos);
}

TEST_F(ShellMainWindowHelperRun, MissingProgramOrEmptySetting) {
  RunHelperProgram(*c, true, launcher);
  // An empty setting is no error and leaves no log file behind, whereas a wrong path logs a
  // warning with the whole setting, parameters included.
  EXPECT_FALSE(std::filesystem::exists(install + "BCCLMACT.LOG"));

  c->settings.StartupHelperProgramPath = install + "nothere -x";
  RunHelperProgram(*c, true, launcher);
  EXPECT_TRUE(waited.empty() && started.empty());
  EXPECT_NE(log().find(": WARNING: Invalid startup helper program path:\r\n"), std::string::npos);
  EXPECT_NE(log().find(install + "nothere -x\r\n"), std::string::npos);
}

}  // namespace
}  // namespace shell
