// The provider batch header 10 and the billing provider name record 11.
#include <gtest/gtest.h>

#include <functional>

#include "libs/instprepare/batch_header_records.h"
#include "libs/instprepare/tests/record_harness.h"

namespace instprepare::testing {
namespace {

using prepcore::testing::BuildGoldenRecord;
using prepcore::testing::FirstFieldDifference;
using Fields = std::map<std::string, std::string>;

// Pads the id with blanks to 13 characters and cuts what is longer, so "MCA123" is stored with
// seven trailing blanks. The qualifier is kept beside it unpadded.
ProviderNumber number(const char* id, const char* qualifier) {
  return {(std::string(id) + std::string(13, ' ')).substr(0, 13), qualifier};
}

// One complete billing provider, set of provider numbers and submitter. The expected values in
// commonNsf and commonAnsi are derived from these, so a value changed here has to be changed there
// too. Tests alter single members after construction and before Write.
struct BatchHarness : RecordHarness {
  BatchHarness() {
    TPrepareProviderInfo& p = run.claim.BillingProviderInfo;
    p.P_ID = "PROV1";
    p.P_IDTP = "1C";
    p.P_NAME = "GENERAL HOSPITAL";
    p.P_ADDR = "9 OAK AVE";
    p.P_ADDR2 = "SUITE 2";
    p.P_CITY = "TAMPA";
    p.P_STATE = "FL";
    p.P_ZIP = "336010000";
    p.P_PHONE = "8135550000";
    p.P_FAX = "8135550001";
    p.P_COUNTRY = "US";
    p.P_CONTACT = "BOB";
    p.P_EMAIL = "bob@gh.org";
    p.P_NPI = "1234567893";
    p.P_FEDTAXID = "591111111";
    p.P_TAXSUBID = "0001";
    p.P_FEDTAXTP = "E";
    p.P_TAXONMY = "282N00000X";
    p.P_TAXONTP = "ZZ";
    ProviderNumbers& ids = run.claim.ProviderIds;
    // Three different qualifiers make the columns of "number qualifiers" tell which number filled
    // them. The field holds two characters per slot, and the third slot stays blank here, which
    // gives "1C1D  1A".
    ids.MCA = number("MCA123", "1C");
    ids.MCD = number("MCD456", "1D");
    ids.BC = number("BC7890", "1A");
    // Set by hand with the same values as the Medicare number but without the padding. Tests that
    // must tell the two apart overwrite it.
    ids.ClaimLob = {"MCA123", "1C"};
    run.m.BatchNumber = 1;
    run.m.SubmitterPrimaryId = "591234567";
    run.m.AnsiReceiverId = "PAY01";
  }
  void Write() { WriteProviderBatchHeaderRecord(Context()); }
};

// Takes the base by value, so the caller's map stays as it was. A field named in both maps gets
// the value from the second, and a field found only there is added.
Fields merged(Fields base, const Fields& over) {
  for (const auto& [k, v] : over) base[k] = v;
  return base;
}

// The expected fields of the fixture in UB-92 output. The tax number is ten digits wide here, so
// "591111111" is expected with a leading zero.
Fields commonNsf() {
  return {{"record ID", "10"},          {"type of bill", "111"},     {"batch", "01"},
          {"federal tax number", "0591111111"}, {"tax sub ID", "0001"}, {"Medicare number", "MCA123"},
          {"Medicaid number", "MCD456"}, {"Blue Cross number", "BC7890"}, {"phone", "8135550000"},
          {"name", "GENERAL HOSPITAL"}, {"address", "9 OAK AVE"},    {"city", "TAMPA"},
          {"state", "FL"},              {"zip", "336010000"},        {"fax", "8135550001"},
          {"country", "US"}};
}

// Laid over commonNsf for ANSI output. It adds the fields checked for that output and replaces two
// common ones: the tax number loses its leading zero and the country becomes blank.
Fields commonAnsi() {
  return {{"federal tax number", "591111111"},
          {"country", ""},
          {"contact", "BOB"},
          {"tax ID type", "E"},
          {"address 2", "SUITE 2"},
          {"group sender", "591234567"},
          {"submitter identification", "591234567"},
          {"taxonomy", "282N00000X"},
          {"billing tax ID", "591111111"},
          {"number qualifiers", "1C1D  1A"},
          {"group receiver", "PAY01"},
          {"NPI", "1234567893"},
          {"taxonomy type", "ZZ"},
          {"claim LOB number", "MCA123"},
          {"claim LOB qualifier", "1C"},
          {"force pay-to", "N"},
          {"payer-loop ID", "PROV1"},
          {"payer-loop qualifier", "G2"},
          {"force billing contact", "N"}};
}

// Compares whole records 10 for each receiver in both output kinds, then the name record 11 for
// one receiver. A case lists just its deviations from the common fields.
TEST(ProviderBatchHeaderRecord, GoldenRecordsOfTheReceiversInBothOutputKinds) {
  struct Golden {
    const char* code;
    const char* lob;
    // The nsf deviations are applied in both output kinds, the ansi ones in ANSI output alone.
    // That is why receiver 00220, with its shifted " BC7890" in UB-92, has to name the unshifted
    // "BC7890" again for ANSI.
    Fields nsf, ansi;
  };
  const std::vector<Golden> cases{
      {"12345", "MCA", {}, {}},
      {"00140", "MCA", {}, {}},
      {"00090", "MCA", {}, {}},
      {"00180", "COM", {}, {{"submitter identification", "010021540"}}},
      {"00400", "MCA", {}, {}},
      {"AVAIL", "MCA", {}, {{"group sender", "V08888"}, {"group receiver", "030240928"}}},
      {"00220", "BC",
       {{"Blue Cross number", " BC7890"}},
       {{"Blue Cross number", "BC7890"}, {"group receiver", "107039"}, {"number qualifiers", "1C1D  G2"}}},
      {"00370", "MCA", {}, {}},
  };
  for (const Golden& g : cases) {
    for (bool ansi : {false, true}) {
      SCOPED_TRACE(std::string(g.code) + " " + g.lob + (ansi ? " ANSI" : " UB-92"));
      // A new harness per run keeps the records and the batch state of one output kind out of the
      // next.
      BatchHarness h;
      h.Receiver(g.code, ansi);
      h.run.claim.Lob = g.lob;
      h.Write();
      Fields expected = merged(commonNsf(), g.nsf);
      // The order matters because later maps win: common UB-92 fields, the receiver's own, the
      // common ANSI fields, then the receiver's ANSI ones. For AVAIL the group sender goes from
      // "591234567" to "V08888" in the last step.
      if (ansi) expected = merged(merged(expected, commonAnsi()), g.ansi);
      const RecordLayout& layout = LayoutOf("10", h.Kind());
      // The comparison yields the first differing field as text, so an empty string means that the
      // records agree.
      EXPECT_EQ(FirstFieldDifference(layout, BuildGoldenRecord(layout, expected), h.Record("10")), "");
      // The name record 11 follows record 10 in ANSI output and is absent from UB-92 output.
      EXPECT_EQ(h.Types(), ansi ? "10 11" : "10");
      // Besides the record, the writer leaves the claim's LOB in the run state as that of the
      // batch.
      EXPECT_EQ(h.run.m.BatchLob, g.lob);
    }
  }
  BatchHarness h;
  h.Receiver("12345", true);
  h.Write();
  const RecordLayout& layout = LayoutOf("11", OutputKind::Ansi);
  const Fields name{{"record ID", "11"}, {"name", "GENERAL HOSPITAL"}, {"address", "9 OAK AVE"},
                    {"address 2", "SUITE 2"}, {"city", "TAMPA"}, {"contact", "BOB"}, {"e-mail", "BOB@GH.ORG"}};
  EXPECT_EQ(FirstFieldDifference(layout, BuildGoldenRecord(layout, name), h.Record("11")), "");
}

// Covers how the batch number is edited to two digits and where the federal tax number comes from.
// The provider's own number wins, and the claim's C_FEDTAX is taken when the provider's is blank
// and the on-file rule is not enforced.
TEST(ProviderBatchHeaderRecord, BatchNumberAndFederalTaxNumber) {
  struct Case {
    const char* name;
    bool ansi;
    int batch;
    // taxId goes to the billing provider and claimTax to the claim's C_FEDTAX. With both of no
    // use, UB-92 output shows ten zeros while ANSI output leaves the field blank.
    std::string taxId, claimTax;
    bool enforce;
    const char* batchText;
    const char* tax;
    const char* taxType;
  } cases[] = {
      {"batch 00 after 99", false, 0, "591111111", "", true, "00", "0591111111", ""},
      {"blank tax ID kept when enforced", false, 7, "", "592222222", true, "07", "0000000000", ""},
      {"blank tax ID takes the claim's", false, 7, "", "592222222", false, "07", "0592222222", ""},
      {"ANSI keeps the text", true, 1, "", "592222222", false, "01", "592222222", "E"},
      {"ANSI blank tax, no type", true, 1, "", "", true, "01", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatchHarness h;
    h.Receiver("12345", c.ansi);
    h.run.m.BatchNumber = c.batch;
    h.run.claim.BillingProviderInfo.P_FEDTAXID = c.taxId;
    // Cleared so that the "E" expected in the fourth case cannot come from the fixture's provider.
    // The writer supplies it when there is a tax number and leaves the type blank when there is
    // none.
    h.run.claim.BillingProviderInfo.P_FEDTAXTP = "";
    h.run.options.Set("Enforce_Submission_Provider_On_File_Rule", c.enforce);
    h.Claim({{"C_FEDTAX", c.claimTax}});
    h.Write();
    EXPECT_EQ(h.Field("10", "batch"), c.batchText);
    EXPECT_EQ(h.Field("10", "federal tax number"), c.tax);
    // The run state keeps the tax number used in the record. Just its leading characters are
    // compared, as many as the expected text has.
    EXPECT_EQ(h.run.m.BatchFederalTaxNumber.substr(0, std::string(c.tax).size()), c.tax);
    if (c.ansi) {
      EXPECT_EQ(h.Field("10", "tax ID type"), c.taxType);
    }
  }
}

// The block depends on the receiver first and on the LOB second. For 00430 four blanks and "A" are
// followed by a letter for some LOBs: M for MCA and MEA, D for MCD, H for HMO, none for COM. For
// 00150 five blanks precede a two-digit code.
TEST(ProviderBatchHeaderRecord, IntermediaryBlocks) {
  struct Case {
    const char* code;
    const char* lob;
    // The Blue Cross number matters for 00150 with LOB BC: "BC789" gives 23 and "BC7890" gives 01.
    const char* bc;
    bool neic;
    const char* block;
  } cases[] = {
      {"00430", "MCA", "BC7890", false, "    AM"}, {"00430", "MEA", "BC7890", false, "    AM"},
      {"00430", "MCD", "BC7890", false, "    AD"}, {"00430", "HMO", "BC7890", false, "    AH"},
      {"00430", "COM", "BC7890", false, "    A"},  {"00150", "MCA", "BC7890", false, "     03"},
      {"00150", "MCD", "BC7890", false, "     12"}, {"00150", "COM", "BC7890", false, "     08"},
      {"00150", "BC", "BC789", false, "     23"},  {"00150", "BC", "BC7890", false, "     01"},
      {"00150", "TRI", "BC7890", false, ""},       {"12345", "COM", "BC7890", true, "Y"},
      {"12345", "MCA", "BC7890", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.lob + " " + c.bc);
    BatchHarness h;
    h.Receiver(c.code, false);
    h.run.claim.Lob = c.lob;
    h.run.claim.ProviderIds.BC = number(c.bc, "1A");
    // Switched on for the two 12345 cases. With it a COM claim gets "Y" in the first position,
    // while an MCA claim still gets a blank block.
    h.run.options.Set("Enforce_NEIC_Rules_For_COM_Claims", c.neic);
    h.Write();
    EXPECT_EQ(h.Field("10", "intermediary block"), c.block);
  }
}

// The NPI rule of the claim with these switches.
void npiRule(RecordHarness& h, bool billing, bool payTo, bool missing, bool alternate, std::string handling = "") {
  // The four flags fill the switches in the order of the parameters, so (true, false, false,
  // false) masks the billing provider's legacy numbers alone. The handling list is empty unless a
  // case passes one.
  prepcore::NpiReportingSwitches s;
  s.MaskBillingLegacy = billing;
  s.MaskPayToLegacy = payTo;
  s.PrimaryMaskWithoutNpi = missing;
  s.MaskAlternateIds = alternate;
  s.LegacyIdHandling = std::move(handling);
  // Replaces the rule in the run state, so it must be called before the record is written.
  h.run.m.Npi = prepcore::MandatedNpiControl(nullptr, s, 0);
}

// Each case changes one thing in a common ANSI setup and names just the fields that show its
// effect. The first case, with nothing changed, proves that the numbers are there to be masked.
TEST(ProviderBatchHeaderRecord, MaskingOfProviderNumbersSecondaryIdsPayToAndPayerLoop) {
  struct Case {
    const char* name;
    std::function<void(BatchHarness&)> set;
    Fields expected;
  } cases[] = {
      {"no masking", [](BatchHarness&) {},
       {{"Medicare number", "MCA123"}, {"secondary ID 1", "ALT1"}, {"pay-to ID", "PAYTO9"}, {"payer-loop ID", "PROV1"}}},
      {"billing masking drops the numbers of its own and legacy qualifiers",
       [](BatchHarness& h) { npiRule(h, true, false, false, false); },
       {{"Medicare number", ""}, {"Medicaid number", ""}, {"Blue Cross number", ""}, {"number qualifiers", ""},
        {"secondary ID 1", ""}, {"secondary qualifier 1", ""}, {"secondary ID 2", "TAX2"},
        {"claim LOB number", ""}, {"payer-loop ID", ""}, {"pay-to ID", "PAYTO9"}}},
      {"the handling list keeps the billing provider's own qualifier",
       [](BatchHarness& h) { npiRule(h, true, false, false, false, "1C+@"); },
       {{"Medicare number", "MCA123"}, {"Medicaid number", "MCD456"}, {"claim LOB number", "MCA123"}}},
      {"P_FORCLEG Y switches the rule off",
       [](BatchHarness& h) {
         // Both masks are on, yet the pay-to ID survives as well as the billing numbers: the
         // provider's flag lifts the rule for both.
         npiRule(h, true, true, false, false);
         h.run.claim.BillingProviderInfo.P_FORCLEG = "Y";
       },
       {{"Medicare number", "MCA123"}, {"secondary ID 1", "ALT1"}, {"pay-to ID", "PAYTO9"}, {"payer-loop ID", "PROV1"}}},
      {"pay-to masking", [](BatchHarness& h) { npiRule(h, false, true, false, false); },
       {{"pay-to ID", ""}, {"pay-to ID qualifier", ""}, {"pay-to secondary 1", ""}, {"Medicare number", "MCA123"}}},
      {"masking without an NPI", [](BatchHarness& h) {
         // No legacy mask is on, just the switch for a missing NPI. Both NPIs are emptied because
         // the Medicare number and the pay-to ID are both expected to go.
         npiRule(h, false, false, true, false);
         h.run.claim.BillingProviderInfo.P_NPI = "";
         h.run.claim.BillingProviderInfo.P_PYNPI = "";
       },
       {{"Medicare number", ""}, {"pay-to ID", ""}}},
      {"alternate IDs: only the claim's kind",
       [](BatchHarness& h) {
         // With LOB MCD just the Medicaid number stays. Its qualifier keeps its own columns, so
         // the expected text is "  1D" with the first slot blank and not "1D" moved up.
         npiRule(h, false, false, false, true);
         h.run.claim.Lob = "MCD";
       },
       {{"Medicare number", ""}, {"Medicaid number", "MCD456"}, {"Blue Cross number", ""},
        {"number qualifiers", "  1D"}}},
      {"alternate IDs with another payer's kind reported",
       [](BatchHarness& h) {
         npiRule(h, false, false, false, true);
         h.run.claim.Lob = "MCD";
         // This option together with the second payer's MCA number brings the Medicare number
         // back. No payer here has the Blue Cross kind, so the qualifiers end after "1C1D".
         h.run.options.Set("Report_Non_Submission_Provider_IDs_From_Claim", true);
         h.Payer(2, {{"CP_PAYLOB", "MCA"}, {"CP_PROVID", "X1"}});
       },
       {{"Medicare number", "MCA123"}, {"Medicaid number", "MCD456"}, {"number qualifiers", "1C1D"}}},
      {"AVAMN turns legacy qualifiers into G2", [](BatchHarness& h) { h.Receiver("AVAMN", true); },
       {{"number qualifiers", "G2G2  G2"}, {"secondary qualifier 1", "G2"}, {"pay-to ID qualifier", "G2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatchHarness h;
    // The secondary IDs, the pay-to provider and the payer loop are read from the ANSI form of
    // record 10.
    h.Receiver("12345", true);
    TPrepareProviderInfo& p = h.run.claim.BillingProviderInfo;
    p.P_PYNPI = "1234567893";
    p.P_PYID = "PAYTO9";
    p.P_PYIDTP = "1C";
    p.P_PYANID1 = "PYALT";
    p.P_PYANTP1 = "1B";
    // Two secondary IDs with different fates under billing masking: "ALT1" with qualifier 1D is
    // dropped, "TAX2" with qualifier EI stays.
    p.P_ANSIID1 = "ALT1";
    p.P_ANSITP1 = "1D";
    p.P_ANSIID2 = "TAX2";
    p.P_ANSITP2 = "EI";
    // Runs after the common setup, so a case can empty an NPI set above or, as the AVAMN case
    // does, choose another receiver.
    c.set(h);
    h.Write();
    for (const auto& [field, value] : c.expected) EXPECT_EQ(h.Field("10", field), value) << field;
  }
}

// Shows when the claim LOB number is the provider's own, a composed one or the one the claim
// brought. The composed "59111111133601PROV" is the tax number 591111111, the first five digits of
// the ZIP and "PROV", the start of the provider ID. The second part checks the taxonomy.
TEST(ProviderBatchHeaderRecord, TheClaimLobNumberOfTricareAndTheTaxonomy) {
  struct Case {
    const char* code;
    const char* lob;
    const char* type;
    const char* number;
    const char* qualifier;
  } cases[] = {
      {"00451", "TRI", "1C", "PROV1", "1C"},
      {"00451", "VA", "", "59111111133601PROV", "1H"},
      {"00140", "TRI", "1H", "59111111133601PROV", "1H"},
      {"00320", "TRI", "XX", "OWN", "ZZ"},
      {"12345", "TRI", "1C", "OWN", "ZZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.lob + " " + c.type);
    BatchHarness h;
    h.Receiver(c.code, true);
    h.run.claim.Lob = c.lob;
    h.run.claim.BillingProviderInfo.P_IDTP = c.type;
    // Values found nowhere else in the setup: "OWN" with "ZZ" in the record means the claim's
    // number went through unchanged.
    h.run.claim.ProviderIds.ClaimLob = {"OWN", "ZZ"};
    h.Write();
    EXPECT_EQ(h.Field("10", "claim LOB number"), c.number);
    EXPECT_EQ(h.Field("10", "claim LOB qualifier"), c.qualifier);
  }
  // Needs a service facility and the suppress option together. Under version ordinal 1 the
  // taxonomy is then left out, under ordinal 2 it is still reported.
  for (int version : {1, 2}) {
    BatchHarness h;
    h.Receiver("12345", true);
    h.run.m.CurrentSubmitter.AnsiVersionOrdinal = version;
    h.run.claim.HasFacility = true;
    h.run.options.Set("Suppress_Taxonomy_With_Service_Facility", true);
    h.Write();
    EXPECT_EQ(h.Field("10", "taxonomy"), version < 2 ? "" : "282N00000X");
  }
}

}  // namespace
}  // namespace instprepare::testing
