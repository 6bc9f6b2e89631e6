/*
 * Checks the number conversions against expectations worked out separately from the code under
 * test. decimalText builds the wanted text from an integer with integer arithmetic, and format
 * wraps formatNumber in a string, so the random tests can compare the two character by character.
 * Fixed seeds make each run draw the same numbers, and a table of chosen cases covers narrow
 * widths, infinities and NaN.
 */
#include "platform/engine/expr/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace platform::expr::detail {
namespace {

// k / 10^d written out by integer arithmetic: the text STR must produce.
std::string decimalText(std::int64_t k, int d, int width) {
  const bool negative = k < 0;
  std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-k) : static_cast<std::uint64_t>(k);
  std::string digits = std::to_string(magnitude);
  // Zeros are added until one digit stands before the point: k = 5 with d = 2 becomes 005 and then
  // 0.05.
  if (static_cast<int>(digits.size()) <= d) digits.insert(0, d + 1 - digits.size(), '0');
  std::string text = d > 0 ? digits.substr(0, digits.size() - d) + "." + digits.substr(digits.size() - d)
                           : digits;
  if (negative && magnitude != 0) text.insert(0, "-");
  // width must be at least the text's length, as the subtraction is unsigned.
  return std::string(width - text.size(), ' ') + text;
}

std::string format(double v, int width, int decimals) {
  // The filler shows up in a comparison if formatNumber leaves a position unwritten.
  std::string out(width, '?');
  formatNumber(v, width, decimals, out.data());
  return out;
}

TEST(ExprNumberFormat, ExactDecimalsComeBackDigitForDigit) {
  std::mt19937_64 random(20240315);
  // Varying the limit gives short and long numbers alike; k stays below 1e14, within the 15 digits
  // the conversion keeps.
  const std::int64_t scales[] = {1, 10, 100, 1000, 100000, 10000000000LL, 100000000000000LL};
  for (int i = 0; i < 20000; ++i) {
    const int d = static_cast<int>(random() % 7);
    const std::int64_t limit = scales[random() % 7];
    std::int64_t k = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(limit));
    if (random() % 2) k = -k;
    const double value = static_cast<double>(k) / std::pow(10.0, d);
    ASSERT_EQ(format(value, 24, d), decimalText(k, d, 24)) << k << "e-" << d;
  }
}

// Whole numbers at every width and count of decimals: the most decimals
// that fit, else stars.
TEST(ExprNumberFormat, WholeNumbersTakeTheDecimalsThatFit) {
  const std::int64_t values[] = {0, 1, -1, 7, -42, 999, 1000, 123456789, -99999999999999LL, 999999999999999LL};
  for (const std::int64_t k : values)
    for (int width = 1; width <= 20; ++width)
      for (int decimals = 0; decimals <= 4; ++decimals) {
        std::string want(width, '*');
        // For -42 at width 5 and four decimals, the loop passes over -42.0000, -42.000 and -42.00
        // and settles on -42.0.
        for (int dec = std::min(decimals, width - 1); dec >= 0; --dec) {
          const std::string trimmed = std::to_string(k) + (dec > 0 ? "." + std::string(dec, '0') : "");
          if (static_cast<int>(trimmed.size()) > width) continue;
          want = std::string(width - trimmed.size(), ' ') + trimmed;
          break;
        }
        ASSERT_EQ(format(static_cast<double>(k), width, decimals), want) << k << " " << width << "," << decimals;
      }
  // An integer cannot hold negative zero, so it is checked apart; no minus is printed.
  EXPECT_EQ(format(-0.0, 3, 1), "0.0");
}

TEST(ExprNumberFormat, TiesRoundAwayFromZero) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 5000; ++i) {
    const int d = static_cast<int>(random() % 4);
    const std::int64_t k = static_cast<std::int64_t>(random() % 1000000);
    // (k + 0.5) / 10^d, written with one more decimal ending in 5.
    const double value = static_cast<double>(k * 10 + 5) / std::pow(10.0, d + 1);
    // With k = 100 and d = 2 the value is 1.005 and the wanted text 1.01.
    ASSERT_EQ(format(value, 20, d), decimalText(k + 1, d, 20)) << value;
    ASSERT_EQ(format(-value, 20, d), decimalText(-(k + 1), d, 20)) << -value;
    ASSERT_DOUBLE_EQ(roundDecimal(value, d), static_cast<double>(k + 1) / std::pow(10.0, d));
  }
}

TEST(ExprNumberFormat, NarrowWidthsAndNonFiniteValues) {
  struct Case {
    double value;
    int width;
    int decimals;
    const char* text;
  } cases[] = {
      {0.05, 5, 2, " 0.05"},    {0.004, 5, 2, " 0.00"},  {0.005, 5, 2, " 0.01"},
      {9.99, 3, 2, " 10"},      {9.99, 2, 2, "10"},      {99.5, 2, 0, "**"},
      {-0.5, 2, 0, "-1"},       {-0.4, 2, 0, " 0"},      {1e15, 16, 0, "1000000000000000"},
      {1e-300, 4, 2, "0.00"},   {NAN, 3, 0, "***"},      {INFINITY, 3, 0, "***"},
      {-INFINITY, 4, 1, "****"}, {1e305, 5, 0, "*****"}, {5, 1, 15, "5"},
  };
  // 9.99 at width 3 is too long as 9.99 and as 10.0 but fits as 10, while 99.5 at width 2 rounds
  // to 100 and gives stars.
  for (const auto& c : cases) EXPECT_EQ(format(c.value, c.width, c.decimals), c.text) << c.value;
}

TEST(ExprNumberFormat, ClampsInsteadOfOverflowing) {
  EXPECT_EQ(clampToInt(NAN, 0, 10), 0);
  EXPECT_EQ(clampToInt(1e300, 0, 10), 10);
  EXPECT_EQ(clampToInt(-1e300, -5, 10), -5);
  EXPECT_EQ(clampToInt(3.9, 0, 10), 3);
}

}  // namespace
}  // namespace platform::expr::detail
