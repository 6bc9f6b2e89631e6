#include <gtest/gtest.h>

#include <string>

#include "common/legacy_text.h"
#include "common/npi_check.h"

namespace {

using namespace common;

TEST(CommonNpiCheck, CheckDigitsTestNumbersAndShapes) {
  struct Case {
    const char* npi;
    bool valid;
  } cases[] = {
      {"1234567893", true},       {"1245319599", true},      {"1003000126", true},
      {"1000000004", true},       {"1234567893  ", true},    // trailing blanks are dropped
      {"1234567890", false},      {"1245319590", false},     {"1003000127", false},
      // Fifteen digits with the prefix are checked as they stand (no added 24).
      {"808401234567893", true},  {"808401234567890", false}, {"123451234567893", false},
      // The test numbers.
      {"9999999980", true},       {"9999999981", false},      {"9999999991", true},
      {"9999999994", true},       {"9999999998", true},       {"9999999990", false},
      {"9999999999", false},      {"9999999995", true},       // that one passes the check itself
      // Shapes.
      {"", false},                {"    ", false},            {" 1234567893", false},
      {"123456789", false},       {"12345678931", false},     {"12345A7893", false},
      {"1234-67893", false},      {"80840123456789", false},  {"8084012345678930", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidNPI(c.npi), c.valid) << '"' << c.npi << '"';
}

TEST(CommonLegacyText, DecodesValuesStoredInTheOldForm) {
  // The old form of "ABC": every code shifted, the order reversed.
  EXPECT_EQ(LegacyShiftAndReverseSeekKey("ABC"), "FED");
  EXPECT_EQ(DecodeShiftAndReverseText("FED"), "ABC");
  // Stored in a fixed-width field: the padding is not part of the value.
  EXPECT_EQ(DecodeShiftAndReverseText("FED       "), "ABC");
  EXPECT_EQ(DecodeShiftAndReverseText(""), "");
  EXPECT_EQ(DecodeShiftAndReverseText("     "), "");

  const std::string samples[] = {
      "SMITHJ", "pass word", "  padded  ", "Zz9~!", std::string("\xff\xfe\xfd\xe9", 4), "a",
  };
  for (const auto& plain : samples) {
    const std::string stored = LegacyShiftAndReverseSeekKey(plain);
    std::string trimmed = plain;
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    EXPECT_EQ(DecodeShiftAndReverseText(stored), trimmed) << plain;
    EXPECT_EQ(DecodeShiftAndReverseText(stored + "   "), trimmed) << plain;
    EXPECT_NE(stored, trimmed) << plain;
    EXPECT_TRUE(MatchesShiftAndReverseText(stored, plain)) << plain;
    EXPECT_FALSE(MatchesShiftAndReverseText(stored, plain + "x")) << plain;
    EXPECT_FALSE(MatchesShiftAndReverseText(trimmed, plain)) << plain;  // plain text is not the old form
  }
}

}  // namespace
