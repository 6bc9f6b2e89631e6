/*
 * Turns field text into values and values into field text, in small routines that build on one
 * another. Readers answer unusable input with 0 instead of an error, so a caller that must refuse
 * bad text asks IsNumericText, IsIntegerText or IsValidDisplayDate first. DateToDisplay goes
 * through the eight-character image of DateToDbf, and DateFromDisplay runs IsValidDisplayDate
 * before it splits the text by the same picture. Nothing is kept between calls: the picture, the
 * epoch and the locale separators are read anew each time, so results follow the current settings.
 */
#include "dbaccess/cb_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <limits>

#include "dbaccess/cb_env.h"
#include "platform/charset/charset.h"
#include "platform/charset/one_line_text.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/decimal.h"
#include "platform/delphi/decimal_text.h"
#include "platform/delphi/format_settings.h"
#include "platform/delphi/number_text.h"
#include "platform/engine/include/engine4.h"
#include "platform/paths/paths.h"

namespace dbaccess {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char localeDecimal() { return platform::delphi::DefaultFormatSettings().DecimalSeparator; }
char localeThousands() { return platform::delphi::DefaultFormatSettings().ThousandSeparator; }

// Collects the digits on both sides of the first separator and skips other characters, so grouping
// marks do not end the number. A sign counts only before the first digit or separator. With '.' as
// separator, "-1,234.50" gives the parts 1234 and 50 and the value -1234.5; text without a digit
// gives 0.
double looseNumber(std::string_view s, char separator) {
    char sign = 0;
    bool sawDigit = false, sawSeparator = false;
    std::string integer, fraction;
    for (char c : s) {
        if ((c == '+' || c == '-') && !sign && !sawDigit && !sawSeparator) {
            sign = c;
        } else if (c == separator && !sawSeparator) {
            sawSeparator = true;
        } else if (isDigit(c)) {
            sawDigit = true;
            (sawSeparator ? fraction : integer) += c;
        }
    }
    if (!sawDigit) return 0;
    std::string text = integer.empty() ? "0" : integer;
    // The text is rebuilt with a point whatever the separator was, because from_chars ignores the
    // locale and knows only '.'.
    if (!fraction.empty()) text += "." + fraction;
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return sign == '-' ? -value : value;
}

// Checks characters, not their order: one sign may stand anywhere, and blanks, underscores and
// thousand separators pass. Empty text passes too.
bool numericChars(std::string_view s, bool allowDecimal) {
    int signs = 0, separators = 0;
    for (char c : s) {
        if (c == '+' || c == '-') {
            if (++signs > 1) return false;
        } else if (allowDecimal && c == localeDecimal()) {
            if (++separators > 1) return false;
        } else if (!(c == ' ' || isDigit(c) || c == '_' || c == localeThousands())) {
            return false;
        }
    }
    return true;
}

// The positions of one date picture, split by part.
struct PictureParts {
    std::string century, year, month, day;
    // Stays false for entries such as "__/__/____" or "00/00/0000", which count as no date and not
    // as a wrong one.
    bool anyNonZeroDigit = false;
};

}  // namespace

// ---- Text ----

std::string TrimLeadingBlanks(std::string_view S) {
    std::size_t i = 0;
    while (i < S.size() && S[i] == ' ') ++i;
    return std::string(S.substr(i));
}

std::string TrimTrailingBlanks(std::string_view S) {
    // Eight blanks at a time: a wide field holds mostly blanks.
    std::size_t n = S.size();
    constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
    while (n >= 8) {
        std::uint64_t word;
        // memcpy reads the eight bytes at any alignment, and eight equal bytes compare the same in
        // either byte order. "ABC" with 17 blanks goes from 20 to 12 to 4, and the loop below
        // takes the last blank.
        std::memcpy(&word, S.data() + n - 8, 8);
        if (word != kBlanks) break;
        n -= 8;
    }
    while (n > 0 && S[n - 1] == ' ') --n;
    return std::string(S.substr(0, n));
}

std::string TrimBlanks(std::string_view S) { return TrimLeadingBlanks(TrimTrailingBlanks(S)); }

std::string TrimOneLine(std::string_view S) { return TrimBlanks(platform::OneLineText(S)); }

std::string Spaces(int N) { return N > 0 ? std::string(static_cast<std::size_t>(N), ' ') : std::string(); }

std::string Replicate(char Ch, int N) { return N > 0 ? std::string(static_cast<std::size_t>(N), Ch) : std::string(); }

std::string PadLeft(std::string_view S, int Width) {
    // Negative when S is already wider; Spaces then adds nothing.
    const int missing = Width - static_cast<int>(S.size());
    return Spaces(missing) + std::string(S);
}

std::string PadRight(std::string_view S, int Width) {
    if (Width <= 0) return {};
    if (S.size() >= static_cast<std::size_t>(Width)) return std::string(S.substr(0, static_cast<std::size_t>(Width)));
    return std::string(S) + Spaces(Width - static_cast<int>(S.size()));
}

std::string BufferToString(const char* Buffer, std::size_t Len) {
    // Copies Len bytes, zero bytes included; a null Buffer gives empty text whatever Len says.
    return Buffer ? std::string(Buffer, Len) : std::string();
}

bool IsTrueChar(char Ch) { return Ch == 'T' || Ch == 't' || Ch == 'Y' || Ch == 'y'; }

// The platform qualifier is needed: without it the function would call itself.
std::string OemToAnsiText(std::string_view S) { return platform::OemToAnsiText(S); }
std::string AnsiToOemText(std::string_view S) { return platform::AnsiToOemText(S); }

std::string FileBaseName(std::string_view Path) {
    std::string name = platform::fileNameOf(Path);
    // The first dot ends the name, so "data.old.dbf" gives "data".
    const std::size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Keeps the digits and sets them into fixed columns: "555.123.4567" gives "(555) 123-4567".
// Missing digits leave blanks and those after the tenth are dropped; exactly seven are taken as a
// number without area code.
std::string FormatPhone(std::string_view S) {
    std::string digits;
    for (char c : S)
        if (isDigit(c)) digits += c;
    if (digits.size() == 7) return "(   ) " + digits.substr(0, 3) + "-" + digits.substr(3, 4);
    auto part = [&](std::size_t from, std::size_t n) {
        // The test keeps substr from throwing when there are fewer digits than the part's start.
        return PadRight(from < digits.size() ? std::string_view(digits).substr(from, n) : std::string_view(),
                        static_cast<int>(n));
    };
    return "(" + part(0, 3) + ") " + part(3, 3) + "-" + part(6, 4);
}

// ---- Dates ----

std::string DateToDbf(TDateTime Value) {
    if (Value == 0) return std::string(8, ' ');
    const auto parts = platform::delphi::TryDecodeDate(Value);
    if (!parts) return std::string(8, ' ');
    char image[16];
    std::snprintf(image, sizeof image, "%04d%02d%02d", parts->year, parts->month, parts->day);
    return std::string(image, 8);
}

// Positions missing from a short text read as 0, as blanks do. A combination that TryEncodeDate
// refuses also gives 0, so the result does not tell a bad image from an empty one.
TDateTime DateFromYYYYMMDD(std::string_view S) {
    auto slice = [&](std::size_t from, std::size_t n) {
        return from < S.size() ? S.substr(from, n) : std::string_view();
    };
    const int year = IntegerFromText(slice(0, 4));
    const int month = IntegerFromText(slice(4, 2));
    const int day = IntegerFromText(slice(6, 2));
    if (year == 0 && month == 0 && day == 0) return 0;
    return platform::delphi::TryEncodeDate(year, month, day).value_or(0);
}

std::string DateToDisplay(TDateTime Value) {
    const std::string picture = TCBEnv::Instance().DateFormat;
    const std::string image = DateToDbf(Value);
    // One byte more than the picture leaves room for the terminating zero of a C string; the
    // resize below drops it.
    std::string result(picture.size() + 1, '\0');
    date4format(image.c_str(), result.data(), picture.c_str());
    result.resize(picture.size());
    return result;
}

namespace {

// Splits S by the picture; false when a position holds a character the
// picture does not allow.
bool splitByPicture(std::string_view S, const std::string& P, PictureParts& parts) {
    // With the picture "MM/DD/CCYY", "03/_5/2024" gives month "03", day " 5", century "20" and
    // year "24". After a false result parts holds only what was read up to the mismatch.
    if (S.size() != P.size()) return false;
    for (std::size_t i = 0; i < P.size(); ++i) {
        const char p = P[i];
        const char c = S[i];
        std::string* slot = p == 'C' ? &parts.century : p == 'Y' ? &parts.year : p == 'M' ? &parts.month
                                                           : p == 'D' ? &parts.day : nullptr;
        if (slot) {
            if (isDigit(c)) {
                if (c != '0') parts.anyNonZeroDigit = true;
                *slot += c;
            } else if (c == ' ' || c == '_') {
                *slot += ' ';
            } else {
                return false;
            }
        } else if (c != p) {
            return false;
        }
    }
    return true;
}

bool allDigits(const std::string& s) {
    for (char c : s)
        if (!isDigit(c)) return false;
    return true;
}

}  // namespace

bool IsValidDisplayDate(std::string_view S) {
    const TCBEnv& env = TCBEnv::Instance();
    PictureParts parts;
    if (!splitByPicture(S, env.DateFormat, parts)) return false;
    // An empty entry is valid here; DateFromDisplay turns it into 0.
    if (!parts.anyNonZeroDigit) return true;
    if (parts.year.size() != 2 || parts.month.size() != 2 || parts.day.size() != 2) return false;
    std::string century = parts.century;
    // Without two century places EpochStart decides. At 1930, "24" would be 1924, before the
    // start, and becomes 2024, while "45" stays 1945.
    if (century.size() != 2) century = IntegerFromText(parts.year) + 1900 < env.EpochStart ? "20" : "19";
    const std::string image = century + parts.year + parts.month + parts.day;
    // A blank left inside a part fails here, before stoi, which throws on text without a number.
    if (!allDigits(image)) return false;
    return platform::delphi::IsValidDate(std::stoi(image.substr(0, 4)), std::stoi(image.substr(4, 2)),
                                         std::stoi(image.substr(6, 2)));
}

TDateTime DateFromDisplay(std::string_view S) {
    if (!IsValidDisplayDate(S)) return 0;
    const TCBEnv& env = TCBEnv::Instance();
    PictureParts parts;
    splitByPicture(S, env.DateFormat, parts);
    const int month = IntegerFromText(parts.month);
    const int day = IntegerFromText(parts.day);
    // Catches the empty entry, which the check above lets through.
    if (month == 0 || day == 0) return 0;
    const auto today = platform::delphi::DecodeDate(platform::delphi::Date());
    const bool hasCentury = env.DateFormat.find('C') != std::string::npos;
    int year = IntegerFromText(parts.year);
    year += hasCentury ? IntegerFromText(parts.century) * 100 : (today.year / 100) * 100;
    if (!hasCentury) {
        if (today.year >= 2000) {
            // The year already has today's century. With EpochStart 1930 and today in the 2000s,
            // "45" is 2045 and goes back to 1945, which is not before the start; "24" stays 2024,
            // since 1924 would be.
            if (year > 0 && year - 100 >= env.EpochStart) year -= 100;
        } else if (year > 0 && year < env.EpochStart) {
            year += 100;
        }
    }
    return platform::delphi::TryEncodeDate(year, month, day).value_or(0);
}

// ---- Numbers ----

double NumberFromText(std::string_view S) { return looseNumber(S, localeDecimal()); }
double NumberFromDbfText(std::string_view S) { return looseNumber(S, '.'); }

// Reads the whole part and cuts the rest without rounding: with '.' as decimal separator
// "1,234.99" gives 1234. Unlike looseNumber it takes the first sign wherever it stands, so "12-"
// gives -12.
std::int32_t IntegerFromText(std::string_view S) {
    char sign = 0;
    std::int64_t value = 0;
    bool digits = false, stop = false;
    for (char c : S) {
        if ((c == '+' || c == '-') && !sign) sign = c;
        if (c == localeDecimal()) stop = true;
        if (!stop && isDigit(c)) {
            digits = true;
            value = value * 10 + (c - '0');
            // Leaving early keeps the 64-bit sum from overflowing on long digit strings. The
            // signed range is tested at the end: 3000000000 passes here and still gives 0.
            if (value > std::numeric_limits<std::uint32_t>::max()) return 0;
        }
    }
    if (!digits) return 0;
    if (sign == '-') value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min()) return 0;
    return static_cast<std::int32_t>(value);
}

bool IsNumericText(std::string_view S) { return numericChars(S, true); }
bool IsIntegerText(std::string_view S) { return numericChars(S, false); }

// Formats with the locale settings, then takes the text apart and joins it with a point, so the
// stored image does not depend on the locale. For width 8, 2 decimals and the parts -3 and 50, the
// head is padded to 8 - 2 - 1 = 5 places and the result is "   -3.50".
std::string FloatToField(int Width, int Decimals, double Value) {
    std::string fixed;
    platform::delphi::AppendFixed(fixed, platform::delphi::DecimalFromDouble(Value), Decimals < 0 ? 0 : Decimals,
                                  false, platform::delphi::DefaultFormatSettings());
    bool negative = false, sawSign = false, sawPoint = false;
    std::string integer, fraction;
    for (char c : fixed) {
        if ((c == '-' || c == '+') && !sawSign) {
            sawSign = true;
            negative = c == '-';
        } else if (c == localeDecimal()) {
            sawPoint = true;
        } else if (isDigit(c)) {
            (sawPoint ? fraction : integer) += c;
        }
    }
    if (integer.empty()) integer = "0";
    const std::string head = (negative ? "-" : "") + integer;
    if (Decimals < 1) return PadLeft(head, Width);
    if (fraction.size() < static_cast<std::size_t>(Decimals)) fraction += Replicate('0', Decimals - static_cast<int>(fraction.size()));
    return PadLeft(head, Width - Decimals - 1) + "." + fraction;
}

std::string FormatNumberText(std::string_view S, int Width, int Decimals) {
    const std::string trimmed = TrimLeadingBlanks(S);
    const bool negative = !trimmed.empty() && trimmed[0] == '-';
    const double value = NumberFromText(S);
    // A negative zero, as from "-0" or a lone "-", takes the branch at the end, which keeps the
    // typed minus when there are decimals.
    if (value != 0 || !negative) {
        if (Decimals > 0)
            return PadLeft(platform::delphi::FloatToStrF(value, platform::delphi::ffFixed, Width, Decimals), Width);
        // Cuts toward zero, so "12.9" shows 12. "-0.5" becomes a negative zero here, which the
        // test below replaces to avoid printing "-0".
        const double whole = std::trunc(value);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%*.0f", Width, whole == 0 ? 0.0 : whole);
        return buffer;
    }
    // The 3 stands for "-0.": width 8 with 2 decimals gives 3 blanks, "-0." and "00". Replicate
    // gives nothing for a negative count.
    if (Decimals > 0) return Replicate(' ', Width - Decimals - 3) + "-0." + Replicate('0', Decimals);
    return Replicate(' ', Width - 1) + "0";
}

}  // namespace dbaccess
