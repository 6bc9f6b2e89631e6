// Day-count dates (TDateTime): a double whose integer part counts days from
// 30 December 1899 (day 0, which also stands for "no date") and whose
// fraction is the time of day. Before 1899 the integer part is negative and
// the fraction still measures the time forward from midnight: -1.25 is
// 29 December 1899, 06:00.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/delphi/format_settings.h"

namespace platform::delphi {

using TDateTime = double;

constexpr double kMillisecondsPerDay = 86'400'000.0;

struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const DateParts&, const DateParts&) = default;
};

struct TimeParts {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    friend bool operator==(const TimeParts&, const TimeParts&) = default;
};

bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);  // years 1..9999

// nullopt for an invalid date.
std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
// Throws EConvertError for an invalid date.
TDateTime EncodeDate(int year, int month, int day);

// Hours 0..23, minutes and seconds 0..59, milliseconds 0..999.
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);

// A date and a time joined by the sign rule above.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);

// The calendar date of the integer part; nullopt outside years 1..9999 or NaN.
std::optional<DateParts> TryDecodeDate(TDateTime value);
// Throws EConvertError outside years 1..9999.
DateParts DecodeDate(TDateTime value);

// The time of day, rounded to the millisecond (a time that rounds up to
// midnight reads 00:00:00.000).
TimeParts DecodeTime(TDateTime value);

// Date and time decoded together: a time that rounds up to midnight moves the
// date on to the next day. nullopt outside years 1..9999.
struct DateTimeParts {
    DateParts date;
    TimeParts time;
};
std::optional<DateTimeParts> TryDecodeDateTime(TDateTime value);

// 1 = Sunday .. 7 = Saturday (day 0, 30 December 1899, was a Saturday).
int DayOfWeek(TDateTime value);

// The same day `months` months later (earlier when negative), cut back to the
// last day of a shorter month; the time of day is kept. Throws EConvertError
// when the result leaves years 1..9999.
TDateTime IncMonth(TDateTime value, int months = 1);

TDateTime DateOf(TDateTime value);  // the date part (time 00:00)
TDateTime TimeOf(TDateTime value);  // the time part (on day 0)

// Reading dates and times typed as text, leniently as the original did:
// month and day of one or two digits in the order of ShortDateFormat,
// DateSeparator between them, blanks around the parts; a year of one or two
// digits is placed by TwoDigitYearCenturyWindow; a missing year is this year.
// The current year comes from the process clock.
std::optional<TDateTime> TryStrToDate(std::string_view text,
                                      const FormatSettings& settings = DefaultFormatSettings());
// Throws EConvertError "'text' is not a valid date".
TDateTime StrToDate(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());

// "h:n[:s[.z]]" with an optional AM/PM marker ("3 PM" is also accepted).
std::optional<TDateTime> TryStrToTime(std::string_view text,
                                      const FormatSettings& settings = DefaultFormatSettings());
TDateTime StrToTime(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());

// A date, a time, or a date followed by a time.
std::optional<TDateTime> TryStrToDateTime(std::string_view text,
                                          const FormatSettings& settings = DefaultFormatSettings());
TDateTime StrToDateTime(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());

// The year a two-digit year stands for, given the current year.
int ExpandTwoDigitYear(int twoDigitYear, int currentYear, int centuryWindow);

}  // namespace platform::delphi
