/*
 * Runs OneLineText over a table of inputs and checks that no control character is left in the
 * results.
 */
#include "platform/charset/one_line_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OneLineText, ControlRunsBecomeOneBlankAndGoAtTheEnds) {
  // The zero-byte input needs its length of 3, or it would end at 'A'. "A\x7F" is split from "B"
  // because B is a hex digit and would join the escape.
  struct Case {
    std::string in, out;
  } const cases[] = {
      {"SMITH\nJONES", "SMITH JONES"},
      {"AUSTIN\r\nTX", "AUSTIN TX"},
      {"1EG4\tTE5MK73", "1EG4 TE5MK73"},
      {"45\r\n", "45"},
      {"\r\n45", "45"},
      {"A \r\n\t B", "A B"},
      {"A\x7F" "B", "A B"},
      {std::string("A\0B", 3), "A B"},
      {"\r\n", ""},
      {"  PLAIN  BLANKS  ", "  PLAIN  BLANKS  "},
      {"CAF\xC9\n", "CAF\xC9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::OneLineText(c.in), c.out) << c.out;
    EXPECT_FALSE(platform::HoldsControlCharacter(platform::OneLineText(c.in))) << c.out;
  }
  EXPECT_TRUE(platform::HoldsControlCharacter("O\r\nBRIEN"));
  EXPECT_FALSE(platform::HoldsControlCharacter("O BRIEN"));
}

}  // namespace
