// The claim and attachment load over small sites: which payer submits, the
// other payers, the lines and their limits, the billing provider's numbers
// by payer kind, and the result codes, run in process with loaders that
// keep what each row loaded.
#include "libs/instprepare/claim_load.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "libs/instprepare/institutional_messages.h"
#include "libs/instprepare/institutional_run.h"
#include "libs/instprepare/record_writers.h"
#include "libs/instprepare/tests/institutional_fixture.h"
#include "libs/prepcore/export_frame.h"

namespace instprepare::testing {
namespace {

struct Loaded {
  int code = 0;
  // A copy of the claim as the load left it, so a test can look at it after the run has moved on
  // to other claims or ended.
  LoadedClaim claim;
};

using During = std::function<void(InstitutionalClaimLoaders&, InstitutionalRunState&)>;

// Passes both loads on to the real loaders and keeps a copy of what they left, under the row's
// control number. The code goes back unchanged, so the run goes on as it would without this class.
class KeepingLoaders : public InstitutionalClaimLoaders {
 public:
  // The map is held by reference and has to outlive the run; ClaimLoad::run keeps it as a local
  // until Prepare returns.
  KeepingLoaders(std::map<std::string, Loaded>& out, During during) : out_(out), during_(std::move(during)) {}
  // The real load is an argument of the call and so has finished before keep looks at the run's
  // claim.
  int LoadPrepareClaim(InstitutionalRunState& run) override { return keep(run, InstitutionalClaimLoaders::LoadPrepareClaim(run)); }
  int LoadMedicalAttachment(InstitutionalRunState& run) override {
    return keep(run, InstitutionalClaimLoaders::LoadMedicalAttachment(run));
  }

 private:
  // The hook runs first, while the run's tables are open and before the next claim loads, so a
  // test can query the loaders or change a table there. Two rows with the same control number
  // would leave only the later result.
  int keep(InstitutionalRunState& run, int code) {
    // An empty std::function throws when it is called, and most tests give no hook.
    if (during_) during_(*this, run);
    out_[run.row.Pcn] = {code, run.claim};
    return code;
  }
  std::map<std::string, Loaded>& out_;
  During during_;
};

// The helpers are public because the case tables call them through a plain ClaimLoad reference,
// which protected access from a test's derived class would not allow.
class ClaimLoad : public InstitutionalSite {
 public:
  void SetUp() override {
    InstitutionalSite::SetUp();
    // Replaces the list of LOBs after the base has set up the site, so a LOB outside these four,
    // such as XXX, is refused as invalid.
    writeFile(data() + "bclob.ctl",
              "MCAMCA                Medicare Part A\r\nCOMCOM                Commercial\r\n"
              "BC BC                 Blue Cross\r\nMCDMCD                Medicaid\r\n");
    for (const char* lob : {"BC", "MCD"}) {
      addTob(lob, "11", "IP");
      addTob(lob, "13", "OP");
    }
    // For the bills of type 331 in the line cases; the first two digits are the entry's key.
    addTob("MCA", "33", "OP");
  }

  // Runs the whole preparation in process with stub writers. The library's own result isn't looked
  // at: the tests judge by the kept codes. A claim that never reached a loader has no entry, and
  // at() then throws.
  std::map<std::string, Loaded> run(During during = {}) {
    std::map<std::string, Loaded> out;
    prepcore::PrepareLibrary library(InstitutionalPrepareMessages());
    library.Prepare(&request_, nullptr, nullptr, [&] {
      return MakeInstitutionalRunWith(std::make_unique<KeepingLoaders>(out, during),
                                      std::make_unique<StubRecordWriters>());
    });
    return out;
  }

  void intermediary(const char* code, char format = 'E') {
    // The earlier submit row goes first, so the site has just the one with this code.
    clearSubmit();
    addSubmit({"", "", code, format == 'A' ? "005010X223A2" : ""});
    request_.OutputFormat = format;
  }

  // A claim of its own: the row is not backed, its rows come from the test.
  Row claim(const std::string& pcn, const std::string& lob = "MCA", const std::string& tob = "111") {
    Row r{pcn, lob};
    r.tob = tob;
    r.backed = false;
    return r;
  }
  void claimRow(int number, FieldValues more = {}) {
    // The key fields go in front of the caller's. Provider 1 is the default link, and a test that
    // needs another writes its BCCLAIM row itself.
    more.insert(more.begin(), {{"CLAIM", std::to_string(number)}, {"LOCATION", "CL"}, {"C_PROVID", "1"}});
    appendRow("BCCLAIM", more);
  }
  void payerRow(int number, const char* seq, const char* payer, const char* lob, FieldValues more = {}) {
    // The certificate carries the sequence, CERT02 for payer 02, so a test can tell from the
    // output row which payer was taken.
    more.insert(more.begin(), {{"CP_CLAIM", std::to_string(number)}, {"CP_PAYSEQ", seq}, {"CP_PAYID", payer},
                               {"CP_PAYLOB", lob}, {"CP_CERT", std::string("CERT") + seq}});
    appendRow("BCCPAYER", more);
  }
  void payer(const char* id, const char* lob, const char* usage = "") {
    appendRow("PAYER", {{"PAYID", id}, {"PAYLOB", lob}, {"PAYUSAGE", usage}, {"PAYFULDESC", "Payer " + std::string(id)}});
  }
  // `recseq` is what a claim's C_PROVID refers to. `provseq` ties together the numbers that one
  // provider has with several LOBs.
  void provider(int recseq, int provseq, const char* id, const char* lob, const char* type = "") {
    appendRow("BCPROV", {{"P_RECSEQ", std::to_string(recseq)}, {"P_PROVSEQ", std::to_string(provseq)},
                         {"P_ID", id}, {"P_ID_LOB", lob}, {"P_IDTP", type}});
  }
  void line(int number, int lineNo, const char* revenue = "0300", double units = 1, double charges = 10) {
    appendRow("BCLINES", {{"CLAIM", std::to_string(number)}, {"LINE", std::to_string(lineNo)}, {"L_REVCD", revenue},
                          {"L_UNITS", std::to_string(units)}, {"L_TOTCHGS", std::to_string(charges)}});
  }
  // A claim with payer 01 P1 of the LOB on file and provider 1.
  void plainClaim(int number, const char* lob = "MCA") {
    claimRow(number);
    payerRow(number, "01", "P1", lob);
  }
  void site(const char* lob = "MCA") {
    payer("P1", lob);
    provider(1, 1, "PR1", lob);
  }
};

TEST_F(ClaimLoad, TheSubmissionPayer) {
  // P1 is the payer of the process row. A chosen payer counts only if it matches that one;
  // otherwise the first match in sequence is taken, so choice 02 with P9 falls through to 03. In
  // the last case P1 stands at 04, which is not accepted as a match.
  const struct {
    const char* name;
    const char* chosen;  // C_PAYER_S
    std::vector<std::pair<const char*, const char*>> payers;  // sequence, payer ID (LOB MCA)
    int code, seq;
  } cases[] = {
      {"the claim's payer 02 although 01 matches", "02", {{"01", "P1"}, {"02", "P1"}}, 0, 2},
      {"without a choice the first that matches", "", {{"01", "P1"}, {"03", "P1"}}, 0, 1},
      {"a choice that does not match", "02", {{"01", "P9"}, {"02", "P9"}, {"03", "P1"}}, 0, 3},
      {"no payer matches", "", {{"01", "P9"}, {"04", "P1"}}, kLoadNoMatchingPayer, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    site();
    claimRow(1, {{"C_PAYER_S", c.chosen}});
    for (const auto& [seq, id] : c.payers) payerRow(1, seq, id, "MCA");
    makeProcessRows({claim("A")});
    const auto loaded = run();
    ASSERT_EQ(loaded.at("A").code, c.code);
    EXPECT_EQ(loaded.at("A").claim.SubmissionPayerSeq, c.seq);
    if (c.code == 0) {
      // The certificate shows that the row was filled from the payer chosen and not from the first
      // one on file.
      EXPECT_EQ(rowField("A", "CP_CERT"), std::string("CERT0") + std::to_string(c.seq));
    }
  }
}

TEST_F(ClaimLoad, OtherPayersWithTheirAdjudication) {
  site();
  // Claim 1 is submitted to its third payer and claim 2 to its second; the names "third" and
  // "second" stand for that place, not for the order of the claims.
  for (int number : {1, 2}) {
    claimRow(number, {{"C_COBIND", "Y"}});
    payerRow(number, "01", "PA", "COM", {{"CP_PAYREC", "11"}, {"CP_ADJDT", "20230115"}});
    payerRow(number, "02", number == 1 ? "PB" : "P1", number == 1 ? "COM" : "MCA", {{"CP_PAYREC", "22"}});
  }
  payerRow(1, "03", "P1", "MCA", {{"CP_PAYREC", "33"}});
  appendRow("BCCOB", {{"CO_CLAIM", "1"}, {"CO_TYPE", "CP"}, {"CO_LNSEQC", "1"}, {"CO_GRPCD", "CO"},
                      {"CO_RSNCD", "45"}, {"CO_AMOUNT", "5"}});
  appendRow("BCCOB", {{"CO_CLAIM", "1"}, {"CO_TYPE", "MS"}, {"CO_LNSEQC", "1"}, {"CO_AMTCD", "D"},
                      {"CO_AMOUNT", "7"}});
  makeProcessRows({claim("third"), claim("second")});
  const auto loaded = run();
  const LoadedClaim& third = loaded.at("third").claim;
  ASSERT_EQ(loaded.at("third").code, 0);
  EXPECT_EQ(third.SubmissionPayerSeq, 3);
  // The entries are indexed by the payer's sequence from 1, not by position among the others.
  EXPECT_EQ(third.OtherPayerInfo[1].Payment, 11);
  EXPECT_EQ(third.OtherPayerInfo[1].AdjudicationDate, platform::delphi::EncodeDate(2023, 1, 15));
  ASSERT_EQ(third.OtherPayerInfo[1].Adjustments.size(), 1u);
  EXPECT_EQ(third.OtherPayerInfo[1].Adjustments.begin()->second.ReasonCode, "45");
  EXPECT_EQ(third.OtherPayerInfo[2].Payment, 22);
  ASSERT_EQ(third.OtherPayerInfo[2].Amounts.size(), 1u);
  // 11 + 22 + 33: the submission payer's own payment counts here as well, though it isn't among
  // the other payers.
  EXPECT_EQ(third.PriorPayments, 66);
  const LoadedClaim& second = loaded.at("second").claim;
  EXPECT_EQ(second.SubmissionPayerSeq, 2);
  EXPECT_EQ(second.OtherPayerInfo[1].Payment, 11);
  // Payer 02 is the submission payer of this claim, so its 22 stays out. A 22 here would be that
  // payer's or one left from the claim before.
  EXPECT_EQ(second.OtherPayerInfo[2].Payment, 0);
}

TEST_F(ClaimLoad, LinesTheirNumbersAndLimits) {
  // The limit of eight accommodation lines holds for 00370 only. The units of a claim over the
  // limit are still added up, 9 in the second case, while an invalid line number stops with a
  // different code and no text.
  const struct {
    const char* name;
    const char* lob;
    const char* inter;
    const char* tob;
    std::vector<std::pair<int, const char*>> lines;  // number, revenue code
    int code;
    double units;
    const char* text;
  } cases[] = {
      {"8 accommodation lines under 00370", "BC", "00370", "111",
       {{1, "0100"}, {2, "0100"}, {3, "0100"}, {4, "0100"}, {5, "0100"}, {6, "0100"}, {7, "0100"}, {8, "0100"}},
       0, 8, ""},
      {"9 accommodation lines under 00370", "BC", "00370", "111",
       {{1, "0100"}, {2, "0100"}, {3, "0100"}, {4, "0100"}, {5, "0100"}, {6, "0100"}, {7, "0100"}, {8, "0100"},
        {9, "0100"}},
       kLoadLineLimit, 9, kTooManyAccommodationLines},
      {"9 of them elsewhere", "BC", "00999", "111",
       {{1, "0100"}, {2, "0100"}, {3, "0100"}, {4, "0100"}, {5, "0100"}, {6, "0100"}, {7, "0100"}, {8, "0100"},
        {9, "0100"}},
       0, 9, ""},
      {"line 1001", "MCA", "", "111", {{1, "0300"}, {1001, "0300"}}, kLoadInvalidLine, 0, ""},
      {"line 0", "MCA", "", "111", {{0, "0300"}}, kLoadInvalidLine, 0, ""},
      {"line -1", "MCA", "", "111", {{1, "0300"}, {-1, "0300"}}, kLoadInvalidLine, 0, ""},
      {"lines 1 and 3: both count", "MCA", "", "111", {{1, "0300"}, {3, "0300"}}, 0, 2, ""},
      {"line 2 twice", "MCA", "", "111", {{1, "0300"}, {2, "0300"}, {2, "0300"}}, kLoadInvalidLine, 0, ""},
      {"visits of an outpatient MCA 33 under 00180", "MCA", "00180", "331", {{1, "0420"}, {2, "0270"}}, 0, 1, ""},
      {"all units elsewhere", "MCA", "00999", "331", {{1, "0420"}, {2, "0270"}}, 0, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    intermediary(c.inter);
    site(c.lob);
    // A revenue code is an accommodation only if both tables say so. The blank LOB and type of
    // bill make the second entry fit all the cases.
    appendRow("REVCODE", {{"REV_CODE", "0100"}, {"REV_DETAIL", "T"}});
    appendRow("REVL", {{"REVL_LOB", ""}, {"REVL_REVCD", "0100"}, {"REVL_TOB", ""}, {"REVL_ACCM", "T"}});
    plainClaim(1, c.lob);
    for (const auto& [n, revenue] : c.lines) line(1, n, revenue);
    makeProcessRows({claim("A", c.lob, c.tob)});
    const auto loaded = run();
    const Loaded& a = loaded.at("A");
    EXPECT_EQ(a.code, c.code);
    // A claim refused for a line number has no total to rely on, so its units aren't compared.
    if (c.code != kLoadInvalidLine) {
      EXPECT_EQ(a.claim.TotalUnits, c.units);
    }
    EXPECT_EQ(a.claim.RunErrorText, c.text);
    // This failure is also written to the process row, as error code 9.
    if (c.code == kLoadInvalidLine) {
      EXPECT_EQ(rowField("A", "ERRCODE"), "9");
    }
  }
}

TEST_F(ClaimLoad, ResultCodesInTheirOrder) {
  // Several cases lack more than one thing, which is what shows the order. The first two have no
  // payer and no provider on file either, and still the LOB and the type of bill are what is
  // reported.
  const struct {
    const char* name;
    std::function<void(ClaimLoad&)> make;
    Row row;
    int code;
  } cases[] = {
      {"LOB not in the list", [](ClaimLoad& t) { t.plainClaim(1); }, {"A", "XXX"}, kInvalidLob},
      {"type of bill not of the LOB", [](ClaimLoad& t) { t.plainClaim(1); }, {"A", "MCA", "P1", "PR1", 1, "991"},
       kInvalidTob},
      {"claim not on file", [](ClaimLoad&) {}, {"A"}, kLoadNoClaim},
      {"payer only for history", [](ClaimLoad& t) {
         // The payer has the right ID and LOB, but usage H makes it count as not on file.
         t.appendRow("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "MCA"}, {"PAYUSAGE", "H"}});
         t.provider(1, 1, "PR1", "MCA");
         t.plainClaim(1);
       }, {"A"}, kLoadNoPayer},
      {"no claim payer of the row's", [](ClaimLoad& t) {
         t.site();
         t.claimRow(1);
       }, {"A"}, kLoadNoMatchingPayer},
      {"line out of range", [](ClaimLoad& t) {
         t.site();
         t.plainClaim(1);
         t.line(1, 1001);
       }, {"A"}, kLoadInvalidLine},
      {"provider not on file", [](ClaimLoad& t) {
         t.payer("P1", "MCA");
         t.plainClaim(1);
       }, {"A"}, kLoadNoProvider},
      {"only a deleted provider", [](ClaimLoad& t) {
         t.payer("P1", "MCA");
         t.provider(1, 1, "PR1", "MCA");
         // Deleting only marks the record, which stays in the table, so this differs from the case
         // before: the load has to pass over a record it can find. d4delete works on the current
         // record, hence d4top first.
         const DATA4 d = t.openTable("BCPROV");
         d4top(d);
         d4delete(d);
         d4close(d);
         t.plainClaim(1);
       }, {"A"}, kLoadNoProvider},
      {"all on file", [](ClaimLoad& t) {
         t.site();
         t.plainClaim(1);
         t.line(1, 1);
       }, {"A"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    c.make(*this);
    // The cases are constant, so the row is copied before it is marked as not backed.
    Row r = c.row;
    r.backed = false;
    makeProcessRows({r});
    EXPECT_EQ(run().at("A").code, c.code);
  }
}

TEST_F(ClaimLoad, AccommodationRevenueCodes) {
  // One code per key of the search, each found only under that key; 0109
  // is found under the first key, which says no.
  const struct {
    // The keys run from the most exact to the most general: LOB with 11, with IP, with neither,
    // and then the same three without a LOB.
    const char *code, *lob, *tob;
  } rows[] = {{"0101", "MCA", "11"}, {"0102", "MCA", "IP"}, {"0103", "MCA", ""}, {"0104", "", "11"},
              {"0105", "", "IP"},    {"0106", "", ""},      {"0109", "MCA", "11"}, {"0109", "", ""}};
  for (const auto& r : rows) {
    appendRow("REVCODE", {{"REV_CODE", r.code}, {"REV_DETAIL", "T"}});
    // 0109 has a no under its exact key and a yes under the blank one, so a search that went on
    // after the first hit would answer true.
    const bool no = std::string(r.code) == "0109" && std::string(r.lob) == "MCA";
    appendRow("REVL", {{"REVL_LOB", r.lob}, {"REVL_REVCD", r.code}, {"REVL_TOB", r.tob}, {"REVL_ACCM", no ? "F" : "T"}});
  }
  // The reverse of the other codes: the line table says yes, but the code itself isn't a detail
  // code, and that decides.
  appendRow("REVCODE", {{"REV_CODE", "0110"}, {"REV_DETAIL", "F"}});
  appendRow("REVL", {{"REVL_LOB", ""}, {"REVL_REVCD", "0110"}, {"REVL_TOB", ""}, {"REVL_ACCM", "T"}});
  site();
  plainClaim(1);
  makeProcessRows({claim("A")});
  std::map<std::string, bool> found;
  // Asked from within the run because the search needs the tables that the run's state holds open.
  run([&](InstitutionalClaimLoaders& loaders, InstitutionalRunState& state) {
    for (const char* code : {"0101", "0102", "0103", "0104", "0105", "0106", "0109", "0110", "0999"})
      found[code] = loaders.IsAccommodationRevenueCode(state, "MCA", "111", code);
    // 0101 is on file for MCA only and has no entry without a LOB, so another LOB must not find
    // it.
    found["0101 COM"] = loaders.IsAccommodationRevenueCode(state, "COM", "111", "0101");
  });
  const std::map<std::string, bool> expected = {
      {"0101", true}, {"0102", true},  {"0103", true},  {"0104", true},     {"0105", true},
      {"0106", true}, {"0109", false}, {"0110", false}, {"0999", false}, {"0101 COM", false}};
  // Comparing the whole maps also fails if the hook never ran, as the found one would then be
  // empty.
  EXPECT_EQ(found, expected);
}

TEST_F(ClaimLoad, ProviderNumbersByPayerKind) {
  // The last five members are the numbers expected for each kind of payer. The claim's own number
  // wins over the provider's other entry of that kind, and the intermediary's rules then move,
  // blank or copy it: under 20180 PR1 replaces MCA1 and BC is left empty.
  const struct {
    const char* name;
    const char* lob;
    const char* inter;
    char format;
    const char* payerId;
    const char* options;
    const char* mca;
    const char* bc;
    const char* com;
    const char* comQualifier;
    const char* mcd;
  } cases[] = {
      {"the claim's own number", "BC", "", 'E', "P1", "", "MCA1", "PR1", "", "", ""},
      {"20180 moves BC to MCA", "BC", "20180", 'E', "P1", "", "PR1", "", "", "", ""},
      {"00140 COM blanks BC", "COM", "00140", 'E', "P1", "", "MCA1", "", "PR1", "G2", ""},
      {"00140 COM takes COM for 95378", "COM", "00140", 'E', "95378001", "", "MCA1", "PR1", "PR1", "G2", ""},
      {"00150 COM without an NPI is G5", "COM", "00150", 'A', "P1", "", "MCA1", "BC1", "PR1", "G5", ""},
      {"non-submission payers' numbers", "COM", "", 'E', "P1", "Report_Non_Submission_Provider_IDs_From_Claim=YES\r\n",
       "MCA1", "BC1", "PR1", "G2", "CLAIMMCD"},
      {"without them", "COM", "", 'E', "P1", "", "MCA1", "BC1", "PR1", "G2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    intermediary(c.inter, c.format);
    // Written in every case, also when empty, so the option of one case can't stay on for the
    // next.
    writeFile(data() + "BCPREP.CTL", c.options);
    payer(c.payerId, c.lob);
    provider(1, 7, "PR1", c.lob);
    // Records 1 to 3 share the sequence 7 and so are numbers of one provider. Record 4 has 8, and
    // its OTHER must not appear as the COM number.
    provider(2, 7, "MCA1", "MCA");
    provider(3, 7, "BC1", "BC");
    provider(4, 8, "OTHER", "COM");
    claimRow(1);
    payerRow(1, "01", c.payerId, c.lob);
    // On file in every case, but its number reaches the MCD entry only where the option is on.
    payerRow(1, "02", "PX", "MCD", {{"CP_PROVID", "CLAIMMCD"}});
    Row r = claim("A", c.lob);
    r.payer = c.payerId;
    r.provider = "PR1";
    makeProcessRows({r});
    const auto loaded = run();
    const Loaded& a = loaded.at("A");
    ASSERT_EQ(a.code, 0);
    const ProviderNumbers& ids = a.claim.ProviderIds;
    EXPECT_EQ(common::Trim(ids.MCA.Id), c.mca);
    EXPECT_EQ(common::Trim(ids.BC.Id), c.bc);
    EXPECT_EQ(common::Trim(ids.COM.Id), c.com);
    EXPECT_EQ(ids.COM.Qualifier, c.comQualifier);
    EXPECT_EQ(common::Trim(ids.MCD.Id), c.mcd);
    // The numbers are padded with blanks to 13 places, which is why the comparisons above trim
    // them.
    EXPECT_EQ(ids.MCA.Id.size(), 13u);
    if (*c.mcd != '\0') {
      EXPECT_EQ(ids.MCD.Qualifier, "1D");
    }
  }
}

TEST_F(ClaimLoad, TheBillingProvider) {
  payer("P1", "MCD");
  // No ID type and no phone are given, so the 1D and the ten zeros below are what the load fills
  // in; the 1D goes with the LOB MCD.
  provider(1, 1, "PR1", "MCD");
  plainClaim(1, "MCD");
  makeProcessRows({claim("A", "MCD")});
  const auto loaded = run();
  const TPrepareProviderInfo& p = loaded.at("A").claim.BillingProviderInfo;
  EXPECT_EQ(p.P_ID, "PR1");
  EXPECT_EQ(p.P_IDTP, "1D");
  EXPECT_EQ(p.P_PHONE, "0000000000");
  EXPECT_EQ(loaded.at("A").claim.PayerInfo.PAYFULDESC, "Payer P1");
}

// A provider not on file, with the rule that refuses it off: the claim's
// own billing provider ID and the other payers' numbers still go in by
// their kinds, and the intermediary rules still apply.
TEST_F(ClaimLoad, ProviderNumbersOfAProviderNotOnFile) {
  writeFile(data() + "BCPREP.CTL",
            "Enforce_Submission_Provider_On_File_Rule=NO\r\nReport_Non_Submission_Provider_IDs_From_Claim=YES\r\n");
  payer("P1", "MCA");
  claimRow(1);
  payerRow(1, "01", "P1", "MCA");
  payerRow(1, "02", "PX", "MCD", {{"CP_PROVID", "CLAIMMCD"}});
  Row r = claim("A", "MCA");
  r.provider = "PR1";
  makeProcessRows({r});
  const auto loaded = run();
  const Loaded& a = loaded.at("A");
  ASSERT_EQ(a.code, 0);
  const ProviderNumbers& ids = a.claim.ProviderIds;
  // With no BCPROV row at all, the number can only be the process row's. It is padded to 13 places
  // like the others, but has no qualifier.
  EXPECT_EQ(ids.MCA.Id, "PR1          ");
  EXPECT_EQ(ids.MCA.Qualifier, "");
  EXPECT_EQ(common::Trim(ids.MCD.Id), "CLAIMMCD");
  EXPECT_EQ(ids.MCD.Qualifier, "1D");
  EXPECT_EQ(a.claim.BillingProviderInfo.P_ID, "");
  // The phone still gets its zeros because the load runs to the end. A load that stops early
  // leaves it empty, as in TheBillingProviderOfEachClaimAlone.
  EXPECT_EQ(a.claim.BillingProviderInfo.P_PHONE, "0000000000");
}

// The payer-provider key keeps each payer's place: a number on payer 02
// and one on payer 03 are told apart.
TEST_F(ClaimLoad, ThePayerProviderKeyKeepsEachPayersPlace) {
  site();
  claimRow(1);
  payerRow(1, "01", "P1", "MCA");
  payerRow(1, "02", "PX", "MCD", {{"CP_PROVID", "X9"}});
  claimRow(2);
  payerRow(2, "01", "P1", "MCA");
  payerRow(2, "03", "PX", "MCD", {{"CP_PROVID", "X9"}});
  Row first = claim("A"), second = claim("B");
  makeProcessRows({first, second});
  const auto loaded = run();
  // One bar closes each of the three places, so an empty number still counts: X9 comes after one
  // bar for payer 02 and after two for payer 03.
  EXPECT_EQ(loaded.at("A").claim.PayerProviderKey, "|X9||");
  EXPECT_EQ(loaded.at("B").claim.PayerProviderKey, "||X9|");
}

// Each claim's billing provider is its own, whatever the claim before
// read: none for a claim whose load stops before it or whose provider is
// not on file.
TEST_F(ClaimLoad, TheBillingProviderOfEachClaimAlone) {
  payer("P1", "MCA");
  appendRow("BCPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "1"}, {"P_ID", "PR1"}, {"P_ID_LOB", "MCA"},
                       {"P_NAME", "GENERAL HOSPITAL"}, {"P_PHONE", "5551234567"}});
  plainClaim(1);
  // Claim 2 is not on file; claim 3's provider is not either.
  appendRow("BCCLAIM", {{"CLAIM", "3"}, {"LOCATION", "CL"}, {"C_PROVID", "2"}});
  payerRow(3, "01", "P1", "MCA");
  plainClaim(4);
  Row third = claim("C");
  third.provid = 2;
  // The two claims that fail stand between two good ones. B and C would show A's provider if it
  // were kept, and D shows that the provider is found again after them.
  makeProcessRows({claim("A"), claim("B"), third, claim("D")});
  const auto loaded = run();
  const struct {
    const char* pcn;
    int code;
    const char *id, *name, *phone;
  } cases[] = {{"A", 0, "PR1", "GENERAL HOSPITAL", "5551234567"},
               {"B", kLoadNoClaim, "", "", ""},
               {"C", kLoadNoProvider, "", "", ""},
               {"D", 0, "PR1", "GENERAL HOSPITAL", "5551234567"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pcn);
    const Loaded& l = loaded.at(c.pcn);
    EXPECT_EQ(l.code, c.code);
    EXPECT_EQ(l.claim.BillingProviderInfo.P_ID, c.id);
    EXPECT_EQ(l.claim.BillingProviderInfo.P_NAME, c.name);
    EXPECT_EQ(l.claim.BillingProviderInfo.P_PHONE, c.phone);
  }
}

// The provider's and the payer's rows are kept from claim to claim only
// while their seeks land on the same records with the same bytes: a row
// changed, or deleted and added again, between two claims is read again.
TEST_F(ClaimLoad, ReferenceRowsReadAgainWhenTheyChange) {
  const auto providerRow = [](const char* name) -> FieldValues {
    return {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "1"}, {"P_ID", "PR1"}, {"P_ID_LOB", "MCA"}, {"P_NAME", name},
            {"P_ZIP", "33602"}};
  };
  const auto payerRow = [](const char* name) -> FieldValues {
    return {{"PAYID", "P1"}, {"PAYLOB", "MCA"}, {"PAYFULDESC", name}};
  };
  appendRow("PAYER", payerRow("FIRST"));
  appendRow("BCPROV", providerRow("FIRST"));
  for (int n = 1; n <= 4; ++n) plainClaim(n);
  makeProcessRows({claim("A"), claim("B"), claim("C"), claim("D")});
  // Through a second handle of the run's own table, which is open.
  const auto change = [](DATA4 table, const std::function<void(DATA4)>& edit) {
    // Positions of the clone are its own, so walking and editing through it doesn't move the
    // handle the run is reading with.
    const DATA4 d = d4openClone(table);
    ASSERT_NE(d, 0u);
    // No index is selected, so the records come in the order of the file.
    d4tagSelect(d, 0);
    // Edits the first record that isn't deleted and stops there. Going on after the edit would
    // start from wherever it left the handle, which for a replaced row is the new record.
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1))
      if (d4deleted(d) == 0) {
        edit(d);
        break;
      }
    ASSERT_EQ(d4close(d), 0);
  };
  const auto rename = [](const char* field, const char* name) {
    return [=](DATA4 d) { f4assign(d4field(d, field), name); };
  };
  const auto replace = [](const FieldValues& values) {
    return [=](DATA4 d) {
      // The old record is marked deleted and its successor is appended, so the same key now leads
      // to another record number. The fields are assigned between d4appendStart and d4append,
      // which writes the record.
      d4delete(d);
      d4appendStart(d, 0);
      d4blank(d);
      for (const auto& [field, value] : values) f4assign(d4field(d, field), value.c_str());
      d4append(d);
    };
  };
  const auto loaded = run([&](InstitutionalClaimLoaders&, InstitutionalRunState& state) {
    const DATA4 providers = state.tables.Provider.table.data, payers = state.tables.Payer.table.data;
    // The hook runs after the row's own load, so A keeps FIRST and B is the first to see the
    // change. Nothing changes between B and C, so C covers the unchanged rows, and D sees the
    // replaced ones.
    if (state.row.Pcn == "A") {
      change(providers, rename("P_NAME", "SECOND"));
      change(payers, rename("PAYFULDESC", "SECOND"));
    } else if (state.row.Pcn == "C") {
      change(providers, replace(providerRow("THIRD")));
      change(payers, replace(payerRow("THIRD")));
    }
  });
  const std::map<std::string, std::string> expected = {{"A", "FIRST"}, {"B", "SECOND"}, {"C", "SECOND"}, {"D", "THIRD"}};
  for (const auto& [pcn, name] : expected) {
    SCOPED_TRACE(pcn);
    const Loaded& l = loaded.at(pcn);
    ASSERT_EQ(l.code, 0);
    EXPECT_EQ(l.claim.BillingProviderInfo.P_NAME, name);
    // A ZIP of five digits keeps the full width of nine.
    EXPECT_EQ(l.claim.BillingProviderInfo.P_ZIP, "33602    ");
    EXPECT_EQ(l.claim.PayerInfo.PAYFULDESC, name);
  }
}

TEST_F(ClaimLoad, MedicalAttachments) {
  // Each type numbers its lines for itself, so LT 1 and PT 1 don't collide, while the same number
  // twice within a type is refused. Gaps are allowed, and 101 is out of range.
  const struct {
    const char* name;
    std::vector<std::pair<const char*, int>> lines;  // type, line
    bool payerOnFile;
    int code;
  } cases[] = {
      {"two tables each from 1", {{"LT", 1}, {"PT", 1}, {"PT", 2}, {"LT", 2}}, true, 0},
      {"a gap", {{"PT", 1}, {"PT", 3}}, true, 0},
      {"a repeat", {{"LT", 1}, {"LT", 1}}, true, kLoadInvalidLine},
      {"line 101", {{"PT", 101}}, true, kLoadInvalidLine},
      {"payer not on file", {{"PT", 1}}, false, kLoadNoPayer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.payerOnFile) payer("P1", "MCA");
    provider(1, 1, "PR1", "MCA");
    appendRow("BCMEDAT", {{"M_MEDNUM", "1"}, {"M_LOCATION", "CL"}, {"M_PROVRSQ", "1"}});
    for (const auto& [type, n] : c.lines)
      appendRow("BCMEDATL", {{"ML_MEDNUM", "1"}, {"ML_TYPE", type}, {"ML_LINE", std::to_string(n)}});
    Row r = claim("A");
    r.ipOp = "01";
    makeProcessRows({r});
    const auto loaded = run();
    const Loaded& a = loaded.at("A");
    EXPECT_EQ(a.code, c.code);
    if (c.code == 0 && c.lines.size() == 2) {
      EXPECT_NE(a.claim.AttachmentLineRecNo[1], 0);
      EXPECT_EQ(a.claim.AttachmentLineRecNo[2], 0);
      EXPECT_NE(a.claim.AttachmentLineRecNo[3], 0);
    } else if (c.code == 0) {
      // The LT and PT lines are kept in separate arrays, and LT 2 is found though it was added
      // after PT 2.
      EXPECT_NE(a.claim.AttachmentLtLineRecNo[2], 0);
      EXPECT_NE(a.claim.AttachmentLineRecNo[2], 0);
      EXPECT_EQ(a.claim.AttachmentLineRecNo[3], 0);
      EXPECT_EQ(a.claim.TypeOfBill, "3M ");
    }
  }
}

TEST(ClaimLoadCodes, VisitRevenueCodesAndPayerSources) {
  // The ends of the two ranges, 0420 to 0449 and 0550 to 0589. The next loop takes the codes just
  // outside them, one with a letter and an empty one.
  for (const char* code : {"0420", "0449", "0550", "0589"}) EXPECT_TRUE(IsCountedVisitRevenueCode(code)) << code;
  for (const char* code : {"0419", "0450", "0549", "0590", "042A", ""}) EXPECT_FALSE(IsCountedVisitRevenueCode(code)) << code;
  // The blanks around the code are dropped. MA becomes C when the second argument is false and
  // stays as it is when it is true.
  EXPECT_EQ(ConvertPayerSourceCode(" C ", false, 1), "C");
  EXPECT_EQ(ConvertPayerSourceCode("MA", false, 3), "C");
  EXPECT_EQ(ConvertPayerSourceCode("MA", true, 3), "MA");
}

}  // namespace
}  // namespace instprepare::testing
