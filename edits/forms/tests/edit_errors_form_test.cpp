/*
 * Drives the edit error list the way a user does, with clicks, keys and the clipboard, and checks
 * what comes back. Tests about the chosen entry go through ShowEditErrorList, which holds the
 * caller until the window closes, so their actions are queued beforehand and run inside it. The
 * other tests build the form themselves, fill it and read its widgets directly. Nearly all share
 * one sample list of three entries and six lines, so line numbers, entry numbers and copied text
 * in the checks all follow from that list.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <string>

#include "edits/forms/edit_error_list.h"
#include "edits/forms/edit_errors_form.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace edits {
namespace {

// Entry 0: a fatal, a plain and an informational line; entry 1: one plain
// line; entry 2: two lines, the second fatal.
TEditValidationList sampleList() {
  // Static, so the controls the entries refer to outlive this call; local to the function, because
  // a QWidget can be built only once the application object exists.
  static QWidget lobEdit, tobEdit, lineEdit;
  TEditValidationList list;
  // The marks name lines within the entry from zero: "|0|" makes the first line fatal and "|i2|"
  // makes the third informational. The second has no mark and stays plain.
  SetEditValidationEntry(list, EditControl(&lobEdit), 10, "C_LOB", 3, true, false,
                         "Line of business is missing\r\nCheck the payer of the claim\r\nNCCI: 99213 and 36415 "
                         "are a column 1/column 2 pair",
                         "|0||i2|", 0, 0, 0);
  SetEditValidationEntry(list, EditControl(&tobEdit), 20, "C_TOB", 2, true, false, "Type of bill 0111 is not valid",
                         "", 0, 0, 0);
  SetEditValidationEntry(list, EditControl(&lineEdit), 30, "L_UNITS", 3, false, false,
                         "Units must be entered\r\nUnits must not exceed 999", "|1|", 3, 0, 0);
  return list;
}

// Gives null after a failed expectation, so callers must test the pointer before using it.
TfrmEditErrors* modalForm() {
  auto* form = dynamic_cast<TfrmEditErrors*>(QApplication::activeModalWidget());
  EXPECT_NE(form, nullptr);
  return form;
}

// Runs act on the window once ShowEditErrorList has it open.
int showAndAct(const std::function<void(TfrmEditErrors&)>& act) {
  // Queued before the call below, since that call does not return until the window closes. The
  // zero timer fires from the window's own event loop.
  QTimer::singleShot(0, [act] {
    if (TfrmEditErrors* form = modalForm()) act(*form);
  });
  return ShowEditErrorList(sampleList());
}

class EditErrorsForm : public ::testing::Test {
 protected:
  void SetUp() override { platform::testing::testApp(); }
};

TEST_F(EditErrorsForm, DoubleClickReturnsTheEntryOfTheLine) {
  const struct {
    int line;
    int entry;
  } cases[] = {{0, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 2}};
  for (const auto& c : cases) {
    const int chosen = showAndAct([&](TfrmEditErrors& form) {
      QListWidget* box = form.EditErrorListBox;
      // The item rectangles used for the clicks are dependable once the window is shown and laid
      // out.
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
      const QRect rect = box->visualItemRect(box->item(c.line));
      // A real double click: the first click's press and release, then the double click.
      QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, rect.center());
      QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, rect.center());
      if (form.isVisible()) form.reject();  // keeps a failed click from hanging the test
    });
    EXPECT_EQ(chosen, c.entry) << "line " << c.line;
  }
}

TEST_F(EditErrorsForm, CloseAndEscapeReturnMinusOneWithALineSelected) {
  const std::function<void(TfrmEditErrors&)> closers[] = {
      [](TfrmEditErrors& form) { form.BtnClose->click(); },
      [](TfrmEditErrors& form) { QTest::keyClick(form.EditErrorListBox, Qt::Key_Escape); },
  };
  for (const auto& close : closers) {
    // Starts false and is set inside the window, so the check after the call also fails if the
    // action never ran.
    bool selected = false;
    const int chosen = showAndAct([&](TfrmEditErrors& form) {
      form.EditErrorListBox->setFocus();
      form.EditErrorListBox->setCurrentRow(3);
      selected = form.EditErrorListBox->currentItem()->isSelected();
      close(form);
      if (form.isVisible()) form.accept();  // would give 1: the check below catches it
    });
    EXPECT_TRUE(selected);
    EXPECT_EQ(chosen, -1);
  }
}

TEST_F(EditErrorsForm, CtrlCAndTheButtonCopyTheWholeList) {
  // Fatal and informational lines carry a suffix, plain ones none, and every line ends in CR LF,
  // the last one too.
  const QString expected = QStringLiteral(
      "Line of business is missing [Fatal]\r\n"
      "Check the payer of the claim\r\n"
      "NCCI: 99213 and 36415 are a column 1/column 2 pair [Info]\r\n"
      "Type of bill 0111 is not valid\r\n"
      "Units must be entered\r\n"
      "Units must not exceed 999 [Fatal]\r\n");
  TfrmEditErrors form;
  form.FillErrorList(sampleList());
  form.show();
  form.EditErrorListBox->setFocus();
  form.EditErrorListBox->setCurrentRow(1);  // the list box alone would copy just this line

  QApplication::clipboard()->clear();
  QTest::keyClick(form.EditErrorListBox, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), expected);

  // Emptied again, or the text left by Ctrl+C would let the button's check pass without a copy.
  QApplication::clipboard()->clear();
  form.BtnCopyToClipboard->click();
  EXPECT_EQ(QApplication::clipboard()->text(), expected);
  EXPECT_EQ(form.BtnCopyToClipboard->toolTip(),
            QStringLiteral("Copy edit validation errors to Windows clipboard (can also type \"<CTRL>C\" to copy)"));
}

TEST_F(EditErrorsForm, WindowAndScreenshot) {
  TfrmEditErrors form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Validation Errors List"));
  EXPECT_FALSE(form.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  // Plain numbers here and below, so a change to the constants in the form's header shows up as a
  // failure.
  EXPECT_EQ(form.minimumSize(), QSize(410, 240));
  EXPECT_EQ(form.property("HelpContext").toInt(), 9);
  EXPECT_EQ(form.BtnClose->text(), QStringLiteral("&Close"));
  EXPECT_EQ(form.EditErrorListBox->font().pointSize(), 10);
  EXPECT_EQ(form.EditErrorListBox->palette().color(QPalette::Base), QColor(Qt::white));
  // The icons are there, with their olive background see-through.
  for (const QLabel* image : {form.ListImage, form.ListImageInfo}) {
    // Stops the test on a missing picture, since the pixel checks below need one.
    ASSERT_FALSE(image->pixmap().isNull()) << image->objectName().toStdString();
    EXPECT_TRUE(image->isHidden());
    const QImage picture = image->pixmap().toImage();
    // The corner pixel is background and must be transparent; the one at (8, 8) belongs to the
    // drawing and must be opaque.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(8, 8)), 255);
  }

  form.FillErrorList(sampleList());
  form.show();
  // Ends the test on a wrong count, because the next checks use items 0 and 3.
  ASSERT_EQ(form.EditErrorListBox->count(), 6);
  EXPECT_EQ(form.EditErrorListBox->visualItemRect(form.EditErrorListBox->item(0)).height(), 19);
  form.EditErrorListBox->setCurrentRow(3);
  // Saving a picture does not create its directory.
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  EXPECT_TRUE(form.grab().save((QString(kestr::testing::kTestOutputDir) + QStringLiteral("/edit_errors_list.png"))));
}

TEST_F(EditErrorsForm, LongLinesWidenTheWindowWithinTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  TEditValidationList list;
  // The shorter text tries the widening, the very long one the limit at the screen's width.
  for (const std::size_t length : {std::size_t{120}, std::size_t{2000}}) {
    SetEditValidationEntry(list, {}, 10, "C_LOB", 2, true, false, std::string(length, 'W'), "", 0, 0, 0);
    TfrmEditErrors form;
    form.show();  // laid out: the list box has its design width
    const int boxWidth = form.EditErrorListBox->width();
    const int windowWidth = form.width();
    form.hide();
    form.FillErrorList(list);
    const int text = QFontMetrics(form.EditErrorListBox->font()).horizontalAdvance(QString(int(length), 'W'));
    // The window grows by what the text needs beyond the list box, plus 50: with a window of 410,
    // a box of 390 and a text of 900 it becomes 410 + 900 - 390 + 50 = 970.
    EXPECT_EQ(form.width(), std::min(windowWidth + text - boxWidth + 50, screen.width())) << length;
    EXPECT_GE(form.x(), screen.left()) << length;
    // Leaves the next pass with its own line alone to measure.
    ClearEditValidationList(list);
  }
}

TEST_F(EditErrorsForm, DenseScreensGetTallerLinesAndAScaledMinimum) {
  TfrmEditErrors form;
  form.ApplyScreenDensity(144);
  // 144 is one and a half times 96 pixels per inch: 410 becomes 615 and 240 becomes 360.
  EXPECT_EQ(form.minimumSize(), QSize(615, 360));
  form.FillErrorList(sampleList());
  form.show();
  // At this density the line height follows the font, with 4 pixels added, instead of the fixed
  // 19.
  const int textHeight = QFontMetrics(form.EditErrorListBox->font()).height();
  EXPECT_EQ(form.EditErrorListBox->visualItemRect(form.EditErrorListBox->item(0)).height(), textHeight + 4);
}

}  // namespace
}  // namespace edits
