/*
 * Drives the modal dialog without a user and checks its results, echo mode and layout. Because
 * InputQueryDialog blocks until it is closed, the answer is queued beforehand and runs inside the
 * dialog's own event loop; the other tests construct the form directly and never show it.
 */
#include "core/gui/input_query_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/gui/input_query_form.h"
#include "platform/qtgui/test_app.h"

namespace core {
namespace {

// Answers the next modal dialog: types into its edit, then presses a button.
void answerNextDialog(const QString& typed, const char* button) {
  // The zero timer fires only once events are processed, which is after exec() has opened the
  // dialog. It must be armed before the blocking call.
  QTimer::singleShot(0, [typed, button] {
    auto* dialog = dynamic_cast<TfrmInputQuery*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // With the old value selected, the typed keys replace it instead of being added to it.
    EXPECT_TRUE(dialog->txtValue->hasSelectedText() || dialog->txtValue->text().isEmpty());
    QTest::keyClicks(dialog->txtValue, typed);
    dialog->findChild<QPushButton*>(button)->click();
  });
}

TEST(CoreGuiInputQuery, OkReplacesTheValueAndCancelKeepsIt) {
  platform::testing::testApp();
  struct Case {
    const char* typed;
    int options;
    const char* button;
    bool result;
    std::string value;
  } cases[] = {
      {"new text", 0, "BtnOK", true, "new text"},
      {"abc", kInputQueryUpperCase, "BtnOK", true, "ABC"},
      {"ignored", 0, "BtnCancel", false, "old"},
      {"Secret", kInputQueryPassword, "BtnOK", true, "Secret"},
      {"secret", kInputQueryPassword | kInputQueryUpperCase, "BtnOK", true, "SECRET"},
  };
  for (const Case& c : cases) {
    // Starts afresh in each round, so the Cancel case can tell an untouched value from a replaced
    // one.
    std::string value = "old";
    answerNextDialog(c.typed, c.button);
    EXPECT_EQ(InputQueryDialog("Caption", "Prompt", value, c.options), c.result) << c.typed;
    EXPECT_EQ(value, c.value) << c.typed;
  }
}

TEST(CoreGuiInputQuery, OnlyThePasswordOptionMasksTheEdit) {
  platform::testing::testApp();
  for (const int options : {0, kInputQueryUpperCase, kInputQueryPassword, kInputQueryPassword | kInputQueryUpperCase}) {
    TfrmInputQuery dialog("Caption", "Prompt", "", options);
    EXPECT_EQ(dialog.txtValue->echoMode(),
              (options & kInputQueryPassword) != 0 ? QLineEdit::Password : QLineEdit::Normal)
        << options;
  }
}

TEST(CoreGuiInputQuery, LayoutFollowsTheDialogUnits) {
  platform::testing::testApp();
  TfrmInputQuery dialog("Caption", "Prompt", "x", 0);
  const QSize chars = GetAverageCharSize(dialog.font());
  ASSERT_GT(chars.width(), 0);
  // Repeats the form's integer arithmetic in the same order: a character width of 7 gives 1260 / 4
  // = 315.
  EXPECT_EQ(dialog.width(), 180 * chars.width() / 4);
  EXPECT_EQ(dialog.height(), 63 * chars.height() / 8);
  EXPECT_EQ(dialog.txtValue->maxLength(), 255);
  EXPECT_TRUE(dialog.BtnOK->isDefault());
  EXPECT_LT(dialog.BtnOK->x(), dialog.BtnCancel->x());
}

}  // namespace
}  // namespace core
