// A paste as the user makes it, for the window tests: the text on the
// clipboard, the control's text (an edit's or a memo's) selected, Ctrl+V. Header-only test support.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <string>

namespace platform::testing {

// text is UTF-8.
inline void PasteInto(QWidget* control, const std::string& text) {
  control->setFocus();
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(control, &in);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) memo->selectAll();
  QApplication::clipboard()->setText(QString::fromStdString(text));
  QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
  QApplication::processEvents();
}

}  // namespace platform::testing
