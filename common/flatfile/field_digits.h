// Digits written straight into a field's positions, for the formatters that
// build a field's text and the records that take numbers in place: no
// string, no printf, no double round trip for a value that is exact.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace common::flatfile {

// "00" to "99", for numbers written two digits a step.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr std::uint64_t kPowersOfTen[] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull, 1000000000ull,
    10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull,
    1000000000000000ull, 10000000000000000ull, 100000000000000000ull, 1000000000000000000ull,
    10000000000000000000ull};

// Whether `value` has at most `count` digits (0 has one): a look at one
// power of ten, not a count.
[[gnu::always_inline]] inline bool DigitsFit(std::uint64_t value, int count) {
  return count >= 1 && (count >= 20 || value < kPowersOfTen[count]);
}

// The last `width` digits of `value`, zero-filled, at `at`.
inline void PutZeroFilledDigits(char* at, std::uint64_t value, int width) {
  int i = width;
  for (; i >= 2; i -= 2, value /= 100) std::memcpy(at + i - 2, kDigitPairs + 2 * (value % 100), 2);
  if (i == 1) at[0] = static_cast<char>('0' + value % 10);
}

// The digits of `value` (at least one) ending just before `end`, two a
// step; the positions before them are left as they are.
[[gnu::always_inline]] inline void PutDigitsBefore(char* end, std::uint64_t value) {
  while (value >= 100) {
    const std::uint64_t pair = value % 100;
    value /= 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * pair, 2);
  }
  if (value >= 10) {
    std::memcpy(end - 2, kDigitPairs + 2 * value, 2);
  } else {
    end[-1] = static_cast<char>('0' + value);
  }
}

// `value` as a whole number of units of its `decimals`th decimal (1 to 4)
// when it is the double nearest one with at most 15 digits (every amount a
// table stores); false for any other value. Halves away from zero as
// llround, without its call: only the whole number whose units give the
// value back passes, and that is the nearest one.
[[gnu::always_inline]] inline bool ExactDecimalUnits(double value, int decimals, long long& units) {
  static constexpr double kScales[] = {1, 10, 100, 1000, 10000};
  if (decimals < 1 || decimals > 4) return false;
  const double scale = kScales[decimals];
  const double scaled = value * scale;
  if (!(std::fabs(scaled) < 1e15)) return false;
  units = static_cast<long long>(scaled + (scaled < 0 ? -0.5 : 0.5));
  return static_cast<double>(units) / scale == value;
}

[[gnu::always_inline]] inline std::uint64_t MagnitudeOf(long long value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

}  // namespace common::flatfile
