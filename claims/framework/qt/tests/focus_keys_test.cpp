// Focus and keys of a framework form, offscreen: exit before enter, a pulled
// back focus, the shortcut table seeing keys (Tab too) before the control,
// posted keys, and the bottom-button test of an exit handler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "claims/framework/qt/form_builder.h"
#include "claims/framework/qt/form_focus.h"
#include "claims/framework/qt/lookup_menu.h"
#include "claims/framework/qt/qt_form_view.h"
#include "claims/framework/row_group.h"
#include "claims/framework/tests/sample_forms.h"
#include "platform/qtgui/test_app.h"

namespace claims::framework::qt {
namespace {

// Logs each enter and exit of five controls of the sample form, so that a test can compare the
// exact order of handlers after a focus move.
class FocusForm : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    view = std::make_unique<QtFormView>(
        form, BuildFormWidgets(form, testing::SampleClaimForm(),
                               {InstitutionalPrefixes(), "BCCLAIM", &testing::InstalledStructures()}));
    focus = std::make_unique<FormFocus>(form);
    for (const char* name : {"edtPcn", "edtTob", "edtPaidDate", "edtTotChgs", "BtnSave"}) {
      const std::string n = name;
      focus->setHandlers(view->widget(name), [this, n] { log.push_back("enter " + n); },
                         [this, n] {
                           log.push_back("exit " + n);
                           if (exitHook) exitHook(n);
                         });
    }
    // The table is handed over by address while still empty; the tests add their shortcuts to it
    // later.
    focus->setShortcuts(&keys);
    form.show();
    // Qt gives the keyboard focus only within an active window, so the window is activated and
    // awaited before the first setFocus.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_TRUE(view->setFocus("edtPcn"));
    QApplication::processEvents();
    // Drops the enter of edtPcn made by this setup: each test starts with the focus there and an
    // empty log.
    log.clear();
  }

  void focusOn(const char* name) {
    view->setFocus(name);
    // Lets events still queued by the move run, so that the log is complete when the test reads
    // it.
    QApplication::processEvents();
  }

  // The fixture's members are built before SetUp runs, so the call in SetUp would come too late
  // for the form below. The comma expression makes the application and then yields true.
  bool app = (platform::testing::testApp(), true);  // before the widgets
  QWidget form;
  std::unique_ptr<QtFormView> view;
  std::unique_ptr<FormFocus> focus;
  ShortcutTable keys;
  std::vector<std::string> log;
  // Runs inside the exit handler, after the exit is logged; while empty it is skipped.
  std::function<void(const std::string&)> exitHook;
  bool consumeTab = false;
};

TEST_F(FocusForm, ExitRunsBeforeEnter) {
  QTest::keyClick(view->widget("edtPcn"), Qt::Key_Tab);
  EXPECT_EQ(log, (std::vector<std::string>{"exit edtPcn", "enter edtTob"}));
  log.clear();
  focusOn("edtTotChgs");
  EXPECT_EQ(log, (std::vector<std::string>{"exit edtTob", "enter edtTotChgs"}));
}

TEST_F(FocusForm, PulledBackFocusRunsNoEnter) {
  exitHook = [this](const std::string& n) {
    if (n == "edtPcn") view->setFocus("edtPcn");  // the field refuses to be left
  };
  focusOn("edtTob");
  // The move to edtTob leaves only the exit in the log: the hook took the focus back before any
  // enter ran, neither for edtTob nor again for edtPcn.
  EXPECT_EQ(log, std::vector<std::string>{"exit edtPcn"});
  EXPECT_EQ(view->activeControl(), "edtPcn");
  // With the hook still set, the next move would be pulled back as well.
  exitHook = nullptr;
  log.clear();
  focusOn("edtPaidDate");  // still entered: its exit runs when it is left
  EXPECT_EQ(log, (std::vector<std::string>{"exit edtPcn", "enter edtPaidDate"}));
}

TEST_F(FocusForm, ExitKnowsWhenTheFocusGoesToABottomButton) {
  std::vector<bool> leaving;
  // Asked from within the exit handler, while the move is under way. Moving to edtTob gives false;
  // moving to BtnSave gives true, as it lies in PanelButton.
  exitHook = [&](const std::string&) { leaving.push_back(focus->focusLeavingTo(view->widget("PanelButton"))); };
  focusOn("edtTob");
  focusOn("BtnSave");
  EXPECT_EQ(leaving, (std::vector<bool>{false, true}));
}

TEST_F(FocusForm, TheTableSeesTabFirst) {
  std::vector<std::string> seen;
  // The first function is the condition. While it returns true the action runs and the key stops
  // there; when it returns false the key goes on to the control.
  keys.add({"tab", {{vkTab, ssNone, ssNone}}, [&] { return consumeTab; }, [&] { seen.push_back("tab"); }, true});
  consumeTab = true;
  QTest::keyClick(view->widget("edtPcn"), Qt::Key_Tab);
  EXPECT_EQ(seen, std::vector<std::string>{"tab"});
  EXPECT_EQ(view->activeControl(), "edtPcn");  // consumed: the control never saw it
  consumeTab = false;
  QTest::keyClick(view->widget("edtPcn"), Qt::Key_Tab);
  EXPECT_EQ(view->activeControl(), "edtTob");
}

TEST_F(FocusForm, PostedF2OpensTheLookupOfTheFocusedControl) {
  std::vector<std::string> lookups;
  QMenu menu;  // the field's lookup menu: opening it runs the lookup
  // Records the control that has the focus at the moment the menu opens, which shows whose lookup
  // it is.
  QObject::connect(&menu, &QMenu::aboutToShow, [&] { lookups.push_back(view->activeControl()); });
  keys.add({"lookup", {{vkF2, ssNone, ssAlt}}, nullptr,
            [&] { PopupLookupMenu(menu, view->widget(view->activeControl())); }, true});
  keys.add({"flash", LookupFlashChords(), nullptr, [&] { lookups.push_back("flash"); }, true});
  focusOn("edtTob");
  // The key is only queued here, so the list is still empty on the next line and fills once events
  // are processed.
  view->postKey({vkF2, ssNone});
  EXPECT_TRUE(lookups.empty());  // waits for the running handler
  QApplication::processEvents();
  EXPECT_EQ(lookups, std::vector<std::string>{"edtTob"});
  QWidget* tob = view->widget("edtTob");
  // The menu opens at the middle of the control's lower edge: for a control 80 wide and 20 high
  // that is (40, 20) from its top left corner, turned into screen coordinates.
  EXPECT_EQ(LookupMenuPoint(*tob), tob->mapToGlobal(QPoint(tob->width() / 2, tob->height())));
  menu.hide();
  QApplication::processEvents();
  QTest::keyClick(tob, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(lookups, (std::vector<std::string>{"edtTob", "flash"}));
}

TEST_F(FocusForm, PostedTabMovesOnAndEveryKeyClearsThePendingTargets) {
  struct Row {
    std::int32_t recNo = 0;
  };
  RowGroup<Row> lines({.shown = 3, .limit = 3});
  // Runs for keys without a shortcut too: the plain A below has no entry in the table and still
  // clears the target.
  keys.beforeEachKey = [&] { lines.pendingTabTarget.clear(); };
  lines.pendingTabTarget = "edtRevCd1";
  QTest::keyClick(view->widget("edtPcn"), Qt::Key_A);
  EXPECT_EQ(lines.pendingTabTarget, "");
  view->postKey({vkTab, ssNone});
  QApplication::processEvents();
  EXPECT_EQ(view->activeControl(), "edtTob");
  EXPECT_EQ(log, (std::vector<std::string>{"exit edtPcn", "enter edtTob"}));
}

// The first block destroys the form while the focus object lives, the second the focus object
// while the form lives.
TEST(FormFocusLife, EitherTheFormOrTheFocusMayGoFirst) {
  platform::testing::testApp();
  {
    auto form = std::make_unique<QWidget>();
    FormFocus focus(*form);
    form.reset();  // takes the events along; the focus object is left harmless
  }
  QWidget form;
  auto* a = new QPushButton(&form);
  auto* b = new QPushButton(&form);
  int entered = 0;
  {
    FormFocus focus(form);
    // The handler refers to the local counter; a missing exit handler is passed as null.
    focus.setHandlers(b, [&] { ++entered; }, nullptr);
  }
  form.show();
  // Puts the focus on the other button first, so that the move to b is a real change of focus.
  a->setFocus();
  b->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(entered, 0);  // no handler of a focus object that is gone
}

}  // namespace
}  // namespace claims::framework::qt
