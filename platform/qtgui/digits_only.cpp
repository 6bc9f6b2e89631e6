#include "platform/qtgui/digits_only.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

QValidator::State DigitsOnlyValidator::validate(QString& input, int&) const {
    for (const QChar c : input)
        if (!isDigit(c)) return Invalid;
    return Acceptable;
}

bool DigitsOnlyValidator::eventFilter(QObject* watched, QEvent* event) {
    // The validator alone lets anything into an edit that already holds a
    // character it refuses: typed keys are checked here as well.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && text.size() == 1 && text[0].isPrint() &&
            !isDigit(text[0]))
            return true;
    }
    return QValidator::eventFilter(watched, event);
}

void acceptDigitsOnly(QLineEdit* edit) {
    auto* validator = new DigitsOnlyValidator(edit);
    edit->setValidator(validator);
    edit->installEventFilter(validator);
}

}  // namespace platform
