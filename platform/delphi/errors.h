// The exceptions of the date, time and number routines. Their messages are
// meant to be shown to the user as they stand.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::delphi {

// A text that is no valid date, time or number, or a format string that does
// not fit its arguments.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

// A floating-point value outside what the operation can take (NaN, infinity,
// a value beyond the integer or Currency range, a division by zero).
class EInvalidOp : public std::runtime_error {
public:
    explicit EInvalidOp(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform::delphi
