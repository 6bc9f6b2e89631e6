// The patient and claim header records 20, 2101/2102, 2201, 25 and 26.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "libs/instprepare/patient_records.h"
#include "libs/instprepare/tests/record_harness.h"

namespace instprepare::testing {
namespace {

using prepcore::testing::BuildGoldenRecord;
using prepcore::testing::FirstFieldDifference;
using Fields = std::map<std::string, std::string>;

// A complete inpatient claim that needs no defaults in its main fields, so a test can blank or
// change one column and see the effect of that column alone. C_EAMTDUE is above zero for the same
// reason: a zero amount makes the UB-92 record look at the payers' amount. The hours are
// deliberately uneven, "7" and "1430", to exercise both the padding and the cutting of an hour.
FieldMap claimRow() {
  return {{"C_PATLNAME", "DOE"},      {"C_PATFNAME", "JOHN"},     {"C_PATINIT", "Q"},
          {"C_PATSEX", "M"},          {"C_PATDOB", "19500101"},   {"C_PATMSTAT", "M"},
          {"C_ADMTYPE", "1"},         {"C_ADMSRCE", "7"},         {"C_PATADDR1", "5 ELM ST"},
          {"C_PATCITY", "TAMPA"},     {"C_PATSTATE", "FL"},       {"C_PATZIP", "33602"},
          {"C_ADMDATE", "20260201"},  {"C_ADMHOUR", "7"},         {"C_SERVFROM", "20260201"},
          {"C_SERVTHRU", "20260205"}, {"C_PATSTAT", "01"},        {"C_DISHOUR", "1430"},
          {"C_PAYREC", "0"},          {"C_EAMTDUE", "100.00"},    {"C_MEDREC", "MR1"},
          {"C_DRG", "123"},           {"C_COBIND", "Y"},          {"C_FACTP", ""},
          {"C_FACID", ""},            {"C_PATCNTRY", "US"},       {"C_EPREFIND", ""},
          {"C_ACCSTATE", "GA"},       {"C_PATGEN", "JR"},         {"C_ODIAG9", ""},
          {"C_POATYPE", ""}};
}

// Puts a test's own columns over claimRow before the claim is loaded. The receiver, LOB and payers
// are left to the test, which must set them before it calls a writer.
struct PatientHarness : RecordHarness {
  explicit PatientHarness(FieldMap extra = {}) {
    FieldMap row = claimRow();
    // Assignment replaces a default or adds a new column. An empty value therefore leaves the
    // column present but blank, which is how the tests ask for a writer's default.
    for (const auto& [k, v] : extra) row[k] = v;
    Claim(row);
    // Differs from the row's 100.00 so that the record shows which amount was used: 100.00 gives
    // 0000010000 and 55.5 gives 0000005550.
    run.claim.EstimatedAmountDue = 55.5;
  }
};

// The fields of record 20 that claimRow should give in both output kinds, before a case's changes.
// Hour "7" is padded to "07", "1430" is cut to "14", and amounts are ten digits in cents, so
// 100.00 becomes 0000010000. "PCN1" is not one of claimRow's columns; it has to agree with what
// RecordHarness sets up.
Fields commonNsf() {
  return {{"record ID", "20"},        {"patient control number", "PCN1"}, {"last name", "DOE"},
          {"first name", "JOHN"},     {"initial", "Q"},                   {"sex", "M"},
          {"birth date", "19500101"}, {"marital status", "M"},            {"admission type", "1"},
          {"admission source", "7"},  {"address 1", "5 ELM ST"},          {"city", "TAMPA"},
          {"state", "FL"},            {"zip", "33602"},                   {"admission date", "20260201"},
          {"admission hour", "07"},   {"from", "20260201"},               {"through", "20260205"},
          {"patient status", "01"},   {"discharge hour", "14"},           {"paid", "0000000000"},
          {"estimated amount due", "0000010000"}, {"medical record", "MR1"}};
}

// Fields expected in ANSI output in addition to commonNsf. The long hours keep the minutes when
// the claim has them: "1430" stays whole here while the short field holds "14". An hour without
// minutes, "7", is "07" in both.
Fields commonAnsi() {
  return {{"DRG long", "123"},        {"inpatient", "I"},               {"prior authorization scope", "P"},
          {"new transaction", "N"},   {"COB indicator", "Y"},           {"medical record long", "MR1"},
          {"admission hour long", "07"}, {"discharge hour long", "1430"}};
}

// Compares the whole record 20 with one built from the expected fields, so a wrong value in a
// field that no case mentions fails too.
TEST(PatientRecord, GoldenRecordsInBothOutputKinds) {
  struct Golden {
    const char* code;
    const char* lob;
    FieldMap row;
    // The nsf changes apply to both output kinds; the ansi changes are laid over them for ANSI
    // alone. A default that UB-92 has and ANSI lacks therefore needs an entry in each.
    Fields nsf, ansi;
  };
  // The second row shows the layering: a blank admission type becomes "9" in UB-92, and the ansi
  // entry sets it back to blank, while DRG "123" holds for both. In the 80881 row the ansi part is
  // empty, so the default source "9" is expected in both kinds.
  const std::vector<Golden> cases{
      {"12345", "MCA", {}, {}, {}},
      {"12345", "COM", {{"C_ADMTYPE", ""}}, {{"admission type", "9"}, {"DRG", "123"}}, {{"admission type", ""}}},
      {"00400", "MCA", {{"C_ADMHOUR", ""}}, {{"admission hour", "00"}}, {{"admission hour", ""}, {"admission hour long", ""}}},
      {"80881", "MCA", {{"C_ADMSRCE", ""}}, {{"admission source", "9"}}, {}},
      {"12345", "MCA", {{"C_PATSTAT", ""}}, {{"patient status", "00"}}, {{"patient status", ""}}},
  };
  for (const Golden& g : cases) {
    for (bool ansi : {false, true}) {
      SCOPED_TRACE(std::string(g.code) + " " + g.lob + (ansi ? " ANSI" : " UB-92"));
      PatientHarness h(g.row);
      h.Receiver(g.code, ansi);
      h.run.claim.Lob = g.lob;
      WritePatientRecord(h.Context());
      Fields expected = commonNsf();
      for (const auto& [k, v] : g.nsf) expected[k] = v;
      // Order matters: the common ANSI fields go in first, then the case's own. Reversed,
      // commonAnsi would put "07" back into the long admission hour that the 00400 row expects
      // blank.
      if (ansi) {
        for (const auto& [k, v] : commonAnsi()) expected[k] = v;
        for (const auto& [k, v] : g.ansi) expected[k] = v;
      }
      const RecordLayout& layout = LayoutOf("20", h.Kind());
      // An empty result means that no field differs. The layout is looked up by output kind, and
      // the same one serves to build the golden record and to compare.
      EXPECT_EQ(FirstFieldDifference(layout, BuildGoldenRecord(layout, expected), h.Record("20")), "");
      EXPECT_EQ(h.run.m.Claim.Groups[kCount20s], 1);
      // Record 20 is the one that counts the claim in the batch, so writing it twice for a claim
      // would upset the batch total as well as the claim's group count.
      EXPECT_EQ(h.run.m.Batch.Claims, 1);
    }
  }
}

// Checks the derived fields one at a time. The T8 rows mark out the types of bill that have their
// own defaults: 81A, 82C and 82E get them, while 82F, 83A, the short "81" and the longer "81AX" do
// not, so neither a prefix match nor a plain string range will do. The defaults are status "30"
// and admission source "1".
TEST(PatientRecord, EstimatedAmountHoursAndStatus) {
  struct Case {
    const char* name;
    bool ansi;
    // Hour 99 depends on the output kind: UB-92 writes "99", ANSI leaves both the short and the
    // long field blank, and "9930" is blanked too. A value that is not a number, such as "7A",
    // gives a blank and not "00".
    FieldMap row;
    std::string lob, tob;
    Fields expected;
  } cases[] = {
      {"a zero amount due takes the payers' in UB-92", false, {{"C_EAMTDUE", "0"}}, "MCA", "111",
       {{"estimated amount due", "0000005550"}}},
      {"but not in ANSI", true, {{"C_EAMTDUE", "0"}}, "MCA", "111", {{"estimated amount due", "0000000000"}}},
      {"hour 1430", true, {{"C_ADMHOUR", "1430"}}, "MCA", "111",
       {{"admission hour", "14"}, {"admission hour long", "1430"}}},
      {"hour 99 in ANSI", true, {{"C_ADMHOUR", "99"}, {"C_DISHOUR", "9930"}}, "MCA", "111",
       {{"admission hour", ""}, {"admission hour long", ""}, {"discharge hour long", ""}}},
      {"hour 99 in UB-92", false, {{"C_ADMHOUR", "99"}}, "MCA", "111", {{"admission hour", "99"}}},
      {"not a number", false, {{"C_ADMHOUR", "7A"}}, "MCA", "111", {{"admission hour", ""}}},
      {"status of a type of bill of T8 in ANSI", true, {{"C_PATSTAT", ""}}, "MCA", "81A", {{"patient status", "30"}}},
      {"admission source of T8", false, {{"C_ADMSRCE", ""}}, "MCA", "82C", {{"admission source", "1"}}},
      {"82E is the last of T8", false, {{"C_ADMSRCE", ""}}, "MCA", "82E", {{"admission source", "1"}}},
      {"82F is not T8", false, {{"C_ADMSRCE", ""}}, "MCA", "82F", {{"admission source", ""}}},
      {"83A is not T8", false, {{"C_ADMSRCE", ""}}, "MCA", "83A", {{"admission source", ""}}},
      {"nor is a part of one", false, {{"C_ADMSRCE", ""}}, "MCA", "81", {{"admission source", ""}}},
      {"nor 81A with more", true, {{"C_PATSTAT", ""}}, "MCA", "81AX", {{"patient status", ""}}},
      {"outpatient", true, {}, "MCA", "131", {{"inpatient", "O"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatientHarness h(c.row);
    h.Receiver("12345", c.ansi);
    h.run.claim.Lob = c.lob;
    h.run.claim.TypeOfBill = c.tob;
    // The type of bill is assigned directly to the claim, so its use is set beside it by hand for
    // the one outpatient row, which expects "O" where the others would have "I".
    if (c.tob == "131") h.run.claim.TobUse = "OP";
    WritePatientRecord(h.Context());
    for (const auto& [field, value] : c.expected) EXPECT_EQ(h.Field("20", field), value) << field;
  }
}

// A contract comes from one of two sources. The provider's local flags give type "09" with no
// code; a payer's prior authorization gives "09" together with its number as the code. Which
// source counts, and which authorization types are accepted, depends on the receiver, the LOB and
// the payer.
TEST(PatientRecord, ContractsOfTheReceivers) {
  struct Case {
    const char* code;
    const char* runCode;
    const char* lob;
    const char* payer;
    // The second authorization is tried before the third: with CN1 in both, "C2" wins. The third
    // is used when the second has another type (XX gives "C3") or no number (IMS with a blank
    // gives "A3"). IMS counts for the 00320 and 00190 rows but not for 12345, where it leaves both
    // fields blank.
    std::string local1, local2, type2, auth2, type3, auth3;
    const char* contractType;
    const char* contractCode;
  } cases[] = {
      {"00451", "12345", "TRI", "P", "Y", "", "", "", "", "", "09", ""},
      {"00451", "53589", "TRI", "P", "Y", "N", "", "", "", "", "09", ""},
      {"00451", "53589", "TRI", "P", "N", "N", "", "", "", "", "", ""},
      {"00451", "53589", "TRI", "P", "", "Y", "", "", "", "", "09", ""},
      {"00451", "12345", "VA", "P", "Y", "", "", "", "", "", "09", ""},
      {"00140", "12345", "TRI", "P", "Y", "", "", "", "", "", "09", ""},
      {"00140", "12345", "VA", "P", "Y", "", "", "", "", "", "", ""},
      {"00320", "12345", "MCD", "18049X", "", "", "IMS", "A2", "", "", "09", "A2"},
      {"00320", "12345", "MCD", "18049X", "", "", "IMS", "", "IMS", "A3", "09", "A3"},
      {"00190", "12345", "MCD", "IACD", "", "", "", "", "IMS", "A3", "09", "A3"},
      {"12345", "12345", "MCA", "P", "", "", "CN1", "C2", "CN1", "C3", "09", "C2"},
      {"12345", "12345", "MCA", "P", "", "", "XX", "C2", "CN1", "C3", "09", "C3"},
      {"12345", "12345", "MCA", "P", "", "", "IMS", "C2", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.lob + " " + c.type2 + c.type3);
    PatientHarness h;
    h.Receiver(c.code, true);
    // Set apart from the receiver's code because 00451 also looks at the run's intermediary: under
    // 53589 a "Y" in P_LOCAL2 is enough even when P_LOCAL1 is blank.
    h.run.RunIntermediary = c.runCode;
    h.run.claim.Lob = c.lob;
    h.run.claim.Payer = c.payer;
    h.run.claim.BillingProviderInfo.P_LOCAL1 = c.local1;
    h.run.claim.BillingProviderInfo.P_LOCAL2 = c.local2;
    // A reference, so the assignments below change the claim that the writer reads and not a copy.
    TPreparePayerInfo& pi = h.run.claim.PayerInfo;
    pi.CP_TRAUTP2 = c.type2;
    pi.CP_TRAUTH2 = c.auth2;
    pi.CP_TRAUTP3 = c.type3;
    pi.CP_TRAUTH3 = c.auth3;
    WritePatientRecord(h.Context());
    EXPECT_EQ(h.Field("20", "contract type"), c.contractType);
    EXPECT_EQ(h.Field("20", "contract code"), c.contractCode);
  }
}

// The facility's secondary ID is dropped or kept by several rules, while its tax ID is expected to
// stay in every row. FAC9 and its qualifier go together: when one is blank, so is the other.
TEST(PatientRecord, ServiceFacilityIdAndTaxId) {
  // A number with a correct check digit. The "123" row shows that an invalid one is treated as
  // none: the ID survives a mask that applies with an NPI, and the NPI field itself stays blank.
  const char* kNpi = "1234567893";
  struct Case {
    const char* name;
    const char* code;
    bool withNpi, withoutNpi, allPayers;
    std::string npi, qualifier, taxType;
    // The handling list overrides the general rule in both directions: "1C+#" keeps a qualifier
    // that would be dropped, and "0B-#" drops one that would be kept.
    std::string handling;
    const char* id;
    const char* idQualifier;
    const char* taxId;
  } cases[] = {
      {"no rule", "12345", false, false, false, kNpi, "1C", "24", "", "FAC9", "1C", "591111111"},
      {"legacy qualifier with an NPI", "12345", true, false, false, kNpi, "1C", "24", "", "", "", "591111111"},
      {"the submission payer's own qualifier", "12345", true, false, false, kNpi, "1A", "24", "", "FAC9", "1A",
       "591111111"},
      {"every payer's qualifier", "12345", true, false, true, kNpi, "1A", "24", "", "", "", "591111111"},
      {"kept by the handling list", "12345", true, false, false, kNpi, "1C", "24", "1C+#", "FAC9", "1C", "591111111"},
      {"dropped by the handling list", "12345", true, false, false, kNpi, "0B", "24", "0B-#", "", "", "591111111"},
      {"an invalid NPI is none", "12345", true, false, false, "123", "1C", "24", "", "FAC9", "1C", "591111111"},
      {"without an NPI", "12345", false, true, false, "", "1C", "24", "", "", "", "591111111"},
      {"00370 N5", "00370", true, false, false, kNpi, "N5", "24", "", "", "", "591111111"},
      {"AVCMN makes G2", "AVCMN", false, false, false, kNpi, "1B", "24", "", "FAC9", "G2", "591111111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatientHarness h({{"C_FACTP", "77"}, {"C_FACNAME", "CLINIC"}, {"C_FACID", "FAC9"}, {"C_FACIDTP", c.qualifier},
                      {"C_FACTAXID", "591111111"}, {"C_FACTAXTP", c.taxType}, {"C_FACNPI", c.npi}});
    h.Receiver(c.code, true);
    // Below 5010, so that only the payers' qualifiers count as legacy.
    h.run.m.CurrentSubmitter.AnsiVersionOrdinal = 1;
    h.Payer(1, {{"CP_PAYLOB", "MCA"}});
    h.Payer(2, {{"CP_PAYLOB", "BC"}});
    // Payer 1, with LOB MCA, is the submission payer, so 1C is dropped and 1A is kept. The option
    // on the next line widens the rule to the claim's other payers; the BC payer then counts, and
    // 1A is dropped as well.
    h.run.claim.SubmissionPayerSeq = 1;
    h.run.options.Set("Ansi_Suppress_Legacy_For_All_Claim_Payers", c.allPayers);
    prepcore::NpiReportingSwitches s;
    s.SecondaryMaskWithNpi = c.withNpi;
    s.SecondaryMaskWithoutNpi = c.withoutNpi;
    s.LegacyIdHandling = c.handling;
    // The control is built from the finished switches and has to be on the run before the writer
    // is called; a switch changed in s afterwards is not meant to take effect.
    h.run.m.Npi = prepcore::MandatedNpiControl(nullptr, s, 0);
    WritePatientRecord(h.Context());
    EXPECT_EQ(h.Field("20", "facility ID"), c.id);
    EXPECT_EQ(h.Field("20", "facility qualifier"), c.idQualifier);
    EXPECT_EQ(h.Field("20", "facility tax ID"), c.taxId);
    // Length is enough to tell the cases apart here, as the table uses just the full NPI, "123"
    // and an empty string.
    EXPECT_EQ(h.Field("20", "facility NPI"), c.npi.size() == 10 ? c.npi : "");
  }
}

// Two employers share a record: payers 1 and 2 fill the blocks of 2101, and payer 3 takes the
// first block of 2102. The later blocks check what creates a record and which receivers get none.
TEST(EmployerRecords, BlocksOfThePayersAndTheReceiversWithout) {
  const auto employer = [](const char* name, const char* status) {
    return FieldMap{{"CP_ENAME", name}, {"CP_EMPSTAT", status}, {"CP_EADDR", "1 WORK RD"}, {"CP_ECITY", "TAMPA"},
                    {"CP_ESTATE", "FL"}, {"CP_EZIP", "33603"}};
  };
  {
    SCOPED_TRACE("three employers");
    PatientHarness h;
    h.Payer(1, employer("ACME", "1"));
    h.Payer(2, employer("BETA", ""));
    h.Payer(3, employer("GAMMA", "2"));
    WriteEmployerRecords(h.Context());
    // An ASSERT, because the checks below index the records directly and would read past the end
    // if one were missing.
    ASSERT_EQ(h.Types(), "2101 2102");
    EXPECT_EQ(h.Field(h.records[0], "2101", "employer name 1"), "ACME");
    // The address is one field made of fixed columns: 18 for the street, 15 for the city, 2 for
    // the state, then the zip. A short street or city is padded so that what follows stays in
    // place.
    EXPECT_EQ(h.Field(h.records[0], "2101", "employer address 1"), "1 WORK RD         TAMPA          FL33603");
    EXPECT_EQ(h.Field(h.records[0], "2101", "employment status 2"), "9");
    EXPECT_EQ(h.Field(h.records[1], "2102", "employer name 1"), "GAMMA");
    EXPECT_EQ(h.Field(h.records[1], "2102", "employer name 2"), "");
    // An unused block is not simply blank: its status is "9", the same as for a named employer
    // without a status, and its zero field is still filled.
    EXPECT_EQ(h.Field(h.records[1], "2102", "employment status 2"), "9");
    EXPECT_EQ(h.Field(h.records[1], "2102", "zeros 2"), "00");
    // The employer records count in the same group as record 20, so two of them give 2 here
    // although no 20 was written.
    EXPECT_EQ(h.run.m.Claim.Groups[kCount20s], 2);
  }
  {
    SCOPED_TRACE("a status alone, without the address fields");
    PatientHarness h;
    // A status by itself is enough for a record, and columns missing from the payer's row must
    // read as blank and not fail.
    h.Payer(1, {{"CP_EMPSTAT", "1"}});
    WriteEmployerRecords(h.Context());
    ASSERT_EQ(h.Types(), "2101");
    EXPECT_EQ(h.Field(h.records[0], "2101", "employer name 1"), "");
    EXPECT_EQ(h.Field(h.records[0], "2101", "employment status 1"), "1");
  }
  // The exceptions depend on more than the receiver: 00090 skips COM but not MCA, 12345 skips MEA,
  // and 00400 skips MCA in UB-92 yet writes it in ANSI.
  struct Case {
    const char* code;
    const char* lob;
    bool ansi;
    const char* types;
  } cases[] = {{"00180", "MCA", false, ""}, {"00400", "MCA", false, ""},  {"00090", "COM", false, ""},
               {"00090", "MCA", false, "2101"}, {"12345", "MEA", false, ""}, {"00400", "MCA", true, "2101"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.lob);
    PatientHarness h;
    h.Receiver(c.code, c.ansi);
    h.run.claim.Lob = c.lob;
    h.Payer(1, employer("ACME", "1"));
    WriteEmployerRecords(h.Context());
    EXPECT_EQ(h.Types(), c.types);
  }
}

// Covers when a 2201 is written and where its text goes. In UB-92, 12345 needs a state or form
// locator text, whereas ANSI writes the record even when it is empty. FL11 without line ends runs
// on from its first part to its second, 12 letters and then 13; FL56 does not, and loses what
// follows its thirteenth letter.
TEST(StateFormLocatorRecord, ByReceiverList) {
  struct Case {
    const char* code;
    const char* lob;
    bool ansi;
    char frequency;
    FieldMap row;
    // For some receivers the ICN takes the second part of FL11 on an adjustment. 00180 with
    // frequency 7 writes "ICN77" there and drops the claim's own "X"; with MCD and frequency 1 the
    // "X" stays. 00140 writes no record without an ICN, and 00400 in UB-92 writes none at
    // frequency 1 even when the claim has a state.
    std::string icn;
    bool written;
    Fields expected;
  } cases[] = {
      {"12345", "MCA", false, '1', {}, "", false, {}},
      {"12345", "MCA", false, '1', {{"C_STATECD", "GA"}}, "", true, {{"state", "GA"}}},
      {"12345", "MCA", false, '1', {{"C_FL11", "ABCDEFGHIJKLMNOPQRSTUVWXY"}}, "", true,
       {{"state", "FL"}, {"FL11 1", "ABCDEFGHIJKL"}, {"FL11 2", "MNOPQRSTUVWXY"}}},
      {"12345", "MCA", true, '1', {}, "", true, {{"state", ""}}},
      {"00180", "MCA", false, '7', {{"C_FL11", "X"}}, "ICN77", true, {{"state", "MD"}, {"FL11 1", ""}, {"FL11 2", "ICN77"}}},
      {"00180", "MCD", false, '1', {{"C_FL11", "X"}}, "ICN77", true, {{"state", "MD"}, {"FL11 1", "X"}}},
      {"00180", "MCA", false, '1', {}, "", false, {}},
      {"00140", "MCA", false, '7', {{"C_STATECD", ""}}, "ICN77", true, {{"state", "FL"}, {"FL11 2", "ICN77"}}},
      {"00140", "COM", false, '7', {}, "ICN77", false, {}},
      {"00140", "MCA", false, '7', {}, "", false, {}},
      {"00400", "MCA", false, '1', {{"C_STATECD", "TX"}}, "ICN77", false, {}},
      {"00400", "MCA", false, '8', {}, "ICN77", true, {{"state", "TX"}, {"FL11 2", "ICN77"}}},
      {"00400", "MCA", true, '8', {{"C_FL11", "X"}}, "ICN77", true, {{"state", "TX"}, {"FL11 1", "X"}}},
      // The form locators' lines end at CR LF (a longer line is cut at its
      // width), each in its own place.
      {"12345",
       "MCA",
       false,
       '1',
       {{"C_FL2", "FIRST\r\nSECOND"}, {"C_FL56", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nNEXT"}, {"C_FL78", "A\r\nBCDE"}},
       "",
       true,
       {{"FL2 1", "FIRST"},
        {"FL2 2", "SECOND"},
        {"FL11 1", ""},
        {"FL56 1", "ABCDEFGHIJKLM"},
        {"FL56 2", "NEXT"},
        {"FL56 3", ""},
        {"FL78 1", "A"},
        {"FL78 2", "BCD"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.lob + " " + c.frequency + (c.ansi ? " ANSI" : ""));
    PatientHarness h(c.row);
    h.Receiver(c.code, c.ansi);
    h.run.claim.Lob = c.lob;
    h.run.claim.BillFrequency = std::string(1, c.frequency);
    h.run.claim.PrimaryIcnDcn = c.icn;
    WriteStateFormLocatorRecord(h.Context());
    ASSERT_EQ(h.Types(), c.written ? "2201" : "");
    // Rows that expect no record have no expected fields, so the loop does not ask for a 2201 that
    // is not there.
    for (const auto& [field, value] : c.expected) EXPECT_EQ(h.Field("2201", field), value) << field;
  }
}

// Record 25 exists in ANSI output alone, so the first call must leave nothing. The same harness
// then switches to ANSI and keeps its claim and options through the steps, which makes each step
// depend on those before it.
TEST(PatientNameRecord, LongNamesAndTheForceFlags) {
  PatientHarness h;
  h.Receiver("12345", false);
  WritePatientNameRecord(h.Context());
  EXPECT_EQ(h.Types(), "");
  h.Receiver("12345", true);
  h.run.claim.TypeOfBill = "851";
  h.run.options.SetText("Ansi_Force_Line_Referring_Provider_List", "|MCA||");
  WritePatientNameRecord(h.Context());
  EXPECT_EQ(h.Field("25", "last name"), "DOE");
  EXPECT_EQ(h.Field("25", "generation"), "JR");
  EXPECT_EQ(h.Field("25", "accident state"), "GA");
  // The last flag answers to the line referring provider list. The first is already "Y" for this
  // MCA claim with no rendering provider list set, as the first step confirms once the referring
  // list is emptied.
  EXPECT_EQ(h.Field("25", "force flags"), "YNNNNNY");
  EXPECT_EQ(h.records[0].size(), 303u);
  // The flags follow the lists, the LOB and the payer from claim to claim.
  struct Step {
    const char* list;
    const char* text;
    const char* lob;
    const char* flags;
  } steps[] = {{"Ansi_Force_Line_Referring_Provider_List", "", "MCA", "YNNNNNN"},
               {"Ansi_Force_Claim_Service_Facility_List", "|MCA||", "MCA", "YYNNNNN"},
               {nullptr, nullptr, "COM", "NNNNNNN"},
               {"Ansi_Force_Claim_Rendering_Provider_List", "|COM||", "COM", "YNNNNNN"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.flags);
    // A null list changes the LOB and nothing else. The facility list still names MCA in that
    // step, so going to COM must turn the second flag back to "N"; a result remembered from the
    // previous claim would fail here.
    if (step.list != nullptr) h.run.options.SetText(step.list, step.text);
    h.run.claim.Lob = step.lob;
    // Removes the previous step's record, so that the flags read below are those just written.
    h.records.clear();
    WritePatientNameRecord(h.Context());
    EXPECT_EQ(h.Field("25", "force flags"), step.flags);
  }
}

// The text is "POA", one indicator per diagnosis, a closing "Z" or the claim's POA type, and then
// the first E code's indicator if it is reported. The indicator is the eighth character of a
// diagnosis, after a code padded to seven. "4019   Y", "25000" and "4280   N" give Y, 1 and N,
// hence "POAY1NZ". With no indicator at all the text is empty, even if a POA type is set.
TEST(PresentOnAdmissionText, FromTheDiagnoses) {
  struct Case {
    const char* name;
    FieldMap row;
    std::string code;
    bool firstECode;
    const char* text;
  } cases[] = {
      {"codes without indicators", {{"C_PDIAG", "4019"}, {"C_ODIAG1", "25000"}, {"C_POATYPE", "X"}}, "12345", false,
       ""},
      {"indicators, blanks as 1", {{"C_PDIAG", "4019   Y"}, {"C_ODIAG1", "25000"}, {"C_ODIAG2", "4280   N"}}, "12345",
       false, "POAY1NZ"},
      {"the POA type", {{"C_PDIAG", "4019   W"}, {"C_POATYPE", "X"}}, "12345", false, "POAWX"},
      {"the first E code", {{"C_PDIAG", "4019   Y"}, {"C_ECODE", "E8889  U"}}, "12345", true, "POAYZU"},
      {"the first E code of L4", {{"C_PDIAG", "4019   Y"}, {"C_ECODE", "E8889"}}, "00680", false, "POAYZ1"},
      {"no E code otherwise", {{"C_PDIAG", "4019   Y"}, {"C_ECODE", "E8889  U"}}, "12345", false, "POAYZ"},
      {"the ninth and later diagnoses when present",
       {{"C_PDIAG", "4019   Y"}, {"C_ODIAG9", "V4581  N"}, {"C_ODIAG18", "V1582  Y"}}, "12345", false, "POAYNYZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The plain harness is used, so claimRow's blank C_ODIAG9 and C_POATYPE are not laid under the
    // case's columns. Diagnoses that are absent leave no gap: with just the ninth and eighteenth
    // after the principal one, the indicators are Y, N, Y.
    RecordHarness h;
    h.Claim(c.row);
    h.Receiver(c.code, true);
    h.run.options.Set("Report_Present_On_Admission_For_First_E_Code", c.firstECode);
    EXPECT_EQ(BuildPoaText(h.Context()), c.text);
  }
}

// The rows are out of order on purpose. Notes must come out by number, the second row with an
// equal key must be dropped in favour of the first, and the K3 row goes ahead of the NTE rows
// although its number is 3.
TEST(SupplementalInfoRecords, KeyOrderPoaNotesAndAttachmentControl) {
  const std::vector<TRecrnInfoRecord> rows{
      {"NKC", 2, "NTE", "", "", "", "ADD", "SECOND NOTE", ""},
      {"NKC", 1, "NTE", "", "", "", "ADD", "FIRST NOTE", ""},
      {"NKC", 1, "NTE", "", "", "", "ADD", "SAME KEY", ""},
      {"PKC", 1, "PWK", "OZ", "AA", "AC", "", "CONTROL", "MORE"},
      {"NKC", 3, "K3 ", "", "", "", "K3", "POAYZ", ""},
  };
  struct Case {
    const char* name;
    int version;
    // With K3 on and a POA note already among the rows, the diagnoses would give the same "POAYZ";
    // the expected list has it once, so the writer must not add a second note.
    bool k3;
    bool forceAttachment;
    std::vector<std::string> segments;  // segment + first text of each record
  } cases[] = {
      {"5010: the POA note goes, the PWK loses its control number", 4, false, false,
       {"NTE|FIRST NOTE", "NTE|SECOND NOTE", "PWK|"}},
      {"5010 with the control number forced", 4, false, true, {"NTE|FIRST NOTE", "NTE|SECOND NOTE", "PWK|CONTROL"}},
      {"below 5010 with K3 and a note present", 1, true, false,
       {"K3 |POAYZ", "NTE|FIRST NOTE", "NTE|SECOND NOTE", "PWK|CONTROL"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordHarness h;
    h.Claim({{"C_PDIAG", "4019   Y"}});
    h.Receiver("12345", true);
    h.run.m.CurrentSubmitter.AnsiVersionOrdinal = c.version;
    h.run.options.Set("Report_Present_On_Admission_In_File_Info_Segment_K3", c.k3);
    if (c.forceAttachment) h.run.options.SetText("Ansi_Force_Claim_Attachment_Control_Number_List", "|MCA||");
    // The rows count only while the table is open; the last block checks that filled rows in a
    // closed table give nothing.
    h.recrnOpen = true;
    h.recrn = rows;
    WriteSupplementalInfoRecords(h.Context());
    std::vector<std::string> got;
    // The field comes back without its trailing blank, so a two-letter segment gets one added to
    // match the "K3 " of the expected list.
    for (const std::string& r : h.records)
      got.push_back(h.Field(r, "26", "segment") + (h.Field(r, "26", "segment").size() < 3 ? " " : "") + "|" +
                    h.Field(r, "26", "text 1"));
    EXPECT_EQ(got, c.segments);
    if (!h.records.empty()) {
      EXPECT_EQ(h.Field(h.records[0], "26", "line"), "01");
      EXPECT_EQ(h.records[0].size(), 196u);
    }
    // Records 26 are left out of the claim's record count, so adding notes to a claim must not
    // change it.
    EXPECT_EQ(h.run.m.Claim.Records, 0);
  }
  {
    SCOPED_TRACE("below 5010 the POA text becomes a K3 note");
    RecordHarness h;
    h.Claim({{"C_PDIAG", "4019   Y"}});
    h.Receiver("12345", true);
    h.run.m.CurrentSubmitter.AnsiVersionOrdinal = 1;
    h.run.options.Set("Report_Present_On_Admission_In_File_Info_Segment_K3", true);
    // The table is open but has no rows, so the one record expected can come only from the claim's
    // diagnoses.
    h.recrnOpen = true;
    WriteSupplementalInfoRecords(h.Context());
    ASSERT_EQ(h.Types(), "26");
    EXPECT_EQ(h.Field("26", "segment"), "K3");
    EXPECT_EQ(h.Field("26", "note type"), "K3");
    EXPECT_EQ(h.Field("26", "text 1"), "POAYZ");
  }
  {
    SCOPED_TRACE("no table, or UB-92 output: nothing");
    // Each half fails a different condition: first ANSI with a closed table, then an open table
    // with UB-92 output. Records pile up in the harness, so the single check at the end covers
    // both calls.
    RecordHarness h;
    h.Receiver("12345", true);
    h.recrn = rows;
    WriteSupplementalInfoRecords(h.Context());
    h.recrnOpen = true;
    h.Receiver("12345", false);
    WriteSupplementalInfoRecords(h.Context());
    EXPECT_EQ(h.Types(), "");
  }
}

}  // namespace
}  // namespace instprepare::testing

namespace instprepare::testing {
namespace {

// The records of a claim written together share the claim's facts: they
// must be those the writers give one by one, zip codes filled or not.
TEST(PatientRecords, TogetherAsEachAlone) {
  for (const bool ansi : {false, true})
    for (const bool zeroFill : {false, true}) {
      SCOPED_TRACE(std::string(ansi ? "ANSI" : "NSF") + (zeroFill ? ", zips filled" : ""));
      // Builds the same claim afresh on each call. The writers add records and raise counters in
      // the run, so the two ways of writing must not share a harness.
      const auto harness = [&] {
        auto h = std::make_unique<PatientHarness>(
            FieldMap{{"C_PATZIP", "33602"}, {"C_STATECD", "FL"}, {"C_FL2", "FORM LOCATOR TWO"}, {"C_FACTP", "X1"},
                     {"C_FACZIP", "12"}});
        h->Receiver("12345", ansi);
        h->run.options.Set("Zero_Fill_Zip_Codes", zeroFill);
        h->Payer(1, {{"CP_ENAME", "ACME"}, {"CP_EMPSTAT", "1"}, {"CP_EADDR", "1 WORK RD"}, {"CP_EZIP", "33603"}});
        h->recrnOpen = true;
        h->recrn = {{"NKC", 1, "NTE", "", "", "", "ADD", "A NOTE", ""}};
        return h;
      };
      const auto together = harness();
      WritePatientRecords(together->Context());
      const auto alone = harness();
      // The order is that of the records in the output, 20 to 26; the comparison below is by
      // position, so another order would fail even with identical records.
      for (const auto write : {WritePatientRecord, WriteEmployerRecords, WriteStateFormLocatorRecord,
                               WritePatientNameRecord, WriteSupplementalInfoRecords})
        write(alone->Context());
      EXPECT_EQ(together->Types(), ansi ? "20 2101 2201 25 26" : "20 2101 2201");
      // Compares the full text of the records, which also covers fields not checked by name, such
      // as those fed by the two-digit facility zip.
      EXPECT_EQ(together->records, alone->records);
      // Guards against both ways being wrong alike: filling adds zeros on the right up to nine
      // digits, so 33602 becomes 336020000, and without the option the zip stays as it is.
      EXPECT_EQ(together->Field("20", "zip"), zeroFill ? "336020000" : "33602");
      EXPECT_TRUE(together->Field("2101", "employer address 1").ends_with(zeroFill ? "336030000" : "33603"));
    }
}

}  // namespace
}  // namespace instprepare::testing
