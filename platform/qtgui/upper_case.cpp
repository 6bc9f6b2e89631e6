#include "platform/qtgui/upper_case.h"

#include <QLineEdit>

namespace platform {

QValidator::State UpperCaseValidator::validate(QString& input, int&) const {
    input = input.toUpper();
    return Acceptable;
}

void makeUpperCase(QLineEdit* edit) { edit->setValidator(new UpperCaseValidator(edit)); }

}  // namespace platform
