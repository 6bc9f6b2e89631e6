// The decisions of the main window that need no widgets: the toolbar layout,
// the keyboard shortcuts, where the window goes on the screen, the e-mail
// address with its body, and the questions of the close query.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fileversion/file_version.h"

namespace core {
struct Settings;
}
namespace platform {
class UserInteraction;
}

namespace shell {

// ---- Toolbar ----
enum MainButton : int {
  kButtonClaimUB92,
  kButtonClaim1500,
  kButtonFiles,
  kButtonComm,
  kButtonBravellPortal,
  kButtonSchedule,
  kButtonAnsi835,
  kButtonUtility,
  kButtonEmail,
  kButtonWebLink,
  kMainButtonCount
};

struct MainButtonInfo {
  const char* name;  // component name
  const char* hint;
  char shortcut;     // the letter of Alt+letter
};
extern const std::array<MainButtonInfo, kMainButtonCount> kMainButtons;

inline constexpr int kButtonSize = 44;
inline constexpr int kButtonFirstLeft = 4;
inline constexpr int kSpeedPanelHeight = 48;

struct ButtonLayout {
  std::array<bool, kMainButtonCount> visible{};
  std::array<int, kMainButtonCount> left{};
  int clientWidth = 0;  // right edge of the last visible button + 4
};

// Hidden buttons close their gaps.
ButtonLayout ComputeButtonLayout(const core::Settings& settings);

// The status bar height at this many pixels per inch (scaled above 96).
int ScaledStatusBarHeight(int height, int pixelsPerInch);

// ---- Shortcuts ----
struct ShortcutDecision {
  enum Kind { None, Button, ToggleDebugMenu, SuperuserAuthorization } kind = None;
  int button = -1;        // for Button: the button whose handler runs
  bool consumed = false;  // the key goes no further (no menu opens)
};
// Alt (without Ctrl) + a button letter runs that button when it is enabled
// and, for the buttons that have the condition, visible; the key is consumed
// either way. Ctrl+Alt+F9 and Ctrl+Alt+F10 are the two hidden commands.
// `key` is an upper-case letter or one of the two function-key codes below.
inline constexpr int kKeyF9 = 0x1009;
inline constexpr int kKeyF10 = 0x100A;
ShortcutDecision ResolveShortcut(int key, bool alt, bool ctrl, const std::array<bool, kMainButtonCount>& enabled,
                                 const std::array<bool, kMainButtonCount>& visible);

// ---- Position ----
struct ScreenRect {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
};
struct ScreenPoint {
  int left = 0, top = 0;
  bool operator==(const ScreenPoint&) const = default;
};
// Where the window of that size goes for the method (0 upper left, 1 upper
// right, 2 lower left, 3 lower right, 4 the remembered place), pulled inside
// the work area.
ScreenPoint MainFormPosition(int method, ScreenPoint remembered, int width, int height, const ScreenRect& workArea);

// ---- E-mail ----
// label, file version a.b[.c[.d]] and service pack as the mail body shows them.
std::string MailVersionText(std::string_view productVersion, const std::optional<platform::FileVersion>& version,
                            std::string_view servicePack);
// "Submitter ID: ..." for the default submitters' IDs (empty: none), ending
// in a line break when not empty.
std::string MailSubmitterText(std::string_view institutionalId, std::string_view professionalId);
// The body text (line breaks as '\n') or "" when no body goes with the address.
std::string MailBodyText(const core::Settings& settings, std::string_view submitterText, std::string_view versionText);
// "mailto:" + address, with "?body=" and the body percent-encoded when there is one.
std::string MailToAddress(std::string_view mailAddress, std::string_view body);
// Every byte but letters, digits and "-._~" as %XX.
std::string PercentEncode(std::string_view text);

// ---- Close query ----
extern const char* const kScheduledWorkCloseQuestion;
// The question about queued claim status requests; "" when neither queue holds any.
std::string StatusQueueCloseQuestion(bool institutionalQueued, bool professionalQueued);
// Asks the questions that apply; true when the window may close (every
// question asked was answered Yes). Both are asked even when the first was
// answered No.
bool AskCloseQuestions(platform::UserInteraction& interaction, bool warnScheduled, bool scheduledWork,
                       bool institutionalQueued, bool professionalQueued);

// ---- Start-up texts ----
// The notice of a Windows XP grace period (`warning` empty: the default text).
std::string WindowsXPGraceNotice(std::string_view warning, int daysLeft);
std::string WindowsXPRefusal(std::string_view expiration);
// Engine error file names with their leading folder macro replaced, upper case.
std::string ExpandEngineFileName(std::string_view setting, std::string_view serverDir, std::string_view installDir);
// The portal address with its first "%USER_EMAIL%" replaced.
std::string PortalAddress(std::string_view url, std::string_view userEmail);

}  // namespace shell
