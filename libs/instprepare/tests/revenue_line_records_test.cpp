// The revenue line records 50, 60 and 61: slots, special slots and record
// versions, the ANSI parts of a line, and the claim's counts and sums.
#include <gtest/gtest.h>

#include <functional>

#include "common/text_util.h"
#include "libs/instprepare/provider_id_rules.h"
#include "libs/instprepare/revenue_line_records.h"
#include "libs/instprepare/ub92_formatting.h"
#include "libs/instprepare/tests/line_harness.h"

namespace instprepare::testing {
namespace {

using prepcore::testing::BuildGoldenRecord;
using prepcore::testing::FirstFieldDifference;
using Fields = std::map<std::string, std::string>;

enum class Claim { Inpatient, Outpatient };

// The line writers as the run calls them for the claim's type of bill.
void writeLines(LineHarness& h) {
  const ClaimRecordContext ctx = h.Context();
  // TobUse alone picks the path. An inpatient claim gets its accommodation records first, except
  // in ANSI output when its LOB and payer are not in the option's list. Expected type strings such
  // as "50 50 60" rest on this order of calls.
  if (h.run.claim.TobUse == "IP") {
    if (!h.run.AnsiOutput || prepcore::IsLobPayerInList(h.run.claim.Lob, h.run.claim.Payer,
                                                        h.run.options.Text(
                                                            "Ansi_Report_Accommodations_In_50_Record_List")) == "Y")
      WriteAccommodationRecords(ctx, h.source);
    // Runs for an inpatient claim whether or not records 50 were written. When they were skipped,
    // the accommodation lines come out in records 60 instead.
    WriteAncillaryRecords(ctx, h.source);
  } else {
    // Whatever is not IP lands here, so a case reaches the records 61 by calling outpatient()
    // first.
    WriteOutpatientRecords(ctx, h.source);
  }
}

// Turns the harness's inpatient claim into an outpatient one. The three fields are set together
// because the writers are chosen by TobUse, while notices are told by the type of bill and its
// frequency.
void outpatient(LineHarness& h, const char* tob = "131") {
  h.run.claim.TobUse = "OP";
  h.run.claim.TypeOfBill = tob;
  // The frequency is the third character: 131 gives 1, 81A gives A and 83E gives E. tob[2] is read
  // unchecked, so tob needs three characters.
  h.run.claim.BillFrequency = std::string(1, tob[2]);
}

// A line of one unit and 10.00 unless told otherwise. These round numbers make the totals easy to
// predict: eleven such lines give 11 units and 110.00.
FieldMap ancillary(const char* revenue = "0250", const char* charges = "10.00") {
  return {{"L_REVCD", revenue}, {"L_UNITS", "1"}, {"L_TOTCHGS", charges}, {"L_SERVDATE", "20100302"}};
}

// One expected field. Type and index pick the record, so {"60", 3, ...} means the fourth record
// 60, wherever other types stand between them.
struct Check {
  std::string type;
  std::size_t index;  // among the records of the type
  std::string field, value;
};

// Each case arranges a harness, and the test compares the whole sequence of record types before
// single fields. The sequence shows how many slots were filled and whether a total line was added;
// revenue code 0001 marks that line, and 0000 marks an unused slot.
TEST(RevenueLineRecords, SlotFillingAndTheTotalLineVersionByVersion) {
  struct Case {
    const char* name;
    std::function<void(LineHarness&)> arrange;
    std::string types;
    std::vector<Check> checks;
  } cases[] = {
      {"eleven ancillary lines, version 60",
       [](LineHarness& h) {
         // A record 60 has three slots, so eleven lines take 3 + 3 + 3 + 2. The last slot of the
         // fourth record is left for the total line with 11 units and 11 times 10.00, written in
         // cents as 0000011000. The total line has no service date.
         for (int n = 0; n < 11; ++n) h.AddLine(ancillary());
       },
       "60 60 60 60",
       {{"60", 0, "sequence", "001"},
        {"60", 3, "sequence", "004"},
        {"60", 3, "header blanks", ""},
        {"60", 3, "revenue code 1", "0250"},
        {"60", 3, "service date 2", "20100302"},
        {"60", 3, "revenue code 3", "0001"},
        {"60", 3, "units 3", "0000011"},
        {"60", 3, "charges 3", "0000011000"},
        {"60", 3, "service date 3", "00000000"}}},
      {"eleven ancillary lines, version 50",
       [](LineHarness& h) {
         // Version 50 fills the slots in the same way, but the sequence number has two digits, 04
         // instead of 004.
         h.run.RecordVersionCode = "50";
         for (int n = 0; n < 11; ++n) h.AddLine(ancillary());
       },
       "60 60 60 60",
       {{"60", 3, "sequence", "04"}, {"60", 3, "revenue code 3", "0001"}, {"60", 3, "tail 3", ""}}},
      {"eleven ancillary lines in ANSI output: one line a record, then the total line",
       [](LineHarness& h) {
         // In ANSI output just the first slot is used and a record 66 with the same line number
         // follows, so eleven lines and the total line make twelve pairs. Units are also written
         // in tenths: the total of 11 becomes 00000110.
         h.Receiver("12345", true);
         for (int n = 0; n < 11; ++n) h.AddLine(ancillary());
       },
       "60 66 60 66 60 66 60 66 60 66 60 66 60 66 60 66 60 66 60 66 60 66 60 66",
       {{"60", 10, "sequence", "011"},
        {"60", 10, "revenue code 1", "0250"},
        {"60", 10, "revenue code 2", "0000"},
        {"60", 10, "units 2", "0000000"},
        {"60", 11, "revenue code 1", "0001"},
        {"60", 11, "units tenths 1", "00000110"},
        {"60", 11, "units qualifier 1", "UN"},
        {"60", 11, "procedure qualifier 1", "HC"},
        {"60", 11, "rate 1", "000000000"},
        {"60", 11, "units qualifier 2", ""},
        {"66", 10, "line", "011"},
        {"66", 11, "line", "012"}}},
      {"all accommodation lines: records 50, and a 60 for the total line",
       [](LineHarness& h) {
         // A record 50 has four slots, so the fifth line opens a second record whose other slots
         // are zeros. The total line does not go into the 50: it gets a 60 of its own with 5 times
         // 2 = 10 units.
         for (int n = 0; n < 5; ++n) h.AddLine({{"L_REVCD", "0110"}, {"L_RATE", "100"}, {"L_UNITS", "2"}}, true);
       },
       "50 50 60",
       {{"50", 1, "sequence", "002"},
        {"50", 1, "revenue code 1", "0110"},
        {"50", 1, "rate 1", "000010000"},
        {"50", 1, "units 1", "0002"},
        {"50", 1, "revenue code 2", "0000"},
        {"50", 1, "rate 2", "000000000"},
        {"50", 1, "units 2", "0000"},
        {"60", 0, "revenue code 1", "0001"},
        {"60", 0, "units 1", "0000010"},
        {"60", 0, "revenue code 2", "0000"},
        {"60", 0, "revenue code 3", "0000"}}},
      {"records 50 of version 50",
       [](LineHarness& h) {
         // With a single line the remaining slots of the record 50, up to the fourth, read 0000,
         // and the sequence again has two digits.
         h.run.RecordVersionCode = "50";
         h.AddLine({{"L_REVCD", "0110"}}, true);
       },
       "50 60",
       {{"50", 0, "sequence", "01"}, {"50", 0, "revenue code 1", "0110"}, {"50", 0, "revenue code 4", "0000"}}},
      {"MEA: one record 50 of filler slots and no 60",
       [](LineHarness& h) {
         // The line's 0110 is not reported for MEA. The record 50 is still written, with 0000 in
         // its slots, and the total line that would need a 60 is left out.
         h.run.claim.Lob = "MEA";
         h.AddLine({{"L_REVCD", "0110"}}, true);
       },
       "50",
       {{"50", 0, "revenue code 1", "0000"}, {"50", 0, "revenue code 4", "0000"}}},
      {"an inpatient notice: no 50, a 60 with the total line",
       [](LineHarness& h) {
         // Frequency A makes the claim a notice, so its accommodation line gets no record 50. The
         // total line then stands in the first slot of the 60.
         h.run.claim.BillFrequency = "A";
         h.AddLine({{"L_REVCD", "0110"}}, true);
       },
       "60",
       {{"60", 0, "revenue code 1", "0001"}}},
      {"an inpatient notice without lines under 00150: three filler slots",
       [](LineHarness& h) {
         // Without lines, receiver 00150 gets no total line for this notice, yet one record 60 is
         // still written: the first slot reads 0000 where the case before has 0001.
         h.Receiver("00150", false);
         h.run.claim.BillFrequency = "B";
       },
       "60",
       {{"60", 0, "revenue code 1", "0000"}, {"60", 0, "revenue code 3", "0000"}}},
      {"MCA 81A without lines, ANSI, total line skipped: the hospice notice",
       [](LineHarness& h) {
         // The claim has no lines and the total line is switched off, so nothing would be left to
         // report. The writer supplies a line itself: revenue code 0650, Q5009, one unit (10 in
         // tenths), and the notice text in its 66.
         h.Receiver("12345", true);
         h.run.options.Set("Skip_0001_Service_Line_For_Ansi_Output", true);
         outpatient(h, "81A");
       },
       "61 66",
       {{"61", 0, "revenue code 1", "0650"},
        {"61", 0, "HCPCS 1", "Q5009"},
        {"61", 0, "units 1", "0000001"},
        {"61", 0, "service date 1", "20100301"},
        {"61", 0, "units tenths 1", "00000010"},
        {"61", 0, "line control 1", ""},
        {"61", 0, "revenue code 2", "0000"},
        {"61", 0, "revenue code 3", "0000"},
        {"66", 0, "line", "001"},
        {"66", 0, "description", "HOSPICE NOTIFICATION"}}},
      {"MCA 81A with lines, ANSI: each 66 its own line's drug data, the notice text on the first line only",
       [](LineHarness& h) {
         h.Receiver("12345", true);
         outpatient(h, "81A");
         h.AddLine({{"L_REVCD", "0250"}, {"L_NDCODE", "N1"}, {"L_NDCCOST", "1.5"}, {"L_SCRPTNO", "RX1"}});
         h.AddLine({{"L_REVCD", "0250"}, {"L_NDCODE", "N2"}, {"L_NDUNITS", "2"}});
         h.AddLine({{"L_REVCD", "0250"}, {"L_PROCDSC", "OWN TEXT"}});
       },
       "61 66 61 66 61 66 61 66",
       {{"66", 0, "line", "001"},
        {"66", 0, "drug", "N1"},
        {"66", 0, "drug cost", "000001500"},
        {"66", 0, "prescription", "RX1"},
        {"66", 0, "description", "HOSPICE NOTIFICATION"},
        {"66", 1, "line", "002"},
        {"66", 1, "drug", "N2"},
        {"66", 1, "drug cost", "000000000"},
        {"66", 1, "drug units", "0000002000"},
        {"66", 1, "prescription", ""},
        {"66", 1, "description", ""},
        {"66", 2, "drug", ""},
        {"66", 2, "description", "OWN TEXT"},
        {"66", 3, "line", "004"},
        {"66", 3, "drug", ""},
        {"66", 3, "description", ""}}},
      {"MCA 81A without lines, ANSI, switch off: the total line of zeros",
       [](LineHarness& h) {
         // The same claim without the switch. Now the total line is written with zero units and
         // charges, and because of it no notice line is supplied.
         h.Receiver("12345", true);
         outpatient(h, "81A");
       },
       "61 66",
       {{"61", 0, "revenue code 1", "0001"},
        {"61", 0, "units 1", "0000000"},
        {"61", 0, "charges 1", "0000000000"},
        {"61", 0, "units tenths 1", "00000000"}}},
      {"a COM 81A notice without lines and without the total line: a filler slot",
       [](LineHarness& h) {
         // Type of bill 83E gives frequency E. Under receiver 00150 and without lines this yields
         // one 61 whose first slot is 0000, with neither a total line nor a supplied hospice line.
         h.Receiver("00150", false);
         h.run.claim.Lob = "MCA";
         outpatient(h, "83E");
       },
       "61",
       {{"61", 0, "revenue code 1", "0000"}}},
      {"an outpatient claim of frequency 1 without lines: nothing",
       [](LineHarness& h) { outpatient(h); },
       "",
       {}},
      {"receiver 00090 with BC: no total line",
       [](LineHarness& h) {
         // Two lines fill slots 1 and 2. The third slot would have room for the total line, so
         // 0000 there shows that it was left out and not moved to another record.
         h.Receiver("00090", false);
         h.run.claim.Lob = "BC";
         outpatient(h);
         h.AddLine(ancillary());
         h.AddLine(ancillary());
       },
       "61",
       {{"61", 0, "revenue code 2", "0250"}, {"61", 0, "revenue code 3", "0000"}}},
      {"ANSI output with the total line skipped",
       [](LineHarness& h) {
         // Two lines give two pairs and no third one. The last record 61 is therefore the second
         // line, with its own revenue code and not 0001.
         h.Receiver("12345", true);
         h.run.options.Set("Skip_0001_Service_Line_For_Ansi_Output", true);
         outpatient(h);
         h.AddLine(ancillary());
         h.AddLine(ancillary());
       },
       "61 66 61 66",
       {{"61", 1, "sequence", "002"}, {"61", 1, "revenue code 1", "0250"}}},
      {"ANSI output outside the 50 list: accommodation lines in records 60",
       [](LineHarness& h) {
         // The list option is not set here, so writeLines skips the accommodation writer and the
         // 0110 line takes the first record 60, ahead of the ancillary line and the total line.
         h.Receiver("12345", true);
         h.AddLine({{"L_REVCD", "0110"}}, true);
         h.AddLine(ancillary());
       },
       "60 66 60 66 60 66",
       {{"60", 0, "revenue code 1", "0110"}, {"60", 1, "revenue code 1", "0250"}, {"60", 2, "revenue code 1", "0001"}}},
      {"ANSI output in the 50 list",
       [](LineHarness& h) {
         h.Receiver("12345", true);
         // The list names an LOB and a payer, and this one matches the claim's MCA and PAY01. In
         // ANSI output a record 50 holds one line too, hence two of them, and no 66 follows a 50.
         h.run.options.SetText("Ansi_Report_Accommodations_In_50_Record_List", "|MCA|PAY01|");
         h.AddLine({{"L_REVCD", "0110"}}, true);
         h.AddLine({{"L_REVCD", "0120"}}, true);
         h.AddLine(ancillary());
       },
       "50 50 60 66 60 66",
       {{"50", 0, "revenue code 1", "0110"},
        {"50", 0, "revenue code 2", "0000"},
        {"50", 1, "revenue code 1", "0120"},
        {"60", 0, "revenue code 1", "0250"}}},
      // A line's numbers are its own when the line before had others, and
      // again when they come back.
      {"ANSI outpatient lines whose numbers change and change back",
       [](LineHarness& h) {
         // The third line repeats the units of the first after a different second line, which
         // would reveal a value kept from the line before. Its charges of -4 are 400 cents, and
         // the last digit 0 carries the minus as }, giving 000000040}. The total line has 1 + 3 +
         // 1 = 5 units, 50 in tenths.
         h.Receiver("12345", true);
         h.run.options.Set("Ansi_Report_Ancilliary_Rate", true);
         outpatient(h);
         h.AddLine({{"L_REVCD", "0250"}, {"L_UNITS", "1"}, {"L_TOTCHGS", "10"}, {"L_SERVTAX", "0"}});
         h.AddLine({{"L_REVCD", "0250"}, {"L_UNITS", "3"}, {"L_TOTCHGS", "10"}, {"L_NCOVCHGS", "2"},
                    {"L_RATE", "12.5"}, {"L_SERVTAX", "1.5"}, {"L_FACTAX", "0.25"}});
         h.AddLine({{"L_REVCD", "0250"}, {"L_UNITS", "1"}, {"L_TOTCHGS", "-4"}, {"L_SERVTAX", "0"}});
       },
       "61 66 61 66 61 66 61 66",
       {{"61", 0, "units 1", "0000001"},           {"61", 1, "units 1", "0000003"},
        {"61", 2, "units 1", "0000001"},           {"61", 0, "units tenths 1", "00000010"},
        {"61", 1, "units tenths 1", "00000030"},   {"61", 2, "units tenths 1", "00000010"},
        {"61", 0, "charges 1", "0000001000"},      {"61", 1, "charges 1", "0000001000"},
        {"61", 2, "charges 1", "000000040}"},      {"61", 0, "non-covered 1", "0000000000"},
        {"61", 1, "non-covered 1", "0000000200"},  {"61", 2, "non-covered 1", "0000000000"},
        {"61", 0, "rate 1", "000000000"},          {"61", 1, "rate 1", "000001250"},
        {"61", 2, "rate 1", "000000000"},          {"61", 0, "service tax 1", "00000000000"},
        {"61", 1, "service tax 1", "00000000150"}, {"61", 2, "service tax 1", "00000000000"},
        {"61", 1, "facility tax 1", "00000000025"}, {"61", 2, "facility tax 1", "00000000000"},
        {"61", 3, "units tenths 1", "00000050"}}},
      {"accommodation lines of records 50 whose rate and units change and change back",
       [](LineHarness& h) {
         // The rate depends on the units: 3 units cost 100 and the others 80. All three lines
         // share one record 50, so slots 1 and 3 must agree while slot 2 differs.
         for (const char* units : {"2", "3", "2"})
           h.AddLine({{"L_REVCD", "0110"}, {"L_RATE", units[0] == '3' ? "100" : "80"}, {"L_UNITS", units}}, true);
       },
       "50 60",
       {{"50", 0, "rate 1", "000008000"},
        {"50", 0, "rate 2", "000010000"},
        {"50", 0, "rate 3", "000008000"},
        {"50", 0, "units 1", "0002"},
        {"50", 0, "units 2", "0003"},
        {"50", 0, "units 3", "0002"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each case keeps options, lines and claim sums of one case out of the next.
    LineHarness h;
    c.arrange(h);
    writeLines(h);
    EXPECT_EQ(h.Types(), c.types);
    for (const Check& check : c.checks) {
      const auto records = h.All(check.type);
      // Stops the test before a missing record is indexed. It ends the whole test and not just
      // this case, so later cases do not run after such a failure.
      ASSERT_LT(check.index, records.size()) << check.type;
      EXPECT_EQ(h.At(records[check.index], check.type, check.field), check.value)
          << check.type << " " << check.index << " " << check.field;
    }
    // Holds for every record written, including types a case lists no checks for: the text must be
    // exactly as long as the layout of its first two characters says.
    for (const std::string& r : h.records)
      EXPECT_EQ(r.size(), static_cast<std::size_t>(h.Layout(r.substr(0, 2)).length)) << r.substr(0, 2);
  }
}

// Compares a whole record 61 with one built from named values, so a stray value in a field that
// the other tests do not look at is found as well. The line has values in nearly all its fields,
// and two and a half units to show the loss of the fraction.
TEST(RevenueLineRecords, GoldenRecordsOfALine) {
  const FieldMap line{{"L_REVCD", "0300"}, {"L_HCPCS", "80053"}, {"L_MOD1", "QW"}, {"L_MOD2", "91"},
                      {"L_MOD3", "59"},    {"L_MOD4", "XU"},    {"L_UNITS", "2.5"}, {"L_TOTCHGS", "123.45"},
                      {"L_NCOVCHGS", "3"}, {"L_FL49", "F49"},   {"L_SERVDATE", "20100302"},
                      {"L_SERVTHRU", "20100303"}, {"L_RATE", "49.38"}, {"L_SERVTAX", "1.5"}, {"L_LNREF", "REF7"}};
  for (bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI" : "UB-92");
    LineHarness h;
    h.Receiver("12345", ansi);
    outpatient(h);
    h.AddLine(line);
    writeLines(h);
    // These are the values for UB-92 output, where the total line shares the record in slot 2 and
    // slot 3 is empty. Units of 2.5 are cut to 0000002, in the total as well, and 123.45 is
    // written as 12345 cents.
    Fields expected{{"record ID", "61"},       {"sequence", "001"},       {"patient control number", "PCN1"},
                    {"revenue code 1", "0300"}, {"HCPCS 1", "80053"},     {"modifier 1 of 1", "QW"},
                    {"modifier 2 of 1", "91"}, {"units 1", "0000002"},   {"FL49 1", "F49"},
                    {"charges 1", "0000012345"}, {"non-covered 1", "0000000300"}, {"service date 1", "20100302"},
                    {"revenue code 2", "0001"}, {"units 2", "0000002"},  {"charges 2", "0000012345"},
                    {"non-covered 2", "0000000300"}, {"service date 2", "00000000"}, {"revenue code 3", "0000"},
                    {"units 3", "0000000"},    {"charges 3", "0000000000"}, {"non-covered 3", "0000000000"},
                    {"service date 3", "00000000"}};
    if (ansi) {
      // In ANSI output the total line has a record of its own, so slot 2 is as empty as slot 3.
      // The last character of the name is replaced by 3 and that value copied: "units 2" takes
      // 0000000 from "units 3".
      for (const char* f : {"revenue code 2", "units 2", "charges 2", "non-covered 2", "service date 2"})
        expected[f] = expected[std::string(f, std::string(f).size() - 1) + "3"];
      // merge adds only names not yet present, and these ANSI fields have no counterpart above.
      // The units in tenths keep what the plain units lose: 2.5 becomes 00000025.
      expected.merge(Fields{{"modifiers 3 and 4 1", "59XU"}, {"units qualifier 1", "UN"},
                            {"procedure qualifier 1", "HC"}, {"through 1", "20100303"}, {"assessment 1", "00000000"},
                            {"rate 1", "000004938"}, {"line control 1", "REF7"}, {"service tax 1", "00000000150"},
                            {"facility tax 1", "00000000000"}, {"units tenths 1", "00000025"}});
    }
    const RecordLayout& layout = h.Layout("61");
    EXPECT_EQ(FirstFieldDifference(layout, BuildGoldenRecord(layout, expected), h.Record("61")), "");
    // Records 61 are counted under kCount60s. ANSI output writes two of them, the line and the
    // total, where UB-92 has both in one.
    EXPECT_EQ(h.run.m.Claim.Groups[kCount60s], ansi ? 2 : 1);
    // The total line is written but not added to the sums: 123.45 and not twice as much, in both
    // outputs.
    EXPECT_DOUBLE_EQ(h.run.m.Claim.Amounts[2], 123.45);
    EXPECT_DOUBLE_EQ(h.run.m.Claim.Amounts[3], 3);
  }
}

// Accommodation and ancillary lines are added up apart. Amounts[0] and [1] take the charges and
// non-covered charges of the first kind, 100 + 50 and 10, and Amounts[2] and [3] those of the
// second, 7 and 1.
TEST(RevenueLineRecords, TheClaimSumsAndCountsByRecordType) {
  LineHarness h;
  h.AddLine({{"L_REVCD", "0110"}, {"L_TOTCHGS", "100"}, {"L_NCOVCHGS", "10"}}, true);
  h.AddLine({{"L_REVCD", "0250"}, {"L_TOTCHGS", "7"}, {"L_NCOVCHGS", "1"}});
  // Added after the ancillary line on purpose of the order: it still goes into the one record 50
  // with the first line, and its 50 still counts in Amounts[0].
  h.AddLine({{"L_REVCD", "0120"}, {"L_TOTCHGS", "50"}}, true);
  writeLines(h);
  const auto& m = h.run.m.Claim;
  EXPECT_DOUBLE_EQ(m.Amounts[0], 150);
  EXPECT_DOUBLE_EQ(m.Amounts[1], 10);
  EXPECT_DOUBLE_EQ(m.Amounts[2], 7);
  EXPECT_DOUBLE_EQ(m.Amounts[3], 1);
  EXPECT_EQ(m.Groups[kCount50s], 1);
  EXPECT_EQ(m.Groups[kCount60s], 1);
  // One 50 with both accommodation lines and one 60 with the ancillary line and the total line, so
  // two records in all.
  EXPECT_EQ(m.Records, 2);
  // The total line sums every line of the claim.
  EXPECT_EQ(h.At(h.Record("60"), "60", "charges 2"), "0000015700");
}

// One line of the kind in ANSI output; the fields of its record.
struct LineKindCase {
  // An accommodation line can end up in a record 50 or 60, so the kind names both what the line is
  // and where it is expected.
  enum Kind { Accommodation50, Accommodation60, Ancillary60, Outpatient61 } kind;
  const char* record() const { return kind == Accommodation50 ? "50" : kind == Outpatient61 ? "61" : "60"; }
};

// Writes a claim with this one line and returns the line's record. The total line comes later, so
// the first record of the type is the wanted one. The caller sets receiver, LOB and options
// beforehand; this function sets only the output kind, the claim type and the list.
std::string writeOneLine(LineHarness& h, LineKindCase::Kind kind, const FieldMap& row) {
  h.run.AnsiOutput = true;
  if (kind == LineKindCase::Outpatient61) outpatient(h);
  // An entry without a payer covers the LOB whatever the payer, here PAY01. It works for claims of
  // MCA only, so a case with another LOB cannot use Accommodation50.
  if (kind == LineKindCase::Accommodation50)
    h.run.options.SetText("Ansi_Report_Accommodations_In_50_Record_List", "|MCA||");
  h.AddLine(row, kind == LineKindCase::Accommodation50 || kind == LineKindCase::Accommodation60);
  writeLines(h);
  return h.Record(LineKindCase{kind}.record());
}

// A qualifier on the line itself comes first, as MJ and IV show. Otherwise units are UN, or DA for
// certain receivers, LOBs and revenue codes, and procedures are HC. Revenue codes 002x change that
// to HP at 5010 and to ZZ below it, but not for accommodation lines. With the HCPCS switch off, a
// record 60 still keeps the line's own IV while a record 50 leaves the field empty.
TEST(RevenueLineRecords, UnitsAndProcedureQualifiers) {
  using K = LineKindCase;
  // code is the receiver and lob the claim's LOB; the two are varied apart because some rules need
  // both. 00180 gives DA with COM but UN with MCA.
  struct Case {
    const char* name;
    K::Kind kind;
    const char* code;
    const char* lob;
    FieldMap row;
    std::function<void(LineHarness&)> arrange;
    const char* units;
    const char* procedure;
  } cases[] = {
      {"outpatient default", K::Outpatient61, "12345", "MCA", {}, {}, "UN", "HC"},
      {"the line's own", K::Outpatient61, "00230", "MCA", {{"L_UNITSTYP", "MJ"}, {"L_PROCTYP", "IV"}}, {}, "MJ", "IV"},
      {"outpatient under 00230 keeps UN", K::Outpatient61, "00230", "MCA", {}, {}, "UN", "HC"},
      {"revenue 002x at 5010", K::Outpatient61, "12345", "MCA", {{"L_REVCD", "0022"}}, {}, "UN", "HP"},
      {"revenue 002x below 5010", K::Outpatient61, "12345", "MCA", {{"L_REVCD", "0024"}},
       [](LineHarness& h) { h.run.m.CurrentSubmitter.AnsiVersionOrdinal = 1; }, "UN", "ZZ"},
      {"00370 BC with occurrence code 04", K::Outpatient61, "00370", "BC", {},
       [](LineHarness& h) { h.run.claim.UsedCodeList = "|11|04|"; }, "UN", "HP"},
      {"00370 BC without it", K::Outpatient61, "00370", "BC", {}, {}, "UN", "HC"},
      {"ancillary line of 00190 COM with a day revenue code", K::Ancillary60, "00190", "COM", {{"L_REVCD", "0120"}}, {},
       "DA", "HC"},
      {"ancillary line of 00190 COM, code 0724", K::Ancillary60, "00190", "COM", {{"L_REVCD", "0724"}}, {}, "DA", "HC"},
      {"ancillary line of 00190 COM, another code", K::Ancillary60, "00190", "COM", {{"L_REVCD", "0250"}}, {}, "UN",
       "HC"},
      {"ancillary line under 00230", K::Ancillary60, "00230", "MCA", {{"L_REVCD", "0250"}}, {}, "UN", "HC"},
      {"ancillary 002x below 5010", K::Ancillary60, "12345", "MCA", {{"L_REVCD", "0023"}},
       [](LineHarness& h) { h.run.m.CurrentSubmitter.AnsiVersionOrdinal = 0; }, "UN", "ZZ"},
      {"accommodation line in 60 under 00230", K::Accommodation60, "00230", "MCA", {{"L_REVCD", "0110"}}, {}, "DA",
       "HC"},
      {"accommodation line in 60 under DMA73", K::Accommodation60, "DMA73", "MCA", {{"L_REVCD", "0110"}}, {}, "DA",
       "HC"},
      {"accommodation of 00180 COM", K::Accommodation60, "00180", "COM", {{"L_REVCD", "0110"}}, {}, "DA", "HC"},
      {"accommodation of 00180 MCA", K::Accommodation60, "00180", "MCA", {{"L_REVCD", "0110"}}, {}, "UN", "HC"},
      {"accommodation of 88851 COM", K::Accommodation60, "88851", "COM", {{"L_REVCD", "0110"}}, {}, "DA", "HC"},
      {"accommodation, the LOB forced to days", K::Accommodation60, "12345", "MCA", {{"L_REVCD", "0110"}},
       [](LineHarness& h) { h.run.options.SetText("Ansi_Force_Accom_Days_Units_Qualifier_List", "|MCA||"); }, "DA",
       "HC"},
      {"accommodation 002x keeps HC", K::Accommodation60, "12345", "MCA", {{"L_REVCD", "0022"}}, {}, "UN", "HC"},
      {"accommodation with its HCPCS off", K::Accommodation60, "12345", "MCA", {{"L_REVCD", "0110"}},
       [](LineHarness& h) { h.run.options.Set("Ansi_Report_Accommodation_Hcpcs", false); }, "UN", ""},
      {"accommodation with its HCPCS off keeps its own", K::Accommodation60, "12345", "MCA",
       {{"L_REVCD", "0110"}, {"L_PROCTYP", "IV"}},
       [](LineHarness& h) { h.run.options.Set("Ansi_Report_Accommodation_Hcpcs", false); }, "UN", "IV"},
      {"record 50 default", K::Accommodation50, "12345", "MCA", {{"L_REVCD", "0110"}}, {}, "UN", "HC"},
      {"record 50 under 00230", K::Accommodation50, "00230", "MCA", {{"L_REVCD", "0110"}}, {}, "DA", "HC"},
      {"record 50 with its HCPCS off", K::Accommodation50, "12345", "MCA", {{"L_REVCD", "0110"}, {"L_PROCTYP", "IV"}},
       [](LineHarness& h) { h.run.options.Set("Ansi_Report_Accommodation_Hcpcs", false); }, "UN", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineHarness h;
    h.Receiver(c.code, true);
    h.run.claim.Lob = c.lob;
    // Most rows pass {} for arrange, and calling an empty std::function would throw.
    if (c.arrange) c.arrange(h);
    FieldMap row = {{"L_REVCD", "0300"}, {"L_HCPCS", "80053"}};
    // The row of the case is laid over these defaults, replacing fields of the same name, so a row
    // naming only L_REVCD still has a HCPCS code.
    for (const auto& [k, v] : c.row) row[k] = v;
    const std::string record = writeOneLine(h, c.kind, row);
    const char* id = LineKindCase{c.kind}.record();
    EXPECT_EQ(h.At(record, id, "units qualifier 1"), c.units);
    EXPECT_EQ(h.At(record, id, "procedure qualifier 1"), c.procedure);
  }
}

// The three switches for HCPCS, modifiers and dates apply to accommodation lines alone. With all
// of them off, records 50 and 60 leave the fields empty or zero, while an ancillary line, the last
// case, reports them unchanged.
TEST(RevenueLineRecords, AccommodationLinesFollowTheirSwitches) {
  using K = LineKindCase;
  // Every modifier has a different value because the records split them differently: a 60 has
  // fields for the first, the second and the last two together, a 50 has one field for all four.
  const FieldMap row{{"L_REVCD", "0110"}, {"L_HCPCS", "H0001"}, {"L_MOD1", "M1"}, {"L_MOD2", "M2"},
                     {"L_MOD3", "M3"},   {"L_MOD4", "M4"},    {"L_SERVDATE", "20100302"},
                     {"L_SERVTHRU", "20100303"}};
  struct Case {
    K::Kind kind;
    bool hcpcs, modifiers, dates;
    Fields expected;
  } cases[] = {
      {K::Accommodation60, true, true, true,
       {{"HCPCS 1", "H0001"}, {"modifier 1 of 1", "M1"}, {"modifiers 3 and 4 1", "M3M4"},
        {"service date 1", "20100302"}, {"through 1", "20100303"}}},
      {K::Accommodation60, false, false, false,
       {{"HCPCS 1", ""}, {"modifier 1 of 1", ""}, {"modifier 2 of 1", ""}, {"modifiers 3 and 4 1", ""},
        {"service date 1", "00000000"}, {"through 1", "00000000"}}},
      {K::Accommodation50, true, true, true,
       {{"HCPCS 1", "H0001"}, {"modifiers 1", "M1M2M3M4"}, {"from 1", "20100302"}, {"through 1", "20100303"}}},
      {K::Accommodation50, false, false, false,
       {{"HCPCS 1", ""}, {"modifiers 1", ""}, {"from 1", "00000000"}, {"through 1", "00000000"}}},
      {K::Ancillary60, false, false, false,
       {{"HCPCS 1", "H0001"}, {"modifiers 3 and 4 1", "M3M4"}, {"service date 1", "20100302"}}},
  };
  for (const Case& c : cases) {
    // The kind prints as its number in the enum, 0 for Accommodation50 up to 3 for Outpatient61.
    SCOPED_TRACE(std::to_string(c.kind) + (c.hcpcs ? " on" : " off"));
    LineHarness h;
    h.run.options.Set("Ansi_Report_Accommodation_Hcpcs", c.hcpcs);
    h.run.options.Set("Ansi_Report_Accommodation_Hcpcs_Modifiers", c.modifiers);
    h.run.options.Set("Ansi_Report_Accommodation_Service_Date", c.dates);
    const std::string record = writeOneLine(h, c.kind, row);
    for (const auto& [name, value] : c.expected)
      EXPECT_EQ(h.At(record, LineKindCase{c.kind}.record(), name), value) << name;
  }
}

// The date is reported below 5010 only. There it is dropped for claims from 2011 on: for MCA
// regardless of the switch, for COM only with it on. Dates of 20101231 and 20110101 mark the two
// sides of the limit, and the claim date 2012, being no full date, counts as before it.
TEST(RevenueLineRecords, AssessmentDateRules) {
  struct Case {
    const char* name;
    int version;
    const char* lob;
    bool suppress;
    const char* serviceFrom;
    FieldMap row;
    const char* expected;
  } cases[] = {
      {"kept before 2011", 1, "COM", true, "20101231", {{"L_ASSESSDT", "20101201"}}, "20101201"},
      {"emptied from 2011 for every payer", 1, "COM", true, "20110101", {{"L_ASSESSDT", "20101201"}}, "00000000"},
      {"kept from 2011 with the switch off", 1, "COM", false, "20110101", {{"L_ASSESSDT", "20101201"}}, "20101201"},
      {"emptied from 2011 for Medicare regardless", 1, "MCA", false, "20120505", {{"L_ASSESSDT", "20101201"}},
       "00000000"},
      {"a claim date that is no date counts as earlier", 1, "MCA", true, "2012", {{"L_ASSESSDT", "20101201"}},
       "20101201"},
      {"0022 without one takes the service date", 1, "COM", false, "20100101", {{"L_REVCD", "0022"}}, "20100302"},
      {"0024 keeps its own", 1, "COM", false, "20100101", {{"L_REVCD", "0024"}, {"L_ASSESSDT", "20091111"}},
       "20091111"},
      {"5010 never reports it", 4, "COM", false, "20100101", {{"L_REVCD", "0022"}, {"L_ASSESSDT", "20100101"}},
       "00000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineHarness h;
    h.run.claim.Lob = c.lob;
    h.run.m.CurrentSubmitter.AnsiVersionOrdinal = c.version;
    h.run.options.Set("Suppress_Assessment_Date_For_All_Payers_Post_2011", c.suppress);
    // The limit is taken from the claim's dates and not the line's, which stays at 20100302 in all
    // cases. That line date is also what a line with revenue code 0022 falls back to when it has
    // no assessment date.
    h.Claim({{"C_SERVFROM", c.serviceFrom}, {"C_SERVTHRU", c.serviceFrom}});
    FieldMap row = ancillary();
    for (const auto& [k, v] : c.row) row[k] = v;
    const std::string record = writeOneLine(h, LineKindCase::Outpatient61, row);
    EXPECT_EQ(h.At(record, "61", "assessment 1"), c.expected);
  }
}

// A mileage line writes its units as readable text with an X at the end instead of tenths: 12.5X.
// This takes a revenue code such as 0540 or 0549, a mileage code such as A0425 or A0380, and
// charges other than zero. Failing one of them, 12.5 becomes 00000125. Whole units are 12X for MCA
// but 12.0X for BC, and 100 units go back to tenths.
TEST(RevenueLineRecords, AmbulanceMileageLines) {
  struct Case {
    const char* revenue;
    const char* hcpcs;
    const char* charges;
    const char* units;
    const char* lob;
    const char* expected;
  } cases[] = {
      {"0540", "A0425", "10", "12.5", "MCA", "12.5X"},
      {"0549", "A0380", "10", "12", "MCA", "12X"},
      {"0540", "A0425", "10", "12", "BC", "12.0X"},
      {"0250", "A0425", "10", "12.5", "MCA", "00000125"},
      {"0540", "A0999", "10", "12.5", "MCA", "00000125"},
      {"0540", "A0425", "0", "12.5", "MCA", "00000125"},
      {"0540", "A0425", "10", "100", "MCA", "00001000"},
  };
  for (const Case& c : cases) {
    // The rule must give the same result in records 61 and 60.
    for (auto kind : {LineKindCase::Outpatient61, LineKindCase::Ancillary60}) {
      SCOPED_TRACE(std::string(c.revenue) + " " + c.hcpcs + " " + c.charges + " " + c.units + " " + c.lob);
      LineHarness h;
      h.run.claim.Lob = c.lob;
      const std::string record = writeOneLine(
          h, kind, {{"L_REVCD", c.revenue}, {"L_HCPCS", c.hcpcs}, {"L_TOTCHGS", c.charges}, {"L_UNITS", c.units}});
      EXPECT_EQ(h.At(record, LineKindCase{kind}.record(), "units tenths 1"), c.expected);
    }
  }
}

// A missing rate looks different by kind of line: accommodation lines fill the field with Z, an
// outpatient line with zeros. A negative tax carries its sign in the last digit, so -2, which is
// 200 cents, becomes 0000000020}. A line control number of its own wins over a generated one.
TEST(RevenueLineRecords, RatesLineControlNumbersTaxesAndOlderTables) {
  using K = LineKindCase;
  struct Case {
    const char* name;
    K::Kind kind;
    FieldMap row;
    std::function<void(LineHarness&)> arrange;
    Fields expected;
    std::vector<std::string> without = {};  // fields the line table lacks
  } cases[] = {
      {"record 50: no rate in ANSI output", K::Accommodation50, {{"L_RATE", "0"}}, {}, {{"rate 1", "ZZZZZZZZZ"}}},
      {"record 50: a rate", K::Accommodation50, {{"L_RATE", "125.5"}}, {}, {{"rate 1", "000012550"}}},
      {"accommodation in 60: no rate", K::Accommodation60, {{"L_RATE", "0"}}, {}, {{"rate 1", "ZZZZZZZZZ"}}},
      {"accommodation in 60: a rate", K::Accommodation60, {{"L_RATE", "10"}}, {}, {{"rate 1", "000001000"}}},
      {"ancillary rate", K::Ancillary60, {{"L_RATE", "10"}}, {}, {{"rate 1", "000001000"}}},
      {"ancillary rate switched off", K::Ancillary60, {{"L_RATE", "10"}},
       [](LineHarness& h) { h.run.options.Set("Ansi_Report_Ancilliary_Rate", false); }, {{"rate 1", "000000000"}}},
      {"outpatient: no rate", K::Outpatient61, {{"L_RATE", "0"}}, {}, {{"rate 1", "000000000"}}},
      {"own line control number", K::Outpatient61, {{"L_LNREF", "ABC"}},
       [](LineHarness& h) { h.run.options.Set("Auto_Generate_Line_Control_Numbers", true); },
       {{"line control 1", "ABC"}}},
      {"no line control number", K::Outpatient61, {}, {}, {{"line control 1", ""}}},
      {"generated line control number", K::Outpatient61, {},
       [](LineHarness& h) { h.run.options.Set("Auto_Generate_Line_Control_Numbers", true); },
       {{"line control 1", "001U000000000103042026"}}},
      {"plain generated line control number", K::Outpatient61, {},
       [](LineHarness& h) {
         // With the advanced form off, the generated number is just the line number, 001. With it
         // on, U, the ten digits 0000000001 and the run date 03042026 follow.
         h.run.options.Set("Auto_Generate_Line_Control_Numbers", true);
         h.run.options.Set("Use_Advanced_Line_Item_Control_Number_Algorithm", false);
       },
       {{"line control 1", "001"}}},
      {"taxes", K::Outpatient61, {{"L_SERVTAX", "-2"}, {"L_FACTAX", "12.34"}}, {},
       {{"service tax 1", "0000000020}"}, {"facility tax 1", "00000001234"}}},
      {"an older line table", K::Outpatient61, {{"L_SERVDATE", "20100302"}}, {},
       {{"through 1", "00000000"}, {"service tax 1", "00000000000"}, {"facility tax 1", "00000000000"},
        {"units qualifier 1", "UN"}, {"procedure qualifier 1", "HC"}, {"assessment 1", "00000000"},
        {"line control 1", ""}},
       {"L_SERVTHRU", "L_SERVTAX", "L_FACTAX", "L_UNITSTYP", "L_PROCTYP", "L_ASSESSDT", "L_LNREF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineHarness h;
    // Below 5010 the assessment date is not held back by the version, so the zeros expected for
    // the older table come from the missing field.
    h.run.m.CurrentSubmitter.AnsiVersionOrdinal = 1;
    if (c.arrange) c.arrange(h);
    FieldMap row = LineRow({{"L_REVCD", "0110"}, {"L_UNITS", "1"}, {"L_TOTCHGS", "10"}});
    for (const auto& [k, v] : c.row) row[k] = v;
    // Erasing comes last, after defaults and the case's values, so that the field is absent from
    // the row and not merely empty. The writer has to cope with that for tables without these
    // columns.
    for (const std::string& f : c.without) row.erase(f);
    h.run.AnsiOutput = true;
    if (c.kind == K::Outpatient61) outpatient(h);
    if (c.kind == K::Accommodation50) h.run.options.SetText("Ansi_Report_Accommodations_In_50_Record_List", "|MCA||");
    // The size before the append is the index of the new line. RecNo and the claim's line entry
    // use the same number, and the three must agree for the writer to find the row.
    const int n = static_cast<int>(h.source.lines.size());
    h.source.lines.emplace_back(std::map<std::string, std::string, std::less<>>(row.begin(), row.end()));
    h.run.claim.Line(n).RecNo = n;
    // Must match the kind, since a line without the flag would be treated as ancillary and the
    // expected record 50 would not hold it.
    h.run.claim.Line(n).Accommodation = c.kind == K::Accommodation50 || c.kind == K::Accommodation60;
    writeLines(h);
    const std::string record = h.Record(LineKindCase{c.kind}.record());
    for (const auto& [name, value] : c.expected)
      EXPECT_EQ(h.At(record, LineKindCase{c.kind}.record(), name), value) << name;
  }
}

// A line's own date wins. Without one, the claim's date is used only if the claim starts and ends
// on the same day; from 20100301 to 20100305 the day is not known and the field stays zero.
TEST(RevenueLineRecords, OutpatientServiceDateFallsBackToTheClaimsSingleDay) {
  struct Case {
    const char* lineDate;
    const char* from;
    const char* through;
    const char* expected;
  } cases[] = {{"20100302", "20100301", "20100301", "20100302"},
               {"", "20100301", "20100301", "20100301"},
               {"", "20100301", "20100305", "00000000"}};
  for (const Case& c : cases) {
    LineHarness h;
    outpatient(h);
    h.Claim({{"C_SERVFROM", c.from}, {"C_SERVTHRU", c.through}});
    h.AddLine({{"L_REVCD", "0300"}, {"L_SERVDATE", c.lineDate}});
    writeLines(h);
    EXPECT_EQ(h.At(h.Record("61"), "61", "service date 1"), c.expected) << c.lineDate << " " << c.through;
  }
}

// In ANSI output the units of a record 50 slot are judged by the units in
// tenths, which have room for more.
TEST(RevenueLineRecords, UnitsTooWideForTheSlot) {
  // The plain slot holds four digits, so 9999 fits and 10000 marks position 42. In tenths 10000 is
  // 100000 and fits into eight digits, while 10000000 becomes 100000000 with nine. An overflow of
  // 0 means that everything fitted.
  struct Case {
    bool ansi;
    const char* units;
    int overflow;
  } cases[] = {{false, "9999", 0}, {false, "10000", 42}, {true, "10000", 0}, {true, "10000000", 565}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ansi ? "ANSI " : "UB-92 ") + c.units);
    LineHarness h;
    h.Receiver("12345", c.ansi);
    h.run.options.SetText("Ansi_Report_Accommodations_In_50_Record_List", "|MCA||");
    h.AddLine({{"L_REVCD", "0110"}, {"L_UNITS", c.units}}, true);
    // Calls the one writer directly, so that the first entry of overflow belongs to the record 50.
    WriteAccommodationRecords(h.Context(), h.source);
    ASSERT_FALSE(h.overflow.empty());
    EXPECT_EQ(h.overflow.front(), c.overflow);
  }
}

// A line's and the total line's amounts carry what the file's sign rules
// make of them, in either output and by either sign switch.
TEST(RevenueLineRecords, AmountsByTheSignRules) {
  // Both switches, both outputs and four amounts give 32 combinations. The amounts cover a
  // negative, a value below one, a negative zero and a plain one.
  for (const bool ansi : {false, true})
    for (const bool signNumeric : {false, true})
      for (const bool signAnsi : {false, true})
        for (const char* charges : {"-12.5", "0.07", "-0", "1234.5"}) {
          SCOPED_TRACE(std::string(ansi ? "ANSI" : "UB-92") + (signNumeric ? " numeric" : "") +
                       (signAnsi ? " ANSI-signed " : " ") + charges);
          LineHarness h;
          h.Receiver("12345", ansi);
          h.run.options.Set("Sign_Numeric_Fields", signNumeric);
          h.run.options.Set("Sign_Ansi_Negative_Numbers", signAnsi);
          outpatient(h);
          h.AddLine({{"L_REVCD", "0250"}, {"L_UNITS", "1"}, {"L_TOTCHGS", charges}, {"L_NCOVCHGS", charges}});
          WriteOutpatientRecords(h.Context(), h.source);
          const auto rules = SignRulesOf(h.run.options, ansi);
          // The first line added stands at index 1 of the source. Reading the number back from
          // there gives the same value the writer sees.
          const double value = h.source.lines[1].Number("L_TOTCHGS");
          // The expected text comes from the same sign functions and not from fixed strings, so
          // this checks that the writer applies the right rules to each amount; the functions
          // themselves are not checked here. It is trimmed for comparison with a field value.
          const std::string expected = common::Trim(OverpunchedAmount(8, value, rules).text);
          const std::string total = common::Trim(OverpunchedAmount(8, h.run.claim.TotalCharges, rules).text);
          const auto records = h.All("61");
          // In ANSI output the total line is the first slot of a second record; in UB-92 it is the
          // second slot of the only one. The last comparison picks its field accordingly.
          ASSERT_EQ(records.size(), ansi ? 2u : 1u);
          EXPECT_EQ(h.At(records[0], "61", "charges 1"), expected);
          EXPECT_EQ(h.At(records[0], "61", "non-covered 1"), expected);
          EXPECT_EQ(h.At(records.back(), "61", ansi ? "charges 1" : "charges 2"), total);
        }
}

// A value too wide for its field marks the record at that field: the first
// such field of the record, whether in a slot or in an ANSI part.
TEST(RevenueLineRecords, TheFirstValueTooWideMarksTheRecordAtItsField) {
  // The limits follow from the digits: charges have ten, so 99999999.99 just fits and 100000000
  // does not, and taxes have eleven. Where two values are too wide, the field expected is the
  // earlier one in the record, as with charges before the service tax.
  struct Case {
    const char* name;
    bool ansi;
    FieldMap line;
    const char* field;  // none: every value fits
  } cases[] = {
      {"ANSI, every value fits", true, {{"L_TOTCHGS", "99999999.99"}, {"L_SERVTAX", "999999999.99"}}, nullptr},
      {"ANSI, charges", true, {{"L_TOTCHGS", "100000000"}, {"L_SERVTAX", "1000000000"}}, "charges 1"},
      {"ANSI, non-covered before a tax", true, {{"L_NCOVCHGS", "-100000000"}, {"L_FACTAX", "1e10"}},
       "non-covered 1"},
      {"ANSI, the facility tax", true, {{"L_FACTAX", "1000000000"}}, "facility tax 1"},
      {"ANSI, units in tenths", true, {{"L_UNITS", "10000000"}}, "units 1"},
      {"UB-92, charges", false, {{"L_TOTCHGS", "100000000"}}, "charges 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineHarness h;
    h.Receiver("12345", c.ansi);
    outpatient(h);
    FieldMap line = ancillary();
    for (const auto& [k, v] : c.line) line[k] = v;
    h.AddLine(line);
    WriteOutpatientRecords(h.Context(), h.source);
    ASSERT_FALSE(h.overflow.empty());
    // Without a field name the expected position is 0, the value for a record in which everything
    // fitted. Otherwise it is the start of the named field, taken from the layout and not written
    // out here.
    const prepcore::testing::LayoutField* at = c.field ? h.Layout("61").Find(c.field) : nullptr;
    EXPECT_EQ(h.overflow.front(), at != nullptr ? at->position : 0);
  }
}

// A hospice notice claim: Medicare's, a type of bill 81 or 82 with a letter
// A to E, trimmed; a type with a bar is a member only where it spans whole
// members of the list.
TEST(RevenueLineRecords, HospiceNoticeTypesOfBill) {
  // The type of bill is trimmed, as " 81C " shows, but the LOB is not, since "MCA " fails. Letters
  // must be capitals, and both 81 without a letter and 81AB are refused. "81A|82A" passes because
  // it covers two neighbouring members of the list completely, while "1A|82" cuts into both.
  const struct {
    const char *lob, *tob;
    bool notice;
  } cases[] = {{"MCA", "81A", true},  {"MCA", "82E", true},       {"MCA", " 81C ", true}, {"MCA", "83A", false},
               {"MCA", "81F", false}, {"MCA", "81a", false},      {"MCA", "81", false},   {"MCA", "81AB", false},
               {"MCA", "", false},    {"MCA", "81A|82A", true},   {"MCA", "1A|82", false}, {"MCA", "|81A|", false},
               {"COM", "81A", false}, {"MCA ", "81A", false}};
  for (const auto& c : cases) {
    // The rule reads a bare LoadedClaim, so these cases need neither a harness nor a receiver.
    LoadedClaim claim;
    claim.Lob = c.lob;
    claim.TypeOfBill = c.tob;
    EXPECT_EQ(IsHospiceNoticeClaim(claim), c.notice) << c.lob << " '" << c.tob << "'";
  }
}

}  // namespace
}  // namespace instprepare::testing
