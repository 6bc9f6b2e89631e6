// Edits of identifiers and counters that their readers take as numbers.
#pragma once

#include <QValidator>

class QLineEdit;

namespace platform {

// Takes digits only: a typed character that is not a digit is dropped, and
// a paste or drop that would put one into a clean edit is refused. A stored
// value that holds other characters is shown as it is, so nothing on file
// changes unseen.
class DigitsOnlyValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Gives `edit` a DigitsOnlyValidator it owns.
void acceptDigitsOnly(QLineEdit* edit);

}  // namespace platform
