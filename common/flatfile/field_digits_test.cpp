/*
 * Tests the digit helpers at their edges: the fit check around powers of ten, the two writers by
 * the exact characters they touch, and the conversion of a double to whole decimal units. The
 * writers are given buffers filled with dots, so a digit written outside its positions shows up as
 * a changed dot.
 */
#include "common/flatfile/field_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace common::flatfile {
namespace {

// Counts below 1 never fit, not even for 0, and counts from 20 up skip the power table, which ends
// at 10^19.
TEST(FlatFileDigits, ValuesFitAsManyDigitsAsTheyHave) {
  const struct {
    std::uint64_t value;
    int count;
    bool fits;
  } cases[] = {
      {0, 1, true},          {0, 0, false},         {9, 1, true},           {10, 1, false},
      {99999, 5, true},      {100000, 5, false},    {100000, 6, true},      {1, -1, false},
      {9999999999999999999ull, 19, true},           {10000000000000000000ull, 19, false},
      {UINT64_MAX, 20, true}, {UINT64_MAX, 25, true},
  };
  for (const auto& c : cases) EXPECT_EQ(DigitsFit(c.value, c.count), c.fits) << c.value << " in " << c.count;
}

TEST(FlatFileDigits, DigitsGoWhereTheFieldSaysAndNowhereElse) {
  const struct {
    std::uint64_t value;
    int width;
    const char* zeroFilled;  // the last `width` digits
    const char* before;      // the digits before the end of "........"
  } cases[] = {
      {0, 3, "000", ".......0"},          {7, 1, "7", ".......7"},
      {42, 2, "42", "......42"},          {123, 2, "23", ".....123"},
      {1234567, 5, "34567", ".1234567"},  {10000000, 8, "10000000", "10000000"},
  };
  for (const auto& c : cases) {
    // One spare dot on each side of the field. For 1234567 at width 5 the writer puts "67", then
    // "45", then the single "3", and drops the rest.
    std::string field(static_cast<std::size_t>(c.width) + 2, '.');
    PutZeroFilledDigits(field.data() + 1, c.value, c.width);
    EXPECT_EQ(field, "." + std::string(c.zeroFilled) + ".") << c.value;
    // Eight positions, so no case value may have more than eight digits.
    std::string tail(8, '.');
    PutDigitsBefore(tail.data() + tail.size(), c.value);
    EXPECT_EQ(tail, c.before) << c.value;
  }
}

// Only the whole number of units that gives the value back passes: a value
// between two units fails, whichever way the sum of its half rounds.
TEST(FlatFileDigits, ExactUnitsOfStoredAmountsOnly) {
  const struct {
    double value;
    int decimals;
    bool exact;
    long long units;
  } cases[] = {
      {12.34, 2, true, 1234},     {-12.34, 2, true, -1234},  {0.0, 2, true, 0},      {-0.0, 1, true, 0},
      {1.005, 2, false, 0},       {0.1 + 0.2, 1, false, 0},   {0.49999999999999994, 1, false, 0},
      {1e-300, 2, false, 0},      {99999999999.9999, 4, true, 999999999999999LL},
      {1e15, 1, false, 0},        {12.5, 0, false, 0},        {12.5, 5, false, 0},
  };
  for (const auto& c : cases) {
    long long units = 0;
    EXPECT_EQ(ExactDecimalUnits(c.value, c.decimals, units), c.exact) << c.value << " " << c.decimals;
    // A rejected value can still have set `units` (1.005 leaves a whole number behind), so they
    // are compared only on success.
    if (c.exact) EXPECT_EQ(units, c.units) << c.value;
  }
  long long units = 0;
  // NaN fails the range comparison and is turned away before the cast to an integer, which would
  // be undefined for it.
  EXPECT_FALSE(ExactDecimalUnits(__builtin_nan(""), 2, units));
  EXPECT_FALSE(ExactDecimalUnits(__builtin_inf(), 2, units));
}

}  // namespace
}  // namespace common::flatfile
