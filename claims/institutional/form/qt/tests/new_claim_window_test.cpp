// A value the institutional form cannot store, keyed into the form the
// program opens for a new claim: one message, the focus stays in the field,
// and what is keyed after the correction is kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "claims/document/testing/lob_control_file.h"
#include "claims/framework/cycle/claim_kind.h"
#include "claims/framework/qt/testing/widget_overlaps.h"
#include "claims/institutional/claim_entry_services.h"
#include "claims/institutional/document/tests/document_fixture.h"
#include "claims/institutional/form/qt/claim_entry_ub92_form.h"
#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "platform/qtgui/qt_user_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/qtgui/window_activation.h"

namespace claims::institutional::form::qt {
namespace {

class NewClaimWindow : public document::testing_support::DocumentTest {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    DocumentTest::SetUp();
    CreateTables({"System Counters", "Edit Rules", "Field Hints", "Patients", "Payers", "Institutional Providers",
                  "Institutional Claim Payments", "Institutional Claim Status History"});
    addRow("UTILMAST", {{"ID_3", "500"}});
    ::claims::document::testing_support::WriteLobControlFile(data, true, {{"MCR"}});
    core::Core& program = core::core();
    folders = program.folders;
    program.folders = c->folders;
    program.SessionUserID = "DEMO";
    InstallInstitutionalClaimForm();
    header = std::make_unique<core::SharedTableUse>(framework::InstitutionalClaimKind().SharedSlot);
    program.CodeBaseSession = core::SharedTable(framework::InstitutionalClaimKind().SharedSlot)->EngineHandle();
  }
  void TearDown() override {
    ClaimEntry::FreeClaim();
    ClaimEntry::SetClaimFormFactory(nullptr);
    header.reset();
    core::Core& program = core::core();
    program.folders = folders;
    program.SessionUserID.clear();
    program.CodeBaseSession = 0;
    DocumentTest::TearDown();
  }
  // A new claim through the program's entry point; work runs while it
  // shows, then the claim is abandoned.
  void whileNewClaimShown(const std::function<void(TfrmClaimEntryUB92&)>& work) {
    bool ran = false;
    std::function<void()> whenShown = [&] {
      auto* form = dynamic_cast<TfrmClaimEntryUB92*>(QApplication::activeModalWidget());
      if (!form) {
        QTimer::singleShot(20, whenShown);
        return;
      }
      ran = true;
      EXPECT_TRUE(platform::testing::activateAsWindowManager(form));
      work(*form);
      ui.answerNext(platform::ModalResult::yes);  // abandon it (a box answers for itself)
      form->close();
    };
    QTimer::singleShot(20, whenShown);
    ClaimEntry::EnterClaim();
    EXPECT_TRUE(ran);
  }

  void KeyAStatementDateThatCannotBe(const std::function<std::vector<std::string>()>& messages);

  core::Folders folders;
  std::unique_ptr<core::SharedTableUse> header;
};

std::string Focused() {
  QWidget* w = QApplication::focusWidget();
  return w ? w->objectName().toStdString() : std::string();
}

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Keys typed over the whole text, as after a click and Home.
void KeyOver(QWidget* control, const char* keys) {
  auto* edit = qobject_cast<QLineEdit*>(control);
  ASSERT_NE(edit, nullptr);
  edit->setFocus(Qt::MouseFocusReason);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClicks(edit, keys);
}

// The program's own message boxes, answered once they show: Yes where they
// ask, else their default button; their texts in order.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      texts_.push_back(box->text().toStdString());
      // The window under it becomes active again, as a window manager has it.
      QPointer<QWidget> owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
      QTimer::singleShot(0, [owner] {
        if (owner) QApplication::setActiveWindow(owner);
      });
      QAbstractButton* answer = box->defaultButton();
      for (QAbstractButton* b : box->buttons())
        if (b->text().remove('&') == QStringLiteral("Yes")) answer = b;
      if (answer)
        answer->click();
      else
        box->accept();
    });
    timer_.start();
  }
  std::vector<std::string> take() { return std::exchange(texts_, {}); }

 private:
  QTimer timer_;
  std::vector<std::string> texts_;
};

// A statement from date that cannot be, corrected, then the dates after it.
void NewClaimWindow::KeyAStatementDateThatCannotBe(const std::function<std::vector<std::string>()>& messages) {
  whileNewClaimShown([&](TfrmClaimEntryUB92& form) {
    ASSERT_EQ(Focused(), "PCN");  // the only LOB is taken
    QWidget* from = form.view().widget("StmtFrom");
    ASSERT_NE(from, nullptr);
    KeyOver(from, "13452026");
    QTest::keyClick(from, Qt::Key_Tab);
    QTest::qWait(50);
    Settle();
    EXPECT_EQ(messages(), std::vector<std::string>{"'13/45/2026' is not a valid date"});
    EXPECT_EQ(Focused(), "StmtFrom");
    KeyOver(from, "12012026");  // complete: the date moves on by itself
    Settle();
    EXPECT_EQ(Focused(), "StmtThru");
    KeyOver(form.view().widget("StmtThru"), "12052026");
    Settle();
    ASSERT_EQ(Focused(), "AdmitDate");
    QTest::keyClicks(QApplication::focusWidget(), "11302026");
    Settle();
    ASSERT_EQ(Focused(), "AdmitHour");
    for (int i = 0; i < 2; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      Settle();
    }
    QTest::qWait(50);
    for (const std::string& t : messages()) ADD_FAILURE() << "after the correction: " << t;
    EXPECT_EQ(form.view().value("StmtFrom"), "12/01/2026");
    EXPECT_EQ(form.view().value("StmtThru"), "12/05/2026");
    EXPECT_EQ(form.view().value("AdmitDate"), "11/30/2026");
    dbaccess::TCBTable* header = form.logic().document().header;
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->FieldAsString("C_SERVFROM"), "20261201");
    EXPECT_EQ(header->FieldAsString("C_ADMDATE"), "20261130");
  });
}

TEST_F(NewClaimWindow, AnImpossibleStatementDateGivesOneMessageAndWhatFollowsIsKept) {
  KeyAStatementDateThatCannotBe([this] {
    std::vector<std::string> t = ui.texts();
    ui.clear();
    return t;
  });
}

// The same with the program's message boxes, which take the focus while
// they show.
TEST_F(NewClaimWindow, AnImpossibleStatementDateGivesOneMessageBox) {
  platform::QtUserInteraction boxes;
  platform::ScopedInteraction shown(boxes);
  BoxAnswerer answerer;
  KeyAStatementDateThatCannotBe([&] { return answerer.take(); });
}

}  // namespace
}  // namespace claims::institutional::form::qt

namespace claims::institutional::form::qt {
namespace {

// Esc is the form's key: it stops the flashing and leaves what was typed.
TEST_F(NewClaimWindow, EscapeKeepsWhatWasTyped) {
  whileNewClaimShown([&](TfrmClaimEntryUB92& form) {
    for (const char* control : {"PCN", "PatLName", "Revcd1", "HCPCS1"}) {
      SCOPED_TRACE(control);
      if (std::string_view(control) == "Revcd1") form.view().showPage("tabLines");
      Settle();
      QWidget* edit = form.view().widget(control);
      ASSERT_NE(edit, nullptr);
      ASSERT_TRUE(form.view().setFocus(control));
      // Short of the field's width: a field typed full would move on by itself.
      const std::string typed = std::string_view(control) == "Revcd1"   ? "025"
                                : std::string_view(control) == "HCPCS1" ? "SMIT"
                                                                        : "SMITH";
      QTest::keyClicks(edit, QString::fromStdString(typed));
      ASSERT_EQ(form.view().value(control), typed);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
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
}  // namespace claims::institutional::form::qt

namespace claims::institutional::form::qt {
namespace {

// Every page of a new claim as the program shows it: no control covers
// another, and every tab of each page control is in view.
TEST_F(NewClaimWindow, EveryPageShowsItsControlsApartAndEveryTab) {
  whileNewClaimShown([&](TfrmClaimEntryUB92& form) {
    for (const std::string& page : AllPages()) {
      SCOPED_TRACE(page);
      if (!form.view().visible(page)) continue;
      form.view().showPage(page);
      Settle();
      for (const std::string& pair : framework::qt::testing::OverlappingControls(*form.view().widget(page)))
        ADD_FAILURE() << "overlap: " << pair;
      for (QTabWidget* pages : form.findChildren<QTabWidget*>()) {
        if (!pages->isVisible()) continue;
        for (const std::string& tab : framework::qt::testing::UnreachableTabs(*pages))
          ADD_FAILURE() << pages->objectName().toStdString() << " hides the tab " << tab;
      }
    }
    // Each physician group of the diagnosis page under its role's caption.
    form.view().showPage("tabDiagnosis");
    Settle();
    for (const auto& [caption, id] : {std::pair{"Attending Physician", "AttPhysID"},
                                      std::pair{"Operating Physician", "OperPhysID"},
                                      std::pair{"Other Provider", "OtherPhysID"}}) {
      SCOPED_TRACE(caption);
      QWidget* edit = form.view().widget(id);
      ASSERT_NE(edit, nullptr);
      const QLabel* above = nullptr;
      for (const QLabel* l : form.view().widget("tabDiagnosis")->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == QString::fromLatin1(caption)) above = l;
      ASSERT_NE(above, nullptr);
      const int gap = edit->mapToGlobal(QPoint()).y() - above->mapToGlobal(QPoint()).y();
      EXPECT_GT(gap, 0);
      EXPECT_LT(gap, 2 * edit->height() + 10);
    }
    // The line grid right under its column heads and the page's top.
    form.view().showPage("tabLineDetail");
    Settle();
    QWidget* page = form.view().widget("tabLineDetail");
    QWidget* head = form.view().widget("lblLineHead1");
    QWidget* first = form.view().widget("Revcd1");
    QWidget* second = form.view().widget("Revcd2");
    ASSERT_TRUE(page && head && first && second);
    const int row = second->y() - first->y();
    EXPECT_LT(first->mapTo(page, QPoint()).y() - head->mapTo(page, QPoint()).y(), 2 * row);
    EXPECT_LT(head->mapTo(page, QPoint()).y(), 2 * row);
  });
}

}  // namespace
}  // namespace claims::institutional::form::qt

namespace claims::institutional::form::qt {
namespace {

// Save clicked straight from an impossible date: the date's one message,
// the focus back in it, and the form stays.
TEST_F(NewClaimWindow, SaveClickedFromAnImpossibleDateGivesOneMessage) {
  whileNewClaimShown([&](TfrmClaimEntryUB92& form) {
    QWidget* from = form.view().widget("StmtFrom");
    ASSERT_NE(from, nullptr);
    KeyOver(from, "13452026");
    QTest::mouseClick(form.view().widget("BtnSave"), Qt::LeftButton);
    QTest::qWait(50);
    Settle();
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"'13/45/2026' is not a valid date"});
    EXPECT_EQ(Focused(), "StmtFrom");
    EXPECT_TRUE(form.isVisible());
    ui.clear();
  });
}

}  // namespace
}  // namespace claims::institutional::form::qt
