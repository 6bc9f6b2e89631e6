// The keyboard commands of the professional claim form over a loaded claim:
// copy the row above, delete a row, the lookup key, the field token, the
// payer jumps and modifying a transmitted claim.
#include <gtest/gtest.h>

#include "claims/professional/keyboard/tests/keyboard_fixture.h"
#include "core/attachment_triggers.h"
#include "core/session_rights.h"

namespace claims::professional::keyboard {
namespace {

using namespace testing_support;
using platform::ModalResult;

TEST_F(KeyboardTest, F5OnLineRowThreeCopiesLineTwoWithoutItsDates) {
  // The line-level ambulance is what the trigger list gives the code: the
  // copy ends in an evaluation that recomputes every line's "L" flags.
  core::AttachmentTriggers() = {{core::PadAttachmentTriggerKey("MCB 99213 AMB L"), {}}};
  // The trigger list is shared state that outlives this test. Emptying it in a destructor also
  // works when a failed ASSERT returns early, so later tests don't start with this trigger.
  struct Clear {
    ~Clear() { core::AttachmentTriggers().clear(); }
  } clear;
  ASSERT_TRUE(openWithLines(2));
  // Line 2's ambulance comes from its manual code, which the copy takes along.
  form->document().copy.lines[1].values.Set("L_ATT_NAR", "1");
  view->setValue("LineAT2", "1");
  form->document().copy.lines[1].pageFlags[0] = "L";  // AMB
  form->document().copy.lines[1].pageFlags[1] = "C";  // CLI
  onLines("ProcCode3");
  EXPECT_FALSE(press(vkF5));  // the key goes on to the edit
  EXPECT_EQ(view->selectedAll(), "ProcCode3");  // typing replaces the copy
  EXPECT_EQ(view->activeControl(), "ServDateFrom3");
  EXPECT_EQ(shown("ProcCode3"), "99213");
  EXPECT_EQ(shown("Charges3"), "200.00");
  EXPECT_EQ(shown("ServDateFrom3"), "");
  EXPECT_EQ(shown("ServDateThru3"), "");
  // Line records count from zero, so grid row 3 is lines[2] as long as the grid is not scrolled.
  const document::LineRecord& line3 = form->document().copy.lines[2];
  EXPECT_EQ(line3.values.Get("L_HCPCS"), "99213");
  EXPECT_EQ(line3.values.Get("L_FROM"), "");
  EXPECT_EQ(line3.values.Get("L_MOD3"), "22");  // a line extra
  ASSERT_GT(line3.recNo, 0);                     // the copy made the row
  EXPECT_EQ(stored("BSLINES", line3.recNo, "L_HCPCS"), "99213");
  EXPECT_EQ(stored("BSLINES", line3.recNo, "L_MOD3"), "22");
  EXPECT_EQ(stored("BSLINES", line3.recNo, "L_ATT_AMB"), "L");  // "L" flags only
  EXPECT_EQ(stored("BSLINES", line3.recNo, "L_ATT_CLI"), "");
  EXPECT_EQ(stored("BSLINES", line3.recNo, "LINE"), "3");
  EXPECT_TRUE(panel->Editing());
}

// One F4 press on a cell of row 4. The name becomes the test's suffix, so it has to be unique and
// made of letters, digits or underscores.
struct CopyCase {
  const char* name;
  int key;
  const char* control;
  const char* copied;  // the control's text afterwards
  bool totalFollows;   // the stored unit total is recomputed
};

class CopyColumn : public KeyboardTest, public ::testing::WithParamInterface<CopyCase> {};

// F4 takes the single cell above the focused one. Unlike F5 it leaves the focus where it was and
// selects the new text, so typing replaces it.
TEST_P(CopyColumn, F4CopiesOneColumnAndOnlyTheUnitsMoveTheTotal) {
  const CopyCase& k = GetParam();
  ASSERT_TRUE(openWithLines(4));
  // A stale stored total shows whether the copy recomputed it.
  headerTable.ReplaceFloat("C_TOTUNITS", 0);
  headerTable.FlushRecord();
  onLines(k.control);
  press(k.key);
  EXPECT_EQ(shown(k.control), k.copied);
  headerTable.Go(headerTable.RecNo());
  const double total = std::stod(headerTable.FieldAsString("C_TOTUNITS"));
  // The lines start with 1, 2, 3 and 4 units. Copying row 3 over row 4 turns the 4 into a 3, so a
  // recomputed total is 9. In the other columns the 0 written above has to survive.
  EXPECT_EQ(total, k.totalFollows ? 1 + 2 + 3 + 3 : 0) << k.name;
  EXPECT_EQ(view->activeControl(), k.control) << "F4 keeps the focus";
  EXPECT_EQ(view->selectedAll(), k.control) << "the copied text is selected";
}

// Units and charges differ from line to line, so 3.00 and 300.00 can only come from row 3.
// Procedure and date are the same on each line; those two cases pin the untouched total, the focus
// and the selection. The date column also shows that F4 has no exception for dates, as F5 has.
INSTANTIATE_TEST_SUITE_P(Columns, CopyColumn,
                         ::testing::Values(CopyCase{"Units", vkF4, "Units4", "3.00", true},
                                           CopyCase{"Charges", vkF4, "Charges4", "300.00", false},
                                           CopyCase{"Procedure", vkF4, "ProcCode4", "99213", false},
                                           CopyCase{"Date", vkF4, "ServDateFrom4", "12/01/2026", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, F4AndF5OnTheFirstVisibleRowDoNothingEvenScrolled) {
  ASSERT_TRUE(openWithLines(12));
  form->paging().ShowLinePage(9);
  // Both keys run on the same form, so the checks before each press also confirm that the previous
  // key left the row as it was.
  for (int key : {vkF4, vkF5}) {
    onLines("Charges1");
    EXPECT_EQ(trimmed("Charges1"), "1000.00");
    EXPECT_EQ(shown("ServDateFrom1"), "12/01/2026");
    press(key);
    EXPECT_EQ(trimmed("Charges1"), "1000.00") << key;
    EXPECT_EQ(shown("ServDateFrom1"), "12/01/2026") << key;
    EXPECT_EQ(view->activeControl(), "Charges1");
  }
  EXPECT_EQ(std::stod(form->document().copy.lines[9].values.Get("L_CHARGES")), 1000);
}

// The claim has one line, so on an editable claim F5 in row 2 would bring 99213 down from row 1.
// An empty cell afterwards shows that the copy was refused.
TEST_F(KeyboardTest, CopiesNeedAnEditableClaim) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}}, {{"BSLINES", Line(1)}}, true));
  onLines("ProcCode2");
  press(vkF5);
  EXPECT_EQ(shown("ProcCode2"), "");
}

// F5 on the first SVD row fills it from its service line, only while the
// SVD window starts at its first row.
TEST_F(KeyboardTest, F5OnTheFirstSvdRowTakesTheServiceLine) {
  // Each round needs a freshly stored claim, so the fixture is torn down and set up by hand. The
  // calls stay balanced: the first TearDown answers the framework's own SetUp, and the framework's
  // final TearDown answers the last SetUp here.
  for (int top : {0, 1}) {
    SCOPED_TRACE(top);
    TearDown();
    SetUp();
    FieldValues line = Line(1);
    line.push_back({"L_CHARGES", "125"});
    line.push_back({"L_UNITS", "2"});
    line.push_back({"L_MOD1", "GT"});
    ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_COBIND", "Y"}},
                             {{"BSLINES", line}, {"BSLINESA", Keyed(1)}, {"BSLINESC", Svd(1, 1)}}));
    form->FormShow();
    form->FormActivate();
    onLines("ProcCode1");
    // With top 0 the first visible SVD row is the line's first one, and F5 may fill it. With top 1
    // the same controls show the next SVD row, and F5 must leave them alone.
    form->paging().ShowLineSvdPage(0, top);
    view->showPage("tabLineCOB");
    ASSERT_TRUE(view->setFocus("LineSvdPayerType1"));
    // Taken before the key because the scrolled case has no fixed expected text, only the rule
    // that nothing changes.
    const std::string before = shown("LineSvdProcCode1");
    press(vkF5);
    if (top == 0) {
      EXPECT_EQ(shown("LineSvdProcCode1"), "99213");
      EXPECT_EQ(shown("LineSvdMod11"), "GT");
      // The service line's charges of 125 become the paid amount, in the control as text with two
      // decimals and in the document as a number.
      EXPECT_EQ(shown("LineSvdPaidAmount1"), "125.00");
      EXPECT_EQ(form->document().copy.lines[0].svd[0].paidamt, 125);
    } else {
      EXPECT_EQ(shown("LineSvdProcCode1"), before);
    }
  }
}

// One F7 press and the question it should raise. When asked is empty, kind is not checked.
struct DeleteCase {
  const char* name;
  bool cob;
  const char* control;
  std::string asked;  // "" for no question
  platform::MessageKind kind;
};

class DeleteRow : public KeyboardTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteRow, F7AsksWordForWordAndCancelKeepsTheRow) {
  const DeleteCase& k = GetParam();
  FieldValues header = {{"STATUS", "ERR"}};
  if (k.cob) header.push_back({"C_COBIND", "Y"});
  Rows svd = {{"BSLINESC", Svd(2, 1)}};
  ASSERT_TRUE(openWithLines(2, header, svd));
  onLines(k.control);
  // The answer has to be queued before the key, since the question is asked and answered inside
  // the press.
  ui.answerNext(ModalResult::cancel);
  EXPECT_TRUE(press(vkF7));  // consumed, asked or not
  if (k.asked.empty()) {
    EXPECT_TRUE(boxes().empty());
  } else {
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, k.asked);
    EXPECT_EQ(boxes()[0].kind, k.kind);
  }
  EXPECT_EQ(shown("ProcCode2"), "99213");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DeleteRow,
    ::testing::Values(DeleteCase{"EmptyLine", false, "ProcCode3", "", platform::MessageKind::confirmation},
                      DeleteCase{"PlainLine", false, "ProcCode2", "Ready to delete line item 2 on this claim?",
                                 platform::MessageKind::confirmation},
                      DeleteCase{"LineWithAdjustments", true, "Units2",
                                 "Line-level adjustments have been specified for this service line. These adjustments "
                                 "will be deleted along with the service line. Ready to delete line item 2 on this "
                                 "claim?",
                                 platform::MessageKind::warning}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, F7WithOkDeletesTheLineAndTheLinesMoveUp) {
  ASSERT_TRUE(openWithLines(3));
  onLines("ProcCode2");
  // The record number has to be kept before the delete: afterwards lines[1] holds the line that
  // moved up, and its number would point to the wrong record.
  const long second = form->document().copy.lines[1].recNo;
  ui.answerNext(ModalResult::ok);
  press(vkF7);
  EXPECT_TRUE(deletedElsewhere("BSLINES", second));
  EXPECT_EQ(shown("Charges2"), "300.00");
  EXPECT_EQ(shown("ProcCode3"), "");
}

// Here the key is not consumed, in contrast to an empty row of an editable claim, where F7 asks
// nothing either but still swallows the key.
TEST_F(KeyboardTest, F7OnAReadOnlyClaimPassesTheKeyOn) {
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}}, {{"BSLINES", Line(1)}}, true));
  onLines("ProcCode1");
  EXPECT_FALSE(press(vkF7));
  EXPECT_TRUE(boxes().empty());
}

// F2 is consumed on both controls, so the return value can't tell them apart. The counter does: it
// stays at 0 on Charges1 and goes to 1 on ProcCode1.
TEST_F(KeyboardTest, F2WithoutALookupSwallowsTheKey) {
  ASSERT_TRUE(openWithLines(1));
  int lookups = 0;
  form->context().hooks.runFieldLookup = [&](std::string_view) { ++lookups; };
  onLines("Charges1");
  EXPECT_TRUE(press(vkF2));
  EXPECT_EQ(lookups, 0);
  onLines("ProcCode1");
  EXPECT_TRUE(press(vkF2));
  EXPECT_EQ(lookups, 1);
}

TEST_F(KeyboardTest, AltF3PutsTheFieldTokenOnTheClipboard) {
  ASSERT_TRUE(openWithLines(1));
  // A token is the table, an arrow and the field. The row number of a control is not part of it:
  // PayerID2 gives CP_PAYID. The number in DiagCode1 stays because the field itself is C_DIAG1.
  const struct {
    const char* page;
    const char* control;
    const char* token;
  } cases[] = {{"tabLineDetail", "DiagCode1", "BSCLAIM->C_DIAG1"},
               {"tabLineDetail", "ProcCode1", "BSLINES->L_HCPCS"},
               {"tabPayer", "PayerID2", "BSCPAYER->CP_PAYID"},
               {"tabLineDetailExt2", "LinePurSvcsID", "BSRECID->ID_ID"},
               {"tabLineDetailExt", "LineProcDesc", "BSLINESA->LA_PROCDSC"}};
  for (const auto& k : cases) {
    view->showPage(k.page);
    ASSERT_TRUE(view->setFocus(k.control)) << k.control;
    // Resetting the clipboard before each press means that a press which writes nothing fails,
    // instead of passing on the previous token.
    keys().ports.clipboard = "stale";
    EXPECT_TRUE(press(vkF3, ssAlt));
    EXPECT_EQ(keys().ports.clipboard, k.token);
  }
  // The desktop's chord has a second one.
  view->showPage("tabLineDetail");
  view->setFocus("DiagCode2");
  press(vkF3, ssCtrl | ssShift);
  EXPECT_EQ(keys().ports.clipboard, "BSCLAIM->C_DIAG2");
}

TEST_F(KeyboardTest, AltIAndAltOJumpToThePayerIdsFromThePatientPages) {
  ASSERT_TRUE(openWithLines(1));
  view->showPage("tabPatient");
  view->setFocus("PatLName");
  EXPECT_TRUE(press('O', ssAlt));
  EXPECT_EQ(view->activeControl(), "PayerID2");
  EXPECT_TRUE(press('I', ssAlt));
  EXPECT_EQ(view->activeControl(), "PayerID1");
  onLines("ProcCode1");
  EXPECT_FALSE(press('I', ssAlt));  // not from the lines
  EXPECT_EQ(view->activeControl(), "ProcCode1");
}

TEST_F(KeyboardTest, AltNFromTheGridRemembersTheReturnPoint) {
  ASSERT_TRUE(openWithLines(1));
  std::string returnTo;
  // The port takes three texts; the third is the control to come back to, and it is the only one
  // kept for the check.
  keys().ports.saveReturnTabStop = [&](std::string_view, std::string_view, std::string_view c) {
    returnTo = std::string(c);
  };
  onLines("Units1");
  EXPECT_TRUE(press('N', ssAlt));
  EXPECT_EQ(returnTo, "Units1");
  EXPECT_EQ(view->currentPage("PageControlLines"), "tabLineDetailExt3");
  view->showPage("tabPatient");
  view->setFocus("PatLName");
  EXPECT_FALSE(press('N', ssAlt));  // outside the grid the key goes on
}

// The key is reported as not consumed although the command ran, so the effect has to be read from
// the run flag and the form's visibility.
TEST_F(KeyboardTest, AltQStopsTheRunAndCloses) {
  ASSERT_TRUE(openWithLines(1));
  c->ProcessingRunCancelled = false;
  panel->EndEdit();
  EXPECT_FALSE(press('Q', ssAlt));
  EXPECT_TRUE(c->ProcessingRunCancelled);
  EXPECT_FALSE(form->IsVisible());
  c->ProcessingRunCancelled = false;
}

// The right, the confirmed warning and the grant are checked in turn. After the grant ordinary
// fields open up, while the LOB, the payer and insured IDs, the PCN, the COB indicator and the
// billing provider stay locked.
TEST_F(KeyboardTest, ModifyingATransmittedClaimAsksOnceAndKeepsTheKeysReadOnly) {
  c->SessionRights[core::kRightModifyProfessionalClaims] = true;
  ASSERT_TRUE(openExisting({{"STATUS", "CLN"}, {"LOCATION", "TR"}}, {{"BSLINES", Line(1)}}, true));
  form->FormShow();
  form->FormActivate();
  view->showPage("tabPatient");
  view->setFocus("PatCity");
  EXPECT_TRUE(view->readOnly("PatCity"));
  // One answer is queued for two presses. The first chord uses it and gets the grant; the second
  // finds the grant in place and must not ask again.
  ui.answerNext(ModalResult::ok);
  EXPECT_FALSE(press(vkF7, ssCtrl | ssAlt));
  EXPECT_FALSE(press(vkF7, ssCtrl | ssShift));  // the second chord: no second prompt
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].kind, platform::MessageKind::warning);
  // rfind with position 0 is a prefix test, so only the opening sentence of the warning is pinned.
  EXPECT_EQ(boxes()[0].text.rfind("You have requested access to modify a transmitted claim.", 0), 0u);
  EXPECT_FALSE(view->readOnly("PatCity"));
  EXPECT_FALSE(view->readOnly("ProcCode1"));
  for (const char* kept : {"LOB", "PayerID1", "PayerID2", "PayerID3", "InsID1", "PCN", "CobInd", "BillProviderID"})
    EXPECT_TRUE(view->readOnly(kept)) << kept;
  EXPECT_EQ(shown("lblErrorMessage"), "Modifying transmitted claim ...");
  EXPECT_TRUE(view->visible("BtnSave"));
  EXPECT_FALSE(view->visible("BtnShowPaymentHistory"));
  EXPECT_TRUE(form->document().gate.ModifyTransmittedGranted());
  // The patient name lost its lookup; the commands that change data work now.
  int lookups = 0;
  keys().ports.ctx.hooks.runFieldLookup = [&](std::string_view) { ++lookups; };
  view->setFocus("PatLName");
  press(vkF2);
  EXPECT_EQ(lookups, 0);
  // Row 2 is empty on this one-line claim. F5 now fills it, which it refuses to do on a claim that
  // is still read-only.
  onLines("ProcCode2");
  press(vkF5);
  EXPECT_EQ(shown("ProcCode2"), "99213");
}

// Without the right the chord ends before the question: no box appears and the fields stay locked.
TEST_F(KeyboardTest, ModifyingATransmittedClaimNeedsTheRight) {
  c->SessionRights[core::kRightModifyProfessionalClaims] = false;
  ASSERT_TRUE(openExisting({{"STATUS", "CLN"}}, {{"BSLINES", Line(1)}}, true));
  press(vkF7, ssCtrl | ssAlt);
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(view->readOnly("PatCity"));
}

// A plain letter with no command behind it is enough to drop the focus targets of the line, SVD
// and payer CAS paging. A target that outlived its key could pull the focus away later.
TEST_F(KeyboardTest, EveryKeyClearsThePendingTabTargets) {
  ASSERT_TRUE(openWithLines(1));
  form->paging().pendingFocusControl = "ServDateFrom6";
  form->paging().pendingSvdFocus = "LineSvdProcDesc";
  form->paging().pendingPayerCasFocus[1] = "x";
  press('A');
  EXPECT_TRUE(form->paging().pendingFocusControl.empty());
  EXPECT_TRUE(form->paging().pendingSvdFocus.empty());
  EXPECT_TRUE(form->paging().pendingPayerCasFocus[1].empty());
}

}  // namespace
}  // namespace claims::professional::keyboard

namespace claims::professional::keyboard {
namespace {

using namespace testing_support;

// F4 and F5 in the COB windows: a payer CAS row and an SVD row copied from
// the row above.
struct CobCopyCase {
  const char* name;
  int key;
  std::string control;  // focused
  std::string copied;   // a control that shows the copy
  const char* text;
  std::string untouched;  // a control of the row that keeps its text ("" none)
};

class CobCopy : public KeyboardTest, public ::testing::WithParamInterface<CobCopyCase> {};

// Only the first row of each window is stored, so row 2 starts empty and its text afterwards can
// only come from the key. F5 must bring the whole row, F4 just the focused column.
TEST_P(CobCopy, TheRowAboveIsCopied) {
  const CobCopyCase& k = GetParam();
  FieldValues cas = Cob("CP", 0, 0, 1);
  cas.push_back({"CO_GRPCD", "CO"});
  cas.push_back({"CO_RSNCD", "45"});
  FieldValues svd = Svd(1, 1);
  svd.push_back({"LC_PROC", "99214"});
  svd.push_back({"LC_PAYTP", "P"});
  ASSERT_TRUE(openWithLines(1, {{"STATUS", "ERR"}, {"C_COBIND", "Y"}},
                            {{"BSCPAYER", Payer("01")}, {"BSCOB", cas}, {"BSLINESC", svd}}));
  onLines("ProcCode1");
  // The control's prefix decides which page to open: names starting with "FrameCobPayer1" are on
  // the primary payer page, the others on the line COB page. The page has to be in front before
  // the focus is set.
  const std::string page = k.control.rfind("FrameCobPayer1", 0) == 0 ? "tabExtPayerPrimaryMedicare" : "tabLineCOB";
  view->showPage(page);
  ASSERT_TRUE(view->setFocus(k.control)) << k.control;
  press(k.key);
  EXPECT_EQ(trimmed(k.copied), k.text);
  if (!k.untouched.empty()) {
    EXPECT_EQ(trimmed(k.untouched), "");
  }
}

// The F5 case for the payer row focuses the group but checks the reason, so the 45 proves that the
// neighbouring column came along. The F4 case focuses the same control and requires that reason to
// stay empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, CobCopy,
    ::testing::Values(
        CobCopyCase{"PayerCasRow", vkF5, "FrameCobPayer1.ExtMspCasGroup2", "FrameCobPayer1.ExtMspCasReason2", "45", ""},
        CobCopyCase{"PayerCasColumn", vkF4, "FrameCobPayer1.ExtMspCasGroup2", "FrameCobPayer1.ExtMspCasGroup2", "CO",
                    "FrameCobPayer1.ExtMspCasReason2"},
        CobCopyCase{"SvdRow", vkF5, "LineSvdProcCode2", "LineSvdProcCode2", "99214", ""},
        CobCopyCase{"SvdColumn", vkF4, "LineSvdPayerType2", "LineSvdPayerType2", "P", "LineSvdProcCode2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace claims::professional::keyboard
