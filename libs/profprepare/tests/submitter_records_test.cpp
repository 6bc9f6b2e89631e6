/*
 * Checks the records that open a submission for a receiver, in the NSF and the ANSI output kind. A
 * Section holds a complete set of plausible inputs; a test changes a few of them, has the records
 * built for a receiver code and LOB, and compares fields found by name in the record layouts.
 * Whole records are compared for five receivers, single fields for the many receiver rules.
 * Building can change the submitter and leave delimiters behind for later builds, so the tests
 * take a new Section per case, except where that carry-over is itself what they check.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "libs/prepcore/serial_numbers.h"
#include "libs/prepcore/testing/record_layout.h"
#include "libs/profprepare/professional_options.h"
#include "libs/profprepare/submitter_records.h"
#include "platform/delphi/date_time.h"

namespace profprepare {
namespace {

using prepcore::testing::BuildGoldenRecord;
using prepcore::testing::FirstFieldDifference;
using prepcore::testing::OutputKind;
using prepcore::testing::RecordLayoutOf;
using Fields = std::map<std::string, std::string>;

// The input keeps pointers to the members beside it, so a Section has to be used where it was
// made: a copy's input would still point into the original. The members pointed to are declared
// before the input and live as long as it does.
struct Section {
  prepcore::TSubmitterInfoRecord submitter;
  prepcore::PrepareOptions options{ProfessionalOptionTables()};
  prepcore::TCommInfoRecord comm;
  prepcore::PayerIdMap payerIds;
  SubmitterSectionInput in;

  Section() {
    auto& s = submitter;
    s.Found = true;
    s.SubmitterId = "SUB01";
    s.SubmissionType = "TP";
    s.Name = "ACME BILLING";
    s.Address1 = "1 MAIN ST";
    s.City = "TAMPA";
    s.State = "FL";
    s.Zip = "33601";
    s.Contact = "JOHN";
    s.Phone = "8135551212";
    s.Password = "PW";
    s.Vendor = "VEN1";
    s.VersionNational = "00200";
    s.VersionLocal = "00100";
    s.AnsiVersion = "005010X222";
    // Ordinal 2 is 5010, in step with the version text above. The builder takes both as given, so
    // a test for an older version has to set the ordinal itself.
    s.AnsiVersionOrdinal = 2;
    in.Submitter = &submitter;
    in.Options = &options;
    in.Comm = &comm;
    in.PayerIds = &payerIds;
    in.DefaultCode = "12345";
    in.Lob = "MCB";
    in.ClaimPayerId = "PAY77";
    in.Payer.PayerName = "BLUE PLAN";
    in.Payer.SourceCode = "C";
    // Longer than what is used of it: for 00640 the provider local field shows the first six
    // characters, ABC123, followed by zeros.
    in.ProviderLocal2 = "ABC123XYZ";
    // Small enough to show the zero fill: it is written as 000123, or as F00123 for receivers that
    // put an F in the first of the six places.
    in.SerialNumber = 123;
    in.RunDateTime = platform::delphi::EncodeDateTime(2026, 3, 4, 10, 20, 30, 0);
    in.ProductVersion = "4.2";
    // The first two parts make P0503, the software version of 00640 and 00900, and the 0503 at the
    // end of some authorization texts.
    in.ProgramVersion = {5, 3, 17, 42};
  }

  // Sets only the code, the LOB and the output kind; the rest of the input stays as the last call
  // or the test left it, so two builds on one Section can influence each other.
  SubmitterSectionRecords Build(std::string code, std::string lob, bool ansi) {
    in.Code = std::move(code);
    in.Lob = std::move(lob);
    in.AnsiOutput = ansi;
    return BuildSubmitterRecords(in);
  }
  // Builds the records and returns one field of the first, AA0, read at the place the layout of
  // that output kind gives it. Trailing blanks are cut, so a blank field compares equal to an
  // empty text and short values need no padding in the tables.
  std::string Field(std::string code, std::string lob, bool ansi, const std::string& name) {
    const auto built = Build(std::move(code), std::move(lob), ansi);
    const auto& layout = RecordLayoutOf("AA0", ansi ? OutputKind::Ansi : OutputKind::Nsf);
    const auto* f = layout.Find(name);
    EXPECT_NE(f, nullptr) << name;
    // An unknown field name has been reported by the line above; returning here only avoids using
    // the null pointer.
    if (!f) return "";
    const std::string text = prepcore::CleanFlatRecordText(built.Records.at(0).text());
    // Layout positions count from 1 and substr from 0, hence the minus one.
    std::string value = text.substr(static_cast<std::size_t>(f->position - 1), static_cast<std::size_t>(f->length));
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
  }
};

// The fields every receiver writes the same, NSF part.
Fields commonFields() {
  // Mostly the values of Section's constructor as they come out in the record; PROD stands because
  // the test run flag is not set, and the run start is the encoded run time as fourteen digits,
  // year down to second.
  return {{"record ID", "AA0"},        {"submitter ID", "SUB01"},   {"submission type", "TP"},
          {"name", "ACME BILLING"},    {"address 1", "1 MAIN ST"}, {"city", "TAMPA"},
          {"state", "FL"},             {"zip", "33601"},           {"contact", "JOHN"},
          {"phone", "8135551212"},     {"run start", "20260304102030"},
          {"local version", "00100"},  {"test or production", "PROD"}, {"password", "PW"},
          {"acknowledgment", "N"}};
}

Fields ansiFields() {
  // The interchange sender ID and the receiver name are what is written when nothing more specific
  // applies: the submitter ID and the payer's name. The AVAIL case replaces both.
  return {{"sender qualifier", "ZZ"},     {"receiver qualifier", "ZZ"}, {"serial", "000123"},
          {"new interchange on submitter", "N"}, {"new group on submitter", "N"},
          {"new group on provider", "N"}, {"dental interchange", "N"},  {"ANSI version", "005010X222"},
          {"interchange sender ID", "SUB01"}, {"name again", "ACME BILLING"},
          {"receiver name", "BLUE PLAN"}};
}

// The expected values of one receiver, given as differences: an entry in a later map replaces the
// same key from an earlier one, so a row lists only what is particular to it. The contact defaults
// to the submitter's phone with TE as its qualifier.
struct Golden {
  const char* code;
  const char* lob;
  Fields nsf;   // over the common fields
  Fields ansi;  // over nsf and the common ANSI fields
  std::string contact1 = "8135551212", qualifier1 = "TE";
};

TEST(SubmitterRecords, GoldenRecordsOfEachReceiverInBothOutputKinds) {
  // Twelve characters with the blanks in front. They belong to the expected value, so 00640 has
  // its vendor at the right end of the field.
  const std::string aVendor = std::string(8, ' ') + "7042";
  // 12345 shows the plain path with the payer's own ID. The others each add receiver rules: 00803
  // an F serial, 00640 its own vendor, software version and provider local, 00900 the receiver ID
  // MIXED, and AVAIL fixed interchange IDs and delimiters.
  const std::vector<Golden> cases{
      {"12345", "MCB",
       {{"submission serial", "000123"}, {"receiver ID", "PAY77"}, {"receiver type", "C"},
        {"national version", "00200"}, {"software version", "4.2"}, {"vendor", "VEN1"}},
       {{"national version", "00301"}, {"intermediary code", "12345"}, {"ANSI payer ID", "PAY77"},
        {"interchange receiver ID", "PAY77"}, {"receiver ID again", "PAY77"}}},
      {"00803", "COM",
       {{"submission serial", "F00123"}, {"receiver ID", "PAY77"}, {"receiver type", "C"},
        {"national version", "00200"}, {"software version", "4.2"}, {"vendor", "VEN1"}},
       {{"national version", "00301"}, {"intermediary code", "00803"}, {"ANSI payer ID", "PAY77"},
        {"interchange receiver ID", "PAY77"}, {"receiver ID again", "PAY77"}}},
      {"00640", "COM",
       {{"submission serial", "000123"}, {"receiver ID", "PAY77"}, {"receiver type", "C"},
        {"national version", "00200"}, {"provider local", "ABC1230000000000"}, {"software version", "P0503"},
        {"vendor", aVendor}},
       {{"national version", "00301"}, {"intermediary code", "00640"}, {"ANSI payer ID", "PAY77"},
        {"interchange receiver ID", "PAY77"}, {"receiver ID again", "PAY77"}}},
      {"00900", "COM",
       {{"submission serial", "F00123"}, {"receiver ID", "MIXED"}, {"receiver type", "C"},
        {"national version", "00200"}, {"software version", "P0503"}, {"vendor", "VEN1"}},
       {{"receiver ID", "CMIXED"}, {"national version", "00301"}, {"intermediary code", "00900"},
        {"ANSI payer ID", "CPAY77"}, {"interchange receiver ID", "CMIXED"}, {"receiver ID again", "CMIXED"}}},
      {"AVAIL", "MCB",
       {{"submission serial", "000123"}, {"receiver ID", "030240928"}, {"receiver type", "C"},
        {"national version", "00200"}, {"software version", "4.2"}, {"vendor", "VEN1"}},
       {{"national version", "00301"}, {"receiver name", "AVAILITY"}, {"receiver qualifier", "01"},
        {"intermediary code", "AVAIL"}, {"ANSI payer ID", "PAY77"}, {"new group on submitter", "Y"},
        {"new group on provider", "Y"}, {"data element delimiter", "*"}, {"repetition delimiter", "^"},
        {"subelement delimiter", ":"}, {"segment delimiter", "~"}, {"interchange receiver ID", "030240928"},
        {"interchange sender ID", "AV09311993"}, {"ANSI acknowledgment", "1"},
        {"receiver ID again", "030240928"}}},
  };
  for (const auto& c : cases) {
    for (const bool ansi : {false, true}) {
      // A new Section for each output kind, so that nothing the NSF build changed can reach the
      // ANSI build.
      Section section;
      const auto built = section.Build(c.code, c.lob, ansi);
      // The order of filling is the order of precedence, since a later assignment wins. For 00900
      // the receiver ID is MIXED from the NSF map and then CMIXED from the ANSI map, with the
      // source code C in front.
      Fields values = commonFields();
      for (const auto& [k, v] : c.nsf) values[k] = v;
      if (ansi) {
        for (const auto& [k, v] : ansiFields()) values[k] = v;
        for (const auto& [k, v] : c.ansi) values[k] = v;
      }
      const auto& layout = RecordLayoutOf("AA0", ansi ? OutputKind::Ansi : OutputKind::Nsf);
      // ANSI output adds the two contact records AA101 and AA102 to AA0. This has to be an ASSERT,
      // because the checks below index the records by position.
      ASSERT_EQ(built.Records.size(), ansi ? 3u : 1u) << c.code;
      // An empty result means that no field differs; otherwise the text helps to find the first
      // field that does.
      EXPECT_EQ(FirstFieldDifference(layout, BuildGoldenRecord(layout, values),
                                     prepcore::CleanFlatRecordText(built.Records[0].text())),
                "")
          << c.code << (ansi ? " ANSI" : " NSF");
      if (!ansi) continue;
      const auto& contacts = RecordLayoutOf("AA101", OutputKind::Ansi);
      EXPECT_EQ(FirstFieldDifference(
                    contacts,
                    BuildGoldenRecord(contacts, {{"record ID", "AA101"}, {"contact 1", c.contact1},
                                                 {"qualifier 1", c.qualifier1}}),
                    built.Records[1].text()),
                "")
          << c.code;
      // Only the record ID is given a value here: with a single contact, the second contact record
      // is written all the same but carries nothing of its own.
      const auto& second = RecordLayoutOf("AA102", OutputKind::Ansi);
      EXPECT_EQ(FirstFieldDifference(second, BuildGoldenRecord(second, {{"record ID", "AA102"}}),
                                     built.Records[2].text()),
                "")
          << c.code;
    }
  }
}

// One rule on one field: the change to the inputs, the receiver it is built for and the value that
// must come out. A std::function lets a row take a shared lambda by name or write its own in
// place.
struct RuleCase {
  const char* code;
  const char* lob;
  bool ansi;
  std::function<void(Section&)> setUp;
  const char* field;
  const char* expected;
};

// Rows that differ in one input show where a rule ends. 00803 writes serial 000001 for MCB, while
// COM gets F00123 in the test above; payer ID 526002033 gains MCP, but 5260020331, one digit
// longer, does not; a contact equal to the submitter's name is blanked in ANSI and kept in NSF.
TEST(SubmitterRecords, ReceiverRules) {
  const auto none = [](Section&) {};
  const auto payerReceiver = [](Section& s) { s.in.Payer.ReceiverId = "RECV9"; };
  // Found has to be set along with the value, as a record that was read would have it. For 00590
  // this switch moves the interchange receiver ID from 592015694 to 030240928.
  const auto commY = [](Section& s) {
    s.comm.Found = true;
    s.comm.LocalValue1 = "Y";
  };
  // Puts the payer's source code in front of the ID: C and PAY77 give CPAY77, in the receiver ID
  // as well as in the ANSI payer ID.
  const auto prepend = [](Section& s) { s.options.Set("Prepend_Source_Code_To_Ansi_Payer_ID", true); };
  const std::vector<RuleCase> cases{
      // serial number
      {"00803", "MCB", false, none, "submission serial", "000001"},
      {"00680", "COM", false, none, "submission serial", "000001"},
      {"00900", "MCD", false, none, "submission serial", "000123"},
      // receiver ID and type
      {"12345", "MCB", false, payerReceiver, "receiver ID", "RECV9"},
      {"12345", "MCB", false, [](Section& s) { s.submitter.ReceiverId = "SUBRCV"; }, "receiver ID", "SUBRCV"},
      {"12345", "MCB", false, [](Section& s) { s.in.Payer.SourceCode = ""; }, "receiver type", "F"},
      {"00640", "BS", false, [](Section& s) { s.in.ClaimPayerId = "88850"; }, "receiver type", "Z"},
      {"00590", "MCB", true, commY, "receiver ID", "592015694"},
      {"00590", "BS", false, [](Section& s) { s.in.ClaimPayerId = "95112"; }, "receiver type", "P"},
      {"00430", "MCB", true, [](Section& s) { s.in.Payer.Local1 = "L1"; }, "receiver ID", "L1"},
      {"00430", "MCB", false, [](Section& s) { s.in.Payer.Local1 = "L1"; }, "receiver ID", "PAY77"},
      {"00680", "COM", false, none, "receiver ID", "133052274"},
      {"00870", "MCB", false, none, "receiver type", "Z"},
      {"00870", "MCB", true, none, "receiver ID", "PAY77"},
      {"00900", "MCD", false, none, "receiver ID", "86916"},
      {"00900", "MCD", false, [](Section& s) { s.in.ClaimPayerId = "MDHMO1"; }, "receiver ID", "MDHMO1"},
      {"00900", "COM", false, payerReceiver, "receiver ID", "RECV9"},
      {"00720", "MCB", true, none, "receiver ID", "107039"},
      {"00820", "MCB", false, payerReceiver, "receiver ID", "PAY77"},
      {"ABAPC", "MCB", false, none, "receiver ID", "MDOL837"},
      {"12345", "MCB", true, prepend, "receiver ID", "CPAY77"},
      {"12345", "MCB", true, [](Section& s) { s.payerIds.LoadText("PAY77|MAPPED\r\n"); }, "receiver ID",
       "MAPPED"},
      {"12345", "MCB", false,
       [](Section& s) {
         // The option cuts the ID back to its first five characters, so PAY7712345 comes out as
         // PAY77; both lines are needed, since the usual ID has nothing to cut.
         s.in.ClaimPayerId = "PAY7712345";
         s.options.Set("Trim_Payer_Id_Extensions", true);
       },
       "receiver ID", "PAY77"},
      // versions
      {"00865", "MCB", false, none, "national version", "00200"},
      {"00720", "MEB", false, none, "local version", "00104"},
      {"00720", "COM", false, none, "national version", "00103"},
      {"00590", "HMO", false, none, "local version", "00200"},
      {"00590", "MCB", false, none, "local version", "00100"},
      {"00865", "MCB", true, none, "national version", "00301"},
      // software version, receiver name and qualifiers
      {"00900", "MCB", false, none, "software version", "P0503"},
      {"12345", "MCB", true, [](Section& s) { s.submitter.ReceiverName = "OWN NAME"; }, "receiver name", "OWN NAME"},
      {"00590", "MCB", true, commY, "receiver name", "BCBSF"},
      {"00590", "MCB", true, commY, "receiver qualifier", "01"},
      {"12345", "MCB", true, [](Section& s) { s.submitter.SenderIdQualifier = "30"; }, "sender qualifier", "30"},
      // ANSI payer ID
      {"00900", "MCB", true, none, "ANSI payer ID", "CPAY77"},
      {"00760", "MCB", true, [](Section& s) { s.in.ClaimPayerId = "AIDNE01"; }, "ANSI payer ID", "NEMEDICAID"},
      {"12345", "MCB", true, prepend, "ANSI payer ID", "CPAY77"},
      {"12345", "MCB", true, [](Section& s) { s.in.ClaimPayerId = "526002033"; }, "ANSI payer ID", "526002033MCP"},
      {"12345", "MCB", true, [](Section& s) { s.in.ClaimPayerId = "5260020331"; }, "ANSI payer ID", "5260020331"},
      // envelope break flags
      {"00820", "MCB", true, [](Section& s) { s.in.DefaultCode = "00640"; }, "new group on submitter", "Y"},
      {"ABAPC", "MCB", true,
       [](Section& s) { s.options.Set("New_Ansi_ISA_Segment_On_Submitter_Break", true); },
       "new interchange on submitter", "N"},
      {"00150", "MCB", true, none, "new group on submitter", "Y"},
      {"12345", "MCB", true, [](Section& s) { s.options.Set("New_Ansi_GS_Segment_On_Provider_Break", true); },
       "new group on provider", "Y"},
      // interchange receiver ID
      {"12345", "MCB", true, [](Section& s) { s.in.Payer.InterchangeReceiverId = "ISA08"; },
       "interchange receiver ID", "ISA08"},
      {"00590", "MCB", true, none, "interchange receiver ID", "592015694"},
      {"00590", "MCB", true, commY, "interchange receiver ID", "030240928"},
      {"00820", "MCB", true, none, "interchange receiver ID", "33477"},
      {"ABAPC", "MCB", true, none, "interchange receiver ID", "MDOL837"},
      // authorization, sender, acknowledgment, control number
      {"12345", "MCB", true, [](Section& s) { s.submitter.AuthorizationInfo = "AUTH"; }, "authorization", "AUTH"},
      {"NGSDM", "MCB", true, none, "authorization", "KESTR0503"},
      {"ABCBS", "MCB", true, none, "authorization", "PBSI0503"},
      {"09102", "MCB", true, none, "authorization", "FCSO0503"},
      {"12345", "MCB", true, [](Section& s) { s.submitter.InterchangeSenderId = "SENDER"; },
       "interchange sender ID", "SENDER"},
      {"00590", "MCB", true, commY, "interchange sender ID", "AV09311993"},
      {"00951", "MCB", true, none, "ANSI acknowledgment", "1"},
      {"ABAPC", "MCB", true, none, "ANSI acknowledgment", "0"},
      {"CGSMC", "MCB", true, none, "interchange control number", "000000123"},
      {"12345", "MCB", true, [](Section& s) { s.options.Set("Ansi_Use_Serial_Number_For_ISA13", true); },
       "interchange control number", "000000123"},
      // the rest of the fixed part
      {"12345", "MCB", true, [](Section& s) { s.submitter.Contact = "ACME BILLING"; }, "contact", ""},
      {"12345", "MCB", false, [](Section& s) { s.submitter.Contact = "ACME BILLING"; }, "contact", "ACME BILLING"},
      {"12345", "MCB", false, [](Section& s) { s.submitter.Phone = "5551212"; }, "phone", "5551212000"},
      {"12345", "MCB", false, [](Section& s) { s.submitter.Phone = ""; }, "phone", ""},
      {"12345", "MCB", false, [](Section& s) { s.options.Set("Zero_Fill_Zip_Codes", true); }, "zip", "336010000"},
      {"12345", "MCB", false, [](Section& s) { s.in.TestRun = true; }, "test or production", "TEST"},
      {"12345", "MCB", true, [](Section& s) { s.in.DentalIsaMark = true; }, "dental interchange", "Y"},
  };
  for (const auto& c : cases) {
    Section section;
    // Has to run before Field, which builds the records at once. Field also sets the code, LOB and
    // output kind from the row, so a change to those three made here would be lost.
    c.setUp(section);
    EXPECT_EQ(section.Field(c.code, c.lob, c.ansi, c.field), c.expected)
        << c.code << "/" << c.lob << (c.ansi ? " ANSI " : " NSF ") << c.field;
  }
}

// The serial field has six places, so 1000000 does not fit and 0 is no serial; CheckedSerialNumber
// turns both into 1 before the builder sees them. The last check is the counterpart: a serial in
// range, 123, keeps its digits behind the F.
TEST(SubmitterRecords, OutOfRangeSerialsAreWrittenAsOne) {
  for (const int serial : {0, 1000000}) {
    Section section;
    section.in.SerialNumber = prepcore::CheckedSerialNumber(serial);
    EXPECT_EQ(section.Field("12345", "MCB", false, "submission serial"), "000001") << serial;
  }
  Section section;
  EXPECT_EQ(section.Field("00803", "COM", false, "submission serial"), "F00123");
}

TEST(SubmitterRecords, ListEDelimitersStayForTheRestOfTheRun) {
  Section section;
  // Built only for what it leaves behind, so the result is dropped. The golden record of 12345 has
  // no delimiters; the ones found below can only come from this first build on the same Section.
  section.Build("AVAIL", "MCB", true);
  EXPECT_EQ(section.Field("12345", "MCB", true, "segment delimiter"), "~");
  EXPECT_EQ(section.Field("12345", "MCB", true, "data element delimiter"), "*");
}

TEST(SubmitterRecords, HeldValuesForTheBatchAndTrailers) {
  Section section;
  const auto built = section.Build("00900", "COM", true);
  // The two held IDs are blank-filled to 16 characters, 5 + 11 and 6 + 10, while the batch
  // receiver ID is kept without padding. In ANSI output the batch takes over the receiver ID that
  // AA0 was given.
  EXPECT_EQ(built.SubmitterId, "SUB01" + std::string(11, ' '));
  EXPECT_EQ(built.ReceiverId, "CMIXED" + std::string(10, ' '));
  EXPECT_EQ(built.BatchReceiverId, "CMIXED");
  Section nsf;
  EXPECT_EQ(nsf.Build("00900", "COM", false).BatchReceiverId, "PAY77");  // the NSF override is AA0's own
}

TEST(SubmitterRecords, AvailabilityBefore5010GetsThePlaceholderAndTheVendorContact) {
  Section section;
  // Ordinal 1 is below 5010. With the phone blank as well, the first contact cannot be a number:
  // PLACEHOLDER goes out under EM and the vendor V08888 under ED as the second contact.
  section.submitter.AnsiVersionOrdinal = 1;
  section.submitter.Phone = "";
  const auto built = section.Build("AVAIL", "MCB", true);
  const auto& layout = RecordLayoutOf("AA101", OutputKind::Ansi);
  EXPECT_EQ(FirstFieldDifference(layout,
                                 BuildGoldenRecord(layout, {{"record ID", "AA101"},
                                                            {"contact 1", "PLACEHOLDER"},
                                                            {"qualifier 1", "EM"},
                                                            {"contact 2", "V08888"},
                                                            {"qualifier 2", "ED"}}),
                                 built.Records.at(1).text()),
            "");
  // The build writes the vendor back through the submitter pointer, replacing the VEN1 set by the
  // constructor, so code that reads the submitter afterwards sees the new value.
  EXPECT_EQ(section.submitter.Vendor, "V08888");
}

}  // namespace
}  // namespace profprepare
