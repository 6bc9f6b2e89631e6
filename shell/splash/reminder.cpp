/*
 * Finds out whether the program reminder is due today, turns its rich text file into an HTML page
 * with window settings, and works out the next due date. PrepareProgramReminder drives the rest:
 * it reads and parses the file, lets ExpandReminderText change the document in place, and only
 * then renders the HTML, so the page shows the expanded text. Each paragraph's text and style
 * indexes must stay the same length throughout, because the renderer walks them together.
 * UpdateReminderDate in the settings is both the condition at the start and a result at the end.
 */
#include "shell/splash/reminder.h"

#include <charconv>
#include <cmath>

#include "common/text_util.h"
#include "core/table_catalogue.h"
#include "platform/charset/charset.h"
#include "platform/delphi/clock.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"

namespace shell {

namespace {

using platform::delphi::TDateTime;

// Folds a to z only and returns other characters unchanged, so matching does not depend on a
// locale.
char32_t upperAscii32(char32_t c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

template <class String>
std::size_t findIgnoringCase(const String& text, std::string_view macro, std::size_t from) {
  if (macro.empty() || text.size() < macro.size()) return String::npos;
  // A start position past the last possible match leaves the loop unentered and gives npos.
  for (std::size_t i = from; i + macro.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < macro.size() &&
           upperAscii32(static_cast<unsigned char>(text[i + k])) ==
               upperAscii32(static_cast<unsigned char>(macro[k])))
      ++k;
    if (k == macro.size()) return i;
  }
  return String::npos;
}

// findIgnoringCase reads bytes of a std::string as unsigned; a u32string's
// characters are compared as they are.
template <>
std::size_t findIgnoringCase(const std::u32string& text, std::string_view macro, std::size_t from) {
  if (macro.empty() || text.size() < macro.size()) return std::u32string::npos;
  for (std::size_t i = from; i + macro.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < macro.size() &&
           upperAscii32(text[i + k]) == upperAscii32(static_cast<unsigned char>(macro[k])))
      ++k;
    if (k == macro.size()) return i;
  }
  return std::u32string::npos;
}

std::u32string toU32(std::string_view ansi) {
  std::u32string out;
  out.reserve(ansi.size());
  for (const char c : ansi) out.push_back(platform::ansiToUnicode(static_cast<unsigned char>(c)));
  return out;
}

// Every occurrence of macro, left to right; the inserted value is not searched
// again, so a value that holds its own macro cannot make the expansion endless.
void replaceAll(RtfParagraph& p, std::string_view macro, const std::u32string& value) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = findIgnoringCase(p.text, macro, from);
    if (at == std::u32string::npos) return;
    // Read before the erase below: the whole inserted value takes the style of the macro's first
    // character. Text and styles must then change by equal amounts. With the 14 characters of
    // %PRODUCT_NAME% at 3 and the value "Abc", 14 indexes go, 3 come in, and the search goes on at
    // 6.
    const std::uint16_t style = p.styles[at];
    p.text.replace(at, macro.size(), value);
    p.styles.erase(p.styles.begin() + static_cast<std::ptrdiff_t>(at),
                   p.styles.begin() + static_cast<std::ptrdiff_t>(at + macro.size()));
    p.styles.insert(p.styles.begin() + static_cast<std::ptrdiff_t>(at), value.size(), style);
    from = at + value.size();
  }
}

bool startsWith(const std::u32string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (text[i] != static_cast<unsigned char>(prefix[i])) return false;
  return true;
}

// Control characters count as blanks too; a no-break space (0xA0) stays.
std::u32string trim32(std::u32string_view t) {
  std::size_t b = 0, e = t.size();
  while (b < e && t[b] <= ' ') ++b;
  while (e > b && t[e - 1] <= ' ') --e;
  return std::u32string(t.substr(b, e - b));
}

// A whole number with an optional sign and nothing else.
std::optional<int> readInteger(std::string_view text) {
  text = common::TrimView(text);
  // std::from_chars takes a minus sign but no plus sign, so the plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end pointer must reach the end of the text, which refuses "12px"; a number too large for
  // int is refused through r.ec.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> readInteger(const std::u32string& text) {
  std::string ascii;
  for (const char32_t c : text) {
    // Refusing characters beyond ASCII here means the narrowing cast below loses nothing.
    if (c > 0x7F) return std::nullopt;
    ascii.push_back(static_cast<char>(c));
  }
  return readInteger(std::string_view(ascii));
}

// Lowers the day to what the month holds, so day 31 in April gives 30. February stops at 28 in
// leap years as well. The caller has already kept the day within 1 to 31.
int monthDayLimit(int month, int day) {
  if (month == 2 && day > 28) return 28;
  if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) return 30;
  return day;
}

}  // namespace

bool ReplaceMacroOnce(std::string& line, std::string_view macro, std::string_view value) {
  const std::size_t at = findIgnoringCase(line, macro, 0);
  if (at == std::string::npos) return false;
  line.replace(at, macro.size(), value);
  return true;
}

bool ReplaceMacroOnce(std::u32string& line, std::string_view macro, std::string_view value) {
  const std::size_t at = findIgnoringCase(line, macro, 0);
  if (at == std::u32string::npos) return false;
  line.replace(at, macro.size(), toU32(value));
  return true;
}

void ExpandReminderText(RtfDocument& document, const ReminderMacros& macros, ReminderFormLayout& layout) {
  const std::u32string product = toU32(macros.productName);
  const std::u32string version = toU32(macros.versionText);
  for (RtfParagraph& p : document.paragraphs) {
    // Macros are expanded before the form lines are read, so a caption may itself contain the
    // product name or version.
    replaceAll(p, "%PRODUCT_NAME%", product);
    replaceAll(p, "%FULL_VERSION_STR%", version);
  }
  auto& lines = document.paragraphs;
  // Walking from the last line to the first keeps the indexes still to visit valid after an erase.
  // It also means that, of several caption lines, the topmost one is applied last and wins. The
  // reference text must not be used once its line is erased.
  for (std::size_t i = lines.size(); i-- > 0;) {
    const std::u32string& text = lines[i].text;
    if (startsWith(text, "%FORM_WIDTH%")) {
      const auto v = readInteger(trim32(std::u32string_view(text).substr(12)));
      layout.width = v.value_or(0);
      if (v) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (startsWith(text, "%FORM_HEIGHT%")) {
      const auto v = readInteger(trim32(std::u32string_view(text).substr(13)));
      layout.height = v.value_or(0);
      if (v) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (startsWith(text, "%FORM_CAPTION%")) {
      layout.caption = trim32(std::u32string_view(text).substr(14));
      layout.hasCaption = true;
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

TDateTime NextReminderDate(TDateTime today, std::string_view interval) {
  using namespace platform::delphi;
  // Drops the time of day, so the results are whole days.
  today = std::floor(today);
  const DateParts d = DecodeDate(today);
  const char letter = interval.empty() ? '\0' : common::upperAscii(interval.front());
  const std::string_view rest = interval.empty() ? interval : interval.substr(1);
  // Reads the number behind the letter. A missing, unreadable, zero or negative number, or one at
  // or above the limit, gives the fallback: "M" and "M32" both mean day 15.
  const auto dayOf = [&](int fallback, int limit) {
    const auto v = readInteger(rest);
    return (!v || *v <= 0 || *v >= limit) ? fallback : *v;
  };
  if (letter == 'M') {
    const int day = dayOf(15, 32);
    int year = d.year, month = d.month;
    // If the day has been reached this month, the next month is used: "M10" on 12 December gives
    // 10 January of the next year.
    if (d.day >= day) {
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
    return EncodeDate(year, month, monthDayLimit(month, day));
  }
  if (letter == 'Q') {
    const int day = dayOf(15, 32);
    int year = d.year, month;
    // The target is the first month of the following quarter, whatever the day: "Q20" on 5 May
    // gives 20 July.
    if (d.month <= 3) month = 4;
    else if (d.month <= 6) month = 7;
    else if (d.month <= 9) month = 10;
    else {
      month = 1;
      ++year;
    }
    return EncodeDate(year, month, monthDayLimit(month, day));
  }
  if (letter == 'W') {
    const int weekday = dayOf(2, 8);
    // Adding 7 keeps the remainder from being negative: from weekday 5 to weekday 2 is (2 - 5 + 7)
    // % 7 = 4 days. The same weekday gives 0, which becomes a full week.
    int delta = (weekday - DayOfWeek(today) + 7) % 7;
    if (delta == 0) delta = 7;
    return today + delta;
  }
  // A count of days that is not after today ("-3", "0") would bring the
  // reminder back at every start: it counts as unreadable.
  const auto days = readInteger(interval);
  // An empty interval or an unknown letter also ends here and gives 7 days.
  return today + (days && *days > 0 ? *days : 7);
}

std::string UnreadableReminderText(const std::string& path) {
  return "Unable to display the program reminder. The file \"" + path + "\" could not be read.";
}

std::string DamagedReminderText(const std::string& path) {
  return "Unable to display the program reminder. The file \"" + path +
         "\" is damaged and does not hold valid rich text.";
}

ProgramReminder PrepareProgramReminder(core::Core& core) {
  ProgramReminder reminder;
  core::Settings& s = core.settings;
  const TDateTime today = std::floor(platform::delphi::Date());
  // Both sides are whole days, so a stored date with a time later today is already due.
  if (s.UpdateReminderDate == 0 || std::floor(s.UpdateReminderDate) > today) return reminder;

  const std::string path = platform::resolvePath(core.folders.ServerDir + kReminderFileName);
  // A file that does not exist is no problem to report: nothing is shown, and the date below still
  // moves on.
  if (platform::fileExists(path)) {
    std::string bytes;
    if (platform::readWholeFile(path, bytes).status != platform::ProfileStatus::ok) {
      reminder.problem = UnreadableReminderText(path);
    } else {
      RtfDocument doc = ParseRtf(bytes);
      if (doc.damaged) {
        reminder.problem = DamagedReminderText(path);
      } else {
        ReminderMacros macros;
        macros.productName = s.ProductName;
        core::GetProgramVersionText(s.ProductVersion, macros.versionText);
        ReminderFormLayout layout;
        ExpandReminderText(doc, macros, layout);
        reminder.show = true;
        reminder.html = RtfDocumentToHtml(doc);
        reminder.caption = layout.hasCaption ? layout.caption : toU32(s.ProductName + " Program Reminder");
        // A negative size is treated like a missing one and leaves the window its own size.
        reminder.width = layout.width > 0 ? layout.width : 0;
        reminder.height = layout.height > 0 ? layout.height : 0;
        reminder.clickable = !s.UpdateReminderURL.empty();
      }
    }
  }
  // Reached whether the file was missing, unreadable, damaged or shown, so a bad file does not
  // report its problem again before the next date. It counts from today, not from the old due
  // date.
  s.UpdateReminderDate = NextReminderDate(today, s.UpdateReminderInterval);
  return reminder;
}

}  // namespace shell
