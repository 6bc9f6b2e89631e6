// TfrmEligReqEntry through the program's entry points over real tables:
// the five tabs of both kinds (screenshots in the test output folder), the
// rebuild for the other kind, a read-only opening, and keys reaching the
// form through its widgets.
#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "claims/framework/qt/testing/fits_screen.h"
#include "core/gui/testing/lookup_list_pick.h"
#include "eligibility/eligibility_forms.h"
#include "eligibility/entry/entry_points.h"
#include "eligibility/entry/qt/request_form_qt.h"
#include "claims/framework/qt/tests/type_into_control.h"
#include "eligibility/entry/entry_controls.h"
#include "eligibility/entry/request_validation.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_values.h"
#include "eligibility/entry/tests/request_tables.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "platform/qtgui/window_activation.h"

namespace eligibility::entry::qt {
namespace {

// Creates the output folder on demand; mkpath also succeeds when the folder is already there.
QString OutputPath(const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return QString(kestr::testing::kTestOutputDir) + QStringLiteral("/") + QString::fromStdString(name);
}

// Shows the real form through the entry points over the fixture's tables. The entry calls are
// modal and block until the window closes, so each test queues its work on a zero timer first and
// checks the collected results after the call returns.
class RequestFormGui : public testing_support::RequestTables {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    RequestTables::SetUp();
    // Request 7 is the institutional request that the tests reopen; its "UNP" status lets it be
    // edited.
    addRequest(document::InstitutionalRequests(), 7, "UNP");
    for (std::uint8_t slot : {core::kSharedBCElgRq, core::kSharedBSElgRq}) ASSERT_TRUE(core::OpenSharedTable(slot));
    core::Core& program = core::core();
    program.folders = c->folders;
    // The session handle comes from an open shared table, so the tables must be opened before this
    // line.
    program.CodeBaseSession = core::SharedTable(core::kSharedBCElgRq)->EngineHandle();
    program.SessionUserID = "DEMO";
    InstallEligibilityRequestForm();
  }
  void TearDown() override {
    // The kept window goes first, while the session and folders it was made with are still set.
    // Clearing the factory and the program's fields afterwards keeps them from reaching the next
    // test.
    FreeEligReqEntryForm();
    SetRequestFormFactory({});
    core::Core& program = core::core();
    program.CodeBaseSession = 0;
    program.folders = {};
    program.SessionUserID.clear();
    RequestTables::TearDown();
  }
  // Runs while the form is shown: what it saw, then Close.
  void whileShown(std::function<void(TfrmEligReqEntry&)> look) {
    // The timer fires inside the modal window's event loop, so whileShown must come before the
    // call that shows the form. look is copied into the timer, but the test's locals it refers to
    // must live until that call returns.
    QTimer::singleShot(0, [look] {
      auto* form = dynamic_cast<TfrmEligReqEntry*>(QApplication::activeModalWidget());
      if (!form) {
        ADD_FAILURE() << "no request form shown";
        // Closes whatever other modal window came up, as the blocked entry call would otherwise
        // wait for it.
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
        return;
      }
      EXPECT_TRUE(platform::testing::activateAsWindowManager(form));
      look(*form);
      // Clicks Close even after a failed ASSERT in look, since such a failure returns from look
      // alone.
      QTest::mouseClick(qobject_cast<QPushButton*>(form->view().widget("BtnClose")), Qt::LeftButton);
    });
  }
};

TEST_F(RequestFormGui, TheFiveTabsOfBothKinds) {
  const char* pages[] = {"tabPatientSubGeneral", "tabEBILines", "tabSourceReceiver", "tabPatientSubExt",
                         "tabReceiverExt"};
  for (const bool institutional : {true, false}) {
    const std::string kind = institutional ? "ub92" : "1500";
    QString title;
    int groups = 0;
    whileShown([&](TfrmEligReqEntry& form) {
      title = form.windowTitle();
      groups = static_cast<int>(form.findChildren<QGroupBox*>().size());
      // A new request starts on the patient control number, with the information source type
      // already filled in.
      EXPECT_EQ(form.view().activeControl(), "PatPCN");
      EXPECT_EQ(form.view().value("InfoSrcType"), "PR");
      for (const char* page : pages) {
        form.view().showPage(page);
        QApplication::processEvents();
        EXPECT_TRUE(form.grab().save(OutputPath("eligreq_" + kind + "_" + page + ".png"))) << page;
      }
    });
    // The answer is queued before the form opens, because closing a new request asks a question
    // while the entry call is still blocked.
    ui.answerNext(platform::ModalResult::yes);  // abandon the new request
    // An abandoned new request gives number 0.
    EXPECT_EQ(EnterEligibilityRequest(institutional), 0);
    EXPECT_EQ(title.toStdString(), document::RequestKindOf(institutional).Caption);
    EXPECT_EQ(groups, 10);
  }
}

TEST_F(RequestFormGui, TheKeptFormIsRebuiltForTheOtherKind) {
  // Only the addresses are compared, so the pointers are never followed after the window has
  // closed.
  QDialog* first = nullptr;
  QDialog* second = nullptr;
  whileShown([&](TfrmEligReqEntry& form) { first = &form; });
  EXPECT_TRUE(ShowEligibilityRequest(true, 7, true, false, false));
  whileShown([&](TfrmEligReqEntry& form) { second = &form; });
  EXPECT_TRUE(ShowEligibilityRequest(true, 7, true, false, false));
  // The same kind twice reuses the kept window; the professional entry that follows makes the
  // institutional cycle give its window up.
  EXPECT_EQ(first, second);
  QString title;
  whileShown([&](TfrmEligReqEntry& form) { title = form.windowTitle(); });
  ui.answerNext(platform::ModalResult::yes);
  EXPECT_EQ(EnterEligibilityRequest(false), 0);
  EXPECT_EQ(title, QStringLiteral("Professional Eligibility Benefit Request Form"));
  EXPECT_EQ(ProgramEntryPoints().Cycle(true).KeptForm(), nullptr);
}

TEST_F(RequestFormGui, AReadOnlyOpeningThroughTheWidgets) {
  std::string message, name;
  // Both start at the opposite of what is expected, so a look that never ran cannot pass.
  bool saveShown = true, nameReadOnly = false;
  whileShown([&](TfrmEligReqEntry& form) {
    message = form.view().value("lblErrorMessage");
    name = form.view().value("PatLastName");
    saveShown = form.view().widget("BtnSave")->isVisible();
    nameReadOnly = form.view().readOnly("PatLastName");
  });
  // The third argument, true here, opens the request locked: the message appears, Save is hidden
  // and the name cannot be edited, though the data is still shown.
  EXPECT_TRUE(ShowEligibilityRequest(true, 7, true, false, false));
  EXPECT_EQ(message, "Eligibility request cannot be modified.");
  EXPECT_EQ(name, "DOE");
  EXPECT_FALSE(saveShown);
  EXPECT_TRUE(nameReadOnly);
}

TEST_F(RequestFormGui, KeysReachTheFormThroughItsWidgets) {
  std::string page, clipboard, closeCaption;
  whileShown([&](TfrmEligReqEntry& form) {
    closeCaption = form.view().value("BtnClose");  // "UNP" opens editing
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form, 2000));
    QWidget* pcn = form.view().widget("PatPCN");
    pcn->setFocus();
    // Copies the table alias and field behind the focused control, here BCELGRQ->E_PCN, to the
    // clipboard.
    QTest::keyClick(pcn, Qt::Key_F3, Qt::ControlModifier | Qt::ShiftModifier);  // Alt+F3's second chord
    clipboard = QApplication::clipboard()->text().toStdString();
    // Sent to whatever holds the focus now, as the chord before it may have moved it. Page Down
    // goes from the first tab to the second, tabEBILines.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    page = form.view().currentPage("PageControl1");
    // Leave without the cancel: nothing was changed by the keys.
    form.logic().hooks().cancel = [] { return true; };
  });
  EXPECT_FALSE(ShowEligibilityRequest(true, 7, false, false, false));  // closed while editing: cancelled
  EXPECT_EQ(closeCaption, "&Cancel");
  EXPECT_EQ(clipboard, "BCELGRQ->E_PCN");
  EXPECT_EQ(page, "tabEBILines");
}

// The zips are masked edits: typed with 9 digits, 5 digits and nothing,
// saved and reopened, the row holds their digits. With the non-ZIP postal
// codes on, the patient's and subscriber's take a foreign code as typed.
TEST_F(RequestFormGui, TypedZipsAreStoredAsTheirDigits) {
  const char* const zips[] = {"PatZip", "SubZip", "InfoRcvrZip"};
  const char* const fields[] = {"E_PTZIP", "E_SBZIP", "E_IRZIP"};
  // While the form is shown: work, and no Close afterwards.
  auto whileOpen = [](std::function<void(TfrmEligReqEntry&)> work) {
    QTimer::singleShot(0, [work] {
      auto* form = dynamic_cast<TfrmEligReqEntry*>(QApplication::activeModalWidget());
      if (!form) {
        ADD_FAILURE() << "no request form shown";
        return;
      }
      EXPECT_TRUE(platform::testing::activateAsWindowManager(form));
      work(*form);
    });
  };
  // Types the three zips, saves request 7, then opens it again locked and returns what the edits
  // show. The row and the reopened form are thus checked separately.
  auto typeAndSave = [&](const std::vector<std::string>& typed) {
    whileOpen([&](TfrmEligReqEntry& form) {
      form.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&form, 2000));
      for (std::size_t i = 0; i < std::size(zips); ++i) {
        claims::framework::testing_support::TypeIntoControl(form.view(), EligReqEntryControls(), zips[i], typed[i]);
      }
      QTest::mouseClick(qobject_cast<QPushButton*>(form.view().widget("BtnSave")), Qt::LeftButton);
      // Visibility is tested first because a clean save has already closed the window. If it is
      // still open and offers saving with errors, that button is used, as these tests are about
      // the stored text and not about validation.
      if (form.isVisible() && form.view().widget("BtnSaveWithErrors")->isVisible())
        QTest::mouseClick(qobject_cast<QPushButton*>(form.view().widget("BtnSaveWithErrors")), Qt::LeftButton);
      if (form.isVisible()) {
        ADD_FAILURE() << "the request was not saved";
        // Letting the cancel succeed at once makes close() end the modal call, so a failed save is
        // reported instead of hanging the test.
        form.logic().hooks().cancel = [] { return true; };
        form.close();
      }
    });
    // typed is held by reference in the queued work, which is fine because the work runs during
    // this call.
    ShowEligibilityRequest(true, 7, false, false, false);
    std::vector<std::string> reopened;
    whileShown([&](TfrmEligReqEntry& form) {
      for (const char* zip : zips) reopened.push_back(form.view().value(zip));
    });
    ShowEligibilityRequest(true, 7, true, false, false);
    return reopened;
  };
  // The cases run in this order on the same row, so 5 digits replace 9 and nothing replaces 5;
  // digits left over from the longer value would show up.
  const struct {
    const char *typed, *stored;
  } cases[] = {{"123456789", "123456789"}, {"12345", "12345"}, {"", ""}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    const std::vector<std::string> reopened = typeAndSave({k.typed, k.typed, k.typed});
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      EXPECT_EQ(rows("BCELGRQ", "E_REQNUM", 7, fields[i]), std::vector<std::string>{k.stored}) << fields[i];
      // Checked before reopened is indexed, since it stays empty when the form never opened.
      ASSERT_EQ(reopened.size(), std::size(zips));
      EXPECT_EQ(reopened[i], k.stored) << zips[i];
    }
  }
  // The settings belong to the shared program core, which TearDown does not reset, so the test
  // switches this one back itself.
  core::core().settings.EnableUB92NonZipPostalCodes = true;
  FreeEligReqEntryForm();  // the masks are the form's at its creation
  // The receiver zip gets plain digits, because the setting frees only the patient's and
  // subscriber's zips.
  typeAndSave({"K1A 0B6", "SW1A 1AA", "787011234"});
  // Freed again so that no later opening reuses a window made with the foreign-code masks.
  FreeEligReqEntryForm();
  core::core().settings.EnableUB92NonZipPostalCodes = false;
  EXPECT_EQ(rows("BCELGRQ", "E_REQNUM", 7, "E_PTZIP"), std::vector<std::string>{"K1A 0B6"});
  EXPECT_EQ(rows("BCELGRQ", "E_REQNUM", 7, "E_SBZIP"), std::vector<std::string>{"SW1A 1AA"});
  EXPECT_EQ(rows("BCELGRQ", "E_REQNUM", 7, "E_IRZIP"), std::vector<std::string>{"787011234"});
}

// Names pasted as a spreadsheet gives them (a line break inside and after
// the cell, small letters): the request stores them on one line, in the
// edits' capitals.
TEST_F(RequestFormGui, PastedNamesAreStoredOnOneLineInCapitals) {
  // The line break inside O\r\nBRIEN becomes one space, not two, and the one after jane is
  // dropped, giving O BRIEN and JANE.
  const struct {
    const char *control, *field, *pasted, *stored;
  } pastes[] = {{"PatLastName", "E_PTLNAME", "O\r\nBRIEN", "O BRIEN"},
                {"PatFirstName", "E_PTFNAME", "jane\n", "JANE"}};
  // Queued directly, without whileShown, because the save closes the form and leaves no Close
  // button to click.
  QTimer::singleShot(0, [&] {
    auto* form = dynamic_cast<TfrmEligReqEntry*>(QApplication::activeModalWidget());
    if (!form) {
      ADD_FAILURE() << "no request form shown";
      return;
    }
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form, 2000));
    for (const auto& p : pastes)
      claims::framework::testing_support::PasteIntoControl(form->view(), EligReqEntryControls(), p.control, p.pasted);
    QTest::mouseClick(qobject_cast<QPushButton*>(form->view().widget("BtnSave")), Qt::LeftButton);
    if (form->isVisible() && form->view().widget("BtnSaveWithErrors")->isVisible())
      QTest::mouseClick(qobject_cast<QPushButton*>(form->view().widget("BtnSaveWithErrors")), Qt::LeftButton);
    if (form->isVisible()) {
      ADD_FAILURE() << "the request was not saved";
      form->logic().hooks().cancel = [] { return true; };
      form->close();
    }
  });
  ShowEligibilityRequest(true, 7, false, false, false);
  for (const auto& p : pastes)
    EXPECT_EQ(rows("BCELGRQ", "E_REQNUM", 7, p.field), std::vector<std::string>{p.stored}) << p.field;
}

TEST_F(RequestFormGui, ARefusedSaveShowsTheErrorsOnTheInquiryTab) {
  // Line 2 holds a date before 1880.
  addRow(document::InstitutionalRequests().LinesTable,
         {{"EL_REQNUM", "7"}, {"EL_LINE", "2"}, {"EL_SVTYPE", "30"}, {"EL_ELDTFR", "18700101"}});
  {
    // Written straight to the table, so the early date gets in without passing the form's checks.
    // The record is unlocked and the table closed before the form opens the same request.
    dbaccess::TCBTable t;  // and the patient was born before 1880
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCELGRQ");
    t.Open();
    t.SetTag("E_REQNUM");
    ASSERT_TRUE(t.Seek("7"));
    ASSERT_TRUE(t.RecordLock());
    t.ReplaceDate("E_PTDOB", dbaccess::DateFromYYYYMMDD("18700101"));
    t.Unlock();
    t.Close();
  }
  core::core().settings.EnableClaimEditErrorAutoDisplay = false;
  bool flashing = false, saveWith = false;
  std::string focus, message, tabbed, tabbedBack;
  whileShown([&](TfrmEligReqEntry& form) {
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form, 2000));
    QTest::mouseClick(qobject_cast<QPushButton*>(form.view().widget("BtnSave")), Qt::LeftButton);
    // Read while the form is still up, since the flashing and the extra button belong to the
    // refused save on screen.
    flashing = form.logic().validation().presenter().ErrorFlashRunning();
    saveWith = form.view().widget("BtnSaveWithErrors")->isVisible();
    focus = form.view().activeControl();
    message = form.view().value("lblErrorMessage");
    // Tab goes from error to error in screen order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    tabbed = form.view().activeControl();
    // Pumps events for 600 ms so that the flash timer can run before the picture is taken.
    QTest::qWait(600);  // one blink
    EXPECT_TRUE(form.grab().save(OutputPath("eligreq_ub92_tabEBILines_errors.png")));
    // With only two errors, the second Tab wraps from EligDateFrom2 back to PatDOB.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    tabbedBack = form.view().activeControl();
    form.logic().hooks().cancel = [] { return true; };
  });
  EXPECT_FALSE(ShowEligibilityRequest(true, 7, false, false, false));
  // Put back here because TearDown leaves the shared settings alone.
  core::core().settings.EnableClaimEditErrorAutoDisplay = true;
  EXPECT_TRUE(flashing);
  EXPECT_TRUE(saveWith);
  EXPECT_EQ(focus, "PatDOB");  // the patient's group comes first
  EXPECT_EQ(message, "Patient Birth Date Prior To 1/1/1880 Not Allowed");
  EXPECT_EQ(tabbed, "EligDateFrom2");
  EXPECT_EQ(tabbedBack, "PatDOB");
}

}  // namespace
}  // namespace eligibility::entry::qt

namespace eligibility::entry::qt {
namespace {

// An impossible date typed and left with Tab: one message, the focus stays.
TEST_F(RequestFormGui, AnImpossibleDateGivesOneMessageAndKeepsTheFocus) {
  std::vector<std::string> messages;
  std::string focused;
  whileShown([&](TfrmEligReqEntry& form) {
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 2000));
    auto* dob = qobject_cast<QLineEdit*>(form.view().widget("PatDOB"));
    ASSERT_NE(dob, nullptr);
    dob->setFocus(Qt::MouseFocusReason);
    dob->selectAll();
    // Puts the caret at the start, so the digits fill the date mask from its first position.
    QTest::keyClick(dob, Qt::Key_Home);
    // Reads as month 02, day 30, year 1980: complete, but no such day exists.
    QTest::keyClicks(dob, "02301980");
    QTest::keyClick(dob, Qt::Key_Tab);
    // Several rounds of events give a second message or a late focus change time to appear before
    // the results are read.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // Copied before ui.clear(), so the check after closing sees only what the Tab caused.
    messages = ui.texts();
    focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "";
    ui.clear();
    form.logic().hooks().cancel = [] { return true; };
  });
  ShowEligibilityRequest(true, 7, false, false, false);
  EXPECT_EQ(messages, std::vector<std::string>{"'02/30/1980' is not a valid date"});
  EXPECT_EQ(focused, "PatDOB");
}

// A line command with Shift held is no line command: F4 on row 3 copies
// the line above, Shift+F4 leaves the field alone.
TEST_F(RequestFormGui, LineCommandsIgnoreShift) {
  std::vector<std::string> seen;
  whileShown([&](TfrmEligReqEntry& form) {
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 2000));
    form.view().showPage("tabEBILines");
    QWidget* type = form.view().widget("ServiceType3");
    type->setFocus();
    QApplication::processEvents();
    // Shift+F4 goes first, while the row is still blank. After a plain F4 the field would already
    // hold 30, and a wrongly accepted chord could not be told from an ignored one.
    QTest::keyClick(type, Qt::Key_F4, Qt::ShiftModifier);
    seen.push_back(form.view().value("ServiceType3"));
    QTest::keyClick(type, Qt::Key_F4);
    seen.push_back(form.view().value("ServiceType3"));
    form.logic().hooks().cancel = [] { return true; };
  });
  ShowEligibilityRequest(true, 7, false, false, false);
  EXPECT_EQ(seen, (std::vector<std::string>{"", "30"}));
}

// F2 and a right-click on a modifier open the program's modifier list; the
// code picked goes in and the focus stays on the modifier.
TEST_F(RequestFormGui, F2AndRightClickOpenTheModifierListAndTheFocusStays) {
  // The modifier list needs the codes and their assignments, and a private database with a folder
  // for its work table; all are set up before the form opens.
  CreateTables({"HCPCS Modifiers", "HCPCS Modifier Assignments"});
  const std::string privateDir = install + "private/";
  std::filesystem::create_directories(privateDir);
  dbaccess::TCBDataBase privateDb{"cdbPrivate"};  // the list's work table
  privateDb.SetCBEngine(&engine);
  privateDb.SetDataPath(privateDir);
  addRow("MOD", {{"MOD_MOD", "25"}, {"MOD_DESC", "SEPARATE E/M SERVICE"}});
  // Modifiers are assigned by line of business: 25 belongs to MCD for both the UB92 and the 1500
  // form.
  addRow("MODL", {{"MODL_LOB", "MCD"}, {"MODL_MOD", "25"}, {"MODL_UB92", "T"}, {"MODL_1500", "T"}});
  std::vector<std::string> pickers, values, focused;
  whileShown([&](TfrmEligReqEntry& form) {
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 2000));
    form.view().showPage("tabEBILines");
    QWidget* mod = form.view().widget("Mod11");
    for (const bool byKey : {true, false}) {
      // Emptied on each pass, so the right-click cannot pass on the code that F2 put in.
      form.view().setValue("Mod11", "");
      mod->setFocus();
      QApplication::processEvents();
      // Queued before the key or click, because the picker is modal and blocks that call until it
      // is closed. If no picker opens, the processEvents below still runs this and records an
      // empty title, so the failure shows up in pickers.
      QTimer::singleShot(0, [&] {
        QWidget* picker = QApplication::activeModalWidget();
        pickers.push_back(picker ? picker->windowTitle().toStdString() : std::string());
        if (picker) QTest::keyClick(picker, Qt::Key_Return);
      });
      if (byKey) {
        QTest::keyClick(mod, Qt::Key_F2);
      } else {
        // The event is sent by hand with both the widget's own and the global position, as a real
        // right-click carries them.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), mod->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(mod, &click);
      }
      QApplication::processEvents();
      form.activateWindow();  // back from the list
      EXPECT_TRUE(QTest::qWaitForWindowActive(&form, 2000));
      values.push_back(form.view().value("Mod11"));
      focused.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    }
    form.logic().hooks().cancel = [] { return true; };
  });
  ShowEligibilityRequest(true, 7, false, false, false);
  EXPECT_EQ(pickers, (std::vector<std::string>{"HCPCS Modifier Selection", "HCPCS Modifier Selection"}));
  EXPECT_EQ(values, (std::vector<std::string>{"25", "25"}));
  EXPECT_EQ(focused, (std::vector<std::string>{"Mod11", "Mod11"}));
  // The engine is detached while both it and the local database object still exist.
  privateDb.SetCBEngine(nullptr);
}

// The header edits are bound by their fields through the master panel: each
// field's lookup list, the site's (LOOKLOCL) or the shared one (LOOKUP),
// opens on F2 and on a right-click; the entry's code goes in and the focus
// moves on.
TEST_F(RequestFormGui, F2AndRightClickOpenTheLookupListsOfTheHeaderFields) {
  CreateTables({"Local Lookup Values", "Lookup Values"});
  // The patient's sex goes to the site's table and the subscriber's relationship to the shared
  // one, so the two fields cover both sources.
  for (const char* entry : {"F FEMALE", "M MALE"})
    addRow("Looklocl", {{"LK_FORM", std::string(kFormName)}, {"LK_FIELD", "E_PTGEN"}, {"LK_DATA", entry}});
  for (const char* entry : {"01 SPOUSE", "19 CHILD"})
    addRow("Lookup", {{"LK_FORM", std::string(kFormName)}, {"LK_FIELD", "E_SBPTREL"}, {"LK_DATA", entry}});
  struct Case {
    const char* control;
    bool byKey;
    const char* chosen;
    const char* next;
  };
  // Each field is tried by key and by mouse. The second entry is picked, and only its code goes
  // in: "M MALE" gives M and "19 CHILD" gives 19.
  const Case cases[] = {{"PatSex", true, "M", "PatBirthSequence"},
                        {"PatSex", false, "M", "PatBirthSequence"},
                        {"SubPatientRel", true, "19", "SubDOB"},
                        {"SubPatientRel", false, "19", "SubDOB"}};
  std::vector<core::gui::testing::LookupListPick> seen;
  whileShown([&](TfrmEligReqEntry& form) {
    for (const Case& k : cases) {
      form.activateWindow();  // back from the last menu
      ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 2000));
      seen.push_back(core::gui::testing::PickSecondLookupEntry(form, k.control, k.byKey));
    }
    form.logic().hooks().cancel = [] { return true; };
  });
  ShowEligibilityRequest(true, 7, false, false, false);
  // Must hold before the loop, which uses the same index for seen and cases.
  ASSERT_EQ(seen.size(), std::size(cases));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].control) + (cases[i].byKey ? " F2" : " right-click"));
    EXPECT_EQ(seen[i].items.size(), 2u);
    EXPECT_EQ(seen[i].value, cases[i].chosen);
    EXPECT_EQ(seen[i].focus, cases[i].next);
  }
}

// On a 1280x800 screen (or a smaller one) the form of each kind opens within
// the screen, Save and Close in view; the pages scroll instead.
TEST_F(RequestFormGui, EachKindFitsA1280By800ScreenWithItsButtonsInView) {
  for (const bool institutional : {true, false}) {
    SCOPED_TRACE(institutional);
    // The starting text makes the test fail if the form never appears, as only an empty string
    // means that everything fits.
    std::string misfit = "not shown";
    whileShown([&](TfrmEligReqEntry& form) {
      misfit = claims::framework::qt::testing::WhatDoesNotFitTheScreen(form, form.view(), {"BtnSave", "BtnClose"});
    });
    // Both kinds open as new requests, so each closing asks whether to abandon; the answer has to
    // be waiting before the modal call.
    ui.answerNext(platform::ModalResult::yes);  // abandon the new request
    EnterEligibilityRequest(institutional);
    EXPECT_EQ(misfit, "");
  }
}

}  // namespace
}  // namespace eligibility::entry::qt
