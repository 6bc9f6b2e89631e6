/*
 * Checks the rules behind the claim detail report as plain function calls, without a report, a
 * database or a window. Formatted units, amounts and dates are compared with their exact text, and
 * the totals are fed claim by claim. The cases share no state, so one can be added or changed
 * without touching the others.
 */
#include "claims/operations/reports/claim_detail_rules.h"

#include <gtest/gtest.h>

namespace claims::operations::reports {
namespace {

using platform::delphi::EncodeDate;

TEST(ClaimDetailRules, Units) {
  // Whole units print without decimals in both forms. A fraction prints as short as it is for the
  // institutional form and with two places for the professional one: 2.5 gives "2.5" or "2.50".
  // Negative units go in parentheses.
  struct Case {
    double units;
    bool professional;
    const char* text;
  } cases[] = {{3, false, "3"},      {2.5, false, "2.5"},    {2.5, true, "2.50"},  {3, true, "3"},
               {1234.5, false, "1,234.5"}, {0, false, "0"},  {-1.5, false, "(1.5)"}, {0.25, true, "0.25"}};
  for (const Case& c : cases) EXPECT_EQ(FormatClaimDetailUnits(c.units, c.professional), c.text) << c.units;
}

TEST(ClaimDetailRules, TheDueTotalIsNeverReducedByOverpayments) {
  ClaimDetailTotals t;
  // Overpaid by 20.00, this claim adds 0 to the due total, not -20.00. After the next claim due is
  // 200.00, although charges less payments is 350 - 170 = 180.
  t.AddClaim(100.00, 120.00, 1);
  EXPECT_EQ(t.due, 0);
  t.AddClaim(250.00, 50.00, 2.5);
  EXPECT_EQ(t.claims, 2);
  EXPECT_DOUBLE_EQ(t.charges, 350.00);
  EXPECT_DOUBLE_EQ(t.paid, 170.00);
  EXPECT_DOUBLE_EQ(t.due, 200.00);
  EXPECT_DOUBLE_EQ(t.units, 3.5);
}

TEST(ClaimDetailRules, CheckListPaymentsAndTexts) {
  EXPECT_EQ(ClaimCheckKey(42), "0000000042");
  EXPECT_TRUE(ClaimDetailPrints({}, 42));
  EXPECT_TRUE(ClaimDetailPrints({"0000000042"}, 42));
  EXPECT_FALSE(ClaimDetailPrints({"0000000042"}, 43));

  // Payments are included only when the setting is on and the location filter covers PD, alone or
  // together with TR.
  struct Payments {
    const char* location;
    bool setting;
    bool included;
  } payments[] = {{"TR/PD -- transmitted + paid", true, true}, {"PD -- paid only", true, true},
                  {"PD -- paid only", false, false},           {"TR -- transmitted", true, false},
                  {"CL -- to be transmitted", true, false},    {"", true, false}};
  for (const Payments& p : payments)
    EXPECT_EQ(ClaimDetailPaymentsIncluded(p.location, p.setting), p.included) << p.location;

  EXPECT_EQ(FormatClaimDetailAmount(1234.5), "$1,234.50");
  EXPECT_EQ(FormatClaimDetailAmount(-20), "($20.00)");
  EXPECT_EQ(FormatClaimDetailServiceDates(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 9)), "03/01/26 03/09/26");
  EXPECT_EQ(FormatClaimDetailServiceDates(EncodeDate(2026, 3, 1), 0), "03/01/26");
  EXPECT_EQ(FormatClaimDetailDate(0), "");
  EXPECT_EQ(ClaimDetailDateOf("20260301"), EncodeDate(2026, 3, 1));
  // Empty, blank, one digit short, month 13 and a letter among the digits: each gives 0, the same
  // value that FormatClaimDetailDate prints as an empty text.
  for (const char* bad : {"", "        ", "2026031", "20261301", "2026x301"}) EXPECT_EQ(ClaimDetailDateOf(bad), 0) << bad;
  EXPECT_EQ(ClaimDetailNumberOf("  12.50"), 12.5);
  EXPECT_EQ(ClaimDetailNumberOf(""), 0);

  EXPECT_EQ(ClaimDetailBillingProvider("PROV1", "1234567893", true), "1234567893");
  EXPECT_EQ(ClaimDetailBillingProvider("PROV1", "1234567893", false), "PROV1");
  // A required NPI that is empty falls back to the provider number, so the column is not left
  // blank.
  EXPECT_EQ(ClaimDetailBillingProvider("PROV1", "", true), "PROV1");
  EXPECT_EQ(ClaimDetailProviderType("G"), "GROUP");
  EXPECT_EQ(ClaimDetailProviderType("I"), "INDIV");
  EXPECT_EQ(ClaimDetailProviderType("S"), "SOLO");
  EXPECT_EQ(ClaimDetailProviderType("X"), "X");
}

}  // namespace
}  // namespace claims::operations::reports
