#include "common/flatfile/text_fields.h"

#include <gtest/gtest.h>

namespace common::flatfile {
namespace {

TEST(FlatFileTexts, PadCutAndPrintable) {
  EXPECT_EQ(PadOrCutText("ABC", 5), "ABC  ");
  EXPECT_EQ(PadOrCutText("ABCDEF", 3), "ABC");
  EXPECT_EQ(PadOrCutText("ABC", 3), "ABC");
  EXPECT_EQ(PadOrCutText("ABC", 0), "");
  EXPECT_EQ(KeepPrintableText(" A\tB\x7f\xe9" "C "), "ABC");
  EXPECT_EQ(JoinMemoLines("LINE 1\r\nLINE\t2\r\n  \r\n"), "LINE 1 LINE 2");
  EXPECT_EQ(JoinMemoLines(""), "");
}

TEST(FlatFileTexts, MemoFields) {
  const struct {
    const char* memo;
    int w[8];
    const char* fields;
  } cases[] = {
      {"A\r\nB", {3, 3, 0, 0, 0, 0, 0, 0}, "A  B  "},
      // The rest is trimmed before each split, so an empty line in between goes.
      {"A\r\n\r\nC", {2, 2, 4, 0, 0, 0, 0, 0}, "A C "},
      // An empty line at the end is left out.
      {"AB\r\n  ", {2, 2, 0, 0, 0, 0, 0, 0}, "AB"},
      // Too long for w1: run together, cut to the total width.
      {"ABCD\r\nEF", {3, 3, 0, 0, 0, 0, 0, 0}, "ABCD E"},
      {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8", {1, 1, 1, 1, 1, 1, 1, 1}, "12345678"},
      // Lines after the eighth are one overflow text: the memo does not fit.
      {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n 9 \r\n10", {2, 2, 2, 2, 2, 2, 2, 9}, "1 2 3 4 5 6 7 8 9 10"},
      {"", {3, 0, 0, 0, 0, 0, 0, 0}, "   "},
      // Rows saved with LF or CR alone split as CR LF does.
      {"first line\nsecond line", {11, 11, 0, 0, 0, 0, 0, 0}, "first line second line"},
      {"A\rB\r\nC", {2, 2, 2, 0, 0, 0, 0, 0}, "A B C "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitMemoIntoFields(c.memo, c.w[0], c.w[1], c.w[2], c.w[3], c.w[4], c.w[5], c.w[6], c.w[7]), c.fields)
        << c.memo;
}

TEST(FlatFileTexts, UpinPatterns) {
  for (const char* yes : {"A12345", "AB1234", "ABC123"}) EXPECT_TRUE(IsUpinPattern(yes)) << yes;
  for (const char* no : {"ABCD12", "123456", "a12345", "A1234", "A123456", "A1B345"})
    EXPECT_FALSE(IsUpinPattern(no)) << no;
}

TEST(FlatFileTexts, DatesZipsAndPhones) {
  const struct {
    const char* date;
    int width;
    const char* field;
  } dates[] = {
      {"20240315", 6, "240315"}, {"20240315", 8, "20240315"}, {"2024031", 8, "        "},
      {"18991230", 8, "        "}, {"", 6, "      "},       {"00000000", 8, "        "},
      {"991230", 6, "      "},
  };
  for (const auto& d : dates) EXPECT_EQ(FormatDateOrBlank(d.date, d.width), d.field) << d.date;

  const struct {
    const char* zip;
    bool zeroFill;
    const char* field;
  } zips[] = {
      {"12345", true, "123450000"}, {"12345", false, "12345    "}, {"1234", true, "1234     "},
      {"", true, "000000000"},      {"00000", false, "         "}, {"123456789", true, "123456789"},
      {"12345  ", true, "123450000"},
  };
  for (const auto& z : zips) EXPECT_EQ(FormatNineDigitZip(z.zip, z.zeroFill), z.field) << z.zip;

  EXPECT_EQ(ZeroFillPhoneNumber("555123"), "5551230000");
  EXPECT_EQ(ZeroFillPhoneNumber("   "), "          ");
  EXPECT_EQ(ZeroFillPhoneNumber("5551234567"), "5551234567");
}

TEST(FlatFileTexts, ValueInCodeLists) {
  EXPECT_TRUE(IsValueInList("00430", {"00430|00640", "88848"}));
  EXPECT_TRUE(IsValueInList("88848", {"00430|00640", "88848"}));
  EXPECT_FALSE(IsValueInList("0043", {"00430|00640"}));
  EXPECT_FALSE(IsValueInList("", {"", "00430"}));
  EXPECT_FALSE(IsValueInList("X", {}));
  // Whole members only, at either end of a list or after an empty one.
  EXPECT_FALSE(IsValueInList("0430", {"00430|00640"}));
  EXPECT_FALSE(IsValueInList("006400", {"00430|00640"}));
  EXPECT_TRUE(IsValueInList("B", {"A|", "|B"}));
  // A value with a bar is matched in the joined text.
  EXPECT_TRUE(IsValueInList("00640|88848", {"00430|00640", "88848"}));
  EXPECT_FALSE(IsValueInList("00430|88848", {"00430|00640", "88848"}));
}

}  // namespace
}  // namespace common::flatfile
