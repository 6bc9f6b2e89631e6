/*
 * Checks how deleting a service line or an SVD row carries its dependent rows along, both in the
 * tables and in the working copy. The fixture builds a claim whose lines own rows in every
 * dependent table and loads it; the tests then delete by zero-based position and compare stored
 * numbers with record numbers in the copy. Refused deletes must leave both sides as they were. The
 * last test needs no tables and looks at resetting a payer slot alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "claims/institutional/document/tests/document_fixture.h"

namespace claims::institutional::document {
namespace {

using core::testing::FieldValues;
using testing_support::DocumentTest;

constexpr long kClaim = 31;
std::string S(long n) { return std::to_string(n); }

// Three lines, each with one SVD row and its "CL" row, a paperwork row, a
// line-level name and a reference ID; line 2 also has a second SVD row.
class RowLists : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // COB has to be on, because without it the load skips the SVD and CAS rows that the tests
    // follow.
    addClaim(kClaim, {{"C_COBIND", "Y"}});
    addRow("BCCPAYER", {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "01"}});
    // The record arrays are indexed by the stored line number, so line[2] is the record that sits
    // at copy.lines[1].
    for (int l = 1; l <= 3; ++l) {
      line[l] = addRow("BCLINES", {{"CLAIM", S(kClaim)}, {"LINE", S(l)}, {"L_REVCD", "02" + S(l) + "0"}});
      svd[l] = addRow("BCLINESC", {{"LC_CLAIM", S(kClaim)}, {"LC_LINE", S(l)}, {"LC_SVDLN", "1"}, {"LC_PAYTP", "P"}});
      cas[l] = addRow("BCCOB", {{"CO_CLAIM", S(kClaim)}, {"CO_TYPE", "CL"}, {"CO_LNSEQA", S(l)}, {"CO_LNSEQB", "1"},
                                {"CO_LNSEQC", "1"}, {"CO_AMOUNT", "2"}});
      pwk[l] = addRow("BCRECRN", {{"RE_CLAIM", S(kClaim)}, {"RE_TYPE", "PWL"}, {"RE_SEQB", S(l)}, {"RE_SEQC", "1"},
                                  {"RE_PWRTC", "03"}});
      name[l] = addRow("BCRECNM", {{"NM_CLAIM", S(kClaim)}, {"NM_TYPE", "RNDL"}, {"NM_SEQB", S(l)},
                                   {"NM_LNAME", "N" + S(l)}});
      id[l] = addRow("BCRECID", {{"ID_CLAIM", S(kClaim)}, {"ID_TYPE", "REFL"}, {"ID_SEQB", S(l)}, {"ID_SEQC", "1"},
                                 {"ID_ID", "I" + S(l)}});
    }
    svd2b = addRow("BCLINESC", {{"LC_CLAIM", S(kClaim)}, {"LC_LINE", "2"}, {"LC_SVDLN", "2"}, {"LC_PAYTP", "S"}});
    claimName = addRow("BCRECNM", {{"NM_CLAIM", S(kClaim)}, {"NM_TYPE", "RNDC"}, {"NM_SEQB", "0"}});
    openDocument(kClaim);
    // A fatal assertion, since the tests read positions in the copy that exist only after a
    // successful load.
    ASSERT_TRUE(load());
  }
  long line[4]{}, svd[4]{}, cas[4]{}, pwk[4]{}, name[4]{}, id[4]{}, svd2b = 0, claimName = 0;
};

TEST_F(RowLists, DeletingLineTwoMovesLineThreeWithEveryDependentRow) {
  ASSERT_TRUE(doc->DeleteServiceLine(1));
  for (const auto& [alias, rec] : std::vector<std::pair<const char*, long>>{
           {"BCLINES", line[2]}, {"BCLINESC", svd[2]}, {"BCLINESC", svd2b}, {"BCCOB", cas[2]},
           {"BCRECRN", pwk[2]}, {"BCRECNM", name[2]}, {"BCRECID", id[2]}})
    EXPECT_TRUE(deletedElsewhere(alias, rec)) << alias;
  EXPECT_EQ(stored("BCLINES", line[3], "LINE"), "2");
  EXPECT_EQ(stored("BCLINESC", svd[3], "LC_LINE"), "2");
  EXPECT_EQ(stored("BCCOB", cas[3], "CO_LNSEQA"), "2");
  EXPECT_EQ(stored("BCRECRN", pwk[3], "RE_SEQB"), "2");
  EXPECT_EQ(stored("BCRECNM", name[3], "NM_SEQB"), "2");
  EXPECT_EQ(stored("BCRECID", id[3], "ID_SEQB"), "2");
  // Line 1 and the claim-level name keep their numbers.
  EXPECT_EQ(stored("BCLINES", line[1], "LINE"), "1");
  EXPECT_EQ(stored("BCRECNM", name[1], "NM_SEQB"), "1");
  // The claim-level name carries 0 as its line number, so the renumbering of later lines must pass
  // it by.
  EXPECT_EQ(stored("BCRECNM", claimName, "NM_SEQB"), "0");

  const WorkingCopy& w = doc->copy;
  EXPECT_EQ(w.lines[1].recNo, line[3]);
  EXPECT_EQ(w.lines[1].revcd, "0230");
  EXPECT_EQ(w.lines[1].svd[0].recNo, svd[3]);
  EXPECT_EQ(w.lines[1].svd[0].cas[0].recNo, cas[3]);
  EXPECT_EQ(w.lines[1].paperwork[0].recNo, pwk[3]);
  EXPECT_EQ(w.lines[1].names[2].recNo, name[3]);
  EXPECT_EQ(w.lines[1].refIds[3][0].recNo, id[3]);
  EXPECT_EQ(w.lines[2].recNo, 0);
  EXPECT_EQ(w.lines[2].svd.size(), 3);  // the vacated place gets fresh rows
  EXPECT_EQ(w.lines[2].svd[0].recNo, 0);
  EXPECT_EQ(w.currentLine, 1);
}

TEST_F(RowLists, DeletingAnSvdRowRenumbersTheRowsAfterIt) {
  ASSERT_TRUE(doc->DeleteSvdRow(1, 0));
  EXPECT_TRUE(deletedElsewhere("BCLINESC", svd[2]));
  EXPECT_TRUE(deletedElsewhere("BCCOB", cas[2]));
  EXPECT_EQ(stored("BCLINESC", svd2b, "LC_SVDLN"), "1");
  EXPECT_EQ(stored("BCLINESC", svd[3], "LC_SVDLN"), "1");  // another line's row
  EXPECT_EQ(doc->copy.lines[1].svd[0].recNo, svd2b);
  EXPECT_EQ(doc->copy.lines[1].svd[0].paytp, "S");
}

TEST_F(RowLists, ARowThatIsGoneChangesNothing) {
  // The working copy still names a row that is no longer live.
  doc->tables.lines.Go(line[2]);
  doc->tables.lines.Delete();
  doc->tables.lines.FlushRecord();
  EXPECT_FALSE(doc->DeleteServiceLine(1));
  // The line itself is checked before its dependents are touched, so a refused delete leaves no
  // half-removed line behind.
  EXPECT_FALSE(deletedElsewhere("BCLINESC", svd[2]));
  EXPECT_EQ(stored("BCLINES", line[3], "LINE"), "3");
  EXPECT_EQ(doc->copy.lines[2].recNo, line[3]);
}

TEST_F(RowLists, AClaimOpenReadOnlyTakesNoDelete) {
  // Switched after the load, so the copy is filled and the refusal can come only from the gate.
  doc->gate.Open(true, false);
  EXPECT_FALSE(doc->DeleteServiceLine(1));
  EXPECT_FALSE(doc->DeletePayerCasRow(0, 0));
  EXPECT_FALSE(deletedElsewhere("BCLINES", line[2]));
  EXPECT_EQ(stored("BCLINES", line[3], "LINE"), "3");
  EXPECT_EQ(doc->copy.lines[1].recNo, line[2]);
}

}  // namespace
}  // namespace claims::institutional::document

namespace claims::institutional::document {
namespace {

TEST(PayerSlotReset, EmptiesTheCobListsAndKeepsThePayerRow) {
  WorkingCopy copy;
  PayerSlot& p = copy.payers[1];
  p.recNo = 4;
  p.cas.grow(6);
  p.cas[4].recNo = 9;
  const framework::ControlTable none;
  // An empty control table is enough for a view here, since the lists merely need something to be
  // shown on.
  framework::HeadlessFormView view{none};
  framework::LoadCounter load;
  // Scrolls the list and selects a row, so that the reset has a top and a current row to clear as
  // well as the rows.
  p.cas.show(view, load, 3);
  p.cas.setCurrent(4);
  p.moa.grow(3);
  copy.ResetPayerSlot(1);
  EXPECT_EQ(p.recNo, 4);
  EXPECT_EQ(p.cas.size(), 0);
  EXPECT_EQ(p.cas.top(), 0);
  EXPECT_EQ(p.cas.current(), framework::kNoCurrentRow);
  EXPECT_EQ(p.moa.size(), 0);
}

}  // namespace
}  // namespace claims::institutional::document
