// A claim worked through the Qt professional claim form by keyboard alone:
// arrows, Tab paging over two pages of lines, a copy with F5, a delete with
// F7, the line note jump and the payer jump, each key sent to the widget
// that has the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <fstream>

#include "claims/document/testing/lob_control_file.h"
#include "claims/professional/error_display/register_error_display.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/form/qt/claim_form_1500_qt.h"
#include "claims/save/tests/reference_tables_fixture.h"
#include "platform/qtgui/test_app.h"

namespace claims::professional::keyboard {
namespace {

using namespace claims::professional::document::testing_support;

class KeyboardGui : public DocumentTest {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    DocumentTest::SetUp();
    ::claims::document::testing_support::WriteLobControlFile(data, false, {{"MCB", 40}});
  }
  void TearDown() override {
    if (window) {
      window->hide();
      window->logic().UnInitializeForm(session, false);
    }
    window.reset();
    DocumentTest::TearDown();
  }

  void open(int lines) {
    addRow("BSCLAIM", {{"CLAIM", S(kClaim)}, {"STATUS", "ERR"}, {"C_LOB", "MCB"}, {"C_PCN", "KEYS0001"}});
    addRow("BSCPAYER", Payer("01"));
    for (long n = 1; n <= lines; ++n) {
      FieldValues l = Line(n);
      l.push_back({"L_FROM", "20261201"});
      l.push_back({"L_CHARGES", std::to_string(100 * n)});
      l.push_back({"L_UNITS", "1"});
      addRow("BSLINES", l);
      addRow("BSLINESA", Keyed(n));
    }
    headerTable.DataBaseName = core::kMainDataBaseName;
    headerTable.SetFileAlias("BSCLAIM");
    headerTable.Open();
    headerTable.SetTag("C_CLAIM");
    ASSERT_TRUE(headerTable.Seek(S(kClaim)));
    ASSERT_TRUE(headerTable.RecordLock());
    window = std::make_unique<form::qt::TfrmClaimEntry1500>(*c, ui);
    window->logic().headerTable = [this](const framework::ClaimSession&) { return &headerTable; };
    session.ExistingClaim = true;
    session.ClaimNumber = kClaim;
    ASSERT_TRUE(window->logic().InitializeForm(session));
    window->show();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    window->logic().FormShow();
    window->logic().FormActivate();
    QApplication::processEvents();
  }

  // A key to whatever widget has the focus, as the user presses it.
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, k, mods);
    QApplication::processEvents();
  }
  void focus(const std::string& page, const std::string& control) {
    window->view().showPage(page);
    ASSERT_TRUE(window->view().setFocus(control)) << control;
    QApplication::processEvents();
  }
  std::string active() { return window->view().activeControl(); }
  std::string text(const std::string& control) {
    std::string s = window->view().value(control);
    s.erase(0, s.find_first_not_of(' '));
    return s;
  }

  std::unique_ptr<form::qt::TfrmClaimEntry1500> window;
  framework::ClaimSession session;
};

TEST_F(KeyboardGui, AClaimWorkedByKeyboardAlone) {
  open(8);
  // Down moves in the column.
  focus("tabLineDetail", "ProcCode3");
  key(Qt::Key_Down);
  EXPECT_EQ(active(), "ProcCode4");
  // Tab from the last column of the last row pages to the next line.
  focus("tabLineDetail", "RendPhys6");
  key(Qt::Key_Tab);
  EXPECT_EQ(active(), "ServDateFrom6");
  EXPECT_EQ(text("lblLN6"), "7");
  // Down on a filled last row pages on: line 9 (empty) comes into the last row.
  focus("tabLineDetail", "ProcCode6");
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  EXPECT_EQ(text("lblLN6"), "9");
  EXPECT_EQ(active(), "ProcCode6");
  EXPECT_EQ(text("ProcCode6"), "");
  // F5 copies line 8 into line 9 without its date.
  key(Qt::Key_F5);
  EXPECT_EQ(active(), "ServDateFrom6");
  EXPECT_EQ(text("ProcCode6"), "99213");
  EXPECT_EQ(text("Charges6"), "800.00");
  EXPECT_EQ(text("ServDateFrom6").find_first_not_of("/ "), std::string::npos);  // the empty date mask
  const long copied = window->logic().document().copy.lines[8].recNo;
  ASSERT_GT(copied, 0);
  EXPECT_EQ(stored("BSLINES", copied, "L_HCPCS"), "99213");
  EXPECT_EQ(stored("BSLINES", copied, "L_FROM"), "");
  // F7 deletes it again once confirmed.
  ui.answerNext(platform::ModalResult::ok);
  key(Qt::Key_F7);
  EXPECT_EQ(text("ProcCode6"), "");
  EXPECT_EQ(ui.texts().back(), "Ready to delete line item 9 on this claim?");
  EXPECT_TRUE(deletedElsewhere("BSLINES", copied));
  // Tab in the empty from date of an empty line leaves the grid for the totals.
  focus("tabLineDetail", "ServDateFrom6");
  key(Qt::Key_Tab);
  EXPECT_EQ(active(), "TotalTotChgs");
  // An edit typed full moves on by itself (the LOB takes three characters).
  focus("tabPatient", "LOB");
  qobject_cast<QLineEdit*>(window->view().widget("LOB"))->clear();
  QTest::keyClicks(QApplication::focusWidget(), "MCB");
  QApplication::processEvents();
  EXPECT_EQ(active(), "CobInd");
  EXPECT_EQ(text("LOB"), "MCB");
  // Alt+N goes to the line's notes page.
  focus("tabLineDetail", "Units5");
  key(Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(window->view().currentPage("PageControlLines"), "tabLineDetailExt3");
  // Alt+I from the patient page goes to the primary payer ID.
  focus("tabPatient", "PatLName");
  key(Qt::Key_I, Qt::AltModifier);
  EXPECT_EQ(window->view().currentPage("PageControl1"), "tabPayer");
  EXPECT_EQ(active(), "PayerID1");
}

// A finding on every line: after the refused save, Tab walks the findings
// line by line, paging the line grid when the next finding lies below it,
// and wraps round to the first line.
struct LineColumnCase {
  const char* field;  // the line field the rule finds fault with on every line
  const char* stem;   // its grid column
};

class TabToErrorGui : public KeyboardGui, public ::testing::WithParamInterface<LineColumnCase> {
 protected:
  void SetUp() override {
    KeyboardGui::SetUp();
    CreateTables(claims::save::testing_support::kEditReferenceTables);
    claims::save::testing_support::BeginEditEnvironment(*c);
    claims::save::testing_support::AddRule({"BSLINES", GetParam().field, 'F', ".F.", "Line value not allowed"});
    addRow("PAYER", {{"PAYID", "111"}, {"PAYLOB", "MCB"}, {"PAYFULDESC", "MEDICARE B"}, {"PAYMEDIA", "E"}});
  }
  void TearDown() override {
    KeyboardGui::TearDown();
    claims::save::testing_support::EndEditEnvironment(false);
  }
};

TEST_P(TabToErrorGui, TabWalksAFindingOnEveryLineAcrossTheLinePages) {
  const std::string stem = GetParam().stem, field = GetParam().field;
  open(8);
  form::ProfessionalFormContext& ctx = window->logic().context();
  error_display::ProfessionalErrorDisplay* display =
      error_display::RegisterProfessionalErrorDisplay(ctx, window->logic().controls());
  ASSERT_NE(display, nullptr);
  // blinking as the user has it
  // The error list window: line 1's finding chosen.
  const auto lineFindings = [&](const edits::TEditValidationList& list) {
    std::vector<int> lines;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].LinkedName.rfind(field, 0) == 0) lines.push_back(static_cast<int>(i));
    return lines;
  };
  display->errorListButton.chooseEntry = [&](const edits::TEditValidationList& list) {
    return lineFindings(list).empty() ? -1 : lineFindings(list).front();
  };
  focus("tabPatient", "PCN");
  ASSERT_NE(window->view().widget("BtnSave"), nullptr);
  QTest::mouseClick(window->view().widget("BtnSave"), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(display->presenter().ErrorFlashRunning());
  const std::size_t entries = display->list().size();
  ASSERT_EQ(lineFindings(display->list()).size(), 8u);
  ASSERT_EQ(active(), stem + "1");
  // Lines 2 to 8: the rows of the first page, then the second page's.
  const struct {
    int row;
    const char* line;
  } walk[] = {{2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "6"}, {1, "7"}, {2, "8"}};
  for (const auto& w : walk) {
    SCOPED_TRACE(std::string("to line ") + w.line);
    key(Qt::Key_Tab);
    EXPECT_EQ(active(), stem + std::to_string(w.row));
    EXPECT_EQ(text("lblLN" + std::to_string(w.row)), w.line);
    EXPECT_EQ(text("lblErrorMessage"), "Line value not allowed");
    EXPECT_EQ(display->list().size(), entries);
  }
  // Shift+Tab walks back over the page boundary.
  for (const char* line : {"7", "6", "5"}) {
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    const std::string shownRow = active().substr(active().size() - 1);
    EXPECT_EQ(text("lblLN" + shownRow), line);
  }
}

INSTANTIATE_TEST_SUITE_P(Columns, TabToErrorGui,
                         ::testing::Values(LineColumnCase{"L_HCPCS", "ProcCode"}, LineColumnCase{"L_FROM", "ServDateFrom"},
                                           LineColumnCase{"L_UNITS", "Units"}, LineColumnCase{"L_RENDER", "RendPhys"}));

}  // namespace
}  // namespace claims::professional::keyboard
