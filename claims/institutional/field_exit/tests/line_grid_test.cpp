// The service line grid over real tables: the revenue code padding and
// charge fill, the totals that follow units and rate, the "*DEL*" line
// delete and the Tab that left the last visible row.
#include <gtest/gtest.h>

#include "claims/institutional/document/row_tests.h"
#include "claims/institutional/field_exit/tests/exit_fixture.h"

namespace claims::institutional::field_exit {
namespace {

using testing_support::ExitTest;

// Base of the grid tests. Each test starts with claim 1 and three revenue codes that take
// different ways through the charge fill: 0100 as accommodation, 0450 with the same 500.00 but not
// accommodation, and 0300, whose charge of zero leaves nothing to fill.
class LineGridTest : public ExitTest {
 protected:
  void SetUp() override {
    ExitTest::SetUp();
    AddRevenueCode("0100", 500.00, true);   // accommodation
    AddRevenueCode("0450", 500.00, false);
    AddRevenueCode("0300", 0.00, false);    // no charge on file
    addClaim(1, {{"C_LOB", "MA"}, {"C_TOB", "111"}});
  }
  // A revenue code typed by the user: the change handler marks the line.
  void TypeRevenueCode(int visibleRow, const std::string& code) {
    // Stands in for typing at the keyboard. The field exit runs when the focus goes on to the
    // HCPCS cell, so the value and the revcdHandled mark both have to be in place before that last
    // step.
    const std::string control = "Revcd" + std::to_string(visibleRow);
    view->setFocus(control);
    view->setValue(control, code);
    const int line = doc->copy.lines.indexOfVisible(visibleRow);
    doc->copy.CoverLines(line + 1);
    doc->copy.lines[line].revcdHandled = true;
    view->setFocus("HCPCS" + std::to_string(visibleRow));
  }
  std::string Row(const char* stem, int visibleRow) { return view->value(stem + std::to_string(visibleRow)); }
};

TEST_F(LineGridTest, ARevenueCodeIsPaddedToFourDigitsOnScreenAndInItsRow) {
  // Blanks are trimmed, short codes are filled with zeros on the left and long ones are cut after
  // four digits: " 45 " becomes 0045 and 04501 becomes 0450.
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {{"120", "0120"}, {"1", "0001"}, {" 45 ", "0045"}, {"0450", "0450"}, {"04501", "0450"}};
  Open(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type("Revcd3", c.typed, "HCPCS3");
    EXPECT_EQ(view->value("Revcd3"), c.shown);
    ASSERT_NE(doc->copy.lines[2].recNo, 0);
    EXPECT_EQ(stored("BCLINES", doc->copy.lines[2].recNo, "L_REVCD"), c.shown);
    EXPECT_EQ(doc->copy.lines[2].rememberedRevcd, c.shown);
  }
}

TEST_F(LineGridTest, ATypedRevenueCodeFillsRateUnitsAndChargesFromTheCodeTable) {
  // For accommodation the charge is the rate and the total is rate times units, 500.00 x 3 =
  // 1500.00. For other codes the charge is the total, so the typed 3 is replaced by 1 and the rate
  // becomes 0.00.
  struct Case {
    const char* code;
    const char* unitsBefore;
    bool lookedUp;  // chosen in the lookup, which fills the charge itself
    const char *rate, *units, *total;
  } cases[] = {
      {"0100", "", false, "500.00", "1", "500.00"},     // accommodation, empty units
      {"0100", "3", false, "500.00", "3", "1500.00"},   // accommodation keeps the units typed
      {"0450", "3", false, "0.00", "1", "500.00"},      // any other code: one unit of the charge
      {"0300", "", false, "", "", ""},                  // no charge on file: nothing filled
      {"0450", "", true, "", "", ""},
  };
  Open(1);
  int visible = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " units " + c.unitsBefore);
    view->setValue("Units" + std::to_string(visible), c.unitsBefore);
    // The lookup's mark is set before the code is entered, because the exit reads it to decide
    // whether the charge was already filled. In the last case this keeps all three cells empty.
    handlers->lines.revCodeSelection.Found = c.lookedUp;
    TypeRevenueCode(visible, c.code);
    EXPECT_EQ(Row("Rate", visible), c.rate);
    EXPECT_EQ(Row("Units", visible), c.unitsBefore[0] && !*c.units ? c.unitsBefore : c.units);
    EXPECT_EQ(Row("TotChgs", visible), c.total);
    const document::LineRow& line = doc->copy.lines[visible - 1];
    if (*c.total) {
      EXPECT_EQ(stored("BCLINES", line.recNo, "L_TOTCHGS"), c.total);
      EXPECT_EQ(stored("BCLINES", line.recNo, "L_RATE"), c.rate);
      EXPECT_DOUBLE_EQ(line.totchgs, std::stod(c.total));
    }
    // The exit takes the mark away even where it fills nothing, so a later exit of the same cell
    // does not fill again.
    EXPECT_FALSE(line.revcdHandled);
    ++visible;
  }
}

// The second exit of Revcd1 finds the same code with no mark on the line, so the 420.00 typed over
// the filled 500.00 has to survive.
TEST_F(LineGridTest, TheChargeFillRunsOncePerTypedCode) {
  Open(1);
  TypeRevenueCode(1, "0450");
  EXPECT_EQ(Row("TotChgs", 1), "500.00");
  Type("TotChgs1", "420.00", "NonCovChgs1");
  Type("Revcd1", "0450", "HCPCS1");  // left again without typing a new code
  EXPECT_EQ(Row("TotChgs", 1), "420.00");
}

TEST_F(LineGridTest, UnitsAndRateWorkTheTotalOutAgain) {
  // The total follows 3 x 100 = 300.00 and 75.50 x 2 = 151.00. Without a rate it follows only
  // where it still equals the code's charge: 500 for one unit gives 1000.00 for two, while a typed
  // 123.45 stays. A line without a code, or a rate without units, keeps its total.
  struct Case {
    const char* name;
    core::testing::FieldValues line;
    const char *control, *typed, *total;
  } cases[] = {
      {"units with a rate", {{"L_REVCD", "0100"}, {"L_RATE", "100"}, {"L_UNITS", "1"}, {"L_TOTCHGS", "100"}},
       "Units1", "3", "300.00"},
      {"units over a typed total", {{"L_REVCD", "0450"}, {"L_UNITS", "1"}, {"L_TOTCHGS", "123.45"}}, "Units1", "3",
       "123.45"},
      {"units over the code's charge", {{"L_REVCD", "0450"}, {"L_UNITS", "1"}, {"L_TOTCHGS", "500"}}, "Units1", "2",
       "1000.00"},
      {"units without a code", {{"L_RATE", "100"}, {"L_UNITS", "1"}, {"L_TOTCHGS", "100"}}, "Units1", "4",
       "100.00"},
      {"rate with units", {{"L_REVCD", "0100"}, {"L_RATE", "100"}, {"L_UNITS", "2"}, {"L_TOTCHGS", "200"}}, "Rate1",
       "75.50", "151.00"},
      {"rate without units", {{"L_REVCD", "0100"}, {"L_TOTCHGS", "200"}}, "Rate1", "75.50", "200.00"},
  };
  // Each case gets a claim number of its own, from 10 upward, so that the line rows of earlier
  // cases are not loaded with it.
  long claim = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addClaim(claim);
    core::testing::FieldValues values = {{"CLAIM", std::to_string(claim)}, {"LINE", "1"}, {"L_HCPCS", "99213"}};
    values.insert(values.end(), c.line.begin(), c.line.end());
    const long recNo = addRow("BCLINES", values);
    CloseClaim();
    Open(claim++);
    view->setValue("TotChgs1", stored("BCLINES", recNo, "L_TOTCHGS"));
    Type(c.control, c.typed, "NonCovChgs1");
    EXPECT_EQ(view->value("TotChgs1"), c.total);
    // Compared as numbers, since an untouched row may still hold 200 where the screen shows
    // 200.00.
    EXPECT_DOUBLE_EQ(std::stod(stored("BCLINES", recNo, "L_TOTCHGS")), std::stod(c.total));
  }
}

TEST_F(LineGridTest, WithTheAutomaticTotalsOffUnitsLeaveTheTotalAlone) {
  addRow("BCLINES", {{"CLAIM", "1"}, {"LINE", "1"}, {"L_REVCD", "0100"}, {"L_RATE", "100"}, {"L_UNITS", "1"},
                     {"L_TOTCHGS", "100"}});
  Open(1);
  handlers->lines.enableTotalChargesAutoCalculations = false;
  view->setValue("TotChgs1", "100.00");
  Type("Units1", "3", "TotChgs1");
  EXPECT_EQ(view->value("TotChgs1"), "100.00");
  EXPECT_DOUBLE_EQ(doc->copy.lines[0].units, 3);
}

TEST_F(LineGridTest, DeletingALineTakesItsSubRowsAndMovesTheNextLineUp) {
  addClaim(2, {{"C_LOB", "MA"}, {"C_COBIND", "Y"}});
  const long first = addRow("BCLINES", {{"CLAIM", "2"}, {"LINE", "1"}, {"L_REVCD", "0450"}, {"L_HCPCS", "99213"}});
  const long second = addRow("BCLINES", {{"CLAIM", "2"}, {"LINE", "2"}, {"L_REVCD", "0300"}, {"L_HCPCS", "99214"}});
  const long svd = addRow("BCLINESC", {{"LC_CLAIM", "2"}, {"LC_LINE", "1"}, {"LC_SVDLN", "1"}, {"LC_PROC", "99213"}});
  const long cas = addRow("BCCOB", {{"CO_CLAIM", "2"}, {"CO_TYPE", "CL"}, {"CO_LNSEQA", "1"}, {"CO_LNSEQB", "1"},
                                    {"CO_LNSEQC", "1"}, {"CO_GRPCD", "CO"}, {"CO_AMOUNT", "5"}});
  Open(2);
  ASSERT_EQ(doc->copy.lines[0].recNo, first);
  ASSERT_EQ(doc->copy.lines[0].svd[0].recNo, svd);
  Type("HCPCS1", "*DEL*", "Mod11");
  EXPECT_TRUE(deletedElsewhere("BCLINES", first));
  EXPECT_TRUE(deletedElsewhere("BCLINESC", svd));
  EXPECT_TRUE(deletedElsewhere("BCCOB", cas));
  EXPECT_FALSE(deletedElsewhere("BCLINES", second));
  // The second row keeps its record and its HCPCS code; just its line number changes from 2 to 1,
  // and the working copy's first entry now points at it.
  EXPECT_EQ(stored("BCLINES", second, "LINE"), "1");
  EXPECT_EQ(stored("BCLINES", second, "L_HCPCS"), "99214");
  EXPECT_EQ(doc->copy.lines[0].recNo, second);
  EXPECT_EQ(doc->copy.lines[0].hcpcs, "99214");
  EXPECT_FALSE(document::LineHasData(doc->copy, 1));
}

TEST_F(LineGridTest, APendingTabTargetPagesTheGridAndTakesTheFocus) {
  Open(1);
  int paged = 0;
  // A counter replaces the real paging, so the test sees the direction asked for: +1 for the
  // target in row 8 and -1 for the one in row 1.
  handlers->lines.pageLines = [&](bool down) { paged += down ? 1 : -1; };
  for (const char* target : {"Revcd8", "NonCovChgs1"}) {
    SCOPED_TRACE(target);
    paged = 0;
    view->setFocus("NonCovChgs8");
    doc->copy.lines.pendingTabTarget = target;
    // The focus is sent to FL49, but the exit of NonCovChgs8 finds the pending target and must
    // redirect it there, then clear the target so that the next exit is an ordinary one.
    view->setFocus("FL49");
    EXPECT_EQ(view->activeControl(), target);
    EXPECT_EQ(paged, std::string(target) == "Revcd8" ? 1 : -1);
    EXPECT_TRUE(doc->copy.lines.pendingTabTarget.empty());
    EXPECT_EQ(doc->copy.lines.lastExitedControl, "NonCovChgs8");
  }
}

TEST_F(LineGridTest, EnteringAGridRowMakesItsLineCurrentAndTheExtendedFieldsFollowIt) {
  addRow("BCLINES", {{"CLAIM", "1"}, {"LINE", "1"}, {"L_REVCD", "0450"}});
  const long second = addRow("BCLINES", {{"CLAIM", "1"}, {"LINE", "2"}, {"L_REVCD", "0300"}});
  Open(1);
  view->setFocus("Revcd2");
  EXPECT_EQ(doc->copy.currentLine, 1);
  Type("FL49", "ABCDEF", "Revcd1");
  EXPECT_EQ(doc->copy.lines[1].fl49, "ABCDEF");
  EXPECT_EQ(stored("BCLINES", second, "L_FL49"), "ABCDEF");
  EXPECT_EQ(doc->copy.currentLine, 0);
}

}  // namespace
}  // namespace claims::institutional::field_exit
