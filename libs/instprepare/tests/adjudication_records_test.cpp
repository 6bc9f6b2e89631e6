// The other-payer adjudication records 37, 38 and 39 and the completion of
// a payer's amount list.
#include <gtest/gtest.h>

#include "libs/instprepare/adjudication_records.h"
#include "libs/instprepare/tests/record_harness.h"

namespace instprepare::testing {
namespace {

// Builds a coordinated claim in memory, lets the code under test write or complete the data of one
// other payer, and compares the outcome with fixed text. The constructor sets the base state: ANSI
// output, total charges of 1500, and the chosen version and submission payer. A case then fills
// that payer's entry in OtherPayerInfo and calls either the record writer, whose output is read
// back by record type and field name, or CompleteAmountList alone, whose result is flattened to
// one string. The entry must be filled before the call, as both work on the claim as it stands.
struct AdjudicationHarness : RecordHarness {
  AdjudicationHarness(int version, int submissionPayer) {
    Receiver("12345", true);
    run.m.CurrentSubmitter.AnsiVersionOrdinal = version;
    run.claim.SubmissionPayerSeq = submissionPayer;
    run.claim.TotalCharges = 1500;
    run.claim.CobIndicator = true;
  }
  TPayerMSPInfoRecord& Info(int n) { return run.claim.OtherPayerInfo[static_cast<std::size_t>(n)]; }
  // The key decides the entry's place in the list; a second call with the same key replaces the
  // first entry.
  void Amount(int n, const char* key, const char* code, double amount) {
    Info(n).Amounts[key] = {code, amount};
  }
  // Amounts grow by 1.50 with the number, so the amount in a slot tells which adjustment landed
  // there: the eleventh is 1.5 * 11 = 16.50.
  void Adjustments(int n, int count) {
    for (int i = 1; i <= count; ++i) Info(n).Adjustments[prepcore::SequenceKey(i)] = {"CO", "45", 1.5 * i, 2};
  }
  // "code=amount" of the list in key order.
  std::string Amounts(int n) {
    std::string out;
    // The cast drops cents, so expected lists work with whole amounts. An entry prints with its
    // key in front, as in 00001:C4=40, which also shows gaps in the numbering.
    for (const auto& [key, entry] : Info(n).Amounts)
      out += (out.empty() ? "" : " ") + key + ":" + entry.AmountCode + "=" + std::to_string(static_cast<int>(entry.Amount));
    return out;
  }
};

// Each pass leaves one condition unmet: first a coordinated claim without ANSI output, then ANSI
// output for a claim that is not coordinated. The payment gives the writer something to send, so
// an empty result cannot come from missing data.
TEST(OtherPayerAdjudicationRecords, OnlyForAnsiOutputOfACoordinatedClaim) {
  for (bool ansi : {false, true}) {
    AdjudicationHarness h(4, 2);
    h.Receiver("12345", ansi);
    h.run.claim.CobIndicator = !ansi;
    h.Info(1).Payment = 10;
    WriteOtherPayerAdjustmentRecords(h.Context(), 1);
    EXPECT_EQ(h.Types(), "");
  }
}

// Payer 1 is the submission payer here. Its record 37 has 324 blanks after the first 8 characters,
// and writing it leaves the claim's record counter at 0.
TEST(OtherPayerAdjudicationRecords, TheSubmissionPayerHasARemarkRecordOnly) {
  AdjudicationHarness h(4, 1);
  WriteOtherPayerAdjustmentRecords(h.Context(), 1);
  ASSERT_EQ(h.Types(), "37");
  EXPECT_EQ(h.records[0], "3701PCN1" + std::string(16 + 308, ' '));
  EXPECT_EQ(h.run.m.Claim.Records, 0);
}

// Inpatient index 0 fills remark 1 and outpatient index 4 fills remark 10. The payment has no
// loaded amount entry, so one with code D is derived; 125 becomes 00000012500, with two implied
// decimals. Unused slots of record 39 have a blank code but a zero-filled amount, and without
// adjustments there is no record 38.
TEST(OtherPayerAdjudicationRecords, RemarksDateAndThePaidAmountOf5010) {
  AdjudicationHarness h(4, 2);
  TPayerMSPInfoRecord& info = h.Info(1);
  info.Payment = 125;
  info.InpatientRemarks[0] = "MA01";
  info.OutpatientRemarks[4] = "N130";
  info.AdjudicationDate = platform::delphi::EncodeDate(2026, 2, 14);
  WriteOtherPayerAdjustmentRecords(h.Context(), 1);
  ASSERT_EQ(h.Types(), "37 39");
  EXPECT_EQ(h.Field("37", "remark 1"), "MA01");
  EXPECT_EQ(h.Field("37", "remark 10"), "N130");
  EXPECT_EQ(h.Field("37", "adjudication date"), "20260214");
  EXPECT_EQ(h.Field("39", "record number"), "00001");
  EXPECT_EQ(h.Field("39", "code 1"), "D");
  EXPECT_EQ(h.Field("39", "amount 1"), "00000012500");
  for (int n = 2; n <= 20; ++n) {
    EXPECT_EQ(h.Field("39", "code " + std::to_string(n)), "");
    EXPECT_EQ(h.Field("39", "amount " + std::to_string(n)), "00000000000");
  }
  EXPECT_EQ(h.records[1].size(), 309u);
}

// Ten is the edge: a full record must not be followed by an empty one, and the eleventh adjustment
// starts record 00002 at slot 1. Amounts have two implied decimals and units three, so 1.5 is sent
// as 00000000150 and 2 as 00000002000.
TEST(OtherPayerAdjudicationRecords, TenAdjustmentsARecord) {
  for (int count : {10, 11}) {
    SCOPED_TRACE(count);
    AdjudicationHarness h(4, 2);
    h.Adjustments(1, count);
    WriteOtherPayerAdjustmentRecords(h.Context(), 1);
    ASSERT_EQ(h.Types(), count == 10 ? "37 38" : "37 38 38");
    EXPECT_EQ(h.Field(h.records[1], "38", "record number"), "00001");
    EXPECT_EQ(h.Field(h.records[1], "38", "group 1"), "CO");
    EXPECT_EQ(h.Field(h.records[1], "38", "reason 1"), "45");
    EXPECT_EQ(h.Field(h.records[1], "38", "amount 1"), "00000000150");
    EXPECT_EQ(h.Field(h.records[1], "38", "units 1"), "00000002000");
    EXPECT_EQ(h.records[1].size(), 319u);
    if (count == 11) {
      EXPECT_EQ(h.Field(h.records[2], "38", "record number"), "00002");
      EXPECT_EQ(h.Field(h.records[2], "38", "amount 1"), "00000001650");
      EXPECT_EQ(h.Field(h.records[2], "38", "group 2"), "");
      EXPECT_EQ(h.Field(h.records[2], "38", "amount 2"), "00000000000");
      EXPECT_EQ(h.Field(h.records[2], "38", "units 10"), "00000000000");
    }
  }
}

TEST(OtherPayerAdjudicationRecords, CompletionOfTheAmountListBelow5010AndIn5010) {
  struct Case {
    const char* name;
    // The order of payer and submission decides on T3: payer 1 with submission payer 2 can get the
    // total charges of 1500, payer 2 with submission payer 1 cannot.
    int version, payer, submission;
    const char* lob;
    bool medicareSwitch, otherSwitch;
    double payment;
    std::vector<std::tuple<const char*, const char*, double>> loaded;
    const char* amounts;
  } cases[] = {
      {"paid amount below 5010", 1, 1, 2, "COM", false, false, 40, {}, "00001:C4=40"},
      {"T3 of a Medicare claim before the submission payer", 1, 1, 2, "MCA", true, false, 40, {},
       "00001:C4=40 00002:T3=1500"},
      {"no T3 without the switch of the LOB", 1, 1, 2, "MCA", false, true, 40, {}, "00001:C4=40"},
      {"T3 of another LOB", 1, 1, 3, "COM", false, true, 0, {}, "00001:T3=1500"},
      {"no T3 for the payer after the submission payer", 1, 2, 1, "COM", true, true, 0, {}, ""},
      {"a T3 present stays alone", 1, 1, 2, "MCA", true, true, 0, {{"00001", "T3", 99}}, "00001:T3=99"},
      {"5010: no T3, the paid amount as D", 4, 1, 2, "MCA", true, true, 40, {}, "00001:D=40"},
      {"5010: C4 becomes D, T3 goes", 4, 1, 2, "MCA", true, true, 0,
       {{"00001", "C4", 30}, {"00002", "T3", 99}, {"00003", "A8", 5}}, "00001:D=30 00003:A8=5"},
      // A derived entry takes the key of the entry count + 1; when a loaded
      // entry holds it (keys 00001 and 00003: 00003) nothing is added.
      {"the count key taken, 5010", 4, 1, 2, "MCA", true, true, 125,
       {{"00001", "A8", 5}, {"00003", "B6", 7}}, "00001:A8=5 00003:B6=7"},
      {"the count key taken, then free, below 5010", 1, 1, 2, "MCA", true, true, 125,
       {{"00001", "A8", 5}, {"00003", "B6", 7}}, "00001:A8=5 00003:B6=7"},
      {"the count key free among the loaded ones", 4, 1, 2, "MCA", true, true, 125,
       {{"00002", "A8", 5}, {"00005", "B6", 7}}, "00002:A8=5 00003:D=125 00005:B6=7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdjudicationHarness h(c.version, c.submission);
    h.run.claim.Lob = c.lob;
    h.run.options.Set("Auto_Populate_Medicare_Cob_Total_Submitted_Charges", c.medicareSwitch);
    h.run.options.Set("Auto_Populate_Non_Medicare_Cob_Total_Submitted_Charges", c.otherSwitch);
    h.Info(c.payer).Payment = c.payment;
    for (const auto& [key, code, amount] : c.loaded) h.Amount(c.payer, key, code, amount);
    // Works on the list in place. Removing T3 does not renumber the rest, so A8 stays at 00003.
    // Below 5010 the paid amount is tried before T3; with 00001 and 00003 loaded both aim at
    // 00003, and neither is added.
    CompleteAmountList(h.run, c.payer);
    EXPECT_EQ(h.Amounts(c.payer), c.amounts);
  }
}

// The writer completes the list itself before it fills record 39. Slots follow key order, not key
// numbers: 00002, the derived 00003 and 00005 go to slots 1, 2 and 3. FindAmountEntry returns the
// key of a code, or empty text when the list lacks it.
TEST(OtherPayerAdjudicationRecords, TheDerivedPaidAmountTakesTheCountKey) {
  {
    AdjudicationHarness h(4, 2);
    h.Info(1).Payment = 125;
    h.Amount(1, "00002", "A8", 5);
    h.Amount(1, "00005", "B6", 7);
    WriteOtherPayerAdjustmentRecords(h.Context(), 1);
    ASSERT_EQ(h.Types(), "37 39");
    EXPECT_EQ(h.Field("39", "code 1"), "A8");
    EXPECT_EQ(h.Field("39", "code 2"), "D");
    EXPECT_EQ(h.Field("39", "amount 2"), "00000012500");
    EXPECT_EQ(h.Field("39", "code 3"), "B6");
    EXPECT_EQ(FindAmountEntry(h.Info(1), "D"), "00003");
    EXPECT_EQ(FindAmountEntry(h.Info(1), "XX"), "");
  }
  // Keys 00001 and 00003: the count key is taken, no paid amount is sent.
  AdjudicationHarness h(4, 2);
  h.Info(1).Payment = 125;
  h.Amount(1, "00001", "A8", 5);
  h.Amount(1, "00003", "B6", 7);
  WriteOtherPayerAdjustmentRecords(h.Context(), 1);
  ASSERT_EQ(h.Types(), "37 39");
  EXPECT_EQ(h.Field("39", "code 3"), "");
  EXPECT_EQ(FindAmountEntry(h.Info(1), "D"), "");
}

}  // namespace
}  // namespace instprepare::testing
