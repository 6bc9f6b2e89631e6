// The inquiry lines over the real lines table: the buffer, the view, the
// row exits, deletes, the line commands and the limit, as the edge cases of
// the lines say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/test_support.h"
#include "eligibility/entry/inquiry_lines.h"
#include "eligibility/entry/tests/request_cycle_fixture.h"

namespace eligibility::entry {
namespace {

namespace fw = claims::framework;
using testing_support::Kind;
using testing_support::kRequest;

// Tests of the line buffer and its four-row view. Each test stores lines, sets a script that acts
// as the user while the form is open, then calls show, which runs the script and returns once the
// opening is settled. Checks inside the script see the view and the rows during editing; checks
// after show see what the save or the cancel left behind.
class Lines : public testing_support::RequestCycle {
 protected:
  // Request n with lines of these numbers, each with a service type.
  void addLines(long n, const std::vector<int>& numbers, const char* status = "UNP") {
    // The default status "UNP" opens the form in edit mode, so a script can save without typing
    // first. Pass "CLN" for an opening that starts unedited and closes without a question.
    addRow(kind().HeaderTable, {{"E_REQNUM", std::to_string(n)}, {"E_LOCATION", "EL"}, {"E_STATUS", status},
                                {"E_DTADD", "20260301"}, {"E_LOB", "MCD"}});
    for (int line : numbers)
      addRow(kind().LinesTable, {{"EL_REQNUM", std::to_string(n)}, {"EL_LINE", std::to_string(line)},
                                 {"EL_SVTYPE", std::to_string(30 + line % 60)}, {"EL_AICD01", "Z" + std::to_string(line)}});
  }
  std::vector<std::string> lineTypes(long n) { return rows(kind().LinesTable, "EL_REQNUM", n, "EL_SVTYPE"); }
  // Saves through the Save button and expects the form to have closed.
  static void save(HeadlessRequestForm& f) {
    f.click("BtnSave");
    // A refused save leaves the form visible. The message then shows the focused control, the
    // error label and the number of errors, and the text of the first one if the list is not
    // empty.
    EXPECT_FALSE(f.IsVisible()) << f.view().activeControl() << " | " << f.view().value("lblErrorMessage") << " | "
                                << f.opening().errors.size()
                                << (f.opening().errors.empty() ? std::string() : f.opening().errors[0].Messages);
  }
};

TEST_P(Lines, LinesOneTwoSevenShowEmptyRowsBetweenAndSaveAsOneTwoThree) {
  addLines(kRequest, {1, 2, 7});
  script = [](HeadlessRequestForm& f) {
    f.view().showPage("tabEBILines");
    fw::FormView& v = f.view();
    EXPECT_EQ(v.value("ServiceType1"), "31");
    EXPECT_EQ(v.value("ServiceType3"), "");
    // A line number in a gap is shown even though no row is stored for it; the buffer keeps lines
    // at their stored numbers until the save.
    EXPECT_EQ(v.value("lblLN4"), "4");
    EXPECT_FALSE(v.enabled("BtnLinesUp"));
    f.click("BtnLinesPageDown");
    EXPECT_EQ(v.value("lblLN1"), "5");
    EXPECT_EQ(v.value("ServiceType3"), "37");
    EXPECT_TRUE(v.enabled("BtnLinesUp"));
    EXPECT_EQ(v.value("grpEBILinesDetail"), "Additional Eligibility/Benefit Information (for Line 1 above)");
    EXPECT_EQ(v.value("DiagFacIDCode1"), "Z1");
    save(f);
  };
  EXPECT_TRUE(show(kRequest));
  EXPECT_EQ(lineRows(kRequest), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(lineTypes(kRequest), (std::vector<std::string>{"31", "32", "37"}));
}

TEST_P(Lines, DelTypedIntoLineTwoOfFourDeletesItAndCloseTheGap) {
  addLines(kRequest, {1, 2, 3, 4});
  script = [](HeadlessRequestForm& f) {
    f.view().showPage("tabEBILines");
    f.type("ProcCode2", "*DEL*");
    EXPECT_EQ(f.view().value("ServiceType2"), "33");
    EXPECT_EQ(f.view().value("ServiceType4"), "");
    save(f);
  };
  EXPECT_TRUE(show(kRequest));
  EXPECT_EQ(lineRows(kRequest), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(lineTypes(kRequest), (std::vector<std::string>{"31", "33", "34"}));
}

TEST_P(Lines, AnEnteredEmptyLineGetsItsRowAndTheSaveRemovesIt) {
  addLines(kRequest, {1});
  script = [this](HeadlessRequestForm& f) {
    f.view().showPage("tabEBILines");
    f.view().setFocus("ServiceType2");  // entering a row of line 2 makes it current: its row is made
    EXPECT_EQ(lineRows(kRequest).size(), 2u);
    EXPECT_EQ(f.view().value("grpEBILinesDetail"), "Additional Eligibility/Benefit Information (for Line 2 above)");
    // Only a spend-down amount: stored into the row, the line does not count.
    f.type("SpendDownAmount", "12.50");
    // The row is read while the form is still open: the amount reaches the table when the field is
    // done, not at the save.
    EXPECT_EQ(rows(kind().LinesTable, "EL_REQNUM", kRequest, "EL_SPNDDN"), (std::vector<std::string>{"", "12.50"}));
    save(f);
  };
  EXPECT_TRUE(show(kRequest));
  EXPECT_EQ(lineRows(kRequest), std::vector<std::string>{"1"});
}

TEST_P(Lines, F4AndF5CopyFromTheLineAboveButNotOnRowOne) {
  addLines(kRequest, {1});
  script = [this](HeadlessRequestForm& f) {
    f.view().showPage("tabEBILines");
    fw::FormView& v = f.view();
    v.setFocus("ServiceType1");
    // The key counts as handled even though row 1 has no line above to copy from. The value must
    // stay "31", and F5 must not make a second row either.
    EXPECT_TRUE(f.FormShortCut({fw::vkF4, fw::ssNone}));
    EXPECT_EQ(v.value("ServiceType1"), "31");
    EXPECT_TRUE(f.FormShortCut({fw::vkF5, fw::ssNone}));
    EXPECT_EQ(lineRows(kRequest).size(), 1u);
    v.setFocus("ServiceType2");
    // F5 copies the whole line, including the additional information that is not in the row
    // itself, and leaves the focus where it was.
    EXPECT_TRUE(f.FormShortCut({fw::vkF5, fw::ssNone}));
    EXPECT_EQ(v.value("ServiceType2"), "31");
    EXPECT_EQ(v.value("DiagFacIDCode1"), "Z1");  // line 2's additional information, copied
    EXPECT_EQ(v.activeControl(), "ServiceType2");
    v.setFocus("ProcCode2");
    v.setValue("ProcCode2", "");
    v.setFocus("ServiceType3");
    v.setValue("ServiceType3", "");
    EXPECT_TRUE(f.FormShortCut({fw::vkF4, fw::ssNone}));
    EXPECT_EQ(v.value("ServiceType3"), "31");
    save(f);
  };
  EXPECT_TRUE(show(kRequest));
  EXPECT_EQ(lineTypes(kRequest), (std::vector<std::string>{"31", "31", "31"}));
  EXPECT_EQ(rows(kind().LinesTable, "EL_REQNUM", kRequest, "EL_AICD01"), (std::vector<std::string>{"Z1", "Z1", ""}));
}

TEST_P(Lines, F7AsksAndDeletesTheLine) {
  addLines(kRequest, {1, 2});
  script = [this](HeadlessRequestForm& f) {
    f.view().showPage("tabEBILines");
    f.view().setFocus("ServiceType1");
    // Answers are queued before the key is pressed, because the question is asked and answered
    // inside FormShortCut. The first answer refuses the delete and both lines stay.
    ui.answerNext(platform::ModalResult::cancel);
    EXPECT_TRUE(f.FormShortCut({fw::vkF7, fw::ssNone}));
    EXPECT_EQ(lineRows(kRequest).size(), 2u);
    ui.answerNext(platform::ModalResult::ok);
    EXPECT_TRUE(f.FormShortCut({fw::vkF7, fw::ssNone}));
    EXPECT_EQ(f.view().value("ServiceType1"), "32");
    save(f);
  };
  EXPECT_TRUE(show(kRequest));
  // The question appears twice, once for the refused and once for the confirmed delete.
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Ready to delete line item 1 on this eligibility request?",
                                                  "Ready to delete line item 1 on this eligibility request?"}));
  EXPECT_EQ(lineTypes(kRequest), std::vector<std::string>{"32"});
  EXPECT_EQ(lineRows(kRequest), std::vector<std::string>{"1"});
}

TEST_P(Lines, TheLimitBoundsTheViewAndWarnsOnceWhenNotEnforced) {
  // The settings of both kinds are set together so that the same test body serves either
  // parameter.
  c->settings.MaxUB92EligibilityBenefitRequestLines = c->settings.Max1500EligibilityBenefitRequestLines = 4;
  addLines(kRequest, {1, 2});
  script = [](HeadlessRequestForm& f) {
    f.view().showPage("tabEBILines");
    f.click("BtnLinesPageDown");
    EXPECT_EQ(f.view().value("lblLN1"), "1");
    f.click("BtnClose");
  };
  ui.answerNext(platform::ModalResult::yes);
  EXPECT_FALSE(show(kRequest));  // "UNP" opens editing: the close cancels
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Are you sure you wish to abandon these changes?"});
  ui.clear();

  c->settings.MaxUB92EligibilityBenefitRequestLines = c->settings.Max1500EligibilityBenefitRequestLines = 99;
  c->settings.EnforceUB92MaxEligReqLineLimit = c->settings.Enforce1500MaxEligReqLineLimit = false;
  std::vector<int> many;
  for (int i = 1; i <= 120; ++i) many.push_back(i);
  // Status "CLN" keeps this opening out of edit mode, so closing asks nothing and the warning is
  // the one text to expect.
  addLines(kRequest + 1, many, "CLN");
  script = [](HeadlessRequestForm& f) {
    f.view().showPage("tabEBILines");
    for (int i = 0; i < 40; ++i) f.click("BtnLinesPageDown");
    EXPECT_EQ(f.view().value("lblLN4"), "120");
    EXPECT_EQ(f.view().value("ServiceType4"), std::to_string(30 + 120 % 60));
    f.click("BtnClose");
  };
  EXPECT_TRUE(show(kRequest + 1));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{
                            "Eligibility Request lines exceeding the maximum allowed (99 lines) are present. Reduce the "
                            "number of lines to comply with this limit to avoid request submission problems."});
}

TEST_P(Lines, TheRowAndDetailMovesOfTheKeys) {
  addLines(kRequest, {1, 2, 3, 4, 5});
  script = [](HeadlessRequestForm& f) {
    f.view().showPage("tabEBILines");
    fw::FormView& v = f.view();
    v.setFocus("EligDateThru2");
    EXPECT_TRUE(f.FormShortCut({fw::vkTab, fw::ssNone}));
    EXPECT_EQ(v.activeControl(), "DiagFacIDType1");
    EXPECT_EQ(v.value("DiagFacIDCode1"), "Z2");
    v.setFocus("SpendDownTotalBilled");
    EXPECT_TRUE(f.FormShortCut({fw::vkTab, fw::ssNone}));
    EXPECT_EQ(v.activeControl(), "ServiceType3");
    v.setFocus("ServiceType4");
    EXPECT_TRUE(f.FormShortCut({fw::vkDown, fw::ssNone}));  // line 4 counts: the lines scroll
    EXPECT_EQ(v.value("lblLN1"), "2");
    EXPECT_EQ(v.activeControl(), "ServiceType4");
    v.setFocus("ServiceType1");
    // Going back from the first field of the top row scrolls up by one line and lands on the last
    // field of the line before, now in row 1.
    EXPECT_TRUE(f.FormShortCut({fw::vkTab, fw::ssShift}));
    EXPECT_EQ(v.value("lblLN1"), "1");
    EXPECT_EQ(v.activeControl(), "EligDateThru1");
    v.setFocus("DiagFacIDType3");
    EXPECT_TRUE(f.FormShortCut({fw::vkTab, fw::ssNone}));  // an empty set: on to the authorisation
    EXPECT_EQ(v.activeControl(), "ReferralAuthNo");
    EXPECT_TRUE(f.FormShortCut({fw::vkUp, fw::ssNone}));
    EXPECT_EQ(v.activeControl(), "EligDateType4");
    v.showPage("tabPatientSubGeneral");
    v.setFocus("PatLastName");
    EXPECT_TRUE(f.FormShortCut({fw::vkDown, fw::ssNone}));  // the edit below on the same panel
    EXPECT_EQ(v.activeControl(), "PatDOB");
    EXPECT_TRUE(f.FormShortCut({fw::vkUp, fw::ssNone}));
    EXPECT_EQ(v.activeControl(), "PatLastName");
    // The hook takes the place of the abandon question, so no answer has to be queued for the
    // close.
    f.hooks().cancel = [] { return true; };
    f.click("BtnClose");
  };
  show(kRequest);
}

TEST_P(Lines, AReadOnlyOpeningWithoutLinesWritesNoRow) {
  addRow(kind().HeaderTable, {{"E_REQNUM", std::to_string(kRequest)}, {"E_LOCATION", "TR"}, {"E_STATUS", "CLN"}});
  // The whole file is compared, not just its rows, because a row that was appended and then
  // deleted again would still have changed the bytes.
  const std::string before = core::test_support::readFile(data + kind().LinesTable + ".DBF");
  script = [this](HeadlessRequestForm& f) {
    f.view().showPage("tabEBILines");
    f.view().setFocus("ServiceType2");
    f.view().setFocus("DiagFacIDCode1");
    EXPECT_TRUE(lineRows(kRequest).empty());
    f.click("BtnClose");
  };
  EXPECT_TRUE(show(kRequest, true));
  EXPECT_EQ(core::test_support::readFile(data + kind().LinesTable + ".DBF"), before);
}

// Runs each test above once per kind; the kind's name becomes the end of the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, Lines, ::testing::Values(Kind{"Institutional", true}, Kind{"Professional", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eligibility::entry
