// Numbers and memos on the professional claim form's own window, opened as
// the edit cycle opens it: the charge the charges master gives a typed
// procedure keeps its cents in the row, and so does its product with the
// units; number edits show their widest value; memos keep to their fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "claims/document/testing/lob_control_file.h"
#include "claims/framework/qt/tests/whole_values.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/form/qt/tests/window_test.h"
#include "claims/professional/form/form_controls.h"
#include "claims/professional/form/qt/claim_form_1500_qt.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "core/create_tables.h"

namespace claims::professional::form::qt {
namespace {

using namespace claims::professional::document::testing_support;

// Drives the claim form over one seeded claim, typing with key events and comparing what the edits
// show with what the row holds. SetUp writes the claim, payer, line and charges master rows before
// the header table is opened. Each test passes its steps to edit(), which runs them from inside
// the modal loop; typeInto, shown and storedNumber work on the window that edit() creates, so they
// may only be called from those steps.
class NumberEntry : public testing_support::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    addRow("BSCLAIM", {{"CLAIM", S(kClaim)}, {"STATUS", "ERR"}, {"LOCATION", "CL"}, {"C_LOB", "MCB"},
                       {"C_PCN", "NUMBERS1"}, {"C_PATLNAME", "SMITH"}, {"MEDIA", "P"}});
    FieldValues payer = MedicarePayer();
    addRow("BSCPAYER", payer);
    FieldValues line = Line(1);
    line.push_back({"L_FROM", "20261201"});
    line.push_back({"L_CHARGES", "10"});
    line.push_back({"L_UNITS", "1"});
    addRow("BSLINES", line);
    addRow("CHGMAST", {{"CM_CODE", "99214"}, {"CM_LOB", "MCB"}, {"CM_DESC", "OFFICE VISIT"}, {"CM_CHARGE", "40.50"}});
    // Set before edit() builds the window from this same context, so the form has the charges
    // master on from the start.
    c->settings.Use1500ChargeMaster = true;
    OpenHeaderTable();
  }
  void TearDown() override {
    // The window was built on the fixture's context and its logic points at headerTable, so it
    // must go before the base fixture is torn down.
    window.reset();
    DocumentTest::TearDown();
  }

  // Opens the claim as the edit cycle does and runs work while it is shown.
  void edit(const std::function<void()>& work) {
    window = std::make_unique<TfrmClaimEntry1500>(*c, ui);
    // Hands the form the fixture's own table object, the one positioned and locked just below.
    window->logic().headerTable = [this](const framework::ClaimSession&) { return &headerTable; };
    ASSERT_TRUE(headerTable.Seek(S(kClaim)));
    ASSERT_TRUE(headerTable.RecordLock());
    framework::ClaimSession session;
    session.ExistingClaim = true;
    session.ClaimNumber = kClaim;
    ASSERT_TRUE(window->logic().InitializeForm(session));
    // ShowModal blocks until the window closes, so the work has to be queued first; the zero timer
    // fires once the modal loop runs, while the locals captured by reference are still alive.
    QTimer::singleShot(0, [&] {
      QApplication::setActiveWindow(window.get());
      EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
      work();
      // If the work left the window open, ShowModal would never return and the test would hang.
      if (window->isVisible()) {
        session.ForceClose = true;
        window->logic().RequestClose();
      }
    });
    window->logic().ShowModal(session);
    window->logic().UnInitializeForm(session, false);
    headerTable.Unlock();
  }
  void typeInto(const char* control, const char* text) {
    auto* e = qobject_cast<QLineEdit*>(window->view().widget(control));
    ASSERT_NE(e, nullptr) << control;
    window->view().showPage(kLineItemsPage);
    ASSERT_TRUE(window->view().setFocus(control));
    QApplication::processEvents();
    // Replaces the old value: typing 2 into units of 1 must give 2, not 12.
    e->selectAll();
    QTest::keyClicks(e, text);
    // Tab takes the focus away, so whatever the form does on leaving the field has run before the
    // caller reads results.
    QTest::keyClick(e, Qt::Key_Tab);
    QApplication::processEvents();
  }
  // A missing control, or one that is not a line edit, reads as blank, so the comparison fails
  // instead of crashing.
  std::string shown(const char* control) const {
    auto* e = qobject_cast<QLineEdit*>(window->view().widget(control));
    return e ? e->text().trimmed().toStdString() : std::string();
  }
  // The row as another workstation reads it, once written.
  double storedNumber(const char* field) {
    // Pending edits sit in the form's own tables until flushed. The field must then hold a number,
    // as std::stod throws on blank text.
    for (dbaccess::TCBTable* t : window->logic().document().tables.All())
      if (t->IsOpen()) t->Flush();
    return std::stod(stored("BSLINES", 1, field));
  }

  std::unique_ptr<TfrmClaimEntry1500> window;
};

// The master's 40.50 replaces the seeded charge of 10, and two units give 2 x 40.50 = 81.00; a
// charge cut to whole dollars would give 80.
TEST_F(NumberEntry, AChargesMasterChargeKeepsItsCentsThroughAChangeOfUnits) {
  edit([&] {
    typeInto("ProcCode1", "99214");
    EXPECT_EQ(shown("Charges1"), "40.50");
    EXPECT_DOUBLE_EQ(storedNumber("L_CHARGES"), 40.5);
    typeInto("Units1", "2");
    EXPECT_EQ(shown("Charges1"), "81.00");
    EXPECT_DOUBLE_EQ(storedNumber("L_CHARGES"), 81.0);
    EXPECT_DOUBLE_EQ(storedNumber("L_UNITS"), 2.0);
  });
}

TEST_F(NumberEntry, NumberAndPhoneEditsShowAValueAsWideAsTheirField) {
  edit([&] {
    // Comparing with an empty list makes a failure print the edits that are too narrow.
    EXPECT_EQ(framework::qt::testing::EditsTooNarrowForTheirValues(window->view(), ClaimForm1500Controls()),
              std::vector<std::string>{});
  });
}

// The attachment memos on character fields take at most the field's width.
TEST_F(NumberEntry, AMemoOnACharacterFieldTakesAtMostItsWidth) {
  const std::pair<const char*, int> memos[] = {
      {"AttAmbPurposeRoundTrip", 80}, {"AttAmbPurposeStretcher", 80}, {"AttChiSymptomDesc", 160}};
  edit([&] {
    for (const auto& [memo, width] : memos) {
      SCOPED_TRACE(memo);
      QWidget* w = window->view().widget(memo);
      ASSERT_NE(w, nullptr);
      // Types 20 characters too many: for a width of 80, 100 are keyed and exactly 80 must remain.
      QTest::keyClicks(w, QString(width + 20, QLatin1Char('W')));
      EXPECT_EQ(window->view().value(memo), std::string(static_cast<std::size_t>(width), 'W'));
    }
  });
}

}  // namespace
}  // namespace claims::professional::form::qt
