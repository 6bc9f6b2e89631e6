/*
 * Expands a format string by copying its literal text and replacing each percent specifier with a
 * formatted argument. The run loop finds the specifiers, and specifier parses one, builds its text
 * in field_ and pads that to the width. Arguments are taken in order through next_, which an index
 * in the format can move, so width, precision and value must be read in the order they are
 * written. A specifier that cannot be read or does not match its argument's kind ends the whole
 * call with EConvertError.
 */
#include "platform/delphi/format.h"

#include <charconv>

#include "platform/delphi/decimal.h"
#include "platform/delphi/decimal_text.h"
#include "platform/delphi/errors.h"

namespace platform::delphi {

namespace {

// Serves one call: next_ is not reset by run, and the format, arguments and settings are referred
// to, so they must outlive the object.
class Formatter {
public:
    Formatter(std::string_view format, std::span<const FormatArg> args, const FormatSettings& settings)
        : format_(format), args_(args), s_(settings) {}

    std::string run() {
        std::string out;
        out.reserve(format_.size() + 16);
        std::size_t i = 0;
        while (i < format_.size()) {
            std::size_t percent = format_.find('%', i);
            if (percent == std::string_view::npos) {
                out.append(format_.substr(i));
                break;
            }
            out.append(format_.substr(i, percent - i));
            i = percent + 1;
            // "%%" is settled here and takes no argument. A lone "%" at the end goes on to
            // specifier, which rejects it.
            if (i < format_.size() && format_[i] == '%') {
                out += '%';
                ++i;
                continue;
            }
            i = specifier(out, percent, i);
        }
        return out;
    }

private:
    [[noreturn]] void invalid(std::size_t start, std::size_t end) const {
        throw EConvertError("Format '" + std::string(format_) + "' is invalid or does not fit its arguments (at '" +
                            std::string(format_.substr(start, end - start)) + "')");
    }
    [[noreturn]] void missing(std::size_t start, std::size_t end) const {
        throw EConvertError("Format '" + std::string(format_) + "' has no argument for '" +
                            std::string(format_.substr(start, end - start)) + "'");
    }

    // The one place that checks the argument count, so an index that is too large is noticed here
    // and not where it is set.
    const FormatArg& nextArg(std::size_t start, std::size_t end) {
        if (next_ >= args_.size()) missing(start, end);
        return args_[next_++];
    }

    // A count written as digits or "*"; -1 when there is none.
    int readCount(std::size_t& i, std::size_t start) {
        if (i < format_.size() && format_[i] == '*') {
            ++i;
            const FormatArg& arg = nextArg(start, i);
            if (arg.kind() != FormatArg::Kind::Integer && arg.kind() != FormatArg::Kind::Int64) invalid(start, i);
            // A negative "*" value becomes 0; it does not switch to left alignment. The upper
            // limit bounds the padding.
            std::int64_t v = arg.integer();
            return v < 0 ? 0 : v > 100000 ? 100000 : static_cast<int>(v);
        }
        int value = -1;
        while (i < format_.size() && format_[i] >= '0' && format_[i] <= '9') {
            int digit = format_[i] - '0';
            // Once the value is above 10000 further digits are read but no longer added, so a long
            // run of digits cannot overflow the int.
            value = value < 0 ? digit : (value > 10000 ? value : value * 10 + digit);
            ++i;
        }
        return value;
    }

    std::size_t specifier(std::string& out, std::size_t start, std::size_t i) {
        bool left = false;
        int width = -1, precision = -1;
        // The first number may be an index or a width, and the character after it decides: in
        // "%1:5d" the 1 is an index and 5 the width, in "%5d" the 5 is the width.
        int first = readCount(i, start);
        if (i < format_.size() && format_[i] == ':') {
            // An index: the argument this one and the following ones start at.
            if (first < 0) invalid(start, i + 1);
            next_ = static_cast<std::size_t>(first);
            ++i;
            first = -1;
        }
        if (first < 0) {
            if (i < format_.size() && format_[i] == '-') {
                left = true;
                ++i;
            }
            width = readCount(i, start);
        } else {
            width = first;
        }
        if (i < format_.size() && format_[i] == '.') {
            ++i;
            precision = readCount(i, start);
            // A point without digits means precision 0, unlike no point at all, which stays -1 and
            // selects the type's default: "%.f" shows no decimals, "%f" two.
            if (precision < 0) precision = 0;
        }
        if (i >= format_.size()) invalid(start, i);
        char type = format_[i++];
        if (type >= 'A' && type <= 'Z') type = static_cast<char>(type + 32);
        // Taken after any "*" arguments, so "%*.*f" uses up width, precision and value in that
        // order.
        const FormatArg& arg = nextArg(start, i);

        field_.clear();
        switch (type) {
            case 'd': integer(arg, precision, start, i); break;
            case 'u': unsignedInteger(arg, precision, 10, start, i); break;
            case 'x': unsignedInteger(arg, precision, 16, start, i); break;
            case 's': {
                if (arg.kind() != FormatArg::Kind::String) invalid(start, i);
                std::string_view text = arg.text();
                if (precision >= 0 && static_cast<std::size_t>(precision) < text.size()) text = text.substr(0, precision);
                field_.append(text);
                break;
            }
            case 'e': case 'f': case 'g': case 'n': case 'm': floating(arg, type, precision, start, i); break;
            default: invalid(start, i);
        }
        // A field longer than the width is kept whole.
        std::size_t pad = width > 0 && static_cast<std::size_t>(width) > field_.size()
                              ? static_cast<std::size_t>(width) - field_.size() : 0;
        if (!left) out.append(pad, ' ');
        out += field_;
        if (left) out.append(pad, ' ');
        return i;
    }

    // The precision is a least digit count, so 0 still shows a digit. The 24 characters are enough
    // for the 20 decimal digits of the largest 64-bit value; the hexadecimal letters are raised to
    // upper case at the end.
    static void appendDigits(std::string& out, std::uint64_t magnitude, int base, int precision) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, magnitude, base);
        std::size_t length = static_cast<std::size_t>(r.ptr - buf);
        if (precision > 0 && static_cast<std::size_t>(precision) > length) {
            out.append(static_cast<std::size_t>(precision) - length, '0');
        }
        for (char* p = buf; p < r.ptr; ++p) out += (*p >= 'a' && *p <= 'f') ? static_cast<char>(*p - 32) : *p;
    }

    void integer(const FormatArg& arg, int precision, std::size_t start, std::size_t end) {
        if (arg.kind() != FormatArg::Kind::Integer && arg.kind() != FormatArg::Kind::Int64) invalid(start, end);
        std::int64_t v = arg.integer();
        // Subtracting in unsigned arithmetic also works for the lowest 64-bit value, which has no
        // positive counterpart.
        std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        // The sign is outside the digit count: -42 with "%.5d" gives "-00042".
        if (v < 0) field_ += '-';
        appendDigits(field_, magnitude, 10, precision);
    }

    void unsignedInteger(const FormatArg& arg, int precision, int base, std::size_t start, std::size_t end) {
        std::uint64_t bits;
        if (arg.kind() == FormatArg::Kind::Integer) {
            // Narrowing to 32 bits first drops the sign extension, so an Integer of -1 gives
            // FFFFFFFF in hexadecimal, while an Int64 of -1 gives sixteen F's.
            bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(arg.integer()));
        } else if (arg.kind() == FormatArg::Kind::Int64) {
            bits = static_cast<std::uint64_t>(arg.integer());
        } else {
            invalid(start, end);
        }
        appendDigits(field_, bits, base, precision);
    }

    // Integer arguments are rejected here, so "%f" with a plain 5 throws.
    void floating(const FormatArg& arg, char type, int precision, std::size_t start, std::size_t end) {
        Decimal d;
        if (arg.kind() == FormatArg::Kind::Float) {
            d = DecimalFromDouble(arg.floating(), 15);
        } else if (arg.kind() == FormatArg::Kind::Currency) {
            // Currency goes in as its scaled integer, 15000 for 1.5, and so does not pass through
            // a double.
            d = DecimalFromScaled(arg.integer(), 4);
        } else {
            invalid(start, end);
        }
        switch (type) {
            // At least 3 exponent digits here but no minimum for "g": 1E20 is "1.00E+020" with
            // "%.3e" and "1E20" with "%g".
            case 'e': AppendExponent(field_, d, precision < 0 ? 15 : precision, 3, s_); break;
            case 'f': AppendFixed(field_, d, precision < 0 ? 2 : precision, false, s_); break;
            case 'n': AppendFixed(field_, d, precision < 0 ? 2 : precision, true, s_); break;
            case 'm': AppendCurrency(field_, d, precision < 0 ? s_.CurrencyDecimals : precision, s_); break;
            default: AppendGeneral(field_, d, precision < 0 ? 15 : (precision == 0 ? 1 : precision), 0, s_); break;
        }
    }

    std::string_view format_;
    std::span<const FormatArg> args_;
    const FormatSettings& s_;
    std::size_t next_ = 0;
    // Holds the bare text of the current specifier, because the padding can be worked out only
    // once its length is known.
    std::string field_;
};

}  // namespace

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args, const FormatSettings& settings) {
    return Formatter(format, args, settings).run();
}

}  // namespace platform::delphi
