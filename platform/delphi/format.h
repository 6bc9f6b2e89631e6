// Format(fmt, args...): the original run time's formatting of values into a
// pattern. Specifiers are "%" [index ":"] ["-"] [width] ["." precision] type;
// index, width and precision may be "*" (taken from the next argument):
//   d  integer; the precision is the least digit count, zero-filled
//      ("%.5d" of 42 is "00042", "%-10.10d" zero-fills to 10)
//   u  integer as unsigned (a 32-bit argument as 32 bits)
//   x  integer as upper-case hexadecimal, the precision zero-fills
//   s  text; the precision cuts it ("%10.10s" right-aligns in 10 and cuts)
//   f  fixed, precision decimals (2 when none); e scientific ("E+ddd");
//   g  general; n fixed with thousands separators; m currency
//      (float formats take a double or a Currency)
//   %% a percent sign
// The width pads with blanks on the left, or on the right after "-".
// A format that does not fit its arguments throws EConvertError.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/delphi/currency.h"
#include "platform/delphi/format_settings.h"

namespace platform::delphi {

// One argument of Format. Text is referred to, not copied: it must outlive
// the call (a temporary in the call's own expression does).
class FormatArg {
public:
    enum class Kind : std::uint8_t { Integer, Int64, Float, Currency, String };

    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    FormatArg(T value)
        : kind_(std::is_signed_v<T> ? (sizeof(T) <= 4 ? Kind::Integer : Kind::Int64)
                                    : (sizeof(T) < 4 ? Kind::Integer : Kind::Int64)),
          int_(static_cast<std::int64_t>(value)) {}
    FormatArg(bool) = delete;
    FormatArg(char c) : kind_(Kind::String), char_(c), text_(&char_, 1) {}
    FormatArg(double value) : kind_(Kind::Float), float_(value) {}
    FormatArg(float value) : kind_(Kind::Float), float_(value) {}
    FormatArg(long double value) : kind_(Kind::Float), float_(static_cast<double>(value)) {}
    FormatArg(Currency value) : kind_(Kind::Currency), int_(value.Units()) {}
    FormatArg(std::string_view text) : kind_(Kind::String), text_(text) {}
    FormatArg(const std::string& text) : kind_(Kind::String), text_(text) {}
    FormatArg(const char* text) : kind_(Kind::String), text_(text ? std::string_view(text) : std::string_view()) {}

    FormatArg(const FormatArg& other) { *this = other; }
    FormatArg& operator=(const FormatArg& other) {
        kind_ = other.kind_;
        int_ = other.int_;
        float_ = other.float_;
        char_ = other.char_;
        // A single character points at its own copy.
        text_ = other.text_.data() == &other.char_ ? std::string_view(&char_, 1) : other.text_;
        return *this;
    }

    Kind kind() const { return kind_; }
    std::int64_t integer() const { return int_; }  // Integer, Int64; Currency units
    double floating() const { return float_; }
    std::string_view text() const { return text_; }

private:
    Kind kind_ = Kind::Integer;
    std::int64_t int_ = 0;
    double float_ = 0;
    char char_ = 0;
    std::string_view text_;
};

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args,
                       const FormatSettings& settings = DefaultFormatSettings());

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatArgs(format, list);
}

template <typename... Args>
std::string Format(const FormatSettings& settings, std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatArgs(format, list, settings);
}

}  // namespace platform::delphi
