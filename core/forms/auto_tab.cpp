/*
 * Decides from a snapshot of an edit control whether its entry is complete, so that the caret may
 * move on. ShouldAutoTab picks the rule for the control's kind, and each rule looks at the text,
 * the caret or both. For a date edit the decision can also carry a full date, which the caller has
 * to store. Nothing here changes a control or keeps state between calls.
 */
#include "core/forms/auto_tab.h"

#include <charconv>
#include <string_view>

#include "core/core_state.h"
#include "core/forms/control_tag.h"

namespace core::forms {

namespace {

// Control characters are trimmed along with blanks. The cast keeps bytes above 127 from turning
// negative and being trimmed too.
std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// A decimal integer with an optional sign, nothing else.
std::optional<int> toInt(std::string_view s) {
  // std::from_chars accepts a '-' but not a '+', so the plus sign is removed by hand.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The end test refuses trailing text such as "12a". A number too large for int is reported
  // through ec.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int length(const std::string& s) { return static_cast<int>(s.size()); }

bool numEditComplete(const AutoTabFacts& c) {
  // Without decimals, blanks around the number do not count: " 12" has length 2 and does not
  // complete a field of 3.
  const int len = c.numDecimals == 0 ? static_cast<int>(trimBlanks(c.text).size()) : length(c.text);
  return len >= c.numLength && c.selStart >= c.numLength;
}

AutoTabDecision dateEditDecision(const AutoTabFacts& c, const AutoTabOptions& o) {
  // Ten characters is the length of a full date such as 01/31/2024, with the caret behind the last
  // digit. This comes before the tag test, so the tag blocks only the expansion of short years.
  if (c.hasDate && c.selStart == 10 && c.selLength == 0) return {true, std::nullopt};
  if (ControlTagHas(c.tag, tsNoCenturyExpansion)) return {};
  auto date = ExpandTwoDigitYear(c.text, o.dateSeparator, o.centuryDatePivotYear);
  if (!date) return {};
  return {true, date};
}

bool phoneEditComplete(const AutoTabFacts& c) {
  // Fits the form "(555) 123-4567", with digits at 1 to 3, 6 to 8 and 10 to 13. The characters
  // between the groups are not checked.
  if (length(c.text) != 14 || c.selStart != 14 || c.selLength != 0) return false;
  const std::string_view t = c.text;
  return allDigits(t.substr(1, 3)) && allDigits(t.substr(6, 3)) && allDigits(t.substr(10, 4));
}

bool maskedEditComplete(const AutoTabFacts& c) {
  std::string_view mask = c.editMask;
  // Only the part before the first ';' describes positions. A mask without one is used whole.
  mask = mask.substr(0, mask.find(';'));
  int expected = 0;
  for (char ch : mask) {
    // A backslash takes up no position in the text: 99\-99 counts as 5.
    if (ch != '\\') ++expected;
  }
  // A blank or '_' in the text means that a position is still unfilled.
  return c.selStart == expected && c.selLength == 0 && c.text.find_first_of(" _") == std::string::npos;
}

}  // namespace

AutoTabOptions AutoTabOptionsFrom(const Core& core) {
  AutoTabOptions o;
  o.autoTabInForms = core.settings.AutoTabInForms;
  o.centuryDatePivotYear = core.settings.CenturyDatePivotYear;
  return o;
}

bool IsValidCalendarDate(const CalendarDate& d) {
  // The month range must be checked first, because the month indexes kDays below.
  if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year and 1900 is not, so February 29 is valid only in the first.
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  const int days = d.month == 2 && leap ? 29 : kDays[d.month - 1];
  return d.day <= days;
}

std::optional<CalendarDate> ExpandTwoDigitYear(const std::string& text, char separator, int pivotYear) {
  const std::string_view t = text;
  const auto first = t.find(separator);
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = t.find(separator, first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto yearText = trimBlanks(t.substr(second + 1));
  if (yearText.size() != 2) return std::nullopt;
  const auto month = toInt(trimBlanks(t.substr(0, first)));
  const auto day = toInt(trimBlanks(t.substr(first + 1, second - first - 1)));
  const auto year = toInt(yearText);
  // "-5" also has two characters and converts, so a negative year is refused here.
  if (!month || !day || !year || *year < 0) return std::nullopt;
  // 19 and 20 may be the first half of a four-digit year still being typed.
  if (*year == 19 || *year == 20) return std::nullopt;
  // With a pivot of 65, 64 becomes 2064 and 65 becomes 1965.
  CalendarDate d{*year < pivotYear ? 2000 + *year : 1900 + *year, *month, *day};
  if (!IsValidCalendarDate(d)) return std::nullopt;
  return d;
}

AutoTabDecision ShouldAutoTab(const AutoTabFacts& c, const AutoTabOptions& o) {
  if (!o.autoTabInForms) return {};
  switch (c.kind) {
    case ControlKind::NumEdit:
      return {numEditComplete(c), std::nullopt};
    case ControlKind::DateEdit:
      return dateEditDecision(c, o);
    case ControlKind::PhoneEdit:
      return {phoneEditComplete(c), std::nullopt};
    case ControlKind::BoundEdit:
      // A mask replaces the length rule, because masked text can have its full length while
      // positions are still unfilled.
      if (!c.editMask.empty()) return {maskedEditComplete(c), std::nullopt};
      return {length(c.text) >= c.maxLength, std::nullopt};
    case ControlKind::PlainEdit:
      return {length(c.text) >= c.maxLength, std::nullopt};
    default:
      return {};
  }
}

}  // namespace core::forms
