// Every way out of a shown update form: the Close button and Alt+C, on the
// unchanged row and on a changed one answered Yes or No. Only Yes or an
// unchanged row lets the window go, and Yes shows the stored text again.
// Esc only stops the flashing.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <string>

#include "dbaccess/controls/cb_edit.h"
#include "platform/interaction/recording_interaction.h"
#include "reference/parties/frame/update_form_window.h"

namespace reference::parties::testing {

enum class WayOut { CloseButton, Escape, AltC };

inline void TakeWayOut(frame::UpdateFormWindow& form, WayOut way) {
  switch (way) {
    case WayOut::CloseButton:
      form.BtnClose->click();
      break;
    case WayOut::Escape:
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Escape);
      break;
    case WayOut::AltC: {
      // A mnemonic clicks its button after the press is shown.
      QSignalSpy clicked(form.BtnClose, &QAbstractButton::clicked);
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_C, Qt::AltModifier);
      EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() > 0; }, 60000)) << "Alt+C clicked no Close";
      break;
    }
  }
  QApplication::processEvents();
}

// open shows the form (the member's show routine); field is the table field
// of a bound edit whose text the case changes.
inline void ExpectEveryWayOutCloses(platform::RecordingInteraction& ui, const std::string& field,
                                    const std::function<void()>& open) {
  enum class Change { None, AbandonYes, AbandonNo };
  for (const WayOut way : {WayOut::CloseButton, WayOut::AltC}) {
    for (const Change change : {Change::None, Change::AbandonYes, Change::AbandonNo}) {
      SCOPED_TRACE("way " + std::to_string(static_cast<int>(way)) + " change " +
                   std::to_string(static_cast<int>(change)));
      bool ran = false;
      frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& form) {
        ran = true;
        form.show();
        form.activateWindow();
        // Alt+C is a shortcut of the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form, 2000));
        QApplication::processEvents();
        dbaccess::TCBEdit* edit = form.EditOf(form.Core().IndexOfField(field));
        if (!edit) {
          ADD_FAILURE() << "no edit for " << field;
          return 0;
        }
        const QString stored = edit->text();
        if (change != Change::None) {
          edit->setFocus();
          edit->setText(stored + "X");
          EXPECT_EQ(form.BtnClose->text(), "&Cancel");
          ui.answerNext(change == Change::AbandonYes ? platform::ModalResult::yes : platform::ModalResult::no);
        }
        TakeWayOut(form, way);
        if (change == Change::AbandonNo) {
          EXPECT_TRUE(form.isVisible());
          EXPECT_EQ(edit->text(), stored + "X");
          EXPECT_TRUE(form.Core().Editing());
          EXPECT_TRUE(form.BtnAudit->isEnabled());
          ui.answerNext(platform::ModalResult::yes);
          form.BtnClose->click();
          QApplication::processEvents();
        }
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(edit->text(), stored);
        EXPECT_FALSE(form.Core().Editing());
        return 0;
      });
      open();
      EXPECT_TRUE(ran);
      frame::UpdateFormWindow::SetExec(nullptr);
    }
  }
}

// Esc while the lookup fields flash stops the flashing; neither it nor the
// next Esc closes the window.
inline void ExpectEscStopsFlashingFirst(const std::function<void()>& open) {
  bool ran = false;
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& form) {
    ran = true;
    form.show();
    form.activateWindow();
    QApplication::processEvents();
    QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
    QTest::keyClick(at, Qt::Key_F2, Qt::AltModifier);
    EXPECT_TRUE(form.FlashPopupTimer->isActive());
    TakeWayOut(form, WayOut::Escape);
    EXPECT_FALSE(form.FlashPopupTimer->isActive());
    EXPECT_TRUE(form.isVisible());
    TakeWayOut(form, WayOut::Escape);
    EXPECT_TRUE(form.isVisible());
    TakeWayOut(form, WayOut::CloseButton);
    EXPECT_FALSE(form.isVisible());
    return 0;
  });
  open();
  EXPECT_TRUE(ran);
  frame::UpdateFormWindow::SetExec(nullptr);
}

}  // namespace reference::parties::testing
