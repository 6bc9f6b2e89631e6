/*
 * Turns calendar dates, clock times and typed text into day-count doubles and back. The calendar
 * arithmetic runs on days since 1970, and the encode and decode functions shift it to the day
 * count. Text goes through a Scanner whose position scanDate and scanTime move forward, and the
 * numbers found pass the same range checks as direct calls. The Try functions report bad input as
 * nullopt, and the throwing functions built on them raise EConvertError instead. Reading a date
 * also asks the clock for the current year.
 */
#include "platform/delphi/date_time.h"

#include <cmath>
#include <string>

#include "platform/delphi/clock.h"
#include "platform/delphi/errors.h"

namespace platform::delphi {

namespace {

// Day 0 of the day count is 25,569 days before 1 January 1970.
constexpr std::int64_t kDayZeroFrom1970 = 25569;
constexpr std::int64_t kFirstDay = -693593;  // 1 January 0001
constexpr std::int64_t kLastDay = 2958465;   // 31 December 9999

// Days since 1 January 1970 in the proleptic Gregorian calendar, counted in
// 400-year eras that start on 1 March so the leap day ends each year.
std::int64_t daysFrom1970(int year, int month, int day) {
    // January and February belong to the year that began the March before, so 29 February 2024 is
    // counted with y = 2023.
    std::int64_t y = year - (month <= 2 ? 1 : 0);
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yearOfEra = y - era * 400;
    std::int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;
    // (153 * m + 2) / 5 gives the days before each month counted from March: 0, 31, 61, 92 for
    // March, April, May, June.
    std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146,097 days, and 719,468 days lie between 1 March of year 0 and 1 January 1970.
    // For that January day era is 4 and dayOfEra 135,080, so the sum is 584,388 + 135,080 -
    // 719,468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

DateParts dateFrom1970(std::int64_t days) {
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    std::int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters only on the era's
    // final day: 146,096 - 100 + 4 - 1 = 145,999 still gives year 399, where 146,000 would give
    // 400.
    std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverse of the month formula in daysFrom1970: day 30 gives 152 / 153 = 0, March, and day 31
    // gives 157 / 153 = 1, April.
    std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    DateParts parts;
    parts.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    parts.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    parts.year = static_cast<int>(yearOfEra + era * 400 + (parts.month <= 2 ? 1 : 0));
    return parts;
}

// The limits lie a whole day outside the range because callers truncate toward zero: -693593.75 is
// still 1 January 0001, at 18:00. Infinities fail the comparisons, so a value that passes can be
// cast to an integer.
bool dayInRange(double value) {
    return !std::isnan(value) && value > static_cast<double>(kFirstDay - 1) &&
           value < static_cast<double>(kLastDay + 1);
}

TimeParts timeFromMilliseconds(std::int64_t ms) {
    TimeParts t;
    t.hour = static_cast<int>(ms / 3'600'000);
    t.minute = static_cast<int>(ms / 60'000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

// Milliseconds since midnight; may equal a whole day when the time rounds up.
std::int64_t millisecondsOfDay(double value) {
    // The absolute value lets days before day 0 measure time forward as well: -1.25 gives 0.25, or
    // 21,600,000 ms.
    double fraction = std::fabs(value - std::trunc(value));
    return std::llround(fraction * kMillisecondsPerDay);
}

[[noreturn]] void throwNotValid(std::string_view text, const char* what) {
    throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

// A cursor over typed text.
struct Scanner {
    std::string_view text;
    std::size_t pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    void skipBlanks() {
        while (pos < text.size() && text[pos] == ' ') ++pos;
    }
    bool take(char c) {
        skipBlanks();
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Up to maxDigits digits after optional blanks; digit count in `digits`.
    bool number(int& value, int& digits, int maxDigits = 4) {
        skipBlanks();
        value = 0;
        digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // A digit too many fails the whole number instead of being left for the next part, so
            // 20245 is not read as 2024 and 5.
            if (digits == maxDigits) return false;
            value = value * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        return digits > 0;
    }
    bool takeWord(std::string_view word) {
        // An empty word would match anywhere, so an empty marker string in the settings is refused
        // here.
        if (word.empty() || text.size() - pos < word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            char a = text[pos + i], b = word[i];
            if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
            if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
            if (a != b) return false;
        }
        pos += word.size();
        return true;
    }
};

enum class DateOrder { MDY, DMY, YMD };

DateOrder dateOrderOf(std::string_view format) {
    // The first m, d, y or e in either case decides, so dd.MM.yyyy means day first; a format
    // without them falls back to month first.
    for (char c : format) {
        switch (c) {
            case 'm': case 'M': return DateOrder::MDY;
            case 'd': case 'D': return DateOrder::DMY;
            case 'y': case 'Y': case 'e': case 'E': return DateOrder::YMD;
            default: break;
        }
    }
    return DateOrder::MDY;
}

// Reads a date at the scanner; leaves it after the last part.
std::optional<TDateTime> scanDate(Scanner& s, const FormatSettings& settings) {
    int n[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    if (!s.number(n[0], digits[0])) return std::nullopt;
    if (!s.take(settings.DateSeparator)) return std::nullopt;
    if (!s.number(n[1], digits[1], 2)) return std::nullopt;
    DateOrder order = dateOrderOf(settings.ShortDateFormat);
    int parts = 2;
    std::size_t beforeThird = s.pos;
    if (s.take(settings.DateSeparator)) {
        if (!s.number(n[2], digits[2], order == DateOrder::YMD ? 2 : 4)) return std::nullopt;
        parts = 3;
    } else {
        s.pos = beforeThird;
    }

    int year = 0, month = 0, day = 0, yearDigits = 4;
    int currentYear = DecodeDate(Date()).year;
    if (parts == 2) {
        year = currentYear;
        if (order == DateOrder::DMY) {
            day = n[0], month = n[1];
        } else {
            month = n[0], day = n[1];
        }
    } else {
        switch (order) {
            case DateOrder::MDY: month = n[0], day = n[1], year = n[2], yearDigits = digits[2]; break;
            case DateOrder::DMY: day = n[0], month = n[1], year = n[2], yearDigits = digits[2]; break;
            case DateOrder::YMD: year = n[0], yearDigits = digits[0], month = n[1], day = n[2]; break;
        }
        // Counts typed digits, not the value: 99 goes through the century window, while 0099 stays
        // year 99.
        if (yearDigits <= 2) year = ExpandTwoDigitYear(year, currentYear, settings.TwoDigitYearCenturyWindow);
    }
    // Rejects a long first part that is not a year. A value check alone would accept 0012/1/2024
    // as month 12.
    if (digits[0] > 2 && !(order == DateOrder::YMD && parts == 3)) return std::nullopt;
    return TryEncodeDate(year, month, day);
}

bool takeMarker(Scanner& s, const FormatSettings& settings, bool& pm) {
    s.skipBlanks();
    // Longer words come before the single letter: taking A from AM would leave an M that the
    // end-of-text check rejects. pm is left alone when no marker is found.
    if (s.takeWord(settings.TimeAMString) || s.takeWord("AM") || s.takeWord("A")) {
        pm = false;
        return true;
    }
    if (s.takeWord(settings.TimePMString) || s.takeWord("PM") || s.takeWord("P")) {
        pm = true;
        return true;
    }
    return false;
}

std::optional<TDateTime> scanTime(Scanner& s, const FormatSettings& settings) {
    bool pm = false;
    bool marker = takeMarker(s, settings, pm);
    int hour = 0, minute = 0, second = 0, ms = 0, digits = 0;
    if (!s.number(hour, digits, 2)) return std::nullopt;
    bool haveMinutes = false;
    if (s.take(settings.TimeSeparator)) {
        if (!s.number(minute, digits, 2)) return std::nullopt;
        haveMinutes = true;
        if (s.take(settings.TimeSeparator)) {
            if (!s.number(second, digits, 2)) return std::nullopt;
            if (s.take(settings.DecimalSeparator)) {
                if (!s.number(ms, digits, 3)) return std::nullopt;
                // digits now counts the fraction's digits, so .5 becomes 500 and .05 becomes 50.
                for (; digits < 3; ++digits) ms *= 10;
            }
        }
    }
    if (!marker) marker = takeMarker(s, settings, pm);
    // A bare number is not a time: 10 fails, while 10:00 and 10 AM pass.
    if (!haveMinutes && !marker) return std::nullopt;
    if (marker) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // Twelve becomes 0 before the PM shift, so 12 AM is hour 0, 12 PM is 12 and 3 PM is 15.
        if (hour == 12) hour = 0;
        if (pm) hour += 12;
    }
    return TryEncodeTime(hour, minute, second, ms);
}

}  // namespace

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A bad month needs no test of its own: DaysInMonth returns 0 for it, and no day from 1 up fits.
bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month);
}

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
    if (!IsValidDate(year, month, day)) return std::nullopt;
    return static_cast<TDateTime>(daysFrom1970(year, month, day) + kDayZeroFrom1970);
}

TDateTime EncodeDate(int year, int month, int day) {
    auto value = TryEncodeDate(year, month, day);
    if (!value) {
        throw EConvertError("Invalid date: year " + std::to_string(year) + ", month " + std::to_string(month) +
                            ", day " + std::to_string(day));
    }
    return *value;
}

std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999) {
        return std::nullopt;
    }
    double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
    return ms / kMillisecondsPerDay;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    auto value = TryEncodeTime(hour, minute, second, millisecond);
    if (!value) {
        throw EConvertError("Invalid time: " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                            std::to_string(second) + "." + std::to_string(millisecond));
    }
    return *value;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    // date is expected to be a whole day and time a fraction from 0 up to 1. For day -1 at 06:00
    // the result is -1.25; adding would give -0.75, which truncates to day 0.
    return date < 0 ? date - time : date + time;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, millisecond));
}

std::optional<DateParts> TryDecodeDate(TDateTime value) {
    if (!dayInRange(value)) return std::nullopt;
    return dateFrom1970(static_cast<std::int64_t>(std::trunc(value)) - kDayZeroFrom1970);
}

DateParts DecodeDate(TDateTime value) {
    auto parts = TryDecodeDate(value);
    if (!parts) throw EConvertError("Invalid date value: " + std::to_string(value));
    return *parts;
}

TimeParts DecodeTime(TDateTime value) {
    if (!std::isfinite(value)) throw EConvertError("Invalid time value");
    std::int64_t ms = millisecondsOfDay(value);
    if (ms >= static_cast<std::int64_t>(kMillisecondsPerDay)) ms = 0;
    return timeFromMilliseconds(ms);
}

std::optional<DateTimeParts> TryDecodeDateTime(TDateTime value) {
    if (!dayInRange(value)) return std::nullopt;
    std::int64_t day = static_cast<std::int64_t>(std::trunc(value));
    std::int64_t ms = millisecondsOfDay(value);
    if (ms >= static_cast<std::int64_t>(kMillisecondsPerDay)) {
        // Rounded up to midnight: the next day, which lies further from day 0.
        ms = 0;
        day += value < 0 ? -1 : 1;
        // Checked again after the shift: late on 31 December 9999 the carry would reach day
        // 2958466.
        if (day < kFirstDay || day > kLastDay) return std::nullopt;
    }
    return DateTimeParts{dateFrom1970(day - kDayZeroFrom1970), timeFromMilliseconds(ms)};
}

int DayOfWeek(TDateTime value) {
    if (!dayInRange(value)) throw EConvertError("Invalid date value: " + std::to_string(value));
    std::int64_t day = static_cast<std::int64_t>(std::trunc(value));
    // C++ remainders keep the sign of a negative day, so 7 is added and the remainder taken again:
    // day -10 gives -4, then 3, and returns 4.
    return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

TDateTime IncMonth(TDateTime value, int months) {
    DateParts d = DecodeDate(value);
    // Months are counted from year 0 with January as 0. 31 May 2024 less 17 months is 24,288 + 4 -
    // 17 = 24,275, which is year 2022 with 11 left over, so December.
    std::int64_t total = static_cast<std::int64_t>(d.year) * 12 + (d.month - 1) + months;
    std::int64_t year = total >= 0 ? total / 12 : (total - 11) / 12;
    int month = static_cast<int>(total - year * 12) + 1;
    if (year < 1 || year > 9999) throw EConvertError("IncMonth leaves the years 1 to 9999");
    int y = static_cast<int>(year);
    int day = d.day;
    if (day > DaysInMonth(y, month)) day = DaysInMonth(y, month);
    return ComposeDateTime(EncodeDate(y, month, day), std::fabs(value - std::trunc(value)));
}

TDateTime DateOf(TDateTime value) {
    // Truncating, not rounding down, keeps -1.25 on day -1; rounding down would give day -2.
    return std::trunc(value);
}

TDateTime TimeOf(TDateTime value) {
    return std::fabs(value - std::trunc(value));
}

int ExpandTwoDigitYear(int twoDigitYear, int currentYear, int centuryWindow) {
    if (centuryWindow <= 0) return currentYear / 100 * 100 + twoDigitYear;
    // pivot is the first of the 100 years a two-digit year can mean. With 2026 and a window of 50
    // it is 1976: 76 stays 1976, while 75 gives 1975, which lies before the pivot and becomes
    // 2075.
    int pivot = currentYear - centuryWindow;
    int year = pivot / 100 * 100 + twoDigitYear;
    if (year < pivot) year += 100;
    return year;
}

std::optional<TDateTime> TryStrToDate(std::string_view text, const FormatSettings& settings) {
    Scanner s{text};
    auto date = scanDate(s, settings);
    s.skipBlanks();
    if (!date || !s.atEnd()) return std::nullopt;
    return date;
}

TDateTime StrToDate(std::string_view text, const FormatSettings& settings) {
    auto date = TryStrToDate(text, settings);
    if (!date) throwNotValid(text, "date");
    return *date;
}

std::optional<TDateTime> TryStrToTime(std::string_view text, const FormatSettings& settings) {
    Scanner s{text};
    auto time = scanTime(s, settings);
    s.skipBlanks();
    if (!time || !s.atEnd()) return std::nullopt;
    return time;
}

TDateTime StrToTime(std::string_view text, const FormatSettings& settings) {
    auto time = TryStrToTime(text, settings);
    if (!time) throwNotValid(text, "time");
    return *time;
}

std::optional<TDateTime> TryStrToDateTime(std::string_view text, const FormatSettings& settings) {
    Scanner s{text};
    // A failed date scan may have moved this scanner, so the time-only attempt starts afresh from
    // text. Once a date has been read there is no such retry, and a bad time after it fails the
    // whole text.
    if (auto date = scanDate(s, settings)) {
        s.skipBlanks();
        if (s.atEnd()) return date;
        auto time = scanTime(s, settings);
        s.skipBlanks();
        if (!time || !s.atEnd()) return std::nullopt;
        return ComposeDateTime(*date, *time);
    }
    return TryStrToTime(text, settings);
}

TDateTime StrToDateTime(std::string_view text, const FormatSettings& settings) {
    auto value = TryStrToDateTime(text, settings);
    if (!value) throwNotValid(text, "date and time");
    return *value;
}

}  // namespace platform::delphi
