/*
 * Checks the day-count conversions and the text readers against fixed dates, times and serials.
 * Tables of cases drive the loops, and single checks cover the limits and the exceptions. The
 * first four tests call the conversions directly, while the two text tests pin the clock first,
 * because reading a date from text fetches the current year.
 */
#include "platform/delphi/date_time.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/delphi/clock.h"
#include "platform/delphi/errors.h"

namespace platform::delphi {
namespace {

TEST(DelphiDateTime, EncodeDecodeRoundTrips) {
    struct Case {
        int year, month, day;
        double serial;
    };
    // Whole days are exact in a double, so equality needs no tolerance. Serial 61 for 1 March 1900
    // is 1 January at 2 plus 31 and 28 days, so 1900 must have no leap day.
    const Case cases[] = {
        {1899, 12, 30, 0},      {1899, 12, 31, 1},      {1899, 12, 29, -1},     {1900, 1, 1, 2},
        {1900, 3, 1, 61},       {1970, 1, 1, 25569},    {2000, 2, 29, 36585},   {2000, 3, 1, 36586},
        {2024, 2, 29, 45351},   {2026, 12, 15, 46371},  {1, 1, 1, -693593},     {9999, 12, 31, 2958465},
        {1600, 2, 29, -109512}, {1800, 1, 1, -36522},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.serial) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(DecodeDate(c.serial), (DateParts{c.year, c.month, c.day})) << c.serial;
    }
    // Every day of a span that crosses leap and century years survives the round trip.
    double first = EncodeDate(1895, 1, 1), last = EncodeDate(2105, 12, 31);
    // Starts a day before the span so the first step has a neighbour to compare with.
    DateParts previous = DecodeDate(first - 1);
    for (double d = first; d <= last; ++d) {
        DateParts p = DecodeDate(d);
        ASSERT_EQ(EncodeDate(p.year, p.month, p.day), d);
        // Encoding and decoding could agree on a wrong calendar, so each day must also follow the
        // one before it, either within the month or from its last day to a first.
        bool nextDay = p.day == previous.day + 1 && p.month == previous.month;
        bool nextMonth = p.day == 1 && previous.day == DaysInMonth(previous.year, previous.month);
        ASSERT_TRUE(nextDay || nextMonth) << d;
        previous = p;
    }
}

TEST(DelphiDateTime, ValidityRules) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2024, 4), 30);
    EXPECT_EQ(DaysInMonth(2024, 13), 0);
    struct Bad {
        int year, month, day;
    };
    // Each entry breaks one rule: a missing leap day, the century rule, a 30-day month, then
    // month, day and year just outside their limits.
    for (Bad b : {Bad{2023, 2, 29}, Bad{1900, 2, 29}, Bad{2024, 4, 31}, Bad{2024, 0, 1}, Bad{2024, 13, 1},
                  Bad{2024, 1, 0}, Bad{0, 1, 1}, Bad{10000, 1, 1}}) {
        EXPECT_FALSE(TryEncodeDate(b.year, b.month, b.day).has_value()) << b.year << "-" << b.month << "-" << b.day;
    }
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_FALSE(TryDecodeDate(2958466).has_value());
    EXPECT_FALSE(TryDecodeDate(std::nan("")).has_value());
    EXPECT_THROW(DecodeDate(1e12), EConvertError);
}

TEST(DelphiDateTime, TimesAndTheNegativeDateRule) {
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0).has_value());
    EXPECT_FALSE(TryEncodeTime(1, 60, 0, 0).has_value());
    EXPECT_FALSE(TryEncodeTime(1, 0, 0, 1000).has_value());
    EXPECT_EQ(DecodeTime(EncodeTime(23, 59, 59, 999)), (TimeParts{23, 59, 59, 999}));
    // Adding 45,000 days costs the fraction its lowest bits, but they are worth under a
    // microsecond, and rounding to the millisecond restores the time.
    EXPECT_EQ(DecodeTime(EncodeTime(13, 45, 30, 250) + 45000), (TimeParts{13, 45, 30, 250}));

    // 29 December 1899, 06:00: the day counts back, the time forward.
    double early = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
    EXPECT_EQ(early, -1.25);
    EXPECT_EQ(DecodeDate(early), (DateParts{1899, 12, 29}));
    EXPECT_EQ(DecodeTime(early), (TimeParts{6, 0, 0, 0}));

    // A time a hair before midnight rounds into the next day, dates included.
    auto parts = TryDecodeDateTime(EncodeDate(2024, 2, 28) + 0.9999999999);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->date, (DateParts{2024, 2, 29}));
    EXPECT_EQ(parts->time, TimeParts{});
    EXPECT_EQ(DateOf(EncodeDate(2024, 5, 6) + 0.75), EncodeDate(2024, 5, 6));
    EXPECT_EQ(TimeOf(EncodeDate(2024, 5, 6) + 0.75), 0.75);
}

TEST(DelphiDateTime, DayOfWeekAndIncMonth) {
    EXPECT_EQ(DayOfWeek(0), 7);                          // Saturday 30 December 1899
    EXPECT_EQ(DayOfWeek(1), 1);                          // Sunday
    EXPECT_EQ(DayOfWeek(-1.25), 6);                      // Friday 29 December 1899
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 15)), 3);   // Tuesday
    EXPECT_EQ(DayOfWeek(EncodeDate(2000, 1, 1) + 0.9), 7);

    struct Case {
        DateParts from;
        int months;
        DateParts expected;
    };
    // Covers the cut to a shorter month in both directions, year changes, and a leap day moved to
    // a common year.
    const Case cases[] = {
        {{2024, 1, 31}, 1, {2024, 2, 29}},  {{2023, 1, 31}, 1, {2023, 2, 28}},   {{2024, 3, 31}, -1, {2024, 2, 29}},
        {{2024, 12, 15}, 1, {2025, 1, 15}}, {{2024, 1, 15}, -1, {2023, 12, 15}}, {{2024, 2, 29}, 12, {2025, 2, 28}},
        {{2024, 5, 31}, -17, {2022, 12, 31}}, {{2024, 5, 10}, 0, {2024, 5, 10}},
    };
    for (const Case& c : cases) {
        double from = EncodeDate(c.from.year, c.from.month, c.from.day) + 0.5;
        double to = IncMonth(from, c.months);
        EXPECT_EQ(DecodeDate(to), c.expected) << c.from.year << "-" << c.from.month << "-" << c.from.day << " + "
                                              << c.months;
        EXPECT_EQ(TimeOf(to), 0.5);
    }
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST(DelphiStrToDate, LenientReadingAndCenturyWindow) {
    // With the year pinned to 2026, 7/4 has a fixed answer, and the pair 1/1/76 and 1/1/75 holds
    // only with a default century window of 50, whose pivot is 1976.
    ScopedFixedClock clock(EncodeDate(2026, 12, 15) + 0.5);
    struct Case {
        const char* text;
        DateParts expected;
    };
    const Case cases[] = {
        {"12/15/2026", {2026, 12, 15}}, {"1/2/2024", {2024, 1, 2}},   {"01/02/2024", {2024, 1, 2}},
        {" 3 / 4 / 2024 ", {2024, 3, 4}}, {"2/29/2024", {2024, 2, 29}}, {"7/4", {2026, 7, 4}},
        {"1/1/76", {1976, 1, 1}},       {"1/1/75", {2075, 1, 1}},     {"1/1/00", {2000, 1, 1}},
        {"1/1/5", {2005, 1, 1}},        {"1/1/0099", {99, 1, 1}},     {"12/31/9999", {9999, 12, 31}},
    };
    for (const Case& c : cases) {
        auto value = TryStrToDate(c.text);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(DecodeDate(*value), c.expected) << c.text;
        EXPECT_EQ(*value, std::trunc(*value)) << c.text;
    }
    // These fail at different points: 12 lacks a separator, 123/1/2024 has too long a first part,
    // 1/1/20245 a fifth year digit, and 12/15/2026 10:00 has text left after a complete date.
    for (const char* bad : {"", "12", "12/", "2/30/2024", "2/29/2023", "13/1/2024", "0/1/2024", "1/1/2024x",
                            "1-1-2024", "123/1/2024", "1/1/20245", "1//2024", "a/b/c", "12/15/2026 10:00"}) {
        EXPECT_FALSE(TryStrToDate(bad).has_value()) << bad;
    }
    // Caught by hand because EXPECT_THROW checks only the type, not the message.
    try {
        StrToDate("2/30/2024");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'2/30/2024' is not a valid date");
    }

    FormatSettings window;
    // A window of 0 switches the pivot off, so two digits stay in the current century, even 99.
    window.TwoDigitYearCenturyWindow = 0;
    EXPECT_EQ(DecodeDate(StrToDate("1/1/75", window)).year, 2075);
    EXPECT_EQ(DecodeDate(StrToDate("1/1/99", window)).year, 2099);
    FormatSettings european;
    european.ShortDateFormat = "dd.MM.yyyy";
    european.DateSeparator = '.';
    EXPECT_EQ(DecodeDate(StrToDate("15.12.2026", european)), (DateParts{2026, 12, 15}));
    FormatSettings iso;
    iso.ShortDateFormat = "yyyy-mm-dd";
    iso.DateSeparator = '-';
    EXPECT_EQ(DecodeDate(StrToDate("2026-12-5", iso)), (DateParts{2026, 12, 5}));
    EXPECT_EQ(ExpandTwoDigitYear(14, 2026, 50), 2014);
    // The pivot is 2010 - 65 = 1945, so 50 stays in 1950 and 44, one year before it, moves to
    // 2044.
    EXPECT_EQ(ExpandTwoDigitYear(50, 2010, 65), 1950);
    EXPECT_EQ(ExpandTwoDigitYear(44, 2010, 65), 2044);
}

TEST(DelphiStrToTime, TimesAndDateTimes) {
    // The clock matters here for the date readings, which fetch the current year even when one is
    // typed.
    ScopedFixedClock clock(EncodeDate(2026, 12, 15));
    struct Case {
        const char* text;
        TimeParts expected;
    };
    const Case cases[] = {
        {"10:30", {10, 30, 0, 0}},        {"23:59:59", {23, 59, 59, 0}}, {"1:02:03.5", {1, 2, 3, 500}},
        {"12:00 AM", {0, 0, 0, 0}},       {"12:15 pm", {12, 15, 0, 0}},   {"3 PM", {15, 0, 0, 0}},
        {"  7:05:09 am ", {7, 5, 9, 0}},
    };
    for (const Case& c : cases) {
        auto value = TryStrToTime(c.text);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(DecodeTime(*value), c.expected) << c.text;
    }
    // 24:00 fails the range check of TryEncodeTime, 13:00 PM and 0:30 AM the 12-hour limits, and
    // 10:30: the demand for digits after a separator.
    for (const char* bad : {"", "10", "24:00", "10:60", "13:00 PM", "0:30 AM", "10:30:", "10:30 XM"}) {
        EXPECT_FALSE(TryStrToTime(bad).has_value()) << bad;
    }
    double both = StrToDateTime("12/15/2026 1:30:00 PM");
    EXPECT_EQ(DecodeDate(both), (DateParts{2026, 12, 15}));
    EXPECT_EQ(DecodeTime(both), (TimeParts{13, 30, 0, 0}));
    EXPECT_EQ(StrToDateTime("6/1/2024"), EncodeDate(2024, 6, 1));
    // The date scan stops at the colon, and the text is then read again as a time.
    EXPECT_EQ(StrToDateTime("18:00"), 0.75);
    EXPECT_THROW(StrToDateTime("6/1/2024 garbage"), EConvertError);
}

}  // namespace
}  // namespace platform::delphi
