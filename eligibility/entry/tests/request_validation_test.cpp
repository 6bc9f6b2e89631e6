// The validation and save of the request form over real tables and a small
// rule table: the form's own checks, field exits, the save's passes and
// the status they leave, Save With Errors, and going to the errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "claims/save/tests/edit_reference_tables.h"
#include "edits/edit_engine.h"
#include "eligibility/entry/inquiry_lines.h"
#include "eligibility/entry/request_validation.h"
#include "eligibility/entry/tests/request_cycle_fixture.h"

namespace eligibility::entry {
namespace {

namespace fw = claims::framework;
using claims::save::testing_support::AddRule;
using testing_support::Kind;
using testing_support::kRequest;

// Each test seeds one request, puts its steps in script and lets show() run them on a form, then
// checks what show() returned and the rows left behind. The edit engine and the settings of
// core::core() outlive a single test, so both are put back around each one.
class Validation : public testing_support::RequestCycle {
 protected:
  // The settings are copied before the two switches are changed, so TearDown restores the earlier
  // values. Both switches go on because the suite runs for both kinds of request.
  void SetUp() override {
    RequestCycle::SetUp();
    edits::ResetEditEngine();
    core::Core& program = core::core();
    saved = program.settings;
    program.settings.EnableUB92Ansi270EligibilitySupport = program.settings.Enable1500Ansi270EligibilitySupport = true;
  }
  // The engine is reset again so that no rules of this test reach the next one, and the base goes
  // last because it takes down what it set up first.
  void TearDown() override {
    edits::ResetEditEngine();
    core::core().settings = saved;
    RequestCycle::TearDown();
  }
  std::string header() const { return kind().HeaderTable; }
  // at(0) throws when the request has no header row, so a lost row fails the test instead of being
  // read out of bounds.
  std::string status() { return headerRows(kRequest, "E_STATUS").at(0); }
  // The texts keep the order of the error list, so comparing the whole vector also shows that no
  // further message was added.
  static std::vector<std::string> messages(RequestForm& f) {
    std::vector<std::string> out;
    const edits::TEditValidationList& list = f.opening().errors;
    for (std::size_t i = 0; i < list.size(); ++i) out.push_back(list[i].Messages);
    return out;
  }
  core::Settings saved;
};

// Follows one fatal error through field exit, a refused save and the forced save. The forced save
// closes the form and counts as saved, but leaves the status ERF, where a save without errors
// leaves CLN.
TEST_P(Validation, ABlankLobIsFatalAtExitAndAtSaveAndSavesOnlyWithFatal) {
  addRequest(kRequest, "UNP");
  script = [](HeadlessRequestForm& f) {
    f.view().showPage("tabSourceReceiver");
    f.view().setFocus("InfoSrcLOB");
    f.view().setValue("InfoSrcLOB", "");
    // Setting the value by hand does not go through type(), so the change is reported to the form
    // separately before the field is left.
    f.ControlEvent("InfoSrcLOB", fw::ControlEvent::Change);
    f.view().setFocus("InfoSrcPrimaryID");  // leaving the field runs its exit
    EXPECT_EQ(f.view().activeControl(), "InfoSrcLOB");  // the focus went back to the error
    EXPECT_EQ(f.view().value("lblErrorMessage"), "Info Source LOB Is Required");
    f.click("BtnSave");
    EXPECT_TRUE(f.IsVisible());
    EXPECT_TRUE(f.view().visible("BtnSaveWithErrors"));
    EXPECT_EQ(f.view().value("BtnSaveWithErrors"), "Sav&e With Fatal");
    EXPECT_TRUE(f.view().visible("BtnErrorList"));
    EXPECT_EQ(f.view().activeControl(), "InfoSrcLOB");  // the first error shown
    f.click("BtnSaveWithErrors");
    EXPECT_FALSE(f.IsVisible());
  };
  EXPECT_TRUE(show(kRequest));
  EXPECT_EQ(status(), "ERF");
  EXPECT_FALSE(ui.calls().empty());
}

// The limits differ by field. A birth date before 1880 is refused for patient and subscriber, a
// future one is refused for the subscriber, while both eligibility dates may lie in the future.
TEST_P(Validation, TheDateChecksOfTheForm) {
  struct Case {
    const char* control;
    const char* date;
    const char* message;  // "" none
  };
  // 07/04/1776 is the one early date accepted: a day later is refused with the 1880 message, so
  // the exemption is for that exact date and not for a range.
  const Case cases[] = {
      {"PatDOB", "07/04/1776", ""},
      {"PatDOB", "07/05/1776", "Patient Birth Date Prior To 1/1/1880 Not Allowed"},
      {"PatDOB", "12/31/1879", "Patient Birth Date Prior To 1/1/1880 Not Allowed"},
      {"SubDOB", "12/31/1879", "Subscriber Birth Date Prior To 1/1/1880 Not Allowed"},
      {"SubDOB", "01/01/2999", "Future Dates Not Allowed"},
      {"PatSubEligDateFrom1", "01/01/2999", ""},
      {"PatSubEligDateFrom1", "01/01/1800", "Dates Prior To 1/1/1880 Not Allowed"},
      {"EligDateFrom1", "01/01/2999", ""},
      {"EligDateFrom1", "01/01/1870", "Dates Prior To 1/1/1880 Not Allowed"},
  };
  addRequest(kRequest, "UNP");
  script = [&](HeadlessRequestForm& f) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.control) + " " + k.date);
      f.type(k.control, k.date);
      const std::vector<std::string> found = messages(f);
      // An empty message means the list must be empty; otherwise it must hold exactly this one
      // text.
      if (*k.message == 0) {
        EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
      } else {
        EXPECT_EQ(found, std::vector<std::string>{k.message});
      }
      f.type(k.control, "");  // the entry goes with the value
    }
    f.hooks().cancel = [] { return true; };
    f.click("BtnClose");
  };
  show(kRequest);
}

// A rule's expression states what must hold: E_PCN<>'BAD' is false for BAD, which adds the
// message, and true for GOOD, which lets the second save through with status CLN.
TEST_P(Validation, AFieldRuleFailsAtExitAndRefusesTheSaveUntilCorrected) {
  AddRule({header(), "E_PCN", 'F', "E_PCN<>'BAD'", "Bad PCN"});
  addRequest(kRequest, "UNP");
  script = [this](HeadlessRequestForm& f) {
    f.type("PatPCN", "BAD");
    EXPECT_EQ(messages(f), std::vector<std::string>{"Bad PCN"});
    EXPECT_EQ(f.view().value("lblErrorMessage"), "Bad PCN");
    f.click("BtnSave");
    EXPECT_TRUE(f.IsVisible());
    // A rule error that is not fatal gives this caption; the fatal checks give "Sav&e With Fatal".
    EXPECT_EQ(f.view().value("BtnSaveWithErrors"), "Save With &Errors");
    EXPECT_TRUE(f.validation().presenter().ErrorFlashRunning());
    f.type("PatPCN", "GOOD");
    f.click("BtnSave");
    EXPECT_FALSE(f.IsVisible());
    (void)this;
  };
  EXPECT_TRUE(show(kRequest));
  EXPECT_EQ(status(), "CLN");
  EXPECT_EQ(headerRows(kRequest, "E_PCN"), std::vector<std::string>{"GOOD"});
}

// With the exit edits off, a bad value passes the exit and is found only at the save. The setting
// is changed on both core::core() and the fixture's c, so neither still asks for exit edits.
TEST_P(Validation, WithoutFieldExitEditsTheExitOnlyStoresAndTheSaveRunsEveryPass) {
  core::core().settings.PerformFieldExitEdits = false;
  c->settings.PerformFieldExitEdits = false;
  AddRule({header(), "E_PCN", 'F', "E_PCN<>'BAD'", "Bad PCN"});
  AddRule({kind().LinesTable, "EL_SVTYPE", 'A', "EL_SVTYPE<>'99'", "Service type 99 not allowed"});
  addRequest(kRequest, "UNP");
  script = [this](HeadlessRequestForm& f) {
    f.type("PatPCN", "BAD");
    EXPECT_TRUE(messages(f).empty());
    // The value is in the stored rows before any save was asked for, so leaving the field writes
    // it even though no rule ran.
    EXPECT_EQ(headerRows(kRequest, "E_PCN"), std::vector<std::string>{"BAD"});
    f.view().showPage("tabEBILines");
    f.type("ServiceType2", "99");
    f.click("BtnSave");
    EXPECT_TRUE(f.IsVisible());
    const std::vector<std::string> found = messages(f);
    // One entry comes from the field rule on the header and one from the rule on the lines table.
    // Entries count from 0, so GoToEntry(1) is the second one, the line's.
    EXPECT_EQ(found.size(), 2u) << ::testing::PrintToString(found);
    // The record entry of line 2 shows on its row.
    EXPECT_EQ(f.validation().GoToEntry(1), "ServiceType2");
    f.hooks().cancel = [] { return true; };
    f.click("BtnClose");
  };
  // Closing without a save makes show() return false.
  EXPECT_FALSE(show(kRequest));
}

// The two added lines bring the request to five, one more than the limit of 4. The error is fatal
// but can still be saved over, and the forced save must keep all five lines.
TEST_P(Validation, TooManyLinesUnderAnEnforcedLimitAreFatalOnEveryRecordEntry) {
  c->settings.MaxUB92EligibilityBenefitRequestLines = c->settings.Max1500EligibilityBenefitRequestLines = 4;
  addRequest(kRequest, "UNP");
  for (const char* line : {"3", "4"})
    addRow(kind().LinesTable, {{"EL_REQNUM", std::to_string(kRequest)}, {"EL_LINE", line}, {"EL_SVTYPE", "30"}});
  script = [](HeadlessRequestForm& f) {
    f.click("BtnSave");
    EXPECT_TRUE(f.IsVisible());
    const std::vector<std::string> found = messages(f);
    // Without this check the loop below would pass on an empty list. A failed ASSERT leaves only
    // the script, not the whole test.
    ASSERT_FALSE(found.empty());
    for (const std::string& m : found) EXPECT_EQ(m, "Eligibility Request Line Count Exceeds Maximum (Max = 4)");
    EXPECT_EQ(f.view().value("BtnSaveWithErrors"), "Sav&e With Fatal");
    f.click("BtnSaveWithErrors");
    EXPECT_FALSE(f.IsVisible());
  };
  EXPECT_TRUE(show(kRequest));
  EXPECT_EQ(status(), "ERF");
  EXPECT_EQ(lineRows(kRequest).size(), 5u);
}

// The errors are made in the reverse of screen order, subscriber first, so landing on the patient
// field shows that position decides and not the time of entry.
TEST_P(Validation, TabGoesToTheErrorsInScreenOrder) {
  AddRule({header(), "E_PCN", 'F', "E_PCN<>'BAD'", "Bad PCN"});
  AddRule({header(), "E_SBLNAME", 'F', "E_SBLNAME<>'BAD'", "Bad subscriber"});
  addRequest(kRequest, "UNP");
  script = [](HeadlessRequestForm& f) {
    f.type("SubLastName", "BAD");
    f.type("PatPCN", "BAD");
    f.click("BtnSave");
    fw::FormView& v = f.view();
    EXPECT_EQ(v.activeControl(), "PatPCN");  // patient before subscriber
    EXPECT_TRUE(f.FormShortCut({fw::vkTab, fw::ssNone}));
    EXPECT_EQ(v.activeControl(), "SubLastName");
    EXPECT_TRUE(f.FormShortCut({fw::vkTab, fw::ssNone}));
    EXPECT_EQ(v.activeControl(), "PatPCN");  // round again
    EXPECT_LT(f.validation().ScreenPosition("PatPCN", 0), f.validation().ScreenPosition("SubLastName", 0));
    // The second argument orders rows within the lines: row 7 still comes before the next group of
    // controls, and row 0 before row 1.
    EXPECT_LT(f.validation().ScreenPosition("ServiceType1", 7), f.validation().ScreenPosition("DiagFacIDType1", 0));
    EXPECT_LT(f.validation().ScreenPosition("ServiceType1", 0), f.validation().ScreenPosition("ServiceType1", 1));
    f.hooks().cancel = [] { return true; };
    f.click("BtnClose");
  };
  show(kRequest);
}

// The expression stops after the equals sign, so it has no result. Such a rule must neither report
// its message nor hold the user in the field.
TEST_P(Validation, ARuleThatCannotBeEvaluatedAddsNothingAndTheFocusMovesOn) {
  AddRule({header(), "E_PCN", 'F', "E_PCN = ", "Never shown"});
  addRequest(kRequest, "UNP");
  // Starts at a value the test does not accept, so a script that never ran cannot pass.
  int result = -1;
  script = [&](HeadlessRequestForm& f) {
    f.view().setFocus("PatPCN");
    f.view().setValue("PatPCN", "X1");
    f.ControlEvent("PatPCN", fw::ControlEvent::Change);
    // The exit itself moves the focus on, from wherever it is.
    f.view().setFocus("PatFirstName");
    result = f.validation().FieldExitProcessing("PatPCN");
    EXPECT_TRUE(messages(f).empty());
    EXPECT_EQ(f.view().activeControl(), "PatLastName");
    f.hooks().cancel = [] { return true; };
    f.click("BtnClose");
  };
  show(kRequest);
  EXPECT_EQ(result, 4);
}

// The typed name must not survive the cancel: the header still reads DOE after ROE was entered and
// the close confirmed.
TEST_P(Validation, TheCancelAsksAndNoKeepsTheFormOpen) {
  addRequest(kRequest, "UNP");
  int asked = 0;
  script = [&](HeadlessRequestForm& f) {
    f.type("PatLastName", "ROE");
    ui.answerNext(platform::ModalResult::no);
    f.click("BtnClose");
    EXPECT_TRUE(f.IsVisible());
    // Counted before the second close, so the 1 expected below covers the first question alone.
    asked = static_cast<int>(ui.texts().size());
    ui.answerNext(platform::ModalResult::yes);
    f.click("BtnClose");
    EXPECT_FALSE(f.IsVisible());
  };
  EXPECT_FALSE(show(kRequest));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(headerRows(kRequest), std::vector<std::string>{"DOE"});
}

// Runs every test once for each kind, and the kind's name becomes the last part of the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, Validation, ::testing::Values(Kind{"Institutional", true}, Kind{"Professional", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eligibility::entry
