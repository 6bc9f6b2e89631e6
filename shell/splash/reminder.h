// The program reminder: when it is due, the text REMINDER.RTF of the server
// folder with its macros expanded and its form lines applied, and the date of
// the next reminder from UpdateReminderInterval.
#pragma once

#include <string>
#include <string_view>

#include "core/core_state.h"
#include "platform/delphi/date_time.h"
#include "shell/splash/rtf_document.h"

namespace shell {

inline constexpr const char* kReminderFileName = "REMINDER.RTF";

// Replaces the first occurrence of macro in line, found without regard to
// case, by value. True when there was one.
bool ReplaceMacroOnce(std::string& line, std::string_view macro, std::string_view value);
bool ReplaceMacroOnce(std::u32string& line, std::string_view macro, std::string_view value);

struct ReminderMacros {
  std::string productName;  // %PRODUCT_NAME%
  std::string versionText;  // %FULL_VERSION_STR%
};

// What the form lines of the text ask for (0 / empty: not given).
struct ReminderFormLayout {
  int width = 0;
  int height = 0;
  bool hasCaption = false;
  std::u32string caption;
};

// Expands the macros of every paragraph and takes out the %FORM_WIDTH%,
// %FORM_HEIGHT% and %FORM_CAPTION% lines (only at the start of a line, only
// in upper case; a width or height that does not read stays as text).
void ExpandReminderText(RtfDocument& document, const ReminderMacros& macros, ReminderFormLayout& layout);

// The date of the next reminder after `today` (a day number) for an interval
// "M"+day, "Q"+day, "W"+weekday or a number of days (letters in either case).
platform::delphi::TDateTime NextReminderDate(platform::delphi::TDateTime today, std::string_view interval);

// What the reminder window shows.
struct ProgramReminder {
  bool show = false;        // a text to show
  std::string problem;      // the file exists but cannot be shown: the message
  std::string html;         // the text as HTML
  std::u32string caption;   // the window caption
  int width = 0;            // 0: the window's own size
  int height = 0;
  bool clickable = false;   // UpdateReminderURL is set: a click answers Yes
};

// Step 1 to 3 of the reminder without the window: nothing when
// UpdateReminderDate is 0 or later than today; otherwise the text when the
// file exists, and UpdateReminderDate moves to the next reminder date.
ProgramReminder PrepareProgramReminder(core::Core& core);

// "... Program Reminder" messages for a reminder file that cannot be shown.
std::string UnreadableReminderText(const std::string& path);
std::string DamagedReminderText(const std::string& path);

}  // namespace shell
