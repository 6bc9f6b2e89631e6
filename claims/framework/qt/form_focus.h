// Enter and exit handlers of a form's controls on FormEvents, with the two
// rules the claim forms are written for: the old control's exit runs before
// the new control's enter, and a focus that an exit handler pulls back to
// its own control runs no enter (nor the exit of the control it never
// reached). An edit refusing to be left (a text that cannot be stored) is
// not left: no exit runs and the focus goes back to it at once. The form's
// keys go through its shortcut table first.
#pragma once

#include <QPointer>
#include <functional>

#include "claims/framework/shortcut_table.h"
#include "platform/qtgui/form_events.h"

class QWidget;

namespace claims::framework::qt {

class FormFocus {
 public:
  explicit FormFocus(QWidget& form);
  ~FormFocus();
  FormFocus(const FormFocus&) = delete;
  FormFocus& operator=(const FormFocus&) = delete;

  void setHandlers(QWidget* control, std::function<void()> onEnter, std::function<void()> onExit);

  // Inside an exit handler: the focus is going to a control of panel (the
  // bottom buttons), so the exit is no move to another field.
  bool focusLeavingTo(const QWidget* panel) const;

  // The control the form counts as entered ("" while none).
  QWidget* enteredControl() const { return entered_; }

  // Key preview: every key reaches table before the focused control does.
  void setShortcuts(const ShortcutTable* table);

  platform::FormEvents& events() { return *events_; }

 private:
  void enter(QWidget* control, const std::function<void()>& handler);
  void exit(QWidget* control, const std::function<void()>& handler);

  // Owned by the form as well: whichever goes first takes it along.
  QPointer<platform::FormEvents> events_;
  QPointer<QWidget> entered_;
  QWidget* exiting_ = nullptr;
  const ShortcutTable* shortcuts_ = nullptr;
};

}  // namespace claims::framework::qt
