// The claim data, service line, line attachment and trailer records of
// whole prepare runs, by receiver and output kind: tables of cases, each
// one small claim, checked field by field at the layouts' positions.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "common/text_util.h"
#include "libs/prepcore/other_payer_lists.h"
#include "libs/profprepare/professional_options.h"
#include "libs/profprepare/record_scope.h"
#include "libs/profprepare/tests/claim_records_fixture.h"

// The case tables leave their trailing members at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace profprepare::testing {
namespace {

// Expected: the field of the layout that starts at the position, trailing
// blanks ignored; "-" for a record that must not be written.
struct Expect {
  // Matched as a prefix by records(), so a short ID can cover several record types.
  std::string record;
  int position;
  std::string value;
  // Counts from 0 among the file's records of this ID in file order: 1 is the second one.
  int occurrence = 0;
};

struct Rows {
  const char* table;
  Values values;  // the claim number is added
};

// The case tables fill this by position, so the order of the members is part of their format; a
// new member belongs at the end. Empty `lines` means one plain line, and empty `options` means
// that no control file is written.
struct RecordCase {
  // Not copied: a name built at run time has to outlive the runCase() call.
  const char* name;
  std::string code;
  bool ansi = false;
  std::string lob = "MCB";
  Values header;
  std::vector<Values> lines;
  std::vector<Rows> rows;
  std::vector<Expect> expect;
  std::string options;  // prepare control file lines
};

class ClaimRecords : public ClaimRecordsSite {
 public:
  // Builds a fresh site for the case, queues its single claim 501 with PCN1, writes the extra rows
  // straight to their tables, then runs and compares. Mismatches are collected rather than ending
  // the case, so one run shows all the fields that differ.
  void runCase(const RecordCase& c) {
    SCOPED_TRACE(c.name);
    reset();
    receiver(c.code, c.ansi);
    // Written after reset(), which makes the site it goes into. Each option line has to bring its
    // own CR LF.
    if (!c.options.empty()) writeFile(data() + "BSPREP.CTL", "[PREPARE]\r\n" + c.options);
    ProcessRow row;
    row.pcn = "PCN1";
    row.claim = 501;
    row.lob = c.lob;
    // A case without lines still gets one line of the fixture's defaults, so a case about the
    // header need not mention lines.
    claim(row, c.header, c.lines.empty() ? std::vector<Values>{{}} : c.lines);
    for (const Rows& r : c.rows) {
      Values v = r.values;
      const std::string table = r.table;
      // The claim number has a different column name in these five tables. A table with yet
      // another name has to be added here, or assign() fails on the missing CLAIM field.
      const char* key = table == "BSCOB" ? "CO_CLAIM" : table == "BSLINESC" ? "LC_CLAIM" : table == "BSRECRN" ? "RE_CLAIM"
                        : table == "BSRECID"  ? "ID_CLAIM"
                        : table == "BSRECNM"  ? "NM_CLAIM"
                                              : "CLAIM";
      v.insert(v.begin(), {key, "501"});
      add(r.table, v);
    }
    run();
    for (const Expect& e : c.expect) {
      const auto all = records(e.record);
      // Looks for the ID in the whole file; position and occurrence play no part in a "-"
      // expectation.
      if (e.value == "-") {
        EXPECT_TRUE(all.empty()) << e.record << " is written";
        continue;
      }
      // A missing record fails even where the expected value is blank, so {"EAH", 23, ""} also
      // proves that EAH is written.
      if (static_cast<int>(all.size()) <= e.occurrence) {
        ADD_FAILURE() << "no " << e.record << " #" << e.occurrence;
        continue;
      }
      // Trailing blanks are cut so that the tables can give short values; leading blanks still
      // count, as the tail cases of EA0 need.
      std::string got = fieldAt(all[static_cast<std::size_t>(e.occurrence)], e.position);
      while (!got.empty() && got.back() == ' ') got.pop_back();
      EXPECT_EQ(got, e.value) << e.record << " position " << e.position;
    }
  }
};

// EA0 is checked through one rule at a time, with the receiver code, line of business and output
// kind chosen to turn that rule on or off. The receiver lists are each represented by one code
// here: 00430 for list B and 00900 for list D. The podiatry and ambulance cases also look at EA1,
// because the same attachment row feeds both records.
TEST_F(ClaimRecords, ClaimDataRecordSteps) {
  // The same five values go into all four accident cases, and C_ACCIREL alone decides whether they
  // are written. A blank result therefore shows that the prepare held the values back, not that
  // the claim had none.
  const Values accidentFields = {{"C_ACCSTATE", "NY"}, {"C_ACCHOUR", "99"}, {"C_ACCCAUSE", "E8888"},
                                 {"C_ACCDATE", "20260101"}, {"C_ACCCNTRY", "CA"}};
  // Sequence B is 0 for an identifier of the claim itself; the line identifiers in the later tests
  // carry their line number there. The cases that use this row differ only in where A12345 lands:
  // position 80, position 95 or both.
  const std::vector<Rows> referring = {
      {"BSRECID", {{"ID_TYPE", "REFC"}, {"ID_SEQB", "0"}, {"ID_SEQC", "1"}, {"ID_ID", "A12345"}, {"ID_IDTP", "1G"}}}};
  // Amounts are written in cents without a point: 12.5 becomes 0001250. A negative amount carries
  // its sign in the last digit: -3 is 300 cents, written 000000030}, where } is a negative 0. In
  // the tail from 283, the Y of C_HOMEBND stands at 283, C_CPPROV at 290 and C_IDENO at 296; for
  // list D with MCD the line count takes position 296, so two lines give 002. The 37 blanks of the
  // 00720 case put its Y at 283 + 37 = 320.
  const std::vector<RecordCase> cases = {
      {"no accident: the accident fields stay blank", "", false, "MCB", accidentFields, {}, {},
       {{"EA0", 23, "N"}, {"EA0", 24, "N"}, {"EA0", 34, ""}, {"EA0", 40, ""}, {"EA0", 42, ""}}},
      {"no accident, ANSI: country and date blank too", "", true, "MCB", accidentFields, {}, {},
       {{"EA0", 496, ""}, {"EA0", 508, ""}}},
      {"an accident: its fields, hour 99 kept for NSF", "", false, "MCB",
       [&] { Values v = accidentFields; v.push_back({"C_ACCIREL", "A"}); return v; }(), {}, {},
       {{"EA0", 24, "A"}, {"EA0", 34, "E8888"}, {"EA0", 40, "NY"}, {"EA0", 42, "99"}}},
      {"an accident, ANSI: hour 99 dropped, country and date in the extension", "", true, "MCB",
       [&] { Values v = accidentFields; v.push_back({"C_ACCIREL", "A"}); return v; }(), {}, {},
       {{"EA0", 42, ""}, {"EA0", 496, "CA"}, {"EA0", 508, "20260101"}}},
      {"00680: symptom 3 becomes 0 without a date; release date from the service date", "00680", false, "MCB",
       {{"C_SYMPTOM", "3"}, {"C_SYMDATE", "20251201"}, {"C_SERVFROM", "20260105"}}, {}, {},
       {{"EA0", 25, "0"}, {"EA0", 26, ""}, {"EA0", 46, "20260105"}}},
      {"a same-or-similar date sets the indicator", "", false, "MCB", {{"C_SAMEDATE", "20251111"}}, {}, {},
       {{"EA0", 54, "Y"}, {"EA0", 55, "20251111"}}},
      {"00591 NSF: the referring identifier moves to the second field", "00591", false, "MCB", {}, {}, referring,
       {{"EA0", 80, ""}, {"EA0", 95, "A12345"}}},
      {"00640 NSF: both referring fields", "00640", false, "MCB", {}, {}, referring,
       {{"EA0", 80, "A12345"}, {"EA0", 95, "A12345"}}},
      {"list B other LOB: second field only", "00430", false, "COM", {}, {}, referring,
       {{"EA0", 80, ""}, {"EA0", 95, "A12345"}}},
      {"list B MCB: first field", "00430", false, "MCB", {}, {}, referring,
       {{"EA0", 80, "A12345"}, {"EA0", 95, ""}}},
      {"ANSI keeps the referring identifier where it is", "00591", true, "MCB", {}, {}, referring,
       {{"EA0", 80, "A12345"}, {"EA0", 95, ""}}},
      {"5010: admission dates only with a reason", "", true, "MCB",
       {{"C_ADMIT1", "20260101"}, {"C_DISCHG1", "20260103"}}, {}, {}, {{"EA0", 155, ""}, {"EA0", 163, ""}},
       "Report_Claim_Admit_Date_On_All_Claims=NO\r\n"},
      {"5010: the admission date on all claims by option", "", true, "MCB",
       {{"C_ADMIT1", "20260101"}, {"C_DISCHG1", "20260103"}}, {}, {},
       {{"EA0", 155, "20260101"}, {"EA0", 163, "20260103"}}, "Report_Claim_Admit_Date_On_All_Claims=YES\r\n"},
      {"NSF keeps the admission dates", "", false, "MCB", {{"C_ADMIT1", "20260101"}, {"C_DISCHG1", "20260103"}},
       {}, {}, {{"EA0", 155, "20260101"}, {"EA0", 163, "20260103"}}},
      {"00720 MCD: the signature date is the run date", "00720", false, "MCD", {{"C_PRVSIGD", "20240101"}}, {},
       {}, {{"EA0", 201, "20251209"}}},
      {"list D: laboratory charges set the indicator", "00900", false, "MCB", {{"C_LABCHGS", "12.5"}}, {}, {},
       {{"EA0", 171, "Y"}, {"EA0", 172, "0001250"}}},
      {"list D without charges: N", "00900", false, "MCB", {}, {}, {}, {{"EA0", 171, "N"}}},
      {"special program R dropped for 00951 TRI", "00951", false, "TRI", {{"C_SPECPRGI", "R"}}, {}, {},
       {{"EA0", 246, ""}}},
      {"special program R kept elsewhere", "", false, "TRI", {{"C_SPECPRGI", "R"}}, {}, {}, {{"EA0", 246, "R"}}},
      {"tail: 00720 NSF MCD, employment N and accident O", "00720", false, "MCD", {{"C_ACCIREL", "O"}}, {}, {},
       {{"EA0", 283, std::string(37, ' ') + "Y"}}},
      {"tail: care plan oversight and device", "", false, "MCB",
       {{"C_HOMEBND", "Y"}, {"C_CPPROV", "CP1"}, {"C_IDENO", "DEV9"}}, {}, {},
       {{"EA0", 283, "Y      CP1   DEV9"}}},
      {"tail: list D MCD NSF carries the number of lines", "00900", false, "MCD", {{"C_CPPROV", "CP1"}},
       {{}, {}}, {}, {{"EA0", 283, " " + std::string(6, ' ') + "CP1   002"}}},
      {"ANSI extension: laboratory charges, else purchased services", "", true, "MCB", {{"C_LABCHGS", "-3"}},
       {}, {}, {{"EA0", 321, "000000030}"}}},
      {"00951 podiatry: the supervising identifier sets the indicator and the last-seen date", "00951", false,
       "MCB", {{"C_LASTSEEN", "20251101"}}, {{{"L_ATT_POD", "L"}}},
       {{"BSATTACH", {{"LINE", "1"}, {"A_PSUPRID", "P123"}, {"A_LASTSEEN", "20251215"}}}},
       {{"EA0", 249, "Y"}, {"EA0", 267, "20251215"}, {"EA1", 193, "P123"}}},
      {"00680 podiatry: only the last-seen date", "00680", false, "MCB", {}, {{{"L_ATT_POD", "L"}}},
       {{"BSATTACH", {{"LINE", "1"}, {"A_PSUPRID", "P123"}, {"A_LASTSEEN", "20251215"}}}},
       {{"EA0", 249, "N"}, {"EA0", 267, "20251215"}, {"EA1", 1, "-"}}},
      {"list B ambulance: the technician's name on EA1", "00430", false, "MCB", {}, {{{"L_ATT_AMB", "L"}}},
       {{"BSATTACH", {{"LINE", "1"}, {"A_EMTLNM", "RIDER"}, {"A_EMTFNM", "ANN"}}}},
       {{"EA1", 258, "RIDER"}, {"EA1", 278, "ANN"}}},
  };
  // Each case starts from its own reset(), so an options file written for one case does not reach
  // the next.
  for (const RecordCase& c : cases) runCase(c);
}

// In NSF a single value, here the medical record number, is enough to bring EA1 into the file. The
// two "never" cases set that same value, so the missing record comes from the receiver and line of
// business and not from an empty claim.
TEST_F(ClaimRecords, ContinuationRecordConditionAndSupervisingCompletion) {
  // The line's supervising provider: its name on the extension, its
  // identifiers in the supplemental identifier table.
  const std::vector<Rows> supervising = {
      {"BSLINESA", {{"LINE", "1"}, {"LA_SUPRLN", "SUPER"}}},
      {"BSRECID", {{"ID_TYPE", "SUPL"}, {"ID_SEQB", "1"}, {"ID_SEQC", "1"}, {"ID_ID", "1234567893"}, {"ID_IDTP", "XX"}}},
      {"BSRECID", {{"ID_TYPE", "SUPL"}, {"ID_SEQB", "1"}, {"ID_SEQC", "2"}, {"ID_ID", "A12345"}, {"ID_IDTP", "1G"}}}};
  // The ANSI case expects the identifier typed XX at 193, the one typed 1G at 208 and the last
  // name at 223. No row supplies the NA at 243: the prepare fills it in, since the extension row
  // has a last name alone.
  const std::vector<RecordCase> cases = {
      {"NSF without facility, record number, dates or supervising data: no EA1", "", false, "MCB", {}, {}, {},
       {{"EA1", 1, "-"}}},
      {"NSF with a medical record number", "", false, "MCB", {{"C_MEDRECNO", "MR77"}}, {}, {},
       {{"EA1", 144, "MR77"}}},
      {"list B COM: never", "00430", false, "COM", {{"C_MEDRECNO", "MR77"}}, {}, {}, {{"EA1", 1, "-"}}},
      {"00720 MCD: never", "00720", false, "MCD", {{"C_MEDRECNO", "MR77"}}, {}, {}, {{"EA1", 1, "-"}}},
      {"ANSI: always, with the line's supervising provider completed", "", true, "MCB", {}, {}, supervising,
       {{"EA1", 193, "1234567893"}, {"EA1", 208, "A12345"}, {"EA1", 223, "SUPER"}, {"EA1", 243, "NA"}}},
  };
  for (const RecordCase& c : cases) runCase(c);
}

// A claim with nothing but defaults, so no field value can be what brings these records in.
TEST_F(ClaimRecords, AnsiClaimRecordsAreAlwaysWritten) {
  RecordCase c{"ANSI claim", "", true, "MCB", {}, {}, {}, {{"EA1", 6, "PCN1"}, {"EAH", 23, ""}, {"EAK", 23, ""}}};
  runCase(c);
  // Lengths are without the CR LF, which records() cuts off.
  EXPECT_EQ(records("EA0").front().size(), 527u);
  EXPECT_EQ(records("EA1").front().size(), 479u);
}

// The three site settings the run reads: the two dated rule texts whole
// (longer than an ordinary read returns), and the ICD-10 switch that puts
// the claim's diagnosis version into EA0.
TEST_F(ClaimRecords, SiteSettingsAndTheIcd10SwitchInEA0) {
  // One entry is 21 to 23 characters for the first text and 22 to 24 for the second, growing with
  // the digits of the number. 150 entries make 3340 and 3490 characters.
  std::string npiRules, versionRules;
  for (int i = 0; i < 150; ++i) {
    npiRules += "|MCB|P" + std::to_string(i) + "|20070523|Y|Y|";
    versionRules += "|MCB|P" + std::to_string(i) + "|20120101|5010|";
  }
  // Guards the test itself: with a shorter text, a reader that stops at 2047 characters would pass
  // unnoticed.
  ASSERT_GT(npiRules.size(), 2047u);
  const struct Case {
    const char* name;
    std::string ini;  // "" for no settings file
    // Also selects the expected rule texts below, because the one settings file that turns the
    // switch on is the one that carries them. A new case that breaks this pairing needs its own
    // expected texts.
    bool icd10;
    const char* ea0Version;
  } cases[] = {
      {"no settings file", "", false, ""},
      {"ICD-10 support on",
       "[General]\r\nEnableIcd10CodeSupport=1\r\n[Claim]\r\nMaster1500MandateNPIControlSettings=" + npiRules +
           "\r\nMaster1500Prepare5010ControlSettings=" + versionRules + "\r\n",
       true, "0"},
      {"ICD-10 support off", "[General]\r\nEnableIcd10CodeSupport=0\r\n", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    receiver("", true);
    // The settings file goes into install(), while the prepare options go into data(). It has to
    // be there before both the direct read below and the run.
    if (!c.ini.empty()) writeFile(install() + "KESTR32.INI", c.ini);
    // Calling the reader directly shows the two long texts whole, which no output record would;
    // the run further down then shows the effect of the switch in EA0.
    const ProfessionalIniSettings settings = ReadPrepareIniSettings(install());
    EXPECT_EQ(settings.EnableIcd10, c.icd10);
    EXPECT_EQ(settings.MandateNpiControl, c.icd10 ? npiRules : "");
    EXPECT_EQ(settings.Prepare5010Control, c.icd10 ? versionRules : "");

    ProcessRow row;
    row.pcn = "PCN1";
    row.claim = 501;
    // C_DIAGVS is 0 in all three cases, so a blank version in EA0 means the switch kept it out.
    claim(row, {{"C_DIAGVS", "0"}}, {{}});
    run();
    // The next line takes the first record, so the test has to stop here when there is none.
    ASSERT_FALSE(records("EA0").empty());
    std::string version = fieldAt(records("EA0").front(), 516);
    while (!version.empty() && version.back() == ' ') version.pop_back();
    EXPECT_EQ(version, c.ea0Version);
  }
}

TEST_F(ClaimRecords, ClaimReferencesDropDuplicateKeys) {
  // The first two rows share sequences 0 and 1. The first of them wins: the PWK record shows OZ
  // and not XX. Numbering follows the written order and not the table's sequence: the NTE row has
  // sequence 2 but comes out as 01, and the PWK row as 02.
  RecordCase c{"two rows of one key give one EA6",
               "",
               true,
               "MCB",
               {},
               {},
               {{"BSRECRN", {{"RE_SEQB", "0"}, {"RE_SEQC", "1"}, {"RE_SEGID", "PWK"}, {"RE_PWRTC", "OZ"}, {"RE_PWATC", "BM"}}},
                {"BSRECRN", {{"RE_SEQB", "0"}, {"RE_SEQC", "1"}, {"RE_SEGID", "PWK"}, {"RE_PWRTC", "XX"}}},
                {"BSRECRN", {{"RE_SEQB", "0"}, {"RE_SEQC", "2"}, {"RE_SEGID", "NTE"}, {"RE_NTTYP", "ADD"}}}},
               {{"EA6", 4, "01"}, {"EA6", 23, "NTE"}, {"EA6", 4, "02", 1}, {"EA6", 26, "OZ", 1}}};
  runCase(c);
  // The expectations above would also hold with a third record behind them; the count rules that
  // out.
  EXPECT_EQ(records("EA6").size(), 2u);
}

// Which of FB0, FB1 and FB2 a line gets. An expectation at position 1 reads back the record's own
// ID and so tests presence alone.
TEST_F(ClaimRecords, ServiceLineSwitches) {
  // The case with LA_OBLIGAC also sets LA_NDCODE and still expects no FB0, while
  // LineSwitchFieldsAreEachLinesOwn expects LA_NDCODE alone to write one; keep both in view when
  // this rule changes. The 00870 case uses MEB because that line of business gets an FB2 with the
  // default receiver, so the absence is the receiver's doing.
  const std::vector<RecordCase> cases = {
      {"NSF plain line: FA0 only", "", false, "MCB", {}, {{}}, {}, {{"FB0", 1, "-"}, {"FB1", 1, "-"}, {"FB2", 1, "-"}}},
      {"NSF purchased service: FB0", "", false, "MCB", {}, {{{"L_PURSVC", "Y"}, {"L_PURSVCCH", "40"}}}, {},
       {{"FB0", 40, "0004000"}, {"FB1", 1, "-"}}},
      {"NSF extension with an allowed amount: FB0", "", false, "MCB", {}, {{}},
       {{"BSLINESA", {{"LINE", "1"}, {"LA_ALLOW", "12"}}}}, {{"FB0", 47, "0001200"}}},
      {"NSF extension with an obligated amount only: no FB0", "", false, "MCB", {}, {{}},
       {{"BSLINESA", {{"LINE", "1"}, {"LA_OBLIGAC", "12"}, {"LA_NDCODE", "123"}}}}, {{"FB0", 1, "-"}}},
      {"NSF ordering provider: FB0 and FB1", "", false, "MCB", {}, {{}},
       {{"BSLINESA", {{"LINE", "1"}, {"LA_ORDR", "ORD1"}, {"LA_ORDRLN", "ORDER"}}}},
       {{"FB0", 68, "ORD1"}, {"FB1", 73, "ORDER"}}},
      {"MEB: FB1 and FB2 with the facility's state", "", false, "MEB", {{"C_FACST", "OH"}, {"C_FACZIP", "44101"}},
       {{}}, {}, {{"FB1", 1, "FB1"}, {"FB2", 122, "OH"}, {"FB2", 124, "44101"}}},
      {"list A: FB1", "00640", false, "MCB", {}, {{}}, {}, {{"FB1", 1, "FB1"}}},
      {"ANSI: FB0, FB1 and FB2 always", "", true, "MCB", {}, {{}}, {},
       {{"FB0", 1, "FB0"}, {"FB1", 1, "FB1"}, {"FB2", 1, "FB2"}}},
      {"00870 NSF: FB2 never", "00870", false, "MEB", {}, {{}}, {}, {{"FB2", 1, "-"}}},
  };
  for (const RecordCase& c : cases) runCase(c);
}

// The FA0 rules that turn a line's input into something else. With four modifiers, AA stays, 99
// takes the second place, and BB, CC and DD move to an HA0 narrative. For type of service 07 the
// 2.6 units appear twice: as tenths, 0026, and rounded up to 0003 minutes. An L_DIAG of eight
// digits is split four and four between positions 78 and 317.
TEST_F(ClaimRecords, ServiceLineSteps) {
  // ANSI pointers take two columns each: "1,10,2," becomes "1 102", and without commas each
  // character is one pointer. Charges go out in cents in a nine-wide and a seven-wide field, the
  // latter keeping the last seven digits: 123456.78 gives 012345678 and 2345678, and 100000 gives
  // 010000000 and 0000000. -12.34 is 1234 cents with the final 4 written as M, its negative form.
  // The result 33.6 is rounded to 34 at 205 and kept as tenths, 336, at 522.
  const std::vector<RecordCase> cases = {
      {"00720 NSF MCD with four modifiers: 99 and a narrative", "00720", false, "MCD", {},
       {{{"L_MOD1", "AA"}, {"L_MOD2", "BB"}, {"L_MOD3", "CC"}, {"L_MOD4", "DD"}}}, {},
       {{"FA0", 65, "AA"}, {"FA0", 67, "99"}, {"FA0", 69, ""}, {"FA0", 186, ""},
        {"HA0", 40, "ADDITIONAL MODIFIERS = BB CC DD"}}},
      {"00680: one-character type of service gets a zero; PCN as the item value", "00680", false, "MCB", {},
       {{{"L_TOS", "1"}}}, {}, {{"FA0", 58, "01"}, {"FA0", 23, "PCN1"}}},
      {"ANSI without the option: no type of service", "", true, "MCB", {}, {{{"L_TOS", "1"}}}, {},
       {{"FA0", 58, ""}}},
      {"type of service 07 minutes from the units", "", false, "MCB", {},
       {{{"L_TOS", "07"}, {"L_UNITS", "2.6"}}}, {}, {{"FA0", 86, "0003"}, {"FA0", 82, "0026"}},
       "Force_Anesthesia_Minutes_For_Tos_07=YES\r\n"},
      {"00820 NSF: minutes times ten", "00820", false, "MCB", {}, {{{"L_MINUTES", "12"}}}, {},
       {{"FA0", 86, "0120"}}},
      {"emergency N when empty, diagnosis pointers", "", false, "MCB", {}, {{{"L_DIAG", "12345678"}}}, {},
       {{"FA0", 90, "N"}, {"FA0", 78, "1234"}, {"FA0", 317, "5678"}}},
      {"ANSI: pointers by comma, charges wide", "", true, "MCB", {},
       {{{"L_DIAG", "1,10,2,"}, {"L_CHARGES", "123456.78"}}}, {},
       {{"FA0", 575, "1 102"}, {"FA0", 566, "012345678"}, {"FA0", 71, "2345678"}}},
      {"ANSI: pointers one a character, the first four", "", true, "MCB", {}, {{{"L_DIAG", "123456"}}}, {},
       {{"FA0", 575, "1 2 3 4"}, {"FA0", 78, "1234"}}},
      {"ANSI: pointers of fewer characters", "", true, "MCB", {}, {{{"L_DIAG", "3"}}}, {}, {{"FA0", 575, "3"}}},
      {"ANSI charges of cents in both fields, the largest that fits", "", true, "MCB", {},
       {{{"L_CHARGES", "99999.99"}}, {{"L_CHARGES", "0.01"}}, {{"L_CHARGES", "100000"}}}, {},
       {{"FA0", 71, "9999999", 0}, {"FA0", 566, "009999999", 0}, {"FA0", 71, "0000001", 1},
        {"FA0", 566, "000000001", 1}, {"FA0", 71, "0000000", 2}, {"FA0", 566, "010000000", 2}}},
      {"NSF charges of cents", "", false, "MCB", {}, {{{"L_CHARGES", "51"}}, {{"L_CHARGES", "0"}}}, {},
       {{"FA0", 71, "0005100", 0}, {"FA0", 71, "0000000", 1}}},
      {"negative charge in ANSI ends in its sign letter", "", true, "MCB", {}, {{{"L_CHARGES", "-12.34"}}}, {},
       {{"FA0", 566, "00000123M"}}},
      {"00803: coordination 0 when not a digit", "00803", false, "MCD", {}, {{{"L_COB", "X"}}}, {},
       {{"FA0", 91, "0"}}},
      {"EPO results: tenths with ANSI", "", true, "MCB", {},
       {{{"L_ATT_EPO", "L"}}},
       {{"BSATTACH", {{"LINE", "1"}, {"A_HGBRSLT", "11.4"}, {"A_HCTRSLT", "33.6"}, {"A_HGBHCTDT", "20260102"}}}},
       {{"FA0", 194, "20260102"}, {"FA0", 202, "114"}, {"FA0", 205, "34"}, {"FA0", 522, "336"}}},
      {"EPO results: rounded for NSF", "", false, "MCB", {}, {{{"L_ATT_EPO", "L"}}},
       {{"BSATTACH", {{"LINE", "1"}, {"A_HGBRSLT", "11.6"}}}}, {{"FA0", 202, "012"}}},
  };
  for (const RecordCase& c : cases) runCase(c);
}

// A solo biller's tax ID goes into FA0 for a rendering provider on file;
// a rendering provider not on file leaves its values empty.
TEST_F(ClaimRecords, SoloBillersTaxIdOnlyWithTheRenderingProviderFound) {
  // Runs a whole site for one rendering provider and returns "ID/type" from FA0. A missing record
  // gives a text of its own, so it cannot be mistaken for the "/" of two empty fields.
  const auto taxId = [&](const char* rendering, const char* sequence) {
    reset();
    receiver("", true);
    // The same provider is on file in both runs; what changes is whether the line points to it.
    add("BSPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "1"}, {"P_ID", "PR1"}, {"P_FEDTAXID", "123456789"},
                   {"P_FEDTAXTP", "E"}});
    ProcessRow row;
    row.pcn = "PCN1";
    row.claim = 501;
    // The bill type S is what makes this a solo biller's claim, in the second run too, so the
    // empty result there comes from the provider not being found.
    claim(row, {{"C_BILLTYPE", "S"}}, {{{"L_RENDER", rendering}, {"L_RENDSEQ", sequence}}});
    run();
    const auto fa0 = records("FA0");
    return fa0.empty() ? std::string("no FA0") : common::Trim(fieldAt(fa0[0], 391)) + "/" + common::Trim(fieldAt(fa0[0], 406));
  };
  EXPECT_EQ(taxId("PR1", "1"), "123456789/E");
  // FA0 is still written; both of its values are blank.
  EXPECT_EQ(taxId("R9", "99"), "/");
}

// Follows the FC records of three lines: one with two adjudications, one with a single
// adjudication and a deductible, and one with none.
TEST_F(ClaimRecords, LineSequencesAndAdjudications) {
  RecordCase c{"three lines, one with two adjudications and eleven adjustments",
               "",
               true,
               "MCB",
               {{"C_COBIND", "Y"}},
               {{}, {}, {}},
               {{"BSLINESA", {{"LINE", "2"}, {"LA_DEDUCT", "5"}}}},
               {{"FA0", 4, "01", 0}, {"FA0", 4, "02", 1}, {"FA0", 4, "03", 2}}};
  for (int svd = 1; svd <= 2; ++svd)
    c.rows.push_back({"BSLINESC", {{"LC_LINE", "1"}, {"LC_SVDLN", std::to_string(svd)}, {"LC_PROC", "99213"},
                                   {"LC_PAIDAMT", "10"}}});
  for (int k = 1; k <= 11; ++k)
    c.rows.push_back({"BSCOB", {{"CO_TYPE", "CL"}, {"CO_LNSEQA", "1"}, {"CO_LNSEQB", "1"}, {"CO_LNSEQC", std::to_string(k)},
                                {"CO_GRPCD", "CO"}, {"CO_RSNCD", "45"}, {"CO_AMOUNT", "1"}}});
  c.rows.push_back({"BSLINESC", {{"LC_LINE", "2"}, {"LC_SVDLN", "1"}, {"LC_PROC", "99213"}}});
  runCase(c);
  std::string order;
  for (const auto& r : records("FC")) order += r.substr(0, 5) + " ";
  EXPECT_EQ(order, "FC001 FC101 FC201 FC201 FC101 FC002 FC102 FC202 FC003 ");
  const auto fc2 = records("FC2");
  // Stops the test before the indexing below could run past the end.
  ASSERT_EQ(fc2.size(), 3u);
  EXPECT_EQ(fc2[1].substr(44, 5), "00002");                                // k of the second record
  // Entries are 29 columns wide and begin at offset 49, so this is the second entry of the second
  // record, the first one after the eleventh adjustment. An unused entry is 7 blanks and 22 zeros.
  EXPECT_EQ(fc2[1].substr(49 + 29, 29), std::string(7, ' ') + std::string(22, '0'));  // padded entry
  EXPECT_EQ(fc2[2].substr(49, 7), "PR1    ");  // the single adjudication gets the deductible
}

}  // namespace
}  // namespace profprepare::testing

namespace profprepare::testing {
namespace {

// Records that take their content from the attachment, extension and reference tables, each case
// setting the line flag or row that its record depends on.
TEST_F(ClaimRecords, AttachmentNarrativeAndLineReferenceRecords) {
  // One row serves three cases, so the differences between 12 and 12.0, and the patient count
  // raised from 0 to 01, come from the line of business and the output kind alone.
  const std::vector<Rows> ambulance = {
      {"BSATTACH", {{"LINE", "1"}, {"A_MILES", "12"}, {"A_HOSPADM", "Y"}, {"A_PATCNT", "0"}}}};
  // The chiropractic fields pad the first part to three columns before the hyphen: C1-C2 becomes
  // "C1 -C2", and 3 with 4 becomes "3  -4". In the PWK case the row with BM keeps its narrative
  // and the row with AB loses it. In the JAN case the CN1 identifier has the lowest sequence and
  // yet does not appear in JAN00: FB1 carries it at 351, and REF9 is the first JAN00 record.
  const std::vector<RecordCase> cases = {
      {"ambulance NSF: mileage without tenths outside BS", "", false, "MCB", {}, {{{"L_ATT_AMB", "L"}}}, ambulance,
       {{"GA0", 54, "12"}, {"GA0", 43, "Y"}}},
      {"ambulance BS: tenths", "", false, "BS", {}, {{{"L_ATT_AMB", "L"}}}, ambulance, {{"GA0", 54, "12.0"}}},
      {"ambulance ANSI: the patient count is at least 1", "", true, "MCB", {}, {{{"L_ATT_AMB", "L"}}}, ambulance,
       {{"GA0", 690, "01"}}},
      {"chiropractic: subluxation level and services", "", false, "MCB", {}, {{{"L_ATT_CHI", "L"}}},
       {{"BSATTACH", {{"LINE", "1"}, {"A_SUBLXLEV", "C1-C2"}, {"A_NUMSER1", "3"}, {"A_NUMSER2", "4"}}}},
       {{"GC0", 63, "C1 -C2"}, {"GC0", 56, "3  -4"}, {"GC0", 40, "20260105"}}},
      {"line narrative", "", false, "MCB", {}, {{}}, {{"BSLINESA", {{"LINE", "1"}, {"LA_NRTV", "LINE NOTE"}}}},
       {{"HA0", 40, "LINE NOTE"}, {"HA0", 23, "01"}}},
      {"00680 NSF homebound", "00680", false, "MCB", {{"C_HOMEBND", "Y"}}, {{}},
       {{"BSLINESA", {{"LINE", "1"}, {"LA_NRTV", "LINE NOTE"}}}}, {{"HA0", 40, "HOMEBOUND"}}},
      {"flu narrative first", "", false, "MCB", {}, {{{"L_ATT_FLU", "L"}}},
       {{"BSLINESA", {{"LINE", "1"}, {"LA_NRTV", "LINE NOTE"}}}, {"BSATTACH", {{"LINE", "1"}, {"A_FLUNARR", "FLU SHOT"}}}},
       {{"HA0", 40, "FLU SHOT"}}},
      {"ANSI: HA1 always, HA0 only with a narrative", "", true, "MCB", {}, {{}}, {}, {{"HA1", 4, "01"}, {"HA0", 1, "-"}}},
      {"ANSI HA0 narrative type ADD", "", true, "MCB", {}, {{}}, {{"BSLINESA", {{"LINE", "1"}, {"LA_NRTV", "NOTE"}}}},
       {{"HA0", 680, "ADD"}}},
      {"PWK transmitted by mail loses its narrative; a note keeps its own", "", true, "MCB", {}, {{}},
       {{"BSRECRN", {{"RE_SEQB", "1"}, {"RE_SEQC", "1"}, {"RE_SEGID", "PWK"}, {"RE_PWATC", "BM"}, {"RE_NRTVA", "KEEP"}}},
        {"BSRECRN", {{"RE_SEQB", "1"}, {"RE_SEQC", "2"}, {"RE_SEGID", "PWK"}, {"RE_PWATC", "AB"}, {"RE_NRTVA", "DROP"}}}},
       {{"JA6", 45, "BM", 0}, {"JA6", 52, "KEEP", 0}, {"JA6", 45, "AB", 1}, {"JA6", 52, "", 1}}},
      {"JAN: a 6R identifier is added and CN1 never reaches it; FB1 takes the contract", "", true, "MCB", {}, {{}},
       {{"BSRECID", {{"ID_TYPE", "MSCL"}, {"ID_SEQB", "1"}, {"ID_SEQC", "1"}, {"ID_ID", "CONTRACT1"}, {"ID_IDTP", "CN1"}}},
        {"BSRECID", {{"ID_TYPE", "MSCL"}, {"ID_SEQB", "1"}, {"ID_SEQC", "2"}, {"ID_ID", "REF9"}, {"ID_IDTP", "9F"}}}},
       {{"JAN00", 49, "REF9", 0}, {"JAN00", 99, "9F", 0}, {"JAN00", 99, "6R", 1}, {"FB1", 331, "09"},
        {"FB1", 351, "CONTRACT1"}}},
  };
  // file_ holds the last case's output once the loop ends, and the count below reads it, so the
  // JAN case has to stay at the end of the table.
  for (const RecordCase& c : cases) runCase(c);
  // The last case: exactly the two identifiers.
  EXPECT_EQ(records("JAN00").size(), 2u);
}

// A line's attachment parts are read once for all its records, and are
// that line's only: the next line without them writes none.
TEST_F(ClaimRecords, AttachmentPartsAreEachLinesOwn) {
  // Each case gives the attachment to one of two lines and then reads the other as well. In ANSI a
  // line without results still has its FA0 fields: the date is blank and the result is 000, not
  // 114 carried over from the line before.
  const std::vector<RecordCase> cases = {
      {"EPO on the first line only", "", true, "MCB", {}, {{{"L_ATT_EPO", "L"}}, {}},
       {{"BSATTACH", {{"LINE", "1"}, {"A_HGBHCTDT", "20260102"}, {"A_HGBRSLT", "11.4"}}}},
       {{"FA0", 194, "20260102", 0}, {"FA0", 202, "114", 0}, {"FA0", 194, "", 1}, {"FA0", 202, "000", 1}}},
      {"certificate on the first line: its orderer in FB0 and FB1, its form in GU0", "", true, "MCB", {},
       {{{"L_ATT_CPO", "L"}}, {}},
       {{"BSATTCHD", {{"LINE", "1"}, {"D_CERTFORM", "DMEF"}, {"D_ORDRLN", "ORDERER"}}}},
       {{"GU0", 108, "DMEF", 0}, {"FB1", 73, "ORDERER", 0}, {"FB1", 73, "", 1}}},
      {"chiropractic on the second line only", "", false, "MCB", {}, {{}, {{"L_ATT_CHI", "L"}}},
       {{"BSATTACH", {{"LINE", "2"}, {"A_SUBLXLEV", "C1-C2"}}}}, {{"GC0", 63, "C1 -C2", 0}, {"GC0", 4, "02", 0}}},
  };
  for (const RecordCase& c : cases) runCase(c);
  // Reads the output of the last case, so the chiropractic case has to stay last in the table.
  EXPECT_EQ(records("GC0").size(), 1u) << "the first line has none";
}

// Lines alike share much of their FB0 to FB2 texts: each line's records
// are still its own, and each adds its own amounts to the claim's.
TEST_F(ClaimRecords, LineRecordsOfLinesAlikeAreEachLinesOwn) {
  // The allowed amount is 12 in every row and only the drug code varies, so rows can be made equal
  // or different at will.
  const auto extension = [](const char* line, const char* drug) {
    return Rows{"BSLINESA", {{"LINE", line}, {"LA_ALLOW", "12"}, {"LA_NDCODE", drug}}};
  };
  // Most cases set the middle of three lines, so a value kept too long shows on the third line and
  // one taken too early shows on the first. The claim totals prove that equal lines are still
  // added one by one: four times 12 is 48.00, written 0004800 in XA0, and the one purchased charge
  // of 5 gives 0000500. In the NSF case the zero amount on the third line shows that the 12 of the
  // second is not carried on. Units go out both as tenths and as hundredths: 2.5 is 0025 and
  // 000000250.
  const std::vector<RecordCase> cases = {
      {"the extension row alike, then another, then a purchased charge", "", true, "MCB", {},
       {{}, {}, {}, {{"L_PURSVCCH", "5"}}},
       {extension("1", "111"), extension("2", "111"), extension("3", "222"), extension("4", "222")},
       {{"FB0", 110, "111", 0}, {"FB0", 110, "111", 1}, {"FB0", 110, "222", 2}, {"FB0", 110, "222", 3},
        {"FB0", 4, "02", 1}, {"FB0", 23, "03", 2}, {"FB0", 40, "0000000", 2}, {"FB0", 40, "0000500", 3},
        {"XA0", 99, "0004800"}, {"XA0", 134, "0000500"}}},
      {"a certificate on the middle line only", "", true, "MCB", {}, {{}, {{"L_ATT_CPO", "L"}}, {}},
       {{"BSATTCHD", {{"LINE", "2"}, {"D_CERTFORM", "DMEF"}, {"D_ORDRLN", "ORDERER"}, {"D_ORDRID", "1234567893"}}}},
       {{"FB1", 73, "", 0}, {"FB1", 73, "ORDERER", 1}, {"FB1", 73, "", 2}, {"FB0", 68, "", 0},
        {"FB0", 68, "1234567893", 1}, {"FB0", 68, "", 2}, {"FB2", 40, "", 0}, {"FB2", 40, "OD", 1},
        {"FB2", 40, "", 2}}},
      {"a contract on the middle line only", "", true, "MCB", {}, {{}, {}, {}},
       {{"BSRECID",
         {{"ID_TYPE", "MSCL"}, {"ID_SEQB", "2"}, {"ID_SEQC", "1"}, {"ID_ID", "CONTRACT1"}, {"ID_IDTP", "CN1"}}}},
       {{"FB1", 331, "", 0}, {"FB1", 331, "09", 1}, {"FB1", 351, "CONTRACT1", 1}, {"FB1", 331, "", 2}}},
      {"units and dates alike, then others; EPO results on the middle line only", "", true, "MCB", {},
       {{{"L_UNITS", "1"}}, {{"L_UNITS", "1"}, {"L_ATT_EPO", "L"}}, {{"L_UNITS", "2.5"}, {"L_TO", "20260107"}}},
       {{"BSATTACH", {{"LINE", "2"}, {"A_HGBHCTDT", "20260102"}, {"A_HGBRSLT", "11.4"}}}},
       {{"FA0", 82, "0010", 1}, {"FA0", 82, "0025", 2}, {"FA0", 525, "000000100", 1}, {"FA0", 525, "000000250", 2},
        {"FA0", 48, "20260105", 1}, {"FA0", 48, "20260107", 2}, {"FA0", 40, "20260105", 2},
        {"FA0", 194, "", 0}, {"FA0", 194, "20260102", 1}, {"FA0", 194, "", 2}, {"FA0", 202, "000", 0},
        {"FA0", 202, "114", 1}, {"FA0", 202, "000", 2}}},
      {"NSF: an ordering provider on the first and last lines", "", false, "MCB", {}, {{}, {}, {}},
       {{"BSLINESA", {{"LINE", "1"}, {"LA_ORDR", "ORD1"}, {"LA_ORDRLN", "ORDER"}}},
        {"BSLINESA", {{"LINE", "2"}, {"LA_ALLOW", "12"}}},
        {"BSLINESA", {{"LINE", "3"}, {"LA_ORDR", "ORD1"}, {"LA_ORDRLN", "ORDER"}}}},
       {{"FB0", 68, "ORD1", 0}, {"FB0", 68, "", 1}, {"FB0", 68, "ORD1", 2}, {"FB0", 47, "0001200", 1},
        {"FB0", 47, "0000000", 2}, {"XA0", 99, "0001200"}}},
  };
  for (const RecordCase& c : cases) runCase(c);
}

// Each field that turns a line's FB0 or FB1 on, set on the middle line of
// three alone (the others' rows blank): the record is written for that
// line only; a field that is set yet settles nothing writes none.
TEST_F(ClaimRecords, LineSwitchFieldsAreEachLinesOwn) {
  // One field a case. L_PURSVC is there with Y and with N to show that the value counts and not
  // just a filled field, and LA_DISCC stands for an amount that switches nothing on.
  const struct {
    const char* table;
    const char* field;
    const char* value;
    const char* record;  // written for the middle line; none for ""
  } cases[] = {
      {"BSLINES", "L_PURSVC", "Y", "FB0"},    {"BSLINES", "L_PURSVC", "N", ""},
      {"BSLINES", "L_EPSDT", "E", "FB0"},     {"BSLINES", "L_FAMILY", "Y", "FB0"},
      {"BSLINES", "L_PRIPAID", "7", "FB0"},   {"BSLINESA", "LA_ORDRST", "OH", "FB0"},
      {"BSLINESA", "LA_ALLOW", "12", "FB0"},  {"BSLINESA", "LA_DEDUCT", "3", "FB0"},
      {"BSLINESA", "LA_COINS", "2", "FB0"},   {"BSLINESA", "LA_NDCODE", "123", "FB0"},
      {"BSLINESA", "LA_NDCTP", "N4", "FB0"},  {"BSLINESA", "LA_NDUNITS", "2", "FB0"},
      {"BSLINESA", "LA_DRUGSUP", "30", "FB0"}, {"BSLINESA", "LA_ORDRUPN", "U1", "FB1"},
      {"BSLINESA", "LA_ORDRLN", "ORDER", "FB1"}, {"BSLINESA", "LA_REFR", "R1", "FB1"},
      {"BSLINESA", "LA_REFRUPN", "U2", "FB1"}, {"BSLINESA", "LA_REFRLN", "REFER", "FB1"},
      {"BSLINESA", "LA_SUPR", "S1", "FB1"},   {"BSLINESA", "LA_SUPRUPN", "U3", "FB1"},
      {"BSLINESA", "LA_SUPRLN", "SUPER", "FB1"}, {"BSLINESA", "LA_DISCC", "5", ""},
  };
  for (const auto& c : cases) {
    // Decides where the value goes: into the claim's own line or into the extension row of that
    // line.
    const bool line = std::string_view(c.table) == "BSLINES";
    std::vector<Values> lines = {{}, {}, {}};
    std::vector<Rows> rows;
    // All three lines get an extension row, so the mere presence of a row is shown to write
    // nothing.
    for (const char* n : {"1", "2", "3"}) rows.push_back({"BSLINESA", {{"LINE", n}}});
    if (line) lines[1].emplace_back(c.field, c.value);
    else rows[1].values.emplace_back(c.field, c.value);
    // The case keeps a pointer to this text, so the string has to live as long as the call below.
    const std::string name = std::string(c.field) + " " + c.value;
    // The expectations are empty: runCase() does the run and the whole-file check, and the records
    // are counted afterwards from file_.
    runCase({name.c_str(), "", false, "MCB", {}, lines, rows, {}});
    SCOPED_TRACE(name);
    for (const char* id : {"FB0", "FB1"}) {
      const auto written = records(id);
      // Covers the other record of the pair too: a field that turns on FB0 must not bring FB1 with
      // it, and with "" neither may appear.
      if (std::string_view(c.record) != id) {
        EXPECT_TRUE(written.empty()) << id;
        continue;
      }
      ASSERT_EQ(written.size(), 1u) << id;
      // With exactly one record, the line number 02 shows that it belongs to the middle line.
      EXPECT_EQ(at(written[0], 4, 2), "02") << id;
    }
  }
}

// The control numbers of claims' lines one after another, by the advanced
// rule: each line's own digits and its own claim's number; a line with one
// of its own keeps it, after its other references.
TEST_F(ClaimRecords, LineItemControlNumbersAreEachLinesAndClaimsOwn) {
  // Built by hand instead of through runCase(), because it needs three claims in one run to show
  // that neither the line digits nor the claim number carry over.
  reset();
  receiver("", true);
  writeFile(data() + "BSPREP.CTL", "[PREPARE]\r\nUse_Advanced_Line_Item_Control_Number_Algorithm=YES\r\n");
  for (long c = 0; c < 3; ++c) {
    ProcessRow row;
    row.pcn = "PCN" + std::to_string(c + 1);
    row.claim = 501 + c;
    claim(row, {}, {{}, {}, {}});
  }
  add("BSRECID", {{"ID_CLAIM", "502"}, {"ID_TYPE", "MSCL"}, {"ID_SEQB", "2"}, {"ID_SEQC", "1"}, {"ID_ID", "OWN6R"},
                  {"ID_IDTP", "6R"}});
  add("BSRECID", {{"ID_CLAIM", "502"}, {"ID_TYPE", "MSCL"}, {"ID_SEQB", "3"}, {"ID_SEQC", "4"}, {"ID_ID", "REF9"},
                  {"ID_IDTP", "9F"}});
  run();
  const auto jan = records("JAN00");
  // Nine lines with one 6R each, generated for eight of them, plus the 9F reference.
  ASSERT_EQ(jan.size(), 10u);
  // The run date is not known here, so it is taken from the first generated number and the others
  // are held to it.
  std::string date;
  std::map<std::string, std::vector<std::string>> byLine;  // PCN and line: sequence, ID and qualifier
  for (const std::string& r : jan) {
    std::string id = at(r, 49, 50);
    while (!id.empty() && id.back() == ' ') id.pop_back();
    // The key joins the PCN and the line number, such as PCN203, so the check does not depend on
    // the order of the claims in the file.
    byLine[at(r, 6, 4) + at(r, 23, 2)].push_back(at(r, 44, 5) + " " + id + " " + at(r, 99, 2));
    // A generated number is 22 characters: three line digits, H, ten claim digits and the eight of
    // the date, which therefore starts at offset 14. OWN6R and REF9 are shorter and are passed
    // over.
    if (id.size() == 22) {
      if (date.empty()) date = id.substr(14);
      EXPECT_EQ(id.substr(14), date) << "one run date";
    }
  }
  // Without any generated number the date is still empty and the expected texts below would mean
  // nothing.
  ASSERT_EQ(date.size(), 8u);
  for (int c = 1; c <= 3; ++c)
    for (int l = 1; l <= 3; ++l) {
      const std::string key = "PCN" + std::to_string(c) + "0" + std::to_string(l);
      SCOPED_TRACE(key);
      const std::string control = "00" + std::to_string(l) + "H0000000" + std::to_string(500 + c) + date;
      std::vector<std::string> expected = {"00001 " + control + " 6R"};
      if (c == 2 && l == 2) expected = {"00001 OWN6R 6R"};
      if (c == 2 && l == 3) expected = {"00004 REF9 9F", "00005 " + control + " 6R"};
      // A key that was not written reads as an empty list here and so fails with its expected
      // numbers shown.
      EXPECT_EQ(byLine[key], expected);
    }
}

// Ambulance lines one after another, their rows alike or differing in one
// field (the memo among them), in claims whose LOBs write the mileage each
// its own way (the BS claim goes first, and its rows are the next claim's):
// every GA0 is its own line's.
TEST_F(ClaimRecords, AmbulanceRecordsAreEachLinesOwn) {
  // Runs all four combinations of output kind and table structure, each on a site of its own.
  for (const bool memo : {true, false})
  for (const bool ansi : {false, true}) {
    SCOPED_TRACE(std::string(ansi ? "ANSI" : "NSF") + (memo ? ", the origin a memo" : ", every field in the row"));
    reset();
    if (!memo) {
      // The site's attachments without memos: a row is told by its bytes alone.
      std::vector<FIELD4INFO> fields;
      for (const auto& [table, extra] : olderFields())
        if (std::string_view(table) == "BSATTACH")
          for (const auto& [name, type, width, decimals] : extra)
            fields.push_back({name, type == 'M' ? 'C' : type, static_cast<unsigned short>(type == 'M' ? 80 : width),
                              static_cast<unsigned short>(decimals)});
      // Replaces the BSATTACH that reset() has just made, with each memo turned into an 80-wide
      // text field. It has to come before any row is added, and it relies on reset() having
      // allowed CodeBase to create over an existing file.
      const DATA4 d = prepcore::testing::CreateDictionaryTable(session_, data(), "BSATTACH", fields);
      ASSERT_NE(d, 0u);
      d4close(d);
    }
    receiver("", ansi);
    const Values amb = {{"L_ATT_AMB", "L"}};
    // Taken two at a time, these rows are the claims PCN1 to PCN4. The first pair differs in
    // A_HOSPADM, the second in the origin, and the last two pairs have identical rows under BS and
    // MCB, where only the mileage text may differ. The checks read A_HOSPADM and A_ORIGNAR by
    // their place in `row`, so the order of the fields has to stay.
    const struct {
      const char* lob;
      Values row;
      const char* mileage;
    } lines[] = {
        {"MCB", {{"A_MILES", "12"}, {"A_HOSPADM", "N"}, {"A_ORIGNAR", "FROM WORK"}}, "12"},
        {"MCB", {{"A_MILES", "12"}, {"A_HOSPADM", "Y"}, {"A_ORIGNAR", "FROM WORK"}}, "12"},
        {"MCB", {{"A_MILES", "12"}, {"A_HOSPADM", "N"}}, "12"},
        {"MCB", {{"A_MILES", "12"}, {"A_HOSPADM", "N"}, {"A_ORIGNAR", "FROM HOME"}}, "12"},
        {"BS", {{"A_MILES", "12"}, {"A_HOSPADM", "N"}, {"A_ORIGNAR", "FROM WORK"}}, "12.0"},
        {"BS", {{"A_MILES", "12"}, {"A_HOSPADM", "N"}, {"A_ORIGNAR", "FROM WORK"}}, "12.0"},
        {"MCB", {{"A_MILES", "12"}, {"A_HOSPADM", "N"}, {"A_ORIGNAR", "FROM WORK"}}, "12"},
        {"MCB", {{"A_MILES", "12"}, {"A_HOSPADM", "N"}, {"A_ORIGNAR", "FROM WORK"}}, "12"},
    };
    // Two lines a claim, its LOB the first's.
    for (std::size_t i = 0; i < std::size(lines); i += 2) {
      ProcessRow row;
      row.pcn = "PCN" + std::to_string(i / 2 + 1);
      row.claim = 501 + static_cast<long>(i / 2);
      // Both rows of a pair have to name the same line of business, since only the first one's is
      // used.
      row.lob = lines[i].lob;
      claim(row, {}, {amb, amb});
      for (std::size_t l = 0; l < 2; ++l) {
        Values v = {{"CLAIM", std::to_string(row.claim)}, {"LINE", std::to_string(l + 1)}};
        v.insert(v.end(), lines[i + l].row.begin(), lines[i + l].row.end());
        add("BSATTACH", v);
      }
    }
    run();
    const auto ga0 = records("GA0");
    // The loop below checks the records that are there; this count makes sure that no line is
    // missing.
    ASSERT_EQ(ga0.size(), std::size(lines));
    for (const std::string& r : ga0) {
      const std::size_t i = static_cast<std::size_t>(at(r, 9, 1)[0] - '1') * 2 + static_cast<std::size_t>(at(r, 5, 1)[0] - '1');
      ASSERT_LT(i, std::size(lines)) << r.substr(0, 30);
      SCOPED_TRACE(at(r, 4, 6));
      const Values& v = lines[i].row;
      // The origin is compared for NSF alone, at 58; in ANSI it is left empty and not checked.
      std::string mileage = at(r, 54, 4), origin = ansi ? "" : at(r, 58, 40);
      while (!mileage.empty() && mileage.back() == ' ') mileage.pop_back();
      while (!origin.empty() && origin.back() == ' ') origin.pop_back();
      EXPECT_EQ(mileage, lines[i].mileage);
      EXPECT_EQ(at(r, 43, 1), v[1].second);
      // The third row has no origin, so the record has to be blank there although both
      // neighbouring rows have one.
      if (!ansi) EXPECT_EQ(origin, v.size() > 2 ? v[2].second : "");
    }
  }
}

// The same lines in claims after one another: each claim's records take
// its own header and receiver.
TEST_F(ClaimRecords, LineRecordsOfClaimsAlikeAreEachClaimsOwn) {
  // The lines are equal in all claims, so any difference between the records has to come from the
  // header.
  for (const bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI" : "NSF");
    reset();
    // 00640 gets an FB1 for a plain line in NSF as well, as ServiceLineSwitches shows, so both
    // output kinds have records to compare.
    receiver("00640", ansi);
    const std::vector<Values> lines = {{}, {}};
    const char* const names[] = {"ONE", "TWO", "THREE"};
    for (long c = 0; c < 3; ++c) {
      ProcessRow row;
      row.pcn = "PCN" + std::to_string(c + 1);
      row.claim = 501 + c;
      // The third claim has another line of business, which moves it to the front of the file; the
      // expected order below depends on this.
      row.lob = c == 2 ? "COM" : "MCB";
      claim(row, {{"C_REFUPIN", std::string("REF") + names[c]}, {"C_REFLNAME", names[c]}}, lines);
    }
    run();
    // The file takes the claims in its order: each record is known by its claim's PCN.
    const auto fb1 = records("FB1");
    // Three claims of two lines each.
    ASSERT_EQ(fb1.size(), 6u);
    std::string order;
    for (const std::string& r : fb1) {
      const std::string pcn = at(r, 6, 4);
      order += pcn.substr(3) + at(r, 4, 2) + " ";
      // The claim's referring provider where the line has none: NSF only.
      std::string referring = fieldAt(r, 121);
      while (!referring.empty() && referring.back() == ' ') referring.pop_back();
      // The digit in the PCN leads back to the name given to that claim: PCN3 expects THREE.
      EXPECT_EQ(referring, ansi ? "" : names[pcn[3] - '1']) << pcn;
    }
    EXPECT_EQ(order, "301 302 101 102 201 202 ");
    // Plain lines have nothing for FB0 in NSF, while ANSI writes one for each line.
    EXPECT_EQ(records("FB0").size(), ansi ? 6u : 0u);
  }
}

// What every line reads of its claim's header (the rendering provider of
// a line without one, the bill type, the dental flag) is each claim's own,
// and the same on each of its lines.
TEST_F(ClaimRecords, LineHeaderFieldsAreEachClaimsOwn) {
  reset();
  receiver("", false);
  const std::vector<Values> lines = {{}, {}};
  // The four headers walk through the choice of the rendering provider for a line that names none:
  // C_PIN_PROV comes first, C_BILLPROV takes its place with bill type S, and with G the field
  // stays blank. The last claim has no bill type and still gets its C_PIN_PROV. The blank third
  // claim sits between two filled ones, so a value kept from its neighbour would show.
  const struct {
    Values header;
    const char* rendering;
    bool dental;
  } claims[] = {
      {{{"C_PIN_PROV", "PIN1"}, {"C_BILLPROV", "BILL1"}, {"C_BILLTYPE", "S"}}, "PIN1", false},
      {{{"C_BILLPROV", "BILL2"}, {"C_BILLTYPE", "S"}, {"C_DENTAL", "Y"}}, "BILL2", true},
      {{{"C_BILLPROV", "BILL3"}, {"C_BILLTYPE", "G"}}, "", false},
      {{{"C_PIN_PROV", "PIN4"}}, "PIN4", false},
  };
  for (long c = 0; c < 4; ++c) {
    ProcessRow row;
    row.pcn = "PCN" + std::to_string(c + 1);
    row.claim = 501 + c;
    claim(row, claims[c].header, lines);
  }
  run();
  // Turns the digit of the PCN into the index of `claims`: PCN2 gives 1.
  const auto claimOf = [&](const std::string& r) { return static_cast<std::size_t>(at(r, 6, 4)[3] - '1'); };
  const auto fa0 = records("FA0");
  // Four claims of two lines each.
  ASSERT_EQ(fa0.size(), 8u);
  for (const std::string& r : fa0) {
    std::string rendering = fieldAt(r, 93);
    while (!rendering.empty() && rendering.back() == ' ') rendering.pop_back();
    EXPECT_EQ(rendering, claims[claimOf(r)].rendering) << at(r, 6, 4) << " line " << at(r, 4, 2);
  }
  const auto fd0 = records("FD0");
  // One FD0 for each line of the single dental claim; the loop then checks that both belong to it.
  EXPECT_EQ(fd0.size(), 2u);
  for (const std::string& r : fd0) EXPECT_TRUE(claims[claimOf(r)].dental) << at(r, 6, 4);
}

}  // namespace
}  // namespace profprepare::testing

namespace profprepare {
namespace {

// Tests the two text helpers directly, at values a prepared claim would hardly reach.
TEST(RecordFieldTexts, SequencesAndDates) {
  // Five digits are a minimum and not a limit: 7 is padded to 00007, while 123456 keeps its six
  // digits. A minus sign comes on top of the five, so -3 is -00003. The smallest int is written as
  // a subtraction because 2147483648 does not fit an int; for the same reason a conversion that
  // negates the value as an int would overflow.
  const struct {
    int value;
    const char* text;
  } sequences[] = {{0, "00000"}, {7, "00007"}, {12345, "12345"}, {123456, "123456"}, {-3, "-00003"},
                   {-2147483647 - 1, "-2147483648"}};
  for (const auto& c : sequences) EXPECT_EQ(Sequence5(c.value), c.text) << c.value;
  // Zero means no date and gives eight blanks, so the field keeps its width.
  EXPECT_EQ(YmdText(0), "        ");
  // Goes from text to date and back, with a leap day in a century year and a date before 1900
  // among the values.
  for (const char* ymd : {"20260105", "19991231", "20000229", "18991231"})
    EXPECT_EQ(YmdText(prepcore::DateFromYmdText(ymd)), ymd);
}

}  // namespace
}  // namespace profprepare
