/*
 * Exercises the form's buttons and the small actions around them: memo popups, save and close,
 * line paging, phone storage, the audit display and choosing a list entry. Window services are
 * replaced by hooks that record what the form asks for, so the tests compare boxes, counters and
 * values. The form exists only after openClaim, so hooks on it are set after that call. Most tests
 * use open, while those that need other claim fields or a read-only session call openClaim
 * themselves.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "claims/institutional/form/tests/form_fixture.h"
#include "dbaccess/cb_values.h"

namespace claims::institutional::form {
namespace {

using testing_support::FormTest;

constexpr long kClaim = 77;

class SmallButtons : public FormTest {
 protected:
  void open(int lines = 1) {
    addClaim(kClaim, {{"STATUS", "ERR"}});
    for (int l = 1; l <= lines; ++l)
      addRow("BCLINES", {{"CLAIM", std::to_string(kClaim)}, {"LINE", std::to_string(l)}, {"L_REVCD", "0250"}});
    ASSERT_TRUE(openClaim(kClaim));
    // Keeps the last box the form asked for, by control name, so a test can read it back after the
    // click.
    form->window.place = [this](std::string_view c, ControlBox b) { placed[std::string(c)] = b; };
    form->FormActivate();
  }
  std::map<std::string, ControlBox> placed;
};

TEST_F(SmallButtons, FormLocatorMemosOpenBelowTheirButtonFl38ToTheLeft) {
  open();
  form->window.cellWidth = 7;
  form->window.cellHeight = 13;
  struct Case {
    const char* button;
    const char* memo;
    int widthChars, lines;
    bool left;
  };
  for (const Case k : {Case{"BtnFL1", "FLMemo1", 25, 4, false}, Case{"BtnFL2", "FLMemo2", 30, 4, false},
                       Case{"BtnFL38", "FLMemo38", 40, 5, true}}) {
    SCOPED_TRACE(k.button);
    EXPECT_FALSE(view->visible(k.memo));
    form->ButtonClick(k.button);
    const ControlBox b = form->window.box(k.button);
    const ControlBox m = placed.at(k.memo);
    // FLMemo38 is 40 * 8 = 320 wide. With a centre at 500 it would start at 180; with a centre at
    // 250 it would start at -70 and is held at 0.
    const int centre = b.left + b.width / 2;
    EXPECT_EQ(m.width, k.widthChars * 8);
    EXPECT_EQ(m.height, std::max(k.lines * 15 + 2, form->window.box("LOB").height));
    EXPECT_EQ(m.top, b.top + b.height + 2);
    // FL 38 ends at the centre, unless that would put it past the form's left edge.
    EXPECT_EQ(m.left, k.left ? std::max(0, centre - m.width) : centre);
    EXPECT_TRUE(view->visible(k.memo));
    EXPECT_EQ(view->activeControl(), k.memo);
  }
}

TEST_F(SmallButtons, LeavingAMemoHidesItUnlessItsFieldReportedAnError) {
  open();
  for (bool error : {false, true}) {
    SCOPED_TRACE(error);
    // Clicked again in each round, because leaving the memo without an error has hidden it.
    form->ButtonClick("BtnFL2");
    // Entries left from opening the claim or from the round before would otherwise decide whether
    // the memo stays.
    edits::ClearEditValidationList(form->errorList());
    if (error)
      // A save pass's entry: the field's own exit replaces only its field-level one.
      edits::SetEditValidationEntry(form->errorList(), form->context().errors->Ref("FLMemo2"), 1, "C_FL2", 2, false,
                                    false, "FL 2 is wrong", "", 0, 0, 0);
    form->FormLocatorMemoOnExit("FLMemo2");
    EXPECT_EQ(view->visible("FLMemo2"), error);
  }
}

TEST_F(SmallButtons, SaveDoesNothingWhenTheFieldBeingLeftKeepsTheFocus) {
  open();
  int saves = 0;
  form->context().hooks.save = [&](const SaveRequest&) {
    ++saves;
    return true;
  };
  // A forced lookup: the exit puts the focus back on its field.
  view->setHandlers("PayerID1", nullptr, [this] { view->setFocus("PayerID1"); });
  view->showPage("tabPayer");
  ASSERT_TRUE(view->setFocus("PayerID1"));
  // Saving first makes the current field exit. That exit takes the focus back, so the click must
  // end before the hook and the close request.
  form->BtnSaveClick();
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(closes, 0);
  // With the handler gone the focus can leave, and the same click now saves once, marks the
  // session saved, asks for the close and ends edit mode.
  view->setHandlers("PayerID1", nullptr, nullptr);
  form->BtnSaveClick();
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(session.Saved);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(form->editing());
}

TEST_F(SmallButtons, SaveAndCloseWaitWhileTheFormLoads) {
  open();
  int saves = 0;
  form->context().hooks.save = [&](const SaveRequest&) { return ++saves > 0; };
  // The scope lives to the end of the test, so both clicks happen while the load guard is held.
  framework::LoadScope loading(form->document().guards.load);
  form->BtnSaveClick();
  form->BtnCloseClick();
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(closes, 0);
}

TEST_F(SmallButtons, LinePagingClampsToTheTopAndToTheLineLimit) {
  open(30);
  // With 23 lines allowed and eight shown, the first line can go no further than 15. Page Down
  // from 12 would give 20 and stops at 15, and Page Up from 4 stops at 0. The claim has 30 filled
  // lines, so the limit sets the bound and not the data.
  form->document().copy.lines.setLimit(23);
  struct Case {
    int from;
    const char* button;
    int to;
  };
  const Case cases[] = {{4, "BtnLinesPageUp", 0}, {0, "BtnLinesPageUp", 0},   {0, "BtnLinesUp", 0},
                        {3, "BtnLinesUp", 2},     {0, "BtnLinesDown", 1},     {0, "BtnLinesPageDown", 8},
                        {12, "BtnLinesPageDown", 15}, {15, "BtnLinesDown", 15}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.button) + " from " + std::to_string(k.from));
    form->document().copy.lines.show(*view, form->document().guards.load, k.from);
    form->ButtonClick(k.button);
    EXPECT_EQ(form->document().copy.lines.top(), k.to);
    // The labels count from 1: with the first line at 15 they run from 16 to 23.
    EXPECT_EQ(view->value("lblLine1"), std::to_string(k.to + 1));
    EXPECT_EQ(view->value("lblLine8"), std::to_string(k.to + 8));
  }
}

TEST_F(SmallButtons, PagingKeepsTheFocusOnTheLineFieldAndMakesItsLineCurrent) {
  open(30);
  form->document().copy.lines.setLimit(30);
  view->showPage("tabLines");
  ASSERT_TRUE(view->setFocus("Units3"));
  // This test does not bind the handlers to the view, so the exit that a real click on the button
  // would cause is called by hand.
  form->ControlExit("Units3");
  form->ButtonClick("BtnLinesPageDown");
  // Units3 is the third row, offset 2; after paging, the first line is 8, so the current line is
  // index 10.
  EXPECT_EQ(form->document().copy.currentLine, 8 + 2);
  EXPECT_EQ(view->activeControl(), "Units3");
}

TEST_F(SmallButtons, AKeyedPhoneIsStoredAsItsDigits) {
  open();
  for (const char* keyed : {"(555) 123-4567", "555 123 4567", "5551234567"}) {
    SCOPED_TRACE(keyed);
    view->setValue("PatPhone", keyed);
    std::string problem;
    ASSERT_TRUE(form->StoreHeaderControls(&problem)) << problem;
    // Read back from the header record itself, so the check covers the stored field and not the
    // text in the control.
    EXPECT_EQ(stored("BCCLAIM", headerTable.RecNo(), "C_PATPHONE"), "5551234567");
  }
}

TEST_F(SmallButtons, AuditShowsTheClerkAndTheTwoDates) {
  addClaim(kClaim, {{"STATUS", "CLN"}, {"CLERK", "MARY"}, {"DT_ENTERED", "20260105"}, {"DT_UPDATED", "20260210"}});
  ASSERT_TRUE(openClaim(kClaim));
  std::string user;
  double added = 0, changed = 0;
  form->window.showAudit = [&](const std::string& u, double a, double c) {
    user = u, added = a, changed = c;
  };
  form->ButtonClick("BtnAudit");
  EXPECT_EQ(user, "MARY");
  // The hook receives the dates as doubles; comparing their display text keeps the test free of
  // the numeric date form.
  EXPECT_EQ(dbaccess::DateToDisplay(added), "01/05/2026");
  EXPECT_EQ(dbaccess::DateToDisplay(changed), "02/10/2026");
}

TEST_F(SmallButtons, AChosenListEntryWritesItsCodeAndMovesOnExceptFromKeyFields) {
  struct Case {
    const char* control;
    bool readOnly;
    const char* value;
    bool movesOn;
  };
  // PatStat moves on after the choice, while the other editable controls listed keep the user
  // where he is. The read-only row expects no value, yet still one exit and a move.
  const Case cases[] = {{"LOB", false, "MCA", false},       {"TOB", false, "MCA", false},
                        {"PatStat", false, "MCA", true},    {"PayerID2", false, "MCA", false},
                        {"Provider1", false, "MCA", false}, {"AttPhysID", false, "MCA", false},
                        {"PatStat", true, "", true}};
  long n = kClaim;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.control) + (k.readOnly ? " read-only" : ""));
    // The previous case's session, header table and form are closed in this order before the next
    // claim is added.
    if (form) form->UnInitializeForm(session, false);
    if (headerTable.IsOpen()) headerTable.Close();
    form.reset();
    // The data folder is kept between cases, so each one takes a new claim number, from 78 to 84.
    addClaim(++n, {{"STATUS", "ERR"}});
    ASSERT_TRUE(openClaim(n, k.readOnly));
    std::vector<std::string> exits;
    // Records the exits that the choice triggers; exactly one is expected in every case, read-only
    // included.
    form->context().handlers.Attach(k.control, framework::ControlEvent::Exit,
                                    [&](std::string_view c) { exits.emplace_back(c); });
    // Only the code in front of the description may reach the control.
    form->LookupEntryChosen(k.control, "MCA MEDICARE PART A");
    EXPECT_EQ(view->value(k.control), k.value);
    EXPECT_EQ(exits, std::vector<std::string>{k.control});
    EXPECT_EQ(!view->postedKeys().empty(), k.movesOn);
  }
}

}  // namespace
}  // namespace claims::institutional::form
