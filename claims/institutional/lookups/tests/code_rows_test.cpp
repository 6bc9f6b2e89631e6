// The jumps between the first code rows and the additional rows, the
// return place, and the value amounts keyed with an implied decimal point.
#include "claims/institutional/lookups/code_rows.h"

#include <gtest/gtest.h>

#include "claims/institutional/lookups/lookup_registration.h"
#include "claims/institutional/lookups/tests/lookup_fixture.h"

namespace claims::institutional::lookups::testing {
namespace {

class CodeRows : public LookupForm {
 protected:
  void SetUp() override {
    LookupForm::SetUp();
    view->showPage("tabPatient");
    host->hooks.errorFlashing = [this] { return flashing; };
  }
  CodeRowHandlers& rows() { return handlers->codeRows; }
  std::string page() const { return view->currentPage("PageControl1"); }
  bool flashing = false;
};

TEST_F(CodeRows, TabOutOfTheLastFirstPageRowJumpsOnlyWhenThereIsMoreToKey) {
  struct Case {
    const char* tested;  // the last first-page row's field
    const char* more;    // a field of the additional rows
    const char* from;
    const char* forward;
    const char* target;
    const char* returnTo;
  } cases[] = {
      {"CondCode10", "CondCode13", "CondCode10", "OccCode1", "CondCode11", "OccCode1"},
      {"OccCode8", "OccDate12", "OccDate8", "SpanCode1", "OccCode9", "SpanCode1"},
      {"SpanCode4", "SpanThru7", "SpanThru4", "ValueCode1", "SpanCode5", "ValueCode1"},
      {"ValueCode12", "ValueAmt14", "ValueAmt12", "AdmitType", "ValueCode13", "AdmitType"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.from);
    // Nothing keyed, nothing on the additional page: the focus goes on.
    view->showPage("tabPatient");
    focus(k.from);
    focus(k.forward);
    EXPECT_EQ(view->activeControl(), k.forward);
    EXPECT_EQ(page(), "tabPatient");
    EXPECT_FALSE(host->state.returnPlace);

    for (const char* filled : {k.more, k.tested}) {
      set(k.more, filled == k.more ? "1" : "");
      set(k.tested, filled == k.tested ? "1" : "");
      view->showPage("tabPatient");
      focus(k.from);
      focus(k.forward);
      EXPECT_EQ(view->activeControl(), k.target) << filled;
      EXPECT_EQ(page(), "tabExtPatient2");
      ASSERT_TRUE(host->state.returnPlace);
      EXPECT_EQ(host->state.returnPlace->page, "tabPatient");
      EXPECT_EQ(host->state.returnPlace->control, k.returnTo);
      host->state.returnPlace.reset();
    }
    set(k.tested, "");
  }
}

TEST_F(CodeRows, BackwardsOffOrFlashingNeverJumps) {
  set("CondCode10", "01");
  set("CondCode13", "02");
  struct Case {
    bool autoJump, flashing;
    const char* to;
  } cases[] = {{true, false, "CondCode9"}, {false, false, "OccCode1"}, {true, true, "OccCode1"}};
  for (const Case& k : cases) {
    host->settings.autoJumpRelatedFields = k.autoJump;
    flashing = k.flashing;
    focus("CondCode10");
    focus(k.to);
    EXPECT_EQ(view->activeControl(), k.to);
    EXPECT_EQ(page(), "tabPatient");
    EXPECT_FALSE(host->state.returnPlace);
  }
}

TEST_F(CodeRows, LeavingTheLastAdditionalRowReturnsToTheSavedPlace) {
  set("CondCode13", "02");
  focus("CondCode10");
  focus("OccCode1");
  ASSERT_EQ(view->activeControl(), "CondCode11");
  focus("CondCode16");
  focus("OccCode9");  // Tab out of the last condition code
  EXPECT_EQ(page(), "tabPatient");
  EXPECT_EQ(view->activeControl(), "OccCode1");
  EXPECT_FALSE(host->state.returnPlace);
  EXPECT_FALSE(rows().ReturnToSavedPlace());  // consumed
}

TEST_F(CodeRows, WhileErrorsFlashTheReturnIsDroppedAndTheFocusStays) {
  host->state.returnPlace = LookupState::ReturnPlace{"tabPatient", "", "OccCode1"};
  view->showPage("tabExtPatient2");
  focus("CondCode16");
  flashing = true;
  focus("OccCode9");
  EXPECT_EQ(view->activeControl(), "OccCode9");
  EXPECT_EQ(page(), "tabExtPatient2");
  EXPECT_FALSE(host->state.returnPlace);
}

TEST_F(CodeRows, AReturnControlThatCannotTakeTheFocusIsSkipped) {
  host->state.returnPlace = LookupState::ReturnPlace{"tabPatient", "", "OccCode1"};
  view->setEnabled("OccCode1", false);
  view->showPage("tabExtPatient2");
  focus("SpanThru10");
  focus("ValueCode13");
  EXPECT_EQ(page(), "tabPatient");
  EXPECT_EQ(view->activeControl(), "ValueCode13");  // nothing focusable to go to on the page
  EXPECT_FALSE(host->state.returnPlace);
}

TEST_F(CodeRows, AdditionalRowsHoldDataByType) {
  struct Case {
    const char* control;
    const char* text;
    const char* letter;
    bool holds;
  } cases[] = {
      {"CondCode16", "X", "C", true},   {"CondCode10", "X", "C", false},        {"OccDate9", "01/01/2026", "O", true},
      {"OccCode16", "11", "O", true},   {"SpanFrom5", "01/01/2026", "S", true}, {"SpanThru10", "01/02/2026", "S", true},
      {"SpanCode4", "70", "S", false},  {"ValueAmt13", "0.00", "V", false},     {"ValueAmt16", "12.50", "V", true},
      {"ValueCode13", "A1", "V", true}, {"CondCode11", "X", "Q", false},
  };
  for (const Case& k : cases) {
    set(k.control, k.text);
    EXPECT_EQ(rows().AdditionalCodeRowsHoldData(k.letter), k.holds) << k.control;
    set(k.control, "");
  }
}

TEST_F(CodeRows, ImpliedDecimalAmountsUnderTheListedValueCodes) {
  struct Case {
    const char* code;
    int zeros;  // "0" keys pressed while the amount was still 0
    const char* shown;
    const char* after;
  } cases[] = {
      {"D4", 0, "1234500.00", "12345.00"},    // ten characters ending in two zeros
      {"D4", 0, "123400.00", "123400.00"},    // nine: kept
      {"D4", 2, "12300.00", "123.00"},        // the typed leading zeros count
      {"D4", 0, "1234567.50", "1234567.50"},  // does not end in two zeros
      {"A1", 0, "1234500.00", "1234500.00"},  // a value code not on the list
      {" D4 ", 0, "1234500.00", "12345.00"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.code) + " " + k.shown);
    set("ValueCode3", k.code);
    set("ValueAmt3", "");
    stored.clear();
    focus("ValueAmt3");
    for (int i = 0; i < k.zeros; ++i) rows().ValueAmtKeyPress("ValueAmt3", '0');
    rows().ValueAmtKeyPress("ValueAmt3", '1');
    set("ValueAmt3", k.shown);
    rows().ValueAmtKeyPress("ValueAmt3", '0');  // the amount is no longer 0
    focus("ValueCode4");
    EXPECT_EQ(value("ValueAmt3"), k.after);
    EXPECT_EQ(stored.size(), std::string(k.after) != k.shown ? 1u : 0u);
    EXPECT_EQ(exits.back(), "ValueAmt3");  // the field exit follows the rule
  }
  host->settings.impliedDecimalValueCodes = "|A1|";
  set("ValueCode3", "D4");
  set("ValueAmt3", "1234500.00");
  focus("ValueAmt3");
  focus("ValueCode4");
  EXPECT_EQ(value("ValueAmt3"), "1234500.00");
}

// The form runs its field exit before these handlers: only an amount the
// rule changed is run again.
TEST_F(CodeRows, AfterTheFormsOwnFieldExitOnlyADividedAmountRunsItAgain) {
  // A form whose field exit was attached first: registered again over it.
  form::InstitutionalFormContext other(*doc);
  other.handlers.Attach("ValueAmt3", framework::ControlEvent::Exit, [](std::string_view) {});
  InstitutionalLookupHandlers second(other, table, ui, dialogs);
  RegisterInstitutionalLookups(second);
  EXPECT_TRUE(second.host.hooks.exitsRunBefore.contains("ValueAmt3"));
  EXPECT_FALSE(second.host.hooks.exitsRunBefore.contains("ValueAmt4"));
  host->hooks.exitsRunBefore = second.host.hooks.exitsRunBefore;
  const char* const cases[][2] = {{"1234500.00", "ValueAmt3"}, {"12345.00", ""}};
  for (const auto& k : cases) {
    set("ValueCode3", "D4");
    set("ValueAmt3", k[0]);
    exits.clear();
    focus("ValueAmt3");
    focus("ValueCode4");
    EXPECT_EQ(exits, *k[1] ? std::vector<std::string>{k[1]} : std::vector<std::string>{}) << k[0];
  }
  set("ValueAmt4", "1.00");
  focus("ValueAmt4");
  focus("ValueCode5");
  EXPECT_EQ(exits, std::vector<std::string>{"ValueAmt4"});  // no field exit before this one
}

}  // namespace
}  // namespace claims::institutional::lookups::testing
