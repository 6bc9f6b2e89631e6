/*
 * Checks Currency mostly through its raw units, so that a wrong last place cannot hide behind
 * formatting. The tests cover rounding on the way in from a double, then integer arithmetic up to
 * both ends of the 64-bit range, then text in both directions.
 */
#include "platform/delphi/currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/delphi/errors.h"

namespace platform::delphi {
namespace {

TEST(DelphiCurrency, FromDoubleRoundsOnTheDecimalValue) {
    struct Case {
        double value;
        std::int64_t units;
    };
    // 0.1 + 0.2 is 0.30000000000000004 as a double, and 15 digits make it 0.3, hence 3000 units.
    // 922337203685477 is the largest whole amount that fits.
    const Case cases[] = {
        {0, 0},
        {1, 10000},
        {1234.5, 12345000},
        {0.00005, 1},          // half of the last unit goes away from zero
        {-0.00005, -1},
        {0.00004999, 0},
        {1.00005, 10001},      // binary 1.0000499999...: still a decimal half
        {-2.67545, -26755},
        {0.1 + 0.2, 3000},
        {922337203685477.0, 9223372036854770000},
    };
    for (const Case& c : cases) EXPECT_EQ(Currency::FromDouble(c.value).Units(), c.units) << c.value;
    // 1e15 would need 20 digits of units, one more than TryFromDouble lets through.
    EXPECT_THROW(Currency::FromDouble(1e15), EInvalidOp);
    EXPECT_THROW(Currency::FromDouble(std::nan("")), EInvalidOp);
    EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::infinity()), EInvalidOp);
    EXPECT_FALSE(Currency::TryFromDouble(-1e16).has_value());
    EXPECT_DOUBLE_EQ(Currency::FromUnits(12345).ToDouble(), 1.2345);
}

TEST(DelphiCurrency, ExactArithmeticAndOverflow) {
    Currency a = Currency::FromDouble(0.1), b = Currency::FromDouble(0.2);
    // Doubles would fail this comparison; here it is 1000 + 2000 == 3000 units.
    EXPECT_EQ(a + b, Currency::FromDouble(0.3));
    EXPECT_EQ((b - a).Units(), 1000);
    EXPECT_EQ((a * 3).Units(), 3000);
    EXPECT_EQ((3 * a).Units(), 3000);
    EXPECT_EQ(-a, Currency::FromUnits(-1000));
    EXPECT_LT(a, b);
    EXPECT_GE(b, a);
    // Division rounds half away from zero.
    EXPECT_EQ((Currency::FromUnits(10) / 4).Units(), 3);
    EXPECT_EQ((Currency::FromUnits(-10) / 4).Units(), -3);
    // 3.33 lies below the half and stays at 3, while 11 / 2 is exactly 5.5 and goes to 6.
    EXPECT_EQ((Currency::FromUnits(10) / -3).Units(), -3);
    EXPECT_EQ((Currency::FromUnits(11) / 2).Units(), 6);
    EXPECT_EQ((Currency::FromUnits(INT64_MAX) / INT64_MAX).Units(), 1);
    EXPECT_EQ((Currency::FromUnits(INT64_MIN) / 2).Units(), INT64_MIN / 2);

    Currency big = Currency::FromUnits(INT64_MAX);
    // One unit past either end must throw, not wrap to the other end.
    EXPECT_THROW(big + Currency::FromUnits(1), EInvalidOp);
    EXPECT_THROW(Currency::FromUnits(INT64_MIN) - Currency::FromUnits(1), EInvalidOp);
    EXPECT_THROW(big * 2, EInvalidOp);
    EXPECT_THROW(-Currency::FromUnits(INT64_MIN), EInvalidOp);
    EXPECT_THROW(Currency::FromUnits(INT64_MIN) / -1, EInvalidOp);
    EXPECT_THROW(a / 0, EInvalidOp);
    EXPECT_THROW(Currency::FromInt(1'000'000'000'000'000), EInvalidOp);
    EXPECT_EQ(Currency::FromInt(-7).Units(), -70000);
}

TEST(DelphiCurrency, Text) {
    EXPECT_EQ(CurrToStr(Currency::FromUnits(12345000)), "1234.5");
    EXPECT_EQ(CurrToStr(Currency::FromUnits(-1)), "-0.0001");
    EXPECT_EQ(CurrToStr(Currency()), "0");
    // A double could not carry these 19 digits, so this fails if the text ever passes through one.
    EXPECT_EQ(CurrToStr(Currency::FromUnits(INT64_MAX)), "922337203685477.5807");
    EXPECT_EQ(CurrToStrF(Currency::FromUnits(-12345000), ffCurrency, 2), "($1,234.50)");
    EXPECT_EQ(CurrToStrF(Currency::FromUnits(12345), ffFixed, 2), "1.23");
    // 1.2355 is a half at the third decimal and goes away from zero.
    EXPECT_EQ(CurrToStrF(Currency::FromUnits(12355), ffFixed, 3), "1.236");
    EXPECT_EQ(CurrToStrF(Currency::FromUnits(12345678900), ffNumber, 2), "1,234,567.89");
    // -50 units are -0.005, which rounds to one cent and keeps the pattern's negative section. -49
    // units round to zero, and the result then takes the first section, without parentheses.
    EXPECT_EQ(FormatCurr("$#,##0.00;($#,##0.00)", Currency::FromUnits(-50)), "($0.01)");
    EXPECT_EQ(FormatCurr("$#,##0.00;($#,##0.00)", Currency::FromUnits(-49)), "$0.00");
    // The blanks around the number are accepted, and 123456.7 units round to 123457.
    EXPECT_EQ(StrToCurr(" 12.34567 ").Units(), 123457);
    // With the default settings the comma is not accepted in input, though ffNumber writes it as
    // the thousands separator.
    EXPECT_FALSE(TryStrToCurr("12,34").has_value());
    EXPECT_THROW(StrToCurr("x"), EConvertError);
}

}  // namespace
}  // namespace platform::delphi
