/*
 * Turns a hand-filled payer record into its DC0, DC1 and DC2 records and compares the text, either
 * field by field against a golden record or by raw column. The payer is shared between test and
 * builder: building the group also adds derived deductible entries to its own adjustment map, so
 * some tests look at the map after the build. The keys of that map decide both whether a derived
 * entry is added and where it appears in the DC1.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "libs/prepcore/other_payer_lists.h"
#include "libs/prepcore/testing/record_layout.h"
#include "libs/profprepare/adjustment_records.h"
#include "platform/delphi/date_time.h"

namespace profprepare {
namespace {

using prepcore::testing::BuildGoldenRecord;
using prepcore::testing::FirstFieldDifference;
using prepcore::testing::OutputKind;
using prepcore::testing::RecordLayoutOf;

// The payer is taken by non-const reference because the build may add entries to it, which the
// caller then checks. Ordinal 2 stands for 5010, and 1 for the version before it.
std::vector<prepcore::FlatRecord> build(TPayerMSPInfoRecord& payer, int ordinal = 2) {
  AdjustmentGroupInput in;
  in.Payer = &payer;
  in.PayerSequence = "01";
  in.Pcn = "PCN42";
  in.AnsiVersionOrdinal = ordinal;
  return BuildAdjustmentGroup(in);
}

// An unused DC1 slot is 29 characters: a blank group and reason (2 + 5), then amount and quantity
// as 11 zeros each.
std::string zeroEntry() { return std::string(7, ' ') + std::string(22, '0'); }

TEST(AdjustmentRecords, GoldenGroupWithRemarksAdjustmentsAndAmounts) {
  TPayerMSPInfoRecord payer;
  payer.Remark = {"M15", "N130", "", "", ""};
  payer.AdjudicationDate = platform::delphi::EncodeDate(2026, 2, 3);
  payer.Adjustments["00001"] = {"CO", "45", 12.5, 1};
  payer.Adjustments["00002"] = {"OA", "23", -3, 0};
  payer.AmountCodes["00001"] = {"A8", 7};
  const auto records = build(payer);
  ASSERT_EQ(records.size(), 3u);
  const auto& dc0 = RecordLayoutOf("DC0", OutputKind::Ansi);
  EXPECT_EQ(FirstFieldDifference(dc0,
                                 BuildGoldenRecord(dc0, {{"record ID", "DC0"}, {"payer sequence", "01"},
                                                         {"patient control number", "PCN42"}, {"remark 1", "M15"},
                                                         {"remark 2", "N130"}, {"adjudication date", "20260203"}}),
                                 records[0].text()),
            "");
  // Amounts carry two implied decimals and quantities three, so 12.5 gives 00000001250 and a
  // quantity of 1 gives 00000001000. A negative amount has its sign in the last digit: -3 is 300
  // with the final 0 written as "}".
  std::map<std::string, std::string> dc1Values{
      {"record ID", "DC1"},        {"payer sequence", "01"},     {"patient control number", "PCN42"},
      {"record number", "00001"},  {"group 1", "CO"},            {"reason 1", "45"},
      {"amount 1", "00000001250"}, {"quantity 1", "00000001000"}, {"group 2", "OA"},
      {"reason 2", "23"},          {"amount 2", "0000000030}"},  {"quantity 2", "00000000000"}};
  // Unused slots keep a blank group and reason, but their numbers are zeros, so the golden record
  // must name them.
  for (int i = 3; i <= 10; ++i) {
    dc1Values["amount " + std::to_string(i)] = std::string(11, '0');
    dc1Values["quantity " + std::to_string(i)] = std::string(11, '0');
  }
  const auto& dc1 = RecordLayoutOf("DC1", OutputKind::Ansi);
  EXPECT_EQ(FirstFieldDifference(dc1, BuildGoldenRecord(dc1, dc1Values), records[1].text()), "");
  std::map<std::string, std::string> dc2Values{{"record ID", "DC2"},       {"payer sequence", "01"},
                                               {"patient control number", "PCN42"}, {"record number", "00001"},
                                               {"amount code 1", "A8"},    {"amount 1", "00000000700"}};
  for (int i = 2; i <= 20; ++i) dc2Values["amount " + std::to_string(i)] = std::string(11, '0');
  const auto& dc2 = RecordLayoutOf("DC2", OutputKind::Ansi);
  EXPECT_EQ(FirstFieldDifference(dc2, BuildGoldenRecord(dc2, dc2Values), records[2].text()), "");
}

// Eleven entries need a second DC1, numbered 00002. The record number is at column 22 and the
// first slot at 27, each slot being 29 wide.
TEST(AdjustmentRecords, TenEntriesToARecordAndTheLastFilledWithEmptyOnes) {
  for (const int count : {10, 11}) {
    TPayerMSPInfoRecord payer;
    for (int i = 1; i <= count; ++i) payer.Adjustments[prepcore::SequenceKey(i)] = {"CO", "45", 1, 0};
    const auto records = build(payer);
    ASSERT_EQ(records.size(), count == 10 ? 2u : 3u) << count;
    EXPECT_EQ(records.back().text().substr(22, 5), count == 10 ? "00001" : "00002");
    if (count == 11) {
      // Entry 11 takes the first slot, so the second slot is the first empty one.
      EXPECT_EQ(records.back().text().substr(27 + 29, 29), zeroEntry());
    }
  }
  TPayerMSPInfoRecord nothing;
  EXPECT_EQ(build(nothing).size(), 1u);  // DC0 only: no entries, no DC1 or DC2
}

TEST(AdjustmentRecords, DerivedEntries) {
  TPayerMSPInfoRecord payer;
  payer.Allowed = 80;
  payer.Paid = 0;
  payer.ZeroPay = "Z";
  payer.Deductible = 25;
  payer.Coinsurance = 5;
  AddDerivedAdjustments(payer, 2);
  ASSERT_EQ(payer.AmountCodes.size(), 1u);  // no "B6" from 5010
  EXPECT_EQ(payer.AmountCodes.begin()->second.AmountCode, "D");
  EXPECT_EQ(payer.AmountCodes.begin()->second.Amount, 0);
  ASSERT_EQ(payer.Adjustments.size(), 2u);
  EXPECT_EQ(payer.Adjustments["00001"].ReasonCode, "1");
  EXPECT_EQ(payer.Adjustments["00002"].ReasonCode, "2");

  TPayerMSPInfoRecord before5010;
  before5010.Allowed = 80;
  before5010.AmountCodes["00001"] = {"A8", 0};
  before5010.ZeroPay = "Z";
  AddDerivedAdjustments(before5010, 1);
  ASSERT_EQ(before5010.AmountCodes.size(), 2u);  // "B6", and no "D" beside the "A8"
  EXPECT_EQ(before5010.AmountCodes["00002"].AmountCode, "B6");

  // The loaded PR 1 entry of 20 blocks the derived one although the deductible is 25: group and
  // reason decide, not the amount.
  TPayerMSPInfoRecord present;
  present.Deductible = 25;
  present.Adjustments["00001"] = {"PR", "1", 20, 0};
  AddDerivedAdjustments(present, 2);
  EXPECT_EQ(present.Adjustments.size(), 1u);
}

// A derived entry takes the key of the entry count + 1, and is not added
// when a loaded entry holds that key.
TEST(AdjustmentRecords, DerivedEntriesTakeTheCountKey) {
  // Two entries are loaded, so the deductible would take key 00003, which the CO 96 entry holds.
  TPayerMSPInfoRecord taken;
  taken.Adjustments["00001"] = {"CO", "45", 10, 0};
  taken.Adjustments["00003"] = {"CO", "96", 4, 0};
  taken.Deductible = 50;
  const auto records = build(taken);
  ASSERT_EQ(taken.Adjustments.size(), 2u);
  EXPECT_EQ(taken.Adjustments["00003"].ReasonCode, "96");
  EXPECT_EQ(records[1].text().substr(27 + 2 * 29, 7), std::string(7, ' ')) << "no third entry";

  // Again the count gives 00003, now free. The map is written in key order, so the deductible
  // lands between 00002 and 00005.
  TPayerMSPInfoRecord between;
  between.Adjustments["00002"] = {"CO", "45", 10, 0};
  between.Adjustments["00005"] = {"CO", "96", 4, 0};
  between.Deductible = 50;
  const auto ordered = build(between);
  ASSERT_EQ(between.Adjustments.size(), 3u);
  EXPECT_EQ(between.Adjustments["00003"].GroupCode, "PR");
  EXPECT_EQ(ordered[1].text().substr(27 + 29, 7), "PR1    ") << "between the loaded entries";
  EXPECT_EQ(ordered[1].text().substr(27 + 2 * 29, 7), "CO96   ");
}

// The patient control number is padded to 17 and the other 158 columns stay blank, so an unset
// adjudication date is written as spaces, not as a date.
TEST(AdjustmentRecords, AnUnloadedPayerGivesABlankDc0) {
  TPayerMSPInfoRecord payer;
  const auto records = build(payer);
  EXPECT_EQ(records[0].text(), "DC001PCN42" + std::string(12 + 158, ' '));
}

}  // namespace
}  // namespace profprepare
