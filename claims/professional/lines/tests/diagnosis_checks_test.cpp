/*
 * Drives the diagnosis controls through a test view and checks the version indicators, the lookups
 * made and the focus jumps. The fixture wires focus changes to the registered Enter and Exit
 * handlers, so moving focus is what starts the checks. DiagVS holds one character per diagnosis by
 * position, 9 for ICD-9 and 0 for ICD-10, and the fake code file records each lookup as version
 * and code.
 */
#include "claims/professional/lines/diagnosis_checks.h"

#include "claims/professional/lines/tests/entry_fixture.h"
#include "platform/delphi/date_time.h"

namespace claims::professional::lines {
namespace {

using platform::delphi::EncodeDate;
using testing_support::EntryTest;

class DiagnosisChecksTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    ASSERT_TRUE(open("N", {}));
    checks = std::make_unique<DiagnosisChecks>(*ports);
    checks->Register(context->handlers);
    for (int d = 1; d <= 12; ++d) {
      const std::string c = "DiagCode" + std::to_string(d);
      view->setHandlers(c, [this, c] { context->handlers.Run(c, framework::ControlEvent::Enter); },
                        [this, c] { context->handlers.Run(c, framework::ControlEvent::Exit); });
    }
    view->setValue("LOB", "MCR");
    // Version 1 is ICD-9 and 2 is ICD-10. Code 2500 is in both sets, 4019 only in the first and
    // E119 only in the second, so the indicator shows which set was searched first.
    files.icd = {{1, "2500"}, {2, "2500"}, {1, "4019"}, {2, "E119"}};
  }
  // Focus, type, leave towards ServDateFrom1.
  void key(int diagnosis, const std::string& code) {
    const std::string c = "DiagCode" + std::to_string(diagnosis);
    view->setFocus(c);
    view->setValue(c, code);
    // The view's handlers cover only focus, so the change is reported by hand, before the exit
    // that depends on it.
    checks->DiagChange(c);
    view->setFocus("ServDateFrom1");
  }
  std::unique_ptr<DiagnosisChecks> checks;
  common::TIcdVersionControlList rules;
};

TEST_F(DiagnosisChecksTest, TheIndicatorSaysWhichCodeSetHeldTheCode) {
  struct Case {
    const char* name;
    const char* servFrom;
    bool ruleIcd9;  // a rule for MCR / P1 from 2015-01-01 to 2015-12-31
    const char* code;
    const char* indicator;
  };
  const Case cases[] = {
      {"2016 without a rule, in both sets", "20160301", false, "2500", "0"},
      {"2016 without a rule, ICD-9 only", "20160301", false, "4019", "9"},
      {"2016 without a rule, nowhere", "20160301", false, "ZZZZ", ""},
      {"the day before the cut-over with an ICD-9 rule", "20150930", true, "2500", "9"},
      {"no rule before the cut-over, nothing found before", "20150930", false, "2500", "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rules = {};
    if (c.ruleIcd9) rules.Add({"MCR", "P1", EncodeDate(2015, 1, 1), EncodeDate(2015, 12, 31), false, true});
    ports->icdRules = &rules;
    headerFields = {{"C_SERVFROM", c.servFrom}, {"C_PAYER_I", "P1"}};
    // The last found version steers later lookups, so it is reset to keep one case from deciding
    // the next.
    ports->state.lastFoundIcdVersion = 0;
    view->setValue("DiagVS", "");
    key(1, c.code);
    EXPECT_EQ(shown("DiagVS"), c.indicator);
  }
}

TEST_F(DiagnosisChecksTest, WithoutARuleBeforeTheCutOverTheLastFoundVersionGoesFirst) {
  headerFields = {{"C_SERVFROM", "20150601"}};
  key(1, "E119");  // ICD-9 first (nothing decided), then ICD-10
  EXPECT_EQ(files.icdAsks, (std::vector<std::string>{"1:E119", "2:E119"}));
  EXPECT_EQ(shown("DiagVS"), "0");
  files.icdAsks.clear();
  // Code 2500 is in both sets, but the first key ended in ICD-10. That set is now asked first and
  // answers, so ICD-9 is not asked at all.
  key(2, "2500");
  EXPECT_EQ(files.icdAsks, (std::vector<std::string>{"2:2500"}));
  EXPECT_EQ(shown("DiagVS"), "00");
}

TEST_F(DiagnosisChecksTest, ClearingADiagnosisBlanksItsIndicator) {
  view->setValue("DiagVS", "990");
  view->setValue("DiagCode3", "E119");
  key(3, "");
  // Blanking position 3 of "990" leaves a trailing blank, which is dropped.
  EXPECT_EQ(shown("DiagVS"), "99");
  EXPECT_TRUE(files.icdAsks.empty());
  EXPECT_EQ(exits, std::vector<std::string>{"DiagCode3"});
}

TEST_F(DiagnosisChecksTest, SupportOffBlanksTheIndicatorWithoutALookup) {
  settings.EnableIcd10CodeSupport = false;
  view->setValue("DiagVS", "99");
  key(2, "2500");
  EXPECT_TRUE(files.icdAsks.empty());
  EXPECT_EQ(shown("DiagVS"), "9");
  EXPECT_EQ(checks->DecideClaimIcdVersion(), kIcd9);
}

TEST_F(DiagnosisChecksTest, LeavingWithoutTypingChangesNoIndicatorButValidates) {
  view->setValue("DiagVS", "9");
  view->setValue("DiagCode1", "E119");
  // No DiagChange call here, in contrast to key: the exit alone must keep the indicator, even
  // though E119 would be found as ICD-10.
  view->setFocus("DiagCode1");
  view->setFocus("ServDateFrom1");
  EXPECT_TRUE(files.icdAsks.empty());
  EXPECT_EQ(shown("DiagVS"), "9");
  EXPECT_EQ(exits, (std::vector<std::string>{"DiagCode1"}));
}

TEST_F(DiagnosisChecksTest, SettingAnIndicatorPadsAndTrims) {
  struct Case {
    const char* before;
    const char* field;
    const char* value;
    const char* after;
  };
  // Setting position 5 of "9" pads positions 2 to 4 with blanks. Clearing position 1 of "90" keeps
  // the leading blank, or the 0 would slide to the first diagnosis. Of a longer value such as "09"
  // only the first character counts.
  const Case cases[] = {
      {"990", "C_DIAG3", "", "99"},  {"9", "C_DIAG5", "0", "9   0"}, {"", "C_DIAG1", "9", "9"},
      {"9 0", "C_DIAG12", "", "9 0"}, {"90", "C_DIAG1", "", " 0"},   {"9", "C_DIAG2", "09", "90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " " + c.field);
    view->setValue("DiagVS", c.before);
    checks->SetDiagVersionIndicator(c.field, c.value);
    EXPECT_EQ(shown("DiagVS"), c.after);
  }
  view->setValue("DiagVS", "9 0");
  EXPECT_EQ(checks->GetDiagVersionIndicator("C_DIAG1"), "9");
  // A blank inside the text and a position beyond its end both read as an empty indicator.
  EXPECT_EQ(checks->GetDiagVersionIndicator("C_DIAG2"), "");
  EXPECT_EQ(checks->GetDiagVersionIndicator("C_DIAG3"), "0");
  EXPECT_EQ(checks->GetDiagVersionIndicator("C_DIAG11"), "");
}

TEST_F(DiagnosisChecksTest, TheDateComesFromTheFirstLineWhenTheHeaderHasNone) {
  // Rules for ICD-9 through 2015 and nothing later: the line's date decides.
  rules.Add({"MCR", "", EncodeDate(2015, 1, 1), EncodeDate(2015, 12, 31), false, true});
  ports->icdRules = &rules;
  ASSERT_TRUE(doc->StoreControlToRow("ServDateFrom1", "L_FROM(1)", "06/01/2015", true));
  EXPECT_EQ(checks->DecideClaimIcdVersion(), kIcd9);
  // The new date lies after the rule's last day, so the rule no longer applies and the answer
  // turns to ICD-10.
  ASSERT_TRUE(doc->StoreControlToRow("ServDateFrom1", "L_FROM(1)", "06/01/2016", true));
  EXPECT_EQ(checks->DecideClaimIcdVersion(), kIcd10);
}

TEST_F(DiagnosisChecksTest, DiagnosisEightJumpsToNineAndTwelveReturns) {
  int returns = 0;
  std::string saved;
  ports->saveReturnTabStop = [&](std::string_view page, std::string_view sub, std::string_view control) {
    saved = std::string(page) + "/" + std::string(sub) + "/" + std::string(control);
  };
  ports->returnFromAutoJump = [&] { ++returns; };
  struct Case {
    const char* name;
    const char* diag8;
    const char* diag10;
    bool autoJump;
    bool jumps;
  };
  // The jump needs the setting plus something in 8 or in a later diagnosis; 10 alone is enough,
  // even with 8 empty.
  const Case cases[] = {
      {"empty with 9-12 empty", "", "", true, false},
      {"filled", "E119", "", true, true},
      {"empty with 10 filled", "", "4019", true, true},
      {"filled, jump off", "E119", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.Claim1500AutoJumpRelatedFields = c.autoJump;
    saved.clear();
    view->showPage("tabLines");
    view->setValue("DiagCode10", c.diag10);
    view->setFocus("DiagCode8");
    view->setValue("DiagCode8", c.diag8);
    view->setFocus("ServDateFrom1");  // the next tab stop
    EXPECT_EQ(view->activeControl(), c.jumps ? "DiagCode9" : "ServDateFrom1");
    EXPECT_EQ(view->currentPage("PageControl1"), c.jumps ? "tabExtPatient2" : "tabLines");
    // The saved stop is the control focus was heading for, so the return can resume there and not
    // at diagnosis 8.
    EXPECT_EQ(saved, c.jumps ? "tabLines/tabLineDetail/ServDateFrom1" : "");
    EXPECT_FALSE(guards.switchingPage);
  }
  // Leaving 8 by a click elsewhere is no Tab forward: no jump.
  view->showPage("tabLines");
  view->setValue("DiagCode8", "E119");
  view->setFocus("DiagCode8");
  view->setFocus("ServDateFrom2");
  EXPECT_EQ(view->activeControl(), "ServDateFrom2");

  view->showPage("tabExtPatient2");
  view->setFocus("DiagCode12");
  view->setFocus("DiagCode11");
  // Leaving 12 backwards to 11 triggers the return as well. The count of one also shows that none
  // of the exits from 8 did.
  EXPECT_EQ(returns, 1);
}

}  // namespace
}  // namespace claims::professional::lines
