// The launch menus of the outside data-communication programs (twelve
// configurable slots, laid out as a button grid on up to three tabs) and of
// the two ANSI-835 remittance programs: the layout decisions, the button
// states, the LOB and payer switches of a slot's command, and the launches,
// which start the program from an argument vector (never through a shell)
// and do not wait for it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace core {
class Core;
struct Settings;
struct DataCommSources;
}  // namespace core

namespace shell::configuration {

// ---- Switches of a data-comm command ----

struct CommSwitches {
  std::string parameters;  // the text without the switches
  bool useUB92 = false;
  std::string ub92Lob, ub92PayerId;
  bool use1500 = false;
  std::string lob1500, payerId1500;
};

// Takes "/COMMLOB=", "/COMMPAYER=", "/COMMLOBU=", "/COMMPAYERU=", "/COMMLOBH="
// and "/COMMPAYERH=" out of the parameters, in that order (a later one
// overrides what an earlier one set). Switches match in any letter case;
// values keep theirs; only the first occurrence of each is taken.
CommSwitches ExtractCommSwitches(std::string_view parameters);

// ---- Data communications menu layout ----

struct LaunchButtonInfo {
  int slot = 0;  // 1..12; 0 for the "Not Available" placeholder
  std::string caption;
};

struct LaunchTabInfo {
  std::vector<LaunchButtonInfo> buttons;
};

// Sizes the layout depends on, as the window measures them.
struct DataCommMenuMetrics {
  std::function<int(const std::string&)> captionWidth;  // in the font of the button area
  int windowWidth = 0, windowHeight = 0;                // as designed
  int pageControlWidth = 0, pageControlHeight = 0;
  int firstSheetTop = 0;                      // top of a sheet inside the page control
  int workAreaWidth = 0, workAreaHeight = 0;  // a maximised window
};

struct LaunchButtonPlacement {
  int tab = 0;  // 0..2
  int slot = 0;
  std::string caption;
  int x = 0, y = 0;
  bool placeholder = false;  // disabled, no click handler
};

struct DataCommMenuLayout {
  std::array<LaunchTabInfo, 3> tabs;
  bool unconfiguredSeen = false;
  int rows = 0, columns = 0;
  int buttonWidth = 0, buttonHeight = 50;
  bool useSheets = false;
  int inset = 0;
  std::vector<int> sheetTabs;  // tabs (0..2) that get a sheet, in order
  std::vector<std::string> sheetNames, sheetCaptions;
  std::vector<LaunchButtonPlacement> buttons;
  int windowWidth = 0, windowHeight = 0, left = 0, top = 0;
  bool configButtonShown = false;
  int activeSheet = -1;  // -1: leave the first sheet active
};

// Rows and columns for the largest number of buttons on one tab (1..12).
int LaunchGridRows(int buttons);
int LaunchGridColumns(int buttons);

DataCommMenuLayout BuildDataCommMenuLayout(const core::Settings& settings, const DataCommMenuMetrics& metrics);

// The state of slot `slot`'s button (RefreshLaunchButtons). pathAccepted:
// the program command of the slot can be split and names an existing file.
struct LaunchButtonState {
  bool enabled = false;
  std::string text;
  std::string hint;  // tool tip, "" for none
};
LaunchButtonState LaunchButtonStateFor(const core::Settings& settings, int slot, bool pathAccepted);
// The same with the command checked by ParseProgramCommand.
LaunchButtonState LaunchButtonStateFor(const core::Core& core, int slot);

// The caption written to the logs for a launch (tab caption " - " caption
// when the slot's tab has one), and the log line with "&" taken out.
std::string LaunchLogCaption(const core::Settings& settings, int slot);
std::string LaunchLogLine(std::string_view logCaption);

// The message for a slot whose command was not accepted: a warning when the
// site enables such buttons, else the error.
std::string InvalidLaunchPathWarning(bool pathSet, bool configButtonShown, std::string_view configCaption);
std::string_view UnparsableLaunchPathError();

// Starts a program with its parameter text (split by the platform's
// command-line rules) in the program's own folder; does not wait.
bool StartProgram(const std::string& programPath, std::string_view parameters);

enum class LaunchOutcome { Ignored, NotAccepted, Started, StartFailed };

// The click of a slot button (after the busy mark): logs, writes the
// parameter files for the LOB and payer switches, starts the program and
// logs the outcome; a command that is not accepted shows its message.
LaunchOutcome LaunchDataCommSlot(core::Core& core, int slot, const core::DataCommSources& sources,
                                 bool configButtonShown, std::string_view configCaption);

// ---- ANSI-835 selection ----

// The claim kind's 835 button: access allowed and the command names an
// existing program.
bool Ansi835ButtonEnabled(const core::Core& core, bool institutional);
// The click (after the busy mark): the silent report archive when the site
// asks for it, then archiveRunDone (the window starts its wait timer there,
// so that a long archive run does not use the double-click guard up), then
// the 835 program. Failures are silent.
void LaunchAnsi835(core::Core& core, bool institutional, const std::function<void()>& archiveRunDone = {});

}  // namespace shell::configuration
