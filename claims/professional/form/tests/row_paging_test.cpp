// Paging, selecting and deleting the rows of the line grid and the COB groups
// over real tables.
#include <gtest/gtest.h>

#include "claims/professional/cobframes/cob_frames.h"
#include "core/attachment_triggers.h"
#include "claims/professional/form/tests/form_fixture.h"

namespace claims::professional::form {
namespace {

using namespace testing_support;
using cobframes::CobPayerControl;

// Checks how the windows over service lines, payer CAS and MOA rows and SVD rows move, and how
// deleting a row renumbers what follows it. Each test stores a claim, acts through RowPaging or
// the form's click and key events, and then compares the controls, the working copy and the stored
// rows. Rows are passed to RowPaging by an index from zero, payers by a number from one, and the
// stored sequence numbers also start at one. recNos lists the record numbers in the order the rows
// were given, without the header, so the order of those lists matters.
struct PagingCase {
  int limit;
  std::vector<const char*> clicks;
  std::string firstLabel, lastLabel;
  bool upEnabled;
};

class LinePaging : public FormTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(LinePaging, TheWindowMovesWithinTheLineLimit) {
  const PagingCase& k = GetParam();
  writeLobs({{"MCB", k.limit}});
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_LOB", "MCB"}}, {{"BSLINES", Line(1)}, {"BSLINES", Line(2)}}));
  for (const char* b : k.clicks) click(b);
  EXPECT_EQ(shown("lblLN1"), k.firstLabel);
  EXPECT_EQ(shown("lblLN6"), k.lastLabel);
  EXPECT_EQ(view->enabled("BtnLinesUp"), k.upEnabled);
  EXPECT_EQ(view->enabled("BtnLinesPageUp"), k.upEnabled);
  if (k.firstLabel != "1") {
    EXPECT_EQ(shown("ProcCode1"), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, LinePaging,
    ::testing::Values(PagingCase{12, {"BtnLinesPageDown"}, "7", "12", true},
                      PagingCase{12, {"BtnLinesPageDown", "BtnLinesPageDown", "BtnLinesDown"}, "7", "12", true},
                      PagingCase{12, {"BtnLinesPageDown", "BtnLinesUp"}, "6", "11", true},
                      PagingCase{12, {"BtnLinesDown", "BtnLinesPageUp"}, "1", "6", false},
                      PagingCase{6, {"BtnLinesPageDown", "BtnLinesDown"}, "1", "6", false}));

TEST_F(FormTest, APagingClickWhileBusyDoesNothing) {
  writeLobs({{"MCB", 12}});
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_LOB", "MCB"}}, {{"BSLINES", Line(1)}}));
  form->context().guards.busy = true;
  click("BtnLinesPageDown");
  EXPECT_EQ(shown("lblLN1"), "1");
}

// Five stored lines, each with its companions, an SVD row with a CAS row,
// a paperwork row, a line-level name and a line-level reference ID.
Rows FiveLines() {
  Rows rows;
  // Each line adds exactly eight rows in this order. The deletion test finds them by position, as
  // eight times the line index plus the place in the group, so a change here must be matched
  // there.
  for (long n = 1; n <= 5; ++n) {
    rows.push_back({"BSLINES", Line(n)});
    rows.push_back({"BSLINESA", Keyed(n)});
    rows.push_back({"BSATTACH", Keyed(n)});
    rows.push_back({"BSLINESC", Svd(n, 1)});
    rows.push_back({"BSCOB", Cob("CL", n, 1, 1)});
    rows.push_back({"BSRECRN", Recurring("PWL", n, 1)});
    rows.push_back({"BSRECNM", Name("ORDL", n)});
    rows.push_back({"BSRECID", RefId("RNDL", n, 1)});
  }
  return rows;
}

TEST_F(FormTest, DeletingLineThreeOfFiveRenumbersEveryChildTable) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_COBIND", "Y"}}, FiveLines()));
  ASSERT_TRUE(form->paging().DeleteServiceLine(2));
  struct Field {
    const char* table;
    const char* field;
  };
  // The entries stand in the same order as the rows of one line in FiveLines(), since f indexes
  // both.
  const Field fields[] = {{"BSLINES", "LINE"},      {"BSLINESA", "LINE"},    {"BSATTACH", "LINE"},
                          {"BSLINESC", "LC_LINE"},  {"BSCOB", "CO_LNSEQA"},  {"BSRECRN", "RE_SEQB"},
                          {"BSRECNM", "NM_SEQB"},   {"BSRECID", "ID_SEQB"}};
  for (long n = 1; n <= 5; ++n) {
    for (std::size_t f = 0; f < 8; ++f) {
      const long recNo = recNos[static_cast<std::size_t>((n - 1) * 8) + f];
      if (n == 3) {
        EXPECT_TRUE(deletedElsewhere(fields[f].table, recNo)) << fields[f].table;
        continue;
      }
      EXPECT_EQ(stored(fields[f].table, recNo, fields[f].field), S(n < 3 ? n : n - 1))
          << fields[f].table << " of line " << n;
    }
  }
  // The former line 4 is line 3 in memory too, with its stored rows.
  const auto& lines = form->document().copy.lines;
  EXPECT_EQ(lines[2].recNo, recNos[3 * 8]);
  EXPECT_EQ(lines[2].svd[0].cas[0].recNo, recNos[3 * 8 + 4]);
  // The last entry has no row any more, so its record number goes back to zero.
  EXPECT_EQ(lines[4].recNo, 0);
  EXPECT_EQ(form->paging().currentLine(), 2);
}

TEST_F(FormTest, DeletingLineOneMovesItsClaimLevelAttachmentsToTheNewFirstLine) {
  FieldValues first = Line(1), second = Line(2);
  first.push_back({"L_ATT_AMB", "C"});
  FieldValues ambulance = Keyed(1);
  ambulance.push_back({"A_MILES", "12"});
  ambulance.push_back({"A_AMB_FLG1", "Y"});
  // The claim-level ambulance is what the trigger list gives the code, as the
  // evaluation of every shown line recomputes the flags.
  core::AttachmentTriggers() = {{core::PadAttachmentTriggerKey("    99213 AMB C"), {"Y", "", "", false}}};
  // The trigger list is shared by the whole process. Clearing it in a destructor also covers an
  // ASSERT that leaves the test early, so later tests do not inherit the entry.
  struct Clear {
    ~Clear() { core::AttachmentTriggers().clear(); }
  } clear;
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}},
                           {{"BSLINES", first}, {"BSATTACH", ambulance}, {"BSLINES", second}, {"BSATTACH", Keyed(2)}}));
  ASSERT_TRUE(form->paging().DeleteServiceLine(0));
  const long newFirst = recNos[2], newAttach = recNos[3];
  EXPECT_EQ(stored("BSLINES", newFirst, "LINE"), "1");
  EXPECT_EQ(stored("BSLINES", newFirst, "L_ATT_AMB"), "C");
  EXPECT_EQ(stored("BSATTACH", newAttach, "LINE"), "1");
  // Compared as a number, so the way the field pads or formats 12 does not matter.
  EXPECT_EQ(std::stod(stored("BSATTACH", newAttach, "A_MILES")), 12);
  EXPECT_EQ(stored("BSATTACH", newAttach, "A_AMB_FLG1"), "Y");
  EXPECT_TRUE(deletedElsewhere("BSATTACH", recNos[1]));
}

TEST_F(FormTest, AnUnreachableLineIsNotDeleted) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}}, {{"BSLINES", Line(1)}, {"BSLINESA", Keyed(1)}, {"BSLINES", Line(2)}}));
  form->document().copy.lines[0].recNo = 999;  // no such row
  EXPECT_FALSE(form->paging().DeleteServiceLine(0));
  EXPECT_FALSE(deletedElsewhere("BSLINESA", recNos[1]));
  EXPECT_EQ(stored("BSLINES", recNos[2], "LINE"), "2");
  EXPECT_EQ(form->document().copy.lines[1].recNo, recNos[2]);
}

TEST_F(FormTest, DeletingAnSvdRowRenumbersItsLinesSvdAndCasRowsOnly) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_COBIND", "Y"}},
                           {{"BSLINES", Line(1)}, {"BSLINES", Line(2)}, {"BSLINESC", Svd(1, 1)}, {"BSLINESC", Svd(1, 2)},
                            {"BSLINESC", Svd(2, 2)}, {"BSCOB", Cob("CL", 1, 1, 1)}, {"BSCOB", Cob("CL", 1, 2, 1)},
                            {"BSCOB", Cob("CL", 1, 2, 2)}, {"BSCOB", Cob("CL", 2, 2, 1)}}));
  ASSERT_TRUE(form->paging().DeleteLineSvdRow(0, 0));
  EXPECT_TRUE(deletedElsewhere("BSLINESC", recNos[2]));
  EXPECT_TRUE(deletedElsewhere("BSCOB", recNos[5]));
  EXPECT_EQ(stored("BSLINESC", recNos[3], "LC_SVDLN"), "1");
  EXPECT_EQ(stored("BSLINESC", recNos[4], "LC_SVDLN"), "2");  // line 2's
  EXPECT_EQ(stored("BSCOB", recNos[6], "CO_LNSEQB"), "1");
  EXPECT_EQ(stored("BSCOB", recNos[7], "CO_LNSEQB"), "1");
  EXPECT_EQ(stored("BSCOB", recNos[8], "CO_LNSEQB"), "2");  // line 2's
  // Then a CAS row of the moved SVD row: only its own rows follow.
  ASSERT_TRUE(form->paging().DeleteLineSvdCasRow(0, 0, 0));
  // The first CAS row of the moved SVD row goes, and the second takes number 1. This only works if
  // the working copy followed the first deletion.
  EXPECT_TRUE(deletedElsewhere("BSCOB", recNos[6]));
  EXPECT_EQ(stored("BSCOB", recNos[7], "CO_LNSEQC"), "1");
  EXPECT_EQ(stored("BSCOB", recNos[8], "CO_LNSEQC"), "1");
  EXPECT_EQ(form->document().copy.lines[0].svd[0].cas[0].recNo, recNos[7]);
}

struct CasDeleteCase {
  int payer;
  const char* deletedType;
  const char* keptType;
};

class PayerCasDelete : public FormTest, public ::testing::WithParamInterface<CasDeleteCase> {};

// Both payers have CAS rows numbered 1 to 3 that differ in their type, CP or CS. Deleting the
// first row of one payer turns its 2 and 3 into 1 and 2 and must leave the other payer's numbers
// alone.
TEST_P(PayerCasDelete, RenumbersOnlyThePayersOwnRows) {
  const CasDeleteCase& k = GetParam();
  Rows rows = {{"BSCPAYER", Payer("01")}, {"BSCPAYER", Payer("02")}};
  for (long r = 1; r <= 3; ++r) rows.push_back({"BSCOB", Cob("CP", 0, 0, r)});
  for (long r = 1; r <= 3; ++r) rows.push_back({"BSCOB", Cob("CS", 0, 0, r)});
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_COBIND", "Y"}}, rows));
  ASSERT_TRUE(form->paging().DeletePayerCasRow(k.payer, 0));
  // The two payers come first in recNos, so the CP rows start at 2 and the CS rows at 5.
  const std::size_t deleted = k.payer == 1 ? 2 : 5, kept = k.payer == 1 ? 5 : 2;
  EXPECT_TRUE(deletedElsewhere("BSCOB", recNos[deleted]));
  EXPECT_EQ(stored("BSCOB", recNos[deleted + 1], "CO_LNSEQC"), "1");
  EXPECT_EQ(stored("BSCOB", recNos[deleted + 2], "CO_LNSEQC"), "2");
  for (std::size_t r = 0; r < 3; ++r)
    EXPECT_EQ(stored("BSCOB", recNos[kept + r], "CO_LNSEQC"), S(static_cast<long>(r + 1))) << k.keptType;
  // The frame shows the moved rows.
  EXPECT_EQ(shown(CobPayerControl(k.payer, "ExtMspCasAmount1")), "1.00");
  // Two rows remain, so the third row of the frame must have been blanked after the move.
  EXPECT_EQ(shown(CobPayerControl(k.payer, "ExtMspCasAmount3")), "");
}

INSTANTIATE_TEST_SUITE_P(Payers, PayerCasDelete,
                         ::testing::Values(CasDeleteCase{1, "CP", "CS"}, CasDeleteCase{2, "CS", "CP"}));

// An entry without a record number has nothing to delete in the tables. It is cleared in memory,
// the call still succeeds, and the snapshots before and after must be equal.
TEST_F(FormTest, ARowNeverStoredIsDeletedFromMemoryOnly) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_COBIND", "Y"}},
                           {{"BSLINES", Line(1)}, {"BSCPAYER", Payer("01")}, {"BSCOB", Cob("CP", 0, 0, 1)}}));
  auto& cas = form->document().copy.payers[0].cas;
  cas[1].group = "CO";  // typed, never stored
  const auto before = snapshot();
  ASSERT_TRUE(form->paging().DeletePayerCasRow(1, 1));
  EXPECT_EQ(cas[1].group, "");
  // The stored row above the deleted one keeps its place and its record number.
  EXPECT_EQ(cas[0].recNo, recNos[2]);
  EXPECT_TRUE(snapshot() == before);
  // A line that was never stored, likewise.
  form->document().copy.lines[3].values.Set("L_HCPCS", "99214");
  ASSERT_TRUE(form->paging().DeleteServiceLine(3));
  EXPECT_EQ(form->document().copy.lines[3].values.Get("L_HCPCS"), "");
  EXPECT_TRUE(snapshot() == before);
}

// The clicks go straight to the paging methods, so it is these, and not hidden buttons, that must
// hold every window at its first row while COB is off.
TEST_F(FormTest, WithCobOffTheCobPagingDoesNothing) {
  FieldValues cas = Cob("CP", 0, 0, 1);
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_COBIND", "N"}},
                           {{"BSLINES", Line(1)}, {"BSCPAYER", Payer("01")}, {"BSLINESC", Svd(1, 1)}}));
  ASSERT_FALSE(form->context().cobActive);
  RowPaging& p = form->paging();
  p.PayerCasPageButtonClick(1, CobPayerControl(1, "BtnPayerCasDown"));
  p.PayerMoaPageButtonClick(2, CobPayerControl(2, "BtnPayerMoaAmtDown"));
  p.LineSvdPageButtonClick("BtnLineSvdDown");
  p.LineSvdCasPageButtonClick("BtnLineSvdCasDown");
  EXPECT_EQ(p.payerCasTop(1), 0);
  EXPECT_EQ(p.payerMoaTop(2), 0);
  EXPECT_EQ(p.svdTop(), 0);
  EXPECT_EQ(p.svdCasTop(), 0);
  EXPECT_EQ(shown(CobPayerControl(1, "lblExpMspCasLN1")), "1");
  EXPECT_EQ(shown("lblSvdLN1"), "1");
}

// One click down moves a window by one row. A label shows the window's top plus its own place, so
// with the SVD top at 1 the third label reads 4.
TEST_F(FormTest, TheCobPagingMovesItsWindowWhileCobIsOn) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_COBIND", "Y"}},
                           {{"BSLINES", Line(1)}, {"BSCPAYER", Payer("01")}, {"BSLINESC", Svd(1, 1)}}));
  RowPaging& p = form->paging();
  p.PayerCasPageButtonClick(1, CobPayerControl(1, "BtnPayerCasDown"));
  p.LineSvdPageButtonClick("BtnLineSvdDown");
  EXPECT_EQ(p.payerCasTop(1), 1);
  EXPECT_EQ(shown(CobPayerControl(1, "lblExpMspCasLN1")), "2");
  EXPECT_EQ(p.svdTop(), 1);
  // With no SVD row stored beyond the first, the window still moves: it is bound by the row limit
  // and not by the rows in use.
  EXPECT_EQ(shown("lblSvdLN3"), "4");
  EXPECT_TRUE(view->enabled("BtnLineSvdUp"));
}

struct KeyCase {
  std::string control;
  int key;
  bool consumed;
  std::string focusAfter;
};

class FormKeys : public FormTest, public ::testing::WithParamInterface<KeyCase> {};

// Escape leaves the list box for another field, but in a plain edit it is consumed without moving
// the focus. Enter moves from PCN to LOB, while in the memo it is not consumed, so the control can
// use it for a new line.
TEST_P(FormKeys, EscapeLeavesAListBoxAndEnterMovesOnExceptInAMemo) {
  const KeyCase& k = GetParam();
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_COBIND", "Y"}}, {{"BSLINES", Line(1)}}));
  // The page holding the control has to be in front before the control takes the focus. COB is on
  // in the stored claim because the memo sits on the line COB page.
  view->showPage(k.control == "LineSvdProcDesc" ? "tabLineCOB" : "tabPatient");
  ASSERT_TRUE(view->setFocus(k.control));
  EXPECT_EQ(form->FormKeyPress(k.key), k.consumed);
  EXPECT_EQ(view->activeControl(), k.focusAfter);
}

INSTANTIATE_TEST_SUITE_P(Keys, FormKeys,
                         ::testing::Values(KeyCase{"RefIDListBox", 0x1B, true, "TotalUnitsDays"},
                                           KeyCase{"PCN", 0x1B, true, "PCN"},
                                           KeyCase{"LineSvdProcDesc", 0x0D, false, "LineSvdProcDesc"},
                                           KeyCase{"PCN", 0x0D, true, "LOB"}));

}  // namespace
}  // namespace claims::professional::form

namespace claims::professional::form {
namespace {

using namespace testing_support;
using framework::FormKey;

// The form passes the name of the focused control and the direction to the hook and reports the
// key as consumed. On the list box the key is consumed too, but the hook is not called.
TEST_F(FormTest, ArrowKeysGoToTheRowNavigationAndAreAlwaysConsumed) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}}, {{"BSLINES", Line(1)}}));
  std::vector<std::pair<std::string, bool>> moves;
  form->context().hooks.navigateRowsByArrowKey = [&](std::string_view c, bool down) { moves.emplace_back(c, down); };
  view->showPage("tabLineDetail");
  ASSERT_TRUE(view->setFocus("Charges1"));
  EXPECT_TRUE(form->FormKeyDown({framework::vkDown, framework::ssNone}));
  EXPECT_TRUE(form->FormKeyDown({framework::vkUp, framework::ssNone}));
  view->showPage("tabPatient");
  ASSERT_TRUE(view->setFocus("RefIDListBox"));
  EXPECT_TRUE(form->FormKeyDown({framework::vkDown, framework::ssNone}));  // no bound edit: nothing moves
  // Comparing the whole list also proves that the third key press added no move.
  EXPECT_EQ(moves, (std::vector<std::pair<std::string, bool>>{{"Charges1", true}, {"Charges1", false}}));
}

struct PageKeyCase {
  std::string startPage, focus;
  FormKey key;
  std::string pageControl, pageAfter, focusAfter;
};

class PageKeys : public FormTest, public ::testing::WithParamInterface<PageKeyCase> {};

// The three kinds of page key have separate targets: alone they turn the main pages, with Shift
// the pages nested in the current one, and with Alt the line window, which leaves the page as it
// is. An empty focus in a case means that none is set, and an empty focusAfter that it is not
// checked.
TEST_P(PageKeys, PageKeysMoveThePagesAndTheLinePage) {
  const PageKeyCase& k = GetParam();
  // A limit of 12 gives the line window somewhere to go in the Alt case.
  writeLobs({{"MCB", 12}});
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_LOB", "MCB"}}, {{"BSLINES", Line(1)}}));
  view->showPage(k.startPage);
  if (!k.focus.empty()) {
    ASSERT_TRUE(view->setFocus(k.focus));
  }
  EXPECT_TRUE(form->FormKeyDown(k.key));
  EXPECT_EQ(view->currentPage(k.pageControl), k.pageAfter);
  if (!k.focusAfter.empty()) {
    EXPECT_EQ(view->activeControl(), k.focusAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PageKeys,
    ::testing::Values(
        PageKeyCase{"tabPatient", "PCN", {framework::vkNext, framework::ssNone}, "PageControl1", "tabPayer", ""},
        PageKeyCase{"tabPayer", "", {framework::vkPrior, framework::ssNone}, "PageControl1", "tabPatient", ""},
        PageKeyCase{"tabLineDetail", "Charges1", {framework::vkNext, framework::ssShift}, "PageControlLines",
                    "tabLineDetailExt", ""},
        PageKeyCase{"tabExtPayerPrimary", "", {framework::vkNext, framework::ssShift}, "PageControlExtPayer", "tabExtPayerSecondary",
                    ""},
        // Alt+Page Down on the line grid pages the lines; the grid control
        // left takes the focus back.
        PageKeyCase{"tabLineDetail", "Charges1", {framework::vkNext, framework::ssAlt}, "PageControlLines",
                    "tabLineDetail", "Charges1"},
        // From the bottom panel the focus moves on to a field of the new page.
        PageKeyCase{"tabPatient", "BtnSave", {framework::vkNext, framework::ssNone}, "PageControl1", "tabPayer",
                    "PayerID1"}));

TEST_F(FormTest, AltPageDownPagesTheLineGrid) {
  writeLobs({{"MCB", 12}});
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_LOB", "MCB"}}, {{"BSLINES", Line(1)}}));
  view->showPage("tabLineDetail");
  ASSERT_TRUE(view->setFocus("Charges1"));
  form->FormKeyDown({framework::vkNext, framework::ssAlt});
  EXPECT_EQ(shown("lblLN1"), "7");
  view->showPage("tabLineDetailExt");
  form->FormKeyDown({framework::vkPrior, framework::ssAlt});
  EXPECT_EQ(shown("lblLN1"), "7");  // only on the line grid page
}

}  // namespace
}  // namespace claims::professional::form
