// Keys typed into a control of a built form as the user types them: the
// control's pages to the front, the focus in it, its old text away, the keys,
// then Tab to leave it. A paste the same way: the text on the clipboard,
// Ctrl+V over the old text.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "claims/framework/control_table.h"
#include "claims/framework/qt/qt_form_view.h"

namespace claims::framework::testing_support {

// The control's pages to the front and the focus in it.
inline void FocusControl(qt::QtFormView& view, const ControlTable& table, const std::string& control) {
  for (const ControlSpec* c = table.find(control); c; c = table.find(c->parent))
    if (c->cls == ControlClass::Page) view.showPage(c->name);
  ASSERT_TRUE(view.setFocus(control)) << control;
}

// text is UTF-8.
inline void PasteIntoControl(qt::QtFormView& view, const ControlTable& table, const std::string& control,
                             const std::string& text) {
  FocusControl(view, table, control);
  auto* edit = qobject_cast<QLineEdit*>(view.widget(control));
  ASSERT_NE(edit, nullptr) << control;
  edit->selectAll();
  QApplication::clipboard()->setText(QString::fromStdString(text));
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Tab);
}

inline void TypeIntoControl(qt::QtFormView& view, const ControlTable& table, const std::string& control,
                            const std::string& keys) {
  FocusControl(view, table, control);
  auto* edit = qobject_cast<QLineEdit*>(view.widget(control));
  ASSERT_NE(edit, nullptr) << control;
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  edit->setCursorPosition(0);
  QTest::keyClicks(edit, QString::fromStdString(keys));
  QTest::keyClick(edit, Qt::Key_Tab);
}

}  // namespace claims::framework::testing_support
