/*
 * Checks typed text before it is stored and formats values for showing. ReadNumberText parses and
 * decides the status; NumberTextProblem runs it again and only words the result, so the two agree.
 * NumberToText goes the other way, from value to padded text. DateTextProblem leaves the parsing
 * to DateFromDisplay and adds the rule for what counts as blank.
 */
#include "dbaccess/typed_text.h"

#include <charconv>
#include <cmath>

#include "dbaccess/cb_values.h"
#include "platform/delphi/decimal.h"
#include "platform/delphi/decimal_text.h"
#include "platform/delphi/format_settings.h"

namespace dbaccess {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isPad(char c) { return c == ' ' || c == '_'; }

std::string_view trimPad(std::string_view s) {
    while (!s.empty() && isPad(s.front())) s.remove_prefix(1);
    while (!s.empty() && isPad(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

NumberReading ReadNumberText(std::string_view text, int width, int decimals) {
    using S = NumberReading::Status;
    NumberReading r;
    const std::string_view t = trimPad(text);
    if (t.empty()) return r;
    // From here an early return means Unreadable unless a more exact status is set first.
    r.status = S::Unreadable;
    std::size_t at = 0;
    const bool negative = t[0] == '-';
    if (t[0] == '-' || t[0] == '+') ++at;
    std::string integer, fraction;
    bool point = false;
    for (; at < t.size(); ++at) {
        const char c = t[at];
        if (isDigit(c)) {
            (point ? fraction : integer) += c;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return r;
        }
    }
    if (integer.empty() && fraction.empty()) return r;
    // Leading zeros take no room: 0001234567 counts as 7 digits.
    const std::size_t firstSignificant = integer.find_first_not_of('0');
    const int integerDigits =
        firstSignificant == std::string::npos ? 0 : static_cast<int>(integer.size() - firstSignificant);
    if (decimals > 0 && static_cast<int>(fraction.size()) > decimals) {
        // Trailing zeros lose nothing.
        const std::size_t lastSignificant = fraction.find_last_not_of('0');
        // With 2 decimals, 40.500 needs 1 place and passes; 40.505 needs 3 and is refused.
        const int needed = lastSignificant == std::string::npos ? 0 : static_cast<int>(lastSignificant + 1);
        if (needed > decimals) {
            r.status = S::TooManyDecimals;
            return r;
        }
    }
    if (width > 0) {
        // One place goes to the point: width 10 with 2 decimals leaves 7, too few for the 7 digits
        // and sign of -1234567.89.
        const int room = decimals > 0 ? width - decimals - 1 : width;
        // The stored image always has a digit before the point.
        if (std::max(integerDigits, 1) + (negative ? 1 : 0) > room) {
            r.status = S::TooWide;
            return r;
        }
    }
    // The 0 gives .5 a leading digit, and a bare trailing point is dropped, so from_chars gets 0.5
    // or 5.
    std::string plain = integer.empty() ? "0" : integer;
    if (!fraction.empty()) plain += "." + fraction;
    double value = 0;
    std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (decimals <= 0) value = std::trunc(value);
    r.value = negative ? -value : value;
    if (r.value == 0) r.value = 0;  // no negative zero
    r.status = S::Number;
    return r;
}

std::string NumberTextProblem(std::string_view text, int width, int decimals) {
    using S = NumberReading::Status;
    const std::string shown(trimPad(text));
    switch (ReadNumberText(text, width, decimals).status) {
        case S::Blank:
        case S::Number: return {};
        case S::Unreadable: return "'" + shown + "' is not a valid number";
        case S::TooManyDecimals:
            return "'" + shown + "' has too many decimal places for this field: at most " + std::to_string(decimals);
        case S::TooWide: {
            // Must match the room computed in ReadNumberText, or the message would name a wrong
            // limit.
            const int room = decimals > 0 ? width - decimals - 1 : width;
            return "'" + shown + "' is too large for this field: at most " + std::to_string(std::max(room, 0)) +
                   (decimals > 0 ? " digits before the decimal point" : " digits");
        }
    }
    return {};
}

std::string NumberToText(double value, int width, int decimals) {
    std::string fixed;
    // Without decimals the value is cut before formatting, so 12.9 shows as 12, the same value
    // ReadNumberText gives.
    platform::delphi::AppendFixed(fixed, platform::delphi::DecimalFromDouble(decimals > 0 ? value : std::trunc(value)),
                                  std::max(decimals, 0), false, platform::delphi::DefaultFormatSettings());
    // A small negative such as -0.004 at 2 decimals becomes -0.00 and loses its sign, while -0.05
    // keeps it because of the 5.
    if (fixed == "-0" || fixed.rfind("-0.", 0) == 0) {
        bool allZero = true;
        for (char c : fixed)
            if (isDigit(c) && c != '0') allZero = false;
        if (allZero) fixed.erase(0, 1);
    }
    return PadLeft(fixed, width);
}

std::string DateTextProblem(std::string_view text) {
    // Without a digit (an empty edit, or its separators alone) there is no date.
    bool anyNonZero = false;
    for (char c : text)
        if (isDigit(c) && c != '0') anyNonZero = true;
    // DateFromDisplay answers 0 for blank and for unreadable text alike, so 0 is an error only
    // when a nonzero digit was typed.
    if (!anyNonZero || DateFromDisplay(text) != 0) return {};
    return "'" + std::string(trimPad(text)) + "' is not a valid date";
}

}  // namespace dbaccess
