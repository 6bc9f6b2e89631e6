/*
 * Checks date and time text against fixed expected strings: a table of patterns applied to one
 * moment, then calendar and midnight edges, then the shortcut functions under default and custom
 * settings, and last a read back through StrToDate and StrToDateTime. The tests share no state;
 * each sets up its own input values.
 */
#include "platform/delphi/format_date_time.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/delphi/errors.h"

namespace platform::delphi {
namespace {

TEST(DelphiFormatDateTime, PatternsTheProgramUses) {
    // Friday 5 July 2024, 14:07:09.045
    const double value = EncodeDateTime(2024, 7, 5, 14, 7, 9, 45);
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // An unclosed quote runs to the end of the pattern, so "yyyy 'x" gives "2024 x". The c, t and
    // tt rows and the empty pattern depend on the default settings, whose time formats use a
    // 12-hour clock: 14:07 becomes 2:07 PM.
    const Case cases[] = {
        {"MM/dd/yyyy", "07/05/2024"},
        {"mm/dd/yyyy", "07/05/2024"},
        {"yyyymmdd", "20240705"},
        {"yymmdd", "240705"},
        {"mmddyy", "070524"},
        {"mm/dd/yy", "07/05/24"},
        {"yyyy-mm-dd", "2024-07-05"},
        {"m/d/yyyy", "7/5/2024"},
        {"hh:mm:ss", "14:07:09"},
        {"hhmmss", "140709"},
        {"hhmm", "1407"},
        {"hh:nn", "14:07"},
        {"hhnnss", "140709"},
        {"h:n:s", "14:7:9"},
        {"mm:ss", "07:09"},
        {"mm/dd/yyyy hh:mm:ss", "07/05/2024 14:07:09"},
        {"hh:nn:ss.zzz", "14:07:09.045"},
        {"s.z", "9.45"},
        {"ddd", "Fri"},
        {"dddd", "Friday"},
        {"mmm", "Jul"},
        {"mmmm", "July"},
        {"dddd, mmmm d, yyyy", "Friday, July 5, 2024"},
        {"h:nn am/pm", "2:07 pm"},
        {"h:nn AM/PM", "2:07 PM"},
        {"hh:nn a/p", "02:07 p"},
        {"h:nn ampm", "2:07 PM"},
        {"'Run at' hh:nn", "Run at 14:07"},
        {"\"mm\" mm", "mm 07"},
        {"yyyy 'x", "2024 x"},
        {"ddddd", "07/05/2024"},
        {"c", "07/05/2024 2:07:09 PM"},
        {"t", "2:07 PM"},
        {"tt", "2:07:09 PM"},
        {"", "07/05/2024 2:07:09 PM"},
        {"YYYY.MM.DD#", "2024.07.05#"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, value), c.expected) << c.pattern;
}

TEST(DelphiFormatDateTime, EdgesOfTheDayAndTheCalendar) {
    EXPECT_EQ(FormatDateTime("yyyymmdd", 0), "18991230");
    // The fraction counts forward from midnight even below zero: -1.25 is day -1, 29 December
    // 1899, plus a quarter of a day, 06:00.
    EXPECT_EQ(FormatDateTime("mm/dd/yyyy hh:nn", -1.25), "12/29/1899 06:00");
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(0, 30, 0, 0)), "12 am");
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(12, 30, 0, 0)), "12 pm");
    EXPECT_EQ(FormatDateTime("hh:nn", EncodeTime(0, 5, 0, 0)), "00:05");
    EXPECT_EQ(FormatDateTime("mm/dd/yyyy", EncodeDate(2000, 2, 29)), "02/29/2000");
    // A time that rounds to midnight shows the next day, weekday included.
    double late = EncodeDate(2024, 12, 31) + 0.99999999999;
    // The value is far less than half a millisecond short of midnight, so the carry must reach the
    // day, month, year and weekday together.
    EXPECT_EQ(FormatDateTime("dddd mm/dd/yyyy hh:nn:ss.zzz", late), "Wednesday 01/01/2025 00:00:00.000");
    // Three million days is more than 8,200 years after 1899, past year 9999.
    EXPECT_THROW(FormatDateTime("yyyy", 3e6), EConvertError);
    EXPECT_THROW(FormatDateTime("yyyy", std::nan("")), EConvertError);
}

TEST(DelphiFormatDateTime, ShortcutsAndSettings) {
    double day = EncodeDate(2026, 3, 9);
    EXPECT_EQ(DateToStr(day), "03/09/2026");
    EXPECT_EQ(DateTimeToStr(day), "03/09/2026");  // no time, no time part
    EXPECT_EQ(DateTimeToStr(day + EncodeTime(9, 5, 0, 0)), "03/09/2026 9:05:00 AM");
    EXPECT_EQ(TimeToStr(EncodeTime(21, 0, 1, 0)), "9:00:01 PM");

    FormatSettings other;
    other.DateSeparator = '.';
    other.TimeSeparator = '-';
    other.ShortDateFormat = "dd/mm/yyyy";
    other.LongTimeFormat = "hh:nn:ss";
    // The / and : inside the format strings stand for the separators, so they come out as . and -
    // here.
    EXPECT_EQ(DateTimeToStr(day + 0.5, other), "09.03.2026 12-00-00");
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", day, other), "2026.03.09");
}

TEST(DelphiFormatDateTime, RoundTripsThroughStrToDate) {
    // Steps of 37 days vary the day, month and weekday. A quarter of a day is exact in binary, so
    // the comparison can demand equality.
    for (double d = EncodeDate(1950, 1, 1); d < EncodeDate(2050, 1, 1); d += 37) {
        EXPECT_EQ(StrToDate(DateToStr(d)), d);
        EXPECT_EQ(StrToDateTime(FormatDateTime("mm/dd/yyyy hh:nn:ss", d + 0.25)), d + 0.25);
    }
}

}  // namespace
}  // namespace platform::delphi
