/*
 * Pins the key encodings from three sides: exact bytes, agreement between the text and double
 * encoders, and the order compareKeys gives. The byte tables fix the stored layout, so that the
 * encoders cannot drift together unnoticed. The order tests take lists written in ascending order
 * and compare each pair both ways, which makes the sign of the index difference the expected
 * answer. Everything works on keys in memory, with no index file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/mdx/mdx.h"

namespace {

using namespace platform::mdx;

// Lists only the leading bytes; the rest of the 12 are filled with zeros, as packDigits leaves
// them.
std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  s.resize(kNumericKeyLength, '\0');
  return s;
}

// For -12.5 the digits are 125 with two before the point: 52 + 2 = 0x36, then (3 << 2) | 1 with
// 0x80 for the sign = 0x8D, then 12 50. For 100 only the digit 1 is packed, but the count is
// raised to 3, giving 0x0D.
TEST(MdxNumericKey, ByteLayoutOfKnownValues) {
  struct Case {
    double value;
    std::string key;
  };
  const std::vector<Case> cases = {
      {0.0, bytes({0x34, 0x01})},
      {1.0, bytes({0x35, 0x05, 0x10})},
      {-1.0, bytes({0x35, 0x85, 0x10})},
      {100.0, bytes({0x37, 0x0D, 0x10})},  // integer zeros count as digits
      {123.45, bytes({0x37, 0x15, 0x12, 0x34, 0x50})},
      {0.5, bytes({0x34, 0x05, 0x50})},
      {0.001, bytes({0x32, 0x05, 0x10})},
      {-12.5, bytes({0x36, 0x8D, 0x12, 0x50})},
  };
  for (const auto& c : cases) EXPECT_EQ(encodeNumericKey(c.value), c.key) << c.value;
}

TEST(MdxNumericKey, TextAndDoubleAgreeAndDecode) {
  const std::vector<std::pair<std::string, double>> cases = {
      {"0", 0.0},          {"  -0.00", 0.0},   {"5.00", 5.0},        {" 5", 5.0},
      {"-123.45", -123.45}, {"0.001", 0.001},   {"1E3", 1000.0},      {"1234567.891", 1234567.891},
      {"-0.5", -0.5},      {"", 0.0},          {"99999999999999", 99999999999999.0},
  };
  // "-0.00" must give the plain zero key: the sign is dropped when no significant digit was met,
  // otherwise two different keys would stand for zero.
  for (const auto& [text, value] : cases) {
    std::string fromText;
    ASSERT_TRUE(encodeNumericKeyText(text, fromText)) << text;
    EXPECT_EQ(fromText, encodeNumericKey(value)) << text;
    EXPECT_DOUBLE_EQ(decodeNumericKey(fromText), value) << text;
  }
  // The output is written only after the whole text has parsed, so a caller's old key survives a
  // refusal.
  std::string out = "untouched";
  for (const char* bad : {"abc", "1.2.3", "-", "1e", "12x"}) {
    EXPECT_FALSE(encodeNumericKeyText(bad, out)) << bad;
    EXPECT_EQ(out, "untouched");
  }
}

// Text past what a key holds: trailing zeros go before the cut to 20
// digits, so the count keeps zeros the cut left; leading zeros after the
// point move the exponent; a value too small for the exponent is zero.
TEST(MdxNumericKey, ByteLayoutOfTextPastTheKeysDigits) {
  // In the first case the last 1 is digit 21, so 20 digits stay and the count byte is (20 << 2) |
  // 1 = 0x51. The second packs 19 digits but counts all 24 before the point, giving 0x61. For
  // 1e-60 the exponent byte would be 52 - 59, below zero, so the zero key results.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1.00000000000000000001", bytes({0x35, 0x51, 0x10})},
      {"123456789012345678900000",
       bytes({0x4C, 0x61, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x78, 0x90})},
      {"-00.00100", bytes({0x32, 0x85, 0x10})},
      {"1e-60", bytes({0x34, 0x01})},
  };
  for (const auto& [text, key] : cases) {
    std::string out;
    ASSERT_TRUE(encodeNumericKeyText(text, out)) << text;
    EXPECT_EQ(out, key) << text;
  }
}

TEST(MdxNumericKey, ComparisonOrdersByValue) {
  // Must stay ascending and without repeats, since the expected sign comes from the positions
  // alone.
  std::vector<double> values = {-1e12, -123456.789, -100, -99.99, -1, -0.5, -0.001, 0,
                                0.001, 0.01,        0.5,  1,      9.99, 10, 100, 123456.789, 1e12};
  for (std::size_t i = 0; i < values.size(); ++i)
    for (std::size_t j = 0; j < values.size(); ++j) {
      const int c = compareKeys(KeyType::numeric, encodeNumericKey(values[i]), encodeNumericKey(values[j]));
      EXPECT_EQ(c, (i > j) - (i < j)) << values[i] << " vs " << values[j];
    }
}

TEST(MdxNumericKey, WholeNumbersAgreeWithTheirText) {
  std::vector<long long> values = {1, 7, 10, 42, 99, 100, 101, 2500, 1000000, 123456789, 2147483647,
                                   9999999999, 10000000000, 314159265358979, 999999999999999};
  // Powers of ten and their neighbours below sit where the digit count changes, and trailing zeros
  // must be stripped yet counted. All stay under 10^15, so they take the encoder's integer path.
  for (long long p = 10; p <= 100000000000000LL; p *= 10) values.push_back(p), values.push_back(p - 1);
  for (long long v : values)
    for (long long signedValue : {v, -v}) {
      std::string fromText;
      ASSERT_TRUE(encodeNumericKeyText(std::to_string(signedValue), fromText)) << signedValue;
      EXPECT_EQ(encodeNumericKey(static_cast<double>(signedValue)), fromText) << signedValue;
    }
  // At 10^15 and above, and with a fraction, the general path rounds to 15 digits.
  for (double v : {1e15, 1234567890123456.0, 2.5, -7.25}) {
    std::string fromText;
    char text[64];
    std::snprintf(text, sizeof text, "%.14e", v);
    ASSERT_TRUE(encodeNumericKeyText(text, fromText));
    EXPECT_EQ(encodeNumericKey(v), fromText) << v;
  }
}

// The keys come from text because a double cannot hold these digits: 12345678901234567 and
// 12345678901234568 are the same double, yet their keys must differ.
TEST(MdxNumericKey, DigitsPastTheSixteenthStillOrder) {
  const char* texts[] = {"-12345678901234567891", "-12345678901234567890", "12345678901234567",
                         "12345678901234568",     "12345678901234568001", "12345678901234568002"};
  std::vector<std::string> keys;
  for (const char* t : texts) {
    keys.emplace_back();
    ASSERT_TRUE(encodeNumericKeyText(t, keys.back())) << t;
  }
  for (std::size_t i = 0; i < keys.size(); ++i)
    for (std::size_t j = 0; j < keys.size(); ++j)
      EXPECT_EQ(compareKeys(KeyType::numeric, keys[i], keys[j]), (i > j) - (i < j)) << texts[i] << " vs " << texts[j];
}

TEST(MdxDateKey, RoundTripAndOrder) {
  const double days[] = {0, 2415021, 2451545, 2460000.0};
  // Exact equality is right here, as the key is the double's own bytes and nothing is rounded.
  for (double d : days) EXPECT_EQ(decodeDateKey(encodeDateKey(d)), d);
  EXPECT_LT(compareKeys(KeyType::date, encodeDateKey(0), encodeDateKey(2451545)), 0);
  EXPECT_GT(compareKeys(KeyType::date, encodeDateKey(2451546), encodeDateKey(2451545)), 0);
  EXPECT_EQ(encodeDateKey(2451545).size(), 8u);
}

TEST(MdxCharacterKey, PaddedAndCut) {
  EXPECT_EQ(encodeCharacterKey("AB", 5), "AB   ");
  EXPECT_EQ(encodeCharacterKey("ABCDEFG", 3), "ABC");
  // The padding takes part in the comparison: the blank (0x20) after AB sorts before C.
  EXPECT_LT(compareKeys(KeyType::character, "AB   ", "ABC  "), 0);
  // Bytes compare unsigned: Windows-1252 letters above 0x7F sort after ASCII.
  EXPECT_GT(compareKeys(KeyType::character, "\xC9", "Z"), 0);
}

}  // namespace
