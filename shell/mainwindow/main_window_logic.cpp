/*
 * Works out the main window's decisions and texts from plain arguments: button placement, shortcut
 * resolution, window position, the support mail's address and body, the closing questions, notices
 * and expanded paths. No function keeps state between calls, and only AskCloseQuestions reaches
 * outside, through the interaction object passed to it. Button data is tied together by index, so
 * the layout, the shortcut lookup and the button table must agree on one order. The mail texts
 * build on each other: the version and submitter texts go into the body, which is then encoded
 * into the mailto address.
 */
#include "shell/mainwindow/main_window_logic.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/settings.h"
#include "platform/interaction/interaction.h"

namespace shell {

// The position in this table is the button number that ResolveShortcut returns and uses to index
// enabled and visible, so reordering rows means changing the kButton constants too. Shortcut
// letters must stay unique, because the lookup stops at the first match.
const std::array<MainButtonInfo, kMainButtonCount> kMainButtons{{
    {"cmdClaimUB92", "Institutional Claims Processing", 'C'},
    {"cmdClaim1500", "Professional Claims Processing", 'L'},
    {"cmdFiles", "Reference File Maintenance", 'N'},
    {"cmdComm", "Data Communications Functions", 'D'},
    {"cmdBravellPortal", "myBRAVELL Secure Sign In", 'M'},
    {"cmdSchedule", "Claim Activity Scheduling", 'O'},
    {"cmdAnsi835", "ANSI-835 Functions", 'A'},
    {"cmdUtility", "System Utilities", 'U'},
    {"cmdEmail", "Send E-Mail", 'E'},
    {"cmdWebLnk", "Online Help Form", 'W'},
}};

ButtonLayout ComputeButtonLayout(const core::Settings& s) {
  ButtonLayout layout;
  layout.visible.fill(true);
  layout.visible[kButtonBravellPortal] = s.ShowBravellPortalLaunchButton;
  layout.visible[kButtonSchedule] = !s.HideClaimActivitySchedulingButton;
  layout.visible[kButtonEmail] = !s.HideSendEMailButton;
  // The comparison is exact: only the spelling "None" hides the button, and an empty address
  // leaves it visible.
  layout.visible[kButtonWebLink] = s.WebSupportLinkURL != "None";
  int left = kButtonFirstLeft;
  int lastRight = 0;
  for (int i = 0; i < kMainButtonCount; ++i) {
    // A hidden button also gets a position, the one the next visible button will take, because
    // left advances only for visible ones. The row therefore closes up without gaps.
    layout.left[static_cast<std::size_t>(i)] = left;
    if (layout.visible[static_cast<std::size_t>(i)]) {
      lastRight = left + kButtonSize;
      left += kButtonSize;
    }
  }
  // The width follows the last visible button, not the last in the table, so hidden buttons at the
  // end leave no empty space.
  layout.clientWidth = lastRight + 4;
  return layout;
}

int ScaledStatusBarHeight(int height, int pixelsPerInch) {
  if (pixelsPerInch <= 96) return height;
  // The factor is rounded to a whole number before multiplying: at 120 pixels per inch 1.25
  // becomes 1 and the height is unchanged, at 144 pixels 1.5 becomes 2 and a height of 19 becomes
  // 38.
  return height * static_cast<int>(std::lround(pixelsPerInch / 96.0));
}

// Decides what a key press means without carrying it out. The key is compared with the upper-case
// letters of the button table, so the caller must pass upper-case codes.
ShortcutDecision ResolveShortcut(int key, bool alt, bool ctrl, const std::array<bool, kMainButtonCount>& enabled,
                                 const std::array<bool, kMainButtonCount>& visible) {
  ShortcutDecision d;
  if (alt && ctrl) {
    if (key == kKeyF9) d.kind = ShortcutDecision::ToggleDebugMenu;
    if (key == kKeyF10) d.kind = ShortcutDecision::SuperuserAuthorization;
    d.consumed = d.kind != ShortcutDecision::None;
    // Returning here keeps Ctrl+Alt plus a letter from triggering the button that Alt plus the
    // same letter would.
    return d;
  }
  if (!alt) return d;
  for (int i = 0; i < kMainButtonCount; ++i) {
    const auto idx = static_cast<std::size_t>(i);
    if (kMainButtons[idx].shortcut != key) continue;
    // A matching letter is consumed even when its button is disabled or hidden; the kind then
    // stays None, so the key is swallowed with no action.
    d.consumed = true;
    // Only these four say "only while visible"; the others are laid out always.
    const bool needsVisible = i == kButtonBravellPortal || i == kButtonSchedule || i == kButtonEmail ||
                              i == kButtonWebLink;
    if (enabled[idx] && (!needsVisible || visible[idx])) {
      d.kind = ShortcutDecision::Button;
      d.button = i;
    }
    return d;
  }
  return d;
}

// Methods 0 to 3 are the corners of the work area, 4 is the remembered point, and anything else
// starts from the origin. Every result then goes through the same limits, so a remembered point
// that now lies outside the work area is brought back in.
ScreenPoint MainFormPosition(int method, ScreenPoint remembered, int width, int height, const ScreenRect& wa) {
  ScreenPoint p;
  switch (method) {
    case 0: p = {wa.left, wa.top}; break;
    case 1: p = {wa.right() - width, wa.top}; break;
    case 2: p = {wa.left, wa.bottom() - height}; break;
    case 3: p = {wa.right() - width, wa.bottom() - height}; break;
    case 4: p = remembered; break;
    default: p = {0, 0}; break;
  }
  if (p.left + width > wa.right()) p.left = wa.right() - width;
  if (p.top + height > wa.bottom()) p.top = wa.bottom() - height;
  // The left and top limits must come last. A window 2000 wide in a work area from 0 to 1920 is
  // first moved to -80 and then back to 0, so an oversized window overflows to the right and
  // bottom and keeps its top left corner in view.
  p.left = std::max(p.left, wa.left);
  p.top = std::max(p.top, wa.top);
  return p;
}

namespace {

std::string trimmed(std::string_view t) {
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
  return std::string(t);
}

}  // namespace

// Joins the label and the file version, falling back to whichever exists. The service pack counts
// only when a file version was found.
std::string MailVersionText(std::string_view productVersion, const std::optional<platform::FileVersion>& version,
                            std::string_view servicePack) {
  const std::string label = trimmed(productVersion);
  std::string numbers;
  if (version) {
    numbers = std::to_string(version->major) + "." + std::to_string(version->minor);
    if (version->release != 0 || version->build != 0) numbers += "." + std::to_string(version->release);
    if (version->build != 0) numbers += "." + std::to_string(version->build);
    if (!servicePack.empty()) numbers += " SP" + std::string(servicePack);
  }
  if (!label.empty() && !numbers.empty()) return label + " (" + numbers + ")";
  if (!label.empty()) return label;
  if (!numbers.empty()) return numbers;
  return "<< Unknown >>";
}

// With both IDs the result is "Submitter ID: 123 (Inst) ; 456 (Prof)" and a line break. The break
// is added only to non-empty text, so MailBodyText can put the result directly before the product
// line.
std::string MailSubmitterText(std::string_view institutionalId, std::string_view professionalId) {
  std::string text;
  if (!institutionalId.empty()) text = "Submitter ID: " + std::string(institutionalId) + " (Inst)";
  if (!professionalId.empty()) {
    text += text.empty() ? "Submitter ID: " : " ; ";
    text += std::string(professionalId) + " (Prof)";
  }
  if (!text.empty()) text += '\n';
  return text;
}

std::string MailBodyText(const core::Settings& s, std::string_view submitterText, std::string_view versionText) {
  // This setting governs the whole body: when it is off, submitter IDs are left out too, and
  // MailToAddress then adds no body parameter.
  if (!s.IncludeProductVersionInMailBody) return {};
  const std::string submitter = s.IncludeSubmitterIDsInMailBody ? std::string(submitterText) : std::string();
  return submitter + s.ProductName + " Version " + std::string(versionText) +
         "  (do not delete version info ... enter message below)";
}

// Encodes byte by byte, so a multi-byte character yields one escape per byte: a UTF-8 "é" becomes
// %C3%A9, a line break %0A.
std::string PercentEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // The unsigned type matters: a negative char would be invalid for isalnum and would index
  // outside the hex digits after the shift.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::string MailToAddress(std::string_view mailAddress, std::string_view body) {
  std::string address = "mailto:" + std::string(mailAddress);
  if (!body.empty()) address += "?body=" + PercentEncode(body);
  return address;
}

const char* const kScheduledWorkCloseQuestion =
    "One or more claims processing tasks are scheduled for deferred execution. These tasks can only be initiated "
    "if the program is left running. Do you want to close the program anyway?";

// An empty result means that nothing is queued; AskCloseQuestions relies on it to skip the
// question.
std::string StatusQueueCloseQuestion(bool inst, bool prof) {
  if (!inst && !prof) return {};
  const bool both = inst && prof;
  const std::string claims = both ? "both Institutional and Professional claims"
                             : inst ? "one or more Institutional claims"
                                    : "one or more Professional claims";
  return "Claim status requests for " + claims + " have been queued, but " +
         "have not been prepared for transmission. Closing the program will " + "clear the request " +
         (both ? "queues" : "queue") + ". Do you want to close the program " + "anyway?";
}

// Returns true when no question applies. warnScheduled silences only the question about scheduled
// work, not the one about the queues.
bool AskCloseQuestions(platform::UserInteraction& ui, bool warnScheduled, bool scheduledWork, bool inst, bool prof) {
  bool close = true;
  if (warnScheduled && scheduledWork) {
    close = ui.confirm(kScheduledWorkCloseQuestion, platform::MessageKind::confirmation, platform::kYesNo,
                       platform::Button::yes) == platform::ModalResult::yes;
  }
  const std::string queue = StatusQueueCloseQuestion(inst, prof);
  if (!queue.empty()) {
    const bool yes = ui.confirm(queue, platform::MessageKind::confirmation, platform::kYesNo, platform::Button::yes) ==
                     platform::ModalResult::yes;
    // The queue question is asked even after a "no" to the first one, and a later "yes" cannot
    // undo that "no".
    close = close && yes;
  }
  return close;
}

namespace {
const char* const kWindowsXPDefault =
    "This computer is running the Windows XP (or earlier) operating system which is no longer supported by "
    "Microsoft. In order to satisfy HIPAA compliance requirements, you must upgrade Windows on this computer or "
    "install the product on a computer running a later version of Windows.";
}

std::string WindowsXPGraceNotice(std::string_view warning, int daysLeft) {
  std::string text = warning.empty() ? std::string(kWindowsXPDefault) : std::string(warning);
  text += " You must act immediately! ";
  if (daysLeft >= 2) {
    text += "This program will cease to operate in " + std::to_string(daysLeft) + " days when the grace period expires.";
  } else if (daysLeft == 1) {
    text += "This program will cease to operate in 1 day when the grace period expires.";
  } else {
    // Reached for zero and also for negative day counts.
    text += "This is your FINAL day of operation.";
  }
  return text;
}

std::string WindowsXPRefusal(std::string_view expiration) {
  return (expiration.empty() ? std::string(kWindowsXPDefault) : std::string(expiration)) + " This program will now exit.";
}

namespace {
std::string upper(std::string_view t) {
  std::string s(t);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}
}  // namespace

// The placeholder is matched after upper-casing, so the setting may spell it in any case. Its
// trailing backslash is dropped with it, so the folder passed in must end with its own separator:
// "%server_dir%\engine.exe" with "/srv/app/" gives "/srv/app/ENGINE.EXE".
std::string ExpandEngineFileName(std::string_view setting, std::string_view serverDir, std::string_view installDir) {
  std::string name = upper(setting);
  static constexpr std::string_view kServer = "%SERVER_DIR%\\";
  static constexpr std::string_view kInstall = "%INSTALL_DIR%\\";
  // The folder keeps its spelling (folders are case-sensitive here); the
  // rest is already upper case.
  if (name.starts_with(kServer)) return std::string(serverDir) + name.substr(kServer.size());
  if (name.starts_with(kInstall)) return std::string(installDir) + name.substr(kInstall.size());
  return name;
}

std::string PortalAddress(std::string_view url, std::string_view userEmail) {
  std::string address(url);
  const std::size_t at = address.find("%USER_EMAIL%");
  // 12 is the length of the placeholder and must change along with it. Only the first occurrence
  // is replaced, and the mail address is encoded so that its "@" enters the URL as %40.
  if (at != std::string::npos) address.replace(at, 12, PercentEncode(userEmail));
  return address;
}

}  // namespace shell
