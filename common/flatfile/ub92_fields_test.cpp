/*
 * Checks the UB-92 field routines against tables of inputs and expected texts, with a few single
 * calls beside them. The number tests share four sets of sign rules and compare the fits flag as
 * well as the text, so a cut number passes only when it is reported as not fitting. The tests keep
 * no common state beyond those constants and can run in any order.
 */
#include "common/flatfile/ub92_fields.h"

#include <gtest/gtest.h>

namespace common::flatfile {
namespace {

// The values follow the member order: AnsiOutput, SignAnsiNegative, SignNumericFields. As all
// three are bool, reordering the members would change what the cases test without a compile error.
const NumericSignRules kAnsiSigned{true, true, false};
const NumericSignRules kAnsiMinus{true, false, false};
const NumericSignRules kPlainSigned{false, true, true};
const NumericSignRules kPlain{false, true, false};

struct IntegerCase {
  long long value;
  int width;
  const NumericSignRules* rules;  // null: FormatSignedNumber
  const char* text;
  bool fits;
};

// -12345 at width 4 with overpunching loses its first digit before the sign goes in: 12345 is cut
// to "2345", then the 5 becomes "N", and fits stays false.
TEST(Ub92Fields, SignedAndOverpunchedIntegers) {
  const IntegerCase cases[] = {
      {-5, 4, nullptr, "-005", true},
      {42, 4, nullptr, "0042", true},
      // Cut numbers are reported, never written as if they were the value.
      {123456, 4, nullptr, "3456", false},
      {-12345, 4, nullptr, "2345", false},
      {-999, 4, nullptr, "-999", true},
      {-5, 4, &kAnsiSigned, "000N", true},
      {-10, 4, &kAnsiSigned, "001}", true},
      {5, 4, &kAnsiSigned, "0005", true},
      {-5, 4, &kAnsiMinus, "-005", true},
      {-5, 4, &kPlainSigned, "-005", true},  // integers are never overpunched in the plain file
      {-12345, 4, &kAnsiSigned, "234N", false},
  };
  for (const auto& c : cases) {
    const FieldText f = c.rules ? FormatOverpunchedInteger(c.value, c.width, *c.rules)
                                : FormatSignedNumber(c.value, c.width);
    EXPECT_EQ(f.text, c.text) << c.value << " at " << c.width;
    EXPECT_EQ(f.fits, c.fits) << c.value << " at " << c.width;
  }
}

struct AmountCase {
  int width;
  double amount;
  const NumericSignRules& rules;
  const char* text;
  bool fits;
};

// Width leaves out the two implied decimals, so width 7 gives nine characters. At width 3,
// 12345.67 keeps the last five digits of "1234567"; the plain signed case then turns the final 7
// into "G".
TEST(Ub92Fields, OverpunchedAmounts) {
  const AmountCase cases[] = {
      {7, -123.45, kAnsiSigned, "00001234N", true},
      {7, 123.45, kAnsiSigned, "000012345", true},
      {7, -123.45, kAnsiMinus, "-00012345", true},
      {7, 123.40, kPlainSigned, "00001234{", true},
      {7, -123.41, kPlainSigned, "-0001234A", true},
      {7, 123.40, kPlain, "000012340", true},
      {3, 12345.67, kAnsiSigned, "34567", false},
      {3, -12345.67, kPlainSigned, "3456G", false},
  };
  for (const auto& c : cases) {
    const FieldText f = FormatOverpunchedAmount(c.width, c.amount, c.rules);
    EXPECT_EQ(f.text, c.text) << c.amount;
    EXPECT_EQ(f.fits, c.fits) << c.amount;
  }
}

TEST(Ub92Fields, TextFields) {
  const struct {
    const char *date;
    int width;
    const char* text;
  } dates[] = {
      {"", 8, "00000000"}, {"", 6, "000000"}, {"2023011", 8, "00000000"},
      {"20230115", 6, "230115"}, {" 20230115 ", 8, "20230115"}, {"230115", 6, "230115"},
  };
  for (const auto& d : dates) EXPECT_EQ(FormatDateField(d.date, d.width), d.text) << d.date << "/" << d.width;

  EXPECT_EQ(ZeroFillToTen("5551234"), "5551234000");
  EXPECT_EQ(ZeroFillToTen("5551234  "), "5551234000");
  EXPECT_EQ(ZeroFillToTen("555123456789"), "555123456789");
  EXPECT_EQ(ZeroFillToTen(""), "0000000000");

  EXPECT_EQ(BuildThreePartKey("ABC", "123456789", "XY"), "ABC             12345678X");
  // The literal is split because a hex escape takes all the hex digits that follow it: the "c"
  // would otherwise become part of the escape.
  EXPECT_EQ(ReplaceNonPrintable("a\tb\x7f" "c\xe9"), "a b c ");
  EXPECT_EQ(JoinLines("  one\r\ntwo\r\n"), "one two");
}

TEST(Ub92Fields, FixedLines) {
  const auto lines = SplitIntoFixedLines("first line\r\nsecond line\r\nthird", {5, 6, 0});
  // Stops the test on a wrong count, since the lines below are read by index.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], "second");
  EXPECT_EQ(lines[2], "");

  const auto run = SplitIntoFixedLines("abcdefgh\tij", {3, 3, 3, 3, 3, 3});
  EXPECT_EQ(run[0], "abc");
  EXPECT_EQ(run[2], "gh ");
  EXPECT_EQ(run[3], "ij");
  EXPECT_EQ(run[5], "");  // a sixth pair is never filled
}

// The ten-character "12-3456789" has no leading zero and already has its hyphen, so it comes back
// unchanged; an unknown type keeps even the leading zero.
TEST(Ub92Fields, TaxIds) {
  const struct {
    const char *id, *type;
    bool ein, ssn;
    const char* text;
  } cases[] = {
      {"0123456789", "EI", true, false, "12-3456789"},
      {"0123456789", "EI", false, false, "123456789"},
      {"12-3456789", "24", true, false, "12-3456789"},
      {"123456789", "SY", false, true, "123-45-6789"},
      {"0123456789", "34", false, false, "123456789"},
      {"0123456789", "XX", true, true, "0123456789"},
      {"   ", "EI", true, true, "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTaxIdWithSeparator(c.id, c.type, c.ein, c.ssn), c.text) << c.id;
}

// 99 and 100 stand on the two sides of the limit for the added tenth; 0.5 has a decimal point
// already, so zeroTenths leaves it alone.
TEST(Ub92Fields, AmbulanceMileage) {
  const struct {
    double miles;
    bool zeroTenths, leadingZero;
    const char* text;
  } cases[] = {
      {7, true, false, "7.0X"},   {7, false, false, "7X"},     {0.5, false, false, ".5X"},
      {0.5, true, true, "0.5X"},  {150, true, false, "150X"},  {12.5, true, false, "12.5X"},
      {99, true, false, "99.0X"}, {100, true, false, "100X"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatAmbulanceMileage(c.miles, c.zeroTenths, c.leadingZero), c.text);
}

}  // namespace
}  // namespace common::flatfile
