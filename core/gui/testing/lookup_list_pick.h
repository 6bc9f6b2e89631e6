// A field's lookup list opened on a shown form as a user opens it, by F2 or
// by a right-click through the window, and its second entry chosen.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace core::gui::testing {

struct LookupListPick {
  std::vector<std::string> items;  // the list's entries
  std::string value, focus;        // the edit's value and the focused control after the pick
};

// The form must be the active window; the edit is emptied first.
template <class Form>
LookupListPick PickSecondLookupEntry(Form& form, const char* control, bool byKey) {
  QWidget* edit = form.view().widget(control);
  qobject_cast<QLineEdit*>(edit)->clear();
  edit->setFocus();
  QApplication::processEvents();
  LookupListPick seen;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions()) seen.items.push_back(a->text().toStdString());
    if (menu->actions().size() > 1) menu->actions().at(1)->trigger();
    menu->close();
  });
  if (byKey) {
    QTest::keyClick(edit, Qt::Key_F2);
  } else {
    const QPoint at = edit->mapTo(&form, QPoint(3, 3));
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, at);
  }
  QTest::qWait(20);
  seen.value = form.view().value(control);
  seen.focus = form.focusWidget() ? form.focusWidget()->objectName().toStdString() : "";
  return seen;
}

}  // namespace core::gui::testing
