// TfrmPlanOfCareUB92 through the program's entry points over real tables:
// its five pages (screenshots in the test output folder), the 486 pages
// following the check box, and keys reaching the form through its widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "attachments/attachment_forms.h"
#include "attachments/plan_of_care/form/poc_entry_points.h"
#include "attachments/plan_of_care/qt/poc_form_qt.h"
#include "attachments/plan_of_care_list.h"
#include "attachments/plan_of_care/form/poc_controls.h"
#include "attachments/testing/form_save.h"
#include "claims/framework/qt/testing/fits_screen.h"
#include "claims/framework/qt/tests/type_into_control.h"
#include "claims/framework/typed_store.h"
#include "claims/save/tests/edit_reference_tables.h"
#include "core/sharedtables/main_database_fixture.h"
#include "core/sharedtables/shared_tables.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "platform/qtgui/window_activation.h"

namespace attachments::plan_of_care::qt {
namespace {

// The folder is made on each call, as mkpath also succeeds when it is already there.
QString OutputPath(const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return QString(kestr::testing::kTestOutputDir) + QStringLiteral("/") + QString::fromStdString(name);
}

constexpr const char* kAbandon = "Are you sure you wish to abandon these changes?";

// Holds one plan, number 3, with three frequency lines and one narrative. A test queues its script
// first and then calls ShowPlanOfCare, whose modal loop runs the script.
class PocFormGui : public core::testing::MainDatabase {
 protected:
  // The tables have to exist before the rows are added, and the shared plan table is opened last
  // because its engine handle becomes the program's session.
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Institutional Plans of Care", "Institutional Plan of Care Frequencies",
                  "Institutional Plan of Care Narratives", "Home Health Treatment Codes", "System Counters"});
    CreateTables(claims::save::testing_support::kEditReferenceTables);
    // T_HAS486 is true, so that the first test can untick the box and see the 486 pages disappear.
    AddRow("BCPOC", {{"T_POCNUM", "3"}, {"T_STATUS", "ERR"}, {"T_PCN", "PCN3"}, {"T_PTLNAME", "DOE"},
                     {"T_HAS486", "T"}, {"T_FL48510", "ASPIRIN 81 MG DAILY"}});
    for (int line = 1; line <= 3; ++line)
      AddRow("BCPOCFRQ", {{"TF_POCNUM", "3"}, {"TF_LINE", std::to_string(line)}, {"TF_DISCIPL", line == 1 ? "PT" : "SN"},
                          {"TF_FRQDR01", "3W4"}, {"TF_TREAT01", "B1"}});
    AddRow("BCPOCNAR", {{"TN_POCNUM", "3"}, {"TN_LINE", "1"}, {"TN_NARFRM", "485"}, {"TN_NARID", "21"},
                        {"TN_NARR", "SKILLED NURSING VISITS FOR WOUND CARE"}});
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBCPoc));
    core::Core& program = core::core();
    program.folders = c->folders;
    program.CodeBaseSession = core::SharedTable(core::kSharedBCPoc)->EngineHandle();
    program.SessionUserID = "DEMO";
    InstallPlanOfCareForm();
  }
  // The kept form is freed while the tables are still there, and the factory is emptied so that a
  // later test cannot get a form from this one. The core's handle and folders are cleared before
  // the database goes.
  void TearDown() override {
    FreePlanOfCareForm();
    form::SetPlanOfCareFormFactory({});
    core::Core& program = core::core();
    program.CodeBaseSession = 0;
    program.folders = {};
    program.SessionUserID.clear();
    MainDatabase::TearDown();
  }
  // A row with typed fields from their texts (dates yyyymmdd, logicals T/F).
  void AddRow(const char* alias, const core::testing::FieldValues& values) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : values) claims::framework::StoreTextToField(t.DataHandle(), field, value);
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
  bool looked = false;
  // Call this before the form is shown: the zero timer fires only once the modal loop is running.
  // The script is copied into the timer because this method returns before it runs. Afterwards the
  // form is closed, so a script must leave it open.
  void whileShown(std::function<void(TfrmPlanOfCareUB92&)> look) {
    QTimer::singleShot(0, [this, look] {
      auto* form = dynamic_cast<TfrmPlanOfCareUB92*>(QApplication::activeModalWidget());
      if (!form) {
        ADD_FAILURE() << "no plan of care form shown";
        // Another modal window is closed, so that the call waiting on it returns and the test
        // fails instead of hanging.
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
        return;
      }
      EXPECT_TRUE(platform::testing::activateAsWindowManager(form));
      look(*form);
      // An ASSERT that fails inside the script returns from the script alone, so this is set even
      // then. It proves that the form was shown, not that the checks passed.
      looked = true;
      // The answer is queued before the click, because a question about abandoned changes is asked
      // while the click is being handled.
      ui.answerNext(platform::ModalResult::yes);
      QTest::mouseClick(qobject_cast<QPushButton*>(form->view().widget("BtnClose")), Qt::LeftButton);
    });
  }
};

TEST_F(PocFormGui, TheFivePagesAndTheMedicalUpdateCheck) {
  whileShown([](TfrmPlanOfCareUB92& form) {
    EXPECT_EQ(form.windowTitle().toStdString(), "Home Health Plan of Care Form (485/486)");
    EXPECT_EQ(form.objectName().toStdString(), "frmPlanOfCareUB92");
    auto* pages = qobject_cast<QTabWidget*>(form.view().widget("PageControl1"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->count(), 5);
    EXPECT_NE(form.findChild<QWidget*>(QStringLiteral("cbmPocUB92")), nullptr);
    EXPECT_EQ(form.view().value("PCN"), "PCN3");
    EXPECT_EQ(form.view().value("Discipline1"), "PT");
    EXPECT_EQ(form.view().value("lblFreqDurLN2"), "2");
    for (const char* page : {"tab485_1", "tab485_2", "tab486_1", "tab486_2", "tabMisc"}) {
      form.view().showPage(page);
      QApplication::processEvents();
      EXPECT_TRUE(form.grab().save(OutputPath(std::string("poc_") + page + ".png"))) << page;
    }
    // Alt+PgDn on the frequency page pages the lines.
    form.view().showPage("tab486_1");
    form.view().setFocus("Discipline1");
    QTest::keyClick(form.view().widget("Discipline1"), Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(form.view().value("lblFreqDurLN1"), "3");
    EXPECT_EQ(form.view().value("Discipline1"), "SN");
    form.view().showPage("tab485_1");
    auto* check = qobject_cast<QCheckBox*>(form.view().widget("chkInclude486"));
    ASSERT_NE(check, nullptr);
    // click() sends the clicked signal as a user's mouse would, which setChecked would not. The
    // box starts ticked, so this unticks it; the edit also turns the close button into Cancel.
    check->click();
    EXPECT_FALSE(form.view().visible("tab486_1"));
    EXPECT_FALSE(form.view().visible("tab486_2"));
    EXPECT_EQ(form.view().value("BtnClose"), "&Cancel");
  });
  EXPECT_FALSE(ShowPlanOfCare(3, false, false, false, nullptr));  // cancelled
  EXPECT_TRUE(looked);
  // The whole list is compared, so a second question or any other message fails the test as well.
  EXPECT_EQ(ui.texts(), std::vector<std::string>{kAbandon});
}

// A complete date moves on by itself; its error pulls the focus back once,
// and the next Tab lets the user go on.
TEST_F(PocFormGui, AFutureStartOfCarePullsTheFocusBackOnceThroughTheWidgets) {
  whileShown([](TfrmPlanOfCareUB92& form) {
    QWidget* soc = form.view().widget("SOC");
    ASSERT_NE(soc, nullptr);
    form.activateWindow();
    soc->setFocus();
    QApplication::processEvents();
    // The date is put in whole and Change is raised by hand, in place of the last typed digit. The
    // year 2999 keeps it in the future whenever the test runs.
    form.view().setValue("SOC", "01/01/2999");
    form.logic().ControlEvent("SOC", claims::framework::ControlEvent::Change);
    // Lets pending events run, so that the focus is checked after it has been moved on and pulled
    // back.
    QApplication::processEvents();
    EXPECT_EQ(form.view().value("lblErrorMessage"), "Future Dates Not Allowed");
    EXPECT_EQ(form.view().activeControl(), "SOC");
    EXPECT_EQ(form.logic().opening().errors.size(), 1u);
    QTest::keyClick(soc, Qt::Key_Tab);
    QApplication::processEvents();
    // Reaching the next field shows that the error does not hold the focus a second time, although
    // the date was not corrected.
    EXPECT_EQ(form.view().activeControl(), "ProviderNo");
  });
  ShowPlanOfCare(3, false, false, false, nullptr);
  EXPECT_TRUE(looked);
}

// The patient's and physician's zips are masked edits: typed with 9 digits,
// 5 digits and nothing, saved and reopened, the row holds their digits
// whole (a C 9 field kept the hyphen and lost the last digit).
TEST_F(PocFormGui, TypedZipsAreStoredAsTheirDigits) {
  auto storedField = [](const char* field) { return ::attachments::testing::StoredField("BCPOC", 1, field); };
  const struct {
    const char *typed, *stored;
  } cases[] = {{"123456789", "123456789"}, {"12345", "12345"}, {"", ""}};
  // The cases run in turn on the same row. The 5 digits must therefore also remove the tail of the
  // 9 stored before them, and the empty case must clear what the second one left.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    bool saved = false;
    // Capturing locals by reference works because ShowPlanOfCare returns only after the form has
    // closed. If no form is found the assertion leaves the lambda, and saved stays false.
    QTimer::singleShot(0, [&] {
      auto* form = dynamic_cast<TfrmPlanOfCareUB92*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      EXPECT_TRUE(platform::testing::activateAsWindowManager(form));
      for (const char* zip : {"PatZip", "PhysZip"})
        claims::framework::testing_support::TypeIntoControl(form->view(), form::PlanOfCareControls(), zip, k.typed);
      saved = ::attachments::testing::SaveShown(*form, ui);
    });
    ShowPlanOfCare(3, false, false, false, nullptr);
    EXPECT_TRUE(saved);
    EXPECT_EQ(storedField("T_PTZIP"), k.stored);
    EXPECT_EQ(storedField("T_PHYZIP"), k.stored);
    std::string reopened;
    // The form is opened again to see that the stored digits also come back through the masked
    // edit as they were typed.
    whileShown([&](TfrmPlanOfCareUB92& form) { reopened = form.view().value("PatZip"); });
    ShowPlanOfCare(3, true, false, false, nullptr);
    EXPECT_EQ(reopened, k.stored);
  }
}

// A name pasted as a spreadsheet gives it (a line break inside and after
// the cell, small letters): the plan stores it on one line, in the edit's
// capitals.
TEST_F(PocFormGui, APastedNameIsStoredOnOneLineInCapitals) {
  bool saved = false;
  QTimer::singleShot(0, [&] {
    auto* form = dynamic_cast<TfrmPlanOfCareUB92*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->activateWindow();
    // The inner line break becomes one space, the last one is dropped and the letters are raised,
    // so "o\r\nbrien\r\n" ends up as "O BRIEN".
    claims::framework::testing_support::PasteIntoControl(form->view(), form::PlanOfCareControls(), "PatLName",
                                                         "o\r\nbrien\r\n");
    saved = ::attachments::testing::SaveShown(*form, ui);
  });
  ShowPlanOfCare(3, false, false, false, nullptr);
  EXPECT_TRUE(saved);
  EXPECT_EQ(::attachments::testing::StoredField("BCPOC", 1, "T_PTLNAME"), "O BRIEN");
}

}  // namespace
}  // namespace attachments::plan_of_care::qt

namespace attachments::plan_of_care::qt {
namespace {

// An impossible date typed and left with Tab: one message, the focus stays.
TEST_F(PocFormGui, AnImpossibleDateGivesOneMessageAndKeepsTheFocus) {
  whileShown([this](TfrmPlanOfCareUB92& form) {
    auto* soc = qobject_cast<QLineEdit*>(form.view().widget("SOC"));
    ASSERT_NE(soc, nullptr);
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    soc->setFocus(Qt::MouseFocusReason);
    soc->selectAll();
    // Home puts the cursor on the first place of the mask, so that the digits fill it from the
    // left.
    QTest::keyClick(soc, Qt::Key_Home);
    // Only digits are typed and the mask supplies the slashes, so the message quotes 02/30/2026.
    // February has no 30th day.
    QTest::keyClicks(soc, "02302026");
    QTest::keyClick(soc, Qt::Key_Tab);
    // Several rounds, so that a second message or a late focus move set off by the first events
    // would still show up in the checks below.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"'02/30/2026' is not a valid date"});
    // The form's own idea of the active control and the real keyboard focus are checked
    // separately, since the two could differ.
    EXPECT_EQ(form.view().activeControl(), "SOC");
    EXPECT_EQ(QApplication::focusWidget(), soc);
    // Empties the record once it has been checked, before whileShown queues its answer and closes
    // the form.
    ui.clear();
  });
  ShowPlanOfCare(3, false, false, false, nullptr);
  EXPECT_TRUE(looked);
}

// On a 1280x800 screen (or a smaller one) the form opens within the screen,
// Save and Close in view; the pages scroll instead.
TEST_F(PocFormGui, TheFormFitsA1280By800ScreenWithItsButtonsInView) {
  // Starts with a text, because an empty result means that everything fits; a script that never
  // ran could otherwise pass.
  std::string misfit = "not shown";
  whileShown([&](TfrmPlanOfCareUB92& form) {
    misfit = claims::framework::qt::testing::WhatDoesNotFitTheScreen(form, form.view(),
                                                                       {"BtnSave", "BtnSaveWithErrors", "BtnClose"});
  });
  ShowPlanOfCare(3, false, false, false, nullptr);
  EXPECT_TRUE(looked);
  EXPECT_EQ(misfit, "");
}

}  // namespace
}  // namespace attachments::plan_of_care::qt
