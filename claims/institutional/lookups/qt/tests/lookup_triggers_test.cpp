// The lookup triggers on the Qt form, offscreen: F2, the right button and
// the context-menu key each run the lookup of the control they are used on.
#include "claims/institutional/lookups/qt/lookup_triggers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include "claims/framework/qt/form_builder.h"
#include "claims/framework/qt/form_focus.h"
#include "claims/framework/qt/qt_form_view.h"
#include "claims/institutional/lookups/qt/value_amount_keys.h"
#include "claims/institutional/lookups/tests/lookup_fixture.h"
#include "platform/qtgui/test_app.h"

namespace claims::institutional::lookups::testing {
namespace {

// Puts the LookupForm fixture on real Qt widgets, so that keys, mouse presses and focus changes
// take the same route as on a form. makeView must come before wireHandlers, which looks its
// widgets up in qtView.
class LookupTriggers : public LookupForm {
 protected:
  framework::FormView& makeView() override {
    qtView = std::make_unique<framework::qt::QtFormView>(
        form, framework::qt::BuildFormWidgets(form, table, {framework::InstitutionalPrefixes(), "BCCLAIM", nullptr}));
    return *qtView;
  }
  void wireHandlers() override {
    focusRules = std::make_unique<framework::qt::FormFocus>(form);
    for (const framework::ControlSpec& s : table.controls()) {
      QWidget* w = qtView->widget(s.name);
      if (w == nullptr) continue;
      // The handlers run long after the loop, so they capture their own copy of the name.
      const std::string name = s.name;
      focusRules->setHandlers(
          w, [this, name] { context->handlers.Run(name, framework::ControlEvent::Enter); },
          [this, name] { context->handlers.Run(name, framework::ControlEvent::Exit); });
    }
    // The hook is passed by value, so it has to be set before this call.
    qt::AttachLookupTriggers(*qtView, table, context->hooks.runFieldLookup);
    qt::AttachValueAmountKeys(*qtView, table, handlers->codeRows);
  }
  void SetUp() override {
    LookupForm::SetUp();
    form.show();
    QApplication::setActiveWindow(&form);
    // Qt gives keyboard focus only within the active window, so the tests must not start before
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  void TearDown() override {
    // The focus handlers use the fixture's context, so they go before the base tears down; the
    // view goes last.
    focusRules.reset();
    LookupForm::TearDown();
    qtView.reset();
  }

  // Members are built in order of declaration, and a QWidget needs the application first, so this
  // must stay above form. The comma expression calls testApp and yields true.
  bool app = (platform::testing::testApp(), true);  // before the widgets
  QWidget form;
  std::unique_ptr<framework::qt::QtFormView> qtView;
  std::unique_ptr<framework::qt::FormFocus> focusRules;
};

TEST_F(LookupTriggers, F2TheRightButtonAndTheMenuKeyOpenTheFieldsLookup) {
  set("LOB", "MCA");
  set("TOB", "111");
  struct Field {
    const char* control;
    const char* dialog;
  } fields[] = {
      {"PayerID1", "SelectReferencePayer"}, {"Revcd1", "SelectRevenueCode"}, {"PDiag", "SelectICDCodeWithGEM"}};
  enum class Trigger { F2, RightButton, MenuKey };
  for (const Field& f : fields) {
    for (Trigger trigger : {Trigger::F2, Trigger::RightButton, Trigger::MenuKey}) {
      SCOPED_TRACE(std::string(f.control) + " " + std::to_string(static_cast<int>(trigger)));
      // Cleared for each trigger, so the count of 1 below also catches a lookup that runs twice.
      dialogs.calls.clear();
      view->showPage(table.find(f.control)->parent);
      QWidget* w = qtView->widget(f.control);
      ASSERT_NE(w, nullptr);
      if (trigger == Trigger::F2) {
        view->setFocus(f.control);
        QTest::keyClick(w, Qt::Key_F2);
      } else {
        const QPoint at(w->width() / 2, w->height() / 2);
        QContextMenuEvent event(trigger == Trigger::MenuKey ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse,
                                at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &event);
      }
      // Lets the zero timer that hides the menu fire; the visibility check below depends on it.
      QApplication::processEvents();
      ASSERT_EQ(dialogs.calls.size(), 1u);
      EXPECT_TRUE(dialogs.calls[0].starts_with(f.dialog)) << dialogs.calls[0];
      EXPECT_EQ(view->activeControl(), f.control);
      // The trigger menu is a child of its control, which is how it is found here.
      for (QMenu* menu : w->findChildren<QMenu*>()) EXPECT_FALSE(menu->isVisible());
    }
  }
  // A real press of the right button on the window, over the field.
  dialogs.calls.clear();
  view->showPage("tabPayer");
  // Focus starts on another field, so the last check shows that the press itself moved it.
  view->setFocus("PayerLOB1");
  QWidget* id = qtView->widget("PayerID1");
  // Sent to the window rather than the field, so Qt finds the widget under the point; mapTo turns
  // the field's (4, 4) into window coordinates.
  QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, id->mapTo(&form, QPoint(4, 4)));
  QApplication::processEvents();
  EXPECT_EQ(dialogs.calls, std::vector<std::string>{"SelectReferencePayer start=/"});
  EXPECT_EQ(view->activeControl(), "PayerID1");  // the focus moved first

  // A control without a lookup kind gets no trigger.
  QTest::keyClick(qtView->widget("FedTax"), Qt::Key_F2);
  QApplication::processEvents();
  // Still the one call from the mouse press above, as the list was not cleared.
  EXPECT_EQ(dialogs.calls.size(), 1u);
}

TEST_F(LookupTriggers, ZerosTypedIntoAnEmptyValueAmountAreCounted) {
  view->showPage("tabPatient");
  set("ValueCode2", "D4");
  view->setFocus("ValueAmt2");
  QApplication::processEvents();
  QWidget* amount = qtView->widget("ValueAmt2");
  // Both zeros arrive while the amount is still 0, so both are counted.
  QTest::keyClicks(amount, "00");
  EXPECT_EQ(host->state.valueAmtLeadingZeros, "00");
  // The 1 makes the amount nonzero, so the 0 that ends 120 is not added and the count stays at
  // "00".
  QTest::keyClicks(amount, "120");  // the amount is no longer 0
  EXPECT_EQ(host->state.valueAmtLeadingZeros, "00");
  // Focus has to leave first, since setting it on the field that already has it would cause no new
  // entry.
  view->setFocus("ValueCode3");
  view->setFocus("ValueAmt2");  // entering again starts a new count
  EXPECT_EQ(host->state.valueAmtLeadingZeros, "");
}

}  // namespace
}  // namespace claims::institutional::lookups::testing
