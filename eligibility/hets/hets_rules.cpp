/*
 * Holds the rules of a HETS request as functions without stored state: date shifting, the period
 * window, field validation and the text form of the provider list. Building a period and
 * recognising an earlier one use the same window, computed from the date passed in, so both agree
 * on what All means. In the date arithmetic a zero stands for no date or a failed shift. Parsing
 * and formatting share one layout, three comma-separated parts closed by a bar.
 */
#include "eligibility/hets/hets_rules.h"

#include <algorithm>
#include <cctype>

#include "platform/delphi/format_date_time.h"

namespace eligibility::hets {

namespace d = platform::delphi;

// Keeps the day when the target month has it. Otherwise a forward shift stops at that month's last
// day, while a backward one goes on to the first of the next month: 31 October 2024 plus 4 gives
// 28 February 2025, and 29 February 2024 minus 12 gives 1 March 2023. An undecodable date or a
// year outside 1 to 9999 gives 0.
TDateTime ShiftDateByMonths(TDateTime date, int months) {
  if (date == 0) return 0;
  const auto parts = d::TryDecodeDate(date);
  if (!parts) return 0;
  // Counting months from zero lets one division give both parts: October 2024 plus 4 is 2024 * 12
  // + 9 + 4 = 24301, which is year 2025 with remainder 1, February.
  long long month0 = static_cast<long long>(parts->year) * 12 + (parts->month - 1) + months;
  // Integer division rounds toward zero, so negative counts are rounded down by hand; -1 becomes
  // year -1, month 12, which the range check then rejects.
  const long long year = month0 >= 0 ? month0 / 12 : -((-month0 + 11) / 12);
  const int month = static_cast<int>(month0 - year * 12) + 1;
  if (year < 1 || year > 9999) return 0;
  const int y = static_cast<int>(year);
  const int last = d::DaysInMonth(y, month);
  if (parts->day <= last) return d::TryEncodeDate(y, month, parts->day).value_or(0);
  if (months >= 0) return d::TryEncodeDate(y, month, last).value_or(0);
  // Backwards: the first day of the following month.
  if (month == 12) return y < 9999 ? d::TryEncodeDate(y + 1, 1, 1).value_or(0) : 0;
  return d::TryEncodeDate(y, month + 1, 1).value_or(0);
}

namespace {
bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}
}  // namespace

// Empty text passes, because whether a name is required is decided by the caller. The first
// character must be a letter, so a leading space fails while a trailing one is accepted.
bool IsValidHETSSubscriberName(std::string_view text) {
  if (text.empty()) return true;
  if (!isUpperLetter(text.front())) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return isUpperLetter(c) || c == ' ' || c == '\'' || c == '-' || c == '.';
  });
}

// Empty text passes here too; the validation tests for a blank number first. Spaces and dashes
// inside a number are refused.
bool IsValidHETSSubscriberID(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return isUpperLetter(c) || isDigit(c); });
}

PeriodWindow HETSPeriodWindow(TDateTime today) {
  PeriodWindow w{ShiftDateByMonths(today, -12), ShiftDateByMonths(today, 4)};
  // The window is either whole or empty, so a failure at one end can't leave a half-open range.
  if (w.from == 0 || w.thru == 0) w = {};
  return w;
}

// Only Specific uses the dates given, cut to the window. With today at 15 June 2024 the window is
// 15 June 2023 to 15 October 2024, so 1 January 2023 to 31 January 2024 becomes 15 June 2023 to 31
// January 2024. A period ending in 2022 would start after its end and comes back not ok.
RequestPeriod BuildRequestPeriod(PeriodChoice choice, TDateTime from, TDateTime thru, TDateTime today) {
  const PeriodWindow w = HETSPeriodWindow(today);
  switch (choice) {
    case PeriodChoice::Current: return {};
    case PeriodChoice::All: return {true, w.from, w.thru};
    case PeriodChoice::Specific: break;
  }
  RequestPeriod p{true, from, thru};
  if (w.from != 0) p.from = std::max(from, w.from);
  if (w.thru != 0) p.thru = std::min(thru, w.thru);
  // Clamping a period that lies wholly outside the window would send From
  // after Thru, which HETS rejects.
  if (p.from > p.thru) p.ok = false;
  return p;
}

std::string PeriodOutsideWindowText(const PeriodWindow& window) {
  return "The eligibility period lies wholly outside the period for which Medicare HETS gives eligibility "
         "information (12 months past to 4 months future: " +
         d::FormatDateTime("mm/dd/yyyy", window.from) + " to " + d::FormatDateTime("mm/dd/yyyy", window.thru) +
         "). Please specify an eligibility period that overlaps it.";
}

// Recovers the choice from the stored dates alone. The window moves with today, so an All period
// from an earlier day will usually be recognised as Specific.
PeriodChoice RecognisePeriod(TDateTime from, TDateTime thru, TDateTime today) {
  if (from == 0 && thru == 0) return PeriodChoice::Current;
  const PeriodWindow w = HETSPeriodWindow(today);
  // Compares whole days, ignoring any time fraction. An empty window never matches.
  if (w.from != 0 && static_cast<long long>(from) == static_cast<long long>(w.from) &&
      static_cast<long long>(thru) == static_cast<long long>(w.thru))
    return PeriodChoice::All;
  return PeriodChoice::Specific;
}

// Reports only the first problem found, with the field to focus, so the order of the tests decides
// what the user sees. Names and the number are tested as typed, not trimmed: lower-case letters
// fail.
HETSValidation ValidateMedicareHETSRequest(const HETSEntryValues& v) {
  auto fail = [](std::string message, HETSControl focus) { return HETSValidation{false, std::move(message), focus}; };
  if (!v.providerSelected) {
    std::string text = "You must select a provider from the dropdown list.";
    if (v.providerCount == 0) text += " Click the 'Maintain' button to add provider NPIs.";
    return fail(text, HETSControl::Provider);
  }
  if (trimmed(v.lastName).empty()) return fail("You must specify the subscriber's last name.", HETSControl::LastName);
  if (!IsValidHETSSubscriberName(v.lastName))
    return fail("The subscriber's last name contains invalid characters.", HETSControl::LastName);
  // A birth date can stand in for the first name. A first name of only spaces gets past this test
  // with a birth date, but the character check below still refuses it.
  if (trimmed(v.firstName).empty() && v.birthDate == 0)
    return fail("You must specify the subscriber's first name and/or birthdate.", HETSControl::FirstName);
  if (!IsValidHETSSubscriberName(v.firstName))
    return fail("The subscriber's first name contains invalid characters.", HETSControl::FirstName);
  if (!IsValidHETSSubscriberName(v.nameSuffix))
    return fail("The subscriber's name suffix contains invalid characters.", HETSControl::NameSuffix);
  if (trimmed(v.subscriberID).empty())
    return fail("You must specify the subscriber's Medicare identification number (HICN).", HETSControl::SubscriberID);
  if (!IsValidHETSSubscriberID(v.subscriberID))
    return fail("The subscriber's Medicare identification number (HICN) contains invalid characters.",
                HETSControl::SubscriberID);
  if (v.period == PeriodChoice::Specific) {
    if (v.from == 0 && v.thru == 0)
      return fail("You must specify the eligibility period From Date and Thru Date.", HETSControl::FromDate);
    if (v.thru == 0)
      return fail("You must specify an eligibility period Thru Date greater than or equal to the From Date.",
                  HETSControl::FromDate);
    if (v.from == 0 || v.thru < v.from)
      return fail("You must specify an eligibility period From Date less than or equal to the Thru Date.",
                  HETSControl::FromDate);
  }
  return {};
}

// Appends to the list without clearing it or looking for duplicates. An entry lacking either
// comma, an NPI or a known type is dropped and reading goes on: "123, 1p ,y|456,80|" yields just
// 123 with type 1P and psychiatric set.
void ParsePreferredHETSProviders(std::string_view text, PreferredProviderList& items) {
  while (!text.empty()) {
    const std::size_t bar = text.find('|');
    const std::string entry = upper(text.substr(0, bar));
    // The last entry needs no closing bar; without one the remaining text becomes empty and ends
    // the loop.
    text = bar == std::string_view::npos ? std::string_view{} : text.substr(bar + 1);
    const std::size_t c1 = entry.find(',');
    if (c1 == std::string::npos) continue;
    const std::string npi = trimmed(std::string_view(entry).substr(0, c1));
    const std::string rest = trimmed(std::string_view(entry).substr(c1 + 1));
    const std::size_t c2 = rest.find(',');
    if (c2 == std::string::npos) continue;
    std::string type = trimmed(std::string_view(rest).substr(0, c2));
    // Anything but a lone Y, including a missing value or extra commas, means no.
    const bool psych = trimmed(std::string_view(rest).substr(c2 + 1)) == "Y";
    if (type != "1P" && type != "80" && type != "FA") type.clear();
    if (npi.empty() || type.empty()) continue;
    items.push_back({npi, type, psych});
  }
}

PreferredProviderList ParsePreferredHETSProviders(std::string_view text) {
  PreferredProviderList items;
  ParsePreferredHETSProviders(text, items);
  return items;
}

// Ends each entry with a bar, the last one included; the parser sees no extra entry after it. An
// empty list gives an empty string.
std::string FormatPreferredHETSProviders(const PreferredProviderList& items) {
  std::string out;
  for (const TPreferredProviderInfo& p : items)
    out += p.NPI + "," + p.ProviderType + "," + (p.PsychiatricData ? "Y" : "N") + "|";
  return out;
}

std::string ProviderTypeText(std::string_view type) {
  if (type == "1P") return "Type = Provider";
  if (type == "80") return "Type = Hospital";
  if (type == "FA") return "Type = Facility";
  return {};
}

std::string PsychiatricText(bool psychiatric) { return psychiatric ? "Psychiatric = Yes" : "Psychiatric = No"; }

}  // namespace eligibility::hets
