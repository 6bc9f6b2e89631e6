/*
 * Checks the patient records that BuildPatientGroup makes of one claim: CA0 for the patient and,
 * for some receivers, CB0 for the responsible person. PatientClaim holds a complete sample claim
 * and the input that points into it, and its Build method adds receiver code, LOB and output kind.
 * The golden test compares whole records with expected field values, while the rule tests change
 * one detail and read back one field. Further tests send several claims through the same input,
 * because the run's claim counter carries over and nothing else may. The last test covers the
 * choice of ordering provider for line records.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "libs/prepcore/other_payer_lists.h"
#include "libs/prepcore/testing/record_layout.h"
#include "libs/profprepare/patient_records.h"
#include "libs/profprepare/professional_options.h"

namespace profprepare {
namespace {

using prepcore::testing::BuildGoldenRecord;
using prepcore::testing::FirstFieldDifference;
using prepcore::testing::OutputKind;
using prepcore::testing::RecordLayoutOf;
using Fields = std::map<std::string, std::string>;

// A claim that is valid as it stands, so a test sets only what its rule needs. The input holds
// pointers to the members beside it, so don't copy or move a PatientClaim: the copy's input would
// still point at the original's header, claim, options and counter.
struct PatientClaim {
  ValueRowFields header{{"C_PATLNAME", "DOE"},       {"C_PATFNAME", "JANE"},       {"C_PATINIT", "Q"},
                        {"C_PATGEN", "JR"},          {"C_PATDOB", "19500102"},     {"C_PATSEX", "F"},
                        {"C_PATADDR1", "1 MAIN ST"}, {"C_PATADDR2", "APT 4"},      {"C_PATCITY", "TAMPA"},
                        {"C_PATSTATE", "FL"},        {"C_PATZIP", "33601"},        {"C_PATPHONE", "8135551234"},
                        {"C_PATMSTAT", "M"},         {"C_PATSSTAT", "N"},          {"C_PATESTAT", "R"},
                        {"C_FREQTYPE", "1"},         {"C_COBIND", "N"},            {"C_PATCNTRY", "US"},
                        {"C_PATWGHT", "150"},        {"C_RSUBNO", "RSUB123456789"}, {"C_RPLNAME", "ROE"},
                        {"C_RPFNAME", "RICHARD"},    {"C_RPMI", "A"},              {"C_RPADD1", "2 ELM ST"},
                        {"C_RPCITY", "TAMPA"},       {"C_RPST", "FL"},             {"C_RPZIP", "336020000"},
                        {"C_RPPHONE", "8135550001"}, {"C_RPCNTRY", "CA"}};
  PreparedClaim claim;
  prepcore::PrepareOptions options{ProfessionalOptionTables()};
  // Stands for the run's claim count, which outlives a single claim. BuildPatientGroup raises it
  // through the pointer in the input, so two builds on one object number their claims 1 and 2.
  int runClaims = 0;
  PatientGroupInput in;

  PatientClaim() {
    // A row number is what marks a payer slot as filled. Slots 2 and 3 stay empty until a test
    // sets theirs.
    claim.Payers[1].Row = 1;
    claim.Payers[1].PayerId = "PAY77";
    claim.Payers[1].Lob = "MCB";
    claim.SubmissionPayerSlot = 1;
    claim.Payer.SourceCode = "C";
    claim.Line(1).LineRow = 1;
    claim.Line(1).Procedure = "99213";
    // The two dates come out joined in the ANSI record as 2026010520260107. With the latest date 0
    // the field is sixteen zeros.
    claim.EarliestServiceDate = prepcore::DateFromYmdText("20260105");
    claim.LatestServiceDate = prepcore::DateFromYmdText("20260107");
    in.Header = &header;
    in.Claim = &claim;
    in.Options = &options;
    // Any code but 00640, which would make the local field count as the pregnancy indicator.
    in.DefaultCode = "12345";
    in.ClaimPayerId = "PAY77";
    in.Pcn = "PCN42";
    // Ordinal 2 is version 5010, where the payers' amounts are no longer written as contract
    // amounts. Tests of those amounts set 1.
    in.Ordinal = 2;
    // Ends up as the provider identifier wherever the receiver has no rule of its own, with the
    // qualifier below beside it in ANSI output.
    in.EmcId = "PROV1";
    in.EmcQualifier = "1C";
    in.RunClaimCount = &runClaims;
  }

  // Sets the three inputs that vary by receiver and leaves the others as the constructor or the
  // test set them, so values given to in.Code, in.Lob or in.AnsiOutput beforehand are lost. CA0
  // comes first in the result, with CB0 after it if there is one.
  std::vector<prepcore::FlatRecord> Build(std::string code, std::string lob, bool ansi) {
    in.Code = std::move(code);
    in.Lob = std::move(lob);
    in.AnsiOutput = ansi;
    return BuildPatientGroup(in);
  }
  void AddLine(int n, const char* procedure) {
    claim.Line(n).LineRow = n;
    claim.Line(n).Procedure = procedure;
  }
};

// A field of the first record with that ID, trimmed on the right; "<none>" without one.
std::string fieldOf(const std::vector<prepcore::FlatRecord>& records, const char* id, bool ansi, const std::string& name) {
  // The layout is chosen by output kind, so pass the kind the records were built with, or the
  // field is cut from the wrong positions.
  for (const auto& r : records)
    if (r.RecordId() == id)
      return prepcore::testing::FieldValue(RecordLayoutOf(id, ansi ? OutputKind::Ansi : OutputKind::Nsf), r.text(),
                                           name);
  return "<none>";
}

// Values from the second map win, empty ones too. An empty value therefore makes the expected
// field blank and does not mean "leave as it was".
void over(Fields& base, const Fields& more) {
  for (const auto& [k, v] : more) base[k] = v;
}

// Expected CA0 fields shared by both output kinds, for a receiver without special rules. Other
// insurance is 3 because the claim has one payer and no stored value. The sequence is 000001
// because the run count starts at 0 and is raised before it is written with six digits.
Fields ca0Nsf() {
  return {{"record ID", "CA0"},       {"patient control number", "PCN42"}, {"C_PATLNAME", "DOE"},
          {"C_PATFNAME", "JANE"},     {"C_PATINIT", "Q"},            {"C_PATGEN", "JR"},
          {"C_PATDOB", "19500102"},   {"C_PATSEX", "F"},             {"C_PATADDR1", "1 MAIN ST"},
          {"C_PATADDR2", "APT 4"},    {"C_PATCITY", "TAMPA"},        {"C_PATSTATE", "FL"},
          {"C_PATZIP", "33601"},      {"C_PATPHONE", "8135551234"},  {"C_PATMSTAT", "M"},
          {"C_PATSSTAT", "N"},        {"C_PATESTAT", "R"},           {"other insurance", "3"},
          {"provider identifier", "PROV1"}, {"claim sequence", "000001"}};
}
// Fields that the ANSI record has on top of the shared ones. The name and address parts appear a
// second time in their long form. The 18 suppress flags are all N, as no suppress list is set in
// the options.
Fields ca0Ansi() {
  return {{"C_FREQTYPE", "1"},
          {"provider qualifier", "1C"},
          {"C_COBIND", "N"},
          {"new ST per claim", "N"},
          {"long patient control number", "PCN42"},
          {"service dates", "2026010520260107"},
          {"suppress flags", std::string(18, 'N')},
          {"C_PATWGHT", "150"},
          {"long last name", "DOE"},
          {"long first name", "JANE"},
          {"long middle name", "Q"},
          {"long suffix", "JR"},
          {"long address 1", "1 MAIN ST"},
          {"long address 2", "APT 4"},
          {"long city", "TAMPA"},
          {"service facility flags", "NNN"}};
}
Fields cb0Values() {
  return {{"record ID", "CB0"},    {"patient control number", "PCN42"}, {"C_RPLNAME", "ROE"},
          {"C_RPFNAME", "RICHARD"}, {"C_RPMI", "A"},       {"C_RPADD1", "2 ELM ST"},
          {"C_RPCITY", "TAMPA"},   {"C_RPST", "FL"},       {"C_RPZIP", "336020000"},
          {"C_RPPHONE", "8135550001"}};
}

struct Golden {
  const char* code;
  const char* lob;
  // Holds just the differences. An empty map means that the receiver gets the plain record.
  Fields ca0;  // over the common fields of both output kinds
  bool cb0;
};

// Compares complete records, so a rule that spills into a neighbouring field shows up as well. For
// 00803 the local ID replaces PROV1 and leaves the qualifier blank. For 00640 with COM the claim
// sequence is blank. For 00900 the number RSUB123456789 is cut to its first nine characters,
// RSUB12345, and no CB0 follows.
TEST(PatientRecords, GoldenRecordsOfEachReceiverInBothOutputKinds) {
  const std::vector<Golden> cases{
      {"12345", "MCB", {}, true},
      {"00803", "MCB", {{"type of claim", "Z"}, {"legal representative", "N"}, {"provider identifier", "L803"},
                        {"provider qualifier", ""}}, true},
      {"00640", "COM", {{"death indicator", "N"}, {"claim edit code", "C"}, {"claim sequence", ""}}, true},
      {"00900", "MCB", {{"type of claim", "Z"}, {"C_RSUBNO", "RSUB12345"}}, false},
      {"AVAIL", "MCB", {}, true},
  };
  for (const auto& c : cases) {
    for (const bool ansi : {false, true}) {
      // Built anew for each output kind. On a shared object the second build would raise the run
      // count again and write 000002 where 000001 is expected.
      PatientClaim p;
      // The padding shows that the local ID is trimmed before it is written.
      if (std::string(c.code) == "00803") p.claim.BillingProvider.Local[0] = " L803 ";
      const auto records = p.Build(c.code, c.lob, ansi);
      // Ends the test on a wrong count, since the records are indexed directly below.
      ASSERT_EQ(records.size(), c.cb0 ? 2u : 1u) << c.code;
      const OutputKind kind = ansi ? OutputKind::Ansi : OutputKind::Nsf;
      Fields ca0 = ca0Nsf();
      if (ansi) over(ca0, ca0Ansi());
      // The receiver's differences go in last. Before the ANSI fields, the blank qualifier of
      // 00803 would be overwritten by 1C.
      over(ca0, c.ca0);
      // The qualifier is one of the ANSI fields, but the 00803 differences name it for both kinds,
      // so it is taken out again for NSF.
      if (!ansi) ca0.erase("provider qualifier");
      const auto& layout = RecordLayoutOf("CA0", kind);
      // An empty result means that the records agree. Otherwise the message points to the field
      // that differs.
      EXPECT_EQ(FirstFieldDifference(layout, BuildGoldenRecord(layout, ca0), records[0].text()), "")
          << c.code << (ansi ? " ANSI" : " NSF");
      if (!c.cb0) continue;
      Fields cb0 = cb0Values();
      // The representative's country is expected in ANSI output only.
      if (ansi) cb0["C_RPCNTRY"] = "CA";
      const auto& layoutB = RecordLayoutOf("CB0", kind);
      EXPECT_EQ(FirstFieldDifference(layoutB, BuildGoldenRecord(layoutB, cb0), records[1].text()), "")
          << c.code << (ansi ? " ANSI" : " NSF");
    }
  }
}

// One receiver rule: how the claim is changed, which receiver and output kind it goes to, and the
// one field that shows the effect.
struct RuleCase {
  const char* name;
  const char* code;
  const char* lob;
  bool ansi;
  // Runs before Build, so it can change header, claim, options or input, but not the code, LOB and
  // kind, which Build sets from the case.
  std::function<void(PatientClaim&)> setUp;
  const char* record;
  const char* field;
  std::string expected;
};

void set(PatientClaim& p, const char* field, const char* value) { p.header.Set(field, value); }

TEST(PatientRecords, ReceiverRules) {
  const auto none = [](PatientClaim&) {};
  const auto death = [](const char* indicator) {
    // The setters returned by these factories capture by value, because they run long after the
    // factory's own parameters are gone. The captured pointers lead to string literals, which
    // last.
    return [=](PatientClaim& p) {
      set(p, "C_PATDEATH", indicator);
      set(p, "C_PATDOD", "20250101");
    };
  };
  // Fills payer slot 2, which by itself turns other insurance from 3 into 1.
  const auto secondPayer = [](const char* lob) {
    return [=](PatientClaim& p) {
      p.claim.Payers[2].Row = 2;
      p.claim.Payers[2].Lob = lob;
    };
  };
  const auto lines = [](std::vector<const char*> procedures) {
    return [=](PatientClaim& p) {
      // Slots count from 1 and the vector from 0. The first procedure takes the place of the
      // constructor's 99213.
      for (std::size_t i = 0; i < procedures.size(); ++i) p.AddLine(static_cast<int>(i) + 1, procedures[i]);
    };
  };
  const auto specialty = [](const char* s) { return [=](PatientClaim& p) { p.claim.BillingProvider.Specialty = s; }; };
  // A Medicaid claim whose payer ID starts with 86916. There the LOB of payer 3 decides on other
  // insurance: BS gives 1, MCB gives 4, and any other, such as COM, leaves the stored value.
  const auto medicaid86916 = [](const char* payer3Lob, const char* stored) {
    return [=](PatientClaim& p) {
      p.in.ClaimPayerId = "86916X";
      p.claim.Payers[1].Lob = "MCD";
      p.claim.Payers[3].Row = 3;
      p.claim.Payers[3].Lob = payer3Lob;
      set(p, "C_PATOINS", stored);
    };
  };
  // Other amounts for payers 1 and 2. A nonzero amount of payer 2 goes first: 3 and 12.5 give
  // 0000001250, in cents with ten digits, while 3 and 0 give 0000000300.
  const auto cobAmounts = [](double payer1, double payer2, int ordinal) {
    return [=](PatientClaim& p) {
      p.claim.CobIndicator = true;
      p.claim.OtherPayers[1].OtherAmount = payer1;
      p.claim.OtherPayers[2].OtherAmount = payer2;
      p.in.Ordinal = ordinal;
    };
  };
  // The procedure search takes the first code that has a type: of 99213, 76092 and A2000 the first
  // has none, so 76092 gives O and A2000 is not reached. List D passes over 76092 in that search
  // and takes K from 11701, its O coming from the eye attachment instead. In the suppress list
  // case the list for MCB with an empty payer covers PAY77 and sets the second of the 18 flags.
  const RuleCase cases[] = {
      // C1: death and legal representative.
      {"list B: empty indicator", "00430", "MCB", false, none, "CA0", "death indicator", "N"},
      {"list B: date with D", "00430", "MCB", false, death("D"), "CA0", "date of death", "20250101"},
      {"list B: no date without D", "00430", "MCB", false, death("Y"), "CA0", "date of death", ""},
      {"00680: always N", "00680", "MCB", false, death("D"), "CA0", "death indicator", "N"},
      {"00680: no date", "00680", "MCB", false, death("D"), "CA0", "date of death", ""},
      {"00870: empty indicator", "00870", "MCB", false, none, "CA0", "death indicator", "N"},
      {"other code: as stored", "12345", "MCB", false, death("Y"), "CA0", "date of death", "20250101"},
      {"00720: representative N", "00720", "MCB", false, [](PatientClaim& p) { set(p, "C_LEGREP", "X"); }, "CA0",
       "legal representative", "N"},
      {"other code: representative kept", "12345", "MCB", false,
       [](PatientClaim& p) { set(p, "C_LEGREP", "X"); }, "CA0", "legal representative", "X"},
      {"00680: ZIP zero-filled", "00680", "MCB", false, none, "CA0", "C_PATZIP", "336010000"},
      // C2: other insurance.
      {"payer 02 present", "12345", "MCB", false, secondPayer("COM"), "CA0", "other insurance", "1"},
      {"stored value", "12345", "MCB", false, [](PatientClaim& p) { set(p, "C_PATOINS", "2"); }, "CA0",
       "other insurance", "2"},
      {"list D 86916: Blue Shield payer", "00900", "MCD", false, medicaid86916("BS", "2"), "CA0", "other insurance",
       "1"},
      {"list D 86916: Medicare payer", "00900", "MCD", false, medicaid86916("MCB", "2"), "CA0", "other insurance",
       "4"},
      {"list D 86916: neither", "00900", "MCD", false, medicaid86916("COM", "2"), "CA0", "other insurance", "2"},
      // C3: type of claim.
      {"00680: the first listed code decides", "00680", "MCB", false, lines({"99213", "76092", "A2000"}), "CA0",
       "type of claim", "O"},
      {"00870: A2000", "00870", "MCB", false, lines({"A2000"}), "CA0", "type of claim", "C"},
      {"00803: M0101", "00803", "MCB", false, lines({"M0101"}), "CA0", "type of claim", "K"},
      {"list D: no O from the search", "00900", "COM", false, lines({"76092", "11701"}), "CA0", "type of claim",
       "K"},
      {"list D: eye attachment", "00900", "COM", false, [](PatientClaim& p) { p.in.VisionAttachment = true; },
       "CA0", "type of claim", "O"},
      {"list D: dental claim", "00900", "COM", false, [](PatientClaim& p) { set(p, "C_DENTAL", "Y"); }, "CA0",
       "type of claim", "D"},
      {"list D MCD: dental attachment", "00900", "MCD", false,
       [](PatientClaim& p) { p.in.DentalAttachment = true; }, "CA0", "type of claim", "D"},
      {"list D MCD: specialty 059", "00900", "MCD", false, specialty("059"), "CA0", "type of claim", "A"},
      {"list D MCD: specialty 018", "00900", "MCD", false, specialty("018"), "CA0", "type of claim", "V"},
      {"list D MCD: other specialty", "00900", "MCD", false, specialty("001"), "CA0", "type of claim", "M"},
      {"other code: no type", "12345", "MCB", false, lines({"A2000"}), "CA0", "type of claim", ""},
      // C4: provider identifier and qualifier.
      {"00591: rendering provider", "00591", "MCB", true,
       [](PatientClaim& p) {
         p.claim.RenderingProviderId = "REND9";
         // The ID alone is not enough. The next case leaves this flag unset and expects a blank
         // qualifier, without falling back to the 1C of the input.
         p.in.RenderingProviderFound = true;
         p.in.RenderingIdQualifier = "1G";
       },
       "CA0", "provider qualifier", "1G"},
      {"00591: rendering row missing", "00591", "MCB", true,
       [](PatientClaim& p) { p.claim.RenderingProviderId = "REND9"; }, "CA0", "provider qualifier", ""},
      {"00803 COM without local ID", "00803", "COM", false, none, "CA0", "provider identifier", ""},
      {"00870: billing provider ID", "00870", "MCB", true,
       [](PatientClaim& p) {
         p.claim.BillingProvider.ProviderId = " BILL870 ";
         // Replaces the 1C that the input would otherwise supply, so the expected 1D can only come
         // from the billing provider.
         p.claim.BillingProvider.IdQualifier = "1D";
       },
       "CA0", "provider qualifier", "1D"},
      {"list D COM", "00900", "COM", false, none, "CA0", "provider identifier", ""},
      // C5: claim sequence.
      {"00803 COM: blank", "00803", "COM", false, none, "CA0", "claim sequence", ""},
      {"list D COM: blank", "00900", "COM", false, none, "CA0", "claim sequence", ""},
      {"run count raised", "00803", "MCB", false, [](PatientClaim& p) { p.runClaims = 41; }, "CA0",
       "claim sequence", "000042"},
      // C6: contract data.
      {"00951 TRI special program R", "00951", "TRI", true, [](PatientClaim& p) { set(p, "C_SPECPRGI", "R"); },
       "CA0", "contract type", "09"},
      {"00951 COM: no contract", "00951", "COM", true, [](PatientClaim& p) { set(p, "C_SPECPRGI", "R"); }, "CA0",
       "contract type", ""},
      {"payer 02 amount first", "12345", "MCB", true, cobAmounts(3, 12.5, 1), "CA0", "contract amount",
       "0000001250"},
      {"payer 01 amount", "12345", "MCB", true, cobAmounts(3, 0, 1), "CA0", "contract amount", "0000000300"},
      {"no amount from 5010", "12345", "MCB", true, cobAmounts(3, 0, 2), "CA0", "contract type", ""},
      {"no amount without coordination of benefits", "12345", "MCB", true,
       [&](PatientClaim& p) {
         // Has to come before the next line, as it switches the indicator on. What is left is a
         // claim with an amount but no coordination of benefits.
         cobAmounts(3, 0, 1)(p);
         p.claim.CobIndicator = false;
       },
       "CA0", "contract type", ""},
      {"CN1 reference", "12345", "MCB", true,
       [](PatientClaim& p) { prepcore::AddRecIdInfo(p.claim.Payers[1].Ids, "MSCP", "CONTRACT7", "CN1", ""); },
       "CA0", "contract code", "CONTRACT7"},
      // Extension details.
      {"pregnancy from the local field", "12345", "MCB", true,
       [](PatientClaim& p) {
         // C_LOCAL1 counts as the pregnancy indicator under this default code, although the
         // receiver code itself is still 12345.
         p.in.DefaultCode = "00640";
         set(p, "C_LOCAL1", "Y");
       },
       "CA0", "pregnancy", "Y"},
      {"no service dates", "12345", "MCB", true, [](PatientClaim& p) { p.claim.LatestServiceDate = 0; }, "CA0",
       "service dates", std::string(16, '0')},
      {"suppress list", "12345", "MCB", true,
       [](PatientClaim& p) { p.options.SetText("Ansi_Suppress_Claim_Spinal_CR2_List", "|MCB||"); }, "CA0",
       "suppress flags", "NY" + std::string(16, 'N')},
      // CB0.
      {"NSF without representative", "12345", "MCB", false,
       [](PatientClaim& p) { set(p, "C_RPLNAME", ""); }, "CB0", "record ID", "<none>"},
      {"NSF with the representative flag", "12345", "MCB", false,
       [](PatientClaim& p) {
         set(p, "C_RPLNAME", "");
         set(p, "C_LEGREP", "Y");
       },
       "CB0", "record ID", "CB0"},
      {"ANSI without representative", "12345", "MCB", true, [](PatientClaim& p) { set(p, "C_RPLNAME", ""); },
       "CB0", "record ID", "CB0"},
      {"00680: none", "00680", "MCB", true, none, "CB0", "record ID", "<none>"},
      {"00720 MCD: none", "00720", "MCD", false, none, "CB0", "record ID", "<none>"},
      {"00720 MCB", "00720", "MCB", false, none, "CB0", "record ID", "CB0"},
  };
  for (const auto& c : cases) {
    // A new claim for each case, as the setters only add to it and the run count would otherwise
    // go on from the case before.
    PatientClaim p;
    c.setUp(p);
    EXPECT_EQ(fieldOf(p.Build(c.code, c.lob, c.ansi), c.record, c.ansi, c.field), c.expected) << c.name;
  }
}

// The run's claims come one after another: what a claim's receiver, LOB,
// output kind or default code decided goes with it, not into the next.
TEST(PatientRecords, EachClaimFollowsItsOwnReceiverAfterAnother) {
  // One object for all the steps, since a fresh claim could not show a leftover. Each step that
  // expects a plain value follows one whose rule blanks or replaces it: 00680 writes N for the
  // death indicator, and 12345 must then still find the stored D in the header.
  PatientClaim p;
  set(p, "C_PATDEATH", "D");
  set(p, "C_PATDOD", "20250101");
  set(p, "C_LOCAL1", "Y");
  struct Step {
    const char* code;
    const char* lob;
    bool ansi;
    const char* defaultCode;
    const char* field;
    const char* expected;
  };
  const Step steps[] = {
      {"00680", "MCB", false, "12345", "death indicator", "N"},
      {"12345", "MCB", false, "12345", "death indicator", "D"},
      {"00680", "MCB", false, "12345", "date of death", ""},
      {"12345", "MCB", false, "12345", "date of death", "20250101"},
      {"00720", "MCD", false, "12345", "record ID", "CA0"},
      {"12345", "MCB", true, "00640", "pregnancy", "Y"},
      {"12345", "MCB", true, "12345", "pregnancy", ""},
      {"12345", "MCB", true, "00640", "pregnancy", "Y"},
  };
  for (const Step& step : steps) {
    // Build doesn't set the default code, so it is set here. It changes between the last three
    // steps to switch the pregnancy field on, off and on again.
    p.in.DefaultCode = step.defaultCode;
    EXPECT_EQ(fieldOf(p.Build(step.code, step.lob, step.ansi), "CA0", step.ansi, step.field), step.expected)
        << step.code << " " << step.lob << " " << step.defaultCode << " " << step.field;
  }
  // The responsible person's record: none for 00720 MCD, written for MCB.
  EXPECT_EQ(fieldOf(p.Build("00720", "MCD", false), "CB0", false, "record ID"), "<none>");
  // Between two MCD claims that get no CB0, to show that the decision is made afresh in both
  // directions.
  EXPECT_EQ(fieldOf(p.Build("00720", "MCB", false), "CB0", false, "record ID"), "CB0");
  EXPECT_EQ(fieldOf(p.Build("00720", "MCD", false), "CB0", false, "record ID"), "<none>");
}

// The count moves when a sequence number is written, not for each claim. 00803 with COM leaves the
// field blank and the count at 0. 00803 with MCB and 12345 with COM both write one, which makes 2.
TEST(PatientRecords, TheRunClaimCountGrowsOnlyWithAClaimSequence) {
  PatientClaim p;
  p.Build("00803", "COM", false);
  EXPECT_EQ(p.runClaims, 0);
  p.Build("00803", "MCB", false);
  p.Build("12345", "COM", false);
  EXPECT_EQ(p.runClaims, 2);
}

// The receiver code decides the source. For 00803 and 84980 the ID is the EKG value and the state
// comes from the physician, for 00680 and 00870 both come from the referring texts, and 12345 gets
// neither.
TEST(PatientRecords, OrderingProviderForTheLineRecords) {
  TUPINSelection physician;
  physician.Found = true;
  physician.State = "GA";
  ReferringTexts referring;
  referring.Id = "REF1";
  referring.State = "FL";
  // Captures by reference, so the change to physician further down reaches the last call. ID and
  // state are joined by a slash, and "/" alone means that both are empty.
  const auto pick = [&](const char* code) {
    const auto v = PickOrderingProvider(code, "EKG1", physician, referring);
    return v.Id + "/" + v.State;
  };
  EXPECT_EQ(pick("00803"), "EKG1/GA");
  EXPECT_EQ(pick("84980"), "EKG1/GA");
  EXPECT_EQ(pick("00680"), "REF1/FL");
  EXPECT_EQ(pick("00870"), "REF1/FL");
  EXPECT_EQ(pick("12345"), "/");
  // The state GA is still filled in, so the blank state expected next shows that Found decides
  // whether it is used. The ID doesn't depend on it.
  physician.Found = false;
  EXPECT_EQ(pick("00900"), "EKG1/");
}

}  // namespace
}  // namespace profprepare
