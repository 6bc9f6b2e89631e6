/*
 * Upper-cases the text in place during validation and accepts whatever results, so the validator
 * changes input but never refuses it.
 */
#include "platform/qtgui/upper_case.h"

#include <QLineEdit>

#include "platform/qtgui/one_line_entry.h"

namespace platform {

QValidator::State UpperCaseValidator::validate(QString& input, int&) const {
    input = input.toUpper();
    return Acceptable;
}

void makeUpperCase(QLineEdit* edit) {
  edit->setValidator(new UpperCaseValidator(edit));
  KeepOneLine(edit, LetterCase::Upper);
}

}  // namespace platform
