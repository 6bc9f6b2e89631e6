/*
 * Checks the payer records built for a claim (DA0, DA1, DA2, DAM and the DC group) in both NSF and
 * ANSI output, and the kept-field paths of the payer and patient groups. Most tests start from one
 * baseline claim, change an input or two, call BuildPayerGroup through the fixture and compare
 * whole records, single fields or the list of record IDs. The build also writes into the claim it
 * is given, so some tests read their results from the claim afterwards, and tests that build
 * repeatedly depend on their order. The last tests compare two routes to the same text: table
 * fields against named values, and in-place writers against string formatters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/flatfile/code_conversions.h"
#include "common/flatfile/text_fields.h"
#include "libs/prepcore/testing/record_layout.h"
#include "libs/prepcore/testing/table_fixture.h"
#include "libs/profprepare/insurance_records.h"
#include "libs/profprepare/intermediary_lists.h"
#include "libs/profprepare/patient_records.h"
#include "libs/profprepare/professional_options.h"
#include "libs/profprepare/receiver_rules.h"

namespace profprepare {
namespace {

using prepcore::testing::BuildGoldenRecord;
using prepcore::testing::FirstFieldDifference;
using prepcore::testing::OutputKind;
using prepcore::testing::RecordLayoutOf;
using Fields = std::map<std::string, std::string>;

// The baseline payer row behind the expected values below; a change here has to be matched in
// da0Nsf, da1Nsf, da2Nsf and their ANSI overlays. Group number, group name and middle initial are
// filled so that a rule which blanks or replaces them shows up as a difference.
ValueRowFields payerRow() {
  ValueRowFields row{{"CP_PAYSRC", "C"},        {"CP_PAYID", "PAY77"},       {"CP_PAYNAME", "MEDICARE B"},
                     {"CP_GRPNO", "GRP1"},      {"CP_GRPNM", "GROUP ONE"},   {"CP_ASNBEN", "Y"},
                     {"CP_SIGSRC", "C"},        {"CP_RELINS", "01"},         {"CP_INSID", "123456789A"},
                     {"CP_PATID", "PAT1"},      {"CP_LNAME", "DOE"},         {"CP_FNAME", "JOHN"},
                     {"CP_MI", "Q"},            {"CP_GEN", "SR"},            {"CP_SEX", "M"},
                     {"CP_DOB", "19480303"},    {"CP_ESTAT", "R"},           {"CP_PADDR1", "PO BOX 1"},
                     {"CP_PCITY", "JACKSONVILLE"}, {"CP_PSTATE", "FL"},      {"CP_PZIP", "322310000"},
                     {"CP_IADDR1", "1 MAIN ST"}, {"CP_ICITY", "TAMPA"},      {"CP_ISTATE", "FL"},
                     {"CP_IZIP", "336010000"},  {"CP_IPHONE", "8135551234"}, {"CP_ENAME", "ACME"},
                     {"CP_ICNTRY", "US"},       {"CP_ICNTACT", "JOHN DOE"}};
  return row;
}

// A claim with its build input wired together. The input holds pointers to the header, claim,
// options and payer map of this same object, so a copied or moved fixture would still point into
// its source. Construct one in place per case and pass it by reference.
struct InsuranceClaim {
  // A balance of 25 comes out in DA1 as 0002500, that is 25.00 with two implied decimals in seven
  // digits. The patient is female unless a test changes C_PATSEX, which matters to the
  // relationship conversion.
  ValueRowFields header{{"C_PATSEX", "F"}, {"C_BALDUE", "25"}};
  // Rows are indexed by payer number, 1 to 3, so slot 0 is an empty placeholder. All three payers
  // start with identical data; differences between them come from the test's own changes.
  std::array<ValueRowFields, 4> rows{ValueRowFields{}, payerRow(), payerRow(), payerRow()};
  PreparedClaim claim;
  prepcore::PrepareOptions options{ProfessionalOptionTables()};
  prepcore::PayerIdMap payerIds;
  PayerGroupInput in;

  InsuranceClaim() {
    claim.Payers[1].Row = 1;
    claim.Payers[1].PayerId = "PAY77";
    claim.Payers[1].Lob = "MCB";
    // This entry is what produces the DAM record in ANSI output. Payers added later get no such
    // entry, so their groups have no DAM.
    prepcore::AddRecIdInfo(claim.Payers[1].Ids, "MSCP", "AUTH1", "G1", "");
    // Payer 1 is the one the claim is submitted to, which gives its DA0 the payer kind P. Building
    // a different payer gives I.
    claim.SubmissionPayerSlot = 1;
    in.Header = &header;
    in.Claim = &claim;
    in.Options = &options;
    in.PayerIds = &payerIds;
    in.ClaimPayerId = "PAY77";
    in.Pcn = "PCN42";
    // Build leaves this value alone, so a case can set it to 2 beforehand and have it take effect;
    // in the ANSI cases below that blanks the MSP type or the long group number.
    in.Ordinal = 1;
  }

  // A second (and third) payer row of that LOB.
  void AddPayer(int n, const char* lob) {
    claim.Payers[static_cast<std::size_t>(n)].Row = n;
    claim.Payers[static_cast<std::size_t>(n)].Lob = lob;
  }
  ValueRowFields& Row(int n) { return rows[static_cast<std::size_t>(n)]; }

  // Sets the per-call inputs and builds one payer's group. Code, LOB, output kind, payer number
  // and payer row are overwritten on each call, while other inputs such as Ordinal,
  // VersionNational and Da2Switch keep what the test set. The claim is not reset between calls, so
  // whatever a build changes in it is seen by the next one.
  PayerGroupRecords Build(std::string code, std::string lob, bool ansi, int payer = 1) {
    in.Code = std::move(code);
    in.Lob = std::move(lob);
    in.AnsiOutput = ansi;
    in.Payer = payer;
    // The row must belong to the same number as in.Payer; setting both here keeps them from
    // drifting apart.
    in.PayerRow = &rows[static_cast<std::size_t>(payer)];
    // The constructor already gives payer 1 the LOB MCB, so this takes effect just for a test that
    // has emptied it. Building with LOB BS therefore still leaves payer 1 as MCB unless the case
    // sets that too, and several rules depend on the pair.
    if (claim.Payers[1].Lob.empty()) claim.Payers[1].Lob = in.Lob;
    return BuildPayerGroup(in);
  }
};

// Reads a named field from the first record with the given ID, using the layout of the output
// kind. The ansi flag must be the one the group was built with, or the field would be cut at the
// wrong positions.
std::string fieldOf(const PayerGroupRecords& built, const char* id, bool ansi, const std::string& name) {
  for (const auto& r : built.Records)
    if (r.RecordId() == id)
      return prepcore::testing::FieldValue(RecordLayoutOf(id, ansi ? OutputKind::Ansi : OutputKind::Nsf), r.text(),
                                           name);
  // Keeps a missing record distinct from a blank field: a case that expects an empty string fails
  // when the record was not built at all.
  return "<none>";
}

// Joins the IDs in build order, so a comparison checks presence, order and duplicates at once, as
// in "DA0 DA1 DA2".
std::string recordIds(const PayerGroupRecords& built) {
  std::string ids;
  for (const auto& r : built.Records) ids += (ids.empty() ? "" : " ") + r.RecordId();
  return ids;
}

// Later values win, and an empty string is a value too: laying {"group name", ""} over the
// baseline expects a blank group name rather than dropping the expectation.
void over(Fields& base, const Fields& more) {
  for (const auto& [k, v] : more) base[k] = v;
}

// The common start of the expected records; sequence 01 belongs to payer 1 and PCN42 is the
// fixture's control number.
Fields head(const char* id) { return {{"record ID", id}, {"sequence", "01"}, {"patient control number", "PCN42"}}; }

// Expected NSF DA0 for payer 1 as submission payer, and the base on which the ANSI expectation is
// laid. Local ID and other fields not listed here are left to BuildGoldenRecord.
Fields da0Nsf() {
  Fields f = head("DA0");
  over(f, {{"payer kind", "P"},      {"source of payment", "C"}, {"MSP type", "MP"},     {"payer ID", "PAY77"},
           {"CP_PAYNAME", "MEDICARE B"}, {"group number", "GRP1"}, {"group name", "GROUP ONE"},
           {"assignment", "Y"},      {"signature source", "C"},  {"relationship", "01"}, {"insured ID", "123456789A"},
           {"CP_LNAME", "DOE"},      {"CP_FNAME", "JOHN"},       {"CP_MI", "Q"},          {"CP_GEN", "SR"},
           {"CP_SEX", "M"},          {"CP_DOB", "19480303"},     {"CP_ESTAT", "R"}});
  return f;
}
// Holds just what ANSI output changes or adds over da0Nsf: for instance relationship 01 becomes 18
// and the MSP type goes blank, while the short name fields keep their NSF values beside the long
// ones.
Fields da0Ansi() {
  return {{"MSP type", ""},
          {"relationship", "18"},
          {"ANSI payer ID", "PAY77"},
          {"CP_PATID", "PAT1"},
          {"claim filing indicator", "MB"},
          {"long last name", "DOE"},
          {"long first name", "JOHN"},
          {"long middle name", "Q"},
          {"long suffix", "SR"},
          {"long payer name", "MEDICARE B"},
          {"long group number", "GRP1"},
          {"long group name", "GROUP ONE"},
          {"plan name", "GROUP ONE"},
          {"long insured ID", "123456789A"},
          {"force address contact", "N"},
          {"force demographics", "N"}};
}
Fields da1Nsf() {
  Fields f = head("DA1");
  over(f, {{"CP_PADDR1", "PO BOX 1"}, {"CP_PCITY", "JACKSONVILLE"}, {"CP_PSTATE", "FL"}, {"CP_PZIP", "322310000"},
           {"C_BALDUE", "0002500"}});
  // Zero amounts are written as seven zeros, not blanks, so each must be listed as an expected
  // value.
  for (const char* amount : {"CP_DISCC", "CP_DISO", "CP_ALLOW", "CP_DEDUCT", "CP_COINS", "CP_PAID"})
    f[amount] = "0000000";
  return f;
}
Fields da1Ansi() { return {{"long address 1", "PO BOX 1"}, {"long city", "JACKSONVILLE"}}; }
Fields da2Nsf() {
  Fields f = head("DA2");
  // With no CP_EID in the row the employer ID falls back to the group number, GRP1. A rule case
  // further down sets CP_EID to EMP9 and expects that instead.
  over(f, {{"CP_IADDR1", "1 MAIN ST"}, {"CP_ICITY", "TAMPA"}, {"CP_ISTATE", "FL"}, {"CP_IZIP", "336010000"},
           {"CP_IPHONE", "8135551234"}, {"CP_ENAME", "ACME"}, {"employer ID", "GRP1"}});
  return f;
}
Fields da2Ansi() { return {{"long address 1", "1 MAIN ST"}, {"long city", "TAMPA"}, {"CP_ICNTACT", "JOHN DOE"}}; }
// Mirrors the entry added in the fixture's constructor. The call there passes identifier before
// qualifier, so AUTH1 is the identifier and G1 the qualifier.
Fields damValues() {
  Fields f = head("DAM");
  over(f, {{"owner type", "MSCP"}, {"entry sequence", "00001"}, {"identifier", "AUTH1"}, {"qualifier", "G1"}});
  return f;
}

// Expectations for one receiver, given as differences from the baseline. da0Nsf and da1Nsf apply
// to NSF output, da0Ansi to ANSI output, and da2 to both.
struct Golden {
  const char* code;
  const char* lob;
  // Record IDs expected for NSF. No ANSI list is needed, because these receivers all yield DA0 DA1
  // DA2 DAM there.
  const char* nsfRecords;
  Fields da0Nsf, da0Ansi, da1Nsf, da2;
};

TEST(InsuranceRecords, GoldenRecordsOfEachReceiverInBothOutputKinds) {
  // An empty map means the receiver leaves that record at the baseline. In the 00900 Medicaid
  // case, for example, the NSF payer ID stays PAY77, but the ANSI payer ID gains the source code C
  // in front and becomes CPAY77.
  const std::vector<Golden> cases{
      {"12345", "MCB", "DA0 DA1 DA2", {}, {}, {}, {}},
      {"00803", "MCB", "DA0 DA1", {{"group name", ""}},
       {{"group name", ""}, {"long group name", ""}, {"plan name", ""}}, {}, {}},
      {"00640", "COM", "DA0 DA1 DA2", {{"MSP type", "IP"}}, {}, {}, {{"employer ID", ""}}},
      {"00900", "MCD", "DA0 DA1", {{"group name", ""}}, {{"ANSI payer ID", "CPAY77"}}, {{"zero payment", "N"}}, {}},
      {"AVAIL", "MCB", "DA0 DA1 DA2", {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    for (const bool ansi : {false, true}) {
      InsuranceClaim claim;
      // Brings payer 1 into line with the claim's LOB; otherwise it would stay MCB and the COM and
      // MCD cases would test a mixed pair.
      claim.claim.Payers[1].Lob = c.lob;
      const auto built = claim.Build(c.code, c.lob, ansi);
      const std::string where = std::string(c.code) + (ansi ? " ANSI" : " NSF");
      EXPECT_EQ(recordIds(built), ansi ? "DA0 DA1 DA2 DAM" : c.nsfRecords) << where;
      // Without the DC group every record built is a counted one. The coordination of benefits
      // tests below show the two numbers parting.
      EXPECT_EQ(built.CountedRecords, static_cast<int>(built.Records.size())) << where;
      const OutputKind kind = ansi ? OutputKind::Ansi : OutputKind::Nsf;
      // Builds the whole expected record from named values and compares it field by field, so the
      // failure text names the first field that differs. A record that is absent is passed over
      // without a failure here; the record ID comparison above is what catches it.
      const auto check = [&](const char* id, const Fields& values) {
        for (const auto& r : built.Records) {
          if (r.RecordId() != id) continue;
          const auto& layout = RecordLayoutOf(id, kind);
          EXPECT_EQ(FirstFieldDifference(layout, BuildGoldenRecord(layout, values), r.text()), "") << where;
          return;
        }
      };
      Fields da0 = da0Nsf();
      // Order matters: the ANSI overlay goes on first and the receiver's own differences last, so
      // a receiver can override a general ANSI value such as the plan name.
      if (ansi) {
        over(da0, da0Ansi());
        over(da0, c.da0Ansi);
      } else {
        over(da0, c.da0Nsf);
      }
      check("DA0", da0);
      Fields da1 = da1Nsf();
      // The receiver's DA1 differences are laid on for NSF alone; ANSI expects the same DA1 from
      // each receiver in the table.
      over(da1, ansi ? da1Ansi() : c.da1Nsf);
      check("DA1", da1);
      Fields da2 = da2Nsf();
      // The receiver's DA2 changes hold for both kinds, so 00640 expects a blank employer ID in
      // ANSI as well; the ANSI address fields are then added on top.
      over(da2, c.da2);
      if (ansi) over(da2, da2Ansi());
      check("DA2", da2);
      if (ansi) check("DAM", damValues());
    }
  }
}

// One rule checked through one field: setUp alters a fresh fixture, the chosen payer's group is
// built, and the field is read back.
struct RuleCase {
  const char* name;
  const char* code;
  const char* lob;
  // Chooses both the output built and the layout used to read it.
  bool ansi;
  // The payer whose group is built. For 2 or 3 the setup also has to register that payer in the
  // claim.
  int payer;
  std::function<void(InsuranceClaim&)> setUp;
  const char* record;
  const char* field;
  // Leading blanks count: a short insured ID AB1 for 00865 is expected with four blanks before it,
  // seven characters in all. An empty string means the record exists but the field is blank.
  std::string expected;
};

// Changes one field of payer n's row, leaving the rest of the baseline in place.
void set(InsuranceClaim& c, int n, const char* field, const char* value) { c.Row(n).Set(field, value); }

TEST(InsuranceRecords, ReceiverRules) {
  const auto none = [](InsuranceClaim&) {};
  // The setup helpers return closures that capture their text arguments as plain pointers, so they
  // must be given string literals or other text that outlives the case table.
  const auto row = [](int n, const char* field, const char* value) {
    return [=](InsuranceClaim& c) { set(c, n, field, value); };
  };
  const auto option = [](const char* key) { return [=](InsuranceClaim& c) { c.options.Set(key, true); }; };
  // An empty second argument registers payer 2 alone; otherwise payers 2 and 3 are both added.
  const auto payers = [](const char* lob2, const char* lob3) {
    return [=](InsuranceClaim& c) {
      c.AddPayer(2, lob2);
      if (*lob3 != 0) c.AddPayer(3, lob3);
    };
  };
  // Runs two setups in order, so when both touch the same field the second one wins. It nests for
  // three changes, as one of the 00680 cases does.
  const auto both = [](std::function<void(InsuranceClaim&)> a, std::function<void(InsuranceClaim&)> b) {
    return [=](InsuranceClaim& c) {
      a(c);
      b(c);
    };
  };
  // Changes payer 1's own LOB, which is separate from the LOB passed to Build; some rules need the
  // two to agree.
  const auto payerLob = [](const char* lob) { return [=](InsuranceClaim& c) { c.claim.Payers[1].Lob = lob; }; };
  const auto mapped = [](const char* text) { return [=](InsuranceClaim& c) { c.payerIds.LoadText(text); }; };
  // Cases often come in pairs that pin a rule from both sides. With insured ID ABC123, 00900 and
  // Blue Shield, NSF moves the prefix to the payer ID (PAY77ABC) and keeps 123 as the insured ID,
  // while ANSI keeps ABC123 whole. Likewise a source code Z becomes C in ANSI, stays Z in NSF, and
  // becomes C there too once the conversion option is on.
  const RuleCase cases[] = {
      // D1: source codes.
      {"ANSI Z of a Medicare payer", "12345", "MCB", true, 1, row(1, "CP_PAYSRC", "Z"), "DA0", "source of payment",
       "C"},
      {"ANSI Z filing indicator", "12345", "MCB", true, 1, row(1, "CP_PAYSRC", "Z"), "DA0",
       "claim filing indicator", "MB"},
      {"NSF Z kept", "12345", "MCB", false, 1, row(1, "CP_PAYSRC", "Z"), "DA0", "source of payment", "Z"},
      {"NSF Z converted by option", "12345", "MCB", false, 1,
       both(row(1, "CP_PAYSRC", "Z"), option("Convert_Payer_Source_Code_Z_To_C")), "DA0", "source of payment", "C"},
      {"empty source", "12345", "MCB", true, 1, row(1, "CP_PAYSRC", ""), "DA0", "claim filing indicator", "CI"},
      {"stored filing indicator", "12345", "MCB", false, 1,
       [](InsuranceClaim& c) { c.Row(1).Set("CP_PAYSRC", "BL").SetWidth("CP_PAYSRC", 3); }, "DA0",
       "source of payment", "G"},
      // D2: payer IDs.
      {"00803 Medicare before a gap payer", "00803", "MCB", false, 1, payers("GAP", ""), "DA0", "payer ID",
       "PAY77NONE"},
      {"mapped ANSI payer ID", "12345", "MCB", true, 1, mapped("PAY77|MAPPED1\r\n"), "DA0", "ANSI payer ID",
       "MAPPED1"},
      {"trimmed extension", "12345", "MCB", true, 1,
       both(row(1, "CP_PAYID", "PAY7777"), option("Trim_Payer_Id_Extensions")), "DA0", "ANSI payer ID", "PAY77"},
      {"list D Blue Shield prefix", "00900", "BS", false, 1, both(payerLob("BS"), row(1, "CP_INSID", "ABC123")),
       "DA0", "payer ID", "PAY77ABC"},
      {"list D Blue Shield insured ID", "00900", "BS", false, 1,
       both(payerLob("BS"), row(1, "CP_INSID", "ABC123")), "DA0", "insured ID", "123"},
      {"list D Blue Shield ANSI", "00900", "BS", true, 1, both(payerLob("BS"), row(1, "CP_INSID", "ABC123")), "DA0",
       "insured ID", "ABC123"},
      {"list A 77031", "00640", "MCB", false, 1, row(1, "CP_PAYID", "77031"), "DA0", "payer ID", "77031AC"},
      {"00865 short insured ID", "00865", "MCB", false, 1, row(1, "CP_INSID", "AB1"), "DA0", "insured ID",
       "    AB1"},
      {"00865 letter prefix", "00865", "MCB", false, 1, row(1, "CP_INSID", "ABCD12"), "DA0", "insured ID",
       "ABC D12"},
      {"00760 Nebraska Medicaid", "00760", "MCD", true, 1, mapped("PAY77|AIDNE01\r\n"), "DA0", "ANSI payer ID",
       "NEMEDICAID"},
      {"prepended source", "12345", "MCB", true, 1, option("Prepend_Source_Code_To_Ansi_Payer_ID"), "DA0",
       "ANSI payer ID", "CPAY77"},
      {"526002033", "12345", "MCB", true, 1, row(1, "CP_PAYID", "526002033"), "DA0", "ANSI payer ID",
       "526002033MCP"},
      // D3: MSP type.
      {"gap payer", "12345", "MCB", false, 2, payers("GAP", ""), "DA0", "MSP type", "MG"},
      {"stored type", "12345", "MCB", false, 1, row(1, "CP_INSTYP", "12"), "DA0", "MSP type", "12"},
      {"list B later payer", "12345", "COM", false, 2, payers("COM", ""), "DA0", "MSP type", "SP"},
      {"00803 Blue Shield later payer", "00803", "BS", false, 2, both(payers("BS", ""), row(2, "CP_PAYSRC", "G")),
       "DA0", "MSP type", "SP"},
      {"00680 later payer after Medicare", "00680", "MCB", false, 2,
       both(payers("COM", ""), both(row(2, "CP_PAYID", "00680X"), row(2, "CP_PAYSRC", "F"))), "DA0", "MSP type",
       "SP"},
      {"00680 later Medicare source", "00680", "MCB", false, 2, payers("COM", ""), "DA0", "MSP type", ""},
      {"00680 first payer", "00680", "MCB", false, 1, row(1, "CP_PAYSRC", "F"), "DA0", "MSP type", ""},
      {"list D commercial", "00900", "COM", false, 1, none, "DA0", "MSP type", ""},
      {"ANSI Medicaid source", "12345", "COM", true, 2,
       both(payers("MCB", ""), row(2, "CP_PAYSRC", "D")), "DA0", "MSP type", "MC"},
      {"ANSI MG becomes MI", "12345", "MCB", true, 2, payers("GAP", ""), "DA0", "MSP type", "MI"},
      {"ANSI 5010 other payer not Medicare", "12345", "MCB", true, 2,
       both(payers("GAP", ""), [](InsuranceClaim& c) { c.in.Ordinal = 2; }), "DA0", "MSP type", ""},
      {"ANSI MG of a Medicare row", "12345", "MCB", true, 2,
       both(payers("MCB", ""), row(2, "CP_INSTYP", "MG")), "DA0", "MSP type", "MI"},
      {"ANSI submission payer 01", "12345", "MCB", true, 1, row(1, "CP_INSTYP", "12"), "DA0", "MSP type", ""},
      // D4: group number and name.
      {"list B Medicare without group number", "00430", "MCB", false, 1, row(1, "CP_GRPNO", ""), "DA0",
       "group number", "NONE"},
      {"list B Medicare group name", "00430", "MCB", false, 1, none, "DA0", "group name", "MEDICARE B"},
      {"00870 tildes", "00870", "MCB", false, 1, row(1, "CP_GRPNM", "A~B"), "DA0", "group name", "A B"},
      {"00680 payer name for an empty group name", "00680", "MCB", false, 1, row(1, "CP_GRPNM", ""), "DA0",
       "group name", "MEDICARE B"},
      {"00803 third payer", "00803", "MCB", false, 3, payers("COM", "COM"), "DA0", "group number", ""},
      {"5010 Medicare row", "12345", "MCB", true, 1, [](InsuranceClaim& c) { c.in.Ordinal = 2; }, "DA0",
       "long group number", ""},
      // D5: assignment, signature source and the other-insurance note.
      {"00680 derived signature", "00680", "MCB", false, 1,
       both(row(1, "CP_SIGSRC", ""), [](InsuranceClaim& c) { c.header.Set("C_RELINFO", "Y"); }), "DA0",
       "signature source", "B"},
      {"00870 later payer assignment", "00870", "MCB", false, 2, both(payers("COM", ""), row(2, "CP_ASNBEN", "")),
       "DA0", "assignment", "N"},
      {"00803 Medicaid note blanks the name", "00803", "MCD", false, 2, payers("COM", ""), "DA0", "CP_LNAME", ""},
      // D6: relationship.
      {"strict: invalid relationship", "12345", "MCB", false, 1,
       both(row(1, "CP_RELINS", "X"), option("Strict_Adherence_To_Nsf_Numeric_Fields")), "DA0", "relationship",
       "09"},
      {"00820 with the marker field", "00820", "MCB", true, 1,
       both(row(1, "CP_RELINS", ""), row(1, "CP_ANSICVT", "Y")), "DA0", "relationship", "21"},
      {"NSF relationship in ANSI form by option", "12345", "MCB", false, 1,
       option("Enable_Ansi_Patient_Relationship"), "DA0", "relationship", "18"},
      // DA0 details.
      {"other payer", "12345", "MCB", false, 2, payers("COM", ""), "DA0", "payer kind", "I"},
      {"00820 local ID", "00820", "MCB", false, 1, none, "DA0", "local ID", "PAY77"},
      {"Medicaid ID from the insured ID", "12345", "MCB", false, 2, payers("MCD", ""), "DA0", "Medicaid ID",
       "123456789A"},
      {"00803 Blue Shield local reference", "00803", "BS", false, 1,
       [](InsuranceClaim& c) { c.header.Set("C_LOC19", "HN#" + std::string(25, 'X') + "A#REF000000042"); }, "DA0",
       "local reference", "REF000000042"},
      {"00680 national version 00104", "00680", "MCB", false, 1,
       [](InsuranceClaim& c) {
         // CP_MCDID is filled so that the expected blank proves the field was suppressed for this
         // national version and not merely empty in the row.
         c.in.VersionNational = "00104";
         c.Row(1).Set("CP_MCDID", "MCD9");
       },
       "DA0", "Medicaid ID", ""},
      // DA1 and DA2 details.
      {"list D later payer zero payment", "00900", "MCD", false, 2, payers("COM", ""), "DA1", "zero payment", "Z"},
      {"strict filler", "12345", "MCB", false, 1, option("Strict_Adherence_To_Nsf_Numeric_Fields"), "DA1",
       "filler 230", "000000000"},
      {"Champus data", "12345", "CHA", false, 1,
       both(row(1, "CP_PAYSRC", "H"), row(1, "CP_EFFDAT", "20250101")), "DA1", "Champus data",
       "    20250101"},
      {"employer ID", "12345", "MCB", false, 1, row(1, "CP_EID", "EMP9"), "DA2", "employer ID", "EMP9"},
      {"ANSI insured country", "12345", "MCB", true, 1, row(1, "CP_ICNTRY", "CA"), "DA2", "CP_ICNTRY", "CA"},
      {"DAM tax ID", "12345", "MCB", true, 1,
       [](InsuranceClaim& c) {
         // The fixture's AUTH1 entry has to go first: fieldOf reads the first DAM record, which
         // would otherwise carry AUTH1 in place of the tax ID.
         c.claim.Payers[1].Ids.clear();
         // With this option on, 591234567 is written as 59-1234567, the hyphen following the
         // second digit.
         c.options.Set("Ansi_Force_Separator_Fed_Tax_EIN", true);
         prepcore::AddRecIdInfo(c.claim.Payers[1].Ids, "MSCP", "591234567", "EI", "");
       },
       "DAM", "identifier", "59-1234567"},
  };
  for (const auto& c : cases) {
    // A fresh fixture per case keeps options, payers and writer state from leaking into the next
    // one.
    InsuranceClaim claim;
    c.setUp(claim);
    EXPECT_EQ(fieldOf(claim.Build(c.code, c.lob, c.ansi, c.payer), c.record, c.ansi, c.field), c.expected)
        << c.name;
  }
}

// One receiver, LOB and payer for which DA1 or DA2 may be left out. The whole list of IDs is
// compared, so a case fails for a record too many as well as for one too few.
struct SkipCase {
  const char* name;
  const char* code;
  const char* lob;
  int payer;
  std::function<void(InsuranceClaim&)> setUp;
  const char* records;  // NSF output
};

TEST(InsuranceRecords, Da1AndDa2SkipRules) {
  const auto none = [](InsuranceClaim&) {};
  // The field list is copied into the closure, so the returned setup stays valid after the
  // helper's argument is gone. It blanks fields of payer 1's row.
  const auto blank = [](std::vector<const char*> fields) {
    return [=](InsuranceClaim& c) {
      for (const char* f : fields) c.Row(1).Set(f, "");
    };
  };
  // Registers both payer 2 and payer 3 with the same LOB, which serves the cases that build payer
  // 2 as well as those where payer 1 looks at what follows it.
  const auto later = [](const char* lob) {
    return [=](InsuranceClaim& c) {
      c.AddPayer(2, lob);
      c.AddPayer(3, lob);
    };
  };
  const auto payerLob = [](const char* lob) { return [=](InsuranceClaim& c) { c.claim.Payers[1].Lob = lob; }; };
  // Neighbouring cases differ in one condition, so read them together. For 00870, a row without
  // any payer address drops DA1, yet the city alone is enough to bring it back. For 00590
  // Medicare, DA2 is absent when the payer stands alone and appears when a later payer has LOB
  // MEB.
  const SkipCase cases[] = {
      {"list B Blue Shield", "00640", "BS", 1, none, "DA0 DA2"},
      {"00430 Blue Shield", "00430", "BS", 1, none, "DA0 DA1 DA2"},
      {"00870 without payer address", "00870", "MCB", 1, blank({"CP_PADDR1", "CP_PCITY", "CP_PSTATE", "CP_PZIP"}),
       "DA0 DA2"},
      {"00870 with a payer city", "00870", "MCB", 1, blank({"CP_PADDR1", "CP_PSTATE", "CP_PZIP"}), "DA0 DA1 DA2"},
      {"list D Champus to Champus", "00900", "CHA", 1, payerLob("CHA"), "DA0 DA2"},
      {"list D Tricare to Champus", "00900", "TRI", 1, payerLob("CHA"), "DA0 DA1 DA2"},
      {"00720 Blue Shield", "00720", "BS", 1, none, "DA0"},
      {"00720 Medicare without insured city", "00720", "MCB", 1, blank({"CP_ICITY"}), "DA0 DA1"},
      {"00720 Medicare without payer state", "00720", "MCB", 1, blank({"CP_PSTATE"}), "DA0 DA2"},
      {"LOB without DA2", "12345", "MCB", 1, [](InsuranceClaim& c) { c.in.Da2Switch = false; }, "DA0 DA1"},
      {"list B later payer not commercial", "00430", "MCB", 2, later("MCB"), "DA0 DA1"},
      {"list B later payer commercial", "00430", "COM", 2, later("COM"), "DA0 DA1 DA2"},
      {"list C Medicare with a later Medicare payer", "00590", "MCB", 1, later("MEB"), "DA0 DA1 DA2"},
      {"list C Medicare alone", "00590", "MCB", 1, none, "DA0 DA1"},
      {"list B Medicare not list C", "00430", "MCB", 1, later("MCB"), "DA0 DA1"},
      {"00591 Medicare with a later Medicare payer", "00591", "MCB", 1, later("MCB"), "DA0 DA1 DA2"},
      {"00803 Medicare alone", "00803", "MCB", 1, none, "DA0 DA1"},
      {"00803 Medicare with a later Medicare payer", "00803", "MCB", 1, later("MCB"), "DA0 DA1 DA2"},
      {"00803 Blue Shield", "00803", "BS", 1, none, "DA0 DA1 DA2"},
      {"list D Medicaid", "00900", "MCD", 1, none, "DA0 DA1"},
      {"list D Tricare", "00900", "TRI", 1, payerLob("MCB"), "DA0 DA1 DA2"},
  };
  for (const auto& c : cases) {
    InsuranceClaim claim;
    c.setUp(claim);
    EXPECT_EQ(recordIds(claim.Build(c.code, c.lob, false, c.payer)), c.records) << c.name;
  }
}

// A claim sent to payer 02 with payer 01's adjudication loaded.
struct CobClaim : InsuranceClaim {
  // Here payer 1 is an earlier payer and payer 2 the submission payer, the reverse of the base
  // fixture. The base constructor runs first, so payer 1 keeps its AUTH1 entry and its group still
  // has a DAM.
  CobClaim() {
    AddPayer(2, "COM");
    claim.SubmissionPayerSlot = 2;
    claim.CobIndicator = true;
    TPayerMSPInfoRecord& first = claim.OtherPayers[1];
    first.Allowed = 80;
    first.Deductible = 10;
    first.Paid = 64;
    first.ZeroPay = "";
    first.Adjudication = {"A1", "", ""};
    // The keys leave a gap at 00002. With two entries, the next key by count is 3, which the
    // second entry already holds; the test below relies on this collision.
    first.Adjustments["00001"] = {"CO", "45", 20, 0};
    first.Adjustments["00003"] = {"OA", "23", 1, 0};
  }
};

TEST(InsuranceRecords, EarlierPayerAmountsAndTheAdjustmentGroup) {
  CobClaim c;
  const auto first = c.Build("12345", "COM", true, 1);
  EXPECT_EQ(recordIds(first), "DA0 DA1 DA2 DAM DC0 DC1 DC2");
  // Seven records are built but four counted: the DC records are left out of CountedRecords.
  EXPECT_EQ(first.CountedRecords, 4);
  EXPECT_EQ(first.PaidAmount, 64);
  // The amounts come from the loaded adjudication, not the payer row: 80 becomes 0008000 and 64
  // becomes 0006400.
  EXPECT_EQ(fieldOf(first, "DA1", true, "CP_ALLOW"), "0008000");
  EXPECT_EQ(fieldOf(first, "DA1", true, "CP_PAID"), "0006400");
  EXPECT_EQ(fieldOf(first, "DA1", true, "CP_ADJUD1"), "A1");
  EXPECT_EQ(fieldOf(first, "DA0", true, "payer kind"), "I");
  // Beside the loaded keys 1 and 3 the deductible's key, the count + 1,
  // is taken: no deductible entry is derived.
  ASSERT_EQ(c.claim.OtherPayers[1].Adjustments.size(), 2u);
  // The last entry still has its loaded reason code, so the deductible of 10 has not overwritten
  // it. The size check before this is an ASSERT, which also keeps rbegin from being read on an
  // empty collection.
  EXPECT_EQ(c.claim.OtherPayers[1].Adjustments.rbegin()->first, "00003");
  EXPECT_EQ(c.claim.OtherPayers[1].Adjustments.rbegin()->second.ReasonCode, "23");

  // The submission payer itself reports no amounts.
  c.Row(2).Set("CP_PAID", "99");
  const auto second = c.Build("12345", "COM", true, 2);
  EXPECT_EQ(recordIds(second), "DA0 DA1 DA2 DC0");
  EXPECT_EQ(fieldOf(second, "DA1", true, "CP_PAID"), "0000000");
  EXPECT_EQ(fieldOf(second, "DA0", true, "payer kind"), "P");
  EXPECT_EQ(fieldOf(second, "DC0", true, "remark 1"), "");

  // No adjustment records for a third payer, for NSF output or without coordination of benefits.
  c.AddPayer(3, "COM");
  EXPECT_EQ(recordIds(c.Build("12345", "COM", true, 3)), "DA0 DA1 DA2");
  EXPECT_EQ(recordIds(c.Build("12345", "COM", false, 1)), "DA0 DA1 DA2");
  c.claim.CobIndicator = false;
  // Turning the indicator off removes the DC records but not the DAM, which depends on the payer's
  // ID list.
  EXPECT_EQ(recordIds(c.Build("12345", "COM", true, 1)), "DA0 DA1 DA2 DAM");
}

TEST(InsuranceRecords, SubmissionPayerOneGetsABlankAdjustmentHeader) {
  InsuranceClaim c;
  c.claim.CobIndicator = true;
  c.claim.OtherPayers[1].Paid = 0;
  const auto built = c.Build("12345", "MCB", true, 1);
  EXPECT_EQ(recordIds(built), "DA0 DA1 DA2 DAM DC0");
  EXPECT_EQ(built.CountedRecords, 4);
  // The ten characters of record ID, sequence and control number are followed by 170 blanks,
  // making a record of 180 characters. A stray value anywhere in the header would break the match.
  EXPECT_EQ(built.Records.back().text(), "DC001PCN42" + std::string(12 + 150 + 8, ' '));
}

// Adds two references beside AUTH1 and checks that the build takes both out of payer 1's list.
// AUTH1 alone remains, so there is one DAM record instead of three, and the IMP value is found in
// the claim's writer state.
TEST(InsuranceRecords, ContractAndImpReferencesLeaveThePayerList) {
  InsuranceClaim c;
  prepcore::AddRecIdInfo(c.claim.Payers[1].Ids, "MSCP", "CONTRACT7", "CN1", "");
  prepcore::AddRecIdInfo(c.claim.Payers[1].Ids, "MSCP", "IMP42", "IMP", "");
  const auto built = c.Build("00820", "MCB", true, 1);
  EXPECT_EQ(recordIds(built), "DA0 DA1 DA2 DAM");
  EXPECT_EQ(c.claim.Writer.Ea1ImpId, "IMP42");
  EXPECT_EQ(c.claim.Payers[1].Ids.size(), 1u);
  // The build also leaves the ANSI payer ID in the writer state, indexed by payer number.
  EXPECT_EQ(c.claim.Writer.AnsiPayerIds[1], "PAY77");
}

// The note is a side effect: the returned records are ignored and the claim's writer state is read
// instead. It is raised while building a later payer of an NSF Medicaid claim, and the ANSI build
// at the end must not raise it.
TEST(InsuranceRecords, OtherInsuranceNoteOfAMedicaidClaim) {
  for (const char* code : {"00803", "00900"}) {
    InsuranceClaim c;
    c.AddPayer(2, "COM");
    c.Build(code, "MCD", false, 2);
    // First name, middle initial and last name are joined as blank-padded fields, hence JOHN, its
    // blanks, then QDOE without a separator. Receiver 00900 appends the payer name after the
    // padded last name; 00803 ends with the padding.
    const std::string expected = "OTHER INSURANCE NAME = JOHN      QDOE                 " +
                                 std::string(std::string(code) == "00900" ? "MEDICARE B" : "");
    EXPECT_TRUE(c.claim.Writer.OtherInsuranceNarrative) << code;
    EXPECT_TRUE(c.claim.Writer.NarrativeSwitch) << code;
    EXPECT_EQ(c.claim.Writer.OtherInsuranceText1, expected) << code;
  }
  InsuranceClaim ansi;
  ansi.AddPayer(2, "COM");
  ansi.Build("00803", "MCD", true, 2);
  EXPECT_FALSE(ansi.claim.Writer.OtherInsuranceNarrative);
}

// A table row's fields as values: every field of the table, at its width,
// so the records read by name what the bound path reads by slot.
ValueRowFields valuesOf(const prepcore::BoundTable& table) {
  ValueRowFields values;
  // Field numbers in d4fieldJ start at 1 and include the last one, unlike ordinary C++ indexes.
  for (int i = 1; i <= d4numFields(table.data()); ++i) {
    const FIELD4 field = d4fieldJ(table.data(), static_cast<short>(i));
    const std::string name = f4name(field);
    // The width has to be carried over with the text because rules can depend on it: an earlier
    // case makes CP_PAYSRC three wide to have BL reported as source G.
    values.Set(name, table.Text(name)).SetWidth(name, static_cast<int>(f4len(field)));
  }
  return values;
}

// Puts a whole group into one string, with a newline after each record, so a single comparison
// covers the content, number and order of records.
std::string texts(const std::vector<prepcore::FlatRecord>& records) {
  std::string all;
  for (const auto& r : records) all += r.text() + "\n";
  return all;
}

// The run binds the fields of the header and payer rows once and keeps
// them from claim to claim, and finds a claim's payer settings once: the
// records must read what the rows' names give, and a table of another
// structure (a field missing) must be bound anew, not read through the
// slots of the one before.
// The run's claims come one after another, the switches may change between
// them: each claim's settings are those of its own code, LOB, output kind
// and switches.
TEST(InsuranceRecords, EachClaimsSettingsFollowItsReceiverAndTheSwitches) {
  // Options and input are shared by all steps on purpose of the check: a setting remembered from
  // the previous step would show up as a mismatch in the next.
  prepcore::PrepareOptions options{ProfessionalOptionTables()};
  PayerGroupInput in;
  in.Options = &options;
  struct Step {
    const char* code;
    const char* lob;
    bool ansi;
    bool signSwitch;
  };
  // The first five steps change one input at a time: output kind, then switch, then receiver, then
  // LOB. The last two change two inputs each and turn features back off, which would expose a
  // value that is set but never cleared.
  const Step steps[] = {
      {"00900", "MCB", false, false}, {"00900", "MCB", true, false}, {"00900", "MCB", true, true},
      {"00640", "MCB", true, true},   {"00640", "COM", true, true},  {"00900", "COM", false, true},
      {"00900", "COM", true, false},
  };
  for (const Step& step : steps) {
    options.Set("Sign_Ansi_Negative_Numbers", step.signSwitch);
    in.Code = step.code;
    in.Lob = step.lob;
    in.AnsiOutput = step.ansi;
    const PayerGroupSettings s = PayerGroupSettingsFor(in);
    // Looks the rule up directly for the step, giving an independent expected value. No matching
    // rule is treated as an empty mode.
    const auto pick = [&](std::span<const ReceiverValueRule> rules) {
      return std::string(PickReceiverValue(rules, step.code, step.lob, step.ansi).value_or(""));
    };
    const std::string at = std::string(step.code) + " " + step.lob + (step.ansi ? " ANSI" : " NSF");
    // Both conditions are needed: the 00900 COM step in NSF has the switch on and still expects
    // false.
    EXPECT_EQ(s.SignLast, step.ansi && step.signSwitch) << at;
    EXPECT_EQ(s.ListA, InList(step.code, kListA)) << at;
    EXPECT_EQ(s.ListD, InList(step.code, kListD)) << at;
    EXPECT_EQ(std::string(s.MspMode), pick(MspTypeRules())) << at;
    EXPECT_EQ(std::string(s.GroupMode), pick(GroupNumberRules())) << at;
    EXPECT_EQ(std::string(s.NoteMode), pick(OtherInsuranceNoteRules())) << at;
  }
}

TEST(InsuranceRecords, EachPayersRelationshipFollowsItsOwnInputs) {
  // Payer after payer, one input of the relationship code changes at a time:
  // each group reports the code its own inputs give.
  struct Step {
    const char* stored;
    bool ansi, male, storedAsAnsi;
  };
  const Step steps[] = {
      {"01", false, false, false}, {"02", false, false, false}, {"02", true, false, false},
      {"18", true, false, false},  {"18", true, true, false},   {"18", true, true, true},
      {"18", false, true, true},
  };
  // One claim serves all steps, so a relationship code kept from the previous build would be sent
  // again and fail.
  InsuranceClaim c;
  std::string previous;
  for (const Step& step : steps) {
    // Restoring the baseline removes the CP_ANSICVT marker of an earlier step, which is set
    // conditionally below and never cleared.
    c.Row(1) = payerRow();
    c.Row(1).Set("CP_RELINS", step.stored);
    if (step.storedAsAnsi) c.Row(1).Set("CP_ANSICVT", "Y");
    c.header.Set("C_PATSEX", step.male ? "M" : "F");
    // Expected codes come from the shared conversion function, so this test checks that the right
    // four inputs reach it, not the conversion table itself.
    const std::string expected =
        common::flatfile::ConvertPatientRelationshipCode(step.stored, step.ansi, step.male, step.storedAsAnsi);
    const std::string at = std::string(step.stored) + (step.ansi ? " ANSI" : " NSF") + (step.male ? " M" : " F") +
                           (step.storedAsAnsi ? " stored ANSI" : "");
    // Guards the test's own strength: if two steps in a row gave the same code, a stale one would
    // pass unnoticed. Since previous starts empty, the first step must also give a non-empty code.
    ASSERT_NE(expected, previous) << at << ": the step changes what is sent";
    EXPECT_EQ(fieldOf(c.Build("00900", "MCB", step.ansi), "DA0", step.ansi, "relationship"), expected) << at;
    previous = expected;
  }
}

TEST(KeptRowFields, TheRunsBoundFieldsReadWhatTheFieldNamesGive) {
  // Declared before the session and tables so that it outlives them; the tables are closed and the
  // session ended before the folder goes out of scope.
  prepcore::testing::ScratchFolder folder;
  const CODE4 session = code4initP();
  // Creates a one-record table and leaves it positioned on that record. The names in without are
  // left out of the structure, which gives two tables of the same name with different field slots.
  const auto table = [&](const std::string& sub, const char* name, std::vector<std::string> without,
                         std::initializer_list<std::pair<const char*, const char*>> values) {
    // Each table gets its own subfolder because both payer tables, and both claim tables, share a
    // name.
    std::filesystem::create_directory(folder.path() + sub);
    const DATA4 d = prepcore::testing::CreateDictionaryTable(session, folder.path() + sub + "/", name, {}, std::move(without));
    // The values must be assigned between starting the append and d4append, which writes the
    // record; d4go then selects record 1 for reading.
    d4appendStart(d, 0);
    d4blank(d);
    // A field left out of the structure is not found and is skipped, so the same value list fills
    // both the full and the reduced table.
    for (const auto& [field, value] : values)
      if (const FIELD4 f = d4field(d, field); f != 0) f4assign(f, value);
    d4append(d);
    d4go(d, 1);
    return d;
  };
  // Includes values for CP_CLOFF and CP_ANSICVT, the two fields the second payer table lacks, so
  // reading through the slots of the other structure can change the output.
  const std::initializer_list<std::pair<const char*, const char*>> payer{
      {"CP_PAYSRC", "C"},        {"CP_PAYID", "PAY77"},     {"CP_PAYNAME", "MEDICARE B"}, {"CP_GRPNO", "GRP1"},
      {"CP_GRPNM", "GROUP ONE"}, {"CP_ASNBEN", "Y"},        {"CP_RELINS", "01"},          {"CP_INSID", "ABC456789"},
      {"CP_LNAME", "DOE"},       {"CP_FNAME", "JOHN"},      {"CP_DOB", "19480303"},       {"CP_CLOFF", "OF1"},
      {"CP_PADDR1", "PO BOX 1"}, {"CP_PCITY", "TAMPA"},     {"CP_PZIP", "32231"},         {"CP_IPHONE", "8135551234"},
      {"CP_EFFDAT", "20200101"}, {"CP_ICNTRY", "CA"},       {"CP_ANSICVT", "Y"}};
  const std::initializer_list<std::pair<const char*, const char*>> claim{
      {"C_PATSEX", "M"},      {"C_BALDUE", "25.5"},    {"C_RELINFO", "Y"},    {"C_PATLNAME", "DOE"},
      {"C_PATFNAME", "JANE"}, {"C_PATDOB", "19500102"}, {"C_PATZIP", "33601"}, {"C_PATWGHT", "150"},
      {"C_LEGREP", "Y"},      {"C_RPLNAME", "ROE"},    {"C_PATCNTRY", "US"},  {"C_SPECPRGI", "R"}};
  const DATA4 payers[] = {table("p1", "BSCPAYER", {}, payer), table("p2", "BSCPAYER", {"CP_CLOFF", "CP_ANSICVT"}, payer)};
  const DATA4 headers[] = {table("c1", "BSCLAIM", {}, claim), table("c2", "BSCLAIM", {"C_PATWGHT", "C_LEGREP"}, claim)};
  // Stops the test at once if a table could not be created, before anything is bound to it.
  for (const DATA4 d : {payers[0], payers[1], headers[0], headers[1]}) ASSERT_NE(d, 0u);

  prepcore::PrepareOptions options{ProfessionalOptionTables()};
  prepcore::PayerIdMap payerIds;
  // These live outside the loops so that they survive every change of table, receiver and output
  // kind; moving them inside would leave nothing kept to test.
  PayerGroupFields payerFields;
  PatientGroupFields patientFields;
  struct Case {
    const char* code;
    const char* lob;
    bool ansi;
  };
  // Each table pair twice over, so kept fields meet the same and another structure.
  for (const int pick : {0, 1, 1, 0})
    for (const Case& c : {Case{"00803", "BS", false}, Case{"00803", "MCB", true}, Case{"00680", "MCB", true},
                          Case{"00720", "MCB", false}, Case{"00865", "COM", false}, Case{"12345", "COM", true}}) {
      const prepcore::BoundTable payerTable(session, payers[pick]), headerTable(session, headers[pick]);
      const TableRowFields payerRow(payerTable), header(headerTable);
      // Read from the same tables by name, so fields missing from the reduced structure are
      // missing here as well and both routes see equal data.
      const ValueRowFields payerValues = valuesOf(payerTable), headerValues = valuesOf(headerTable);
      // Builds one payer group from any kind of row source and returns its text, so that the
      // routes can be compared with all other inputs equal.
      const auto payerGroup = [&](const RowFields& h, const RowFields& row, PayerGroupFields* kept) {
        // A new claim per call is needed because the build changes the claim; sharing one would
        // let an earlier route influence the next.
        PreparedClaim prepared;
        prepared.Payers[1].Row = 1;
        prepared.Payers[1].Lob = c.lob;
        prepared.SubmissionPayerSlot = 1;
        PayerGroupInput in;
        in.Header = &h;
        in.PayerRow = &row;
        in.Fields = kept;
        in.Claim = &prepared;
        in.Options = &options;
        in.PayerIds = &payerIds;
        in.Code = c.code;
        in.Lob = c.lob;
        in.Pcn = "PCN42";
        in.AnsiOutput = c.ansi;
        in.Ordinal = 1;
        // The run's way: the claim's settings found once for its payers.
        const PayerGroupSettings settings = PayerGroupSettingsFor(in);
        // Precomputed settings go along with kept fields, and calls without kept fields leave them
        // unset. Equal text therefore shows that both shortcuts together change nothing. The
        // settings object stays alive until the build returns.
        if (kept != nullptr) in.Settings = &settings;
        return texts(BuildPayerGroup(in).Records);
      };
      // The patient group's counterpart of the helper above, with its own kept fields and no
      // settings to pass.
      const auto patientGroup = [&](const RowFields& h, PatientGroupFields* kept) {
        PreparedClaim prepared;
        prepared.Payers[1].Lob = c.lob;
        PatientGroupInput in;
        in.Header = &h;
        in.Fields = kept;
        in.Claim = &prepared;
        in.Options = &options;
        in.Code = c.code;
        in.Lob = c.lob;
        in.Pcn = "PCN42";
        in.AnsiOutput = c.ansi;
        in.Ordinal = 1;
        return texts(BuildPatientGroup(in));
      };
      // The reading by name is the reference; the table is then read without kept fields and with
      // them. If just the second comparison fails, the fault lies in what is kept, not in reading
      // the table.
      const std::string byName = payerGroup(headerValues, payerValues, nullptr);
      EXPECT_EQ(payerGroup(header, payerRow, nullptr), byName) << c.code << " " << pick;
      EXPECT_EQ(payerGroup(header, payerRow, &payerFields), byName) << c.code << " " << pick;
      const std::string patientByName = patientGroup(headerValues, nullptr);
      EXPECT_EQ(patientGroup(header, nullptr), patientByName) << c.code << " " << pick;
      EXPECT_EQ(patientGroup(header, &patientFields), patientByName) << c.code << " " << pick;
    }
  // Tables are closed before the session that owns them is ended.
  for (const DATA4 d : {payers[0], payers[1], headers[0], headers[1]}) d4close(d);
  code4initUndo(session);
}

// The in-place formats must write exactly what the string formats give, at
// their widths, for the texts a field can hold.
TEST(KeptRowFields, InPlaceFormatsWriteWhatTheTextFormatsGive) {
  namespace ff = common::flatfile;
  // Runs a writer on a new record and returns the full text, so differences in width or padding
  // show up as well as differences in digits.
  const auto written = [](auto write) {
    prepcore::FlatRecord r("X");
    write(r);
    return r.text();
  };
  // Covers empty and blank text, surrounding blanks, all zeros, and dates one digit short and one
  // digit long of the eight expected.
  for (const char* date : {"", "20260105", " 20260105 ", "00000000", "18991230", "2026010", "202601051", "    "})
    EXPECT_EQ(written([&](auto& r) { WriteDate(r, date); }),
              written([&](auto& r) { r.Text(ff::FormatDateOrBlank(date, 8), 8); }))
        << "[" << date << "]";
  // The lengths straddle the five and nine digit forms (4, 6 and 10 digits), each with zero
  // filling on and off, since that flag can alter what a short code is padded with.
  for (const bool zeroFill : {false, true})
    for (const char* zip : {"", "33601", "336010000", "3360100001", "00000", "000000000", "3360", " 33601",
                            "33601  ", "336012"})
      EXPECT_EQ(written([&](auto& r) { WriteZip(r, zip, zeroFill); }),
                written([&](auto& r) { r.Text(ff::FormatNineDigitZip(zip, zeroFill), 9); }))
          << "[" << zip << "] " << zeroFill;
  // Numbers shorter and longer than ten digits are paired with blanks on either side and a lone
  // tab, to pin that both routes treat white space alike.
  for (const char* phone : {"", "   ", "8135551234", "813555", "81355512345", " 813555", "813555  ", "\t"})
    EXPECT_EQ(written([&](auto& r) { WritePhone(r, phone); }),
              written([&](auto& r) { r.Text(ff::ZeroFillPhoneNumber(phone), 10); }))
        << "[" << phone << "]";
}

}  // namespace
}  // namespace profprepare
