/*
 * Checks the date conversions against fixed day numbers, by round trip and at the edges of the
 * supported range, then replaces the clock with a fixed day. The tests do not depend on each
 * other, but the hook is process-wide state, so its test has to put the default back.
 */
#include "platform/engine/expr/dbase_date.h"

#include <gtest/gtest.h>

namespace platform::dbdate {
namespace {

// Years 1 and 9999 pin both ends of the range. " 2023010" has the right length and fails on its
// leading blank, whereas text of blanks alone is a blank date.
TEST(ExprDbaseDate, TextToDayNumber) {
  struct Case {
    const char* text;
    std::int32_t julian;
  } cases[] = {
      {"20000101", 2451545},  {"19991231", 2451544},       {"20000229", 2451604},
      {"19000228", 2415079},  {"19000301", 2415080},       // 1900 is not a leap year
      {"00010101", 1721426},  {"99991231", 5373484},       {"        ", kBlankDate},
      {"", kBlankDate},       {"20230229", kInvalidDate},  {"20231301", kInvalidDate},
      {"20230100", kInvalidDate}, {"2023010", kInvalidDate}, {"2023A101", kInvalidDate},
      {"00000101", kInvalidDate}, {" 2023010", kInvalidDate},
  };
  for (const auto& c : cases) EXPECT_EQ(julianFromText(c.text), c.julian) << c.text;
}

TEST(ExprDbaseDate, RoundTripsEveryFewDaysAcrossCenturies) {
  const std::int32_t from = julianFromYmd(1582, 1, 1);
  const std::int32_t to = julianFromYmd(2400, 12, 31);
  Ymd previous;
  ASSERT_TRUE(ymdFromJulian(from, previous));
  // Steps of 13 days try about 23,000 dates; ASSERT ends the test at the first bad one instead of
  // reporting thousands.
  for (std::int32_t day = from; day <= to; day += 13) {
    const std::string text = julianToText(day);
    ASSERT_EQ(julianFromText(text), day) << text;
    Ymd ymd;
    ASSERT_TRUE(ymdFromJulian(day, ymd));
    ASSERT_EQ(julianFromYmd(ymd.year, ymd.month, ymd.day), day);
  }
}

TEST(ExprDbaseDate, NonDatesWriteBlanks) {
  // 5373485 is the day after 31 December 9999, so it tests the upper limit exactly.
  for (std::int32_t day : {kBlankDate, kInvalidDate, 5373485, -1000}) {
    EXPECT_EQ(julianToText(day), "        ") << day;
    Ymd ymd;
    EXPECT_FALSE(ymdFromJulian(day, ymd));
    EXPECT_EQ(dayOfWeek(day), 0);
  }
}

TEST(ExprDbaseDate, CalendarRules) {
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_TRUE(isLeapYear(2024));
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_FALSE(isLeapYear(2023));
  EXPECT_EQ(daysInMonth(2024, 2), 29);
  EXPECT_EQ(daysInMonth(2023, 2), 28);
  EXPECT_EQ(daysInMonth(2023, 4), 30);
  EXPECT_EQ(daysInMonth(2023, 13), 0);
  EXPECT_EQ(dayOfWeek(julianFromText("20000101")), 7);  // Saturday
  EXPECT_EQ(dayOfWeek(julianFromText("20240107")), 1);  // Sunday
  EXPECT_EQ(dayOfWeek(julianFromText("20240108")), 2);
}

std::int32_t fixedDay() { return 2460000; }

TEST(ExprDbaseDate, TodayHookReplacesTheClock) {
  setTodayHook(&fixedDay);
  EXPECT_EQ(today(), 2460000);
  // Without this, later tests in the same process would still get day 2460000. The real clock can
  // then only be held to a wide window.
  setTodayHook(nullptr);
  const std::int32_t now = today();
  EXPECT_GT(now, julianFromYmd(2020, 1, 1));
  EXPECT_LT(now, julianFromYmd(2200, 1, 1));
}

}  // namespace
}  // namespace platform::dbdate
