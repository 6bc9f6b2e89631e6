#include "claims/framework/qt/error_flash_timers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <memory>

#include "claims/framework/error_presenter.h"
#include "edits/forms/flash_colour.h"
#include "platform/qtgui/test_app.h"

namespace claims::framework {
namespace {

// Real widgets behind the view, one per control of the table; the error
// colours go into the edits' palettes as the user sees them.
class WidgetView : public FormView {
 public:
  explicit WidgetView(const ControlTable& table) {
    auto* layout = new QVBoxLayout(&form);
    for (const ControlSpec& c : table.controls()) {
      QWidget* w = nullptr;
      const QString caption = QString::fromStdString(c.caption);
      switch (c.cls) {
        case ControlClass::Memo:
          w = new QPlainTextEdit(&form);
          break;
        case ControlClass::Button:
          w = new QPushButton(caption, &form);
          break;
        case ControlClass::Label:
          w = new QLabel(caption, &form);
          break;
        default:
          w = new QLineEdit(&form);
      }
      w->setObjectName(QString::fromStdString(c.name));
      layout->addWidget(w);
      widgets_[c.name] = w;
    }
  }
  QWidget* Widget(std::string_view name) const { return widgets_.find(name)->second; }

  bool hasControl(std::string_view c) const override { return widgets_.count(c) != 0; }
  std::string value(std::string_view c) const override {
    QWidget* w = Widget(c);
    if (auto* b = qobject_cast<QPushButton*>(w)) return b->text().toStdString();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    return {};
  }
  void setValue(std::string_view c, std::string_view text) override {
    const QString t = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    QWidget* w = Widget(c);
    if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(t);
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(t);
  }
  bool visible(std::string_view c) const override { return !Widget(c)->isHidden(); }
  void setVisible(std::string_view c, bool on) override { Widget(c)->setVisible(on); }
  bool enabled(std::string_view c) const override { return Widget(c)->isEnabled(); }
  void setEnabled(std::string_view c, bool on) override { Widget(c)->setEnabled(on); }
  bool readOnly(std::string_view) const override { return false; }
  void setReadOnly(std::string_view, bool) override {}
  Colour colour(std::string_view c) const override {
    auto it = colours_.find(c);
    return it == colours_.end() ? kClWindow : it->second;
  }
  void setColour(std::string_view c, Colour colour) override {
    colours_[std::string(c)] = colour;
    edits::ApplyFlashColour(*Widget(c), colour);
  }
  bool setFocus(std::string_view c) override {
    Widget(c)->setFocus();
    return true;
  }
  std::string activeControl() const override { return {}; }
  bool windowActive() const override { return true; }
  void activateWindow() override {}
  void postKey(FormKey) override {}
  void showPage(std::string_view) override {}
  std::string currentPage(std::string_view) const override { return {}; }

  QColor Base(std::string_view c) const { return Widget(c)->palette().color(QPalette::Base); }

  QWidget form;

 private:
  std::map<std::string, QWidget*, std::less<>> widgets_;
  std::map<std::string, Colour, std::less<>> colours_;
};

ControlTable SmallForm() {
  ControlTable t("frmSmall");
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

struct ErrorFlashTimersTest : ::testing::Test {
  QApplication& app = platform::testing::testApp();  // before any widget
  ControlTable table = SmallForm();
  std::unique_ptr<WidgetView> view = std::make_unique<WidgetView>(table);
  ControlRefs refs;
  edits::TEditValidationList list;
  ErrorPresenter presenter{*view, table, refs, list};
  ErrorFlashTimers timers{presenter, view->form};
  QColor window = edits::FlashFaceColour(*view->Widget("PatientID"), kClWindow);

  void Entry(const char* control, bool fieldLevel, int result, const char* linked) {
    edits::SetEditValidationEntry(list, presenter.Ref(control), 0, linked, result, fieldLevel, false, "msg",
                                  result == 3 ? "|0|" : "", 0, 0, 0);
  }
  bool WaitBase(const char* control, const QColor& colour) {
    return QTest::qWaitFor([&] { return view->Base(control) == colour; }, 3000);
  }
};

TEST_F(ErrorFlashTimersTest, ErrorColoursFlashOnTheWidgetsAndStop) {
  view->form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view->form));
  Entry("PatientID", true, 2, "C_PID");
  Entry("Remarks", false, 1, "C_REM");
  presenter.BeginValidationRun();
  EXPECT_TRUE(view->Widget("BtnSaveWithErrors")->isVisible());
  EXPECT_EQ(view->value("BtnSaveWithErrors"), "Save With &Errors");
  EXPECT_TRUE(view->Widget("BtnErrorList")->isVisible());
  EXPECT_EQ(view->value("BtnErrorList"), "Error List");

  presenter.StartErrorFlash();
  EXPECT_TRUE(timers.FlashErrorTimer->isActive());
  EXPECT_EQ(timers.FlashErrorTimer->interval(), 500);
  ASSERT_TRUE(WaitBase("PatientID", kRed));
  EXPECT_EQ(view->Base("Remarks"), kFuchsia);
  // What the user sees: the edit's face is painted red.
  const QImage shot = view->Widget("PatientID")->grab().toImage();
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), kRed);
  ASSERT_TRUE(WaitBase("PatientID", window));  // the blink's off half
  ASSERT_TRUE(WaitBase("PatientID", kRed));
  EXPECT_EQ(view->Base("ClaimNo"), window);

  // Hidden, the form's timers rest; shown again, they go on.
  view->form.hide();
  EXPECT_FALSE(timers.FlashErrorTimer->isActive());
  view->form.show();
  EXPECT_TRUE(timers.FlashErrorTimer->isActive());

  view->setValue("lblErrorMessage", "msg");
  presenter.StopErrorFlash();
  EXPECT_FALSE(timers.FlashErrorTimer->isActive());
  EXPECT_EQ(view->Base("PatientID"), window);
  EXPECT_EQ(view->Base("Remarks"), window);
  EXPECT_EQ(view->value("lblErrorMessage"), "");
  QTest::qWait(700);
  EXPECT_EQ(view->Base("PatientID"), window);

  presenter.EndValidationRun();
  EXPECT_FALSE(view->Widget("BtnSaveWithErrors")->isVisible());
  EXPECT_FALSE(view->Widget("BtnErrorList")->isVisible());
}

TEST_F(ErrorFlashTimersTest, SteadyColoursAndTheirEndWithTheList) {
  presenter.Settings.FlashEditErrors = false;
  view->form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view->form));
  Entry("PatientID", true, 3, "C_PCN");
  presenter.SaveWith.ProtectedNames = {"C_PCN"};
  presenter.BeginValidationRun();
  EXPECT_FALSE(view->Widget("BtnSaveWithErrors")->isVisible());
  EXPECT_EQ(view->value("BtnSaveWithErrors"), "Sav&e With Fatal");
  presenter.StartErrorFlash();
  ASSERT_TRUE(WaitBase("PatientID", kRed));
  QTest::qWait(1200);  // two more ticks: it stays on
  EXPECT_EQ(view->Base("PatientID"), kRed);
  // The field is mended: the next tick resets it and the timer stops itself.
  edits::SetEditValidationEntry(list, presenter.Ref("PatientID"), 0, "C_PCN", 0, true, false, "", "", 0, 0, 0);
  ASSERT_TRUE(WaitBase("PatientID", window));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !timers.FlashErrorTimer->isActive(); }, 2000));
  EXPECT_FALSE(presenter.ErrorFlashRunning());
}

TEST_F(ErrorFlashTimersTest, LookupFlashRunsUntilToggledOff) {
  view->form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view->form));
  presenter.ToggleLookupFlash();
  EXPECT_TRUE(timers.FlashPopupTimer->isActive());
  ASSERT_TRUE(WaitBase("PatientID", kAqua));
  EXPECT_EQ(view->Base("ClaimNo"), window);
  ASSERT_TRUE(WaitBase("PatientID", window));
  ASSERT_TRUE(WaitBase("PatientID", kAqua));
  presenter.ToggleLookupFlash();
  EXPECT_FALSE(timers.FlashPopupTimer->isActive());
  EXPECT_EQ(view->Base("PatientID"), window);
}

}  // namespace
}  // namespace claims::framework
