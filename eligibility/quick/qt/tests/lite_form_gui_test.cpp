// TfrmEligReqEntryLite through the program's entry points over real tables:
// the empty form and a refused save (screenshots in the test output folder),
// the rebuild for the other kind, and the lookup lists of its edits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "claims/framework/qt/tests/type_into_control.h"
#include "claims/save/tests/edit_reference_tables.h"
#include "core/gui/testing/lookup_list_pick.h"
#include "edits/edit_engine.h"
#include "eligibility/eligibility_forms.h"
#include "eligibility/entry/tests/request_tables.h"
#include "eligibility/quick/form/quick_controls.h"
#include "eligibility/quick/form/quick_entry.h"
#include "eligibility/quick/qt/lite_form_qt.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "platform/qtgui/window_activation.h"

namespace eligibility::quick::qt {
namespace {

// Creates the folder, with missing parents, before naming the file; an existing folder is no
// error.
QString OutputPath(const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return QString(kestr::testing::kTestOutputDir) + QStringLiteral("/") + QString::fromStdString(name);
}

// Runs the form against real tables and the program-wide core. Because that core outlives a single
// test, what is set up here is put back or cleared afterwards.
class LiteFormGui : public entry::testing_support::RequestTables {
 protected:
  void SetUp() override {
    // Qt needs its application object before a widget can be made. The base SetUp follows because
    // the tables and the folders used below come from it.
    platform::testing::testApp();
    RequestTables::SetUp();
    CreateTables({"Eligibility Service Types", "Place of Service Codes", "Place of Service Assignments"});
    // Two service types, which is the count the empty form's service box is checked against.
    addRow("ELSRVTP", {{"ELSV_CODE", "30"}, {"ELSV_DESC", "Health Benefit Plan Coverage"}});
    addRow("ELSRVTP", {{"ELSV_CODE", "33"}, {"ELSV_DESC", "Chiropractic"}});
    // Both kinds' request tables are opened, since the tests enter both. A failure ends SetUp
    // here, before the table's handle is taken below.
    for (std::uint8_t slot : {core::kSharedBCElgRq, core::kSharedBSElgRq}) ASSERT_TRUE(core::OpenSharedTable(slot));
    edits::ResetEditEngine();
    core::Core& program = core::core();
    // Copied before the first change, so the settings changed here or inside a test can be
    // restored.
    saved = program.settings;
    program.settings.EnableUB92Ansi270EligibilitySupport = program.settings.Enable1500Ansi270EligibilitySupport = true;
    program.settings.EnableClaimEditErrorAutoDisplay = false;
    program.folders = c->folders;
    program.CodeBaseSession = core::SharedTable(core::kSharedBCElgRq)->EngineHandle();
    program.SessionUserID = "DEMO";
    InstallEligibilityRequestLiteForm();
  }
  // The kept form goes first, while its tables, settings and session are still in place. The
  // session handle is cleared before the base class takes the tables down, so the core does not
  // keep a stale one.
  void TearDown() override {
    FreeEligReqEntryLiteForm();
    SetLiteFormFactory({});
    edits::ResetEditEngine();
    core::Core& program = core::core();
    program.settings = saved;
    program.CodeBaseSession = 0;
    program.folders = {};
    program.SessionUserID.clear();
    RequestTables::TearDown();
  }
  // Call this before the entry point, which blocks in the modal loop: the zero timer fires inside
  // that loop. The callback is copied because this function returns long before it runs, while the
  // test's locals it refers to live on through the entry call. Clicking BtnClose at the end lets
  // the entry return.
  void whileShown(std::function<void(TfrmEligReqEntryLite&)> look) {
    QTimer::singleShot(0, [look] {
      auto* form = dynamic_cast<TfrmEligReqEntryLite*>(QApplication::activeModalWidget());
      if (!form) {
        ADD_FAILURE() << "no quick form shown";
        // Another modal window is closed, since leaving it open would keep the entry call from
        // returning.
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
        return;
      }
      // Qt reports a focus widget only for an active window, and the focus checks and key presses
      // depend on it.
      EXPECT_TRUE(platform::testing::activateAsWindowManager(form));
      look(*form);
      QTest::mouseClick(qobject_cast<QPushButton*>(form->view().widget("BtnClose")), Qt::LeftButton);
    });
  }
  // The program's settings as they were before SetUp changed them.
  core::Settings saved;
};

TEST_F(LiteFormGui, TheEmptyFormAndARefusedSave) {
  // The new request has no payer, so the trimmed payer ID has length 0, the condition "> 0" is
  // false and the save is refused with this text.
  claims::save::testing_support::AddRule(
      {"BCELGRQ", "E_ISID01", 'F', "LEN(TRIM(E_ISID01)) > 0", "Payer ID Is Required", true});
  QString title;
  int groups = 0, services = 0;
  std::string message, focus;
  bool saveWithShown = false;
  whileShown([&](TfrmEligReqEntryLite& form) {
    title = form.windowTitle();
    groups = static_cast<int>(form.findChildren<QGroupBox*>().size());
    services = form.box(ChoiceBox::ServiceType)->count();
    focus = form.view().activeControl();
    // Lets pending focus and paint work finish, so the picture shows the settled form. The same is
    // done after the save click, before the message is read.
    QApplication::processEvents();
    EXPECT_TRUE(form.grab().save(OutputPath("eligreq_lite_empty.png")));
    QTest::mouseClick(qobject_cast<QPushButton*>(form.view().widget("BtnSave")), Qt::LeftButton);
    QApplication::processEvents();
    message = form.view().value("lblErrorMessage");
    saveWithShown = form.view().visible("BtnSaveWithErrors");
    EXPECT_TRUE(form.grab().save(OutputPath("eligreq_lite_refused.png")));
  });
  // The answer is queued before the entry starts, because the question comes up while the entry
  // call is still blocking.
  ui.answerNext(platform::ModalResult::yes);  // abandon the new request
  // An abandoned request gives 0; a saved one gives its request number, as the next tests use it.
  EXPECT_EQ(EnterEligibilityRequestLite(true), 0);
  EXPECT_EQ(title.toStdString(), kLiteCaption);
  EXPECT_EQ(groups, 2);
  EXPECT_EQ(services, 2);
  EXPECT_EQ(focus, "cbPayer");  // no payer to preselect
  EXPECT_EQ(message, "Payer ID Is Required");
  EXPECT_TRUE(saveWithShown);
}

TEST_F(LiteFormGui, ASaveThroughTheWidgetsKeepsTheRowLockedToTheEnd) {
  // whileShown does not fit here: it would click BtnClose after the save, whereas a successful
  // save ends the entry by itself.
  QTimer::singleShot(0, [] {
    auto* form = dynamic_cast<TfrmEligReqEntryLite*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(qobject_cast<QPushButton*>(form->view().widget("BtnSave")), Qt::LeftButton);
  });
  const int n = EnterEligibilityRequestLite(false);
  EXPECT_GT(n, 0);
  // No message is expected during a clean save, so a text that was shown is reported as a failure
  // with its wording.
  for (const std::string& t : ui.texts()) ADD_FAILURE() << t;
  // The returned number finds the stored row in the other kind's table; exactly one row with this
  // status must come back.
  EXPECT_EQ(rows("BSELGRQ", "E_REQNUM", n, "E_STATUS"), std::vector<std::string>{"CLN"});
}

// Names pasted as a spreadsheet gives them (a line break inside and after
// the cell, small letters): the new request stores them on one line, in the
// edits' capitals.
TEST_F(LiteFormGui, PastedNamesAreStoredOnOneLineInCapitals) {
  // Traced by the first pair: the break inside "O\r\nBRIEN" becomes a single space, giving "O
  // BRIEN". In the second, the trailing break is dropped and the letters are raised, giving
  // "JANE".
  const struct {
    const char *control, *field, *pasted, *stored;
  } pastes[] = {{"PatLastName", "E_PTLNAME", "O\r\nBRIEN", "O BRIEN"},
                {"PatFirstName", "E_PTFNAME", "jane\n", "JANE"}};
  QTimer::singleShot(0, [&] {
    auto* form = dynamic_cast<TfrmEligReqEntryLite*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->activateWindow();
    // Pasting works on the focused control, so the window has to be active first; the wait is
    // limited to two seconds.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form, 2000));
    for (const auto& p : pastes)
      claims::framework::testing_support::PasteIntoControl(form->view(), EligReqEntryLiteControls(), p.control,
                                                           p.pasted);
    QTest::mouseClick(qobject_cast<QPushButton*>(form->view().widget("BtnSave")), Qt::LeftButton);
  });
  const int n = EnterEligibilityRequestLite(false);
  // Stops here without a request number, as there would be no row to look up.
  ASSERT_GT(n, 0);
  for (const auto& p : pastes)
    EXPECT_EQ(rows("BSELGRQ", "E_REQNUM", n, p.field), std::vector<std::string>{p.stored}) << p.field;
}

TEST_F(LiteFormGui, TheFourBoxesSayWhatTheyHold) {
  // Set before the form is built. SetUp has already taken its copy of the settings, so TearDown
  // undoes this.
  core::core().settings.ShowClaimFormControlHints = true;
  std::vector<std::string> hints;
  whileShown([&](TfrmEligReqEntryLite& form) {
    for (ChoiceBox b : {ChoiceBox::Payer, ChoiceBox::Provider, ChoiceBox::ServiceType, ChoiceBox::Facility})
      hints.push_back(form.box(b)->toolTip().toStdString());
  });
  ui.answerNext(platform::ModalResult::yes);
  EXPECT_EQ(EnterEligibilityRequestLite(true), 0);
  // The whole list is compared, so a missing hint or two swapped boxes fail as well as a wrong
  // text.
  EXPECT_EQ(hints, (std::vector<std::string>{
                       "The payer to whom this eligibility/benefit request will be submitted.",
                       "The provider requesting this eligibility/benefit information.",
                       "The desired eligibility/benefit Service Type code.",
                       "The optional eligibility/benefit Service Facility Type code. (i.e., Place of Service)"}));
}

TEST_F(LiteFormGui, TheKeptFormIsRebuiltForTheOtherKind) {
  QDialog* first = nullptr;
  QDialog* second = nullptr;
  whileShown([&](TfrmEligReqEntryLite& form) { first = &form; });
  ui.answerNext(platform::ModalResult::yes);
  EXPECT_EQ(EnterEligibilityRequestLite(true), 0);
  whileShown([&](TfrmEligReqEntryLite& form) { second = &form; });
  ui.answerNext(platform::ModalResult::yes);
  EXPECT_EQ(EnterEligibilityRequestLite(true), 0);
  // Two entries of the same kind must show the same window. The addresses are compared before the
  // third entry, which replaces that window, and they are not followed.
  EXPECT_EQ(first, second);
  whileShown([](TfrmEligReqEntryLite&) {});
  ui.answerNext(platform::ModalResult::yes);
  EXPECT_EQ(EnterEligibilityRequestLite(false), 0);
  EXPECT_EQ(ProgramLiteEntryPoints().KeptForm() != nullptr, true);
}

// The edits are bound by their header fields: each field's lookup list,
// the site's (LOOKLOCL) or the shared one (LOOKUP), opens on F2 and on a
// right-click; the entry's code goes in and the focus moves on.
TEST_F(LiteFormGui, F2AndRightClickOpenTheLookupListsOfTheHeaderFields) {
  // The lists are attached when the window is built. TearDown frees the form after each test, so
  // this test's entry builds a new one that finds these tables.
  CreateTables({"Local Lookup Values", "Lookup Values"});
  // Two entries per field, because the helper picks the second: "19 CHILD" here and "M MALE"
  // below.
  for (const char* entry : {"01 SPOUSE", "19 CHILD"})
    addRow("Looklocl", {{"LK_FORM", std::string(kLiteFormName)}, {"LK_FIELD", "E_SBPTREL"}, {"LK_DATA", entry}});
  for (const char* entry : {"F FEMALE", "M MALE"})
    addRow("Lookup", {{"LK_FORM", std::string(kLiteFormName)}, {"LK_FIELD", "E_PTGEN"}, {"LK_DATA", entry}});
  // One pick: the edit, F2 or right-click, the code expected in the edit and the control expected
  // to have the focus next. Of "19 CHILD" only the part before the space, "19", is stored.
  struct Case {
    const char* control;
    bool byKey;
    const char* chosen;
    const char* next;
  };
  const Case cases[] = {{"SubPatientRel", true, "19", "SubGender"},
                        {"SubPatientRel", false, "19", "SubGender"},
                        {"PatGender", true, "M", "PatDOB"},
                        {"PatGender", false, "M", "PatDOB"}};
  std::vector<core::gui::testing::LookupListPick> seen;
  whileShown([&](TfrmEligReqEntryLite& form) {
    for (const Case& k : cases) {
      form.activateWindow();  // back from the last menu
      // A failed assertion leaves just this callback, not the test. The form is still closed
      // afterwards, and the list of picks stays short.
      ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 2000));
      seen.push_back(core::gui::testing::PickSecondLookupEntry(form, k.control, k.byKey));
    }
  });
  ui.answerNext(platform::ModalResult::yes);  // abandon the new request
  EXPECT_EQ(EnterEligibilityRequestLite(true), 0);
  // Guards the loop below, which uses one index for both lists.
  ASSERT_EQ(seen.size(), std::size(cases));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Adds the case to a failure's output, for example "PatGender F2", as the four share the same
    // checks.
    SCOPED_TRACE(std::string(cases[i].control) + (cases[i].byKey ? " F2" : " right-click"));
    EXPECT_EQ(seen[i].items.size(), 2u);
    EXPECT_EQ(seen[i].value, cases[i].chosen);
    EXPECT_EQ(seen[i].focus, cases[i].next);
  }
}

}  // namespace
}  // namespace eligibility::quick::qt
