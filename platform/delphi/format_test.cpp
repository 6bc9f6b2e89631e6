/*
 * Exercises Format with one group of tests per argument kind: integers, strings, floats and
 * Currency, then argument indexes and stars, errors, and custom settings. The expected strings fix
 * how width, precision and alignment combine, and how the argument's type limits which specifiers
 * it may use. The tests are independent and keep nothing between them.
 */
#include "platform/delphi/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/delphi/errors.h"

namespace platform::delphi {
namespace {

TEST(DelphiFormat, IntegersWidthPrecisionAndAlignment) {
    struct Case {
        const char* format;
        std::int64_t value;
        const char* expected;
    };
    // For integers the precision is a minimum digit count, filled with zeros after the sign, and
    // the width then pads with blanks: %10.4d turns 42 into 0042 and puts six blanks before it.
    const Case cases[] = {
        {"%d", 42, "42"},
        {"%.5d", 42, "00042"},
        {"%.5d", -42, "-00042"},
        {"%-10.10d", 42, "0000000042"},
        {"%-5.5d", 7, "00007"},
        {"%6.6d", 123, "000123"},
        {"%4.4d", 12345, "12345"},  // the precision never cuts digits
        {"%.2d", 5, "05"},
        {"%-.4d", 3, "0003"},
        {"%5d", 42, "   42"},
        {"%-5d|", 42, "42   |"},
        {"%10.4d", 42, "      0042"},
        {"%d", INT64_MIN, "-9223372036854775808"},
        {"%x", 255, "FF"},
        {"0x%8.8x", 48879, "0x0000BEEF"},
        {"%1.1u", 1, "1"},
        {"%u", -2, "4294967294"},  // a 32-bit argument as 32 bits
        {"%x", -1, "FFFFFFFF"},
    };
    for (const Case& c : cases) {
        // The argument's own type decides how many bits %u and %x show, so values that fit are
        // passed as int. As int, -1 prints eight F digits; as a 64-bit value it prints sixteen.
        if (c.value >= INT32_MIN && c.value <= INT32_MAX) {
            EXPECT_EQ(Format(c.format, static_cast<int>(c.value)), c.expected) << c.format;
        } else {
            EXPECT_EQ(Format(c.format, c.value), c.expected) << c.format;
        }
    }
    EXPECT_EQ(Format("%x", std::int64_t{-1}), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Format("%u", 4294967295u), "4294967295");
}

TEST(DelphiFormat, StringsPadAndCut) {
    struct Case {
        const char* format;
        const char* value;
        const char* expected;
    };
    // For strings the precision is a maximum length, applied before the width pads: %10.10s cuts
    // 14 letters to 10 but fills ABC up to 10. A percent sign inside an argument is plain text and
    // is not read as a specifier.
    const Case cases[] = {
        {"%-3s", "BC", "BC "},
        {"%-9s", "00370", "00370    "},
        {"%10.10s", "ABC", "       ABC"},
        {"%10.10s", "ABCDEFGHIJKLMN", "ABCDEFGHIJ"},
        {"%-2.2s", "TOBX", "TO"},
        {"%-35.35s", "Smith", "Smith                              "},
        {"%5.5s", "", "     "},
        {"%-1s", "", " "},
        {"%s", "100%", "100%"},
        {"[%.0s]", "gone", "[]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.value), c.expected) << c.format;
    EXPECT_EQ(Format("%-8s%-10s%-1s", "12345678", std::string("X"), 'P'), "12345678X         P");
    // The nine letters are cut to eight, and the .837 after the s is literal text, not a
    // precision.
    EXPECT_EQ(Format("%-3.3dP_%-8.8s.837", 7, "SUBMITTER"), "007P_SUBMITTE.837");
    EXPECT_EQ(Format("%-3s - %s", "MCA", "Medicare"), "MCA - Medicare");
    EXPECT_EQ(Format("%10.10s%1s%.2d", "1234567890", "A", 3), "1234567890A03");
}

TEST(DelphiFormat, FloatsRoundHalfAwayOnTheDecimalValue) {
    struct Case {
        const char* format;
        double value;
        const char* expected;
    };
    // Without a precision, %f, %n and %m use two decimals. For %e the precision counts significant
    // digits, so %.3e gives 1.23, and the exponent has at least three digits. A result that rounds
    // to zero drops its minus sign. Unlike the general format, %.2f keeps 1e15 in plain notation.
    const Case cases[] = {
        {"%.2f", 1.005, "1.01"},
        {"%.2f", 2.675, "2.68"},
        {"%.2f", -1.005, "-1.01"},
        {"%.2f", 0.125, "0.13"},
        {"%.2f", -0.125, "-0.13"},
        {"%f", 3.14159, "3.14"},
        {"%-.2f", 1234.5, "1234.50"},
        {"%-.1f", 2.25, "2.3"},
        {"%-.3f", 0.0005, "0.001"},
        {"%.0f", 0.5, "1"},
        {"%.0f", 2.5, "3"},
        {"%.2f", -0.001, "0.00"},  // no "-0.00"
        {"%8.2f", 3.14159, "    3.14"},
        {"%.2f", 1e15, "1000000000000000.00"},
        {"%n", 1234567.891, "1,234,567.89"},
        {"%.0n", -1234.5, "-1,235"},
        {"%m", 1234.5, "$1,234.50"},
        {"%m", -1234.5, "($1,234.50)"},
        {"%.0m", 99.5, "$100"},
        {"%e", 1234.5, "1.23450000000000E+003"},
        {"%.3e", -0.00012345, "-1.23E-004"},
        {"%g", 2.2, "2.2"},
        {"%g", 0.1 + 0.2, "0.3"},
        {"%.2g", 123.456, "1.2E2"},
        {"%g", 1e-7, "1E-7"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.value), c.expected) << c.format << " " << c.value;
}

// One unit is a ten-thousandth, so 12345000 units are 1234.50. The extreme values have 19
// significant digits, which the 15-digit route for doubles could not keep.
TEST(DelphiFormat, CurrencyArgumentsAreExact) {
    EXPECT_EQ(Format("%m", Currency::FromUnits(12345000)), "$1,234.50");
    EXPECT_EQ(Format("%.2f", Currency::FromUnits(10050)), "1.01");  // 1.0050 exactly
    EXPECT_EQ(Format("%.4f", Currency::FromUnits(INT64_MAX)), "922337203685477.5807");
    EXPECT_EQ(Format("%m", Currency::FromUnits(INT64_MIN)), "($922,337,203,685,477.58)");
}

TEST(DelphiFormat, IndexesStarsAndPercent) {
    EXPECT_EQ(Format("%1:s %0:s", "a", "b"), "b a");
    // An explicit index also moves the running position: after %0: takes the first argument, the
    // next plain %d takes the second.
    EXPECT_EQ(Format("%d %d %0:d %d", 1, 2), "1 2 1 2");
    // Each star consumes an integer argument before the value. Here 4 is the width for 7, then 6
    // and 3 are the width and precision for 5, which gives 005 and three blanks.
    EXPECT_EQ(Format("%*d|%-*.*d", 4, 7, 6, 3, 5), "   7|005   ");
    EXPECT_EQ(Format("100%% %s", "sure"), "100% sure");
    EXPECT_EQ(Format("%s;%d;%d;%d", "x", 1, 2, 3), "x;1;2;3");
    EXPECT_EQ(Format("no specifiers"), "no specifiers");
    EXPECT_EQ(Format("%D %S", 5, "up"), "5 up");
}

TEST(DelphiFormat, MismatchesAndBadSpecifiersThrow) {
    EXPECT_THROW(Format("%d", 1.5), EConvertError);
    EXPECT_THROW(Format("%d", "12"), EConvertError);
    EXPECT_THROW(Format("%s", 12), EConvertError);
    EXPECT_THROW(Format("%f", 12), EConvertError);
    EXPECT_THROW(Format("%x", 1.0), EConvertError);
    EXPECT_THROW(Format("%d %d", 1), EConvertError);
    // Indexes start at 0, so 2 asks for a third argument.
    EXPECT_THROW(Format("%2:d", 1), EConvertError);
    EXPECT_THROW(Format("%q", 1), EConvertError);
    EXPECT_THROW(Format("%-5", 1), EConvertError);
    // A star needs an integer argument, and a string in its place is an error.
    EXPECT_THROW(Format("%*d", "w", 1), EConvertError);
    // The message must quote the format string, so a failure can be traced to its call. The throw
    // comes from %d, which has no argument left.
    try {
        Format("%-9s and %d", "payer");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("%-9s and %d"), std::string::npos) << e.what();
    }
}

TEST(DelphiFormat, SettingsAreHonoured) {
    FormatSettings german;
    german.DecimalSeparator = ',';
    german.ThousandSeparator = '.';
    german.CurrencyString = "EUR";
    // Style 3 puts the symbol after the amount with a blank between; style 8 does the same with a
    // leading minus.
    german.CurrencyFormat = 3;
    german.NegCurrFormat = 8;
    EXPECT_EQ(Format(german, "%n", 1234.5), "1.234,50");
    EXPECT_EQ(Format(german, "%m|%m", 1234.5, -2.0), "1.234,50 EUR|-2,00 EUR");
}

}  // namespace
}  // namespace platform::delphi
