/*
 * Runs the error flash and the lookup flash of a small built form on real Qt timers and checks the
 * base colours its edits take. The fixture builds the widgets from one control table and puts the
 * view, the presenter and the timers over them. The tests put results into the shared validation
 * list, and the presenter turns these into colours as the timers tick. Both error tests call
 * BeginValidationRun, which sets up the buttons, before StartErrorFlash. Ticks need a running
 * event loop, so colours are polled for, not read at once.
 */
#include "claims/framework/qt/error_flash_timers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>


#include "claims/framework/error_presenter.h"
#include "claims/framework/qt/form_builder.h"
#include "claims/framework/qt/qt_form_view.h"
#include "platform/qtgui/test_app.h"

namespace claims::framework {
namespace {

ControlTable SmallForm() {
  ControlTable t("frmSmall");
  // The one control here with hrLookup, so the lookup flash colours it and leaves ClaimNo alone.
  t.add({.name = "PatientID", .cls = ControlClass::Edit, .parent = "ScrollBoxPatient", .tabOrder = 0,
         .handlers = hrLookup});
  t.add({.name = "Remarks", .cls = ControlClass::Memo, .parent = "ScrollBoxPatient", .tabOrder = 1});
  t.add({.name = "ClaimNo", .cls = ControlClass::Edit, .parent = "ScrollBoxPatient", .tabOrder = 2});
  t.add({.name = "lblErrorMessage", .cls = ControlClass::Label});
  t.add({.name = "BtnSaveWithErrors", .cls = ControlClass::Button, .caption = "Save With &Errors"});
  t.add({.name = "BtnErrorList", .cls = ControlClass::Button, .caption = "Error List"});
  return t;
}

const QColor kRed(255, 0, 0), kFuchsia(255, 0, 255), kAqua(0, 255, 255);

// The form's own widgets and view, as the claim forms build them.
struct ErrorFlashTimersTest : ::testing::Test {
  QApplication& app = platform::testing::testApp();  // before any widget
  // Members are built in the order declared, and each one below takes references to those above
  // it, so this order must stay. Destruction runs backwards: the timers go before the presenter
  // and the form.
  ControlTable table = SmallForm();
  QWidget form;
  qt::QtFormView view{form, qt::BuildFormWidgets(form, table, {})};
  ControlRefs refs;
  edits::TEditValidationList list;
  ErrorPresenter presenter{view, table, refs, list};
  ErrorFlashTimers timers{presenter, form};
  // Read before any flash has started, so it is the resting colour that the tests expect to come
  // back.
  QColor window = Base("PatientID");

  void Entry(const char* control, bool fieldLevel, int result, const char* linked) {
    edits::SetEditValidationEntry(list, presenter.Ref(control), 0, linked, result, fieldLevel, false, "msg",
                                  result == 3 ? "|0|" : "", 0, 0, 0);
  }
  QWidget* Widget(const char* control) const { return view.widget(control); }
  QColor Base(const char* control) const { return Widget(control)->palette().color(QPalette::Base); }
  // Returns as soon as the colour matches; the minute is only the limit for a slow machine. The
  // wait runs the event loop, without which no timer would tick.
  bool WaitBase(const char* control, const QColor& colour) {
    return QTest::qWaitFor([&] { return Base(control) == colour; }, 60000);
  }
};

TEST_F(ErrorFlashTimersTest, ErrorColoursFlashOnTheWidgetsAndStop) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // A field-level entry with result 2 is awaited in red; the entry below, not field-level and with
  // result 1, in fuchsia.
  Entry("PatientID", true, 2, "C_PID");
  Entry("Remarks", false, 1, "C_REM");
  presenter.BeginValidationRun();
  EXPECT_TRUE(Widget("BtnSaveWithErrors")->isVisible());
  EXPECT_EQ(view.value("BtnSaveWithErrors"), "Save With &Errors");
  EXPECT_TRUE(Widget("BtnErrorList")->isVisible());
  EXPECT_EQ(view.value("BtnErrorList"), "Error List");

  presenter.StartErrorFlash();
  EXPECT_TRUE(timers.FlashErrorTimer->isActive());
  EXPECT_EQ(timers.FlashErrorTimer->interval(), 500);
  ASSERT_TRUE(WaitBase("PatientID", kRed));
  // Read without a wait of its own: one tick colours both edits.
  EXPECT_EQ(Base("Remarks"), kFuchsia);
  // What the user sees: the edit's face is painted red.
  const QImage shot = Widget("PatientID")->grab().toImage();
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), kRed);
  ASSERT_TRUE(WaitBase("PatientID", window));  // the blink's off half
  ASSERT_TRUE(WaitBase("PatientID", kRed));
  EXPECT_EQ(Base("ClaimNo"), window);

  // Hidden, the form's timers rest; shown again, they go on.
  form.hide();
  EXPECT_FALSE(timers.FlashErrorTimer->isActive());
  form.show();
  EXPECT_TRUE(timers.FlashErrorTimer->isActive());

  // Gives the label a text, so that the empty value expected below shows that stopping clears it.
  view.setValue("lblErrorMessage", "msg");
  presenter.StopErrorFlash();
  EXPECT_FALSE(timers.FlashErrorTimer->isActive());
  EXPECT_EQ(Base("PatientID"), window);
  EXPECT_EQ(Base("Remarks"), window);
  EXPECT_EQ(view.value("lblErrorMessage"), "");
  // Longer than the 500 ms interval, so a tick still pending after the stop would show up as a
  // colour.
  QTest::qWait(700);
  EXPECT_EQ(Base("PatientID"), window);

  presenter.EndValidationRun();
  EXPECT_FALSE(Widget("BtnSaveWithErrors")->isVisible());
  EXPECT_FALSE(Widget("BtnErrorList")->isVisible());
}

TEST_F(ErrorFlashTimersTest, SteadyColoursAndTheirEndWithTheList) {
  // Without flashing the timer still runs, but its ticks leave the colour on instead of blinking
  // it.
  presenter.Settings.FlashEditErrors = false;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Entry("PatientID", true, 3, "C_PCN");
  // The name matches the linked name of the entry with result 3: the button stays hidden, although
  // its caption has changed.
  presenter.SaveWith.ProtectedNames = {"C_PCN"};
  presenter.BeginValidationRun();
  EXPECT_FALSE(Widget("BtnSaveWithErrors")->isVisible());
  EXPECT_EQ(view.value("BtnSaveWithErrors"), "Sav&e With Fatal");
  presenter.StartErrorFlash();
  ASSERT_TRUE(WaitBase("PatientID", kRed));
  QTest::qWait(1200);  // two more ticks: it stays on
  EXPECT_EQ(Base("PatientID"), kRed);
  // The field is mended: the next tick resets it and the timer stops itself.
  edits::SetEditValidationEntry(list, presenter.Ref("PatientID"), 0, "C_PCN", 0, true, false, "", "", 0, 0, 0);
  ASSERT_TRUE(WaitBase("PatientID", window));
  // Waited for separately, because the colour may be back before the timer has stopped.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !timers.FlashErrorTimer->isActive(); }, 60000));
  EXPECT_FALSE(presenter.ErrorFlashRunning());
}

TEST_F(ErrorFlashTimersTest, LookupFlashRunsUntilToggledOff) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  presenter.ToggleLookupFlash();
  EXPECT_TRUE(timers.FlashPopupTimer->isActive());
  ASSERT_TRUE(WaitBase("PatientID", kAqua));
  EXPECT_EQ(Base("ClaimNo"), window);
  ASSERT_TRUE(WaitBase("PatientID", window));
  ASSERT_TRUE(WaitBase("PatientID", kAqua));
  presenter.ToggleLookupFlash();
  EXPECT_FALSE(timers.FlashPopupTimer->isActive());
  EXPECT_EQ(Base("PatientID"), window);
}

}  // namespace
}  // namespace claims::framework
