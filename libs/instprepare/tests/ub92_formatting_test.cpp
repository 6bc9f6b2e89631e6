#include "libs/instprepare/ub92_formatting.h"

#include <gtest/gtest.h>

#include "libs/instprepare/institutional_options.h"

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

TEST(Ub92Formatting, SwitchesOfTheRun) {
  prepcore::PrepareOptions options(InstitutionalOptionTables());
  const auto ansi = SignRulesOf(options, true);
  EXPECT_EQ(common::flatfile::FormatOverpunchedInteger(-5, 4, ansi).text, "000N");
  EXPECT_EQ(FormatTaxIdWithSeparator("0123456789", "EI", options), "123456789");
  options.Set("Ansi_Force_Separator_Fed_Tax_EIN", true);
  EXPECT_EQ(FormatTaxIdWithSeparator("0123456789", "EI", options), "12-3456789");
}

}  // namespace
}  // namespace instprepare
