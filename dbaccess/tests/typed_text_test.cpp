/*
 * Pins the strict reading of typed numbers and dates, and the text shown for values. The number
 * table runs each text through both ReadNumberText and NumberTextProblem, so status and message
 * cannot drift apart, and a few messages are then compared word for word. The date test relies on
 * the process-wide TCBEnv settings, which it resets first.
 */
#include <gtest/gtest.h>

#include "dbaccess/cb_env.h"
#include "dbaccess/typed_text.h"

namespace dbaccess {
namespace {

using S = NumberReading::Status;

TEST(DbaccessTypedText, NumbersReadStrictlyAndMustFitTheField) {
    // At width 10 with 2 decimals, the point and decimals take three places and leave 7 for sign
    // and integer digits: -123456.78 uses all 7, -1234567.89 needs 8 and is refused.
    const struct {
        const char* text;
        int width, decimals;
        S status;
        double value;
    } cases[] = {
        {"", 10, 2, S::Blank, 0},
        {"  __ ", 10, 2, S::Blank, 0},
        {"40.50", 10, 2, S::Number, 40.5},
        {"   1975.50", 11, 2, S::Number, 1975.5},
        {"-12.5", 10, 2, S::Number, -12.5},
        {"+7", 10, 2, S::Number, 7},
        {".5", 10, 2, S::Number, 0.5},
        {"5.", 10, 2, S::Number, 5},
        {"1234567.89", 10, 2, S::Number, 1234567.89},
        {"0001234567", 10, 2, S::Number, 1234567},
        {"12.9", 8, 0, S::Number, 12},
        {"40.500", 10, 2, S::Number, 40.5},
        {"12,50", 10, 2, S::Unreadable, 0},
        {"1,250.00", 10, 2, S::Unreadable, 0},
        {"5-", 10, 2, S::Unreadable, 0},
        {"1-2", 10, 2, S::Unreadable, 0},
        {"--5", 10, 2, S::Unreadable, 0},
        {"1.2.3", 10, 2, S::Unreadable, 0},
        {"-", 10, 2, S::Unreadable, 0},
        {".", 10, 2, S::Unreadable, 0},
        {"1e3", 10, 2, S::Unreadable, 0},
        {"12 50", 10, 2, S::Unreadable, 0},
        {"12345678", 10, 2, S::TooWide, 0},
        {"-1234567.89", 10, 2, S::TooWide, 0},
        {"-123456.78", 10, 2, S::Number, -123456.78},
        {"99999999999", 11, 2, S::TooWide, 0},
        {"12345678", 8, 0, S::Number, 12345678},
        {"-12345678", 8, 0, S::TooWide, 0},
        {"40.505", 10, 2, S::TooManyDecimals, 0},
        {"12345678", 0, 2, S::Number, 12345678},
    };
    for (const auto& c : cases) {
        const NumberReading r = ReadNumberText(c.text, c.width, c.decimals);
        EXPECT_EQ(r.status, c.status) << c.text;
        // The zeros in the value column of blank and refused rows are fillers and are not
        // compared.
        if (c.status == S::Number) {
            EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
        }
        EXPECT_EQ(NumberTextProblem(c.text, c.width, c.decimals).empty(), r.ok()) << c.text;
    }
    EXPECT_EQ(NumberTextProblem("12,50", 10, 2), "'12,50' is not a valid number");
    // The message quotes the text without its leading blank.
    EXPECT_EQ(NumberTextProblem(" 12345678", 10, 2),
              "'12345678' is too large for this field: at most 7 digits before the decimal point");
}

TEST(DbaccessTypedText, NumbersShowRightAlignedWithAPoint) {
    EXPECT_EQ(NumberToText(123456.78, 10, 2), " 123456.78");
    EXPECT_EQ(NumberToText(40.5, 7, 2), "  40.50");
    // -0.0 must lose its sign, and 12.9 without decimals is cut to 12, not rounded to 13.
    EXPECT_EQ(NumberToText(-0.0, 7, 2), "   0.00");
    EXPECT_EQ(NumberToText(12.9, 8, 0), "      12");
    EXPECT_EQ(NumberToText(0.1 + 0.2, 6, 2), "  0.30");
}

TEST(DbaccessTypedText, DatesMustBeBlankOrComplete) {
    TCBEnv::Instance().ResetDefaults();
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"", true},         {"  /  /    ", true}, {"//", true}, {"00/00/0000", true}, {"01/15/2020", true}, {"02/29/2024", true},
        {"02/30/2020", false}, {"13/01/2021", false}, {"12/31/20  ", false}, {"12/31/20__", false},
        {"00/15/2020", false}, {"1/5/2020", false},
    };
    // 00/00/0000 passes because it has no digit other than zero, while 00/15/2020 has some and so
    // must be a real date.
    for (const auto& c : cases) EXPECT_EQ(DateTextProblem(c.text).empty(), c.ok) << c.text;
    EXPECT_EQ(DateTextProblem("02/30/2020"), "'02/30/2020' is not a valid date");
}

}  // namespace
}  // namespace dbaccess
