/*
 * Builds the BA0, BA1 and, for ANSI output, BA2 records of a provider batch and checks how
 * receiver code, line of business, output kind and masking switches change them. A Batch holds one
 * complete set of inputs; Build adds the receiver and output kind and runs the builder, and Field
 * does the same but returns a single field. The golden test compares whole records for a few
 * receivers, while the rule table changes a few inputs at a time and reads one field. The last
 * test covers the batch number's wrap and the values returned beside the records.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "libs/prepcore/testing/record_layout.h"
#include "libs/profprepare/batch_records.h"
#include "libs/profprepare/professional_options.h"
#include "libs/profprepare/professional_run.h"

namespace profprepare {
namespace {

using prepcore::testing::BuildGoldenRecord;
using prepcore::testing::FirstFieldDifference;
using prepcore::testing::OutputKind;
using prepcore::testing::RecordLayoutOf;
using Fields = std::map<std::string, std::string>;

// The input holds pointers to the sibling members, so a copied Batch would still read the
// provider, slots and switches of the one it was copied from. The tests therefore construct each
// Batch in place and change its members directly; the builder sees those changes through the
// pointers.
struct Batch {
  TProviderInfoRecord provider;
  ProviderIdSlots slots;
  prepcore::TSubmitterInfoRecord submitter;
  prepcore::TCommInfoRecord comm;
  prepcore::PrepareOptions options{ProfessionalOptionTables()};
  prepcore::NpiReportingSwitches switches;
  BatchInput in;

  // The IDs differ from slot to slot (PROV1, MCR1, MCD1, COM1), so a value written to the wrong
  // field shows up in the comparison. The Blue Shield slot and the pay-to fields are left unset,
  // and rows that need them fill them in.
  Batch() {
    auto& p = provider;
    p.OrganizationName = "CITY CLINIC";
    p.LastName = "SMITH";
    p.FirstName = "ANN";
    p.MiddleName = "Q";
    p.Address1 = "5 OAK AVE";
    p.City = "TAMPA";
    p.State = "FL";
    p.Zip = "336010000";
    p.Phone = "8135550000";
    p.Npi = "1234567893";
    p.TaxId = "591234567";
    p.TaxIdType = "E";
    p.Specialty = "01";
    p.Participating = "Y";
    p.ProviderId = "PROV1";
    p.IdQualifier = "1C";
    p.Upin = "A12345";
    p.RecordSequence = 7;
    p.Taxonomy = "207Q00000X";
    p.TaxonomyQualifier = "ZZ";
    // The array counts from zero, so this is the second local value, which receiver 00640 uses for
    // provider number 2.
    p.Local[1] = "LOC2XYZ";
    p.Email = "DOC@X.COM";
    p.OrganizationType = "ORG";
    slots.Medicare = "MCR1";
    slots.MedicareQualifier = "1C";
    slots.Medicaid = "MCD1";
    slots.MedicaidQualifier = "1D";
    slots.Commercial = "COM1";
    slots.CommercialQualifier = "G2";
    submitter.SubmitterId = "SUB01";
    // Ordinal 2 stands for 5010. Rows that test the earlier version set it to 1.
    submitter.AnsiVersionOrdinal = 2;
    in.Provider = &provider;
    in.Slots = &slots;
    in.Submitter = &submitter;
    in.Comm = &comm;
    in.Options = &options;
    in.Switches = &switches;
    in.DefaultCode = "12345";
    in.ClaimPayerId = "PAY77";
    // The submitter ID arrives padded with blanks, as the submitter section returns it, while the
    // receiver ID below is the unpadded form meant for the batch record.
    in.SectionSubmitterId = "SUB01           ";
    in.SectionReceiverId = "PAY77";
    in.ClaimFormatCode = "100";
    in.BatchNumber = 1;
    in.SerialNumber = 123;
  }

  // Overwrites the code, line of business and output kind on each call, so a row's setup cannot
  // set these through the input. Everything else in the input stays as the setup left it.
  BatchRecords Build(std::string code, std::string lob, bool ansi) {
    in.Code = std::move(code);
    in.Lob = std::move(lob);
    in.AnsiOutput = ansi;
    return BuildBatchRecords(in);
  }
  // Runs a whole build and reads the field from the first record with the given ID. The layout
  // must follow the output kind, since the NSF and ANSI forms of one record do not have the same
  // fields.
  std::string Field(const std::string& code, const std::string& lob, bool ansi, const char* record,
                    const std::string& name) {
    const auto built = Build(code, lob, ansi);
    for (const auto& r : built.Records) {
      if (r.RecordId() == record)
        return prepcore::testing::FieldValue(RecordLayoutOf(record, ansi ? OutputKind::Ansi : OutputKind::Nsf),
                                             r.text(), name);
    }
    // A marker that differs from an empty string, so that a row can tell a record that was left
    // out from a record whose field is blank.
    return "<none>";
  }
};

// The BA0 fields that both output kinds share for the fixture's provider. Numbers are zero-filled
// to their width: batch 1 becomes 0001 and serial number 123 becomes 000123.
Fields ba0Common() {
  return {{"record ID", "BA0"},      {"EMC provider ID", "PROV1"}, {"batch type", "100"},
          {"batch number", "0001"},  {"batch ID", "000123"},       {"tax ID", "591234567"},
          {"tax ID type", "E"},      {"Medicare ID", "MCR1"},      {"Medicaid ID", "MCD1"},
          {"Commercial ID", "COM1"}, {"organization name", "CITY CLINIC"}, {"last name", "SMITH"},
          {"first name", "ANN"},     {"middle name", "Q"},         {"specialty", "01"},
          {"participating", "Y"}};
}
// What ANSI output adds to the shared BA0 fields. The names appear a second time in ANSI fields of
// their own, and the provider ID PROV1 returns as the first secondary ID, there with qualifier G2
// instead of 1C. "force taxonomy" is Y here because the fixture is at 5010; at ordinal 1 the same
// receiver leaves it blank.
Fields ba0Ansi() {
  return {{"UPIN", "A12345"},           {"taxonomy", "207Q00000X"},     {"bill type", "S"},
          {"record sequence", "00000007"}, {"group sender code", "SUB01"}, {"submitter identifier", "SUB01"},
          {"tax ID with separator", "591234567"}, {"EMC qualifier", "1C"}, {"Medicare qualifier", "1C"},
          {"Medicaid qualifier", "1D"}, {"Commercial qualifier", "G2"},  {"group receiver code", "PAY77"},
          {"NPI", "1234567893"},       {"taxonomy qualifier", "ZZ"},    {"force taxonomy", "Y"},
          {"suppress rendering", "N"}, {"force billing contact", "N"}, {"force pay-to", "N"},
          {"ANSI organization name", "CITY CLINIC"}, {"ANSI last name", "SMITH"}, {"ANSI first name", "ANN"},
          {"ANSI middle name", "Q"},   {"secondary ID 1", "PROV1"},     {"secondary qualifier 1", "G2"}};
}
Fields ba1Common() {
  return {{"record ID", "BA1"},   {"EMC provider ID", "PROV1"}, {"batch type", "100"}, {"batch number", "0001"},
          {"batch ID", "000123"}, {"organization type", "ORG"}, {"address 1", "5 OAK AVE"}, {"city", "TAMPA"},
          {"state", "FL"},        {"zip", "336010000"},         {"phone", "8135550000"}};
}
// The fixture has no pay-to address, so NSF output repeats the practice address and phone in the
// pay-to fields. ANSI output does not, which is why these fields stand apart from the shared ones.
Fields ba1NsfPayTo() {
  return {{"pay-to address 1", "5 OAK AVE"}, {"pay-to city", "TAMPA"}, {"pay-to state", "FL"},
          {"pay-to zip", "336010000"},       {"pay-to phone", "8135550000"}};
}
// ANSI output writes the street and city again in its long fields.
Fields ba1Ansi() { return {{"long address 1", "5 OAK AVE"}, {"long city", "TAMPA"}}; }

// Values in the second map win. An empty string there replaces the value and so expects a blank
// field; it does not drop the field from the comparison.
void over(Fields& base, const Fields& more) {
  for (const auto& [k, v] : more) base[k] = v;
}

// Each map lists only what a receiver changes against the shared fields of that record and output
// kind, so an empty map means that the receiver has no special rule there.
struct Golden {
  const char* code;
  const char* lob;
  Fields ba0Nsf, ba0Ansi, ba1Nsf, ba1Ansi;
};

TEST(BatchRecords, GoldenRecordsOfEachReceiverInBothOutputKinds) {
  // Receiver 00803 blanks the EMC provider ID in both records, and in NSF output the pay-to fields
  // too. For 00640, provider number 2 keeps the first four characters of the second local value
  // and fills the rest with zeros: LOC2XYZ gives LOC2 followed by zeros. AVAIL replaces the group
  // sender and receiver codes, which exist in ANSI output alone.
  const std::vector<Golden> cases{
      {"12345", "MCB", {}, {}, {}, {}},
      {"00803", "COM",
       {{"EMC provider ID", ""}},
       {{"EMC provider ID", ""}, {"EMC qualifier", ""}},
       {{"EMC provider ID", ""}, {"pay-to address 1", ""}, {"pay-to city", ""}, {"pay-to state", ""},
        {"pay-to zip", ""}, {"pay-to phone", ""}},
       {{"EMC provider ID", ""}}},
      {"00640", "COM",
       {{"UPIN", "A12345"}, {"provider number 2", "LOC200000000000"}},
       {{"provider number 2", "LOC200000000000"}},
       {},
       {}},
      {"00900", "COM", {}, {}, {}, {}},
      {"AVAIL", "MCB", {}, {{"group sender code", "V08888"}, {"group receiver code", "030240928"}}, {}, {}},
  };
  for (const auto& c : cases) {
    for (const bool ansi : {false, true}) {
      Batch batch;
      const auto built = batch.Build(c.code, c.lob, ansi);
      ASSERT_EQ(built.Records.size(), ansi ? 3u : 2u) << c.code;
      const OutputKind kind = ansi ? OutputKind::Ansi : OutputKind::Nsf;
      // The layers go on in order: shared fields, then those of the output kind, then the
      // receiver's. The receiver's must come last, as they override the other two.
      Fields ba0 = ba0Common();
      if (ansi) over(ba0, ba0Ansi());
      over(ba0, ansi ? c.ba0Ansi : c.ba0Nsf);
      const auto& layout0 = RecordLayoutOf("BA0", kind);
      EXPECT_EQ(FirstFieldDifference(layout0, BuildGoldenRecord(layout0, ba0), built.Records[0].text()), "")
          << c.code << (ansi ? " ANSI" : " NSF");
      Fields ba1 = ba1Common();
      over(ba1, ansi ? ba1Ansi() : ba1NsfPayTo());
      over(ba1, ansi ? c.ba1Ansi : c.ba1Nsf);
      const auto& layout1 = RecordLayoutOf("BA1", kind);
      EXPECT_EQ(FirstFieldDifference(layout1, BuildGoldenRecord(layout1, ba1), built.Records[1].text()), "")
          << c.code << (ansi ? " ANSI" : " NSF");
      // NSF output has just two records, so reading a third would run past the end of the list.
      if (!ansi) continue;
      const auto& layout2 = RecordLayoutOf("BA2", OutputKind::Ansi);
      EXPECT_EQ(FirstFieldDifference(layout2, BuildGoldenRecord(layout2, {{"record ID", "BA2"}, {"email", "DOC@X.COM"}}),
                                     built.Records[2].text()),
                "");
    }
  }
}

struct RuleCase {
  const char* code;
  const char* lob;
  bool ansi;
  std::function<void(Batch&)> setUp;
  const char* record;
  const char* field;
  const char* expected;
};

TEST(BatchRecords, ReceiverAndMaskingRules) {
  const auto none = [](Batch&) {};
  const auto maskBilling = [](Batch& b) { b.switches.MaskBillingLegacy = true; };
  const auto maskAlternate = [](Batch& b) { b.switches.MaskAlternateIds = true; };
  // The communication record counts as found and its first local value is Y. With receiver 00590
  // this pair switches the group sender code to AV01101957 and the group receiver code to
  // 030240928.
  const auto commY = [](Batch& b) {
    b.comm.Found = true;
    b.comm.LocalValue1 = "Y";
  };
  // Several rows come in pairs, where the second shows the limit of the first. NSF output leaves
  // BA1 out for 00640 with HMO and for 00590 with BS, yet 00640 keeps it in ANSI, and 00430 and
  // 12345 keep it with BS. The Tricare ID with qualifier 1H is composed of the tax ID 591234567,
  // the five-digit zip 33601 and the first four characters of PROV1; with qualifier ZZ it stays
  // PROV1. A country of US is written as blank.
  const std::vector<RuleCase> cases{
      // masking
      {"12345", "MCB", true, [](Batch& b) { b.switches.PrimaryMaskWithNpi = true; }, "BA0", "UPIN", ""},
      {"12345", "MCB", true,
       [](Batch& b) {
         b.switches.PrimaryMaskWithNpi = true;
         // This setting keeps the UPIN although the mask above it is on and the provider has an
         // NPI; the row before shows the same mask blanking it.
         b.switches.LegacyIdHandling = "1G+2010AA";
       },
       "BA0", "UPIN", "A12345"},
      {"12345", "MCB", true, maskBilling, "BA0", "Medicare ID", ""},
      {"12345", "MCB", true, maskBilling, "BA0", "Medicare qualifier", ""},
      {"12345", "MCB", true, maskBilling, "BA0", "Medicaid ID", ""},  // a 5010 legacy qualifier
      {"12345", "MCB", true,
       [](Batch& b) {
         b.switches.MaskBillingLegacy = true;
         // Before 5010 the billing mask leaves the Medicaid ID in place. The row above has the
         // same switch at 5010, where the ID is blanked.
         b.submitter.AnsiVersionOrdinal = 1;
       },
       "BA0", "Medicaid ID", "MCD1"},
      {"12345", "MCB", true,
       [](Batch& b) {
         b.switches.MaskBillingLegacy = true;
         // A provider that forces legacy IDs keeps its Medicare ID in spite of the billing mask.
         b.provider.ForceLegacy = "Y";
       },
       "BA0", "Medicare ID", "MCR1"},
      {"12345", "MCB", true,
       [](Batch& b) {
         b.switches.PrimaryMaskWithoutNpi = true;
         // The fixture's provider has an NPI, so it must be cleared for this mask to apply.
         b.provider.Npi = "";
       },
       "BA0", "Medicare ID", ""},
      {"00865", "MCB", false, none, "BA0", "provider number 1", "MS 54771"},
      {"12345", "MCB", true,
       [](Batch& b) {
         // The ANSI ID with qualifier 1G falls under the billing mask as well. The next row has
         // the same ID without the mask and expects it to be written.
         b.switches.MaskBillingLegacy = true;
         b.provider.AnsiId1 = "A1";
         b.provider.AnsiIdQualifier1 = "1G";
       },
       "BA0", "ANSI ID 1", ""},
      {"12345", "MCB", true,
       [](Batch& b) {
         b.provider.AnsiId1 = "A1";
         b.provider.AnsiIdQualifier1 = "1G";
       },
       "BA0", "ANSI ID 1", "A1"},
      {"12345", "MCB", true, maskBilling, "BA0", "secondary ID 1", ""},
      {"12345", "MCB", true,
       [](Batch& b) {
         b.provider.AnsiId2 = "LU9";
         b.provider.AnsiIdQualifier2 = "LU";
       },
       "BA0", "secondary qualifier 2", "LU"},
      {"AVAMN", "MCB", true, none, "BA0", "Medicare qualifier", "G2"},
      {"00720", "BS", true, [](Batch& b) { b.slots.BlueShield = "BS1", b.slots.BlueShieldQualifier = "1B"; }, "BA0",
       "Blue Shield qualifier", "G2"},
      // alternate IDs on Medicaid: only the Medicaid slot
      {"12345", "MCD", true, maskAlternate, "BA0", "Medicare ID", ""},
      {"12345", "MCD", true, maskAlternate, "BA0", "Commercial qualifier", ""},
      {"12345", "MCD", true, maskAlternate, "BA0", "Medicaid ID", "MCD1"},
      {"12345", "MCD", true, maskAlternate, "BA0", "Medicaid qualifier", "1D"},
      {"12345", "MCD", false, maskAlternate, "BA0", "Medicare ID", "MCR1"},
      // batch ID, tax ID
      {"00430", "MCB", false, [](Batch& b) { b.in.PayerLocal1 = "WA05"; }, "BA0", "batch ID", "WA05"},
      {"00430", "MCB", false, [](Batch& b) { b.in.PayerLocal1 = "WA05"; }, "BA0", "provider number 2", "MCD1"},
      {"00680", "MCB", false, none, "BA0", "batch ID", ""},
      {"00640", "COM", false, [](Batch& b) { b.in.ClaimTaxId = "111111111"; }, "BA0", "tax ID", "111111111"},
      {"00680", "COM", false,
       [](Batch& b) {
         // For 00680 with COM the claim's own tax ID replaces COM1 in the Commercial slot, and the
         // row after this one expects its type S in place of the provider's E.
         b.in.ClaimTaxId = "222222222";
         b.in.ClaimTaxIdType = "S";
       },
       "BA0", "Commercial ID", "222222222"},
      {"00680", "COM", false,
       [](Batch& b) {
         b.in.ClaimTaxId = "222222222";
         b.in.ClaimTaxIdType = "S";
       },
       "BA0", "tax ID type", "S"},
      {"12345", "MCB", true, [](Batch& b) { b.provider.TaxIdType = ""; }, "BA0", "tax ID type", "E"},
      {"00870", "MCB", false, none, "BA0", "EMC provider ID", "SUB01"},
      // names
      {"00640", "MCD", false, [](Batch& b) { b.provider.OrganizationName = ""; }, "BA0", "organization name", "SMITH"},
      {"00590", "COM", false,
       [](Batch& b) {
         // With provider type G, receiver 00590 spreads the organization name over the name fields
         // word by word, so the second word, COAST, lands in the first name.
         b.provider.ProviderType = "G";
         b.provider.OrganizationName = "SUN COAST GROUP";
       },
       "BA0", "first name", "COAST"},
      {"00900", "MCD", false, [](Batch& b) { b.in.ClaimPayerId = "86916X"; }, "BA0", "organization name", ""},
      {"00900", "MCD", true, [](Batch& b) { b.in.ClaimPayerId = "86916X"; }, "BA0", "organization name",
       "CITY CLINIC"},
      // B1 to B6
      {"12345", "MCB", true, [](Batch& b) { b.submitter.GroupSenderCode = "GS02"; }, "BA0", "group sender code",
       "GS02"},
      {"00820", "MCB", true, [](Batch& b) { b.provider.Local[0] = "L1"; }, "BA0", "group sender code", "L1"},
      {"00820", "MCB", true,
       [](Batch& b) {
         b.provider.Local[5] = "L6";
         // The submitter identifier comes from the sixth local value here, with 00820 as the code
         // and 00640 as the default code.
         b.in.DefaultCode = "00640";
       },
       "BA0", "submitter identifier", "L6"},
      {"00590", "MCB", true, commY, "BA0", "group sender code", "AV01101957"},
      {"00760", "BS", true, none, "BA0", "group sender code", "KESTR"},
      {"AVCON", "MCB", true, none, "BA0", "group sender code", "58267"},
      {"AVCON", "MCB", true, [](Batch& b) { b.submitter.AnsiVersionOrdinal = 1; }, "BA0", "group sender code",
       "AV01101957"},
      {"00680", "MCB", true, none, "BA0", "submitter identifier", "N059"},
      {"00680", "COM", true, none, "BA0", "submitter identifier", "999921540"},
      {"00690", "MCB", true, [](Batch& b) { b.provider.Local[0] = "P1"; }, "BA0", "submitter identifier", "P1"},
      {"00590", "MCB", true, commY, "BA0", "group receiver code", "030240928"},
      {"00720", "MCB", true, none, "BA0", "group receiver code", "107039"},
      {"00150", "BS", true, [](Batch& b) { b.in.ClaimPayerId = "47163"; }, "BA0", "group receiver code", "BCBSKS"},
      {"00650", "BS", true, [](Batch& b) { b.in.ClaimPayerId = "55204"; }, "BA0", "group receiver code", "HNNY"},
      {"00650", "COM", true, [](Batch& b) { b.in.ClaimPayerId = "314780"; }, "BA0", "group receiver code", "PHP"},
      // Only 31478 matches by its beginning: the others are exact payers.
      {"00150", "BS", true, [](Batch& b) { b.in.ClaimPayerId = "471630001"; }, "BA0", "group receiver code", "PAY77"},
      {"00650", "BS", true, [](Batch& b) { b.in.ClaimPayerId = "008001"; }, "BA0", "group receiver code", "PAY77"},
      {"00650", "COM", true, [](Batch& b) { b.in.ClaimPayerId = "00023"; }, "BA0", "group receiver code", "PHP"},
      {"00650", "COM", true, [](Batch& b) { b.in.ClaimPayerId = "000231"; }, "BA0", "group receiver code", "EDIM"},
      {"00650", "COM", true, none, "BA0", "group receiver code", "EDIM"},
      {"00650", "COM", true, [](Batch& b) { b.submitter.AnsiVersionOrdinal = 1; }, "BA0", "group receiver code",
       "PAY77"},
      {"00820", "BS", true, [](Batch& b) { b.in.ClaimPayerId = "00960A"; }, "BA0", "group receiver code", "0056"},
      {"ABAPC", "MCB", true, none, "BA0", "group receiver code", "MDOL837"},
      {"12345", "MCB", true, [](Batch& b) { b.submitter.AnsiVersionOrdinal = 1; }, "BA0", "force taxonomy", ""},
      {"00870", "MCD", true,
       [](Batch& b) {
         // Taxonomy is forced for this Medicaid payer even before 5010, where the row above
         // expects a blank for receiver 12345.
         b.submitter.AnsiVersionOrdinal = 1;
         b.in.ClaimPayerId = "10001X";
       },
       "BA0", "force taxonomy", "Y"},
      {"00870", "MCD", true, [](Batch& b) { b.in.ClaimPayerId = "10001X"; }, "BA0", "suppress rendering", "Y"},
      {"12345", "MCB", true, [](Batch& b) { b.options.SetText("Ansi_Suppress_Claim_Rendering_Provider_List", "|MCB||"); },
       "BA0", "suppress rendering", "Y"},
      {"00690", "MCB", true, [](Batch& b) { b.provider.Local[1] = "PT77"; }, "BA0", "taxonomy qualifier", "PT"},
      // B4: the Tricare slot
      {"00951", "TRI", true, [](Batch& b) { b.provider.IdQualifier = "1H"; }, "BA0", "claim LOB ID",
       "59123456733601PROV"},
      {"00951", "TRI", true, [](Batch& b) { b.provider.IdQualifier = "1H"; }, "BA0", "claim LOB qualifier", "1H"},
      {"00951", "TRI", true, [](Batch& b) { b.provider.IdQualifier = "ZZ"; }, "BA0", "claim LOB ID", "PROV1"},
      // BA1 left out, the 00803 pay-to blanks, pay-to masking
      {"00640", "HMO", false, none, "BA1", "record ID", "<none>"},
      {"00640", "HMO", true, none, "BA1", "record ID", "BA1"},
      {"00590", "BS", false, none, "BA1", "record ID", "<none>"},
      {"00430", "BS", false, none, "BA1", "record ID", "BA1"},
      {"12345", "BS", false, none, "BA1", "record ID", "BA1"},
      {"12345", "MCB", false, [](Batch& b) { b.provider.PayToAddress1 = "PO BOX 1"; }, "BA1", "pay-to address 1",
       "PO BOX 1"},
      {"12345", "MCB", true,
       [](Batch& b) {
         // Masking the pay-to ID is tested with the pay-to's own NPI and its own switch, apart
         // from the billing ones. The next row sets neither and keeps PT1.
         b.provider.PayToId = "PT1";
         b.provider.PayToIdQualifier = "1C";
         b.provider.PayToNpi = "1234567893";
         b.switches.MaskPayToLegacy = true;
       },
       "BA1", "pay-to ID", ""},
      {"12345", "MCB", true,
       [](Batch& b) {
         b.provider.PayToId = "PT1";
         b.provider.PayToIdQualifier = "1C";
       },
       "BA1", "pay-to ID", "PT1"},
      {"12345", "MCB", true, [](Batch& b) { b.provider.Country = "US"; }, "BA1", "country", ""},
  };
  for (const auto& c : cases) {
    // A new Batch for each row keeps one row's switches and IDs from reaching the next. The setup
    // has to run before Field, which does the build.
    Batch batch;
    c.setUp(batch);
    EXPECT_EQ(batch.Field(c.code, c.lob, c.ansi, c.record, c.field), c.expected)
        << c.code << "/" << c.lob << (c.ansi ? " ANSI " : " NSF ") << c.record << " " << c.field;
  }
}

// The number has four columns in BA0, so the one after 9999 is 1, written as 0001, and not 10000.
// The tax ID, the EMC qualifier and the mark that the provider address was written are returned
// next to the records, so a caller can read them without taking the record text apart.
TEST(BatchRecords, BatchNumbersWrapAfter9999AndTheBatchValuesAreHeld) {
  EXPECT_EQ(NextBatchNumber(9999), 1);
  Batch batch;
  batch.in.BatchNumber = NextBatchNumber(9999);
  const auto built = batch.Build("12345", "MCB", false);
  EXPECT_EQ(built.Records[0].text().substr(21, 4), "0001");
  EXPECT_EQ(built.TaxId, "591234567");
  EXPECT_EQ(built.EmcQualifier, "1C");
  EXPECT_TRUE(built.ProviderAddressWritten);
}

}  // namespace
}  // namespace profprepare
