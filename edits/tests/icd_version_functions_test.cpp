// The ICD version of a document (the submitter's ANSI version, the dated
// rules, the 2015-10-01 cut-over), the ICD version functions, the version
// indicators and counts, and the document dates.
#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"
#include "dbaccess/cb_table.h"
#include "edits/edit_runs.h"
#include "edits/tests/function_fixture.h"

namespace edits {
namespace {

// Puts nine institutional claims, two submitter rows and a few claim lines in place before a test,
// then stands on one claim at a time and evaluates rule text against it. The version cases build
// on each other: a version kept by a SET call, a dated rule or a switched-off setting stays in
// force for the cases after it until it is reset, so their order matters. Line dates reach the
// functions either through the published BCLINES table or through the line cache of an edit
// session.
class IcdVersionFunctions : public testing::FunctionFamilyTest {
 protected:
  void SetUp() override {
    FunctionFamilyTest::SetUp();
    // The row with no S_LOB serves the MA claims with 005010; the MB row below gives claim 2
    // version 004010A1 instead.
    AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_ANSIVER", "005010"}});
    AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "MB"}, {"S_ANSIVER", "004010A1"}});
    // OnClaim passes the claim number to Go as a position in the table, so these rows must stay in
    // claim order without a gap; a new claim belongs at the end.
    const core::testing::FieldValues claims[] = {
        {{"CLAIM", "1"}, {"C_LOB", "MA"}, {"C_SERVFROM", "20150928"}, {"C_SERVTHRU", "20151002"}},
        {{"CLAIM", "2"}, {"C_LOB", "MB"}, {"C_SERVFROM", "20150928"}, {"C_SERVTHRU", "20151002"}},
        {{"CLAIM", "3"}, {"C_LOB", "MA"}, {"C_SERVFROM", "20160101"}, {"C_SERVTHRU", "20160105"}},
        {{"CLAIM", "4"}, {"C_LOB", "MA"}, {"C_SERVFROM", "20150101"}, {"C_SERVTHRU", "20150105"}, {"C_CDMETHOD", "0"}},
        {{"CLAIM", "5"}, {"C_PDIAG", "I10"}, {"C_PDIAGVS", "0"}, {"C_ODIAG1", "4011"}, {"C_ODIAG2", "E119"},
         {"C_ODIAGVS", "09000"}, {"C_PPROCCD", "8154"}, {"C_PPROCVS", "9"}, {"C_ECODEVS", "0"}},
        {{"CLAIM", "6"}, {"C_ODIAGVS", "99"}},
        {{"CLAIM", "7"}, {"C_ODIAGVS", "990"}},
        {{"CLAIM", "8"}, {"C_LOB", "MA"}, {"C_SERVFROM", "20240110"}, {"C_SERVTHRU", "20240120"}},
        {{"CLAIM", "9"}, {"C_LOB", "MA"}, {"C_SERVFROM", "20240110"}, {"C_SERVTHRU", "20240120"}},
    };
    for (const auto& values : claims) AddRow("BCCLAIM", values);
    // Claim 8 has one line with both dates, one with a from date later than the claim's thru date,
    // and one with no dates. Claim 9 has a single undated line, which leaves just the claim's own
    // dates.
    AddRow("BCLINES", {{"CLAIM", "8"}, {"LINE", "1"}, {"L_SERVDATE", "20240105"}, {"L_SERVTHRU", "20240112"}});
    AddRow("BCLINES", {{"CLAIM", "8"}, {"LINE", "2"}, {"L_SERVDATE", "20240125"}});
    AddRow("BCLINES", {{"CLAIM", "8"}, {"LINE", "3"}});
    AddRow("BCLINES", {{"CLAIM", "9"}, {"LINE", "1"}});
    header = &OpenTable("BCCLAIM");
    lines = &OpenTable("BCLINES");
    PublishDocumentTable("BCLINES", lines->DataHandle());
  }
  void TearDown() override {
    // Withdrawn before the base fixture takes its database down, while the published handle still
    // belongs to an open table.
    WithdrawDocumentTable("BCLINES");
    FunctionFamilyTest::TearDown();
  }
  void OnClaim(int claim, std::span<const testing::FunctionCase> cases) {
    SCOPED_TRACE("claim " + std::to_string(claim));
    header->Go(claim);
    RunCases(header->DataHandle(), cases);
  }
  dbaccess::TCBTable* header = nullptr;
  dbaccess::TCBTable* lines = nullptr;
};

TEST_F(IcdVersionFunctions, VersionOfTheClaim) {
  // Claim 1 runs from 2015-09-28 to 2015-10-02, across the cut-over of 2015-10-01. Given both
  // dates the function answers 'M'; given none it goes by the from date and answers an empty
  // version. Such a claim gets neither the ICD-9 nor the ICD-10 edits. Context 2, and a SET call
  // without a date, make the evaluator answer False.
  const testing::FunctionCase mixed[] = {
      {0, "RWT_GET_DEFAULT_ICD_VERSION()", "''"},  // the from date alone: no rule before the cut-over
      {0, "RWT_GET_DEFAULT_ICD_VERSION(BCCLAIM->C_SERVFROM, BCCLAIM->C_SERVTHRU)", "'M'"},
      {0, "RWT_GET_DEFAULT_ICD_VERSION('20160101')", "'0'"},
      {0, "RWT_GET_DEFAULT_ICD_VERSION('XX')", "'0'"},  // not a date: today
      {0, "RWT_APPLY_ICD9_EDITS()", ".F."},
      {0, "RWT_APPLY_ICD10_EDITS()", ".F."},
      {0, "RWT_IS_ICD10_ALLOWED()", ".T."},
      {2, "RWT_GET_DEFAULT_ICD_VERSION()", "fails"},
      {0, "RWT_SET_DEFAULT_ICD_VERSION()", "fails"},
  };
  OnClaim(1, mixed);
  // SET keeps the 'M' it works out from the two dates, so the GET without arguments, which gave an
  // empty version above, now gives 'M'.
  const testing::FunctionCase storedMixed[] = {
      {0, "RWT_SET_DEFAULT_ICD_VERSION(BCCLAIM->C_SERVFROM, BCCLAIM->C_SERVTHRU)", ".T."},
      {0, "RWT_GET_DEFAULT_ICD_VERSION()", "'M'"},
      {0, "RWT_APPLY_ICD9_EDITS()", ".F."},
      {0, "RWT_APPLY_ICD10_EDITS()", ".F."},
  };
  OnClaim(1, storedMixed);
  ResetClaimIcdVersionCache();
  // Claim 2 has the dates of claim 1 but an MB submitter on 004010A1. That version outranks the
  // date: even 2016-01-01 gives '9'.
  const testing::FunctionCase ansi4010[] = {
      {0, "RWT_GET_DEFAULT_ICD_VERSION('20160101')", "'9'"},
      {0, "RWT_APPLY_ICD9_EDITS()", ".T."},
  };
  OnClaim(2, ansi4010);
  const testing::FunctionCase icd10[] = {
      {0, "RWT_APPLY_ICD10_EDITS()", ".T."},
      {0, "RWT_APPLY_ICD9_EDITS()", ".F."},
  };
  OnClaim(3, icd10);
  // Claim 4 ends in January 2015, before the cut-over, so its dates give an empty version;
  // C_CDMETHOD "0" then turns the ICD-10 edits on.
  const testing::FunctionCase undecided[] = {
      {0, "RWT_GET_DEFAULT_ICD_VERSION()", "''"},
      {0, "RWT_APPLY_ICD10_EDITS()", ".T."},  // the claim's code method decides
  };
  OnClaim(4, undecided);
  // A stored version holds until the cache is reset, whatever dates are asked.
  const testing::FunctionCase stored[] = {
      {0, "RWT_SET_DEFAULT_ICD_VERSION('20160101')", ".T."},
      {0, "RWT_GET_DEFAULT_ICD_VERSION('20150101')", "'0'"},
      {0, "RWT_APPLY_ICD10_EDITS('20150101')", ".T."},
  };
  // The first call stores "0" for 2016-01-01. Asked next for 2015-01-01, a date before the
  // cut-over, GET still answers '0'.
  OnClaim(4, stored);
  ResetClaimIcdVersionCache();
  // The stored "9" outranks the claim's C_CDMETHOD "0", which gave this same claim the ICD-10
  // edits while nothing was stored.
  const testing::FunctionCase storedNoRule[] = {
      {0, "RWT_SET_DEFAULT_ICD_VERSION(BCCLAIM->C_SERVFROM)", ".T."},
      {0, "RWT_APPLY_ICD9_EDITS()", ".T."},  // no rule applied: "9" is stored
  };
  OnClaim(4, storedNoRule);
  ResetClaimIcdVersionCache();
  // A dated rule for the line of business calls for ICD-9.
  common::TIcdVersionControlInfo rule;
  rule.LOB = "MA";
  // The start day itself counts: claim 3 begins on 2016-01-01, the day the rule starts, and now
  // gets '9'.
  rule.StartDate = platform::delphi::EncodeDate(2016, 1, 1);
  rule.UseIcd9 = true;
  core::globalLists().MasterUB92IcdVersionControlList.Add(rule);
  const testing::FunctionCase ruled[] = {{0, "RWT_GET_DEFAULT_ICD_VERSION()", "'9'"}};
  OnClaim(3, ruled);
  // With support off the dates no longer decide: claim 1, which got neither set of edits before,
  // now gets the ICD-9 edits.
  core::settings().EnableIcd10CodeSupport = false;
  const testing::FunctionCase off[] = {
      {0, "RWT_APPLY_ICD9_EDITS()", ".T."},
      {0, "RWT_APPLY_ICD10_EDITS()", ".F."},
      {0, "RWT_IS_ICD10_ALLOWED()", ".F."},
  };
  OnClaim(1, off);
  OnClaim(3, off);
}

TEST_F(IcdVersionFunctions, IndicatorsAndCounts) {
  // A version is read from the indicator string beside the code, not from the look of the code:
  // C_ODIAG2 takes character 2 of "09000", which is '9', although E119 is stored there. The counts
  // do not follow those single characters: D with 0 counts all three diagnoses and D with 9 none,
  // and B with 0 adds the procedure code to make 4.
  const testing::FunctionCase codes[] = {
      {0, "RWT_GET_ICD_VERSION(BCCLAIM->C_PDIAG)", "'0'"},
      {0, "RWT_GET_ICD_VERSION(BCCLAIM->C_ODIAG2)", "'9'"},
      {0, "RWT_GET_ICD_VERSION(BCCLAIM->C_ECODE)", "'0'"},  // C_ECODE alone: position 1
      {0, "RWT_GET_ICD_VERSION(BCCLAIM->C_PPROCCD)", "'9'"},
      {0, "RWT_GET_ICD_VERSION(BCCLAIM->C_LOB)", "''"},
      {0, "RWT_GET_ICD_VERSION(BCCLAIM->C_ODIAGX)", "fails"},
      {0, "RWT_GET_ICD_VERSION(TRIM(BCCLAIM->C_PDIAG))", "''"},
      {0, "RWT_GET_ICD_VERSION(C_PDIAG)", "''"},
      {0, "RWT_COUNT_ICD_CODES(D, 0)", "3"},  // five "0" characters, three codes
      {0, "RWT_COUNT_ICD_CODES(D, 9)", "0"},
      {0, "RWT_COUNT_ICD_CODES(P, 9)", "1"},
      {0, "RWT_COUNT_ICD_CODES(B, 0)", "4"},
      {0, "RWT_COUNT_ICD_CODES(B, 9)", "0"},
      {0, "RWT_COUNT_ICD_CODES(D, X)", "fails"},
      {0, "RWT_COUNT_ICD_CODES(Q, 0)", "fails"},
      {4, "RWT_COUNT_ICD_CODES(D, 0)", "fails"},
  };
  OnClaim(5, codes);
  // C_ODIAG3 needs the third character. "99" on claim 6 has none and gives an empty version; "990"
  // on claim 7 gives '0'.
  const testing::FunctionCase shortVersions[] = {{0, "RWT_GET_ICD_VERSION(BCCLAIM->C_ODIAG3)", "''"}};
  OnClaim(6, shortVersions);
  const testing::FunctionCase longVersions[] = {{0, "RWT_GET_ICD_VERSION(BCCLAIM->C_ODIAG3)", "'0'"}};
  OnClaim(7, longVersions);
  // This row carries no version string, just the qualifier ZZ, and the answer is '0'. RunCases
  // gets no header here, so the record serves as its own.
  dbaccess::TCBTable& requestLines = OpenWithRow("BCELGRQL", {{"EL_REQNUM", "1"}, {"EL_PRSVIDQ", "ZZ"}});
  const testing::FunctionCase eligibility[] = {{11, "RWT_GET_ICD_VERSION(BCELGRQL->EL_PRSVID)", "'0'"}};
  RunCases(requestLines.DataHandle(), eligibility);
  dbaccess::TCBTable& professional = OpenWithRow("BSCLAIM", {{"CLAIM", "1"}, {"C_DIAG1", "I10"}, {"C_DIAGVS", "0"}});
  const testing::FunctionCase onProfessional[] = {
      {1, "RWT_COUNT_ICD_CODES(D, 0)", "1"},
      {1, "RWT_COUNT_ICD_CODES(P, 0)", "fails"},
  };
  RunCases(professional.DataHandle(), onProfessional);
}

TEST_F(IcdVersionFunctions, MiscDatesOverLineCacheAndTable) {
  const testing::FunctionCase dated[] = {
      {0, "RWT_GET_MISC_DATE(CF)", "'20240110'"}, {0, "RWT_GET_MISC_DATE(CT)", "'20240120'"},
      {0, "RWT_GET_MISC_DATE(LEF)", "'20240105'"}, {0, "RWT_GET_MISC_DATE(LLF)", "'20240125'"},
      {0, "RWT_GET_MISC_DATE(let)", "'20240112'"}, {0, "RWT_GET_MISC_DATE(LLT)", "'20240120'"},
      {0, "RWT_GET_MISC_DATE(XX)", "fails"},       {0, "RWT_GET_MISC_DATE(LEF, A)", "fails"},
      {2, "RWT_GET_MISC_DATE(CF)", "fails"},
  };
  const testing::FunctionCase undated[] = {{0, "RWT_GET_MISC_DATE(LEF)", "'20240110'"}};
  core::settings().EnableEditPreClaimSaveOptimization = true;
  for (const bool cache : {false, true}) {
    SCOPED_TRACE(cache ? "line cache" : "line table");
    const auto from = platform::delphi::EncodeDate(2024, 1, 10), thru = platform::delphi::EncodeDate(2024, 1, 20);
    if (cache) BeginClaimEditSession(true, 8, "MA", "111", "", "N", "", from, thru, 0);
    OnClaim(8, dated);
    EndClaimEditSession();
    if (cache) BeginClaimEditSession(true, 9, "MA", "111", "", "N", "", from, thru, 0);
    // Proves which source the pass reads; without it both passes could run over the table and
    // still agree.
    ASSERT_EQ(claimEditSession().Lines.Loaded, cache);
    OnClaim(9, undated);
    EndClaimEditSession();
  }
}

TEST_F(IcdVersionFunctions, MiscDatesByDiagnosisPointer) {
  AddRow("BSLINES", {{"CLAIM", "10"}, {"LINE", "1"}, {"L_FROM", "20240105"}, {"L_DIAG", "1,2"}});
  AddRow("BSLINES", {{"CLAIM", "10"}, {"LINE", "2"}, {"L_FROM", "20240108"}, {"L_DIAG", "2"}});
  AddRow("BSLINES", {{"CLAIM", "10"}, {"LINE", "3"}, {"L_FROM", "20240115"}, {"L_DIAG", "3"}});
  // The class withdraws just BCLINES in its TearDown, so this test has to withdraw BSLINES itself.
  dbaccess::TCBTable& professionalLines = OpenTable("BSLINES");
  PublishDocumentTable("BSLINES", professionalLines.DataHandle());
  dbaccess::TCBTable& professional =
      OpenWithRow("BSCLAIM", {{"CLAIM", "10"}, {"C_SERVFROM", "20240110"}, {"C_SERVTHRU", "20240120"}});
  const testing::FunctionCase cases[] = {
      {1, "RWT_GET_MISC_DATE(LEF)", "'20240105'"},
      {1, "RWT_GET_MISC_DATE(LEF, 2)", "'20240105'"},
      {1, "RWT_GET_MISC_DATE(LLF, 2)", "'20240108'"},
      {1, "RWT_GET_MISC_DATE(LEF, 3)", "'20240115'"},  // from no date: later than the claim's
      {1, "RWT_GET_MISC_DATE(LEF, 5)", "'20240105'"},  // no line points at 5: all lines
  };
  RunCases(professional.DataHandle(), cases);
  WithdrawDocumentTable("BSLINES");
}

TEST_F(IcdVersionFunctions, MiscDatesOfEligibilityRequests) {
  dbaccess::TCBTable& spanned =
      OpenWithRow("BCELGRQ", {{"E_REQNUM", "1"}, {"E_SBDTQ01", "291"}, {"E_SBDTFR01", "20240301"}});
  const testing::FunctionCase withSpan[] = {
      {11, "RWT_GET_MISC_DATE(CF)", "'20240301'"},
      {11, "RWT_GET_MISC_DATE(CT)", "'20240301'"},  // a missing end takes the other
  };
  RunCases(spanned.DataHandle(), withSpan);
  AddRow("BCELGRQL", {{"EL_REQNUM", "1"}, {"EL_ELDTFR", "20240305"}, {"EL_DGPTR", "12"}});
  dbaccess::TCBTable& requestLines = OpenTable("BCELGRQL");
  PublishDocumentTable("BCELGRQL", requestLines.DataHandle());
  // Once a line has a date, the request's own March 1 no longer shows: the answers come from the
  // line's March 5.
  const testing::FunctionCase onLines[] = {
      {11, "RWT_GET_MISC_DATE(LLF)", "'20240305'"},
      {11, "RWT_GET_MISC_DATE(LET, 2)", "'20240305'"},  // no thru date: the from date
      {11, "RWT_GET_MISC_DATE(LEF, 3)", "'20240305'"},
  };
  RunCases(spanned.DataHandle(), onLines);
  WithdrawDocumentTable("BCELGRQL");
  // Closed before the same table is opened again for the second request.
  spanned.Close();
  dbaccess::TCBTable& unspanned = OpenWithRow("BCELGRQ", {{"E_REQNUM", "2"}, {"E_SBDTQ01", "472"}});
  // The second request has a qualifier but no date, so the answer is today, which the fixture's
  // clock fixes at 2024-06-01.
  const testing::FunctionCase today[] = {{11, "RWT_GET_MISC_DATE(CF)", "'20240601'"}};
  RunCases(unspanned.DataHandle(), today);
}

}  // namespace
}  // namespace edits
