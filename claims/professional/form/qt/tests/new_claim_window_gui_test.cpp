// A value the professional form cannot store, keyed into the form the
// program opens for a new claim: one message, the focus stays in the field,
// nothing follows from the value, and the corrected value goes on as usual.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTabWidget>
#include <QTimer>

#include "claims/framework/qt/testing/widget_overlaps.h"
#include "claims/professional/claim_entry_services.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/form/qt/claim_form_1500_qt.h"
#include "claims/professional/form/qt/tests/program_session.h"
#include "core/create_tables.h"
#include "core/sharedtables/shared_tables.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "platform/qtgui/window_activation.h"

namespace claims::professional::form::qt {
namespace {

using namespace claims::professional::document::testing_support;

class NewClaimWindow : public testing_support::ProgramForm {
 protected:
  // A new claim through the program's entry point; work runs while it
  // shows, then the claim is abandoned.
  void whileNewClaimShown(const std::function<void(TfrmClaimEntry1500&)>& work) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* form = dynamic_cast<TfrmClaimEntry1500*>(QApplication::activeModalWidget());
      if (!form) {
        ADD_FAILURE() << "no claim form shown";
        return;
      }
      ran = true;
      EXPECT_TRUE(platform::testing::activateAsWindowManager(form));
      work(*form);
      ui.answerNext(platform::ModalResult::yes);  // abandon it
      form->close();
    });
    claims::professional::ClaimEntry::EnterClaim();
    EXPECT_TRUE(ran);
  }
};

std::string Focused() {
  QWidget* w = QApplication::focusWidget();
  return w ? w->objectName().toStdString() : std::string();
}

// Keys typed from the start of an edit, as after a click into it.
void KeyInto(QLineEdit* edit, const char* keys) {
  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
  QTest::keyClicks(edit, keys);
}

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST_F(NewClaimWindow, AnImpossibleDateGivesOneMessageAndKeepsTheFocus) {
  const struct {
    const char* page;
    const char* control;
    const char* next;  // where Tab goes once the date reads (past the thru date it filled)
    const char* keys;
    const char* shown;
  } cases[] = {
      {"tabLineDetail", "ServDateFrom1", "PosCode1", "02302026", "02/30/2026"},
      {"tabLineDetail", "ServDateFrom1", "PosCode1", "13452026", "13/45/2026"},
      {"tabPatient", "PatDOB", "", "02301980", "02/30/1980"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + c.keys);
    ui.clear();
    whileNewClaimShown([&](TfrmClaimEntry1500& form) {
      form.view().showPage(c.page);
      Settle();
      auto* edit = qobject_cast<QLineEdit*>(form.view().widget(c.control));
      ASSERT_NE(edit, nullptr);
      ASSERT_TRUE(form.view().setFocus(c.control));
      KeyInto(edit, c.keys);
      ASSERT_EQ(form.view().value(c.control), c.shown);
      QTest::keyClick(edit, Qt::Key_Tab);
      Settle();
      ASSERT_EQ(ui.texts(), std::vector<std::string>{"'" + std::string(c.shown) + "' is not a valid date"});
      EXPECT_EQ(Focused(), c.control);
      EXPECT_EQ(form.view().value(c.control), c.shown);
      if (std::string_view(c.control) == "ServDateFrom1") {
        // The thru date takes the from date only once it reads.
        EXPECT_EQ(form.view().value("ServDateThru1"), "");
      }
      // Tab again on the same text: refused again, once.
      QTest::keyClick(edit, Qt::Key_Tab);
      Settle();
      EXPECT_EQ(ui.texts().size(), 2u);
      EXPECT_EQ(Focused(), c.control);
      // Corrected, the date is left without a word.
      ui.clear();
      edit->selectAll();
      KeyInto(edit, "12012026");
      QTest::keyClick(edit, Qt::Key_Tab);
      Settle();
      for (const std::string& t : ui.texts()) ADD_FAILURE() << "after the correction: " << t;
      EXPECT_NE(Focused(), c.control);
      if (*c.next) {
        EXPECT_EQ(Focused(), c.next);
        EXPECT_EQ(form.view().value("ServDateThru1"), "12/01/2026");
      }
      ui.clear();
    });
  }
}

}  // namespace
}  // namespace claims::professional::form::qt

namespace claims::professional::form::qt {
namespace {

// Esc is the form's key: it stops the flashing and leaves what was typed.
TEST_F(NewClaimWindow, EscapeKeepsWhatWasTyped) {
  whileNewClaimShown([&](TfrmClaimEntry1500& form) {
    form.view().showPage("tabPatient");
    Settle();
    const struct {
      const char* page;
      const char* control;
      const char* keys;
      const char* shown;
    } cases[] = {{"tabPatient", "PatLName", "SMITH", "SMITH"},
                 {"tabLineDetail", "ProcCode1", "9921", "9921"},
                 {"tabLineDetail", "Charges1", "12", "12"}};
    for (const auto& c : cases) {
      const char* control = c.control;
      SCOPED_TRACE(control);
      form.view().showPage(c.page);
      Settle();
      auto* edit = qobject_cast<QLineEdit*>(form.view().widget(control));
      ASSERT_NE(edit, nullptr);
      ASSERT_TRUE(form.view().setFocus(control));
      const std::string typed = c.shown;
      KeyInto(edit, c.keys);
      ASSERT_EQ(form.view().value(control), typed);
      ASSERT_EQ(Focused(), control);
      QTest::keyClick(edit, Qt::Key_Escape);
      Settle();
      EXPECT_EQ(form.view().value(control), typed);
      EXPECT_TRUE(form.isVisible());
      EXPECT_EQ(Focused(), control);
    }
    for (const std::string& t : ui.texts()) ADD_FAILURE() << t;
    ui.clear();
  });
}

}  // namespace
}  // namespace claims::professional::form::qt

namespace claims::professional::form::qt {
namespace {

// Every page of a new claim as the program shows it: no control covers
// another, and every tab of each page control is in view.
TEST_F(NewClaimWindow, EveryPageShowsItsControlsApartAndEveryTab) {
  whileNewClaimShown([&](TfrmClaimEntry1500& form) {
    for (QTabWidget* pages : form.findChildren<QTabWidget*>()) {
      for (int i = 0; i < pages->count(); ++i) {
        QWidget* page = pages->widget(i);
        if (!framework::qt::testing::PageReachable(page)) continue;
        form.view().showPage(page->objectName().toStdString());
        Settle();
        if (!page->isVisible()) continue;  // a page of a page control not in view
        SCOPED_TRACE(page->objectName().toStdString());
        for (const std::string& pair : framework::qt::testing::OverlappingControls(*page))
          ADD_FAILURE() << "overlap: " << pair;
        for (QTabWidget* shown : form.findChildren<QTabWidget*>()) {
          if (!shown->isVisible()) continue;
          for (const std::string& tab : framework::qt::testing::UnreachableTabs(*shown))
            ADD_FAILURE() << shown->objectName().toStdString() << " hides the tab " << tab;
        }
      }
    }
  });
}

}  // namespace
}  // namespace claims::professional::form::qt
