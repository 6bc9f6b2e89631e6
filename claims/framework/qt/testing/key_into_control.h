// Keys typed into an edit of a shown claim form as a user types them: the
// focus put in it, the keys from its start, then Tab to leave it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>

#include "claims/framework/qt/qt_form_view.h"

namespace claims::framework::qt::testing {

// typed: what the edit shows once the keys are in, before the Tab.
inline ::testing::AssertionResult KeyIntoControl(QtFormView& view, const char* control, const char* keys,
                                                 std::string& typed) {
  if (!view.setFocus(control)) return ::testing::AssertionFailure() << control << " takes no focus";
  QApplication::processEvents();
  auto* edit = qobject_cast<QLineEdit*>(view.widget(control));
  if (edit == nullptr) return ::testing::AssertionFailure() << control << " is no edit";
  edit->setCursorPosition(0);  // a date's mask puts the cursor after its literals
  QTest::keyClicks(edit, keys);
  typed = view.value(control);
  QTest::keyClick(edit, Qt::Key_Tab);
  QApplication::processEvents();
  return ::testing::AssertionSuccess();
}

}  // namespace claims::framework::qt::testing
