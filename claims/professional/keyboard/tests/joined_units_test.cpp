// The keyboard commands over the recurring groups and the line attachments
// of the professional claim form, on a loaded claim of two lines: F5 on a
// line carries its rows and pages, F7 deletes a group's row after its
// question, Tab and the arrows page a group, F2 opens the certificate types.
#include <gtest/gtest.h>

#include <functional>

#include "claims/professional/attachments/register_attachments.h"
#include "claims/professional/keyboard/tests/keyboard_fixture.h"
#include "claims/professional/recurring/tests/recurring_fixture.h"

namespace claims::professional::keyboard {
namespace {

using namespace testing_support;
using platform::ModalResult;
using recurring::testing_support::Id;
using recurring::testing_support::Nm;
using recurring::testing_support::Rn;

// Declared ahead because the case type takes the fixture in its callbacks, while the fixture needs
// the complete case type as its parameter.
class JoinedUnits;

// The case's before step may be left empty, but check is called without a test and must be set.
struct JoinCase {
  const char* name;
  Rows rows;                               // besides the two lines
  std::function<void(JoinedUnits&)> before;  // after the claim is shown
  const char* control;
  int key;
  unsigned shift;
  std::function<void(JoinedUnits&)> check;
};

// The case lambdas are not members of the fixture, so the helpers and the inherited names they use
// are brought into its public part.
class JoinedUnits : public KeyboardTest, public ::testing::WithParamInterface<JoinCase> {
 public:
  // Dereferenced without a test, so the groups must already be registered for the form's context.
  recurring::RecurringGroups& groups() { return *recurring::RegisteredRecurringGroups(form->context()); }
  attachments::ProfessionalAttachments& attachments() { return *attachments::RegisteredAttachments(form->context()); }
  document::LineRecord& line(int i) { return form->document().copy.lines[static_cast<std::size_t>(i)]; }
  // The group is the ID role number and the slot the zero-based row within it.
  const document::RefIdRow& idSlot(int group, int slot) { return *groups().roles().SlotRow(group, slot); }
  void select(int i) { form->paging().SelectServiceLine(i); }
  // The last text shown to the user, or an empty string when there was none; a case can thus also
  // prove that nothing was asked.
  std::string question() { return ui.texts().empty() ? std::string() : ui.texts().back(); }

  using KeyboardTest::c;
  using KeyboardTest::click;
  using KeyboardTest::form;
  using KeyboardTest::keys;
  using KeyboardTest::shown;
  using KeyboardTest::stored;
  using KeyboardTest::ui;
  using KeyboardTest::view;
};

// The steps run in a fixed order: load, prepare, focus, key, check. The focus comes after the
// preparation because that may switch the page or the line. The result of the key press is not
// looked at; check judges the state it leaves.
TEST_P(JoinedUnits, TheKeyReachesTheUnitsRows) {
  const JoinCase& k = GetParam();
  ASSERT_TRUE(openWithLines(2, {{"STATUS", "ERR"}}, k.rows));
  if (k.before) k.before(*this);
  ASSERT_TRUE(keys().ports.focus(k.control)) << k.control;
  press(k.key, k.shift);
  k.check(*this);
}

const JoinCase kCases[] = {
    {"F5OnALineCarriesItsPaperworkNotesReferencesAndRoles",
     {{"BSRECRN", Rn("PWL", 1, 1, {{"RE_PWRTC", "OZ"}, {"RE_NRTVA", "ACN1"}})},
      {"BSRECRN", Rn("NKL", 1, 1, {{"RE_NTTYP", "ADD"}, {"RE_NRTVA", "a note"}})},
      {"BSRECID", Id("MSCL", 1, 1, "REF1", "EW")},
      {"BSRECID", Id("ORDL", 1, 1, "ORD1", "G2")},
      {"BSRECNM", Nm("ORDL", 1, "ORDERER")}},
     [](JoinedUnits& t) { t.view->showPage("tabLineItems"); },
     "ProcCode2", vkF5, ssNone,
     [](JoinedUnits& t) {
       const document::LineRecord& l = t.line(1);
       EXPECT_EQ(l.paperwork[0].reportType, "OZ");
       // A record number above 0 marks a stored row. It is asserted because the next lookups use
       // it as their key.
       ASSERT_GT(l.paperwork[0].recNo, 0);
       // The stored copy must carry the number of its new line, 2, and not the 1 of the row it
       // came from.
       EXPECT_EQ(t.stored("BSRECRN", l.paperwork[0].recNo, "RE_SEQB"), "2");
       EXPECT_EQ(t.stored("BSRECRN", l.paperwork[0].recNo, "RE_NRTVA"), "ACN1");
       ASSERT_GT(l.notes[0].recNo, 0);
       EXPECT_EQ(t.stored("BSRECRN", l.notes[0].recNo, "RE_NRTVA"), "a note");
       ASSERT_GT(l.miscRefIds[0].recNo, 0);
       EXPECT_EQ(t.stored("BSRECID", l.miscRefIds[0].recNo, "ID_ID"), "REF1");
       EXPECT_EQ(t.stored("BSRECID", l.miscRefIds[0].recNo, "ID_SEQB"), "2");
       EXPECT_EQ(t.idSlot(10, 0).id, "ORD1");  // line 2 is current after the copy
       EXPECT_EQ(t.shown("LineOrdProvLastName"), "ORDERER");
       EXPECT_EQ(t.shown("LineMiscRefNo1"), "REF1");
       // Line 1 keeps its own rows.
       EXPECT_EQ(t.line(0).paperwork[0].controlNo, "ACN1");
       EXPECT_NE(t.line(0).paperwork[0].recNo, l.paperwork[0].recNo);
     }},
    {"F5OnAnAttachmentPageTakesTheNearestEarlierLinesPage",
     {{"BSATTACH", Keyed(1)}, {"BSATTACH", Keyed(2)}},
     [](JoinedUnits& t) {
       for (int i : {0, 1}) t.line(i).values.Set("L_ATT_NAR", "1");  // ambulance, per line
       t.line(0).pages[0].Set("A_MILES", "12");
       t.select(0);
       t.select(1);
       ASSERT_EQ(t.line(0).pageFlags[0], "L");
       t.view->showPage("tabAttachAMB");
     },
     "AttAmbMiles", vkF5, ssNone,
     [](JoinedUnits& t) {
       EXPECT_EQ(t.line(1).pages[0].Get("A_MILES"), "12");
       EXPECT_EQ(t.shown("AttAmbMiles"), "12");
       ASSERT_GT(t.line(1).attachRecNo, 0);
       EXPECT_EQ(t.stored("BSATTACH", t.line(1).attachRecNo, "A_MILES"), "12");
     }},
    {"F5InTheFacilityRemovesTheFacilitysIds",
     {{"BSRECID", Id("FACC", 0, 1, "FAC1", "XX")}, {"BSRECID", Id("FACC", 0, 2, "FAC2", "XX")}},
     {},
     "FacilityName", vkF5, ssNone,
     [](JoinedUnits& t) {
       // F5 replaces the facility, so IDs of the former one must not stay behind: both slots are
       // emptied and the role returns to its first row.
       EXPECT_EQ(t.shown("FacilityName"), "PATIENT HOME");
       EXPECT_EQ(t.shown("FacilityID"), "");
       EXPECT_EQ(t.idSlot(3, 0).id, "");
       EXPECT_EQ(t.idSlot(3, 1).recNo, 0);
       EXPECT_EQ(t.groups().roles().ShownRow(3), 0);
     }},
    {"F7DeletesTheShownClaimPaperworkRowAndRenumbers",
     {{"BSRECRN", Rn("PWC", 0, 1, {{"RE_NRTVA", "ACN1"}})},
      {"BSRECRN", Rn("PWC", 0, 2, {{"RE_NRTVA", "ACN2"}})},
      {"BSRECRN", Rn("PWC", 0, 3, {{"RE_NRTVA", "ACN3"}})}},
     [](JoinedUnits& t) {
       // Scrolls the one-row window to the second attachment, so F7 must delete the shown row and
       // not the first.
       t.click("BtnClmPwkDown");
       // Queued before the key is pressed, because the question is asked and answered during the
       // key press.
       t.ui.answerNext(ModalResult::ok);
     },
     "ClmPwkType", vkF7, ssNone,
     [](JoinedUnits& t) {
       // The question counts rows from 1, so the row at index 1 is item 2.
       EXPECT_EQ(t.question(), "Ready to delete claim-level PWK line item 2 on this claim?");
       const auto& rows = t.form->document().copy.claimPaperwork;
       // The third row closes the gap: ACN3 moves from index 2 to 1, its stored sequence becomes
       // 2, and the last slot has no record any more. The window stays on the second row and so
       // shows ACN3.
       EXPECT_EQ(rows[1].controlNo, "ACN3");
       EXPECT_EQ(t.stored("BSRECRN", rows[1].recNo, "RE_SEQC"), "2");
       EXPECT_EQ(rows[2].recNo, 0);
       EXPECT_EQ(t.shown("ClmPwkACN"), "ACN3");
     }},
    {"F7DeletesALineIdRowOfTheCurrentLineWithItsRoleInTheQuestion",
     {{"BSRECID", Id("RNDL", 2, 1, "RND1", "G2")}, {"BSRECID", Id("RNDL", 2, 2, "RND2", "G2")}},
     [](JoinedUnits& t) {
       t.select(1);
       t.ui.answerNext(ModalResult::ok);
     },
     "LineRndProvID", vkF7, ssNone,
     [](JoinedUnits& t) {
       EXPECT_EQ(t.question(),
                 "Ready to delete line-level Rendering Provider ID line item 1 on service line 2 of this claim?");
       // RND2 moves up into the first slot and is renumbered from 2 to 1 in the store.
       EXPECT_EQ(t.idSlot(6, 0).id, "RND2");
       EXPECT_EQ(t.stored("BSRECID", t.idSlot(6, 0).recNo, "ID_SEQC"), "1");
       EXPECT_EQ(t.idSlot(6, 1).recNo, 0);
       EXPECT_EQ(t.shown("LineRndProvID"), "RND2");
     }},
    {"F7CancelledKeepsTheToothStatusRow",
     {{"BSRECRN", Rn("TSC", 0, 1, {{"RE_TSTNM", "11"}})}, {"BSRECRN", Rn("TSC", 0, 2, {{"RE_TSTNM", "12"}})}},
     [](JoinedUnits& t) { t.ui.answerNext(ModalResult::cancel); },
     "ClmToothStatusToothNo2", vkF7, ssNone,
     [](JoinedUnits& t) {
       EXPECT_EQ(t.question(), "Ready to delete Tooth Status (DN2) line item 2 on this claim?");
       // After a refusal both the document and the screen must still hold the row.
       EXPECT_EQ(t.form->document().copy.tooth[1].tooth, "12");
       EXPECT_EQ(t.shown("ClmToothStatusToothNo2"), "12");
     }},
    {"F7OnAnEmptyRowAsksNothing",
     {},
     {},
     "LineMiscRefNo2", vkF7, ssNone,
     [](JoinedUnits& t) { EXPECT_EQ(t.question(), ""); }},
    {"TabFromTheLastPaperworkFieldShowsTheNextRow",
     {{"BSRECRN", Rn("PWC", 0, 1, {{"RE_NRTVA", "ACN1"}})}, {"BSRECRN", Rn("PWC", 0, 2, {{"RE_NRTVA", "ACN2"}})}},
     {},
     "ClmPwkACN", vkTab, ssNone,
     [](JoinedUnits& t) {
       // The window has one row, so the focus goes back to its first control while the top moves
       // from 0 to 1.
       EXPECT_EQ(t.view->activeControl(), "ClmPwkType");
       EXPECT_EQ(t.groups().Find("ClmPwk")->top(), 1);
       EXPECT_EQ(t.shown("ClmPwkACN"), "ACN2");
     }},
    {"TabFromTheLastIdFieldShowsTheRolesNextId",
     {{"BSRECID", Id("REFC", 0, 1, "REF1", "0B")}, {"BSRECID", Id("REFC", 0, 2, "REF2", "1G")}},
     {},
     "RefPhysIDType", vkTab, ssNone,
     [](JoinedUnits& t) {
       EXPECT_EQ(t.view->activeControl(), "RefPhysID");
       // The role has moved from row 0 to row 1 and now shows its second ID.
       EXPECT_EQ(t.groups().roles().ShownRow(1), 1);
       EXPECT_EQ(t.shown("RefPhysID"), "REF2");
     }},
    {"TabInAnEmptyIdRowLeavesTheRole",
     {},
     {},
     "RefPhysID", vkTab, ssNone,
     [](JoinedUnits& t) { EXPECT_EQ(t.view->activeControl(), t.keys().ports.after("RefPhysID", 2)); }},
    {"DownOnTheLastToothRowWithDataPagesTheRows",
     {{"BSRECRN", Rn("TSC", 0, 1, {{"RE_TSTNM", "11"}})},
      {"BSRECRN", Rn("TSC", 0, 2, {{"RE_TSTNM", "12"}})},
      {"BSRECRN", Rn("TSC", 0, 3, {{"RE_TSTNM", "13"}})},
      {"BSRECRN", Rn("TSC", 0, 4, {{"RE_TSTNM", "14"}})}},
     {},
     "ClmToothStatusToothNo3", vkDown, ssNone,
     [](JoinedUnits& t) {
       // Three of the four rows are visible. Down in the last one moves the top to 1, and the
       // third position then shows tooth 14.
       EXPECT_EQ(t.groups().Find("ClmToothStatus")->top(), 1);
       EXPECT_EQ(t.shown("ClmToothStatusToothNo3"), "14");
     }},
    {"DownInTheClaimPaperworkRowPages",
     {{"BSRECRN", Rn("PWC", 0, 1, {{"RE_NRTVA", "ACN1"}})}, {"BSRECRN", Rn("PWC", 0, 2, {{"RE_NRTVA", "ACN2"}})}},
     {},
     "ClmPwkType", vkDown, ssNone,
     [](JoinedUnits& t) {
       EXPECT_EQ(t.groups().Find("ClmPwk")->top(), 1);
       // The label counts from 1 while the top counts from 0.
       EXPECT_EQ(t.shown("lblClmPwk"), "2");
       EXPECT_EQ(t.shown("ClmPwkACN"), "ACN2");
       EXPECT_EQ(t.view->activeControl(), "ClmPwkType");
     }},
    {"UpInTheClaimNoteRowRunsItsUpButton",
     {{"BSRECRN", Rn("NKC", 0, 1, {{"RE_NTTYP", "ADD"}})}, {"BSRECRN", Rn("NKC", 0, 2, {{"RE_NTTYP", "K3"}})}},
     [](JoinedUnits& t) { t.click("BtnClmNoteDown"); },
     "ClmNoteType", vkUp, ssNone,
     [](JoinedUnits& t) {
       EXPECT_EQ(t.groups().Find("ClmNote")->top(), 0);
       EXPECT_EQ(t.shown("ClmNoteType"), "ADD");
     }},
    {"F2OnTheCertificateTypeOpensItsMenu",
     {},
     [](JoinedUnits& t) {
       t.c->settings.Enable1500CmnAttachmentSupport = true;
       t.line(0).values.Set("L_ATT_NAR", "C");  // a certificate on line 1 brings the frame
       t.select(1);
       t.select(0);
       ASSERT_NE(t.attachments().dme, nullptr);
       t.view->showPage("tabLines");
       t.view->showPage("tabAttachCMN");
       // Stands in for the real menu and picks the second entry, so the test needs no user.
       t.keys().ports.popupMenu = [](std::string_view control, const std::vector<std::string>& items) {
         EXPECT_EQ(control, "CmnCertType");
         return items.at(1);
       };
     },
     "CmnCertType", vkF2, ssNone,
     [](JoinedUnits& t) {
       const std::string caption = t.attachments().dme->menu().at(1);
       // The field takes the caption's first word, the part before the first space, and not the
       // whole menu text.
       EXPECT_EQ(t.shown("CmnCertType"), caption.substr(0, caption.find(' ')));
     }},
};

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, JoinedUnits, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace claims::professional::keyboard
