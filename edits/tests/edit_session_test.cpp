// The claim edit session: context values, type-of-bill lists and the row
// caches read through clones of the tables a claim form publishes.
#include <gtest/gtest.h>

#include "edits/document_handles.h"
#include "edits/edit_session.h"
#include "edits/reference_tables.h"
#include "edits/tests/edit_fixture.h"

namespace edits {
namespace {

using platform::delphi::EncodeDate;

// Sets up claim 7 with rows chosen to test the caches: repeated keys, an empty code and a
// neighbouring claim with the same line number.
class EditSessionTest : public testing::EditEngineDatabase {
 protected:
  void SetUp() override {
    EditEngineDatabase::SetUp();
    AddRow("TOB", {{"TOB_LOB", "MA"}, {"TOB_TOB", "11"}, {"TOB_USE", "IP"}});
    AddRow("TOB", {{"TOB_LOB", "MA"}, {"TOB_TOB", "13"}, {"TOB_USE", "OP"}});
    // Shares line number 1 with claim 7, so a cache that looked at the line number alone would mix
    // the two claims.
    AddRow("BCLINES", {{"CLAIM", "8"}, {"LINE", "1"}, {"L_HCPCS", "11111"}});  // another claim
    // The tables are opened and published before claim 7's rows exist; those rows are then added
    // through other table objects, and the session must still find them. BCLINES comes first
    // because a later test takes it as open_.front().
    for (const char* alias : {"BCLINES", "BCRECNM", "BCCPAYER", "BCCCODES", "BCLINESC", "BCCOB", "BCRECID"}) {
      dbaccess::TCBTable& t = OpenTable(alias);
      PublishDocumentTable(alias, t.DataHandle());
    }
    // TC appears twice and AB after it, to show both the removal of duplicates and the order of
    // the modifier summary.
    AddRow("BCLINES", {{"CLAIM", "7"}, {"LINE", "1"}, {"L_HCPCS", "99213"}, {"L_MOD1", "25"}, {"L_MOD2", "TC"},
                       {"L_MOD3", "TC"}, {"L_MOD4", "AB"}, {"L_UNITS", "2"}});
    AddRow("BCLINES", {{"CLAIM", "7"}, {"LINE", "2"}, {"L_HCPCS", "99214"}});
    AddRow("BCRECNM", {{"NM_CLAIM", "7"}, {"NM_TYPE", "ATTC"}, {"NM_SEQB", "1"}, {"NM_LNAME", "SMITH"}});
    AddRow("BCRECNM", {{"NM_CLAIM", "7"}, {"NM_TYPE", "ATTC"}, {"NM_SEQB", "1"}, {"NM_LNAME", "JONES"}});
    AddRow("BCCPAYER", {{"CP_CLAIM", "7"}, {"CP_PAYSEQ", "02"}, {"CP_PAYID", "P2"}, {"CP_PAYLOB", "MB"}});
    AddRow("BCCCODES", {{"CD_CLAIM", "7"}, {"CD_TYPE", "V"}, {"CD_CODE", "80"}, {"CD_AMOUNT", "1.5"}});
    AddRow("BCCCODES", {{"CD_CLAIM", "7"}, {"CD_TYPE", "V"}, {"CD_CODE", "80"}, {"CD_AMOUNT", "2"}});
    // A row without a code, which the code cache has to leave out.
    AddRow("BCCCODES", {{"CD_CLAIM", "7"}, {"CD_TYPE", "C"}, {"CD_CODE", ""}});
    AddRow("BCLINESC", {{"LC_CLAIM", "7"}, {"LC_LINE", "1"}, {"LC_SVDLN", "12"}, {"LC_PAIDAMT", "9.25"}});
  }

  // Every table OpenEditReferenceTables keeps open.
  void CreateReferenceTables() {
    // Needed only where OpenEditReferenceTables is called. Types of Bill is not listed because the
    // fixture's SetUp has already created it.
    CreateTables({"Patients", "Payers", "Institutional Providers", "Professional Providers",
                  "Condition/Occurrence/Span/Value Codes", "Code Assignments by Type of Bill", "Revenue Codes",
                  "Revenue Code Assignments", "CPT/HCPCS Codes", "Local CPT/HCPCS Codes", "HCPCS Modifiers",
                  "HCPCS Modifier Assignments", "Home Health Treatment Codes", "ICD-9 Codes", "ICD-10 Codes",
                  "Place of Service Codes", "Place of Service Assignments", "Submitters", "Provider Taxonomy Codes",
                  "Eligibility Service Types", "Claim Adjustment Reason Codes", "Remittance Remark Codes"});
  }

  // Everything but the COB indicator and the admission date is fixed; an admission of 0 means
  // there is none.
  void Begin(const char* cob, platform::delphi::TDateTime admission = 0) {
    BeginClaimEditSession(true, 7, "MA", "111", "P1", cob, "", EncodeDate(2024, 1, 5), EncodeDate(2024, 1, 9),
                          admission);
  }
};

TEST_F(EditSessionTest, CachesHoldTheClaimsRowsOnly) {
  // Modifier summaries are built only when NCCI data counts as loaded; the COB test below leaves
  // this flag unset and gets an empty summary. The fixture resets the flag after each test.
  ncciLoader().NcciDataLoaded = true;
  const DATA4 lines = DocumentTableHandle("BCLINES");
  // Puts the published handle on a known record, so the later comparison can show that the caches
  // were read through a clone.
  d4top(lines);
  const long before = d4recNo(lines);
  Begin("N");
  const ClaimEditSession& s = claimEditSession();
  EXPECT_TRUE(s.Active);
  // The list holds pairs of line of business, padded to three characters, and type of bill, hence
  // the blank in "MA ".
  EXPECT_EQ(s.InpatientTobList, "|MA |11|");
  EXPECT_EQ(s.OutpatientTobList, "|MA |13|");
  ASSERT_TRUE(s.Lines.Loaded);
  ASSERT_EQ(s.Lines.Rows.size(), 2u);
  const TLinesCacheInfo& first = s.Lines.Rows.at("1");
  EXPECT_EQ(first.Hcpcs, "99213");
  EXPECT_DOUBLE_EQ(first.InstitutionalUnits, 2);
  // The summary is sorted: AB stands before TC although the row has them the other way round.
  EXPECT_EQ(first.ModifierSummary, "|AB|TC|");  // 25 is an exception modifier; TC once
  EXPECT_TRUE(first.HasExceptionModifier);
  EXPECT_EQ(d4recNo(lines), before);  // the form's handle did not move
  ASSERT_EQ(s.RecNames.Rows.size(), 1u);
  // The key is the type followed by the sequence number right-aligned in five characters.
  EXPECT_EQ(s.RecNames.Rows.begin()->first, "ATTC    1");
  EXPECT_EQ(s.RecNames.Rows.begin()->second.LastName, "SMITH");  // a second row of one key is ignored
  // Payer sequence "02" is stored at index 1, as the array counts from zero.
  EXPECT_EQ(s.Payers[1].PayerId, "P2");
  EXPECT_EQ(s.Payers[1].PayerLob, "MB");
  ASSERT_EQ(s.Codes.size(), 2u);  // unsorted, duplicates kept, rows without a code left out
  EXPECT_EQ(s.Codes[0].first, "V80");
  EXPECT_DOUBLE_EQ(s.Codes[1].second.Amount, 2);
  EXPECT_FALSE(s.SvdLines.Loaded);  // COB indicator N
  EXPECT_TRUE(s.SvdLines.Rows.empty());
  EXPECT_FALSE(s.CasLines.Loaded);
  EndClaimEditSession();
  EXPECT_FALSE(ClaimEditSessionActive());
  EXPECT_TRUE(claimEditSession().Lines.Rows.empty());
}

TEST_F(EditSessionTest, CobCachesWhenTheIndicatorIsY) {
  Begin("Y");
  const ClaimEditSession& s = claimEditSession();
  ASSERT_TRUE(s.SvdLines.Loaded);
  ASSERT_EQ(s.SvdLines.Rows.count("    1   12"), 1u);
  EXPECT_DOUBLE_EQ(s.SvdLines.Rows.at("    1   12").PaidAmount, 9.25);
  // No adjustment row was added for this claim, so Loaded means that the table was read, not that
  // it had rows.
  EXPECT_TRUE(s.CasLines.Loaded);
  EXPECT_EQ(s.Lines.Rows.at("1").ModifierSummary, "");  // no NCCI data
}

TEST_F(EditSessionTest, UnpublishedTablesLeaveTheirCachesUnloaded) {
  // Without a published handle there is nothing to clone. Loaded stays false for this one cache,
  // which sets it apart from a claim without lines, and the other caches are still filled.
  WithdrawDocumentTable("BCLINES");
  Begin("N");
  EXPECT_FALSE(claimEditSession().Lines.Loaded);
  EXPECT_TRUE(claimEditSession().RecNames.Loaded);
}

TEST_F(EditSessionTest, AdmissionDateRuleSetsTheSessionsServiceFrom) {
  // The admission on January 7 replaces the service from date of January 5 in the session.
  Begin("N", EncodeDate(2024, 1, 7));
  EXPECT_EQ(claimEditSession().ServiceFrom, EncodeDate(2024, 1, 7));
  // Listing the line of business MA in this setting turns the rule off, so the session keeps
  // January 5.
  core::settings().BypassProperServiceFromOrAdmitDateRule = "|MA||";
  Begin("N", EncodeDate(2024, 1, 7));
  EXPECT_EQ(claimEditSession().ServiceFrom, EncodeDate(2024, 1, 5));
  // False as first argument begins a professional claim, for which the institutional code rows are
  // not read either.
  BeginClaimEditSession(false, 7, "MA", "111", "P1", "N", "", EncodeDate(2024, 1, 5), EncodeDate(2024, 1, 9),
                        EncodeDate(2024, 1, 7));
  EXPECT_EQ(claimEditSession().ServiceFrom, EncodeDate(2024, 1, 5));  // never for professional claims
  EXPECT_TRUE(claimEditSession().Codes.empty());
}

TEST(EditSessionHelpers, DiagnosisPointersAndModifierSummary) {
  // Without commas each character is one pointer. With commas the parts may be longer, so "10"
  // stays whole, and a trailing comma adds no empty pointer.
  EXPECT_EQ(SplitDiagnosisPointers("1234"), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(SplitDiagnosisPointers("1,2,10"), (std::vector<std::string>{"1", "2", "10"}));
  EXPECT_EQ(SplitDiagnosisPointers("1,2,"), (std::vector<std::string>{"1", "2"}));
  std::string summary;
  // Starts as true so that the check proves the function writes the flag even when the line has no
  // modifiers.
  bool exception = true;
  SummarizeLineModifiers({"", "", "", ""}, "|25|", summary, exception);
  EXPECT_EQ(summary, "");
  EXPECT_FALSE(exception);
}

// A kind that is not kept open is opened by the get call and closed by the release, so each get
// needs its release and the table must not be used afterwards.
TEST_F(EditSessionTest, ScratchTableServesKindsNotKeptOpen) {
  dbaccess::TCBTable* tob = GetEditReferenceTable(kRefTob, "BY_LOBTOB");
  ASSERT_TRUE(tob->IsOpen());
  EXPECT_EQ(tob->FileAlias(), "TOB");
  // The index key is the line of business padded to three characters plus the type of bill.
  EXPECT_TRUE(tob->Seek("MA 13"));
  ReleaseEditReferenceTable(tob);
  EXPECT_FALSE(tob->IsOpen());
  EXPECT_FALSE(EditReferenceTableKept(kRefTob));
}

TEST_F(EditSessionTest, NextSessionSeesRowsAddedSince) {
  Begin("N");
  EXPECT_EQ(claimEditSession().Lines.Rows.size(), 2u);
  EndClaimEditSession();
  // Appending through the published table itself imitates a claim form that saves a new line
  // between two sessions.
  dbaccess::TCBTable& lines = *open_.front();  // the published BCLINES handle
  lines.AppendStart();
  lines.ReplaceInteger("CLAIM", 7);
  lines.ReplaceInteger("LINE", 3);
  lines.ReplaceString("L_HCPCS", "99215");
  ASSERT_TRUE(lines.AppendEnd());
  // The type-of-bill lists, kept between sessions, follow their table.
  AddRow("TOB", {{"TOB_LOB", "MB"}, {"TOB_TOB", "12"}, {"TOB_USE", "IP"}});
  Begin("N");
  ASSERT_EQ(claimEditSession().Lines.Rows.size(), 3u);
  EXPECT_EQ(claimEditSession().Lines.Rows.at("3").Hcpcs, "99215");
  // The new MB pair joins the inpatient list, so the list was rebuilt; the outpatient list has no
  // new row and stays the same.
  EXPECT_EQ(claimEditSession().InpatientTobList, "|MA |11|MB |12|");
  EXPECT_EQ(claimEditSession().OutpatientTobList, "|MA |13|");
}

TEST_F(EditSessionTest, ReferenceTablesOpenOnceAndStayOpenUntilClosed) {
  CreateReferenceTables();
  AddRow("HHTRTMT", {{"HHDISC", "PT"}, {"HHCODE", "B1"}});
  OpenEditReferenceTables();
  // These 22 kinds match the 22 tables made by CreateReferenceTables; the numbers left out are not
  // checked here.
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 19, 20, 23, 24, 25, 26, 27}) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(EditReferenceTableKept(kind));
  }
  EXPECT_FALSE(EditReferenceTableKept(kRefTob));
  dbaccess::TCBTable* treatments = GetEditReferenceTable(kRefHhTreatment, "BY_DISCODE");
  // Discipline PT is followed by code B1 padded to three characters, so the trailing blank belongs
  // to the key.
  EXPECT_TRUE(treatments->Seek("PTB1 "));
  ReleaseEditReferenceTable(treatments);
  EXPECT_TRUE(treatments->IsOpen());  // kept tables stay open
  EXPECT_EQ(treatments->OpenMode, dbaccess::TOpenMode::omReadOnly);
  EXPECT_EQ(GetEditReferenceTable(kRefBSProv, "P_RECSEQ")->OpenMode, dbaccess::TOpenMode::omDefault);
  const auto openAfterFirst = db.OpenSources().size();
  // The fixture's TearDown passes true to close everything; with false, a following open must end
  // with the same number of sources as before.
  CloseEditReferenceTables(false);
  OpenEditReferenceTables();
  EXPECT_EQ(db.OpenSources().size(), openAfterFirst);  // nothing opened twice
  CloseEditReferenceTables(true);
  EXPECT_FALSE(EditReferenceTableKept(kRefPayer));
}

TEST_F(EditSessionTest, CloneAndTableTop) {
  const DATA4 lines = DocumentTableHandle("BCLINES");
  ReadOnlyClone clone(lines);
  // A clone has a position of its own, so it is moved to the first row before use; the table has
  // rows, so this cannot be the end of file.
  EnsureTableTop(clone.get());
  EXPECT_FALSE(d4eof(clone.get()));
  // A null handle throws instead of giving an empty clone.
  EXPECT_THROW(OpenReadOnlyClone(0), std::runtime_error);
}

}  // namespace
}  // namespace edits
