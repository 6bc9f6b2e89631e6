// The ICD check of a changed code against the ICD tables, the
// present-on-admission cleanup, the jumps to the second diagnosis page and
// the scroll-box clicks.
#include "claims/institutional/lookups/diagnosis_handlers.h"

#include <gtest/gtest.h>

#include "claims/institutional/lookups/tests/lookup_fixture.h"

namespace claims::institutional::lookups::testing {
namespace {

class DiagnosisTest : public LookupForm {
 protected:
  void SetUp() override {
    LookupForm::SetUp();
    view->showPage("tabDiagnosis");
    host->hooks.errorFlashing = [this] { return flashing; };
    host->icdVersionRule = [this](const std::string&, const std::string&, platform::delphi::TDateTime) { return rule; };
  }
  // The user enters the field, types the text and tabs on.
  void keyIn(const std::string& control, const std::string& text, const std::string& next) {
    focus(control);
    type(control, text);
    focus(next);
  }
  std::optional<bool> rule;  // true ICD-9
  bool flashing = false;
};

TEST_F(DiagnosisTest, TheCheckOrdersTheTablesByTheDefaultAndTheIndicator) {
  icdTables({"10030", "20011", "1E800"}, {"10030", "1A01", "20011", "1E800"});
  struct Case {
    const char* control;
    const char* indicatorControl;
    const char* indicatorBefore;
    std::optional<bool> rule;
    const char* method;
    const char* code;
    const char* indicator;
    int version;
  } cases[] = {
      {"PDiag", "PDiagVS", "", false, "", "0030", "0", 2},          // in both: the ICD-10 rule
      {"PDiag", "PDiagVS", "", true, "", "0030", "9", 1},           // in both: the ICD-9 rule
      {"PDiag", "PDiagVS", "", true, "", "A01", "0", 2},            // ICD-10 only, whatever the default
      {"PDiag", "PDiagVS", "0", std::nullopt, "", "0030", "0", 2},  // no rule: the field's own version first
      {"PDiag", "PDiagVS", "9", std::nullopt, "", "0030", "9", 1},
      {"PDiag", "PDiagVS", "9", std::nullopt, "0", "0030", "0", 2},  // code method ICD-10
      {"PDiag", "PDiagVS", "0", false, "", "XYZ", "", 0},            // in neither
      {"PProc", "PProcVS", "", false, "", "0011", "0", 2},           // procedures seek the procedure type
      {"AdmitDiag", "AdmitDiagVS", "", false, "", "0011", "", 0},    // a procedure code is no diagnosis
      {"ECode2", "ECodeVS", "", true, "", "E800", " 9", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.control) + " " + k.code);
    rule = k.rule;
    set("PCMethod", k.method);
    set(k.indicatorControl, k.indicatorBefore);
    host->state.lastIcdVersion = 0;
    keyIn(k.control, k.code, "DRG");
    EXPECT_EQ(value(k.indicatorControl), k.indicator);
    EXPECT_EQ(host->state.lastIcdVersion, k.version);
    EXPECT_FALSE(host->state.diagnosisChanged);
    EXPECT_EQ(exits.back(), k.control);
  }
}

TEST_F(DiagnosisTest, AnUnchangedFieldKeepsItsIndicator) {
  icdTables({"10030"}, {"10030"});
  set("ODiag1", "0030");
  set("ODiagVS", "9");
  rule = false;  // the rules say ICD-10 now
  focus("ODiag1");
  focus("ODiag2");
  EXPECT_EQ(value("ODiagVS"), "9");
  EXPECT_EQ(exits, std::vector<std::string>{"ODiag1"});  // the field exit runs all the same
  // A change made by the program does not count as typing.
  focus("ODiag1");
  {
    framework::LoadScope loading(context->load());
    type("ODiag1", "0030");
  }
  focus("ODiag2");
  EXPECT_EQ(value("ODiagVS"), "9");
}

TEST_F(DiagnosisTest, WithoutIcd10SupportAChangedCodeGetsABlankIndicator) {
  icdTables({"10030"}, {"10030"});
  host->settings.icd10Support = false;
  set("ODiagVS", "00");
  keyIn("ODiag2", "0030", "ODiag3");
  EXPECT_EQ(value("ODiagVS"), "0");
  EXPECT_EQ(host->state.lastIcdVersion, 0);
}

TEST_F(DiagnosisTest, ALetterTypedAfterABlankGoesToPositionEight) {
  icdTables({}, {"1A01"});
  struct Case {
    const char* typed;
    const char* after;
  } cases[] = {
      {"A Y", "A      Y"},   {"A0123 N", "A0123  N"},
      {"A1 W", "A1     W"},  {"A01    Y", "A01    Y"},  // eight characters stay
      {"A01Y", "A01Y"},                                 // no blank before the letter
      {"A01 Y", "A01    Y"},
  };
  for (const Case& k : cases) {
    keyIn("ODiag4", k.typed, "ODiag5");
    EXPECT_EQ(value("ODiag4"), k.after) << k.typed;
  }
  EXPECT_EQ(value("ODiagVS"), "   0");  // the check reads the code before the letter
}

TEST_F(DiagnosisTest, AfterTheFormsOwnFieldExitOnlyARewrittenCodeRunsItAgain) {
  icdTables({}, {"1A01"});
  host->hooks.fieldExitRunsFirst = true;
  const char* const cases[][2] = {{"A01 Y", "ODiag4"}, {"A01", ""}};
  for (const auto& k : cases) {
    exits.clear();
    keyIn("ODiag4", k[0], "ODiag5");
    EXPECT_EQ(exits, *k[1] ? std::vector<std::string>{k[1]} : std::vector<std::string>{}) << k[0];
    EXPECT_EQ(value("ODiagVS"), "   0");
  }
}

TEST_F(DiagnosisTest, ForwardOutOfTheLastFirstPageFieldJumpsToTheSecondPage) {
  struct Case {
    const char* from;
    const char* forward;
    const char* tested;
    const char* more;
    const char* target;
    const char* returnTo;
  } cases[] = {
      {"ODiag17", "AdmitDiag", "ODiag17", "ODiag20", "ODiag18", "AdmitDiag"},
      {"ECode3", "DRG", "ECode3", "ECode9", "ECode4", "DRG"},
      {"OProcDate5", "AttPhysLastOrgName", "OProc5", "OProcDate12", "OProc6", "AttPhysLastOrgName"},
  };
  struct Setting {
    bool autoJump, flashing, testedFilled, moreFilled, backwards, jumps;
  } settings[] = {
      {true, false, false, false, false, false}, {true, false, true, false, false, true},
      {false, false, true, false, false, false}, {true, true, true, false, false, false},
      {false, false, false, true, false, true},  // the continuation jumps whatever the setting
      {false, true, false, true, false, true},   {true, false, true, true, true, false},
  };
  for (const Case& k : cases) {
    for (const Setting& s : settings) {
      SCOPED_TRACE(std::string(k.from) + " auto=" + std::to_string(s.autoJump) +
                   " flash=" + std::to_string(s.flashing) + " tested=" + std::to_string(s.testedFilled) +
                   " more=" + std::to_string(s.moreFilled) + " back=" + std::to_string(s.backwards));
      host->settings.autoJumpRelatedFields = s.autoJump;
      flashing = s.flashing;
      set(k.tested, s.testedFilled ? "B1" : "");
      set(k.more, s.moreFilled ? "01/01/2026" : "");
      host->state.returnPlace.reset();
      view->showPage("tabDiagnosis");
      focus(k.from);
      const std::string to = s.backwards ? host->tabNeighbour(k.from, -1) : k.forward;
      focus(to);
      EXPECT_EQ(view->activeControl(), s.jumps ? k.target : to);
      EXPECT_EQ(view->currentPage("PageControl1"), s.jumps ? "tabDiagnosis2" : "tabDiagnosis");
      ASSERT_EQ(host->state.returnPlace.has_value(), s.jumps);
      if (s.jumps) {
        EXPECT_EQ(host->state.returnPlace->page, "tabDiagnosis");
        EXPECT_EQ(host->state.returnPlace->control, k.returnTo);
        EXPECT_TRUE(handlers->codeRows.ReturnToSavedPlace() != s.flashing);
      }
    }
  }
}

// Without the field-exit and change hooks a code field is still stored and
// puts the claim into edit mode, as a field without handlers of its own.
TEST_F(DiagnosisTest, WithoutHooksTheExitStoresAndTheChangeStartsTheEdit) {
  icdTables({}, {"1A01"});
  host->hooks.fieldExit = nullptr;
  host->hooks.changed = nullptr;
  struct Case {
    bool readOnly, loading;
    int editModes;
    bool stored;
  } cases[] = {{false, false, 2, true}, {true, false, 0, false}, {false, true, 1, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.readOnly) + std::to_string(k.loading));
    context->readOnly = k.readOnly;
    focus("PDiag");
    editModes = 0;
    stored.clear();
    {
      std::optional<framework::LoadScope> loading;
      if (k.loading) loading.emplace(context->load());
      type("PDiag", "A01");
    }
    focus("AdmitDiag");
    EXPECT_EQ(editModes, k.editModes);  // the typed change, then the exit's store
    EXPECT_EQ(std::count(stored.begin(), stored.end(), "PDiag"), k.stored ? 1 : 0);
  }
}

TEST_F(DiagnosisTest, ScrollBoxClicksHideTheFirstVisibleList) {
  view->setVisible("AttPhysIDList", false);
  context->handlers.Run("ScrollBoxDiagnosis", framework::ControlEvent::Click);
  EXPECT_FALSE(view->visible("OperPhysIDList"));
  EXPECT_TRUE(view->visible("OtherPhysIDList"));
  context->handlers.Run("ScrollBoxDiagnosis", framework::ControlEvent::Click);
  EXPECT_FALSE(view->visible("OtherPhysIDList"));
}

}  // namespace
}  // namespace claims::institutional::lookups::testing
