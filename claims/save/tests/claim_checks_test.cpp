/*
 * Checks the rules for a claim's payers, dates and line sums, and how edit findings become text.
 * The payer and date rules run from tables of cases; the others compare exact strings, so a change
 * of wording, rounding or separators fails here.
 */
#include "claims/save/claim_checks.h"

#include <gtest/gtest.h>

#include "claims/save/error_text.h"
#include "platform/delphi/date_time.h"

namespace claims::save {
namespace {

using platform::delphi::EncodeDate;

TEST(ClaimPayerChecks, PresenceAndIds) {
  struct Case {
    const char* name;
    std::array<PayerPresence, 3> payers;
    std::vector<std::pair<int, std::string>> findings;
  };
  // Filled by position: noId differs from withId in the third flag alone, and noRow has the second
  // flag without the first.
  const PayerPresence none{}, withId{true, true, false}, noId{true, true, true}, noRow{false, true, false};
  const Case cases[] = {
      {"one payer with its ID", {withId, none, none}, {}},
      {"no payer at all", {none, none, none}, {{0, kPrimaryPayerRequired}}},
      {"payer 2 without payer 1", {none, withId, none}, {{0, kPrimaryPayerRequired}}},
      {"payer 1 present without a stored row", {noRow, none, none}, {{0, kPrimaryPayerRequired}}},
      {"payer 2 without an ID",
       {withId, noId, none},
       {{1, "Payer 02 - Payer ID Is Required (Unless Payer Is Cleared)"}}},
      {"payer 1 and 3 without IDs",
       {noId, withId, noId},
       {{0, "Payer 01 - Payer ID Is Required (Unless Payer Is Cleared)"},
        {2, "Payer 03 - Payer ID Is Required (Unless Payer Is Cleared)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<int, std::string>> got;
    for (const PayerFinding& f : CheckClaimPayers(c.payers)) got.emplace_back(f.slot, f.message);
    EXPECT_EQ(got, c.findings);
  }
}

TEST(ClaimDateChecks, FutureAndAncient) {
  // Tomorrow's midnight is then a quarter of a day away and must still count as future, so a rule
  // that waits for a full day's difference fails.
  const double today = EncodeDate(2026, 12, 16) + 0.75;  // late in the day
  struct Case {
    const char* name;
    double date;
    bool future, ancient;
  };
  // The lower limit is 01/01/1880, that day itself allowed. 07/04/1776 is exempt, but the day
  // after it is ancient again. Zero means no date and passes both checks.
  const Case cases[] = {
      {"today", EncodeDate(2026, 12, 16), false, false},
      {"tomorrow", EncodeDate(2026, 12, 17), true, false},
      {"no date", 0, false, false},
      {"12/31/1879", EncodeDate(1879, 12, 31), false, true},
      {"01/01/1880", EncodeDate(1880, 1, 1), false, false},
      {"07/04/1776", EncodeDate(1776, 7, 4), false, false},
      {"07/05/1776", EncodeDate(1776, 7, 5), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsFutureDate(c.date, today), c.future);
    EXPECT_EQ(IsAncientDate(c.date), c.ancient);
  }
}

TEST(ClaimTotalsCheck, ComparedAsFormattedText) {
  // Both amounts read 100.00 as text, so a difference of 0.004 is no mismatch.
  EXPECT_EQ(LineSumMismatch(100.004, 100.0, "Total Charges"), "");
  EXPECT_EQ(LineSumMismatch(1234.56, 1234.55, "Total Charges"), "Line \"Total Charges\" Sum Is $1,234.56");
  EXPECT_EQ(LineSumMismatch(-5, 0, "Non-Cov. Charges"), "Line \"Non-Cov. Charges\" Sum Is ($5.00)");
  EXPECT_EQ(FormatAmount(1234567.5, false), "1,234,567.50");
  EXPECT_EQ(FormatAmount(0, true), "$0.00");
}

TEST(EditErrorText, NonInformationalEntriesInListOrder) {
  edits::TEditValidationList list;
  edits::SetEditValidationEntry(list, {}, 5, "L_REVCD(1)", 2, false, false, "Bad revenue code", "", 1, 0, 0);
  edits::SetEditValidationEntry(list, {}, 1, "L_HCPCS(1)", 1, false, false, "NCCI pair", "|i0|", 0, 0, 0);
  edits::SetEditValidationEntry(list, {}, 2, "C_LOB", 3, true, false, "LOB Is Required\r\nAgain", "|0|", 0, 0, 0);
  // The entry with result 1 is left out. The second column is 1 for the entry with result 3. A
  // line break inside a message is kept, so one record can span two lines.
  EXPECT_EQ(BuildEditErrorText(list),
            "0|0|L_REVCD(1)|Bad revenue code|1|0|0\r\n"
            "1|1|C_LOB|LOB Is Required\r\nAgain|0|0|0\r\n");
  edits::TEditValidationList empty;
  EXPECT_EQ(BuildEditErrorText(empty), "");

  edits::TEditValidationList run;
  edits::SetEditValidationEntry(run, {}, 9, "OLD", 2, false, false, "old", "", 0, 0, 0);
  CopyToRunList(list, run);
  // Three entries: the informational one is copied too, and the old entry is replaced rather than
  // added to.
  ASSERT_EQ(run.size(), 3u);
  EXPECT_EQ(run[0].LinkedName, "L_REVCD(1)");
  EXPECT_EQ(run.IndexOfKey("*0|0|0|OLD"), -1);
}

}  // namespace
}  // namespace claims::save
