// What users type into number and date fields, read strictly: a text is
// blank, a value that fits its field, or refused with the reason. Nothing
// here follows the process locale: the point is always '.', as the formats
// the program fixes at start say.
#pragma once

#include <string>
#include <string_view>

#include "platform/delphi/date_time.h"

namespace dbaccess {

struct NumberReading {
    enum class Status { Blank, Number, Unreadable, TooWide, TooManyDecimals };
    Status status = Status::Blank;
    double value = 0;
    bool ok() const { return status == Status::Blank || status == Status::Number; }
};

// Blanks and the pad character '_' around the text are ignored. A number is
// an optional sign in front, digits, and at most one '.' followed by digits;
// nothing else. Width and Decimals are the field's (Width 0: any width);
// a negative sign takes a place of the width, as the stored image does.
// With Decimals 0 a fraction is read and dropped, as the integer store does.
NumberReading ReadNumberText(std::string_view text, int width, int decimals);

// The message for a text that cannot be stored, "" when it can.
std::string NumberTextProblem(std::string_view text, int width, int decimals);

// The shown text of a value: right-aligned in Width with Decimals places.
std::string NumberToText(double value, int width, int decimals);

// A date edit's text in the configured date picture: "" when it is blank
// or a complete, valid date, else the message.
std::string DateTextProblem(std::string_view text);

}  // namespace dbaccess
