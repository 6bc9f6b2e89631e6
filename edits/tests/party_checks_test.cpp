// The party checks over small party tables: payers by usage and context,
// providers, groups, physicians, NPI and UPIN forms, and the medigap payer
// over the session's payer slots and over the claim form's payer table.
#include "core/core_state.h"
#include "dbaccess/cb_table.h"
#include "edits/tests/function_fixture.h"

namespace edits {
namespace {

// Sets up party rows and compares the answer of each RWT call with an expected text. SetUp fills
// the reference tables and five small claims, then opens BSCLAIM, whose handle the tests pass to
// the calls. One test runs a case table before and after OpenEditReferenceTables. The other moves
// the claim cursor and asks the medigap question first over the published BSCPAYER table, then
// with an edit session begun, and expects the same answers.
class PartyChecks : public testing::FunctionFamilyTest {
 protected:
  void SetUp() override {
    FunctionFamilyTest::SetUp();
    AddRow("PATIENT", {{"PT_PCN", "PCN1"}});
    // P1 has one row for each usage, so the U row can answer for an institutional claim, while a
    // request for usage B matches neither and gives .F.
    AddRow("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "MA"}, {"PAYUSAGE", "H"}});
    AddRow("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "MA"}, {"PAYUSAGE", "U"}});
    AddRow("PAYER", {{"PAYID", "P2"}, {"PAYLOB", "HMO"}, {"PAYUSAGE", "H"}});
    AddRow("PAYER", {{"PAYID", "P3"}, {"PAYLOB", "GAP"}});
    AddRow("BCPROV", {{"P_RECSEQ", "7"}, {"P_ID_LOB", "MA"}});
    // Providers 8 and 9 share group 100 and provider 10 has group 200, so
    // RWT_PROVIDER_IS_MEMBER(8, 9) is .T. and (8, 10) is .F.
    AddRow("BSPROV", {{"P_RECSEQ", "8"}, {"P_ID_LOB", "MCB"}, {"P_GROUPREF", "100"}});
    AddRow("BSPROV", {{"P_RECSEQ", "9"}, {"P_ID_LOB", "BS"}, {"P_GROUPREF", "100"}});
    AddRow("BSPROV", {{"P_RECSEQ", "10"}, {"P_ID_LOB", "BS"}, {"P_GROUPREF", "200"}});
    AddRow("UPIN", {{"UPIN", "AB1234"}});
    // Claims of the medigap check: payer rows by sequence.
    struct Payer {
      const char *seq, *id, *lob;
    };
    const std::vector<std::vector<Payer>> claims = {
        {{"01", "MCR01", "MCB"}, {"02", "G1", "GAP"}},                       // 1: behind Medicare
        {{"01", "OTHER", "MCB"}, {"02", "G1", "GAP"}},                       // 2: another Medicare ID
        {{"01", "C1", "COM"}, {"02", "MCR01", "MCB"}, {"03", "G3", "GAP"}},  // 3: third behind second
        {{"01", "MCR01", "MCB"}},                                            // 4: no second payer
        {{"01", "MCR01", "MCB"}, {"02", "C2", "COM"}},                       // 5: second is no medigap
    };
    for (std::size_t i = 0; i < claims.size(); ++i) {
      // Claim numbers count from 1 in row order, so that claim->Go(c.claim) lands on the claim of
      // that number. The header names MCR01 even for claim 2, whose first payer row says OTHER.
      const std::string number = std::to_string(i + 1);
      AddRow("BSCLAIM", {{"CLAIM", number}, {"C_LOB", "MCB"}, {"C_PAYER_I", "MCR01"}});
      for (const Payer& p : claims[i])
        AddRow("BSCPAYER", {{"CP_CLAIM", number}, {"CP_PAYSEQ", p.seq}, {"CP_PAYID", p.id}, {"CP_PAYLOB", p.lob}});
    }
    claim = &OpenTable("BSCLAIM");
    claim->GoTop();
  }
  dbaccess::TCBTable* claim = nullptr;
};

// The leading number is the context, so one expression can have several answers. For the NPI
// 1234567893 the first nine digits give 43, the prefix 80840 adds 24, and the check digit 3 makes
// 70, a multiple of ten; with a final 0 the sum stays at 67. The accepted UPIN forms have one to
// three capitals, then digits, six characters in all.
const testing::FunctionCase kPartyCases[] = {
    {0, "RWT_IS_VALID_PATIENT('PCN1')", ".T."},
    {0, "RWT_IS_VALID_PATIENT('PCN2')", ".F."},
    {0, "RWT_IS_VALID_PATIENT()", "fails"},
    {0, "RWT_IS_VALID_PAYER('P1', 'MA')", ".T."},  // the "U" row serves institutional claims
    {0, "RWT_IS_VALID_PAYER('P1', 'MA', B)", ".F."},
    {0, "RWT_IS_VALID_PAYER('P1', 'MB')", ".F."},
    {0, "RWT_IS_VALID_PAYER('P2', 'HMO')", ".F."},  // professional claims only
    {1, "RWT_IS_VALID_PAYER('P2', 'HMO')", ".T."},
    {1, "RWT_IS_VALID_PAYER('P2', 'HMO', U)", ".F."},
    {1, "rwt_is_valid_payer('P2', 'HMO', u)", ".F."},
    {1, "RWT_IS_VALID_PAYER('P2', 'HMO', H)", ".T."},
    {1, "RWT_IS_VALID_PAYER('P2', 'HMO', 'U')", "fails"},
    {1, "RWT_IS_VALID_PAYER('P2', 'HMO', X)", "fails"},
    {1, "RWT_IS_VALID_PAYER('P2')", "fails"},
    {1, "RWT_IS_VALID_PAYER('P1', 'MA')", ".F."},  // not a professional line of business
    {1, "RWT_IS_VALID_PAYER('P3', 'GAP')", ".T."},
    {12, "RWT_IS_VALID_PAYER('P3', 'GAP')", ".T."},
    {14, "RWT_IS_VALID_PAYER('P3', 'GAP')", ".T."},
    {5, "RWT_IS_VALID_PAYER('P3', 'GAP')", ".F."},
    {7, "RWT_IS_VALID_PAYER('P3', 'GAP')", ".F."},
    {2, "RWT_IS_VALID_PAYER('P3', 'GAP')", ".T."},
    {2, "RWT_IS_VALID_PAYER('P2', 'HMO')", ".T."},  // no usage disqualifies outside claims
    {20, "RWT_IS_VALID_PAYER('P1', 'MA')", ".F."},
    {0, "RWT_IS_VALID_PROVIDER('MA', 7)", ".F."},  // the comparison is exact: "MA" is not "MA "
    {0, "RWT_IS_VALID_PROVIDER('MA ', 7)", ".T."},
    {0, "RWT_IS_VALID_PROVIDER('MA ', 7.9)", ".T."},
    {0, "RWT_IS_VALID_PROVIDER('MA ', 8)", ".F."},
    {0, "RWT_IS_VALID_PROVIDER('MCB', 8, H)", ".T."},
    {1, "RWT_IS_VALID_PROVIDER('MCB', 8)", ".T."},
    {1, "RWT_IS_VALID_PROVIDER('MCB', 8, U)", ".T."},  // "U" does not switch a professional context
    {0, "RWT_IS_VALID_PROVIDER('MA ', 7, X)", "fails"},
    {0, "RWT_IS_VALID_PROVIDER('MA ')", "fails"},
    {1, "RWT_PROVIDER_IS_MEMBER(8, 9)", ".T."},
    {5, "RWT_PROVIDER_IS_MEMBER(8, 10)", ".F."},
    {2, "RWT_PROVIDER_IS_MEMBER(8, 99)", ".F."},
    {0, "RWT_PROVIDER_IS_MEMBER(8, 9)", "fails"},
    {1, "RWT_PROVIDER_IS_MEMBER(8)", "fails"},
    {0, "RWT_IS_VALID_UPIN('AB1234')", ".T."},
    {0, "RWT_IS_VALID_UPIN('AB1235')", ".F."},
    {0, "RWT_IS_VALID_NPI('1234567893')", ".T."},
    {0, "RWT_IS_VALID_NPI('1234567890')", ".F."},
    {0, "RWT_IS_VALID_NPI('808401234567893')", ".F."},  // passes the check digit, but is not ten long
    {0, "RWT_IS_VALID_NPI('')", ".F."},
    {0, "RWT_IS_VALID_UPIN_FORMAT('AB1234')", ".T."},
    {0, "RWT_IS_VALID_UPIN_FORMAT('A12345')", ".T."},
    {0, "RWT_IS_VALID_UPIN_FORMAT('ABC123')", ".T."},
    {0, "RWT_IS_VALID_UPIN_FORMAT('ab1234')", ".F."},
    {0, "RWT_IS_VALID_UPIN_FORMAT('A1B234')", ".F."},
    {0, "RWT_IS_VALID_UPIN_FORMAT('ABCD12')", ".F."},
    {0, "RWT_IS_VALID_UPIN_FORMAT('AB12345')", ".F."},
    {0, "RWT_IS_VALID_UPIN_FORMAT('123456')", ".F."},
};

// The run without the reference tables has to come first, since nothing in this test closes them
// again.
TEST_F(PartyChecks, AnswerAlikeWithAndWithoutKeptTables) {
  RunCases(claim->DataHandle(), kPartyCases);
  OpenEditReferenceTables();
  RunCases(claim->DataHandle(), kPartyCases);
}

TEST_F(PartyChecks, MedigapPayerOverSlotsAndTable) {
  struct Case {
    int claim;
    const char* sequence;
    const char* expected;
  };
  // A sequence without a payer row is .F., as '02' is for claim 4, but '04' and a missing argument
  // fail outright.
  const Case cases[] = {
      {1, "'01'", ".F."}, {1, "'02'", ".T."}, {1, "'03'", ".F."}, {2, "'02'", ".F."}, {3, "'03'", ".T."},
      {3, "'02'", ".F."}, {4, "'02'", ".F."}, {5, "'02'", ".F."}, {1, "'04'", "fails"}, {1, "", "fails"},
  };
  SetContext(1);
  // The table road needs the form's payer table.
  claim->Go(1);
  EXPECT_EQ(Call(claim->DataHandle(), claim->DataHandle(), "RWT_IS_VALID_MEDIGAP_PAYER('02')"), "fails");
  dbaccess::TCBTable& payers = OpenTable("BSCPAYER");
  PublishDocumentTable("BSCPAYER", payers.DataHandle());
  core::settings().EnableEditPreClaimSaveOptimization = true;
  for (const bool slots : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.claim) + " " + c.sequence + (slots ? " slots" : " table"));
      claim->Go(c.claim);
      if (slots) BeginClaimEditSession(false, c.claim, "MCB", "", "MCR01", "N", "", 0, 0, 0);
      // Proves which road the case takes. If the session had loaded no payers, the second pass
      // could repeat the table road and still match every expected value.
      ASSERT_EQ(claimEditSession().PayersLoaded, slots);
      EXPECT_EQ(Call(claim->DataHandle(), claim->DataHandle(),
                     "RWT_IS_VALID_MEDIGAP_PAYER(" + std::string(c.sequence) + ")"),
                c.expected);
      // An institutional context must fail even while the payers are at hand. Context 1 is
      // restored afterwards because it is set only once before the loops.
      SetContext(0);
      EXPECT_EQ(Call(claim->DataHandle(), claim->DataHandle(), "RWT_IS_VALID_MEDIGAP_PAYER('02')"), "fails");
      SetContext(1);
      EndClaimEditSession();
    }
  }
  WithdrawDocumentTable("BSCPAYER");
}

}  // namespace
}  // namespace edits
