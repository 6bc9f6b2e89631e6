#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/mdx/mdx.h"

namespace {

using namespace platform::mdx;

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  s.resize(kNumericKeyLength, '\0');
  return s;
}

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
  for (const auto& [text, value] : cases) {
    std::string fromText;
    ASSERT_TRUE(encodeNumericKeyText(text, fromText)) << text;
    EXPECT_EQ(fromText, encodeNumericKey(value)) << text;
    EXPECT_DOUBLE_EQ(decodeNumericKey(fromText), value) << text;
  }
  std::string out = "untouched";
  for (const char* bad : {"abc", "1.2.3", "-", "1e", "12x"}) {
    EXPECT_FALSE(encodeNumericKeyText(bad, out)) << bad;
    EXPECT_EQ(out, "untouched");
  }
}

TEST(MdxNumericKey, ComparisonOrdersByValue) {
  std::vector<double> values = {-1e12, -123456.789, -100, -99.99, -1, -0.5, -0.001, 0,
                                0.001, 0.01,        0.5,  1,      9.99, 10, 100, 123456.789, 1e12};
  for (std::size_t i = 0; i < values.size(); ++i)
    for (std::size_t j = 0; j < values.size(); ++j) {
      const int c = compareKeys(KeyType::numeric, encodeNumericKey(values[i]), encodeNumericKey(values[j]));
      EXPECT_EQ(c, (i > j) - (i < j)) << values[i] << " vs " << values[j];
    }
}

TEST(MdxDateKey, RoundTripAndOrder) {
  const double days[] = {0, 2415021, 2451545, 2460000.0};
  for (double d : days) EXPECT_EQ(decodeDateKey(encodeDateKey(d)), d);
  EXPECT_LT(compareKeys(KeyType::date, encodeDateKey(0), encodeDateKey(2451545)), 0);
  EXPECT_GT(compareKeys(KeyType::date, encodeDateKey(2451546), encodeDateKey(2451545)), 0);
  EXPECT_EQ(encodeDateKey(2451545).size(), 8u);
}

TEST(MdxCharacterKey, PaddedAndCut) {
  EXPECT_EQ(encodeCharacterKey("AB", 5), "AB   ");
  EXPECT_EQ(encodeCharacterKey("ABCDEFG", 3), "ABC");
  EXPECT_LT(compareKeys(KeyType::character, "AB   ", "ABC  "), 0);
  // Bytes compare unsigned: Windows-1252 letters above 0x7F sort after ASCII.
  EXPECT_GT(compareKeys(KeyType::character, "\xC9", "Z"), 0);
}

}  // namespace
