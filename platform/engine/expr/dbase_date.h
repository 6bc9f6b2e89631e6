// Dates as the dBASE engine stores and computes them.
//
// A date is a Julian day number (1 January 2000 = 2451545). Stored text is
// "YYYYMMDD"; a blank date (all blanks or empty text) is day 0, text that is
// not a real calendar date is kInvalidDate (-1). Every function here is pure
// except today(), which asks a replaceable hook so tests can fix the day.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::dbdate {

inline constexpr std::int32_t kBlankDate = 0;
inline constexpr std::int32_t kInvalidDate = -1;

// Years 1..9999 only: the range "YYYYMMDD" can hold.
constexpr bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// 0 for a month outside 1..12.
constexpr int daysInMonth(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// kInvalidDate unless 1 <= year <= 9999 and the day exists.
constexpr std::int32_t julianFromYmd(int year, int month, int day) {
  if (year < 1 || year > 9999 || day < 1 || day > daysInMonth(year, month))
    return kInvalidDate;
  // Proleptic Gregorian calendar, integer form of the usual conversion.
  const int a = (14 - month) / 12;
  const int y = year + 4800 - a;
  const int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

struct Ymd {
  int year = 0;
  int month = 0;
  int day = 0;
};

// False (and a zero Ymd) for day numbers outside years 1..9999, which
// includes the blank and invalid values.
bool ymdFromJulian(std::int32_t julian, Ymd& out);

// "YYYYMMDD" → day number; blank → kBlankDate; anything else that is not a
// calendar date (wrong length, non-digits, 20230230) → kInvalidDate.
std::int32_t julianFromText(std::string_view yyyymmdd);

// Writes exactly 8 characters: "YYYYMMDD", or 8 blanks for a day number
// that is blank, invalid or out of range.
void julianToText(std::int32_t julian, char out[8]);
std::string julianToText(std::int32_t julian);

// 1 = Sunday … 7 = Saturday (dBASE DOW()); 0 for a non-date.
int dayOfWeek(std::int32_t julian);

// Today's day number. The default reads the local system clock; a program
// that has its own clock (and every test) installs a hook. nullptr restores
// the default. The hook is called from any thread; keep it cheap.
using TodayHook = std::int32_t (*)();
void setTodayHook(TodayHook hook);
std::int32_t today();

}  // namespace platform::dbdate
