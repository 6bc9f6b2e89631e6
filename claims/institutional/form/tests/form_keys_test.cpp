/*
 * Sends keys to FormKeyDown on a claim opened for edit and checks what the form does with them:
 * the return value, the focus, the shown page, the first visible line and the keys posted in
 * answer. Cases run from tables, and each one calls restart and then open, so no focus, page or
 * posted key carries over. The headless view records posted keys without delivering them, which is
 * why a posted Tab leaves the focus where it was and the Escape test sends the Tab and the enter
 * event by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "claims/institutional/form/tests/form_fixture.h"

namespace claims::institutional::form {
namespace {

using core::testing::FieldValues;
using framework::FormKey;
using testing_support::FormTest;

constexpr long kClaim = 77;

class FormKeys : public FormTest {
 protected:
  // A claim of `lines` filled lines, opened for edit.
  void open(int lines) {
    addClaim(kClaim, {{"STATUS", "ERR"}, {"C_LOB", "MCR"}});
    for (int l = 1; l <= lines; ++l)
      addRow("BCLINES", {{"CLAIM", std::to_string(kClaim)}, {"LINE", std::to_string(l)}, {"L_REVCD", "0250"},
                         {"L_UNITS", "1"}});
    ASSERT_TRUE(openClaim(kClaim));
    // With eight rows shown, a limit of 40 allows a first line as far down as 32, so in these
    // cases the limit never stops a scroll.
    form->document().copy.lines.setLimit(40);
    form->FormActivate();
  }
  int top() { return form->document().copy.lines.top(); }
  // A fresh data folder and form for the next case.
  void restart() {
    // The session is ended and the form dropped here, so the TearDown below finds no form and does
    // not uninitialize it a second time.
    if (form) form->UnInitializeForm(session, false);
    if (headerTable.IsOpen()) headerTable.Close();
    form.reset();
    TearDown();
    SetUp();
  }
};

TEST_F(FormKeys, KeyTable) {
  struct Case {
    const char* name;
    int lines;
    const char* page;   // shown first
    const char* focus;  // focused first
    FormKey key;
    bool consumed;
    const char* focusAfter;
    const char* pageAfter;  // the main page, or the sub-page of the page control named by subControl
    const char* subControl;
    int topAfter;
    bool postsTab;
    // Left out in the cases that start at the top; the one scrolled case starts at 4.
    int topBefore = 0;  // the first line shown before the key
  };
  using namespace framework;
  const Case cases[] = {
      {"Down to the row below", 3, "tabLines", "Units1", {vkDown, ssNone}, true, "Units2", "tabLines", "", 0, false},
      {"Up to the row above", 3, "tabLines", "Units2", {vkUp, ssNone}, true, "Units1", "tabLines", "", 0, false},
      {"Down in the last filled row scrolls", 9, "tabLines", "Units8", {vkDown, ssNone}, true, "Units8", "tabLines", "",
       1, false},
      {"Down in the last empty row goes below", 2, "tabLines", "Units8", {vkDown, ssNone}, true, "TotalNonCovChgs",
       "tabLines", "", 0, false},
      {"Up in the first row below hidden lines scrolls up", 12, "tabLines", "Units1", {vkUp, ssNone}, true, "Units1",
       "tabLines", "", 3, false, 4},
      {"Up in the first row at the top stays", 3, "tabLines", "Units1", {vkUp, ssNone}, true, "Units1", "tabLines", "",
       0, false},
      {"Down in a reference-ID list is consumed", 1, "tabDiagnosis", "AttPhysIDList", {vkDown, ssNone}, true,
       "AttPhysIDList", "tabDiagnosis", "", 0, false},
      {"Up on a button is consumed", 1, "tabLines", "BtnLinesDown", {vkUp, ssNone}, true, "BtnLinesDown", "tabLines",
       "", 0, false},
      {"Enter moves on as Tab", 1, "tabPatient", "PCN", {vkReturn, ssNone}, true, "PCN", "tabPatient", "", 0, true},
      {"Enter in a memo is its line break", 1, "tabDiagnosis", "FLMemo84", {vkReturn, ssNone}, false,
       "FLMemo84", "tabDiagnosis", "", 0, false},
      {"Escape in a memo moves on", 1, "tabDiagnosis", "FLMemo84", {vkEscape, ssNone}, true, "FLMemo84",
       "tabDiagnosis", "", 0, true},
      {"Escape elsewhere only stops the flashing", 1, "tabPatient", "PCN", {vkEscape, ssNone}, true, "PCN",
       "tabPatient", "", 0, false},
      {"Page Down: next page and its first field", 1, "tabPatient", "PCN", {vkNext, ssNone}, true, "Revcd1",
       "tabLines", "", 0, false},
      {"Page Up on the first page: the next field", 1, "tabPatient", "PCN", {vkPrior, ssNone}, true, "TOB", "tabPatient", "", 0,
       false},
      {"Shift+Page Down: the next line sub-page", 1, "tabLines", "Revcd1", {vkNext, ssShift}, true, "Revcd1",
       "tabLineDetailExt", "PageControlLines", 0, false},
      {"Shift+Page Down skips the hidden COB sub-page", 1, "tabLineDetailExt2", "LinePwkType1", {vkNext, ssShift},
       true, "LinePwkType1", "tabLineDetailExt2", "PageControlLines", 0, false},
      {"Shift+Page Up on the extended payer", 1, "tabPayerExtSecondary", "ExtPayerAddr12", {vkPrior, ssShift}, true,
       "ExtPayerAddr12", "tabPayerExtPrimary", "PageControlExtPayer", 0, false},
      {"Shift+Page Down on another page: main pages", 1, "tabPatient", "PCN", {vkNext, ssShift}, true, "PCN",
       "tabLines", "", 0, false},
      {"Alt+Page Down pages the lines", 12, "tabLines", "Revcd1", {vkNext, ssAlt}, true, "BtnLinesPageDown",
       "tabLines", "", 8, false},
      {"Alt+Page Down off the lines does nothing", 12, "tabPatient", "PCN", {vkNext, ssAlt}, true, "PCN",
       "tabPatient", "", 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    restart();
    open(k.lines);
    // Page, scroll position and focus are put in place in this order before the key goes out, and
    // the focus must be accepted or the case proves nothing.
    view->showPage(k.page);
    form->document().copy.lines.show(*view, form->document().guards.load, k.topBefore);
    ASSERT_TRUE(view->setFocus(k.focus));
    EXPECT_EQ(form->FormKeyDown(k.key), k.consumed);
    EXPECT_EQ(view->activeControl(), k.focusAfter);
    // An empty subControl selects the main page control; otherwise the named inner page control is
    // compared.
    EXPECT_EQ(view->currentPage(*k.subControl ? k.subControl : "PageControl1"), k.pageAfter);
    EXPECT_EQ(top(), k.topAfter);
    // Only the last posted key counts, and the empty test has to come first because back() needs
    // an element.
    const bool tab = !view->postedKeys().empty() && view->postedKeys().back() == FormKey{vkTab, ssNone};
    EXPECT_EQ(tab, k.postsTab);
  }
}

// Escape leaves a memo with a Tab; a list box that Tab lands on is passed
// with one more, and only after that Escape.
TEST_F(FormKeys, EscapeFromAMemoMovesPastAListBox) {
  struct Case {
    const char* name;
    bool escape;
    const char* lands;
    int tabs;
  };
  // Two Tabs are the one Escape posts plus the one that passes the list box. On an edit only the
  // first remains, and without Escape nothing is posted at all.
  const Case cases[] = {{"on a list box", true, "AttPhysIDList", 2},
                        {"on an edit", true, "AttPhysMiddleName", 1},
                        {"a list box entered without Escape", false, "AttPhysIDList", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    restart();
    open(1);
    view->showPage("tabDiagnosis");
    ASSERT_TRUE(view->setFocus("FLMemo84"));
    // The third case skips the Escape but still gets the Tab and the enter event, which shows that
    // landing on a list box is not enough by itself.
    if (k.escape) {
      EXPECT_TRUE(form->FormKeyDown({framework::vkEscape, framework::ssNone}));
    }
    // The posted Tab passes the key preview, then the focus arrives.
    form->FormKeyDown({framework::vkTab, framework::ssNone});
    form->ControlEnter(k.lands);
    int tabs = 0;
    for (const FormKey& posted : view->postedKeys()) {
      if (posted == FormKey{framework::vkTab, framework::ssNone}) ++tabs;
    }
    EXPECT_EQ(tabs, k.tabs);
    // The form must have forgotten the Escape by now. The check below counts all posted keys, not
    // just Tabs, so another key of any kind would fail it.
    form->ControlEnter("AttPhysIDList");  // a later visit is a visit
    EXPECT_EQ(static_cast<int>(view->postedKeys().size()), k.tabs);
  }
}

TEST_F(FormKeys, EnterOnSaveSavesOnlyWhenTheSettingSaysSo) {
  for (bool setting : {true, false}) {
    SCOPED_TRACE(setting);
    restart();
    // Set before open, so it is already in place when the form is made.
    c->settings.EnterKeySavesClaim = setting;
    open(1);
    int saves = 0;
    // The hook can be set only after open has made the form. It counts the call and returns false,
    // so the test depends only on whether Enter reached the save.
    form->context().hooks.save = [&](const SaveRequest&) {
      ++saves;
      return false;
    };
    ASSERT_TRUE(view->setFocus("BtnSave"));
    form->FormKeyDown({framework::vkReturn, framework::ssNone});
    EXPECT_EQ(saves, setting ? 1 : 0);
  }
}

}  // namespace
}  // namespace claims::institutional::form
