// The file header 01 and the contact records 0201 and 0202: golden records
// of the receivers, the receivers' tables of cases and the edge cases.
#include <gtest/gtest.h>

#include "libs/instprepare/file_header_records.h"
#include "libs/instprepare/tests/record_harness.h"

namespace instprepare::testing {
namespace {

using prepcore::testing::BuildGoldenRecord;
using prepcore::testing::FirstFieldDifference;
using Fields = std::map<std::string, std::string>;

// Entries of over replace those of base and new keys are added, so the order of nested calls
// decides which value stays. base is taken by value, so the caller's map is unchanged.
Fields merged(Fields base, const Fields& over) {
  for (const auto& [k, v] : over) base[k] = v;
  return base;
}

// What every receiver writes the same.
Fields commonNsf() {
  return {{"record ID", "01"},       {"submitter ID", "591234567"}, {"multiple providers", "1"},
          {"payer source", "C"},     {"receiver ID", "PAY01"},      {"name", "ACME BILLING"},
          {"address", "1 MAIN ST"},  {"city", "TAMPA"},             {"state", "FL"},
          {"zip", "33601"},          {"fax", "8135551313"},         {"country", "US"},
          {"phone", "8135551212"},   {"reel", "1"},                 {"serial", "000123"},
          {"test or production", "PROD"}, {"zeros 147", "00000000"}, {"run date", "20260304"},
          {"record version", "060"}};
}

Fields commonAnsi() {
  // Listed although empty: it overrides the "US" of commonNsf when the maps are merged.
  return {{"country", ""},
          {"contact", "JANE DOE"},
          {"sender qualifier", "ZZ"},
          {"receiver qualifier", "ZZ"},
          {"serial again", "000123"},
          {"payer identification", "PAY01"},
          {"secondary ID", "SUB01"},
          {"secondary type", "I"},
          {"new interchange", "N"},
          {"new group per submitter", "N"},
          {"new group per provider", "N"},
          {"ANSI receiver ID", "PAY01"},
          {"primary ID", "591234567"},
          {"element delimiter", "*"},
          {"repetition delimiter", "|"},
          {"component delimiter", ">"},
          {"segment delimiter", "~"},
          {"interchange receiver ID", "PAY01"},
          {"ANSI version", "005010X223"},
          {"authorization", "AUTH"},
          {"security", "SEC"},
          {"interchange sender ID", "591234567"},
          {"acknowledgment", "0"},
          {"submitter name", "ACME BILLING"},
          {"receiver name", "FIRST COAST"}};
}

// Both maps list only what departs from the common fields. nsf also holds for the ANSI record, so
// a value that applies to UB-92 output alone has to be set back in ansi: 00220 gives receiver ID
// "00220" in nsf and "PAY01" again in ansi. recordVersion goes into the run; only the MEA row
// changes it, to "50", printed as "A50" and, with ANSI output, as "050".
struct Golden {
  const char* code;
  const char* lob;
  Fields nsf;   // over the common fields
  Fields ansi;  // over the common ANSI fields and nsf
  std::string recordVersion = "60";
};

const std::string kSpaces15(15, ' ');

TEST(FileHeaderRecord, GoldenRecordsOfTheReceiversInBothOutputKinds) {
  const std::vector<Golden> cases{
      {"12345", "MCA", {}, {{"intermediary", "12345"}}},
      {"12345", "MEA", {{"record version", "A50"}}, {{"intermediary", "12345"}, {"record version", "050"}}, "50"},
      {"00140", "MCA",
       {{"submitter ID", "SUB01"}, {"intermediary block", kSpaces15 + "Z32_04010007"}},
       {{"intermediary", "00140"}, {"secondary ID", "591234567"}, {"secondary type", "E"}, {"primary ID", "SUB01"},
        {"interchange sender ID", "SUB01"}}},
      {"00090", "MCA",
       {{"fax", ""}, {"intermediary block", "SUB01"}},
       {{"intermediary", "00090"}, {"interchange receiver ID", "592015694"}, {"authorization", "FCSO0401"}}},
      {"00180", "COM",
       {{"intermediary block", std::string(17, ' ') + "ZEN0401007"}},
       {{"intermediary", "00180"}, {"ANSI receiver ID", "133052274"}}},
      {"00400", "MCA",
       {{"intermediary block", kSpaces15 + "P4.1.0VEN001"}},
       {{"intermediary", "00400"}, {"receiver ID", "CPAY01"}, {"payer identification", "CPAY01"}, {"ANSI receiver ID", "CPAY01"},
        {"interchange receiver ID", "CPAY01"}}},
      {"AVAIL", "MCA",
       {},
       {{"intermediary", "AVAIL"}, {"receiver qualifier", "01"}, {"new group per submitter", "Y"},
        {"new group per provider", "Y"}, {"ANSI receiver ID", "030240928"}, {"repetition delimiter", "^"},
        {"component delimiter", ":"}, {"interchange receiver ID", "030240928"},
        {"interchange sender ID", "AV09311993"}, {"acknowledgment", "1"}, {"receiver name", "AVAILITY"}}},
      {"00220", "COM",
       {{"submitter ID", "SUB01"}, {"receiver ID", "00220"}},
       {{"intermediary", "00220"}, {"receiver ID", "PAY01"}, {"secondary ID", "591234567"}, {"secondary type", "E"},
        {"primary ID", "SUB01"}, {"ANSI receiver ID", "107039"}, {"interchange receiver ID", "107039"},
        {"interchange sender ID", "SUB01"}}},
      {"00370", "BC", {}, {{"intermediary", "00370"}}},
  };
  for (const Golden& g : cases) {
    for (bool ansi : {false, true}) {
      SCOPED_TRACE(std::string(g.code) + " " + g.lob + (ansi ? " ANSI" : " UB-92"));
      // Each row and output kind needs a new harness, because a receiver's delimiters can stay for
      // the rest of a run and would show up in the next row's record.
      RecordHarness h;
      h.Receiver(g.code, ansi);
      h.run.claim.Lob = g.lob;
      h.run.RecordVersionCode = g.recordVersion;
      WriteFileHeaderRecord(h.Context());
      // Later maps win: the common fields, the row's nsf, then the common ANSI fields and the
      // row's ansi. For 00140 "secondary ID" is first "SUB01" and ends as "591234567".
      Fields expected = merged(commonNsf(), g.nsf);
      if (ansi) expected = merged(merged(expected, commonAnsi()), g.ansi);
      const RecordLayout& layout = LayoutOf("01", h.Kind());
      EXPECT_EQ(FirstFieldDifference(layout, BuildGoldenRecord(layout, expected), h.Record("01")), "");
      EXPECT_EQ(h.Types(), ansi ? "01 0201 0202" : "01");
    }
  }
}

TEST(FileHeaderRecord, SubmitterIdentificationByReceiverWithItsFallback) {
  // id and ein are the submitter's two values, and the receiver decides which is primary. With
  // ANSI output the other is secondary, with type "E" for the EIN and "I" for the submitter ID.
  // The type follows a fallback even if nothing is left for the secondary: 00140 without an ID
  // prints the EIN as primary, a blank secondary and "I".
  struct Case {
    const char* code;
    bool ansi;
    std::string id, ein;
    const char* primary;
    const char* secondary;
    const char* type;
  } cases[] = {
      {"00140", false, "SUB01", "591234567", "SUB01", "", ""},
      {"00010", true, "SUB01", "591234567", "SUB01", "591234567", "E"},
      {"00451", true, "SUB01", "591234567", "SUB01", "591234567", "E"},
      {"ABAPC", true, "SUB01", "591234567", "SUB01", "591234567", "E"},
      {"00290", false, "SUB01", "591234567", "591234567", "", ""},  // ANSI only
      {"00290", true, "SUB01", "591234567", "SUB01", "591234567", "E"},
      {"CGSMC", true, "SUB01", "591234567", "SUB01", "591234567", "E"},
      {"12345", true, "SUB01", "591234567", "591234567", "SUB01", "I"},
      // a blank primary value falls back to the other, and the type swaps
      {"00140", true, "", "591234567", "591234567", "", "I"},
      {"12345", true, "SUB01", "", "SUB01", "", "E"},
      {"12345", false, "SUB01", "", "", "", ""},  // no fallback in UB-92 output
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.ansi ? " ANSI " : " UB-92 ") + c.id + "/" + c.ein);
    RecordHarness h;
    h.Receiver(c.code, c.ansi);
    h.run.m.CurrentSubmitter.SubmitterId = c.id;
    h.run.m.CurrentSubmitter.SubmitterEin = c.ein;
    WriteFileHeaderRecord(h.Context());
    EXPECT_EQ(h.Field("01", "submitter ID"), c.primary);
    // The run keeps the primary value padded to ten characters: "SUB01" and five blanks, or ten
    // blanks when there is no value.
    EXPECT_EQ(h.run.m.FileSubmitterId, (std::string(c.primary) + std::string(10, ' ')).substr(0, 10));
    if (!c.ansi) continue;
    EXPECT_EQ(h.Field("01", "secondary ID"), c.secondary);
    EXPECT_EQ(h.Field("01", "secondary type"), c.type);
    EXPECT_EQ(h.Field("01", "primary ID"), c.primary);
  }
}

TEST(FileHeaderRecord, ReceiverIdentificationInBothForms) {
  struct Case {
    const char* code;
    const char* lob;
    bool ansi, payerBreak, useIntermediary;
    // recvId becomes the payer's PAYRECVID, nm109b the submitter's ReceiverId. With ANSI output
    // "RECV9" takes both receiver fields ahead of "NM109B", while "NM109B" alone changes the ANSI
    // field and leaves "PAY01" in the other.
    std::string recvId, nm109b;
    const char* receiver;      // positions 32-40
    const char* ansiReceiver;  // 331-360
  } cases[] = {
      {"12345", "MCA", false, false, false, "", "", "12345", ""},
      {"12345", "MCA", false, true, true, "", "", "12345", ""},
      {"12345", "MCA", false, true, false, "", "", "PAY01", ""},
      {"12345", "MCA", false, true, false, "RECV9", "", "RECV9", ""},
      {"00220", "MCD", false, true, false, "", "", "00220", ""},
      {"00220", "MCA", false, true, false, "", "", "PAY01", ""},
      {"12345", "MCA", true, false, false, "", "", "PAY01", "PAY01"},
      {"12345", "MCA", true, false, false, "", "NM109B", "PAY01", "NM109B"},
      {"12345", "MCA", true, false, false, "RECV9", "NM109B", "RECV9", "RECV9"},
      {"00400", "MCA", true, false, false, "", "", "CPAY01", "CPAY01"},
      {"00363", "MCA", true, false, false, "", "", "PAY01", "PAY01"},
      {"00320", "MCA", true, false, false, "", "NM109B", "PAY01", "NM109B"},
      {"00320", "MCA", true, false, false, "", "", "PAY01", "PAY01"},
      {"ABAPC", "MCA", true, false, false, "", "", "PAY01", "MDONLINE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.lob + (c.ansi ? " ANSI" : " UB-92") + " " + c.recvId + c.nm109b);
    RecordHarness h;
    h.Receiver(c.code, c.ansi);
    h.run.claim.Lob = c.lob;
    // The two switches vary only in the UB-92 rows: with a payer break and no
    // Use_Intermediary_As_Receiver_ID, the payer or its "RECV9" replaces the receiver code 12345.
    // 00220 keeps its own code for MCD but not for MCA.
    h.run.options.Set("Create_01_on_Payer_Break", c.payerBreak);
    h.run.options.Set("Use_Intermediary_As_Receiver_ID", c.useIntermediary);
    h.run.claim.PayerInfo.PAYRECVID = c.recvId;
    h.run.m.CurrentSubmitter.ReceiverId = c.nm109b;
    WriteFileHeaderRecord(h.Context());
    EXPECT_EQ(h.Field("01", "receiver ID"), c.receiver);
    if (c.ansi) {
      EXPECT_EQ(h.Field("01", "ANSI receiver ID"), c.ansiReceiver);
    }
  }
}

TEST(FileHeaderRecord, PayerIdentificationAndTheFloridaCommunicationRules) {
  // prepend puts the source code "C" before the payer, so "PAY01" becomes "CPAY01". Special cases
  // come ahead of it: 00400 prefixes "C" with the switch off and keeps five characters of the
  // payer, 00260 turns "AIDNE123" into "NEMEDICAID", and "526002033" gets "MCP" appended with the
  // switch on or off.
  struct Case {
    const char* code;
    std::string payer;
    bool prepend;
    const char* expected;
  } cases[] = {
      {"12345", "PAY01", false, "PAY01"},
      {"12345", "PAY01", true, "CPAY01"},
      {"00400", "PAYER12345", false, "CPAYER"},
      {"00260", "AIDNE123", true, "NEMEDICAID"},
      {"12345", "526002033", false, "526002033MCP"},
      {"12345", "526002033", true, "526002033MCP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.payer);
    RecordHarness h;
    h.Receiver(c.code, true);
    h.run.claim.Payer = c.payer;
    h.run.options.Set("Prepend_Source_Code_To_Ansi_Payer_ID", c.prepend);
    WriteFileHeaderRecord(h.Context());
    EXPECT_EQ(h.Field("01", "payer identification"), c.expected);
  }
  // L3 with its COMM row's local value "Y".
  RecordHarness h;
  h.Receiver("09101", true);
  // The row is supplied by setting Found and the value directly. The header then carries two
  // different receiver IDs, one in the ANSI field and one in the interchange field.
  h.run.RunComm.Found = true;
  h.run.RunComm.LocalValue1 = "Y";
  WriteFileHeaderRecord(h.Context());
  EXPECT_EQ(h.Field("01", "receiver qualifier"), "01");
  EXPECT_EQ(h.Field("01", "ANSI receiver ID"), "592015694");
  EXPECT_EQ(h.Field("01", "interchange receiver ID"), "030240928");
  EXPECT_EQ(h.Field("01", "interchange sender ID"), "AV09311993");
  EXPECT_EQ(h.Field("01", "receiver name"), "BCBSF");
}

TEST(FileHeaderRecord, IntermediaryBlocks) {
  // Leading blanks belong to the expected text, because the position inside the block matters:
  // 00380 has "SUB01" at the start for version 50 and three positions further on for version 60.
  // For 00400 the first letter follows the run: "T" for a test, and "P" in the golden record,
  // which is a production run.
  struct Case {
    const char* code;
    const char* version;
    bool test;
    std::string block;
  } cases[] = {
      {"00380", "50", false, "SUB01"},
      {"00380", "60", false, "   SUB01"},
      {"00400", "60", true, kSpaces15 + "T4.1.0VEN001"},
      {"00430", "60", false, "   JANE DOE"},
      {"00320", "60", false, "040100007410"},
      {"00362", "60", false, kSpaces15 + "Z32_04010007"},
      {"20180", "60", false, std::string(17, ' ') + "ZEN0401007"},
      {"12345", "60", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    RecordHarness h;
    h.Receiver(c.code, false);
    h.run.RecordVersionCode = c.version;
    h.Request().TestRun = c.test ? 1 : 0;
    WriteFileHeaderRecord(h.Context());
    EXPECT_EQ(h.Field("01", "intermediary block"), c.block);
    EXPECT_EQ(h.Field("01", "test or production"), c.test ? "TEST" : "PROD");
  }
  // The L5 vendor code without a vendor.
  for (bool medicareOnly : {false, true}) {
    RecordHarness h;
    h.Receiver("THIN1", false);
    // With a blank vendor the text after "P4.1.0" is "V00010" in a Medicare-only installation and
    // nothing otherwise.
    h.run.m.CurrentSubmitter.Vendor = "";
    h.run.options.Set("Is_Medicare_Only_Installation", medicareOnly);
    WriteFileHeaderRecord(h.Context());
    EXPECT_EQ(h.Field("01", "intermediary block"), kSpaces15 + "P4.1.0" + (medicareOnly ? "V00010" : ""));
  }
}

TEST(FileHeaderRecord, EnvelopeBreakFlags) {
  // flags holds three answers in order: new interchange, new group per submitter, new group per
  // provider. run is the run's receiver and code the one the header is written for. With both
  // 12345 the switches decide. ABAPC gives "NNN" even with them on, and AVCON and AVAMN give "NYY"
  // with them off. 00150 depends on more: with run 12345 it gives "NYN" in version 4 and "YYY" in
  // version 1, with run 00140 "YYY" in version 4.
  struct Case {
    const char* run;
    const char* code;
    int version;
    bool switches;
    const char* flags;
  } cases[] = {
      {"12345", "12345", 4, false, "NNN"}, {"12345", "12345", 4, true, "YYY"},
      {"00140", "00320", 4, true, "NYY"},  {"00140", "AVCON", 1, false, "NYY"},
      {"00140", "ABAPC", 4, true, "NNN"},  {"00140", "00150", 4, true, "YYY"},
      {"12345", "AVAMN", 1, false, "NYY"}, {"12345", "00150", 4, true, "NYN"},
      {"12345", "00150", 1, true, "YYY"},  {"12345", "ABAPC", 4, true, "NNN"},
      {"12345", "00320", 4, false, "NNN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.run) + " " + c.code + " " + std::to_string(c.version));
    RecordHarness h;
    h.Receiver(c.code, true);
    // Set after Receiver, so that the run's receiver can differ from the header's.
    h.run.RunIntermediary = c.run;
    h.run.m.CurrentSubmitter.AnsiVersionOrdinal = c.version;
    for (const char* key : {"New_Ansi_ISA_Segment_On_Submitter_Break", "New_Ansi_GS_Segment_On_Submitter_Break",
                            "New_Ansi_GS_Segment_On_Provider_Break"})
      h.run.options.Set(key, c.switches);
    WriteFileHeaderRecord(h.Context());
    const std::string flags = h.Field("01", "new interchange") + h.Field("01", "new group per submitter") +
                              h.Field("01", "new group per provider");
    EXPECT_EQ(flags, c.flags);
  }
}

TEST(FileHeaderRecord, EdgeCasesOfThePositions) {
  struct Case {
    const char* name;
    // The function changes a fresh harness before the header is written, so a row depends on its
    // own change and the harness's defaults, not on the rows before it.
    std::function<void(RecordHarness&)> set;
    const char* field;
    const char* expected;
  } cases[] = {
      {"source 9", [](RecordHarness& h) { h.run.claim.PayerInfo.PAYSOURCE = "9"; }, "payer source", "F"},
      {"source empty", [](RecordHarness& h) { h.run.claim.PayerInfo.PAYSOURCE = ""; }, "payer source", "F"},
      {"source Z converted", [](RecordHarness& h) { h.run.claim.PayerInfo.PAYSOURCE = "Z"; }, "payer source", "C"},
      {"source Z kept",
       [](RecordHarness& h) {
         h.run.claim.PayerInfo.PAYSOURCE = "Z";
         // Needed because "Z" is turned into "C" by default, as the row above shows.
         h.run.options.Set("Convert_Payer_Source_Code_Z_To_C", false);
       },
       "payer source", "Z"},
      {"source P of L3 BC 95112",
       [](RecordHarness& h) {
         h.Receiver("00090", false);
         h.run.claim.Lob = "BC";
         h.run.claim.Payer = "95112";
       },
       "payer source", "P"},
      {"multiple provider flag kept", [](RecordHarness& h) { h.run.m.CurrentSubmitter.MultiProvider = "0"; },
       "multiple providers", "0"},
      {"multiple provider flag of L5 COM",
       [](RecordHarness& h) {
         h.run.m.CurrentSubmitter.MultiProvider = "0";
         // The flag "0" alone is kept, as in the row above; for this receiver with Lob COM it
         // gives way to "1".
         h.Receiver("84980", false);
         h.run.claim.Lob = "COM";
       },
       "multiple providers", "1"},
      {"L3 phone not ten digits",
       [](RecordHarness& h) {
         h.Receiver("00090", false);
         // Seven digits and a hyphen: this receiver gets a blank phone, whereas in the next row
         // the default receiver gets seven digits filled up with zeros on the right.
         h.run.m.CurrentSubmitter.Phone = "555-1212";
       },
       "phone", ""},
      {"phone zero-filled", [](RecordHarness& h) { h.run.m.CurrentSubmitter.Phone = "5551212"; }, "phone",
       "5551212000"},
      {"reel sequence", [](RecordHarness& h) {
         h.run.options.Set("Increment_Reel_Sequence_Number", true);
         // With the switch on, the reel is this number instead of the "1" of the golden records.
         h.Request().FileSequence = std::int32_t{4};
       },
       "reel", "4"},
      {"contact equal to the name in 5010",
       [](RecordHarness& h) {
         h.Receiver("12345", true);
         // The harness's submitter is named ACME BILLING too, and a contact that only repeats the
         // name is left out.
         h.run.m.CurrentSubmitter.Contact = "ACME BILLING";
       },
       "contact", ""},
      {"ISA13 from the serial",
       [](RecordHarness& h) {
         h.Receiver("12345", true);
         // The serial "000123" is widened to nine digits with zeros on the left.
         h.run.options.Set("Ansi_Use_Serial_Number_For_ISA13", true);
       },
       "control number", "000000123"},
      {"ISA13 of CGSMC", [](RecordHarness& h) { h.Receiver("CGSMC", true); }, "control number", "000000123"},
      {"acknowledgment of 00451 in 5010", [](RecordHarness& h) { h.Receiver("00451", true); }, "acknowledgment",
       "1"},
      {"authorization of NGSDM", [](RecordHarness& h) { h.Receiver("NGSDM", true); }, "authorization",
       "KESTR0401"},
      {"authorization of ABCBS", [](RecordHarness& h) { h.Receiver("ABCBS", true); }, "authorization", "PBSI0401"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordHarness h;
    c.set(h);
    WriteFileHeaderRecord(h.Context());
    EXPECT_EQ(h.Field("01", c.field), c.expected);
  }
}

// Both headers have to come from one harness. ABAPC brings "^" and ":", and 12345, whose golden
// record has "|" and ">", must still print those of ABAPC when it comes second. A header's
// delimiters thus depend on the receivers written before it in the run.
TEST(FileHeaderRecord, TheReceiversDelimitersStayForTheRestOfTheRun) {
  RecordHarness h;
  h.Receiver("ABAPC", true);
  WriteFileHeaderRecord(h.Context());
  h.Receiver("12345", true);
  WriteFileHeaderRecord(h.Context());
  ASSERT_EQ(h.Types(), "01 0201 0202 01 0201 0202");
  for (const std::string& record : {h.records[0], h.records[3]}) {
    EXPECT_EQ(h.Field(record, "01", "repetition delimiter"), "^");
    EXPECT_EQ(h.Field(record, "01", "component delimiter"), ":");
  }
  EXPECT_EQ(h.run.m.FileHeaderLob, "MCA");
  // The submitter code is kept apart from the primary ID, which for 12345 is "591234567".
  EXPECT_EQ(h.run.m.FileSubmitterCode, "SUB01");
}

TEST(SubmitterContactRecords, EntriesAndTheirRecords) {
  struct Case {
    const char* name;
    const char* code;
    int version;
    std::vector<std::pair<std::string, std::string>> edi;
    // Entries fill 0201 and run over into 0202, three to a record. In the second case the phone
    // and its extension stay together: after the e-mail and "WEB" one place of 0201 is left, but
    // TE and EX need two, so that place stays blank and both open 0202, followed by the fax.
    std::string first, second;  // number|qualifier ... of 0201 and 0202, blank entries as "|"
  } cases[] = {
      {"e-mail, phone and fax", "12345", 4, {}, "JANE@ACME.COM|EM 8135551212|TE 8135551313|FX", "| | |"},
      {"TE and EX fall into 0202", "12345", 4, {{"WEB", "UR"}, {"22", "EX"}},
       "JANE@ACME.COM|EM WEB|UR |", "8135551212|TE 22|EX 8135551313|FX"},
      // the vendor becomes an e-mail contact, which keeps the discrete one out
      {"L5 order with its vendor", "00400", 1, {}, "8135551212|TE VEN001|EM 8135551313|FX", "| | |"},
      {"AV: the vendor contact erased, below 5010", "AVAIL", 1, {{"X1", "ED"}},
       "8135551212|TE V08888|ED JANE@ACME.COM|EM", "8135551313|FX | |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordHarness h;
    h.Receiver(c.code, true);
    auto& s = h.run.m.CurrentSubmitter;
    s.AnsiVersionOrdinal = c.version;
    if (c.edi.size() > 0) s.EdiContact1 = c.edi[0].first, s.EdiContactType1 = c.edi[0].second;
    if (c.edi.size() > 1) s.EdiContact2 = c.edi[1].first, s.EdiContactType2 = c.edi[1].second;
    WriteFileHeaderRecord(h.Context());
    // Both contact records are written even when 0202 has no entries; the check also guards the
    // indexes below.
    ASSERT_EQ(h.records.size(), 3u);
    // Puts the record's three entries into one string, so that a single comparison covers values,
    // qualifiers, order and blank places.
    const auto entries = [&](const std::string& record, const char* id) {
      std::string out;
      for (int n = 1; n <= 3; ++n) {
        if (n > 1) out += ' ';
        out += h.Field(record, id, "contact " + std::to_string(n)) + "|" +
               h.Field(record, id, "qualifier " + std::to_string(n));
      }
      return out;
    };
    EXPECT_EQ(h.records[1].size(), 772u);
    EXPECT_EQ(h.records[2].size(), 772u);
    EXPECT_EQ(entries(h.records[1], "0201"), c.first);
    EXPECT_EQ(entries(h.records[2], "0202"), c.second);
  }
}

}  // namespace
}  // namespace instprepare::testing
