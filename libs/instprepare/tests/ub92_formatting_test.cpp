#include "libs/instprepare/ub92_formatting.h"

#include <gtest/gtest.h>

#include "common/flatfile/numeric_fields.h"
#include "libs/instprepare/institutional_options.h"
#include "libs/instprepare/intermediary_lists.h"

namespace instprepare {
namespace {

TEST(Ub92Formatting, MileageByTheClaimsLobAndPayer) {
  const struct {
    double miles;
    const char *lob, *payer, *tenths, *leading, *text;
  } cases[] = {
      {7, "BC", "P1", "", "", "7.0X"},
      {7, "MCA", "P1", "", "", "7X"},
      {7, "MCA", "P1", "|MCA|P1|", "", "7.0X"},
      {7, "BC", "P1", "|MCA|P1|", "", "7X"},
      {0.5, "MCA", "P1", "", "", ".5X"},
      {0.5, "MCA", "P1", "", "|MCA|P1|", "0.5X"},
      {150, "BC", "P1", "", "", "150X"},
  };
  for (const auto& c : cases) {
    prepcore::PrepareOptions options(InstitutionalOptionTables());
    options.SetText("Ansi_Force_Amb_Mileage_Zero_Tenths_List", c.tenths);
    options.SetText("Ansi_Force_Amb_Mileage_Leading_Zero_List", c.leading);
    EXPECT_EQ(FormatAmbulanceMileage(c.miles, c.lob, c.payer, options), c.text) << c.miles << " " << c.lob;
  }
}

// A code belongs where "|code|" stands in the list: a whole member, never
// the first or last text outside the bars, an empty code only between two
// adjacent bars, a code with a bar across members.
TEST(Ub92Formatting, BarListMembers) {
  const struct {
    const char *list, *code;
    bool in;
  } cases[] = {
      {"|0540|0542|", "0540", true},  {"|0540|0542|", "0542", true},   {"|0540|0542|", "054", false},
      {"|0540|0542|", "05400", false}, {"|0540|0542|", "540", false},  {"0540|0542|", "0540", false},
      {"|0540|0542", "0542", false},  {"|0540|0542|", "", false},       {"|0540||0542|", "", true},
      {"|A|B|C|", "A|B", true},       {"|A|B|C|", "B|C|", false},       {"", "A", false},
      {"|A0380|A0390|", "A0390", true}, {"|A0380|A0390|", "A0391", false}, {"|13|132|", "132", true},
  };
  for (const auto& c : cases) EXPECT_EQ(InBarList(c.list, c.code), c.in) << c.list << " " << c.code;
}

// The counts' shortcut gives the field routine's text and fit for every
// sign rule, at the edges of the width too.
TEST(Ub92Formatting, OverpunchedIntegersAsTheFieldRoutineWritesThem) {
  const long long values[] = {0, 1, 7, 99, 100, 9999, 10000, 1234567, -1, -45, 999999999999999999LL};
  for (const int width : {0, 1, 2, 4, 7, 8, 18, 19}) {
    for (const long long value : values) {
      for (int k = 0; k < 8; ++k) {
        const common::flatfile::NumericSignRules rules{(k & 1) != 0, (k & 2) != 0, (k & 4) != 0};
        const auto want = common::flatfile::FormatOverpunchedInteger(value, width, rules);
        const auto got = OverpunchedInteger(value, width, rules);
        EXPECT_EQ(got.text, want.text) << value << " " << width << " " << k;
        EXPECT_EQ(got.fits, want.fits) << value << " " << width << " " << k;
      }
    }
  }
}

// The amounts' shortcut gives the field routine's text and fit for every
// sign rule: minus zero, values that are no stored amount, the edges of the
// width with and without a minus, values that do not fit at all.
TEST(Ub92Formatting, OverpunchedAmountsAsTheFieldRoutineWritesThem) {
  const double values[] = {0, -0.0, 0.01, -0.01, 0.1, -0.1, 12.34, -12.34, 1.005, -2.675, 0.1 + 0.2, 1e-300,
                           99999.99, -99999.99, 9999.99, -9999.99, 100000, 123456.78, 1e20, -1e20,
                           __builtin_nan(""), __builtin_inf(), -__builtin_inf()};
  for (const int width : {-1, 0, 1, 2, 5, 7, 8, 13, 17, 18}) {
    for (const double value : values) {
      for (int k = 0; k < 8; ++k) {
        const common::flatfile::NumericSignRules rules{(k & 1) != 0, (k & 2) != 0, (k & 4) != 0};
        const auto want = common::flatfile::FormatOverpunchedAmount(width, value, rules);
        const auto got = OverpunchedAmount(width, value, rules);
        EXPECT_EQ(got.text, want.text) << value << " " << width << " " << k;
        EXPECT_EQ(got.fits, want.fits) << value << " " << width << " " << k;
      }
    }
  }
  // What the field routine writes, by hand, for each way of signing.
  const common::flatfile::NumericSignRules ansiSigned{true, true, false}, ansiMinus{true, false, false},
      plainSigned{false, true, true}, plain{false, true, false};
  EXPECT_EQ(OverpunchedAmount(5, -12.34, ansiSigned).text, "000123M");
  EXPECT_EQ(OverpunchedAmount(5, -12.34, ansiMinus).text, "-001234");
  EXPECT_EQ(OverpunchedAmount(5, -12.34, plainSigned).text, "-00123D");
  EXPECT_EQ(OverpunchedAmount(5, 12.30, plainSigned).text, "000123{");
  EXPECT_EQ(OverpunchedAmount(5, -12.34, plain).text, "-001234");
  EXPECT_EQ(OverpunchedAmount(5, 0, plainSigned).text, "000000{");
  EXPECT_TRUE(OverpunchedAmount(5, -99999.99, ansiSigned).fits);
  EXPECT_FALSE(OverpunchedAmount(5, -99999.99, ansiMinus).fits);
}

TEST(Ub92Formatting, SwitchesOfTheRun) {
  prepcore::PrepareOptions options(InstitutionalOptionTables());
  const auto ansi = SignRulesOf(options, true);
  EXPECT_EQ(common::flatfile::FormatOverpunchedInteger(-5, 4, ansi).text, "000N");
  EXPECT_EQ(FormatTaxIdWithSeparator("0123456789", "EI", options), "123456789");
  options.Set("Ansi_Force_Separator_Fed_Tax_EIN", true);
  EXPECT_EQ(FormatTaxIdWithSeparator("0123456789", "EI", options), "12-3456789");
}

TEST(Ub92Formatting, CountersKeepTheirLastDigits) {
  const struct {
    long long count;
    int width;
    const char* text;
  } cases[] = {{0, 3, "000"}, {7, 3, "007"}, {999, 3, "999"}, {1000, 3, "000"}, {1234567, 3, "567"},
               {12345678, 5, "45678"}, {42, 2, "42"}, {5, 1, "5"}};
  for (const auto& c : cases) {
    EXPECT_EQ(CounterDigits(c.count, c.width), c.text) << c.count << " at " << c.width;
    // The same text as the stored-number rule gives a count's digits.
    EXPECT_EQ(CounterDigits(c.count, c.width),
              common::flatfile::ZeroFillNumericText(std::to_string(c.count), c.width).text)
        << c.count;
  }
}

}  // namespace
}  // namespace instprepare
