// The medical attachment records 74 to 77 and the trailers 90, 91, 95 and 99.
#include <gtest/gtest.h>

#include "libs/instprepare/attachment_records.h"
#include "libs/instprepare/tests/institutional_file_check.h"
#include "libs/instprepare/tests/record_harness.h"
#include "libs/instprepare/trailer_records.h"

namespace instprepare::testing {
namespace {

// Feeds in-memory rows and counters to the attachment and trailer writers and checks the
// fixed-width records and the counts they leave behind. For attachments, the claim holds record
// numbers per line, and the writers turn them into rows through the lookup that Rows supplies; the
// header row is shared by all of them. Trailer cases use a second harness, which sets receiver,
// version, LOB and remarks and then writes record 90 and, when that asks for it, record 91.
// Counters live in the run and carry over between calls, so the order of calls affects sequence
// numbers and totals.
struct AttachmentHarness : RecordHarness {
  MapFieldSource header;
  std::map<long, MapFieldSource> lines;
  // The result points into this harness and its lookup captures it, so it must not outlive the
  // harness. Rows set later are still seen, because nothing is copied.
  AttachmentRows Rows() {
    AttachmentRows rows;
    rows.header = &header;
    // A record number without a row gives null rather than an empty row.
    rows.line = [this](long recNo) -> const FieldSource* {
      const auto it = lines.find(recNo);
      return it == lines.end() ? nullptr : &it->second;
    };
    return rows;
  }
  // Line n of a table at record number base + n.
  void Line(bool lab, int n, FieldMap fields) {
    const long recNo = (lab ? 100 : 200) + n;
    lines[recNo] = MapFieldSource({fields.begin(), fields.end()});
    (lab ? run.claim.AttachmentLtLineRecNo : run.claim.AttachmentLineRecNo)[static_cast<std::size_t>(n)] = recNo;
  }
  std::string Id(const std::string& r) const { return InstitutionalRecordId(r, false); }
};

TEST(AttachmentRecords, FiveLabLinesGiveTwoRecordsAndOneSection) {
  AttachmentHarness h;
  for (int n = 1; n <= 5; ++n)
    h.Line(true, n, {{"ML_HCPCS", "8" + std::to_string(n)}, {"ML_PRVLB", "12.5"}, {"ML_PRVLBDT", "20260101"},
                     {"ML_CURLB", "-3"}, {"ML_CURLBDT", "20260201"}});
  WriteLabRecords(h.Context(), h.Rows());
  WriteMedicationRecords(h.Context(), h.Rows());
  ASSERT_EQ(h.records.size(), 2u);
  const std::string& second = h.records[1];
  EXPECT_EQ(h.Field(h.records[0], "76L", "sequence"), "01");
  EXPECT_EQ(h.Field(second, "76L", "sequence"), "02");
  EXPECT_EQ(h.Field(second, "76L", "kind"), "L");
  EXPECT_EQ(h.Field(second, "76L", "HCPCS 1"), "85");
  EXPECT_EQ(h.Field(second, "76L", "previous value 1"), "0001250");
  EXPECT_EQ(h.Field(second, "76L", "current value 1"), "-000300");
  for (const char* slot : {"2", "3", "4"}) {
    EXPECT_EQ(h.Field(second, "76L", std::string("HCPCS ") + slot), "");
    EXPECT_EQ(h.Field(second, "76L", std::string("previous value ") + slot), "0000000");
    EXPECT_EQ(h.Field(second, "76L", std::string("current date ") + slot), "00000000");
  }
  EXPECT_EQ(h.run.m.Batch.AttachmentSections, 1);
  EXPECT_EQ(h.run.m.Claim.Groups[kCount70s], 2);
}

// One row supplies slot 1 of several groups of the record: the drug itself, the extension and the
// other HCPCS. The weight comes from the header row instead. In unused slots the numeric, code and
// date fields are filled with zeros, not blanks.
TEST(AttachmentRecords, MedicationsInThreePartsAndTheirFillers) {
  AttachmentHarness h;
  h.header.Set("M_PTWEIGHT", "182");
  h.Line(false, 1, {{"ML_NDC", "00002143380"}, {"ML_UNITS", "12"}, {"ML_PLACE", "2"}, {"ML_ROUTE", "3"},
                    {"ML_FREQ", "BID"}, {"ML_EXTDATE", "20260115"}, {"ML_EXTJUST", "1"}, {"ML_OSHCPCS", "J1100"}});
  WriteMedicationRecords(h.Context(), h.Rows());
  ASSERT_EQ(h.records.size(), 1u);
  const std::string& r = h.records[0];
  ASSERT_EQ(r.size(), 192u);
  EXPECT_EQ(h.Field(r, "76M", "NDC 1"), "00002143380");
  EXPECT_EQ(h.Field(r, "76M", "units 1"), "0012");
  EXPECT_EQ(h.Field(r, "76M", "route 1"), "3");
  EXPECT_EQ(h.Field(r, "76M", "units 2"), "0000");
  EXPECT_EQ(h.Field(r, "76M", "place 3"), "0");
  EXPECT_EQ(h.Field(r, "76M", "extension date 1"), "20260115");
  EXPECT_EQ(h.Field(r, "76M", "extension justification 2"), "0");
  EXPECT_EQ(h.Field(r, "76M", "other HCPCS 1"), "J1100");
  EXPECT_EQ(h.Field(r, "76M", "other previous date 3"), "00000000");
  EXPECT_EQ(h.Field(r, "76M", "weight"), "182");
}

// The calls run in sending order because the sequence number continues through them: 77A is 01,
// 77R is 02 and the narratives take 03 to 05, while record 74 stays outside that numbering. The
// drug narrative NONE produces no record. All six records count in the 70s group, but as one
// attachment with one section.
TEST(AttachmentRecords, TheTherapyPlanOfKind02AndANarrativeOf153Characters) {
  AttachmentHarness h;
  h.header = MapFieldSource({{"M_DISCPLN", "PT"}, {"M_CERTSTAT", "M"}, {"M_SERVSTAT", "D"}, {"M_VISITS", "12"},
                             {"M_DRGNARR", "NONE"}, {"M_HIC", "123456789A"}});
  // The line break shrinks to a single blank before the text is split, so this narrative exactly
  // fills one record of 152 characters.
  h.header.Set("M_PTNARR", std::string(150, 'A') + "\r\nB");  // 150 + one blank + "B": 152 characters
  // One character more than a record holds: 152 go into sequence 04 and the last C alone into 05.
  h.header.Set("M_SBNARR", std::string(153, 'C'));
  WriteAttachmentHeaderRecord(h.Context(), h.Rows(), "02");
  WriteTherapyPlanHeaderRecord(h.Context(), h.Rows());
  WriteTherapyPlanRecord(h.Context(), h.Rows(), "02");
  WriteTherapyNarratives(h.Context(), h.Rows());
  ASSERT_EQ(h.records.size(), 6u);
  EXPECT_EQ(h.Field(h.records[0], "74", "kind"), "U");
  EXPECT_EQ(h.Field(h.records[0], "74", "HIC"), "123456789A");
  EXPECT_EQ(h.Field(h.records[1], "77A", "sequence"), "01");
  EXPECT_EQ(h.Field(h.records[1], "77A", "visits"), "0012");
  EXPECT_EQ(h.Field(h.records[2], "77R", "sequence"), "02");
  EXPECT_EQ(h.Field(h.records[2], "77R", "plan kind"), "701");
  EXPECT_EQ(h.Field(h.records[2], "77R", "service status"), "2");
  EXPECT_EQ(h.Field(h.records[2], "77R", "certification status"), "99");
  EXPECT_EQ(h.Field(h.records[3], "77N", "narrative code"), "04");
  EXPECT_EQ(h.Field(h.records[3], "77N", "narrative"), std::string(150, 'A') + " B");
  EXPECT_EQ(h.Field(h.records[4], "77N", "narrative code"), "08");
  EXPECT_EQ(h.Field(h.records[4], "77N", "sequence"), "04");
  EXPECT_EQ(h.Field(h.records[5], "77N", "narrative"), "C");
  EXPECT_EQ(h.Field(h.records[5], "77N", "sequence"), "05");
  for (const std::string& r : h.records) EXPECT_EQ(r.size(), 192u) << r.substr(0, 4);
  EXPECT_EQ(h.run.m.Batch.Attachments, 1);
  EXPECT_EQ(h.run.m.Batch.AttachmentSections, 1);
  EXPECT_EQ(h.run.m.Claim.Groups[kCount70s], 6);
}

// The limits are whole records: 456 = 3 * 152 and 912 = 6 * 152.
TEST(AttachmentRecords, ANarrativeIsSentUpToItsSize) {
  struct Case {
    const char* field;
    std::size_t size, records;
  } cases[] = {{"M_MHNARR", 456, 3}, {"M_PRNARR", 912, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    AttachmentHarness h;
    h.header = MapFieldSource({{"M_DISCPLN", "PT"}});
    // The 200 extra characters would need further records if they were sent. Being Z, they would
    // also show up in the joined text below.
    h.header.Set(c.field, std::string(c.size, 'A') + std::string(200, 'Z'));
    WriteTherapyNarratives(h.Context(), h.Rows());
    ASSERT_EQ(h.records.size(), c.records);
    std::string sent;
    for (const std::string& r : h.records) sent += h.Field(r, "77N", "narrative");
    EXPECT_EQ(sent, std::string(c.size, 'A'));
  }
}

// Blank and unknown service codes both give 0. For certification, blank gives 00 while N gives 99,
// so a blank must not be treated like a code that is present. Kind 01 sends plan kind 700, where
// kind 02 sends 701.
TEST(AttachmentRecords, TheCertificationAndServiceStatusCodes) {
  struct Case {
    const char *service, *certification, *serviceCode, *certificationCode;
  } cases[] = {{"C", "C", "1", "01"}, {"D", "R", "2", "02"}, {"", "N", "0", "99"}, {"X", "", "0", "00"}};
  for (const Case& c : cases) {
    AttachmentHarness h;
    h.header = MapFieldSource({{"M_SERVSTAT", c.service}, {"M_CERTSTAT", c.certification}});
    WriteTherapyPlanRecord(h.Context(), h.Rows(), "01");
    EXPECT_EQ(h.Field(h.records[0], "77R", "plan kind"), "700");
    EXPECT_EQ(h.Field(h.records[0], "77R", "service status"), c.serviceCode);
    EXPECT_EQ(h.Field(h.records[0], "77R", "certification status"), c.certificationCode);
  }
}

// The zip is left-aligned, and the option decides whether the rest of its nine places is zeros or
// blanks. The amounts have two implied decimals but differ in width: 450.25 is 0045025 in seven
// places, 1.5 is 000150 in six. Miles are whole numbers, and the line break in the narrative
// becomes one blank.
TEST(AttachmentRecords, AmbulanceZipsAmountsAndTheNarrative) {
  for (const bool zeros : {true, false}) {
    AttachmentHarness h;
    h.run.options.Set("Zero_Fill_Zip_Codes", zeros);
    h.header = MapFieldSource({{"M_PUZIP", "33601"}, {"M_BASECHG", "450.25"}, {"M_MILES", "12"},
                               {"M_COSTMS", "1.5"}, {"M_OTHCHG", "20"}, {"M_AMBNARR", "PATIENT\r\nUNCONSCIOUS"}});
    WriteAmbulanceRecords(h.Context(), h.Rows());
    ASSERT_EQ(h.records.size(), 2u);
    // Read by column instead of through Field, so that the padding is part of the comparison.
    EXPECT_EQ(h.records[0].substr(117, 9), zeros ? "336010000" : "33601    ");
    EXPECT_EQ(h.Field(h.records[0], "7501", "base charge"), "0045025");
    EXPECT_EQ(h.Field(h.records[0], "7501", "miles"), "0012");
    EXPECT_EQ(h.Field(h.records[0], "7501", "cost 2"), "000150");
    EXPECT_EQ(h.Field(h.records[1], "7502", "other charges"), "002000");
    EXPECT_EQ(h.Field(h.records[1], "7502", "narrative"), "PATIENT UNCONSCIOUS");
    EXPECT_EQ(h.run.m.Batch.AttachmentSections, 1);
  }
}

// Rows saved while the form kept the zip mask's hyphen send the digits, and
// a zip of nothing but the hyphen as blank.
TEST(AttachmentRecords, ZipsSavedWithTheMaskHyphenSendTheirDigits) {
  for (const bool zeros : {true, false}) {
    AttachmentHarness h;
    h.run.options.Set("Zero_Fill_Zip_Codes", zeros);
    h.header = MapFieldSource({{"M_PUZIP", "33601-"}, {"M_DSTZIP", "     -"}});
    WriteAmbulanceRecords(h.Context(), h.Rows());
    ASSERT_EQ(h.records.size(), 2u);
    EXPECT_EQ(h.records[0].substr(117, 9), zeros ? "336010000" : "33601    ");
    // With the option on, even a blank zip becomes nine zeros.
    EXPECT_EQ(h.records[0].substr(181, 9), zeros ? "000000000" : "         ");
  }
}

// A claim trailer of a claim with these remarks.
struct TrailerHarness : RecordHarness {
  // Can be called repeatedly on one harness: the records are cleared, but the claim's counts and
  // amounts stay as the case set them.
  std::vector<std::string> Trailer(const std::string& remarks, const std::string& version, const std::string& lob,
                                   const std::string& code = "12345") {
    records.clear();
    Receiver(code, false);
    run.RecordVersionCode = version;
    run.claim.Lob = lob;
    run.claim.Remarks = remarks;
    // Record 90 raises this flag when remarks are left over. It is reset first so that a flag from
    // an earlier call cannot cause a record 91.
    run.m.RemarksDue = false;
    WriteClaimTrailerRecord(Context());
    if (run.m.RemarksDue) WriteRemarksRecord(Context());
    return records;
  }
};

// The letter changes every ten characters, so text taken from the wrong position differs:
// characters 1 to 10 are A, 11 to 20 are B, and character 106 is K, as 105 / 10 = 10. The letters
// repeat after 260.
std::string remarksOf(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += static_cast<char>('A' + (i - 1) / 10 % 26);
  return text;
}

// Record 90 takes 105 characters and record 91 the other 45. For receiver 09101 the same remarks
// give no record 91, and the continued flag is 0 to match.
TEST(TrailerRecords, RemarksOf150CharactersAndUnder09101) {
  TrailerHarness h;
  const std::string remarks = remarksOf(150);
  auto written = h.Trailer(remarks, "60", "MCA");
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(h.Field(written[0], "90", "continued"), "1");
  EXPECT_EQ(h.Field(written[0], "90", "remarks"), remarks.substr(0, 105));
  EXPECT_EQ(h.Field(written[1], "91", "remarks"), remarks.substr(105));
  EXPECT_EQ(written[1].size(), 192u);
  written = h.Trailer(remarks, "60", "MCA", "09101");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(h.Field(written[0], "90", "continued"), "0");
}

// The NEIC block shows 47 (52) characters, but record 91 takes the remarks
// up after 105 (110) all the same: the characters between are not sent.
TEST(TrailerRecords, NeicRemarksContinueAfterTheFullRemarksBlock) {
  // Record 91 holds 87 characters at version 60, so of 200 it sends 106 to 192 and drops the last
  // 8. Under the NEIC rules, 60 characters lose 13 without any continuation, since only a length
  // above 105 (110 at version 50) calls for record 91. The rules apply to COM claims alone: MCA
  // with the option on shows all 100.
  struct Case {
    const char* version;
    int length;
    bool neic;
    const char* lob;
    std::size_t shown, from, continued;  // characters in 90; where 91 starts and how many it holds
  } cases[] = {
      {"60", 47, true, "COM", 47, 0, 0},      {"60", 60, true, "COM", 47, 0, 0},
      {"60", 105, true, "COM", 47, 0, 0},     {"60", 106, true, "COM", 47, 105, 1},
      {"60", 150, true, "COM", 47, 105, 45},  {"60", 200, true, "COM", 47, 105, 87},
      {"50", 52, true, "COM", 52, 0, 0},      {"50", 110, true, "COM", 52, 0, 0},
      {"50", 150, true, "COM", 52, 110, 40},  {"60", 100, false, "COM", 100, 0, 0},
      {"60", 100, true, "MCA", 100, 0, 0},    {"50", 150, false, "COM", 110, 110, 40},
      {"60", 200, false, "COM", 105, 105, 87},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.length) + (c.neic ? " NEIC " : " ") + c.lob);
    TrailerHarness h;
    h.run.options.Set("Enforce_NEIC_Rules_For_COM_Claims", c.neic);
    const std::string remarks = remarksOf(c.length);
    const auto written = h.Trailer(remarks, c.version, c.lob);
    // Version 50 has field layouts of its own, so the fields must be looked up under other ids.
    const std::string id90 = c.version == std::string("50") ? "90v50" : "90";
    const std::string id91 = c.version == std::string("50") ? "91v50" : "91";
    ASSERT_EQ(written.size(), c.continued > 0 ? 2u : 1u);
    const std::string block = h.Field(written[0], id90, "remarks");
    EXPECT_EQ(block.substr(0, c.shown), remarks.substr(0, c.shown));
    if (c.neic && c.lob == std::string("COM")) {
      EXPECT_EQ(written[0].substr(written[0].size() - 15), "000000000000000");
      // The shown text starts at offset 87, or 82 at version 50, and ends at the same place in
      // both: 87 + 47 = 82 + 52 = 134. From there 28 blanks must follow, even when more remarks
      // exist.
      EXPECT_EQ(written[0].substr(87 + (c.version == std::string("50") ? -5 : 0) + c.shown, 28), std::string(28, ' '));
    }
    EXPECT_EQ(h.Field(written[0], id90, "continued"), c.continued > 0 ? "1" : "0");
    if (c.continued > 0) {
      EXPECT_EQ(h.Field(written[1], id91, "remarks"), remarks.substr(c.from, c.continued));
    }
  }
}

// The total is the sum of the groups: 1 + 3 + 1 + 0 + 8 + 2 + 1 = 16. With 123 records 60 it is
// 131. Version 50 has two places for that group and keeps the right-hand digits, 23, yet its total
// still uses the full 123. Version 60 has three places and shows 123.
TEST(TrailerRecords, TheClaimCountsCutOnTheLeftAndTheAmounts) {
  TrailerHarness h;
  // A reference into the run, so the later change to the 60s count reaches the next trailer.
  auto& g = h.run.m.Claim.Groups;
  g = {1, 3, 1, 0, 8, 2, 1};
  h.run.m.Claim.Amounts = {100.5, 0, 20, -1.25};
  auto written = h.Trailer("", "50", "MCA");
  EXPECT_EQ(h.Field(written[0], "90v50", "records"), "016");
  EXPECT_EQ(h.Field(written[0], "90v50", "records 60"), "08");
  EXPECT_EQ(h.Field(written[0], "90v50", "amount 1"), "0000010050");
  EXPECT_EQ(h.Field(written[0], "90v50", "amount 4"), "-000000125");
  g[kCount60s] = 123;
  written = h.Trailer("", "50", "MCA");
  EXPECT_EQ(h.Field(written[0], "90v50", "records 60"), "23");
  EXPECT_EQ(h.Field(written[0], "90v50", "records"), "131");
  written = h.Trailer("", "60", "MCA");
  EXPECT_EQ(h.Field(written[0], "90", "records 60"), "123");
  EXPECT_EQ(h.Field(written[0], "90", "records"), "0131");
}

// The filled block is two sums of 12 digits: amounts 1 and 3 (100 + 30 = 130.00), then amounts 2
// and 4 (1 + 0.5 = 1.50). It appears for MCA and MEA; COM gets zeros, and some receivers get zeros
// or blanks whatever the sums are. The claim count includes attachments: 2 + 1 = 3. Writing the
// trailer also closes the batch, raising the file's batch count and clearing BatchLob.
TEST(TrailerRecords, TheIntermediaryBlockOfRecord95) {
  struct Case {
    const char *code, *lob, *block;
  } cases[] = {
      {"20180", "MCA", "000000000000000000000000"}, {"00400", "MCA", ""},
      {"THIN1", "COM", ""},                         {"12345", "MCA", "000000013000000000000150"},
      {"12345", "MEA", "000000013000000000000150"}, {"12345", "COM", "000000000000000000000000"},
  };
  for (const Case& c : cases) {
    TrailerHarness h;
    h.Receiver(c.code, false);
    h.run.m.BatchLob = c.lob;
    h.run.m.Batch.Claims = 2;
    h.run.m.Batch.Attachments = 1;
    h.run.m.Batch.AttachmentSections = 3;
    h.run.m.Batch.Amounts = {100, 1, 30, 0.5};
    WriteBatchTrailerRecord(h.Context());
    const std::string& r = h.records[0];
    ASSERT_EQ(r.size(), 192u);
    EXPECT_EQ(h.Field(r, "95", "intermediary block"), c.block) << c.code << " " << c.lob;
    EXPECT_EQ(h.Field(r, "95", "claims"), "000003");
    EXPECT_EQ(h.Field(r, "95", "sections"), "000003");
    EXPECT_EQ(h.Field(r, "95", "sum 3"), "000000003000");
    EXPECT_EQ(h.run.m.File.Batches, 1);
    EXPECT_EQ(h.run.m.BatchLob, "");
  }
}

TEST(TrailerRecords, TheIntermediaryBlockOfRecord99AndTheCountIncludingItself) {
  const std::string zeros42 = "0000000000000000000000000000000000000000000";
  struct Case {
    const char *code, *claimLob, *headerLob;
    bool lobBreak;
    std::string block;
  } cases[] = {
      {"00380", "MCA", "MCA", true, "SUB99"},
      {"00400", "MCA", "MCA", true, std::string(115, '0')},
      {"84980", "COM", "COM", true, ""},
      {"20180", "MCA", "MCA", true, zeros42.substr(0, 42)},
      {"12345", "MCA", "COM", true, zeros42.substr(0, 42)},
      {"12345", "MCA", "MCA", false, zeros42.substr(0, 42)},
      {"12345", "MCA", "MCA", true, "000000001300000000000001500000000400000042"},
  };
  for (const Case& c : cases) {
    TrailerHarness h;
    h.Receiver(c.code, false);
    h.run.options.Set("Create_01_on_LOB_Break", c.lobBreak);
    h.run.claim.Lob = c.claimLob;
    h.run.m.FileHeaderLob = c.headerLob;
    h.run.m.FileSubmitterCode = "SUB99";
    h.run.m.File.Batches = 2;
    h.run.m.File.Claims = 4;
    h.run.m.File.Amounts = {100, 1, 30, 0.5};
    // The trailer counts itself, so 41 is sent as 42.
    h.run.m.FileRecordCount = 41;
    WriteClaimTrailerRecord(h.Context());  // the group's last claim
    // Drops the claim trailer, so that the first record left is the 99.
    h.records.clear();
    WriteFileGroupTrailerRecord(h.Context());
    const std::string& r = h.records[0];
    ASSERT_EQ(r.size(), 192u);
    EXPECT_EQ(h.Field(r, "99", "intermediary block"), c.block) << c.code << " " << c.headerLob << c.lobBreak;
    EXPECT_EQ(h.Field(r, "99", "batches"), "0002");
    EXPECT_EQ(h.Field(r, "99", "sum 4"), "0000000000050");
  }
}

// The intermediary blocks follow the receiver in hand as the trailer is
// written (the claim that opens the next batch and group), not that of the
// last claim written.
TEST(TrailerRecords, TheTrailersFollowTheReceiverInHand) {
  // The batch trailer is written before the group trailer, as in a real change of receiver, and
  // both read the receiver set last. Using the earlier one would put SUB99 in record 99 here
  // instead of 115 zeros.
  TrailerHarness h;
  h.run.options.Set("Create_01_on_LOB_Break", true);
  h.run.m.FileHeaderLob = "MCA";
  h.run.m.BatchLob = "MCA";
  h.run.m.FileSubmitterCode = "SUB99";
  h.run.m.Batch.Amounts = {100, 1, 30, 0.5};
  h.Trailer("", "60", "MCA", "00380");
  // The next claim, of another receiver, opens the next batch and group.
  h.Receiver("00400", false);
  h.records.clear();
  WriteBatchTrailerRecord(h.Context());
  WriteFileGroupTrailerRecord(h.Context());
  EXPECT_EQ(h.Field(h.records[0], "95", "intermediary block"), "");
  EXPECT_EQ(h.Field(h.records[1], "99", "intermediary block"), std::string(115, '0'));
  // The other way round: the 00380 claim opens the group after a 00400 one.
  h.run.m.BatchLob = "MCA";
  // Writing the first batch trailer cleared BatchLob, so the batch's LOB and amounts are set again
  // before the second round.
  h.run.m.Batch.Amounts = {100, 1, 30, 0.5};
  h.Receiver("00380", false);
  h.records.clear();
  WriteBatchTrailerRecord(h.Context());
  WriteFileGroupTrailerRecord(h.Context());
  EXPECT_EQ(h.Field(h.records[0], "95", "intermediary block"), "000000013000000000000150");
  EXPECT_EQ(h.Field(h.records[1], "99", "intermediary block"), "SUB99");
}

// With IsAttachment set, the total comes from the 70s group: 4 records give 0004 in the total and
// 04 in the group's own field. Amounts are zero and the remarks blank.
TEST(TrailerRecords, AnAttachmentTrailerCountsItsRecordsOnly) {
  TrailerHarness h;
  h.run.row.IsAttachment = true;
  h.run.m.Claim.Groups[kCount70s] = 4;
  const auto written = h.Trailer("", "60", "MCA");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(h.Field(written[0], "90", "records"), "0004");
  EXPECT_EQ(h.Field(written[0], "90", "records 70"), "04");
  EXPECT_EQ(h.Field(written[0], "90", "amount 1"), "0000000000");
  EXPECT_EQ(h.Field(written[0], "90", "remarks"), "");
}

}  // namespace
}  // namespace instprepare::testing
