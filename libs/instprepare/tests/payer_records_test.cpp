// The payer records 30, 31, 32 and 34 and their order.
#include <gtest/gtest.h>

#include <functional>

#include "libs/instprepare/payer_records.h"
#include "libs/instprepare/tests/record_harness.h"

namespace instprepare::testing {
namespace {

using prepcore::testing::BuildGoldenRecord;
using prepcore::testing::FirstFieldDifference;
using Fields = std::map<std::string, std::string>;

// Base row that the tests copy and then change. The day fields are present here even when they
// hold 0, which matters: a test that wants days from value codes must erase them. The contract
// code, the authorization numbers and the payer address are absent until a test adds them.
FieldMap payerRow(const char* seq = "01", const char* id = "PAY01", const char* lob = "MCA") {
  return {{"CP_PAYSEQ", seq},     {"CP_PAYID", id},        {"CP_PAYLOB", lob},       {"CP_PAYSRCE", "C"},
          {"CP_CERT", "123456789A"}, {"CP_PAYNAME", "MEDICARE A"}, {"CP_GROUPNO", ""}, {"CP_GROUPNM", ""},
          {"CP_LNAME", "DOE"},    {"CP_FNAME", "JOHN"},    {"CP_INIT", "Q"},         {"CP_SEX", "M"},
          {"CP_RELINFO", "Y"},    {"CP_ASNBEN", "Y"},      {"CP_PATREL", "01"},      {"CP_EMPSTAT", ""},
          {"CP_PROVID", "PRV1"},  {"CP_PAYREC", "10.00"},  {"CP_EAMTDUE", "90.00"},  {"CP_DOB", "19500101"},
          {"CP_COVDAYS", "4"},    {"CP_NCOVDAY", "0"},     {"CP_CODAYS", "0"},       {"CP_LTRDAYS", "0"},
          {"CP_PAYIND", "P"},     {"CP_IADDR1", ""},       {"CP_ENAME", ""},         {"CP_ICNDCN", ""},
          {"CP_TRAUTH", ""},      {"CP_TRAUTH2", ""},      {"CP_TRAUTH3", ""}};
}

// The claim starts with a male patient, payer 1 as the submission payer and source C as the
// primary one. A test that needs other values sets them after construction, as the relationship
// test does for a female patient.
struct PayerHarness : RecordHarness {
  PayerHarness() {
    Claim({{"C_PATSEX", "M"}});
    run.claim.SubmissionPayerSeq = 1;
    run.claim.PrimarySourceOfPayment = "C";
  }
  // The row is taken by value, so a test must finish its changes before this call; later edits to
  // its local row do not reach the harness. A stored row is changed through PayerRow instead.
  void WithPayer(int n, FieldMap row) { Payer(n, row); }
};

// Expected values for the unchanged base row in both output kinds. Amounts are cents in ten
// digits, so 10.00 becomes 0000001000. Covered days 4 fill three digits as 004, while non-covered
// days have four. A blank employment status is expected as 9, and relationship 01 as 18.
Fields commonNsf() {
  return {{"record ID", "30"},       {"seq", "01"},              {"patient control number", "PCN1"},
          {"source of payment", "C"}, {"payer ID", "PAY01"},      {"certificate", "123456789A"},
          {"payer name", "MEDICARE A"}, {"primary payer code", "C"}, {"insured last name", "DOE"},
          {"insured first name", "JOHN"}, {"insured initial", "Q"}, {"insured sex", "M"},
          {"release", "Y"},          {"assignment", "Y"},        {"relationship", "18"},
          {"employment status", "9"}, {"covered days", "004"},   {"non-covered days", "0000"},
          {"coinsurance days", "000"}, {"lifetime reserve days", "000"}, {"provider ID", "PRV1"},
          {"paid", "0000001000"},    {"estimated amount due", "0000009000"}};
}

// Fields added to the common ones in ANSI output. The long day fields have eight digits, so 4
// covered days read 00000004 here beside 004 in the narrow field. Both copies must agree, so a
// change to the base row's days has to be carried into both maps.
Fields commonAnsi() {
  return {{"insured birth date", "19500101"},
          {"submission payer", "Y"},
          {"ANSI payer ID", "PAY01"},
          {"filing indicator", "MB"},
          {"payer name long", "MEDICARE A"},
          {"insured last name long", "DOE"},
          {"insured first name long", "JOHN"},
          {"insured middle", "Q"},
          {"certificate long", "123456789A"},
          {"covered days long", "00000004"},
          {"non-covered days long", "00000000"},
          {"coinsurance days long", "00000000"},
          {"lifetime reserve days long", "00000000"},
          {"force insured address", "N"},
          {"force insured demographics", "N"}};
}

// Compares whole records, so a field that changes unexpectedly fails the test even if no case
// names it. Each case runs once per output kind with a fresh harness, which keeps the options,
// counters and records of one run out of the next.
TEST(ThirdPartyPayerRecord, GoldenRecordsOfTheReceiversInBothOutputKinds) {
  struct Golden {
    const char* code;
    const char* lob;
    int version;
    FieldMap row;
    std::string payCard;
    // The first map applies to both output kinds, the second to ANSI output alone and on top of
    // the first. For 00220 the group name is therefore UNKNOWN in UB-92 output, and MEDICARE in
    // ANSI output.
    Fields nsf, ansi;
  };
  const std::vector<Golden> cases{
      {"12345", "MCA", 4, {}, "", {}, {}},
      {"12345", "MCA", 1, {}, "", {{"group number", "UNKNOWN"}, {"group name", "UNKNOWN"}},
       {{"group number long", "UNKNOWN"}, {"group name long", "UNKNOWN"}}},
      {"00140", "COM", 4, {{"CP_PAYID", "12345ABC"}, {"CP_PAYLOB", "COM"}}, "C",
       {{"payer ID", "12345CARD"}, {"payer indicator", "P"}}, {{"ANSI payer ID", "12345"}}},
      {"00090", "MCA", 4, {}, "", {{"primary payer code", "Z"}}, {}},
      {"00180", "MCA", 4, {{"CP_PAYSRCE", "Z"}}, "", {{"source of payment", "C"}, {"payer indicator", "XV"}},
       {{"source of payment", "C"}, {"filing indicator", "MA"}}},
      {"00400", "MCA", 4, {}, "", {}, {{"ANSI payer ID", "CPAY01"}}},
      {"AVAIL", "MCA", 1, {}, "", {}, {}},
      {"00220", "MCA", 1, {}, "", {{"group number", "UNKNOWN"}, {"group name", "UNKNOWN"}},
       {{"group number long", "UNKNOWN"}, {"group name long", "MEDICARE"}, {"group name", "MEDICARE"}}},
      {"00370", "MCA", 4, {}, "", {}, {}},
  };
  for (const Golden& g : cases) {
    for (bool ansi : {false, true}) {
      SCOPED_TRACE(std::string(g.code) + " " + g.lob + " " + std::to_string(g.version) + (ansi ? " ANSI" : " UB-92"));
      PayerHarness h;
      h.Receiver(g.code, ansi);
      h.run.claim.Lob = g.lob;
      h.run.m.CurrentSubmitter.AnsiVersionOrdinal = g.version;
      FieldMap row = payerRow();
      for (const auto& [k, v] : g.row) row[k] = v;
      h.WithPayer(1, row);
      // The card is indexed by payer number, not by row order. In the 00140 case, card C with the
      // stored ID 12345ABC gives 12345CARD as the narrow payer ID, while the ANSI payer ID keeps
      // only 12345.
      h.payCard[1] = g.payCard;
      ASSERT_TRUE(WriteThirdPartyPayerRecord(h.Context(), 1, 1));
      Fields expected = commonNsf();
      // The order of the layers decides the result, because a later assignment wins: common
      // fields, the case's fields, then in ANSI output the common ANSI fields and the case's ANSI
      // fields. A value in commonAnsi thus overrides one of the same name in the case's first map.
      for (const auto& [k, v] : g.nsf) expected[k] = v;
      if (ansi) {
        for (const auto& [k, v] : commonAnsi()) expected[k] = v;
        for (const auto& [k, v] : g.ansi) expected[k] = v;
      }
      // The layout depends on the output kind the receiver was set up with, so it is looked up
      // after Receiver has run. The same layout builds the expected text and locates the differing
      // field.
      const RecordLayout& layout = LayoutOf("30", h.Kind());
      EXPECT_EQ(FirstFieldDifference(layout, BuildGoldenRecord(layout, expected), h.Record("30")), "");
      EXPECT_EQ(h.run.m.Claim.Groups[kCount30s], 1);
    }
  }
}

// Calls PayerSourceOf directly, without writing a record. Code Z is the delicate one: for a COM
// payer in UB-92 output it becomes C when conversion is on and stays Z when it is off, while in
// ANSI output it stays Z even with conversion on. For an MCA payer in ANSI output it becomes C
// without the option.
TEST(ThirdPartyPayerRecord, SourceOfPaymentAndFilingIndicator) {
  struct Case {
    const char* stored;
    int width;
    bool ansi;
    const char* payerLob;
    bool convert, medicareOnly;
    const char* code;
    const char* letter;
    const char* filing;
  } cases[] = {
      {"9", 1, true, "COM", true, false, "12345", "F", "CI"},
      {"", 1, false, "COM", true, false, "12345", "F", "CI"},
      {"Z", 1, true, "MCA", false, false, "12345", "C", "MA"},
      {"Z", 1, true, "COM", true, false, "12345", "Z", ""},
      {"Z", 1, false, "COM", true, false, "12345", "C", "MA"},
      {"Z", 1, false, "COM", false, false, "12345", "Z", ""},
      {"Z", 1, false, "COM", false, true, "00400", "C", "MA"},
      {"CI", 2, true, "COM", false, false, "12345", "F", "CI"},
      {"MB", 2, true, "MCA", false, false, "12345", "C", "MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " " + (c.ansi ? "ANSI " : "UB-92 ") + c.payerLob + " " + c.code);
    PayerHarness h;
    h.Receiver(c.code, c.ansi);
    h.run.options.Set("Convert_Payer_Source_Code_Z_To_C", c.convert);
    h.run.options.Set("Is_Medicare_Only_Installation", c.medicareOnly);
    FieldMap row = payerRow("01", "PAY01", c.payerLob);
    row["CP_PAYSRCE"] = c.stored;
    h.WithPayer(1, row);
    // The width belongs to the stored row, so it is set after WithPayer. The two-character cases
    // carry a filing indicator themselves: CI gives letter F and keeps CI, and MB gives C and
    // keeps MB, where a one-character Z turned into C gives MA.
    h.PayerRow(1).SetWidth("CP_PAYSRCE", c.width);
    const PayerSource source = PayerSourceOf(h.run, h.PayerRow(1));
    EXPECT_EQ(source.letter, c.letter);
    // An empty expectation means that the case leaves the indicator unchecked, not that the
    // indicator must be empty. It is used where the letter stays Z.
    if (std::string(c.filing).size() > 0) {
      EXPECT_EQ(source.filingIndicator, c.filing);
    }
  }
}

TEST(ThirdPartyPayerRecord, PayerIdentificationGroupsAndPrimaryPayerCode) {
  struct Case {
    const char* name;
    // Runs after the harness has been given receiver 12345 in ANSI output and before the row is
    // stored. It can therefore choose another receiver or option and still edit the row.
    std::function<void(PayerHarness&, FieldMap&)> set;
    Fields expected;
  } cases[] = {
      {"526002033", [](PayerHarness&, FieldMap& row) { row["CP_PAYID"] = "526002033"; },
       {{"payer ID", "526002033"}, {"ANSI payer ID", "526002033MCP"}}},
      {"mapped", [](PayerHarness& h, FieldMap&) { h.run.PayerIds.LoadText("PAY01|MAPPED77\r\n"); },
       {{"payer ID", "PAY01"}, {"ANSI payer ID", "MAPPED77"}}},
      {"trimmed extension", [](PayerHarness& h, FieldMap& row) {
         // The ID is shortened to PAY01 in both the narrow and the ANSI field, so the extension 23
         // is dropped before either is filled.
         row["CP_PAYID"] = "PAY0123";
         h.run.options.Set("Trim_Payer_Id_Extensions", true);
       },
       {{"payer ID", "PAY01"}, {"ANSI payer ID", "PAY01"}}},
      {"prepended source", [](PayerHarness& h, FieldMap&) { h.run.options.Set("Prepend_Source_Code_To_Ansi_Payer_ID", true); },
       {{"ANSI payer ID", "CPAY01"}}},
      {"L1 77031", [](PayerHarness& h, FieldMap& row) {
         h.Receiver("00362", true);
         row["CP_PAYID"] = "77031";
       },
       {{"payer ID", "77031AC"}}},
      {"L1 752838447", [](PayerHarness& h, FieldMap& row) {
         h.Receiver("00362", true);
         // The nine digits are cut to 75283 in the narrow payer ID, but the ANSI payer ID still
         // carries all nine. The two fields must not be filled from the same shortened value.
         row["CP_PAYID"] = "752838447";
       },
       {{"payer ID", "75283"}, {"ANSI payer ID", "752838447"}}},
      {"00260 AIDNE", [](PayerHarness& h, FieldMap& row) {
         h.Receiver("00260", true);
         row["CP_PAYID"] = "AIDNE01";
       },
       {{"ANSI payer ID", "NEMEDICAID"}}},
      {"group of 00230 for a BC payer", [](PayerHarness& h, FieldMap& row) {
         h.Receiver("00230", true);
         // The group cases use ordinal 1 because the group texts depend on it: in the golden cases
         // receiver 12345 writes UNKNOWN at ordinal 1 and leaves the group fields empty at 4.
         h.run.m.CurrentSubmitter.AnsiVersionOrdinal = 1;
         row["CP_PAYLOB"] = "BC";
       },
       {{"group number", ""}, {"group name", "BLUE CROSS"}}},
      {"group of 00230 for a Medicare payer", [](PayerHarness& h, FieldMap& row) {
         h.Receiver("00230", true);
         h.run.m.CurrentSubmitter.AnsiVersionOrdinal = 1;
         // A stored group name does not win here: OWN is replaced by MEDICARE. A case with an
         // empty name could not tell a replacement from a default.
         row["CP_GROUPNM"] = "OWN";
       },
       {{"group name", "MEDICARE"}}},
      {"group of 00230 in UB-92", [](PayerHarness& h, FieldMap& row) {
         h.Receiver("00230", false);
         h.run.m.CurrentSubmitter.AnsiVersionOrdinal = 1;
         row["CP_PAYLOB"] = "COM";
       },
       {{"group number", "UNKNOWN"}, {"group name", "UNKNOWN"}}},
      {"group of 00150", [](PayerHarness& h, FieldMap& row) {
         h.Receiver("00150", false);
         h.run.m.CurrentSubmitter.AnsiVersionOrdinal = 1;
         // Number and name are handled separately. The stored number G1 is kept, while the empty
         // name is filled with MEDICARE.
         row["CP_GROUPNO"] = "G1";
       },
       {{"group number", "G1"}, {"group name", "MEDICARE"}}},
      {"L3 primary payer code 2 becomes 3", [](PayerHarness& h, FieldMap& row) {
         h.Receiver("00090", false);
         h.run.claim.Lob = "BC";
         // Payer 1 is stored here because the record under test is payer 2's, and its primary
         // payer code depends on the payer before it. The loop below puts the edited row into slot
         // 2 for this case.
         h.Payer(1, payerRow("01", "BCP", "BC"));
         row["CP_PAYSRCE"] = "G";
       },
       {{"primary payer code", "3"}}},
      {"L3 empties a BC payer ID in UB-92", [](PayerHarness& h, FieldMap&) {
         h.Receiver("00090", false);
         h.run.claim.Lob = "BC";
       },
       {{"payer ID", ""}}},
      {"NEIC estimated amount", [](PayerHarness& h, FieldMap& row) {
         h.Receiver("12345", false);
         h.run.claim.Lob = "COM";
         h.run.options.Set("Enforce_NEIC_Rules_For_COM_Claims", true);
         // The expected amount is nine digits of cents followed by X: 90.00 gives 000009000 and
         // then the letter, against 0000009000 in the base record. The field stays ten characters
         // wide.
         row["CP_PAYLOB"] = "COM";
       },
       {{"estimated amount due", "000009000X"}}},
      {"authorization qualifiers", [](PayerHarness& h, FieldMap& row) {
         h.run.options.Set("Ansi_Use_Prior_Auth_Qualifier_G1", true);
         row["CP_TRAUTH"] = "AUTH1";
         row["CP_TRAUTH2"] = "CNT2";
         // The second authorization is of type CN1 and its field is expected to stay empty, so a
         // stored number alone is not enough to have it written.
         row["CP_TRAUTP2"] = "CN1";
         row["CP_TRAUTH3"] = "AUTH3";
         // The qualifier shares the field with the number: AUTH3 is padded with 45 spaces to 50
         // characters and 9F follows directly after. Changing the padding would move the
         // qualifier.
         row["CP_TRAUTP3"] = "9F";
         (void)h;
       },
       {{"authorization", "AUTH1"}, {"authorization qualifier", "G1"}, {"second authorization", ""},
        {"third authorization", "AUTH3" + std::string(45, ' ') + "9F"}}},
      {"other payer provider ID", [](PayerHarness& h, FieldMap& row) {
         h.run.options.Set("Report_Other_Payer_Service_Facility_Provider_ID", true);
         h.run.options.Set("Force_Other_Payer_Service_Facility_Provider_ID_Type_BC_To_BS", true);
         row["CP_PAYLOB"] = "BC";
       },
       {{"other payer provider ID", "PRV1"}, {"other payer qualifier", "1B"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PayerHarness h;
    h.Receiver("12345", true);
    FieldMap row = payerRow();
    c.set(h, row);
    // The case is recognised by its name, here and on the next line, to place the row in slot 2.
    // Renaming it in the table alone would send it back to slot 1 and overwrite the payer 1 its
    // setup stored. The std::string makes this a comparison of text and not of pointers.
    h.WithPayer(c.name == std::string("L3 primary payer code 2 becomes 3") ? 2 : 1, row);
    const int n = c.name == std::string("L3 primary payer code 2 becomes 3") ? 2 : 1;
    ASSERT_TRUE(WriteThirdPartyPayerRecord(h.Context(), n, 1));
    // Only the fields a case lists are checked, so a side effect on another field passes unnoticed
    // here; the golden test covers whole records.
    for (const auto& [field, value] : c.expected) EXPECT_EQ(h.Field("30", field), value) << field;
  }
}

TEST(ThirdPartyPayerRecord, DaysFromTheirFieldsOrFromValueCodes) {
  for (bool ansi : {false, true}) {
    PayerHarness h;
    h.Receiver("12345", ansi);
    FieldMap row = payerRow();
    // The fields are erased, not blanked, since it is their absence that sends the writer to the
    // value codes. A field present with 0 would be taken as the payer's own count.
    for (const char* f : {"CP_COVDAYS", "CP_NCOVDAY", "CP_CODAYS", "CP_LTRDAYS"}) row.erase(f);
    h.WithPayer(1, row);
    // Code 80 supplies covered days, 81 non-covered days and 83 lifetime reserve days. The
    // fraction is cut, not rounded: 3.75 gives 003. No code supplies coinsurance days in this
    // list, so that field becomes 000.
    h.valueCodes = {{"80", 3.75}, {"81", 12}, {"83", 1}};
    WriteThirdPartyPayerRecord(h.Context(), 1, 1);
    EXPECT_EQ(h.Field("30", "covered days"), "003");
    EXPECT_EQ(h.Field("30", "non-covered days"), "0012");
    EXPECT_EQ(h.Field("30", "coinsurance days"), "000");
    EXPECT_EQ(h.Field("30", "lifetime reserve days"), "001");
    if (ansi) {
      EXPECT_EQ(h.Field("30", "covered days long"), "00000003");
    }
  }
  // Too many days for the narrow fields: refused in UB-92 output, and in
  // ANSI output judged by the wide copies, which hold them.
  for (bool ansi : {false, true}) {
    PayerHarness h;
    h.Receiver("12345", ansi);
    FieldMap row = payerRow();
    // Four digits do not fit the three of the narrow covered days field, but the eight-digit copy
    // of ANSI output has room for them. The test looks at the overflow code alone and ignores the
    // return value.
    row["CP_COVDAYS"] = "1234";
    h.WithPayer(1, row);
    WriteThirdPartyPayerRecord(h.Context(), 1, 1);
    EXPECT_EQ(h.overflow.at(0), ansi ? 0 : 147);
  }
}

// The value codes are the claim's: every payer without day fields of its
// own gets the same counts from them, a payer with the fields its own.
TEST(ThirdPartyPayerRecord, ValueCodeDaysServeEveryPayerWithoutTheirFields) {
  for (bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI" : "UB-92");
    PayerHarness h;
    h.Receiver("12345", ansi);
    h.valueCodes = {{"80", 7}, {"83", 2}};
    const char* own[] = {"CP_COVDAYS", "CP_NCOVDAY", "CP_CODAYS", "CP_LTRDAYS"};
    const char* seqs[] = {"01", "02", "03"};
    const char* ids[] = {"COM01", "COM02", "COM03"};
    for (int n = 1; n <= 3; ++n) {
      FieldMap row = payerRow(seqs[n - 1], ids[n - 1], "COM");
      // Payer 2 alone keeps its day fields, 4 covered and 0 lifetime reserve days. Placing it
      // between the others shows that its own counts do not leak into payer 3, and that payer 1's
      // reading does not use up the value codes.
      if (n != 2)
        for (const char* f : own) row.erase(f);
      h.WithPayer(n, row);
    }
    h.run.claim.SubmissionPayerSeq = 1;
    WritePayerRecords(h.Context());
    std::vector<std::string> days;
    // The harness holds records of several types in writing order. The search from position 0
    // keeps those that begin with 30, so the collected texts follow the order of the payers.
    for (const std::string& r : h.records)
      if (r.rfind("30", 0) == 0)
        days.push_back(h.Field(r, "30", "covered days") + " " + h.Field(r, "30", "lifetime reserve days"));
    EXPECT_EQ(days, (std::vector<std::string>{"007 002", "004 000", "007 002"}));
  }
}

// A negative count is not plain digits: it keeps the sign rules' text, in
// the narrow and the wide fields.
TEST(ThirdPartyPayerRecord, ANegativeDayCountKeepsItsSign) {
  struct Case {
    bool ansi;
    const char* narrow;
    const char* wide;  // null: UB-92 output has none
  } cases[] = {{false, "-002", nullptr}, {true, "000K", "0000000K"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ansi ? "ANSI" : "UB-92");
    PayerHarness h;
    h.Receiver("12345", c.ansi);
    FieldMap row = payerRow();
    // In UB-92 output the minus takes one of the four places, giving -002. In ANSI output the last
    // digit carries the sign as an overpunch, where K stands for a negative 2, giving 000K and
    // 0000000K. Zero padding for plain digits must not be applied to such a text.
    row["CP_NCOVDAY"] = "-2";
    h.WithPayer(1, row);
    ASSERT_TRUE(WriteThirdPartyPayerRecord(h.Context(), 1, 1));
    EXPECT_EQ(h.overflow.at(0), 0);
    EXPECT_EQ(h.Field("30", "non-covered days"), c.narrow);
    if (c.wide != nullptr) EXPECT_EQ(h.Field("30", "non-covered days long"), c.wide);
  }
}

// The contact flags follow the lists and the claim's LOB from claim to claim.
TEST(ThirdPartyPayerRecord, ForcedInsuredContactFlagsFollowTheListsAndTheLob) {
  PayerHarness h;
  h.Receiver("12345", true);
  h.WithPayer(1, payerRow());
  struct Step {
    const char* list;
    const char* text;
    const char* lob;
    const char* address;
    const char* demographics;
  } steps[] = {{nullptr, nullptr, "MCA", "N", "N"},
               {"Ansi_Force_Insured_Address_Contact_List", "|MCA||", "MCA", "Y", "N"},
               {"Ansi_Force_Insured_Demographics_Contact_List", "|MCA||", "MCA", "Y", "Y"},
               {nullptr, nullptr, "COM", "N", "N"}};
  // One harness serves all steps, so options add up. The third step sets only the demographics
  // list, yet the address flag stays Y from the second. The last step leaves both lists in place
  // and changes the LOB to COM, which must turn both flags back to N.
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.lob) + (step.list != nullptr ? step.list : ""));
    if (step.list != nullptr) h.run.options.SetText(step.list, step.text);
    h.run.claim.Lob = step.lob;
    // Without this the records of earlier steps would remain, and the field lookups below might
    // read one of them instead of the record just written.
    h.records.clear();
    ASSERT_TRUE(WriteThirdPartyPayerRecord(h.Context(), 1, 1));
    EXPECT_EQ(h.Field("30", "force insured address"), step.address);
    EXPECT_EQ(h.Field("30", "force insured demographics"), step.demographics);
  }
}

TEST(ThirdPartyPayerRecord, RelationshipOfAMalePatient) {
  struct Case {
    // The code is translated only when the output kind and the stored kind differ. Going to ANSI,
    // 18 becomes 33 for a male and 32 for a female patient, and 01 becomes 18. Going to UB-92, a
    // stored ANSI 18 becomes 01. When both kinds agree, the code is written as stored.
    bool ansi, storedAnsi;
    const char* sex;
    const char* stored;
    const char* written;
  } cases[] = {{true, false, "M", "18", "33"}, {true, false, "F", "18", "32"}, {true, false, "M", "01", "18"}, {false, false, "M", "01", "01"}, {false, true, "M", "18", "01"},
               {true, true, "F", "18", "18"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + c.sex);
    PayerHarness h;
    h.Receiver("12345", c.ansi);
    // The golden test, which leaves this option alone, expects 18 for a stored 01 in UB-92 output
    // too. With it off, UB-92 output keeps 01.
    h.run.options.Set("Enable_Ansi_Patient_Relationship", false);
    h.Claim({{"C_PATSEX", c.sex}});
    FieldMap row = payerRow();
    row["CP_PATREL"] = c.stored;
    // The mark on the row says that the stored code is already an ANSI one. Without it 18 is read
    // in the older code set, so the same digits give different results.
    if (c.storedAnsi) row["CP_ANSICVT"] = "Y";
    h.WithPayer(1, row);
    WriteThirdPartyPayerRecord(h.Context(), 1, 1);
    EXPECT_EQ(h.Field("30", "relationship"), c.written);
  }
}

// Payer 2 is a Medicare payer behind a COM one and gets no records from this receiver. The written
// sequence closes the gap: payer 3's records carry 02, not 03. Grouping changes only the order,
// from both 30s before both 31s to a 30 and 31 pair for each payer.
TEST(PayerRecords, OrderOfTheGroupedAndUngroupedRecords) {
  struct Case {
    const char* name;
    bool ansi, grouped;
    const char* types;
    const char* sequences;
  } cases[] = {
      {"ungrouped, payer 02 skipped", false, false, "30 30 31 31", "01 02 01 02"},
      {"grouped", false, true, "30 31 30 31", "01 01 02 02"},
      {"ANSI", true, false, "30 31 32 37 30 31 32", "01 01 01 01 02 02 02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PayerHarness h;
    h.Receiver("00140", c.ansi);
    h.run.claim.Lob = "COM";
    h.run.options.Set("Group_As_30_31_30_31_30_31", c.grouped);
    FieldMap insured = payerRow("01", "COM01", "COM");
    // The address gives the payer something to report in a 31 outside ANSI output; the
    // InsuredRecord cases show that a bare row may produce none.
    insured["CP_IADDR1"] = "2 PINE RD";
    h.WithPayer(1, insured);
    FieldMap medicare = payerRow("02", "MCA02", "MCA");
    medicare["CP_IADDR1"] = "2 PINE RD";
    h.WithPayer(2, medicare);
    FieldMap third = payerRow("03", "COM03", "COM");
    third["CP_IADDR1"] = "2 PINE RD";
    h.WithPayer(3, third);
    h.run.claim.SubmissionPayerSeq = 1;
    WritePayerRecords(h.Context());
    EXPECT_EQ(h.Types(), c.types);
    std::string sequences;
    // The two characters after the record type hold the sequence number, so this collects the
    // written numbering in file order.
    for (const std::string& r : h.records) sequences += (sequences.empty() ? "" : " ") + r.substr(2, 2);
    EXPECT_EQ(sequences, c.sequences);
    // The count covers more than the 30s. Two payers with a 30 and a 31 each make 4; in ANSI
    // output their 32s bring it to 6, and the 37 is left out.
    EXPECT_EQ(h.run.m.Claim.Groups[kCount30s], c.ansi ? 6 : 4);
    if (c.ansi) {
      // This table is indexed by the stored payer sequence, not by the written one: payer 3's ID
      // is at 3 although its records say 02, and the skipped payer 2 leaves an empty entry.
      EXPECT_EQ(h.run.claim.PayerAnsiIdBySeq[3].substr(0, 5), "COM03");
      EXPECT_EQ(h.run.claim.PayerAnsiIdBySeq[2], "");
    }
  }
}

// Outside ANSI output, receiver 12345 needs an insured address or a contract code. Receiver 00400
// refuses MCD claims and frequency A even with such data, and accepts COM. For MCA an address is
// not enough: a contract code, employment status 2 or frequency 7 is what brings the record.
TEST(InsuredRecord, ConditionsAndContractCode) {
  struct Case {
    const char* name;
    const char* code;
    const char* lob;
    bool ansi;
    char frequency;
    FieldMap row;
    bool written;
    const char* contract;
  } cases[] = {
      {"nothing to say", "12345", "MCA", false, '1', {}, false, ""},
      {"insured address", "12345", "MCA", false, '1', {{"CP_IADDR1", "2 PINE"}}, true, ""},
      {"contract code alone", "12345", "MCA", false, '1', {{"CP_CONTRAC", "K1"}}, true, "K1"},
      {"ANSI always", "12345", "MCA", true, '1', {}, true, ""},
      {"00370 BC", "00370", "BC", false, '1', {}, true, ""},
      {"L5 MCD never", "00400", "MCD", false, '1', {{"CP_IADDR1", "2 PINE"}, {"CP_CONTRAC", "K1"}}, false, ""},
      {"L5 frequency A never", "00400", "COM", false, 'A', {{"CP_IADDR1", "2 PINE"}}, false, ""},
      {"L5 COM", "00400", "COM", false, '1', {}, true, ""},
      {"L5 employed", "00400", "MCA", false, '1', {{"CP_EMPSTAT", "2"}}, true, ""},
      {"L5 MCA frequency 7", "00400", "MCA", false, '7', {}, true, ""},
      {"L5 MCA otherwise", "00400", "MCA", false, '1', {{"CP_IADDR1", "2 PINE"}}, false, ""},
      {"L5 MCA with a contract code", "00400", "MCA", false, '1', {{"CP_CONTRAC", "K1"}}, true, "K1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PayerHarness h;
    h.Receiver(c.code, c.ansi);
    h.run.claim.Lob = c.lob;
    // The count comes first in this constructor. Both arguments convert to each other's type, so
    // swapping them would compile and build a long string of another character.
    h.run.claim.BillFrequency = std::string(1, c.frequency);
    FieldMap row = payerRow();
    for (const auto& [k, v] : c.row) row[k] = v;
    h.WithPayer(1, row);
    WriteInsuredRecord(h.Context(), 1, 1);
    ASSERT_EQ(h.Types(), c.written ? "31" : "");
    if (c.written) {
      EXPECT_EQ(h.Field("31", "contract code"), c.contract);
    }
  }
  PayerHarness h;
  h.Receiver("12345", true);
  FieldMap row = payerRow();
  // The 35 characters are longer than the narrow address field, which keeps the first 18, while
  // the long field must hold the whole text. Country US is expected to be left blank.
  row["CP_IADDR1"] = "2 PINE ROAD APARTMENT 12 BUILDING C";
  row["CP_ICNTRY"] = "US";
  row["CP_EADDR"] = "1 WORK";
  row["CP_ENAME"] = "ACME";
  h.WithPayer(1, row);
  WriteInsuredRecord(h.Context(), 1, 1);
  EXPECT_EQ(h.Field("31", "insured address 1"), "2 PINE ROAD APARTM");
  EXPECT_EQ(h.Field("31", "insured address 1 long"), "2 PINE ROAD APARTMENT 12 BUILDING C");
  EXPECT_EQ(h.Field("31", "insured country"), "");
  EXPECT_EQ(h.Field("31", "employer address").substr(0, 6), "1 WORK");
}

// In UB-92 output the payer address depends on receiver, payer ID and payer LOB together: 98999X
// is accepted by 00140 for COM but not for MCA. THIN1 accepts PAPER1 and PRINTS and refuses PAY01.
// In ANSI output a payer that meets none of these conditions still gets its record.
TEST(PayerAddressAndAuthorizationRecords, Conditions) {
  struct Case {
    const char* code;
    const char* payerLob;
    const char* payer;
    bool ansi;
    bool written;
  } cases[] = {{"12345", "COM", "98999X", false, false}, {"00140", "COM", "98999X", false, true},
               {"00140", "MCA", "98999X", false, false}, {"THIN1", "COM", "PAPER1", false, true},
               {"THIN1", "COM", "PRINTS", false, true},  {"THIN1", "COM", "PAY01", false, false},
               {"12345", "MCA", "PAY01", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.payer);
    PayerHarness h;
    h.Receiver(c.code, c.ansi);
    FieldMap row = payerRow("01", c.payer, c.payerLob);
    row["CP_PADDR1"] = "PO BOX 1";
    h.WithPayer(1, row);
    WritePayerAddressRecord(h.Context(), 1, 1);
    ASSERT_EQ(h.Types(), c.written ? "32" : "");
    if (c.written) {
      EXPECT_EQ(h.Field("32", "address 1"), "PO BOX 1");
    }
  }
  {
    SCOPED_TRACE("no authorization");
    PayerHarness h;
    h.WithPayer(1, payerRow());
    WriteAuthorizationRecord(h.Context(), 1, 1);
    EXPECT_EQ(h.Types(), "");
  }
  for (bool typeFields : {false, true}) {
    SCOPED_TRACE(typeFields ? "with the type fields" : "an older table");
    PayerHarness h;
    h.Receiver("12345", true);
    FieldMap row = payerRow();
    // Only the second authorization is filled, which shows that one filled slot is enough for a
    // record and that the slots keep their positions: A2 is not moved up to number 1.
    row["CP_AUTHNO2"] = "A2";
    row["CP_AUTHFD2"] = "20260101";
    row["CP_AUTHRV2"] = "0120";
    // The commas make the three assignments one statement, so all of them depend on the condition.
    // A type column that exists but is blank stays blank; only when the columns are absent does
    // the second number get type LX.
    if (typeFields) row["CP_AUTHTP1"] = "", row["CP_AUTHTP2"] = "", row["CP_AUTHTP3"] = "G1";
    h.WithPayer(1, row);
    WriteAuthorizationRecord(h.Context(), 1, 1);
    ASSERT_EQ(h.Types(), "34");
    EXPECT_EQ(h.Field("34", "type 1"), "");
    EXPECT_EQ(h.Field("34", "type 2"), typeFields ? "" : "LX");
    EXPECT_EQ(h.Field("34", "type 3"), typeFields ? "G1" : "");
    EXPECT_EQ(h.Field("34", "number 2"), "A2");
    EXPECT_EQ(h.Field("34", "from 2"), "20260101");
    // The row has no end date for this slot, and the field is then filled with zeros, not with
    // spaces.
    EXPECT_EQ(h.Field("34", "to 2"), "00000000");
    EXPECT_EQ(h.Field("34", "revenue code 2"), "0120");
    EXPECT_EQ(h.Field("34", "number 2 long"), "A2");
  }
}

}  // namespace
}  // namespace instprepare::testing
