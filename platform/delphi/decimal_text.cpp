/*
 * Writes decimal digits as text, either in a few set styles or by a pattern. A Decimal's exponent
 * counts the digits before its point: 1234.5 is 12345 with exponent 4. The number styles round
 * their own copy first and take the sign from what is left. A pattern is cut into sections by
 * splitSections, counted by readSection, matched with the rounded value by prepare and written by
 * render. Since render relies on the earlier counts, both passes over a section must treat quotes,
 * points and exponents alike.
 */
#include "platform/delphi/decimal_text.h"

#include <algorithm>
#include <array>

namespace platform::delphi {

namespace {

// Writes the digits before the point, without a sign. Place 0 is the units digit, so 1234567 runs
// from place 6 down to 0, with separators after places 6 and 3: "1,234,567". A value below 1 gets
// a single 0.
void appendIntegerPart(std::string& out, const Decimal& d, bool thousands, char separator) {
    int digits = d.exponent > 0 ? d.exponent : 0;
    if (digits == 0) {
        out += '0';
        return;
    }
    for (int place = digits - 1; place >= 0; --place) {
        out += d.digitAtPlace(place);
        if (thousands && place > 0 && place % 3 == 0) out += separator;
    }
}

void appendFractionPart(std::string& out, const Decimal& d, int decimals, char separator) {
    if (decimals <= 0) return;
    out += separator;
    for (int k = 1; k <= decimals; ++k) out += d.digitAtPlace(-k);
}

// Digits are gathered from the lowest up and written backwards, zero-filled to minDigits: 4 with
// minDigits 3 gives "004". The buffer holds 12 digits; callers keep minDigits at 4 or less.
void appendExponentNumber(std::string& out, int exponent, bool alwaysSign, int minDigits) {
    if (exponent < 0) out += '-';
    else if (alwaysSign) out += '+';
    unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    char buf[12];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (n < minDigits) buf[n++] = '0';
    while (n > 0) out += buf[--n];
}

int clampInt(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

// One section of a FormatFloat pattern, as read once before formatting.
struct SectionLayout {
    std::string_view text;
    int intPlaceholders = 0;
    int intZeros = 0;  // integer digits always shown
    int decPlaceholders = 0;
    int decZeros = 0;  // decimals always shown
    bool thousands = false;
    bool scientific = false;
    int exponentDigits = 0;
};

// The start of an exponent ("E+", "e-") at `i`.
bool exponentAt(std::string_view t, std::size_t i) {
    return (t[i] == 'E' || t[i] == 'e') && i + 1 < t.size() && (t[i + 1] == '+' || t[i + 1] == '-');
}

// An unclosed quote yields the text's size, so the quoted part runs to the end. The other kind of
// quote may stand inside.
std::size_t closingQuote(std::string_view t, std::size_t i) {
    std::size_t end = t.find(t[i], i + 1);
    return end == std::string_view::npos ? t.size() : end;
}

SectionLayout readSection(std::string_view t) {
    SectionLayout layout;
    layout.text = t;
    bool afterPoint = false;
    bool exponentSeen = false;
    int firstZero = -1;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '"' || c == '\'') {
            i = closingQuote(t, i);
        } else if (exponentSeen) {
            continue;  // nothing after the exponent places digits of the mantissa
        } else if (c == '0' || c == '#') {
            if (!afterPoint) {
                if (c == '0' && firstZero < 0) firstZero = layout.intPlaceholders;
                ++layout.intPlaceholders;
            } else {
                ++layout.decPlaceholders;
                // The last 0 decides, so a # before it is shown as well: ".0#0#" gives decZeros 3
                // of 4 placeholders.
                if (c == '0') layout.decZeros = layout.decPlaceholders;
            }
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            // A comma anywhere before the exponent turns on separators for the whole integer part;
            // its position has no effect.
            layout.thousands = true;
        } else if (exponentAt(t, i)) {
            layout.scientific = true;
            exponentSeen = true;
            i += 1;
            // Counting stops at 4 zeros, which keeps the number within the buffer of
            // appendExponentNumber.
            while (i + 1 < t.size() && t[i + 1] == '0' && layout.exponentDigits < 4) {
                ++layout.exponentDigits;
                ++i;
            }
        }
    }
    // From the first 0 on, each integer placeholder shows a digit: "#,##0" has firstZero 3 of 4
    // and intZeros 1, while "0##" has intZeros 3.
    if (firstZero >= 0) layout.intZeros = layout.intPlaceholders - firstZero;
    return layout;
}

// The value rounded for a section, with what the section will show of it.
struct Prepared {
    Decimal mantissa;
    int exponent = 0;  // scientific only
    int intDigits = 0;
    int fracDigits = 0;
};

Prepared prepare(const SectionLayout& layout, const Decimal& value) {
    Prepared p;
    p.mantissa = value;
    if (layout.scientific) {
        int intDigits = layout.intPlaceholders > 0 ? layout.intPlaceholders : 1;
        RoundToSignificant(p.mantissa, intDigits + layout.decPlaceholders);
        if (!p.mantissa.isZero()) {
            // Read after rounding, so that a carry is included. For 12345 and "0.00E+00" the
            // digits become 123 with exponent 5, which gives p.exponent 4 and a mantissa of 1.23.
            p.exponent = p.mantissa.exponent - intDigits;
            p.mantissa.exponent = intDigits;
        }
    } else {
        RoundToDecimals(p.mantissa, layout.decPlaceholders);
    }
    const Decimal& m = p.mantissa;
    // 0.5 has no integer digits under "#.##" and shows as ".5", but "0.##" asks for one and gives
    // "0.5".
    p.intDigits = std::max(m.exponent > 0 && !m.isZero() ? m.exponent : 0, layout.intZeros);
    // A mantissa always shows a digit before its point, zero included.
    if (layout.scientific && p.intDigits == 0) p.intDigits = 1;
    int decimalsPresent = m.isZero() ? 0 : std::max(m.count - m.exponent, 0);
    // For 1.5 and "0.00##" one decimal is present, so the inner minimum is 1 and the two zeros
    // raise it to 2: "1.50".
    p.fracDigits = std::max(layout.decZeros, std::min(layout.decPlaceholders, decimalsPresent));
    return p;
}

// Walks the section again, copying literals and giving each integer placeholder a fixed place
// counted from the right. The sign is left to the caller.
void render(std::string& out, const SectionLayout& layout, const Prepared& p, const FormatSettings& s) {
    const std::string_view t = layout.text;
    const Decimal& m = p.mantissa;
    bool intWritten = false;
    auto writeDigit = [&](int place) {
        out += m.digitAtPlace(place);
        if (layout.thousands && place > 0 && place % 3 == 0) out += s.ThousandSeparator;
    };
    // Integer digits beyond the placeholders go where the first one stands.
    auto writeLeadingDigits = [&](int downTo) {
        intWritten = true;
        for (int place = p.intDigits - 1; place >= downTo; --place) writeDigit(place);
    };
    int intIndex = 0;
    int decIndex = 0;
    bool afterPoint = false;
    bool exponentWritten = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '"' || c == '\'') {
            std::size_t end = closingQuote(t, i);
            out.append(t.substr(i + 1, end - i - 1));
            i = end;
        } else if (exponentWritten && (c == '0' || c == '#')) {
            continue;
        } else if (c == '0' || c == '#') {
            if (!afterPoint) {
                // With "00-00-00" and 1234567 the first placeholder is place 5, so place 6 is
                // written ahead of it and the result is "123-45-67".
                int place = layout.intPlaceholders - 1 - intIndex++;
                if (!intWritten) writeLeadingDigits(place + 1);
                if (place < p.intDigits) writeDigit(place);
            } else if (++decIndex <= p.fracDigits) {
                out += m.digitAtPlace(-decIndex);
            }
        } else if (c == '.') {
            if (afterPoint || exponentWritten) continue;
            // With no integer placeholder before the point, the whole integer part goes here:
            // ".00" and 12.5 give "12.50".
            if (!intWritten) writeLeadingDigits(0);
            afterPoint = true;
            // The point is left out when no decimals follow, so "0.##" shows 3 as "3".
            if (p.fracDigits > 0) out += s.DecimalSeparator;
        } else if (c == ',') {
            continue;
        } else if (!exponentWritten && exponentAt(t, i)) {
            if (!intWritten) writeLeadingDigits(0);
            exponentWritten = true;
            out += c;
            appendExponentNumber(out, p.exponent, t[i + 1] == '+', layout.exponentDigits);
            i += 1;
            while (i + 1 < t.size() && t[i + 1] == '0') ++i;
        } else {
            out += c;
        }
    }
    // A section without placeholder, point or exponent gets the integer digits after its text.
    // Zero has none to write there, so a zero section of "-" shows just "-".
    if (!intWritten) writeLeadingDigits(0);
}

// Cuts at semicolons outside quotes and sets count to 1, 2 or 3. The sections are views into the
// pattern; "0;" gives count 2 with an empty second one.
std::array<std::string_view, 3> splitSections(std::string_view pattern, int& count) {
    std::array<std::string_view, 3> sections{};
    count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < pattern.size() && count < 2; ++i) {
        char c = pattern[i];
        if (c == '"' || c == '\'') {
            i = closingQuote(pattern, i);
        } else if (c == ';') {
            sections[count++] = pattern.substr(start, i - start);
            start = i + 1;
        }
    }
    std::string_view rest = pattern.substr(std::min(start, pattern.size()));
    // A third ';' ends the zero section; what follows is ignored.
    if (count == 2) {
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '"' || rest[i] == '\'') i = closingQuote(rest, i);
            else if (rest[i] == ';') {
                rest = rest.substr(0, i);
                break;
            }
        }
    }
    sections[count++] = rest;
    return sections;
}

}  // namespace

void AppendNonFinite(std::string& out, const Decimal& d) {
    if (d.kind == Decimal::Kind::NaN) out += "NAN";
    else out += d.negative ? "-INF" : "INF";
}

void AppendFixed(std::string& out, Decimal d, int decimals, bool thousands, const FormatSettings& s) {
    if (d.kind != Decimal::Kind::Finite) return AppendNonFinite(out, d);
    decimals = clampInt(decimals, 0, 18);
    // Rounding must come before the sign test: -0.004 at 2 decimals is then zero and is written
    // "0.00".
    RoundToDecimals(d, decimals);
    if (d.negative && !d.isZero()) out += '-';
    appendIntegerPart(out, d, thousands, s.ThousandSeparator);
    appendFractionPart(out, d, decimals, s.DecimalSeparator);
}

void AppendExponent(std::string& out, Decimal d, int precision, int exponentDigits, const FormatSettings& s) {
    if (d.kind != Decimal::Kind::Finite) return AppendNonFinite(out, d);
    precision = clampInt(precision, 1, 19);
    RoundToSignificant(d, precision);
    if (d.negative && !d.isZero()) out += '-';
    out += d.count > 0 ? d.digits[0] : '0';
    if (precision > 1) {
        out += s.DecimalSeparator;
        for (int i = 1; i < precision; ++i) out += i < d.count ? d.digits[i] : '0';
    }
    out += 'E';
    // The stored digits stand behind the point, so moving one in front takes 1 off the exponent:
    // 1234.5 at precision 3 is 123 with exponent 4, written "1.23E+003" for exponentDigits 3.
    appendExponentNumber(out, d.isZero() ? 0 : d.exponent - 1, true, clampInt(exponentDigits, 0, 4));
}

void AppendGeneral(std::string& out, Decimal d, int precision, int exponentDigits, const FormatSettings& s) {
    if (d.kind != Decimal::Kind::Finite) return AppendNonFinite(out, d);
    precision = clampInt(precision, 1, 19);
    RoundToSignificant(d, precision);
    if (d.isZero()) {
        out += '0';
        return;
    }
    if (d.negative) out += '-';
    // Exponent -4 is 0.00001, still written in full, while 0.000001 becomes "1E-6". At precision
    // 4, 123456 rounds to 1235 with exponent 6, more than 4 digits, and becomes "1.235E5".
    if (d.exponent <= precision && d.exponent >= -4) {
        appendIntegerPart(out, d, false, s.ThousandSeparator);
        appendFractionPart(out, d, std::max(d.count - d.exponent, 0), s.DecimalSeparator);
        return;
    }
    out += d.digits[0];
    if (d.count > 1) {
        out += s.DecimalSeparator;
        out.append(d.digits + 1, d.digits + d.count);
    }
    out += 'E';
    appendExponentNumber(out, d.exponent - 1, false, clampInt(exponentDigits, 0, 4));
}

void AppendCurrency(std::string& out, Decimal d, int decimals, const FormatSettings& s) {
    if (d.kind != Decimal::Kind::Finite) return AppendNonFinite(out, d);
    // In these layouts $ stands for CurrencyString and 1 for the amount; other characters are
    // copied. The setting's number is the index.
    static constexpr std::string_view kPositive[4] = {"$1", "1$", "$ 1", "1 $"};
    static constexpr std::string_view kNegative[16] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)",  "-1$",
                                                       "1-$",  "1$-",  "-1 $", "-$ 1", "1 $-",  "$ 1-",
                                                       "$ -1", "1- $", "($ 1)", "(1 $)"};
    decimals = clampInt(decimals, 0, 18);
    RoundToDecimals(d, decimals);
    bool negative = d.negative && !d.isZero();
    // The cast turns a negative setting into a large number, so one comparison catches both ends
    // and falls back to layout 0.
    std::string_view layout = negative ? kNegative[static_cast<unsigned>(s.NegCurrFormat) < 16 ? s.NegCurrFormat : 0]
                                       : kPositive[static_cast<unsigned>(s.CurrencyFormat) < 4 ? s.CurrencyFormat : 0];
    for (char c : layout) {
        if (c == '$') {
            out += s.CurrencyString;
        } else if (c == '1') {
            // The amount carries no sign of its own; the minus or the parentheses come from the
            // layout.
            appendIntegerPart(out, d, true, s.ThousandSeparator);
            appendFractionPart(out, d, decimals, s.DecimalSeparator);
        } else {
            out += c;
        }
    }
}

std::string FormatDecimalPattern(std::string_view pattern, const Decimal& value, const FormatSettings& s) {
    std::string out;
    if (value.kind != Decimal::Kind::Finite) {
        AppendNonFinite(out, value);
        return out;
    }
    int count = 0;
    auto sections = splitSections(pattern, count);
    // An empty first section means general format with 15 digits, even if later sections have
    // text.
    if (sections[0].empty()) {
        AppendGeneral(out, value, 15, 0, s);
        return out;
    }
    // An empty section counts as absent: with "0;;-" negative values use the first section and get
    // a minus.
    bool haveNegative = count >= 2 && !sections[1].empty();
    bool haveZero = count >= 3 && !sections[2].empty();

    int chosen = 0;
    if (value.negative && !value.isZero() && haveNegative) chosen = 1;
    else if (value.isZero() && haveZero) chosen = 2;
    SectionLayout layout = readSection(sections[chosen]);
    Prepared prepared = prepare(layout, value);
    // For -0.001 and "0.00;(0.00)" the second section was chosen but rounds to zero, so the first
    // is read instead and gives "0.00".
    if (chosen != 2 && prepared.mantissa.isZero() && !value.isZero()) {
        // What rounds to zero shows as zero: by the zero section when there
        // is one, else by the first section without a sign.
        chosen = haveZero ? 2 : 0;
        layout = readSection(sections[chosen]);
        prepared = prepare(layout, Decimal{});
    }
    // A value with more than 18 integer digits bypasses the pattern, literals included: 1E18 has
    // 19 and comes out as "1E18".
    if (!layout.scientific && value.exponent > 18) {
        AppendGeneral(out, value, 15, 0, s);
        return out;
    }
    out.reserve(layout.text.size() + 8);
    // The second section brings its own mark, so "0;(0)" turns -5 into "(5)" with no extra minus.
    if (chosen == 0 && value.negative && !prepared.mantissa.isZero()) out += '-';
    render(out, layout, prepared, s);
    return out;
}

}  // namespace platform::delphi
