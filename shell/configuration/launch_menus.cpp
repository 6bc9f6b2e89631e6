/*
 * Works out the data communications launch menu from the settings and starts the programs behind
 * its buttons. The layout step sorts the slots into three tabs and computes sizes and positions
 * from measurements the caller supplies; button states follow from caption, path and a few
 * settings. A launch parses the slot's path, takes the /COMM switches out of the parameters,
 * writes the parameter files from them and then starts the program, logging on the way. The
 * ANSI-835 launch is a simpler path that can run a report archive first.
 */
#include "shell/configuration/launch_menus.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/datacomm_file.h"
#include "core/program_command.h"
#include "core/settings.h"
#include "platform/interaction/interaction.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"

namespace shell::configuration {

// ---- Switches ----

namespace {

std::string trimRightBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Takes one switch out of text; False when it is absent.
bool takeSwitch(std::string& text, std::string_view name, std::string& value) {
  // The search runs on an upper-case copy, so name must be in upper case, while the value is cut
  // from the original text and keeps its case. The positions fit both because they have the same
  // length.
  const std::string upper = common::UpperCase(text);
  const std::size_t at = upper.find(name);
  if (at == std::string::npos) return false;
  const std::size_t valueStart = at + name.size();
  const std::size_t blank = text.find(' ', valueStart);
  if (blank == std::string::npos) {
    value = trimRightBlanks(text.substr(valueStart));
    text.erase(at);
  } else {
    value = text.substr(valueStart, blank - valueStart);
    // The blank after the value stays: "/COMMLOB=MC -q" gives MC and leaves " -q". A value ends at
    // the first blank, even inside quotes.
    text.erase(at, blank - at);
  }
  text = trimRightBlanks(std::move(text));
  return true;
}

}  // namespace

// The general switches are read before those ending in U and H, so the specific ones win wherever
// they stand: "/COMMLOBH=B /COMMLOB=A" gives A for UB92 and B for 1500. The equals sign in the
// name keeps /COMMLOB= from matching /COMMLOBU=. An empty value still sets the use flag.
CommSwitches ExtractCommSwitches(std::string_view parameters) {
  CommSwitches s;
  s.parameters = std::string(parameters);
  std::string value;
  if (takeSwitch(s.parameters, "/COMMLOB=", value)) {
    s.ub92Lob = s.lob1500 = value;
    s.useUB92 = s.use1500 = true;
  }
  if (takeSwitch(s.parameters, "/COMMPAYER=", value)) {
    s.ub92PayerId = s.payerId1500 = value;
    s.useUB92 = s.use1500 = true;
  }
  if (takeSwitch(s.parameters, "/COMMLOBU=", value)) {
    s.ub92Lob = value;
    s.useUB92 = true;
  }
  if (takeSwitch(s.parameters, "/COMMPAYERU=", value)) {
    s.ub92PayerId = value;
    s.useUB92 = true;
  }
  if (takeSwitch(s.parameters, "/COMMLOBH=", value)) {
    s.lob1500 = value;
    s.use1500 = true;
  }
  if (takeSwitch(s.parameters, "/COMMPAYERH=", value)) {
    s.payerId1500 = value;
    s.use1500 = true;
  }
  return s;
}

// ---- Layout ----

namespace {

// Indexed by button count less one. Eight buttons give 4 rows of 2, nine change to 3 rows of 3.
constexpr int kRows[12] = {1, 1, 2, 2, 3, 3, 4, 4, 3, 4, 4, 4};
constexpr int kColumns[12] = {2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3};
constexpr int kMinButtonWidth = 100;
constexpr int kHorizontalGap = 16;
constexpr int kButtonHeight = 50;
constexpr int kVerticalGap = 12;

// Returns a table index, not a count; 0 buttons use the grid for one, and 13 the grid for twelve.
int clampCount(int buttons) { return std::clamp(buttons, 1, 12) - 1; }

bool usable(char usage) { return usage == 'A' || usage == 'U' || usage == 'H'; }

const std::string& tabCaption(const core::Settings& s, int tabIndex) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  switch (tabIndex) {
    case 1:
      return s.DataCommTab1Caption;
    case 2:
      return s.DataCommTab2Caption;
    case 3:
      return s.DataCommTab3Caption;
    default:
      return none;
  }
}

// Halves go to the even neighbour.
int roundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

int LaunchGridRows(int buttons) { return kRows[clampCount(buttons)]; }
int LaunchGridColumns(int buttons) { return kColumns[clampCount(buttons)]; }

DataCommMenuLayout BuildDataCommMenuLayout(const core::Settings& s, const DataCommMenuMetrics& m) {
  DataCommMenuLayout layout;
  for (int n = 1; n <= core::kDataCommSlotCount; ++n) {
    const auto& slot = s.DataCommSlots[static_cast<std::size_t>(n - 1)];
    // A slot skipped here gets no button and does not count towards unconfiguredSeen either.
    if (!usable(slot.Usage) || slot.TabIndex < 1 || slot.TabIndex > 3) continue;
    LaunchButtonInfo info{n, slot.Caption};
    if (!slot.Configured) {
      if (info.caption.empty()) info.caption = "Option " + std::to_string(n);
      layout.unconfiguredSeen = true;
    }
    layout.tabs[static_cast<std::size_t>(slot.TabIndex - 1)].buttons.push_back(std::move(info));
  }
  std::size_t largest = 0;
  for (const auto& tab : layout.tabs) largest = std::max(largest, tab.buttons.size());
  // When no tab has more than one button, a filler with slot 0 completes the two-column row. The
  // recount then gives 2, or 1 when all tabs are empty.
  if (largest <= 1) {
    for (auto& tab : layout.tabs) {
      if (tab.buttons.size() == 1) tab.buttons.push_back({0, "Not Available"});
    }
    largest = std::max<std::size_t>(largest, 1);
    for (const auto& tab : layout.tabs) largest = std::max(largest, tab.buttons.size());
  }
  const int n = static_cast<int>(largest);
  layout.rows = LaunchGridRows(n);
  layout.columns = LaunchGridColumns(n);

  int widest = 0;
  for (const auto& tab : layout.tabs) {
    for (const auto& b : tab.buttons) widest = std::max(widest, m.captionWidth ? m.captionWidth(b.caption) : 0);
  }
  // A caption 150 wide plus 32 gives 182 in two columns but is held to 170 in three. Without a
  // measuring function widths count as 0, which gives the minimum of 100.
  const int maxWidth = layout.columns <= 2 ? 200 : 170;
  layout.buttonWidth = std::clamp(widest + 32, kMinButtonWidth, maxWidth);

  int tabsWithEntries = 0;
  for (const auto& tab : layout.tabs) tabsWithEntries += tab.buttons.empty() ? 0 : 1;
  layout.useSheets = tabsWithEntries >= 2;
  layout.inset = layout.useSheets ? 4 : 0;
  if (layout.useSheets) {
    for (int t = 0; t < 3; ++t) {
      // Empty tabs get no sheet, so sheet and tab indexes can differ: with tabs 0 and 2 filled,
      // sheet 1 is tab 2. sheetTabs keeps that mapping.
      if (layout.tabs[static_cast<std::size_t>(t)].buttons.empty()) continue;
      layout.sheetTabs.push_back(t);
      layout.sheetNames.push_back("DataCommTabSheet" + std::to_string(t + 1));
      layout.sheetCaptions.push_back(tabCaption(s, t + 1));
    }
  }

  // Two rows take 2 * 50 + 4 * 12 = 148, plus the height outside the page control and, with
  // sheets, the first sheet's top less 4.
  layout.windowHeight = layout.rows * kButtonHeight + (layout.rows + 2) * kVerticalGap +
                        (m.windowHeight - m.pageControlHeight) + (layout.useSheets ? m.firstSheetTop - 4 : 0);
  layout.windowWidth = layout.columns * layout.buttonWidth + (layout.columns + 1) * kHorizontalGap +
                       (m.windowWidth - m.pageControlWidth);
  // Centres the window. A half goes to the even number, so 2.5 becomes 2 and 3.5 becomes 4.
  layout.left = roundHalfEven((m.workAreaWidth - layout.windowWidth) / 2.0);
  layout.top = roundHalfEven((m.workAreaHeight - layout.windowHeight) / 2.0);

  for (int t = 0; t < 3; ++t) {
    // Each tab starts again at the top left. Without sheets and with buttons 122 wide, x is 16 and
    // then 154, and the second row starts at y 80; with sheets all of these are 4 less.
    int x = kHorizontalGap - layout.inset;
    int y = 18 - layout.inset;
    int position = 0;
    for (const auto& b : layout.tabs[static_cast<std::size_t>(t)].buttons) {
      layout.buttons.push_back({t, b.slot, b.caption, x, y, b.slot < 1});
      ++position;
      if (position % layout.columns != 0) {
        x += layout.buttonWidth + kHorizontalGap;
      } else {
        x = kHorizontalGap - layout.inset;
        y += kButtonHeight + kVerticalGap;
      }
    }
  }

  layout.configButtonShown = s.DataCommAllowCaptionChange || s.DataCommAllowPathChange ||
                             (s.DataCommAllowUnusedConfig && layout.unconfiguredSeen);
  const int sheets = static_cast<int>(layout.sheetTabs.size());
  // The saved index counts sheets, not tabs, and can be too high once fewer tabs have buttons;
  // activeSheet then keeps its default.
  if (sheets > 0 && s.LastDataCommTabSheetIndex >= 0 && s.LastDataCommTabSheetIndex < sheets) {
    layout.activeSheet = s.LastDataCommTabSheetIndex;
  }
  return layout;
}

// ---- Button states ----

LaunchButtonState LaunchButtonStateFor(const core::Settings& s, int slotNumber, bool pathAccepted) {
  LaunchButtonState state;
  if (slotNumber < 1 || slotNumber > core::kDataCommSlotCount) return state;
  const auto& slot = s.DataCommSlots[static_cast<std::size_t>(slotNumber - 1)];
  // An empty caption leaves the button disabled even when the path is accepted. The hint is set
  // for enabled buttons alone.
  if (!slot.Caption.empty() && (s.DataCommEnableButtonOnInvalidPath || pathAccepted)) {
    state.enabled = true;
    state.text = slot.Caption;
    state.hint = slot.Hint;
  } else if (!slot.Caption.empty() && s.DataCommShowButtonCaptionOnInvalidPath) {
    state.text = slot.Caption;
  } else {
    state.text = s.DataCommAllowUnusedConfig ? "Option " + std::to_string(slotNumber) : "Not Available";
  }
  return state;
}

// Parses the path just to learn whether it is accepted; the parsed parts are dropped.
LaunchButtonState LaunchButtonStateFor(const core::Core& core, int slotNumber) {
  bool accepted = false;
  if (slotNumber >= 1 && slotNumber <= core::kDataCommSlotCount) {
    std::string program, parameters;
    int show = core::kShowNormal;
    accepted = core::ParseProgramCommand(
        core, core.settings.DataCommSlots[static_cast<std::size_t>(slotNumber - 1)].Path, program, parameters, show);
  }
  return LaunchButtonStateFor(core.settings, slotNumber, accepted);
}

// A slot whose tab has no caption, or lies outside 1 to 3, is logged under its own caption.
std::string LaunchLogCaption(const core::Settings& s, int slotNumber) {
  if (slotNumber < 1 || slotNumber > core::kDataCommSlotCount) return {};
  const auto& slot = s.DataCommSlots[static_cast<std::size_t>(slotNumber - 1)];
  const std::string& tab = tabCaption(s, slot.TabIndex);
  return tab.empty() ? slot.Caption : tab + " - " + slot.Caption;
}

std::string LaunchLogLine(std::string_view logCaption) {
  std::string caption(logCaption);
  // Ampersands mark shortcut keys in captions, so "&Send" is logged as Send.
  std::erase(caption, '&');
  return "Launching data comm function (" + caption + ")";
}

std::string InvalidLaunchPathWarning(bool pathSet, bool configButtonShown, std::string_view configCaption) {
  std::string text = "The program path for this Data Communications launch button ";
  text += pathSet ? "is invalid." : "has not been specified.";
  if (configButtonShown) {
    text += " Click the \"" + std::string(configCaption) +
            "\" button and enter a valid program path for this button. Refer to the on-line Help system for "
            "assistance.";
  } else {
    text += " Contact your software distributor for assistance.";
  }
  return text;
}

std::string_view UnparsableLaunchPathError() {
  return "The specified application path cannot be parsed. Please check that it has been properly specified. "
         "Remember to enclose segments containing spaces with double-quotes.";
}

// ---- Starting ----

bool StartProgram(const std::string& programPath, std::string_view parameters) {
  platform::SpawnOptions options;
  options.program = programPath;
  // The parameters alone split as a command line after a stand-in program name.
  std::vector<std::string> args = platform::splitCommandLine("- " + std::string(parameters));
  if (!args.empty()) args.erase(args.begin());
  options.arguments = std::move(args);
  // The program runs in its own folder; a bare file name gives an empty working folder here.
  options.workingFolder = std::filesystem::path(programPath).parent_path().string();
  return platform::spawnProcess(options).started();
}

LaunchOutcome LaunchDataCommSlot(core::Core& core, int slotNumber, const core::DataCommSources& sources,
                                 bool configButtonShown, std::string_view configCaption) {
  if (slotNumber < 1 || slotNumber > core::kDataCommSlotCount) return LaunchOutcome::Ignored;
  const auto& slot = core.settings.DataCommSlots[static_cast<std::size_t>(slotNumber - 1)];
  const std::string logCaption = LaunchLogCaption(core.settings, slotNumber);
  std::string program, parameters;
  int show = core::kShowNormal;
  if (!core::ParseProgramCommand(core, slot.Path, program, parameters, show)) {
    auto& ui = platform::currentInteraction();
    // With this setting on, a captioned button is enabled despite a bad path, so the message
    // explains what to do about the path.
    if (core.settings.DataCommEnableButtonOnInvalidPath) {
      ui.message(InvalidLaunchPathWarning(!slot.Path.empty(), configButtonShown, configCaption),
                 platform::MessageKind::warning);
    } else {
      ui.message(UnparsableLaunchPathError(), platform::MessageKind::error);
    }
    return LaunchOutcome::NotAccepted;
  }
  core::WriteClaimActivityLog(core, "");
  core::WriteClaimActivityLog(core, LaunchLogLine(logCaption));
  // The switches steer the parameter files; the program itself gets what is left in sw.parameters.
  const CommSwitches sw = ExtractCommSwitches(parameters);
  try {
    core::WriteDataCommParameterFiles(core, sources, sw.useUB92, sw.ub92Lob, sw.ub92PayerId, sw.use1500,
                                      sw.lob1500, sw.payerId1500);
  } catch (const core::DataCommFileError& e) {
    // Started now, the program would use an older connection.
    core::WriteClaimActivityLog(core, std::string("Error: ") + e.what());
    core::WriteClaimActivityLog(core, "Error: Unable to launch data comm function");
    platform::currentInteraction().message(
        std::string(e.what()) + " The data communication function has not been started.",
        platform::MessageKind::error);
    return LaunchOutcome::StartFailed;
  }
  // No message is shown here, unlike after a file error, though both return StartFailed.
  if (!StartProgram(program, sw.parameters)) {
    core::WriteClaimActivityLog(core, "Error: Unable to launch data comm function");
    return LaunchOutcome::StartFailed;
  }
  core::WriteClaimActivityLog(core, "Successfully launched data comm function");
  return LaunchOutcome::Started;
}

// ---- ANSI-835 ----

bool Ansi835ButtonEnabled(const core::Core& core, bool institutional) {
  const auto& s = core.settings;
  // Checked first, so the path is not parsed for a kind without access.
  if (!(institutional ? s.AllowAnsi835AccessUB92 : s.AllowAnsi835Access1500)) return false;
  std::string program, parameters;
  int show = core::kShowNormal;
  return core::ParseProgramCommand(core, institutional ? s.AnsiUB92Path : s.Ansi1500Path, program, parameters, show);
}

void LaunchAnsi835(core::Core& core, bool institutional, const std::function<void()>& archiveRunDone) {
  const auto& s = core.settings;
  if (s.RunReportManagerSilentAnsi835) {
    core::RunSilentReportArchive(core, institutional ? s.ReportManagerLaunchPathUB92 : s.ReportManagerLaunchPath1500,
                                 s.SkipRunReportManagerSilentEmptyMailboxAnsi835, institutional);
  }
  // Called whether or not the archive ran. The test is needed because calling an empty
  // std::function throws.
  if (archiveRunDone) archiveRunDone();
  std::string program, parameters;
  int show = core::kShowNormal;
  // A path that does not parse starts nothing. The parameters go to the program whole, with no
  // /COMM switches taken out.
  if (core::ParseProgramCommand(core, institutional ? s.AnsiUB92Path : s.Ansi1500Path, program, parameters, show)) {
    StartProgram(program, parameters);
  }
}

}  // namespace shell::configuration
