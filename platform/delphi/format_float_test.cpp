/*
 * Pins down the conversions between numbers and text in both directions, mostly through tables of
 * input and expected result. The formatting tests cover patterns, general format and the fixed set
 * of float formats; the decimal test checks the rounding step beneath them, which decides the last
 * digit. The parsing tests pair accepted text with text that must be refused, and the last test
 * covers conversion of a double to an integer. No state is shared, so the tests may run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/delphi/decimal.h"
#include "platform/delphi/errors.h"
#include "platform/delphi/number_text.h"

namespace platform::delphi {
namespace {

TEST(DelphiFormatFloat, PatternsAndSections) {
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    };
    // The section is chosen after rounding: 0.004 becomes 0.00 and takes the Zero section, and
    // -0.001 loses its sign and parentheses. Halves go away from zero on the decimal value, so
    // 1.005 gives 1.01 although its binary value lies slightly below the half. Literals between
    // digit places stay where they are while digits fill from the right, as in 123-45-6789.
    // Surplus integer digits are kept: nine zeros with 1234567890 still print ten digits. An empty
    // first section gives the general format, so ";(0)" prints -3.
    const Case cases[] = {
        {"#,##0.00;(#,##0.00)", 1234.5, "1,234.50"},
        {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
        {"#,##0.00;(#,##0.00)", 0, "0.00"},
        {"#,##0.00;(#,##0.00)", -0.001, "0.00"},  // rounds to zero: no parentheses
        {"$#,##0.00;($#,##0.00)", 1234567.891, "$1,234,567.89"},
        {"$#,##0.00;($#,##0.00)", -0.5, "($0.50)"},
        {"$#,##0.00;($#,##0.00)", 0.004, "$0.00"},
        {"#,##0.00;(#,##0.00);Zero", 0, "Zero"},
        {"#,##0.00;(#,##0.00);Zero", 0.004, "Zero"},
        {"#,##0.00;(#,##0.00);Zero", -0.004, "Zero"},
        {"#,##0.00;;Zero", -5, "-5.00"},  // an empty negative section falls back to the first
        {"0.00", 1.005, "1.01"},
        {"0.00", -1.005, "-1.01"},
        {"0.00", 2.675, "2.68"},
        {"0.00", 0.125, "0.13"},
        {"0.00", -0.001, "0.00"},
        {"#0.00", 0.5, "0.50"},
        {"#.00", 0.5, ".50"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 1234.4, "1234"},
        {"000000000", 1234, "000001234"},
        {"000000000", 1234567890, "1234567890"},
        {"#,##0", 1234567, "1,234,567"},
        {"#,##0", 999.5, "1,000"},
        {"#,##0", 0, "0"},
        {"#", 0, ""},
        {"#.##", 5, "5"},
        {"#.##", 5.1, "5.1"},
        {"0.###", 1.23456, "1.235"},
        {"0.0#", 1.5, "1.5"},
        {"0.0#", 1.567, "1.57"},
        {"000-00-0000", 123456789, "123-45-6789"},
        {"$#,##0.00", -5, "-$5.00"},
        {"\"Total: \"#,##0.00", 12, "Total: 12.00"},
        {"'#'0", 7, "#7"},
        {"0.00E+00", 1234.567, "1.23E+03"},
        {"0.00E-00", 1234.567, "1.23E03"},
        {"0.00E+00", 0.000123, "1.23E-04"},
        {"0.00E+00", 0, "0.00E+00"},
        {"#.##E-0", 0, "0E0"},
        {"#.##E-0", 1250, "1.25E3"},
        {"", 1234.5, "1234.5"},
        {";(0)", -3, "-3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected) << '"' << c.pattern << "\" " << c.value;
    }
    // Infinity and NaN bypass the pattern, so no digits or decimals from it appear.
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
    EXPECT_EQ(FormatFloat("0.00", std::nan("")), "NAN");
    EXPECT_EQ(FormatFloat("0.00", 1e20), "1E20");  // beyond 18 integer digits
}

TEST(DelphiFloatToStr, FifteenSignificantDigitsGeneralFormat) {
    struct Case {
        double value;
        const char* expected;
    };
    // Plain notation holds up to 15 integer digits and down to 0.00001; beyond that the exponent
    // form takes over. Rounding comes first: 99999999999999.99 has 16 digits and rounds to
    // 100000000000000, which still has 15 and stays plain, while 999999999999999.9 rounds up to a
    // 16-digit number and prints as 1E15.
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1234.5, "1234.5"},
        {-1234.5, "-1234.5"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {1.5e-7, "1.5E-7"},
        {-2.5e-10, "-2.5E-10"},
        {9999999999999.99, "9999999999999.99"},
        {99999999999999.99, "100000000000000"},
        {999999999999999.9, "1E15"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.expected) << c.value;
}

TEST(DelphiFloatToStrF, Formats) {
    EXPECT_EQ(FloatToStrF(1.005, ffFixed, 15, 2), "1.01");
    EXPECT_EQ(FloatToStrF(1234.5, ffFixed, 15, 0), "1235");
    EXPECT_EQ(FloatToStrF(1234567.125, ffNumber, 15, 2), "1,234,567.13");
    EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2), "($1,234.50)");
    EXPECT_EQ(FloatToStrF(0.5, ffCurrency, 15, 2), "$0.50");
    // The precision counts significant digits and the last argument sets the exponent's minimum
    // digits: 1234.5 at four digits is 1.235, with exponent +03.
    EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 4, 2), "1.235E+03");
    // Four integer digits do not fit a precision of three, so the general format switches to an
    // exponent.
    EXPECT_EQ(FloatToStrF(1234.5, ffGeneral, 3, 0), "1.23E3");
    EXPECT_EQ(FloatToStrF(123456.0, ffFixed, 4, 2), "1.235E+5");  // more integer digits than the precision
}

// Guards against rounding twice. Cutting 0.12345678901234549 to 16 digits first would give a final
// 5, and a second rounding would then wrongly raise the 15th digit; the decision must rest on the
// full value.
TEST(DelphiDecimal, HalvesAreDecidedOnTheExactValue) {
    Decimal exact = DecimalFromDouble(1234567890123455.0, 15);  // exactly a 16-digit half
    EXPECT_EQ(std::string(exact.digits, exact.count), "123456789012346");
    // 0.1 + 0.2 is 0.30000000000000004: its 16th digit is no half.
    Decimal sum = DecimalFromDouble(0.1 + 0.2, 15);
    // Trailing zeros are not kept in the digits, so 15 digits of 0.3 shrink to a single 3.
    EXPECT_EQ(std::string(sum.digits, sum.count), "3");
    // A 16-digit string that ends in 5 only because of rounding.
    Decimal near = DecimalFromDouble(0.12345678901234549, 15);
    EXPECT_EQ(std::string(near.digits, near.count), "123456789012345");
    EXPECT_DOUBLE_EQ(RoundDecimal(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(RoundDecimal(-2.675, 2), -2.68);
    EXPECT_DOUBLE_EQ(RoundDecimal(0.4, 0), 0.0);
    // The carry runs through every nine and adds an integer digit: 99.995 becomes 100.
    EXPECT_DOUBLE_EQ(RoundDecimal(99.995, 2), 100.0);
}

TEST(DelphiStrToFloat, ReadsAndRejects) {
    struct Good {
        const char* text;
        double value;
    };
    // Blanks on both sides are allowed, and digits may be absent on one side of the point. A value
    // too small for a double reads as zero, as 1e-400 does.
    const Good good[] = {
        {"0", 0}, {"12", 12}, {" -12.5 ", -12.5}, {"+3", 3}, {".5", 0.5}, {"5.", 5},
        {"1.5E3", 1500}, {"1e-2", 0.01}, {"-1.25e+2", -125}, {"1e-400", 0},
    };
    for (const Good& g : good) {
        auto v = TryStrToFloat(g.text);
        ASSERT_TRUE(v.has_value()) << g.text;
        EXPECT_DOUBLE_EQ(*v, g.value) << g.text;
    }
    // Thousand separators, hexadecimal and the words inf and nan are refused, as is 1e400, which
    // is too large for a double.
    for (const char* bad : {"", " ", "-", ".", "1,234", "12a", "1.2.3", "1e", "e5", "1e+", "--1", "1e400", "0x10",
                            "inf", "nan", "1 2"}) {
        EXPECT_FALSE(TryStrToFloat(bad).has_value()) << bad;
    }
    EXPECT_THROW(StrToFloat("abc"), EConvertError);
    EXPECT_DOUBLE_EQ(StrToFloatDef("abc", 7.5), 7.5);
    FormatSettings comma;
    comma.DecimalSeparator = ',';
    EXPECT_DOUBLE_EQ(StrToFloat("1,5", comma), 1.5);
    // With a comma as the separator the point is no longer accepted; there is no fallback to it.
    EXPECT_FALSE(TryStrToFloat("1.5", comma).has_value());
}

TEST(DelphiIntegerText, ReadsWritesAndRejects) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-123), "-123");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // The digit count is a minimum, and a negative number shows its full 64-bit pattern, so -1
    // gives sixteen F digits.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFFFFFFFFFF");

    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Leading blanks are skipped but trailing ones are refused, unlike in the float parser.
    // Hexadecimal text is a 32-bit pattern, so $FFFFFFFF reads as -1 and $100000000 does not fit.
    // The last row overflows even 64 bits.
    const Case cases[] = {
        {"0", 0},           {"  42", 42},       {"-42", -42},   {"+7", 7},     {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},             {"2147483648", std::nullopt},  {"$FF", 255},
        {"0x1f", 31},       {"$FFFFFFFF", -1},  {"$100000000", std::nullopt},  {"42 ", std::nullopt},
        {"", std::nullopt}, {"-", std::nullopt}, {"1.0", std::nullopt},      {"1,000", std::nullopt},
        {"$", std::nullopt}, {"99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TryStrToInt(c.text), c.value) << c.text;
    EXPECT_THROW(StrToInt("12x"), EConvertError);
    EXPECT_EQ(StrToIntDef("12x", -1), -1);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_FALSE(TryStrToInt64("9223372036854775808").has_value());
}

// Ties go to the even neighbour here, unlike the decimal routines above: 2.5 gives 2 and 3.5 gives
// 4. A result that no 64-bit integer can hold must throw.
TEST(DelphiRoundAndTrunc, BankersRoundingAndRangeErrors) {
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(6.125), 6);
    EXPECT_EQ(Round(-0.6), -1);
    EXPECT_EQ(Trunc(-3.7), -3);
    EXPECT_EQ(Trunc(3e9), 3000000000);
    EXPECT_THROW(Round(std::nan("")), EInvalidOp);
    EXPECT_THROW(Trunc(1e19), EInvalidOp);
    EXPECT_THROW(Round(-1e300), EInvalidOp);
}

}  // namespace
}  // namespace platform::delphi
