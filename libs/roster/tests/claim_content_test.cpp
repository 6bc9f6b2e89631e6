// The rows one roster line becomes, compared field by field (every field
// that is not blank) with the rows expected, on the current structure and
// on an older one.
#include <gtest/gtest.h>

#include <functional>

#include "libs/roster/claim_building.h"
#include "libs/roster/claim_run.h"
#include "libs/roster/tests/roster_fixture.h"

namespace roster {
namespace {

using testing::Fields;
using testing::RosterDataFolder;
using Tables = std::map<std::string, std::vector<Fields>>;

// Runs the claim generator on a roster of one line and compares the stored rows with a standard
// claim that each case edits. A case states only its differences: written() reads the tables below
// into maps without blank fields, so an unexpected value fails just as a missing one does. Every
// case works in a data folder of its own, filled before the run. Two further tests cover the
// choice of administration code and a submitter that changes how a hepatitis roster is billed.
const char* const kContentTables[] = {"BSCLAIM", "BSCPAYER", "BSLINES", "BSLINESA", "BSRECID", "BSRECNM"};

// "15.00" -> "15", "12.50" -> "12.5": numbers compared by value.
std::string normalNumber(std::string text) {
  // Without a point the zeros count: \"100\" would otherwise be stripped to \"1\".
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  // The loop stops at the point, so \"10.00\" is \"10.\" here and becomes \"10\".
  if (text.back() == '.') text.pop_back();
  return text;
}

// Reads back what a run stored, table by table, in the form standardClaim() uses. A table the
// folder lacks gets no entry at all, which differs from an entry with no rows.
Tables written(RosterDataFolder& data) {
  Tables out;
  for (const char* name : kContentTables) {
    if (!data.hasTable(name)) continue;  // the older structure has no BSRECID or BSRECNM
    const DATA4 d = data.table(name);
    // Makes the entry even when the table holds no rows, so an expected empty list has something
    // to be compared with.
    auto& rows = out[name];
    // Drops what CodeBase has buffered for the table, so the rows come from disk.
    d4refresh(d);
    for (Fields& row : testing::TableRows(data.session(), d)) {
      if (row["*DELETED"] != "0") continue;
      Fields kept;
      for (auto& [field, value] : row) {
        // Blank fields are left out, so a case expects a blank by erasing the field from its row.
        if (field == "*DELETED" || value.empty()) continue;
        const FIELD4 f = d4field(d, field.c_str());
        // Only numeric fields are normalized; codes, dates and ZIPs held as text must match
        // character for character.
        kept[field] = f4type(f) == 'N' ? normalNumber(value) : value;
      }
      rows.push_back(kept);
    }
  }
  return out;
}

// Charges are given in normalized form, \"12.5\" and not \"12.50\", because written() strips the
// closing zeros.
Fields line(int n, const char* hcpcs, const char* charges) {
  return {{"CLAIM", "101"}, {"LINE", std::to_string(n)}, {"L_FROM", "20230615"}, {"L_TO", "20230615"},
          {"L_POS", "60"}, {"L_HCPCS", hcpcs}, {"L_DIAG", "1"}, {"L_CHARGES", charges}, {"L_UNITS", "1"}};
}

// The standard influenza roster line of the fixture: vaccine 15.00 and
// administration 10.00, patient is the insured, no ICD-10 support.
Tables standardClaim() {
  Tables t;
  // The two charges, 15 and 10, make the header's C_TOTCHGS of 25, and one unit each its
  // C_TOTUNITS of 2.
  t["BSLINES"] = {line(1, "90658", "15"), line(2, "G0008", "10")};
  // The empty lists are checks too: a standard claim must write no row to these three tables.
  t["BSLINESA"] = {};
  t["BSRECID"] = {};
  t["BSRECNM"] = {};
  t["BSCPAYER"] = {{{"CP_CLAIM", "101"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "MEDICARE"}, {"CP_PAYLOB", "MCB"},
                    {"CP_PAYSRC", "MB"}, {"CP_PAYNAME", "MEDICARE PART B"}, {"CP_ASNBEN", "Y"}, {"CP_SIGSRC", "C"},
                    {"CP_RELINS", "18"}, {"CP_INSID", "HICPCN1"}, {"CP_LNAME", "DOE"}, {"CP_FNAME", "JANE"},
                    {"CP_SEX", "F"}, {"CP_DOB", "19400102"}, {"CP_ESTAT", "9"}, {"CP_PADDR1", "PO BOX 1"},
                    {"CP_PCITY", "SPRINGFIELD"}, {"CP_PSTATE", "IL"}, {"CP_PZIP", "627010001"},
                    {"CP_IADDR1", "1 MAIN ST"}, {"CP_ICITY", "SPRINGFIELD"}, {"CP_ISTATE", "IL"},
                    {"CP_IZIP", "62701"}}};
  t["BSCLAIM"] = {{{"CLAIM", "101"},         {"DT_ENTERED", "20231001"},  {"CLERK", "CLERK1"},
                   {"LOCATION", "CL"},       {"STATUS", "UNP"},           {"SOURCE", "R"},
                   {"MEDIA", "E"},           {"C_LOB", "MCB"},            {"C_PAYER_D", "MEDICARE PART B"},
                   {"C_PAYER_I", "MEDICARE"}, {"C_BILLPROV", "PRV123"},   {"C_BILLSEQ", "11"},
                   {"C_BILLTYPE", "S"},      {"C_BILLNPI", "1234567893"}, {"C_SERVFROM", "20230615"},
                   {"C_SERVTHRU", "20230615"}, {"C_PCN", "PCN1"},         {"C_PATLNAME", "DOE"},
                   {"C_PATFNAME", "JANE"},   {"C_PATDOB", "19400102"},    {"C_PATSEX", "F"},
                   {"C_PATADDR1", "1 MAIN ST"}, {"C_PATCITY", "SPRINGFIELD"}, {"C_PATSTATE", "IL"},
                   {"C_PATZIP", "62701"},    {"C_PATOINS", "3"},          {"C_EMPLREL", "N"},
                   {"C_ACCIREL", "N"},       {"C_PATSIG", "C"},           {"C_RELINFO", "Y"},
                   {"C_ROIDATE", "20230615"}, {"C_LABIND", "N"},          {"C_DIAG1", "V0481"},
                   {"C_PRVASSN", "A"},       {"C_PRVSIGI", "Y"},          {"C_FEDTAXID", "123456789"},
                   {"C_FEDTAXTP", "E"},      {"C_TOTUNITS", "2"},         {"C_TOTCHGS", "25"},
                   {"C_BALDUE", "25"},       {"C_AMTPAID", "0"},          {"C_PIN_PROV", "PRV123"},
                   {"C_PINPRSEQ", "11"},     {"C_PINTYPE", "S"}}};
  return t;
}

// Gives a reference into the expected tables, so assigning through it edits the row itself. It
// needs the one row that standardClaim() puts there.
Fields& header(Tables& t) { return t["BSCLAIM"][0]; }
Fields& payerRow(Tables& t) { return t["BSCPAYER"][0]; }
// Nothing is paid on these claims, so the balance due always equals the total charges.
void total(Tables& t, const char* amount, const char* units) {
  header(t)["C_TOTCHGS"] = header(t)["C_BALDUE"] = amount;
  header(t)["C_TOTUNITS"] = units;
}
// The claim number and ID_SEQA are the same in every expected row; only the two later sequence
// numbers vary.
Fields refId(const char* type, int seqB, int seqC, const char* id, const char* qualifier) {
  return {{"ID_CLAIM", "101"}, {"ID_TYPE", type}, {"ID_SEQA", "0"}, {"ID_SEQB", std::to_string(seqB)},
          {"ID_SEQC", std::to_string(seqC)}, {"ID_ID", id}, {"ID_IDTP", qualifier}};
}

// One variation on the standard roster: what to change in the input, and expect, which turns the
// standard claim into the rows this input should give. Members left empty keep the fixture's
// defaults.
struct ContentCase {
  const char* name;
  // True builds the folder on the structure without BSRECID and BSRECNM.
  bool older = false;
  std::string type = "I";
  Fields headerChanges;
  Fields lineChanges;
  // Text of BSRSTER.CTL; when empty, the test writes no such file. The ini member does the same
  // for KESTR32.INI.
  std::string control;
  std::string ini;
  // Laid over a complete provider row, which is added only when this is not empty.
  Fields providerChanges;
  std::function<void(Tables&)> expect;
};

TEST(RosterClaimContent, RowsWrittenForOneLine) {
  const ContentCase cases[] = {
      {"relationship empty: the insured is the patient", false, "I", {}, {}, "", "", {}, [](Tables&) {}},
      {"other relationship: the insured's own name and address", false, "I", {},
       {{"RL_PREL", "01"}, {"RL_ILNAME", "ROE"}, {"RL_IFNAME", "JOHN"}, {"RL_IADDR1", "2 ELM"},
        {"RL_ICITY", "AURORA"}, {"RL_ISTATE", "IL"}, {"RL_IZIP", "60505"}},
       "", "", {},
       [](Tables& t) {
         // CP_ISTATE needs no edit, as the insured's state is IL like the patient's.
         Fields& p = payerRow(t);
         p["CP_RELINS"] = "01";
         p["CP_LNAME"] = "ROE";
         p["CP_FNAME"] = "JOHN";
         // The patient's sex and birth date must not be carried over to another insured, so both
         // fields are expected blank.
         p.erase("CP_SEX");
         p.erase("CP_DOB");
         p["CP_IADDR1"] = "2 ELM";
         p["CP_ICITY"] = "AURORA";
         p["CP_IZIP"] = "60505";
       }},
      {"ICD-10 in force", false, "I", {}, {}, "", "[General]\nEnableIcd10CodeSupport=1\n", {},
       [](Tables& t) {
         header(t)["C_DIAG1"] = "Z23";
         header(t)["C_DIAGVS"] = "0";
       }},
      {"ICD-10 override", false, "I", {}, {}, "Influenza_Diagnosis_ICD10_Override=j111\n",
       "[General]\nEnableIcd10CodeSupport=1\n", {},
       [](Tables& t) {
         // The override is given as \"j111\" and expected in upper case.
         header(t)["C_DIAG1"] = "J111";
         header(t)["C_DIAGVS"] = "0";
       }},
      {"ICD-9 by date with ICD-10 support on", false, "P", {{"R_SERVDATE", "20150601"}}, {}, "",
       "[General]\nEnableIcd10CodeSupport=1\n", {},
       [](Tables& t) {
         // 1 June 2015 lies before 1 October 2015, when ICD-10 took effect for US claims, so the
         // ICD-9 code and version 9 are expected although the switch is on.
         for (Fields& l : t["BSLINES"]) l["L_FROM"] = l["L_TO"] = "20150601";
         // Type P changes the administration code and the diagnosis; the vaccine line keeps 90658,
         // since the case leaves R_HCPCS alone.
         t["BSLINES"][1]["L_HCPCS"] = "G0009";
         header(t)["C_SERVFROM"] = header(t)["C_SERVTHRU"] = header(t)["C_ROIDATE"] = "20150601";
         header(t)["C_DIAG1"] = "V0382";
         header(t)["C_DIAGVS"] = "9";
       }},
      {"line diagnosis with its version", false, "I", {}, {{"RL_DIAG", "J101"}, {"RL_DIAGVS", "0"}}, "", "", {},
       [](Tables& t) {
         // The line's own diagnosis replaces the roster's V0481, and its version is stored even
         // without the ICD-10 switch.
         header(t)["C_DIAG1"] = "J101";
         header(t)["C_DIAGVS"] = "0";
       }},
      {"H1N1 vaccine takes G9141", false, "I", {{"R_HCPCS", "G9142"}}, {}, "", "", {},
       [](Tables& t) {
         // The administration code follows the vaccine code here: G9142 brings G9141 in place of
         // the usual G0008.
         t["BSLINES"][0]["L_HCPCS"] = "G9142";
         t["BSLINES"][1]["L_HCPCS"] = "G9141";
       }},
      {"type R: one line of the administration amount", false, "R",
       {{"R_HCPCS", "G9008"}, {"R_VACCINE", "0"}, {"R_ADMIN", "12.50"}}, {{"RL_DIAG", "E119"}}, "", "", {},
       [](Tables& t) {
         t["BSLINES"] = {line(1, "G9008", "12.5")};
         total(t, "12.5", "1");
         header(t)["C_DIAG1"] = "E119";
       }},
      {"type R with both amounts: the total is the line written", false, "R", {{"R_HCPCS", "G9008"}},
       {{"RL_DIAG", "E119"}}, "", "", {},
       [](Tables& t) {
         // The vaccine amount of 15 is still on the roster but is not billed, so the total is 10
         // and not 25.
         t["BSLINES"] = {line(1, "G9008", "10")};
         total(t, "10", "1");
         header(t)["C_DIAG1"] = "E119";
       }},
      {"both amounts 0, both skip switches", false, "I", {{"R_VACCINE", "0"}, {"R_ADMIN", "0"}}, {},
       "Skip_Zero_Amount_Vaccine_Service_Lines=YES\nSkip_Zero_Amount_Admin_Service_Lines=YES\n", "", {},
       [](Tables& t) {
         // The claim is still written with no service lines, so its header stays expected, with a
         // total and units of 0.
         t["BSLINES"] = {};
         total(t, "0", "0");
       }},
      {"zero administration skipped", false, "I", {{"R_ADMIN", "0"}}, {}, "Skip_Zero_Amount_Admin_Service_Lines=yes\n",
       "", {},
       [](Tables& t) {
         // Only the vaccine line is left, for 15 and one unit. The switch is given as \"yes\" here
         // and as \"YES\" elsewhere; both count.
         t["BSLINES"] = {line(1, "90658", "15")};
         total(t, "15", "1");
       }},
      {"clean status and a line description", false, "I", {{"R_PROCDSC", "FLU SHOT"}}, {},
       "Save_Claims_With_Clean_Status=YES\n", "", {},
       [](Tables& t) {
         header(t)["STATUS"] = "CLN";
         t["BSLINESA"] = {{{"CLAIM", "101"}, {"LINE", "1"}, {"LA_PROCDSC", "FLU SHOT"}}};
       }},
      {"invalid NPI falls back to an XX provider ID", false, "I", {{"R_PROVID", "1234567890123"}}, {}, "", "",
       {{"P_NPI", "1234567890"}, {"P_IDTP", "XX"}, {"P_ID", "1234567890123"}},
       [](Tables& t) {
         // 1234567890 fails the NPI check digit, while the fixture's 1234567893 passes. The NPI
         // expected is the first ten digits of the provider ID; the two provider fields keep all
         // thirteen.
         header(t)["C_BILLNPI"] = "1234567890";
         header(t)["C_BILLPROV"] = header(t)["C_PIN_PROV"] = "1234567890123";
       }},
      {"referring last name only: entity type 2", false, "I", {{"R_REFLNAME", "SMITH"}, {"R_REFMI", "Q"}}, {}, "",
       "", {},
       [](Tables& t) {
         // R_REFMI is filled in the input, yet no NM_MI is expected: without a first name the
         // middle initial is dropped.
         t["BSRECNM"] = {{{"NM_CLAIM", "101"}, {"NM_TYPE", "REFC"}, {"NM_SEQA", "0"}, {"NM_SEQB", "0"},
                          {"NM_SEQC", "0"}, {"NM_ENTCD", "2"}, {"NM_LNAME", "SMITH"}}};
       }},
      {"referring person: entity type 1", false, "I",
       {{"R_REFLNAME", "SMITH"}, {"R_REFFNAME", "ANN"}, {"R_REFMI", "Q"}, {"R_REFSX", "JR"}}, {}, "", "", {},
       [](Tables& t) {
         t["BSRECNM"] = {{{"NM_CLAIM", "101"}, {"NM_TYPE", "REFC"}, {"NM_SEQA", "0"}, {"NM_SEQB", "0"},
                          {"NM_SEQC", "0"}, {"NM_ENTCD", "1"}, {"NM_LNAME", "SMITH"}, {"NM_FNAME", "ANN"},
                          {"NM_MI", "Q"}, {"NM_SUFX", "JR"}}};
       }},
      {"referring IDs: the NPI merged, a tax ID of type E", false, "I",
       {{"R_REFNPI", "1234567893"}, {"R_UPIN", "1234567893"}, {"R_IDTP", "X"}, {"R_REFLNAME", "SMITH"},
        {"R_REFTAXID", "987654321"}, {"R_REFTAXTP", "E"}},
       {}, "", "", {},
       [](Tables& t) {
         t["BSRECNM"] = {{{"NM_CLAIM", "101"}, {"NM_TYPE", "REFC"}, {"NM_SEQA", "0"}, {"NM_SEQB", "0"},
                          {"NM_SEQC", "0"}, {"NM_ENTCD", "2"}, {"NM_LNAME", "SMITH"}}};
         // R_UPIN repeats the NPI, so the two give a single XX row. The tax ID therefore takes
         // sequence 2, and its type E becomes qualifier 24.
         t["BSRECID"] = {refId("REFC", 0, 1, "1234567893", "XX"), refId("REFC", 0, 2, "987654321", "24")};
       }},
      {"facility", false, "I", {{"R_FACNAME", "CLINIC"}, {"R_FACNPI", "1234567893"}, {"R_FACST", "IL"}}, {}, "",
       "", {},
       [](Tables& t) {
         // Name and state go to the header, but the facility's NPI goes to BSRECID.
         header(t)["C_FACIND"] = "Y";
         header(t)["C_FACNAME"] = "CLINIC";
         header(t)["C_FACST"] = "IL";
         t["BSRECID"] = {refId("FACC", 0, 1, "1234567893", "XX")};
       }},
      {"central flu biller: a miscellaneous ID", false, "I", {}, {}, "Central_Flu_Biller_Default=YES\n", "", {},
       [](Tables& t) { t["BSRECID"] = {refId("MSCP", 1, 1, "39", "P4")}; }},
      {"older structure: central flu in the payer row, referring fields in the header", true, "I",
       {{"R_REFLNAME", "SMITH"}, {"R_UPIN", "U123"}, {"R_IDTP", "1G"}, {"R_FACID", "F9"}}, {},
       "Central_Flu_Biller_Default=YES\n", "", {},
       [](Tables& t) {
         // Erased, not emptied: written() returns no entry for a table the folder lacks, and the
         // comparison demands one for every table still listed.
         t.erase("BSRECID");
         t.erase("BSRECNM");
         // The same pair, 39 and P4, that the current structure stores as a MSCP row in BSRECID.
         payerRow(t)["CP_PRIAUT"] = "39";
         payerRow(t)["CP_PRIATP"] = "P4";
         header(t)["C_REFLNAME"] = "SMITH";
         header(t)["C_REFUPIN"] = "U123";
         header(t)["C_REFIDTP"] = "1G";
         header(t)["C_FACID"] = "F9";
         // A facility ID alone, with no name, is enough to set the indicator.
         header(t)["C_FACIND"] = "Y";
       }},
      {"older structure: facility ID and tax ID in the header", true, "P",
       {{"R_FACID", "F9"}, {"R_FACIDTP", "1C"}, {"R_FACTAXID", "111222333"}, {"R_FACTAXTP", "E"}}, {}, "", "", {},
       [](Tables& t) {
         t.erase("BSRECID");
         t.erase("BSRECNM");
         t["BSLINES"][1]["L_HCPCS"] = "G0009";
         header(t)["C_DIAG1"] = "V0382";
         header(t)["C_FACID"] = "F9";
         header(t)["C_FACIDTP"] = "1C";
         header(t)["C_FACTAXID"] = "111222333";
         header(t)["C_FACTAXTP"] = "E";
         header(t)["C_FACIND"] = "Y";
       }},
  };
  for (const ContentCase& c : cases) {
    SCOPED_TRACE(c.name);
    RosterDataFolder data(c.older);
    // Both files must be in the folder before the run that is to read them.
    if (!c.control.empty()) data.Write("BSRSTER.CTL", c.control);
    if (!c.ini.empty()) data.Write("KESTR32.INI", c.ini);
    if (!c.providerChanges.empty()) {
      // Sequence 11 and type S match C_BILLSEQ and C_BILLTYPE in the standard claim, so those
      // expectations hold for the changed provider as well.
      Fields p = {{"P_RECSEQ", "11"}, {"P_TYPE", "S"}, {"P_ID", "PRV123"}, {"P_ID_LOB", "MCB"},
                  {"P_FEDTAXID", "123456789"}, {"P_FEDTAXTP", "E"}, {"P_ASSIGNED", "A"}, {"P_SIGIND", "Y"}};
      for (const auto& [k, v] : c.providerChanges) p[k] = v;
      data.Add("BSPROV", p);
    }
    data.AddStandardRoster(1, c.type, 0, c.headerChanges);
    // PCN1 comes back as C_PCN, and within CP_INSID as HICPCN1.
    data.AddLine(1, 1, "PCN1", c.lineChanges);
    auto request = data.Request(1);
    // A failed ASSERT leaves the whole test function, so the cases after it do not run.
    ASSERT_EQ(GenerateRosterClaims(request, {}), 0);
    // Built anew for each case, so one case's edits cannot reach the next.
    Tables expected = standardClaim();
    c.expect(expected);
    const Tables actual = written(data);
    for (const auto& [table, rows] : expected) {
      ASSERT_TRUE(actual.count(table)) << table;
      const auto& got = actual.at(table);
      // Checked before the loop, which indexes both lists by the same number. Rows are matched by
      // position, so their order in the table counts.
      ASSERT_EQ(got.size(), rows.size()) << table;
      for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(got[i], rows[i]) << table << " row " << i + 1;
    }
  }
}

// Calls AdministrationCode directly, without a data folder. For type P and 90732, submitter 00650
// gives 90471 on COM but G0009 on MCB, while 00999 gives G0009 on COM. G9142 gives G9141 in each
// of its rows, and an empty result means that no code applies.
TEST(RosterClaimContent, AdministrationCodes) {
  const struct {
    const char* sInter;
    const char* lob;
    const char* type;
    const char* hcpcs;
    const char* code;
  } cases[] = {
      {"00650", "COM", "P", "90732", "90471"}, {"00150", "COM", "Z", "X", "90471"},
      {"00650", "MCB", "P", "90732", "G0009"}, {"00150", "MCB", "H", "90746", "G0010"},
      {"00150", "MCB", "I", "G9142", "G9141"}, {"00150", "MCB", "I", "90658", "G0008"},
      {"00150", "MCB", "D", "S0315", ""},      {"00820", "BS", "I", "90658", "90471"},
      {"00820", "BS", "I", "G9142", "G9141"},  {"00820", "BS", "Z", "X", "90471"},
      {"00820", "MCB", "I", "90658", "G0008"}, {"00820", "MCB", "Z", "X", ""},
      {"", "MCB", "T", "90715", "90471"},      {"", "COM", "M", "90734", "90471"},
      {"", "COM", "I", "G9142", "G9141"},      {"00999", "COM", "P", "90732", "G0009"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AdministrationCode(c.sInter, c.lob, c.type, c.hcpcs), c.code)
        << c.sInter << " " << c.lob << " " << c.type << " " << c.hcpcs;
}

// Uses the full generator, because the submitter number comes from the SUBMIT table and must be
// changed there before the run.
TEST(RosterClaimContent, SubmitterChangesTheSingleLineTypes) {
  // S_INTER "00820": hepatitis rosters bill one line and take "4019".
  RosterDataFolder data;
  const DATA4 submit = data.table("SUBMIT");
  // Makes the first record current, the one f4assign changes; d4lock takes a record number, so
  // both have to mean record 1.
  d4top(submit);
  d4lock(submit, 1);
  f4assign(d4field(submit, "S_INTER"), "00820");
  // CodeBase writes a changed record out before it releases the lock, so the run finds the new
  // number.
  d4unlock(submit);
  data.AddStandardRoster(1, "H", 1, {{"R_HCPCS", "90746"}});
  auto request = data.Request(1);
  ASSERT_EQ(GenerateRosterClaims(request, {}), 0);
  const Tables t = written(data);
  ASSERT_EQ(t.at("BSLINES").size(), 1u);
  EXPECT_EQ(t.at("BSLINES")[0].at("L_HCPCS"), "90746");
  // The single line carries the vaccine code 90746 but the administration amount of 10; the 15 for
  // the vaccine is not billed.
  EXPECT_EQ(t.at("BSLINES")[0].at("L_CHARGES"), "10");
  EXPECT_EQ(t.at("BSCLAIM")[0].at("C_DIAG1"), "4019");
  EXPECT_EQ(t.at("BSCLAIM")[0].at("C_TOTCHGS"), "10");
  // The run reports its total back through the request, and it must agree with the claim header's.
  EXPECT_DOUBLE_EQ(request.AmountGenerated, 10.0);
}

}  // namespace
}  // namespace roster
