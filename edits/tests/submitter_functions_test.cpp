// The claim payer functions over the session's payer slots and over the
// claim form's payer table, the six-step submitter search and the ANSI
// version with the dated 5010 rules.
#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"
#include "dbaccess/cb_table.h"
#include "edits/tests/function_fixture.h"

namespace edits {
namespace {

// Seeds four claims, the payers of the first three and four submitters, and publishes the payer
// table as the claim form would. The payer functions are asked the same questions over that table
// and over the session's payer slots, and both roads must agree. The submitter tests move the
// claim header between rows so that the search ends at a different submitter each time. Record
// numbers follow the order in which rows are added, and the tests address rows by them.
class SubmitterFunctions : public testing::FunctionFamilyTest {
 protected:
  void SetUp() override {
    FunctionFamilyTest::SetUp();
    struct Payer {
      const char *seq, *id, *lob;
    };
    struct Claim {
      // The payer sequence the claim is submitted to, stored in C_PAYER_S. The 02 of claim 1
      // selects MCR01, which leaves COM1 as its only other payer.
      const char* submission;
      std::vector<Payer> payers;
    };
    const Claim claims[] = {
        {"02", {{"01", "COM1", "COM"}, {"02", "MCR01", "MA"}}},                       // 1: Medicare second
        {"01", {{"01", "MCR01", "MA"}}},                                              // 2: Medicare alone
        {"03", {{"01", "C1", "COM"}, {"02", "C2", "BC"}, {"03", "MCR01", "MA"}}},     // 3: Medicare third
    };
    // Raised before each use, so the first claim is number 1 and claim number and record number
    // agree. The tests rely on this when they pass a claim number to Go.
    int claimNo = 0;
    for (const Claim& c : claims) {
      const std::string number = std::to_string(++claimNo);
      AddRow("BCCLAIM", {{"CLAIM", number}, {"C_LOB", "MA"}, {"C_PAYER_I", "MCR01"}, {"C_PAYER_S", c.submission}});
      for (const Payer& p : c.payers)
        AddRow("BCCPAYER", {{"CP_CLAIM", number}, {"CP_PAYSEQ", p.seq}, {"CP_PAYID", p.id}, {"CP_PAYLOB", p.lob}});
    }
    // This claim has no payer rows. Its payer ID is longer than the 12345 of a submitter below and
    // is found by its first five characters.
    AddRow("BCCLAIM", {{"CLAIM", "4"}, {"C_LOB", "MA"}, {"C_PAYER_I", "123456789"}});
    // The default submitter for type U, with no line of business. Its serial 000007 differs from
    // the 999999 of the MA row, so the answer shows which of the two was read.
    AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_OUTPUT", "A"}, {"S_ANSIVER", "005010"}, {"S_SERIAL", "000007"}});
    AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "MA"}, {"S_OUTPUT", "P"}, {"S_ANSIVER", "004010A1"},
                      {"S_SERIAL", "999999"}});
    // The leading D remains when the field itself is read, but RWT_GET_ANSI_VERSION drops it and
    // answers '005010'.
    AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "MA"}, {"S_PAYID", "12345"}, {"S_OUTPUT", "A"},
                      {"S_ANSIVER", "D005010"}});
    // Holds two versions: S_ANSIVDN is used for a dental claim and S_ANSIVER otherwise.
    AddRow("SUBMIT", {{"S_TYPE", "1"}, {"S_OUTPUT", "N"}, {"S_ANSIVER", "005010"}, {"S_ANSIVDN", "005010A2"}});
    header = &OpenTable("BCCLAIM");
    payers = &OpenTable("BCCPAYER");
    PublishDocumentTable("BCCPAYER", payers->DataHandle());
  }
  void TearDown() override {
    // Withdrawn before the base fixture tears down the tables. One test has already withdrawn the
    // name by then, so a second withdrawal must be accepted.
    WithdrawDocumentTable("BCCPAYER");
    FunctionFamilyTest::TearDown();
  }
  dbaccess::TCBTable* header = nullptr;
  dbaccess::TCBTable* payers = nullptr;
};

TEST_F(SubmitterFunctions, PayerFunctionsAnswerAlikeOverSlotsAndTable) {
  struct Case {
    int claim;
    int payerRow;  // the record under edit: this payer row, or the header when 0
    const char* call;
    const char* expected;
  };
  // Payer rows by record number: 1 COM1, 2 MCR01 (claim 1); 3 MCR01 (claim
  // 2); 4 C1, 5 C2, 6 MCR01 (claim 3).
  const Case cases[] = {
      {1, 1, "RWT_MSP_EDITS_REQUIRED()", ".T."},
      {1, 2, "RWT_MSP_EDITS_REQUIRED()", ".F."},
      {2, 3, "RWT_MSP_EDITS_REQUIRED()", ".F."},
      {3, 4, "RWT_MSP_EDITS_REQUIRED()", ".T."},
      {3, 5, "RWT_MSP_EDITS_REQUIRED()", ".T."},
      {3, 6, "RWT_MSP_EDITS_REQUIRED()", ".F."},
      {1, 0, "RWT_PAYER_LINE_COUNT()", "2"},
      {2, 0, "RWT_PAYER_LINE_COUNT()", "1"},
      {3, 0, "RWT_PAYER_LINE_COUNT()", "3"},
      {1, 0, "RWT_PAYER_LINE_EXISTS('02')", ".T."},
      {2, 0, "RWT_PAYER_LINE_EXISTS(02)", ".F."},
      {2, 0, "RWT_PAYER_LINE_EXISTS('04')", "fails"},
      {1, 0, "RWT_GET_PAYER_LINE_LOB('02')", "'MA '"},
      {2, 0, "RWT_GET_PAYER_LINE_LOB('03')", "''"},
      {1, 0, "RWT_GET_CLAIM_PAYERS(NON_SUB_ID_LOB)", "'|COM1-COM|'"},
      {1, 0, "RWT_GET_CLAIM_PAYERS(all_id_only)", "'|COM1|MCR01|'"},
      {1, 0, "RWT_GET_CLAIM_PAYERS(SUB_ID_ONLY)", "'|MCR01|'"},
      {3, 0, "RWT_GET_CLAIM_PAYERS(ALL_ID_LOB)", "'|C1-COM|C2-BC|MCR01-MA|'"},
      {2, 0, "RWT_GET_CLAIM_PAYERS(NON_SUB_ID_ONLY)", "''"},
      {1, 0, "RWT_GET_CLAIM_PAYERS(SOME)", "fails"},
  };
  // Set before any session begins, because the second pass expects BeginClaimEditSession to load
  // the payer slots.
  core::settings().EnableEditPreClaimSaveOptimization = true;
  for (const bool slots : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.call) + " on claim " + std::to_string(c.claim) + (slots ? " slots" : " table"));
      header->Go(c.claim);
      // For header cases the payer table stays wherever the last case left it, so a function may
      // not depend on its position.
      if (c.payerRow) payers->Go(c.payerRow);
      if (slots) BeginClaimEditSession(true, c.claim, "MA", "111", "MCR01", "N", "", 0, 0, 0);
      // Stops the test if the pass is not on the road it names. Otherwise the slots pass could
      // read the table and still succeed.
      ASSERT_EQ(claimEditSession().PayersLoaded, slots);
      SetContext(0);
      const DATA4 record = c.payerRow ? payers->DataHandle() : header->DataHandle();
      // Taken before the call, since the table road has to search the form's own payer table and
      // must put the pointer back.
      const std::int32_t payerRow = payers->RecNo(), headerRow = header->RecNo();
      EXPECT_EQ(Call(record, header->DataHandle(), c.call), c.expected);
      // The form's tables stay where they were.
      EXPECT_EQ(payers->RecNo(), payerRow);
      EXPECT_EQ(header->RecNo(), headerRow);
      // The same call must fail in context 4 even though its data is still in place.
      SetContext(4);
      EXPECT_EQ(Call(record, header->DataHandle(), c.call), "fails");
      // Closes the session so that no loaded slots reach the next case.
      EndClaimEditSession();
    }
  }
  // The table road needs the form's payer table.
  WithdrawDocumentTable("BCCPAYER");
  // The loop leaves context 4 behind, in which the call fails anyway. Context 0 makes the
  // withdrawn table the only reason for this failure.
  SetContext(0);
  EXPECT_EQ(Call(header->DataHandle(), header->DataHandle(), "RWT_PAYER_LINE_COUNT()"), "fails");
}

TEST_F(SubmitterFunctions, SubmitterSearchAndAnsiVersion) {
  // No submitter is set up for payer MCR01, so the search settles on the MA row with version
  // 004010A1 and output P, which is not ANSI.
  const testing::FunctionCase onMedicareClaim[] = {
      {0, "RWT_GET_SUBMITTER_FIELD(S_ANSIVER)", "'004010A1'"},  // the line of business's submitter
      {0, "RWT_GET_SUBMITTER_FIELD('s_serial')", "'000007'"},  // always the default submitter
      {0, "RWT_GET_SUBMITTER_FIELD(S_FILESEQ)", "''"},
      {0, "RWT_IS_EMC_OUTPUT_ANSI()", ".F."},
      {0, "RWT_GET_ANSI_VERSION()", "'004010A1'"},
      {0, "RWT_GET_SUBMITTER_FIELD(S_NOSUCH)", "fails"},
      {0, "RWT_GET_SUBMITTER_FIELD( )", "fails"},
      {2, "RWT_GET_SUBMITTER_FIELD(S_ANSIVER)", "fails"},
      {3, "RWT_GET_ANSI_VERSION()", "fails"},
  };
  header->Go(1);
  RunCases(header->DataHandle(), onMedicareClaim);
  const testing::FunctionCase onLongPayer[] = {
      {0, "RWT_GET_SUBMITTER_FIELD(S_ANSIVER)", "'D005010'"},  // found by the payer's first five
      {0, "RWT_GET_ANSI_VERSION()", "'005010'"},
      {0, "RWT_IS_EMC_OUTPUT_ANSI()", ".T."},
  };
  header->Go(4);
  RunCases(header->DataHandle(), onLongPayer);
  // A dated 5010 rule in force today overrides the submitter's version.
  common::TPrepare5010ControlInfo rule;
  rule.LOB = "MA";
  rule.PayerID = "MCR01";
  rule.StartDate = platform::delphi::EncodeDate(2024, 1, 1);
  rule.AnsiVersion = "005010A2";
  // The list keeps its own copy: the same rule object is changed and added again below, yet claim
  // 1 still gets 005010A2.
  core::globalLists().MasterUB92Prepare5010ControlList.Add(rule);
  rule.StartDate = platform::delphi::EncodeDate(2025, 1, 1);
  // Names the payer of claim 4 but starts in 2025, so that claim keeps the 005010 of its
  // submitter.
  rule.PayerID = "123456789";
  rule.AnsiVersion = "005010A1";
  core::globalLists().MasterUB92Prepare5010ControlList.Add(rule);  // not yet in force
  header->Go(1);
  const testing::FunctionCase ruled[] = {{0, "RWT_GET_ANSI_VERSION()", "'005010A2'"}};
  RunCases(header->DataHandle(), ruled);
  header->Go(4);
  const testing::FunctionCase notYet[] = {{0, "RWT_GET_ANSI_VERSION()", "'005010'"}};
  RunCases(header->DataHandle(), notYet);
}

TEST_F(SubmitterFunctions, ProfessionalDentalAndEligibilitySubmitters) {
  // C_DENTAL makes the answer 005010A2 from S_ANSIVDN. No type 1 submitter exists for BS, so the
  // default row is used.
  dbaccess::TCBTable& professional = OpenWithRow("BSCLAIM", {{"CLAIM", "9"}, {"C_LOB", "BS"}, {"C_DENTAL", "Y"}});
  const testing::FunctionCase dental[] = {
      {1, "RWT_GET_ANSI_VERSION()", "'005010A2'"},
      {1, "RWT_IS_EMC_OUTPUT_ANSI()", ".F."},
  };
  RunCases(professional.DataHandle(), dental);
  // If the payer ID were used, 123456789 would lead to the 12345 submitter and D005010. The
  // expected 004010A1 shows that the search went by line of business instead.
  dbaccess::TCBTable& request =
      OpenWithRow("BCELGRQ", {{"E_REQNUM", "5"}, {"E_LOB", "MA"}, {"E_ISIDCD", "PR"}, {"E_ISIDQ01", "XX"},
                              {"E_ISID01", "123456789"}});
  const testing::FunctionCase eligibility[] = {
      {11, "RWT_IS_EMC_OUTPUT_ANSI()", ".T."},  // any submitter found writes ANSI requests
      {13, "RWT_GET_SUBMITTER_FIELD(S_ANSIVER)", "'004010A1'"},  // the payer ID is not an insurer's
      {11, "RWT_GET_ANSI_VERSION()", "''"},
  };
  RunCases(request.DataHandle(), eligibility);
}

TEST_F(SubmitterFunctions, Ansi5010Production) {
  // Only the 1500 setting is switched on, so UB92 must still answer .F. and the two forms are
  // shown to be independent.
  core::settings().Allow1500Ansi5010Production = true;
  const testing::FunctionCase cases[] = {
      {0, "RWT_IS_5010_ALLOWED(UB92)", ".F."},
      {2, "RWT_IS_5010_ALLOWED(1500)", ".T."},
      {0, "RWT_IS_5010_ALLOWED(XX)", "fails"},
  };
  header->Go(1);
  RunCases(header->DataHandle(), cases);
}

}  // namespace
}  // namespace edits
