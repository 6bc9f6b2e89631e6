// The amounts the institutional form puts into a line on its own window:
// a revenue code picked by F2 and one typed with its charge on file fill the
// rate, units and total charges, and what the row stores is the amount
// itself with its cents and the units' tenths, the same as the working copy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "claims/framework/qt/tests/whole_values.h"
#include "claims/institutional/form/claim_form_controls.h"
#include "claims/institutional/lookups/qt/tests/claim_window_fixture.h"

namespace claims::institutional::lookups::testing {
namespace {

constexpr long kClaim = 61;

class LineNumberFills : public ClaimWindowTest {
 protected:
  void SetUp() override {
    ClaimWindowTest::SetUp();
    CreateTables({"System Counters", "Edit Rules", "Field Hints", "Revenue Codes", "Revenue Code Assignments",
                  "Types of Bill"});
    addRow("UTILMAST", {{"ID_3", "500"}});
    // An accommodation code with its room charge: rate x units.
    addRow("REVCODE", {{"REV_CODE", "0110"}, {"REV_DESC", "ROOM-BOARD/PVT"}, {"REV_CHGS", "100.50"},
                       {"REV_DETAIL", "T"}});
    addRow("REVL", {{"REVL_LOB", "MCA"}, {"REVL_REVCD", "0110"}, {"REVL_TOB", "11"}, {"REVL_VALID", "T"},
                    {"REVL_ACCM", "T"}});
    c->SessionUserID = "CLERK1";
    makeForm();
    addClaim(kClaim, {{"STATUS", "ERR"}, {"C_PCN", "PCN61"}, {"C_LOB", "MCA"}, {"C_TOB", "111"}});
    addRow("BCCPAYER", {{"CP_CLAIM", "61"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "MCR01"}, {"CP_PAYLOB", "MCA"}});
    addRow("BCLINES", {{"CLAIM", "61"}, {"LINE", "1"}, {"L_REVCD", "0250"}});
    openDocument(kClaim);
    session.ExistingClaim = true;
    session.ClaimNumber = kClaim;
    session.Gate.Open(false, false);
    initializeAndShow();
    form->view().showPage("tabLines");
    QApplication::processEvents();
  }
  void focus(const char* control) {
    ASSERT_TRUE(form->view().setFocus(control));
    QApplication::processEvents();
  }
  void press(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    QApplication::processEvents();
  }
  // Types over the field's text and leaves it with Tab.
  void typeInto(const char* control, const char* text) {
    focus(control);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
    press(Qt::Key_Tab);
  }
  std::string shown(const char* control) const {
    auto* e = qobject_cast<QLineEdit*>(form->view().widget(control));
    return e ? e->text().trimmed().toStdString() : std::string();
  }
  // The line's row as another workstation reads it, once written.
  double storedNumber(const char* field) {
    for (dbaccess::TCBTable* t : form->logic().document().tables.All())
      if (t->IsOpen()) t->Flush();
    return std::stod(stored("BCLINES", 1, field));
  }

  struct Expected {
    double rate, units, total;
  };
  void expectLine(const Expected& e) {
    const document::LineRow& line = form->logic().document().copy.lines[0];
    EXPECT_DOUBLE_EQ(line.rate, e.rate);
    EXPECT_DOUBLE_EQ(line.units, e.units);
    EXPECT_DOUBLE_EQ(line.totchgs, e.total);
    EXPECT_DOUBLE_EQ(storedNumber("L_RATE"), e.rate);
    EXPECT_DOUBLE_EQ(storedNumber("L_UNITS"), e.units);
    EXPECT_DOUBLE_EQ(storedNumber("L_TOTCHGS"), e.total);
  }
};

TEST_F(LineNumberFills, ARevenueCodeLookupStoresTheChargeWithItsCents) {
  struct Case {
    bool accommodation;
    const char* units;  // typed before the lookup
    const char* shownTotal;
    Expected line;
  };
  const Case cases[] = {
      {false, "", "100.50", {0, 1, 100.50}},
      {true, "3", "301.50", {100.50, 3, 301.50}},
      {true, "2.5", "251.25", {100.50, 2.5, 251.25}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("units ") + k.units);
    if (*k.units) typeInto("Units1", k.units);
    codes::TRevCodeSelection rev;
    rev.Found = true;
    rev.Code = k.accommodation ? "0110" : "0250";
    rev.Charges = 100.50;
    dialogs->revenue = rev;
    dialogs->accommodation = k.accommodation;
    focus("Revcd1");
    press(Qt::Key_F2);
    EXPECT_EQ(shown("TotChgs1"), k.shownTotal);
    expectLine(k.line);
    if (k.accommodation) EXPECT_EQ(shown("Rate1"), "100.50");
  }
}

TEST_F(LineNumberFills, ATypedAccommodationCodeKeepsTheTypedUnitsAndTheirCharge) {
  typeInto("Units1", "2.5");
  typeInto("Revcd1", "0110");
  EXPECT_EQ(shown("Units1"), "2.5");
  EXPECT_EQ(shown("Rate1"), "100.50");
  EXPECT_EQ(shown("TotChgs1"), "251.25");
  expectLine({100.50, 2.5, 251.25});
}

// A number typed with a comma is refused on leaving and the focus comes
// back to it; the key typed next goes on from the refused text instead of
// replacing it, and neither the row nor the working copy takes a value.
TEST_F(LineNumberFills, AKeyAfterARefusedNumberDoesNotReplaceIt) {
  typeInto("Units1", "12,5");
  EXPECT_TRUE(said("'12,5'")) << (ui.texts().empty() ? "" : ui.texts().back());
  EXPECT_EQ(form->view().activeControl(), "Units1");
  QTest::keyClicks(QApplication::focusWidget(), "0");
  EXPECT_EQ(shown("Units1"), "12,50");
  press(Qt::Key_Tab);
  EXPECT_EQ(form->view().activeControl(), "Units1");
  EXPECT_EQ(shown("Units1"), "12,50");
  EXPECT_DOUBLE_EQ(form->logic().document().copy.lines[0].units, 0);
  for (dbaccess::TCBTable* t : form->logic().document().tables.All())
    if (t->IsOpen()) t->Flush();
  EXPECT_EQ(stored("BCLINES", 1, "L_UNITS"), "");
}

TEST_F(LineNumberFills, NumberAndPhoneEditsShowAValueAsWideAsTheirField) {
  EXPECT_EQ(framework::qt::testing::EditsTooNarrowForTheirValues(form->view(), form::InstitutionalClaimControls()),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace claims::institutional::lookups::testing
