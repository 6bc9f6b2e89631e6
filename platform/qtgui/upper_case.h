// Edits whose typed letters become capitals as they are typed.
#pragma once

#include <QValidator>

class QLineEdit;

namespace platform {

class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override;
};

// Gives `edit` an UpperCaseValidator it owns, and keeps it to one line.
void makeUpperCase(QLineEdit* edit);

}  // namespace platform
