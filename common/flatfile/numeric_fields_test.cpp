#include "common/flatfile/numeric_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/delphi/format_settings.h"
#include "platform/delphi/number_text.h"

namespace common::flatfile {
namespace {

struct AmountCase {
  int digits;
  double value;
  const char* text;
  bool fits;
};

TEST(FlatFileNumbers, ImpliedDecimalAmounts) {
  const AmountCase cases[] = {
      {7, 12.5, "000001250", true},
      {7, -12.5, "-00001250", true},
      {7, 0, "000000000", true},
      // Half away from zero on the decimal value, not the binary one.
      {1, 1.005, "101", true},
      {7, 2.675, "000000268", true},
      {7, -0.005, "-00000001", true},
      {7, -0.004, "000000000", true},
      // Too wide: the high digits are lost, and the value does not fit.
      {5, 1234567.89, "3456789", false},
      {5, -1.5, "-000150", true},
      // A(7), seven characters: $123,456.78 must not become $23,456.78.
      {5, 123456.78, "2345678", false},
      {5, 99999.99, "9999999", true},
      // The minus sign needs a position of its own.
      {5, -12345.67, "1234567", false},
      {5, -1234.56, "-123456", true},
      // Narrow fields: the whole part keeps one digit, a minus without a
      // position of its own is lost and the value does not fit.
      {2, -0.01, "-001", true},
      {1, 9.99, "999", true},
      {1, -9.99, "999", false},
      {1, -0.5, "050", false},
      {0, 0.5, "50", true},
      {5, -99999.99, "9999999", false},
      {7, -0.0, "000000000", true},
      {7, 1e20, "000000000", false},
      {7, NAN, "000000000", false},
  };
  for (const auto& c : cases) {
    const FieldText f = FormatImpliedDecimalAmount(c.digits, c.value);
    EXPECT_EQ(f.text, c.text) << c.digits << " " << c.value;
    EXPECT_EQ(f.fits, c.fits) << c.digits << " " << c.value;
  }
}

TEST(FlatFileNumbers, ImpliedDecimalValuesWithOtherDecimals) {
  const struct {
    int digits, decimals;
    double value;
    const char* text;
    bool fits;
  } cases[] = {
      {3, 1, 12.5, "0125", true},      // V(3,1) units
      {3, 1, 1.25, "0013", true},      // rounded half away from zero
      {3, 1, -1.25, "-013", true},
      {3, 1, 1234.5, "2345", false},
      {2, 3, 1.0005, "01001", true},
  };
  for (const auto& c : cases) {
    const FieldText f = FormatImpliedDecimalValue(c.digits, c.decimals, c.value);
    EXPECT_EQ(f.text, c.text) << c.value;
    EXPECT_EQ(f.fits, c.fits) << c.value;
  }
}

// Whole numbers of cents (or tenths, thousandths) are what tables store:
// their text must be the number's own digits, as the general decimal
// conversion writes them, up to 15 digits and on both sides of zero.
TEST(FlatFileNumbers, StoredAmountsKeepTheirDigits) {
  std::vector<long long> units = {0, 1, -1, 5, 99, 100, 101, -100, 12345, 999999999, 100000000000000LL - 1,
                                  -(100000000000000LL - 1), 999999999999999LL, -999999999999999LL};
  std::uint64_t seed = 88172645463325252ULL;
  for (int i = 0; i < 3000; ++i) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    const long long magnitude = static_cast<long long>(seed % (i % 3 == 0 ? 1000000ULL : 1000000000000000ULL));
    units.push_back(i % 2 ? -magnitude : magnitude);
  }
  platform::delphi::FormatSettings point;
  point.DecimalSeparator = '.';
  for (int decimals = 1; decimals <= 4; ++decimals) {
    const double scale = std::pow(10.0, decimals);
    for (const long long n : units) {
      const double value = static_cast<double>(n) / scale;
      char expected[40];
      std::snprintf(expected, sizeof expected, n < 0 ? "-%0*llu" : "%0*llu", n < 0 ? 18 : 19,
                    static_cast<unsigned long long>(n < 0 ? -n : n));
      const FieldText f = FormatImpliedDecimalValue(19 - decimals, decimals, value);
      EXPECT_EQ(f.text, expected) << n << " / " << scale;
      EXPECT_TRUE(f.fits) << n;
      // The general conversion gives the same digits.
      std::string general = platform::delphi::FloatToStrF(value, platform::delphi::ffFixed, 15, decimals, point);
      general.erase(general.find('.'), 1);
      if (general.rfind("-", 0) == 0) general.erase(0, 1);
      std::string digits = std::string(expected).substr(n < 0 ? 1 : 0);
      digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - static_cast<std::size_t>(decimals) - 1));
      EXPECT_EQ(general, digits) << n << " / " << scale;
    }
  }
}

TEST(FlatFileNumbers, SignedIntegersReportWhatDoesNotFit) {
  const struct {
    long long value;
    int width;
    const char* text;
    bool fits;
  } cases[] = {
      {42, 4, "0042", true},  {-5, 4, "-005", true},     {0, 3, "000", true},
      {12345, 4, "12345", false}, {-1000, 4, "-1000", false}, {-1, 1, "-1", false},
      // At the edge of the width, with and without a minus.
      {9999, 4, "9999", true},  {10000, 4, "10000", false}, {-999, 4, "-999", true},
      {5, 0, "5", false},     {0, 0, "0", false},        {-9223372036854775807LL - 1, 19, "-9223372036854775808", false},
  };
  for (const auto& c : cases) {
    const FieldText f = FormatSignedInteger(c.value, c.width);
    EXPECT_EQ(f.text, c.text) << c.value;
    EXPECT_EQ(f.fits, c.fits) << c.value;
  }
}

TEST(FlatFileNumbers, ZeroFilledNumericTexts) {
  const struct {
    const char* text;
    int width;
    const char* result;
    bool fits;
  } cases[] = {
      {"12345678", 5, "45678", false},  // taken as it stands, high digits lost
      {"ABC", 4, "0000", true},
      {"", 3, "000", true},
      {"42", 4, "0042", true},
      {" 42 ", 4, "0042", true},
      {"-12", 5, "00012", true},  // the sign goes by rule
      {"1234567", 9, "001234567", true},
      {"ABCDEFG", 9, "00ABCDEFG", true},
      {"123456", 3, "456", false},
      {"000123", 3, "123", true},
      // Digits as they stand or the number they spell: the same text.
      {"007", 2, "07", true},
      {"000000", 3, "000", true},
      {"99", 1, "9", false},
      {"12", 0, "", false},
      // Only plain digits read as they stand: a sign or a hex number is
      // read as the number it is.
      {"+12", 4, "0012", true},
      {"0x1F", 4, "0031", true},
      {"$10", 4, "0016", true},
      {"1 2", 4, "0000", true},
  };
  for (const auto& c : cases) {
    const FieldText f = ZeroFillNumericText(c.text, c.width);
    EXPECT_EQ(f.text, c.result) << "'" << c.text << "'";
    EXPECT_EQ(f.fits, c.fits) << "'" << c.text << "'";
  }
  EXPECT_TRUE(IsNonNegativeInteger("0"));
  EXPECT_TRUE(IsNonNegativeInteger("17"));
  EXPECT_FALSE(IsNonNegativeInteger("-1"));
  EXPECT_FALSE(IsNonNegativeInteger(""));
  EXPECT_FALSE(IsNonNegativeInteger("1.5"));
}

TEST(FlatFileNumbers, AnsiSignedFieldsCarryTheSignInTheLastCharacter) {
  const FieldText plainAmount = FormatImpliedDecimalAmount(7, 12.34);
  std::string signedText = plainAmount.text;
  signedText.back() = 'M';
  EXPECT_EQ(FormatAnsiSignedAmount(7, -12.34, true).text, signedText);
  EXPECT_EQ(FormatAnsiSignedAmount(7, -12.34, false).text, FormatImpliedDecimalAmount(7, -12.34).text);
  EXPECT_EQ(FormatAnsiSignedAmount(7, 12.34, true).text, plainAmount.text);
  EXPECT_EQ(FormatAnsiSignedInteger(-10, 4, true).text, "001}");
  EXPECT_EQ(FormatAnsiSignedInteger(-19, 4, true).text, "001R");
  EXPECT_EQ(FormatAnsiSignedInteger(-10, 4, false).text, "-010");
  // The sign takes no position: as many digits fit as the width has.
  EXPECT_EQ(FormatAnsiSignedInteger(-999, 3, true).text, "99R");
  EXPECT_TRUE(FormatAnsiSignedInteger(-999, 3, true).fits);
  EXPECT_EQ(FormatAnsiSignedInteger(-1000, 3, true).text, "100}");
  EXPECT_FALSE(FormatAnsiSignedInteger(-1000, 3, true).fits);
  EXPECT_EQ(FormatAnsiSignedValue(3, 1, -1.5, true).text, "001N");
  // Without the sign a negative value fits where the plain one would not.
  EXPECT_TRUE(FormatAnsiSignedAmount(5, -12345.67, true).fits);
  EXPECT_FALSE(FormatAnsiSignedAmount(5, -123456.7, true).fits);
}

}  // namespace
}  // namespace common::flatfile
