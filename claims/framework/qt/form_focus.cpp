#include "claims/framework/qt/form_focus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "claims/framework/qt/qt_form_view.h"
#include "dbaccess/controls/cb_edit.h"

namespace claims::framework::qt {

FormFocus::FormFocus(QWidget& form) : events_(new platform::FormEvents(&form)) {}

FormFocus::~FormFocus() { delete events_.data(); }

void FormFocus::setHandlers(QWidget* control, std::function<void()> onEnter, std::function<void()> onExit) {
  events_->setOnEnter(control, [this, control, h = std::move(onEnter)] { enter(control, h); });
  events_->setOnExit(control, [this, control, h = std::move(onExit)] { exit(control, h); });
}

void FormFocus::enter(QWidget* control, const std::function<void()>& handler) {
  const bool pulledBack = control == exiting_;
  entered_ = control;
  if (pulledBack) return;
  if (handler) handler();
}

void FormFocus::exit(QWidget* control, const std::function<void()>& handler) {
  if (control != entered_) return;  // focus passed through it without entering
  QWidget* outer = exiting_;
  exiting_ = control;
  struct Restore {
    QWidget*& slot;
    QWidget* value;
    ~Restore() { slot = value; }
  } restore{exiting_, outer};
  // An edit whose text cannot be stored is not left: no exit runs (it would
  // refuse the same text once more) and the focus goes back before the next
  // control is entered; the edit says why itself.
  if (auto* edit = dynamic_cast<dbaccess::TCBEdit*>(control); edit && edit->RefusingToBeLeft()) {
    control->setFocus(Qt::OtherFocusReason);
    return;
  }
  entered_ = nullptr;
  if (handler) handler();
}

bool FormFocus::focusLeavingTo(const QWidget* panel) const {
  const QWidget* now = QApplication::focusWidget();
  return panel && now && (now == panel || panel->isAncestorOf(now));
}

void FormFocus::setShortcuts(const ShortcutTable* table) {
  shortcuts_ = table;
  events_->setKeyPreview(table != nullptr);
  events_->setOnKeyDown([this](QKeyEvent& e) { return shortcuts_ && shortcuts_->dispatch(FormKeyOf(e)); });
}

}  // namespace claims::framework::qt
