/*
 * Rewrites typed text through textEdited, a signal setText does not emit, so the replacement
 * cannot set off another pass.
 */
#include "shell/security/dialog_helpers.h"

#include <QLineEdit>

namespace shell {

void makeUpperCase(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    const QString upper = text.toUpper();
    if (upper == text) return;
    const int cursor = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(cursor);
  });
}

}  // namespace shell
