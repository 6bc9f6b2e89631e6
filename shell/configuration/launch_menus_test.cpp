/*
 * Exercises the launch menus in two layers. The first works on plain values: switch extraction,
 * grid layout, button states and messages are computed from hand-built settings and fixed window
 * measures, so no window or program is needed. The second uses a recorded installation and starts
 * real shell scripts that write their arguments to a file, which the tests wait for and read.
 * There the log files and the recorded messages show which way a launch went.
 */
#include "shell/configuration/launch_menus.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/datacomm_file.h"
#include "core/settings.h"
#include "platform/testing/wait_until.h"
#include "shell/configuration/recorded_installation_test.h"

namespace shell::configuration {
namespace {

TEST(ShellConfigurationCommSwitches, TakesTheSwitchesOut) {
  // Each row gives the input, the text left over, and then what the UB92 side and the 1500 side
  // received. A switch without a suffix fills both sides, while U and H reach one side only.
  struct Case {
    const char* in;
    const char* rest;
    bool useU;
    const char* lobU;
    const char* payerU;
    bool useH;
    const char* lobH;
    const char* payerH;
  };
  // The first row shows that the order of extraction decides, not the order in the text: /COMMLOB=
  // is taken first and sets BCB on both sides, then /COMMLOBU= replaces the UB92 value with mcr
  // although it stands earlier. The blanks around the two switches stay, hence two before -X,
  // while blanks at the end are dropped. An empty value, as in "/COMMLOB= -X", still turns both
  // sides on.
  const std::vector<Case> cases = {
      {"/COMMLOBU=mcr /COMMLOB=BCB -X", "  -X", true, "mcr", "", true, "BCB", ""},
      {"-X -Y", "-X -Y", false, "", "", false, "", ""},
      {"/commpayer=P12 -X", " -X", true, "", "P12", true, "", "P12"},
      {"-X /CommLobH=Mcd", "-X", false, "", "", true, "Mcd", ""},
      {"/COMMLOB= -X", " -X", true, "", "", true, "", ""},
      {"/COMMPAYERH=H1 /COMMPAYERU=U1 /COMMPAYER=A1", "", true, "", "U1", true, "", "H1"},
      {"/COMMLOB=A /COMMLOB=B", " /COMMLOB=B", true, "A", "", true, "A", ""},
      {"-X /COMMLOBU=mcr   ", "-X", true, "mcr", "", false, "", ""},
  };
  for (const auto& c : cases) {
    const auto s = ExtractCommSwitches(c.in);
    EXPECT_EQ(s.parameters, c.rest) << c.in;
    EXPECT_EQ(s.useUB92, c.useU) << c.in;
    EXPECT_EQ(s.ub92Lob, c.lobU) << c.in;
    EXPECT_EQ(s.ub92PayerId, c.payerU) << c.in;
    EXPECT_EQ(s.use1500, c.useH) << c.in;
    EXPECT_EQ(s.lob1500, c.lobH) << c.in;
    EXPECT_EQ(s.payerId1500, c.payerH) << c.in;
  }
}

// Builds settings in which only the listed slots can show a button: every slot first gets usage N,
// which the layout leaves out, and the listed ones are then overwritten. Slot numbers start at 1
// and index the array unchecked, so they must be numbers of existing slots.
core::Settings settingsWithSlots(const std::vector<std::tuple<int, char, int, std::string, bool>>& slots) {
  core::Settings s;
  for (auto& slot : s.DataCommSlots) slot.Usage = 'N';
  for (const auto& [n, usage, tab, caption, configured] : slots) {
    auto& slot = s.DataCommSlots[static_cast<std::size_t>(n - 1)];
    slot.Usage = usage;
    slot.TabIndex = tab;
    slot.Caption = caption;
    slot.Configured = configured;
  }
  return s;
}

DataCommMenuMetrics metrics() {
  DataCommMenuMetrics m;
  // Five units a character make the widths predictable: "Send" measures 20 and "Not Available" 65.
  m.captionWidth = [](const std::string& c) { return static_cast<int>(c.size()) * 5; };
  m.windowWidth = 400;
  m.windowHeight = 300;
  m.pageControlWidth = 380;
  m.pageControlHeight = 240;
  m.firstSheetTop = 24;
  m.workAreaWidth = 1024;
  m.workAreaHeight = 768;
  return m;
}

TEST(ShellConfigurationDataCommMenu, OneUsableSlotGetsAPlaceholder) {
  auto s = settingsWithSlots({{3, 'A', 1, "Send", true}});
  s.DataCommAllowCaptionChange = s.DataCommAllowPathChange = s.DataCommAllowUnusedConfig = false;
  auto l = BuildDataCommMenuLayout(s, metrics());
  // The single usable slot is filled up to two buttons with a disabled placeholder, which is why
  // the grid has one row and two columns.
  ASSERT_EQ(l.buttons.size(), 2u);
  EXPECT_EQ(l.buttons[0].slot, 3);
  EXPECT_EQ(l.buttons[1].caption, "Not Available");
  EXPECT_TRUE(l.buttons[1].placeholder);
  EXPECT_FALSE(l.useSheets);
  EXPECT_EQ(l.rows, 1);
  EXPECT_EQ(l.columns, 2);
  EXPECT_EQ(l.buttonWidth, 100);
  EXPECT_EQ(l.buttons[0].x, 16);
  EXPECT_EQ(l.buttons[0].y, 18);
  EXPECT_EQ(l.buttons[1].x, 16 + 100 + 16);
  // In figures, the height is 50 + 36 + 60 = 146 and the width 200 + 48 + 20 = 268; the centring
  // below starts from that 268.
  EXPECT_EQ(l.windowHeight, 50 + 3 * 12 + 60);
  EXPECT_EQ(l.windowWidth, 2 * 100 + 3 * 16 + 20);
  EXPECT_EQ(l.left, 378);  // (1024 - 268) / 2
  EXPECT_FALSE(l.configButtonShown);
  auto m = metrics();
  m.workAreaWidth = 1025;  // 378.5: halves go to the even neighbour
  EXPECT_EQ(BuildDataCommMenuLayout(s, m).left, 378);
  m.workAreaWidth = 1027;  // 379.5
  EXPECT_EQ(BuildDataCommMenuLayout(s, m).left, 380);
}

TEST(ShellConfigurationDataCommMenu, TabsBecomeSheetsOnlyWhenTwoHoldButtons) {
  // Slot 4 has usage N and slot 5 names a tab outside 1 to 3, so neither yields a button and just
  // tabs 1 and 3 hold any. Two occupied tabs are enough to switch the sheets on.
  auto s = settingsWithSlots(
      {{1, 'U', 1, "A", true}, {2, 'H', 3, "B", true}, {4, 'N', 2, "Hidden", true}, {5, 'A', 7, "Bad tab", true}});
  s.DataCommTab1Caption = "First";
  s.DataCommTab3Caption = "Third";
  s.LastDataCommTabSheetIndex = 5;
  auto l = BuildDataCommMenuLayout(s, metrics());
  EXPECT_TRUE(l.useSheets);
  EXPECT_EQ(l.inset, 4);
  // The names keep the number of the tab, so the empty tab 2 leaves a gap in them.
  EXPECT_EQ(l.sheetNames, (std::vector<std::string>{"DataCommTabSheet1", "DataCommTabSheet3"}));
  EXPECT_EQ(l.sheetCaptions, (std::vector<std::string>{"First", "Third"}));
  EXPECT_EQ(l.activeSheet, -1);
  ASSERT_EQ(l.buttons.size(), 4u);  // each tab with one entry got a placeholder
  // The inset of 4 comes off both offsets used without sheets: 16 - 4 = 12 and 18 - 4 = 14.
  EXPECT_EQ(l.buttons[0].x, 12);
  EXPECT_EQ(l.buttons[0].y, 14);
  EXPECT_EQ(l.windowHeight, 50 + 3 * 12 + 60 + 20);
  // The stored index counts the sheets that were made: 1 selects the second one, which is tab 3,
  // whereas 5 matched no sheet and gave -1 above.
  s.LastDataCommTabSheetIndex = 1;
  EXPECT_EQ(BuildDataCommMenuLayout(s, metrics()).activeSheet, 1);
}

TEST(ShellConfigurationDataCommMenu, NineButtonsMakeAThreeByThreeGrid) {
  std::vector<std::tuple<int, char, int, std::string, bool>> slots;
  // Slot 2 gets a caption 300 wide by the fake measure and slot 5 is the one left unconfigured;
  // the others are configured with empty captions.
  for (int n = 1; n <= 9; ++n) slots.emplace_back(n, 'A', 1, n == 2 ? std::string(60, 'W') : "", n != 5);
  auto s = settingsWithSlots(slots);
  s.DataCommAllowUnusedConfig = true;
  const auto l = BuildDataCommMenuLayout(s, metrics());
  EXPECT_EQ(l.rows, 3);
  EXPECT_EQ(l.columns, 3);
  // The 300 wide caption does not stretch the buttons to its own size: the width stops at 170.
  EXPECT_EQ(l.buttonWidth, 170);
  EXPECT_TRUE(l.unconfiguredSeen);
  EXPECT_TRUE(l.configButtonShown);
  EXPECT_EQ(l.buttons[4].caption, "Option 5");
  EXPECT_EQ(l.buttons[0].caption, "");  // a configured slot keeps an empty caption
  // Filling runs along the rows: the fourth button opens the second row, 50 + 12 = 62 further
  // down, and the ninth stands in the third column at 16 + 2 * 186 = 388.
  EXPECT_EQ(l.buttons[3].x, 16);
  EXPECT_EQ(l.buttons[3].y, 18 + 62);
  EXPECT_EQ(l.buttons[8].x, 16 + 2 * (170 + 16));
  EXPECT_EQ(LaunchGridRows(12), 4);
  EXPECT_EQ(LaunchGridColumns(12), 3);
}

TEST(ShellConfigurationDataCommMenu, ButtonStates) {
  auto s = settingsWithSlots({{1, 'A', 1, "Send", true}, {2, 'A', 1, "", false}});
  s.DataCommSlots[0].Hint = "Sends claims";
  struct Case {
    int slot;
    bool accepted, enableInvalid, showCaptionInvalid, allowUnused;
    bool enabled;
    const char* text;
    const char* hint;
  };
  // A path that is not accepted has three possible results: the button stays as it is, it keeps
  // its caption but is disabled and loses the hint, or it shows the placeholder text. The rows for
  // slot 2 show that an accepted path does not enable an unconfigured slot; the setting for unused
  // slots only changes its text.
  const std::vector<Case> cases = {
      {1, true, false, false, false, true, "Send", "Sends claims"},
      {1, false, true, false, false, true, "Send", "Sends claims"},
      {1, false, false, true, false, false, "Send", ""},
      {1, false, false, false, false, false, "Not Available", ""},
      {2, true, false, false, true, false, "Option 2", ""},
      {2, true, false, false, false, false, "Not Available", ""},
  };
  for (const auto& c : cases) {
    s.DataCommEnableButtonOnInvalidPath = c.enableInvalid;
    s.DataCommShowButtonCaptionOnInvalidPath = c.showCaptionInvalid;
    s.DataCommAllowUnusedConfig = c.allowUnused;
    const auto state = LaunchButtonStateFor(s, c.slot, c.accepted);
    EXPECT_EQ(state.enabled, c.enabled);
    EXPECT_EQ(state.text, c.text);
    EXPECT_EQ(state.hint, c.hint);
  }
}

TEST(ShellConfigurationDataCommMenu, MessagesAndLogCaption) {
  auto s = settingsWithSlots({{1, 'A', 2, "&Send Claims", true}});
  // The ampersand goes when the log line is built, not when the caption is composed, so the next
  // caption check still contains it.
  EXPECT_EQ(LaunchLogLine(LaunchLogCaption(s, 1)), "Launching data comm function (Send Claims)");
  s.DataCommTab2Caption = "Medicare";
  EXPECT_EQ(LaunchLogCaption(s, 1), "Medicare - &Send Claims");
  // The first flag chooses between a missing and an invalid path, the second between pointing to
  // the configuration button and to the distributor.
  EXPECT_EQ(InvalidLaunchPathWarning(false, true, "Edit Configuration"),
            "The program path for this Data Communications launch button has not been specified. Click the \"Edit "
            "Configuration\" button and enter a valid program path for this button. Refer to the on-line Help "
            "system for assistance.");
  EXPECT_EQ(InvalidLaunchPathWarning(true, false, ""),
            "The program path for this Data Communications launch button is invalid. Contact your software "
            "distributor for assistance.");
}

class ShellConfigurationLaunch : public test_support::RecordedInstallation {
 protected:
  // A program that writes its arguments, one a line, into `out`: whole, as
  // it renames the file it wrote to that name.
  std::string makeProgram(const std::string& name, const std::string& out) {
    const std::string path = root + "/" + name;
    // The output path stands in single quotes inside the script, so it may hold blanks but no
    // apostrophe. Without the execute permission set next, the script could not be started
    // directly.
    core::test_support::writeFile(path, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + out +
                                            ".part' && mv '" + out + ".part' '" + out + "'\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
  // What the program wrote, once its file is there (and so whole).
  static std::string waitForFile(const std::string& path) {
    // A launch returns without waiting for its program, so the file may turn up well after the
    // call.
    platform::testing::WaitUntil([&] { return std::filesystem::exists(path); });
    return core::test_support::readFile(path);
  }
  // Both lookups find nothing; a test that needs a connection replaces the lookup in a copy.
  core::DataCommSources sources{[](const std::string&) { return std::optional<core::DataCommSubmitter>(); },
                                [](const std::string&) { return std::optional<core::DataCommConnection>(); }, nullptr};
};

TEST_F(ShellConfigurationLaunch, StartsTheProgramWithoutTheSwitchesAndLogs) {
  const std::string out = root + "/args.txt";
  const std::string program = makeProgram("comm prog", out);
  auto& slot = c->settings.DataCommSlots[0];
  slot.Usage = 'A';
  slot.Caption = "&Send";
  // The program name holds a blank and so needs its quotes, and "a b" must arrive as one argument.
  // Two output lines are expected because /COMMLOB=mcr is taken out before the start.
  slot.Path = "\"" + program + "\" /COMMLOB=mcr -X \"a b\"";
  EXPECT_EQ(LaunchDataCommSlot(*c, 1, sources, false, ""), LaunchOutcome::Started);
  EXPECT_EQ(waitForFile(out), "-X\na b\n");
  const std::string log = core::test_support::readFile(install + "BCCLMACT.LOG");
  EXPECT_NE(log.find("Launching data comm function (Send)"), std::string::npos);
  EXPECT_NE(log.find("Successfully launched data comm function"), std::string::npos);
  EXPECT_NE(core::test_support::readFile(install + "BSCLMACT.LOG").find("Launching data comm function"),
            std::string::npos);
  EXPECT_TRUE(ui.calls().empty());
}

TEST_F(ShellConfigurationLaunch, AParameterFileThatCannotBeWrittenStopsTheLaunch) {
  const std::string out = root + "/never.txt";
  const std::string program = makeProgram("comm prog", out);
  auto& slot = c->settings.DataCommSlots[0];
  slot.Usage = 'A';
  slot.Caption = "&Send";
  slot.Path = "\"" + program + "\"";
  core::DataCommSources withConnection = sources;
  withConnection.findConnection = [](const std::string&) { return std::optional<core::DataCommConnection>(core::DataCommConnection{}); };
  // A directory with an entry inside takes the name of the parameter file: it can neither be
  // opened for writing nor be replaced by renaming a file over it, whatever rights the test runs
  // with.
  std::filesystem::create_directories(c->folders.ServerDir + "BCDATCOM.DAT/x");
  EXPECT_EQ(LaunchDataCommSlot(*c, 1, withConnection, false, ""), LaunchOutcome::StartFailed);
  // Removed ahead of the checks, since a failing ASSERT leaves the test at once.
  std::filesystem::remove_all(c->folders.ServerDir + "BCDATCOM.DAT");
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);
  EXPECT_NE(ui.calls()[0].text.find("BCDATCOM.DAT could not be written."), std::string::npos);
  // Absence cannot be waited for as an arrival can, so a script started by mistake gets a short
  // time to write its file.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_NE(core::test_support::readFile(install + "BCCLMACT.LOG").find("Error: Unable to launch data comm function"),
            std::string::npos);
}

TEST_F(ShellConfigurationLaunch, ACommandThatCannotBeSplitShowsItsMessageAndLogsNothing) {
  auto& slot = c->settings.DataCommSlots[0];
  slot.Usage = 'A';
  // This command names no existing file and gives the error. The second call, with buttons enabled
  // on invalid paths and an empty command, gives the warning that no path was specified.
  slot.Path = root + "/missing-program -X";
  EXPECT_EQ(LaunchDataCommSlot(*c, 1, sources, true, "Edit Configuration"), LaunchOutcome::NotAccepted);
  c->settings.DataCommEnableButtonOnInvalidPath = true;
  slot.Path.clear();
  EXPECT_EQ(LaunchDataCommSlot(*c, 1, sources, true, "Edit Configuration"), LaunchOutcome::NotAccepted);
  ASSERT_EQ(ui.calls().size(), 2u);
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);
  EXPECT_EQ(ui.calls()[0].text, UnparsableLaunchPathError());
  EXPECT_EQ(ui.calls()[1].kind, platform::MessageKind::warning);
  EXPECT_EQ(ui.calls()[1].text, InvalidLaunchPathWarning(false, true, "Edit Configuration"));
  // A refused command is reported before the launch line would be written, so not even the log
  // file is created.
  EXPECT_FALSE(std::filesystem::exists(install + "BCCLMACT.LOG"));
  EXPECT_EQ(LaunchDataCommSlot(*c, 0, sources, true, ""), LaunchOutcome::Ignored);
}

TEST_F(ShellConfigurationLaunch, Ansi835ButtonsNeedAccessAndAnExistingProgram) {
  const std::string out = root + "/835.txt";
  const std::string program = makeProgram("rm835", out);
  // Each button lacks one of the two conditions at first: the UB92 program exists but its access
  // is off, while the 1500 access is on but its program is missing.
  c->settings.AnsiUB92Path = program + " /IN";
  c->settings.Ansi1500Path = root + "/nothing";
  c->settings.AllowAnsi835AccessUB92 = false;
  c->settings.AllowAnsi835Access1500 = true;
  EXPECT_FALSE(Ansi835ButtonEnabled(*c, true));
  EXPECT_FALSE(Ansi835ButtonEnabled(*c, false));
  c->settings.AllowAnsi835AccessUB92 = true;
  EXPECT_TRUE(Ansi835ButtonEnabled(*c, true));
  // Keeps the report archive run out of this launch, which leaves only the 835 program to observe.
  c->settings.RunReportManagerSilentAnsi835 = false;
  LaunchAnsi835(*c, true);
  EXPECT_EQ(waitForFile(out), "/IN\n");
  LaunchAnsi835(*c, false);  // nothing to start, nothing shown
  EXPECT_TRUE(ui.calls().empty());
}

}  // namespace
}  // namespace shell::configuration
