/*
 * Pins the exact output of the padding, quoting, number and date helpers, down to single blanks.
 * Most tests are tables whose rows label the failure, so the broken input shows at once. The date
 * tests share the TCBEnv singleton, which holds the date picture and the century start; their
 * fixture resets it before and after each test. The century test also fixes today's date, so its
 * results do not depend on the day of the run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dbaccess/cb_env.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/expr_quote.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"

namespace dbaccess {
namespace {

using platform::delphi::EncodeDate;

// Each call sits in a lambda, so helpers with different parameters fit one table. Expected is a
// std::string so that a row can hold an embedded zero byte.
struct TextCase {
    const char* what;
    std::function<std::string()> run;
    std::string expected;
};

TEST(DbaccessValueHelpers, TextAndNumberImages) {
    // The two number formatters differ: FloatToField rounds 12.7 to 13, while FormatNumberText
    // without decimals cuts -7.9 to -7. FloatToField returns a longer text when the value is too
    // wide, so its callers cannot count on the width. QuoteExprText picks delimiters that the text
    // leaves free; when both quotes and a closing bracket occur, it joins two literals with +.
    const TextCase cases[] = {
        {"PadRight cuts", [] { return PadRight("ABCDEF", 4); }, "ABCD"},
        {"PadRight fills", [] { return PadRight("AB", 4); }, "AB  "},
        {"PadLeft never cuts", [] { return PadLeft("ABCDEF", 4); }, "ABCDEF"},
        {"PadLeft fills", [] { return PadLeft("AB", 4); }, "  AB"},
        {"TrimBlanks only blanks", [] { return TrimBlanks("  a\tb  "); }, "a\tb"},
        {"Spaces of -1", [] { return Spaces(-1); }, ""},
        {"Replicate", [] { return Replicate('x', 3); }, "xxx"},
        {"BufferToString keeps zeros", [] { return BufferToString("a\0b", 3); }, std::string("a\0b", 3)},
        {"FileBaseName", [] { return FileBaseName("C:\\DATA\\BCCLAIM.DBF.OLD"); }, "BCCLAIM"},
        {"FormatPhone seven digits", [] { return FormatPhone("555 1234"); }, "(   ) 555-1234"},
        {"FormatPhone four digits", [] { return FormatPhone("1234"); }, "(123) 4  -    "},
        {"FormatPhone ten and more", [] { return FormatPhone("(800) 555-1234 x99"); }, "(800) 555-1234"},
        {"FloatToField negative", [] { return FloatToField(7, 2, -3.456); }, "  -3.46"},
        {"FloatToField rounds to integer", [] { return FloatToField(5, 0, 12.7); }, "   13"},
        {"FloatToField half away from zero", [] { return FloatToField(6, 2, 1.005); }, "  1.01"},
        {"FloatToField too wide is longer", [] { return FloatToField(4, 2, 123.4); }, "123.40"},
        {"FormatNumberText decimals", [] { return FormatNumberText("12.5", 8, 2); }, "   12.50"},
        {"FormatNumberText integer cut toward zero", [] { return FormatNumberText("-7.9", 4, 0); }, "  -7"},
        {"FormatNumberText lone minus", [] { return FormatNumberText("-", 8, 2); }, "   -0.00"},
        {"FormatNumberText lone minus integer", [] { return FormatNumberText("-", 4, 0); }, "   0"},
        {"DateToDbf", [] { return DateToDbf(EncodeDate(2024, 2, 29)); }, "20240229"},
        {"DateToDbf of 0", [] { return DateToDbf(0); }, "        "},
        {"QuoteExprText plain", [] { return QuoteExprText("O'BRIEN"); }, "\"O'BRIEN\""},
        {"QuoteExprText both quotes", [] { return QuoteExprText("a'b\"c"); }, "[a'b\"c]"},
        {"QuoteExprText all three", [] { return QuoteExprText("a'b\"c]d"); }, "[a'b\"c]+']d'"},
        {"QuoteExprText empty", [] { return QuoteExprText(""); }, "''"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

TEST(DbaccessValueHelpers, LooseNumberReading) {
    // These readers give a value even for malformed text: 1.2.3 reads as 1.23 and abc as 0. The
    // trailing minus in 12- counts only for the integer reader, which gives -12 where the others
    // give 12. 99999999999 exceeds the int range and gives integer 0.
    struct Case {
        const char* text;
        double number;
        int integer;
    } cases[] = {
        {"--5", -5, -5}, {"1.2.3", 1.23, 1}, {"", 0, 0}, {"12-", 12, -12}, {"7.9", 7.9, 7},
        {"$1,234.50", 1234.5, 1234}, {"abc", 0, 0}, {" +3", 3, 3}, {"99999999999", 99999999999.0, 0},
        {".5", 0.5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(NumberFromText(c.text), c.number) << c.text;
        EXPECT_DOUBLE_EQ(NumberFromDbfText(c.text), c.number) << c.text;
        EXPECT_EQ(IntegerFromText(c.text), c.integer) << c.text;
    }
}

TEST(DbaccessValueHelpers, CharacterTests) {
    // Empty text passes both tests, so a true result does not mean that a digit is present.
    struct Case {
        const char* text;
        bool numeric, integer;
    } cases[] = {
        {"", true, true}, {" -1,234.5", true, false}, {"1_2", true, true}, {"+-1", false, false},
        {"1.2.3", false, false}, {"12a", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumericText(c.text), c.numeric) << c.text;
        EXPECT_EQ(IsIntegerText(c.text), c.integer) << c.text;
    }
    for (char ch : {'T', 't', 'Y', 'y'}) EXPECT_TRUE(IsTrueChar(ch));
    for (char ch : {'F', 'N', ' ', '1'}) EXPECT_FALSE(IsTrueChar(ch));
}

class DbaccessDates : public ::testing::Test {
protected:
    void SetUp() override { TCBEnv::Instance().ResetDefaults(); }
    void TearDown() override { TCBEnv::Instance().ResetDefaults(); }
};

TEST_F(DbaccessDates, ImagesAndDisplayDates) {
    // Zero stands for no date, whether the image is blank, all zeros or an impossible day such as
    // February 30.
    EXPECT_EQ(DateFromYYYYMMDD("        "), 0);
    EXPECT_EQ(DateFromYYYYMMDD("00000000"), 0);
    EXPECT_EQ(DateFromYYYYMMDD("20230230"), 0);
    EXPECT_EQ(DateFromYYYYMMDD("20230131"), EncodeDate(2023, 1, 31));
    // Blank forms count as valid although they hold no date, so a valid text can still convert to
    // 0. 01/02/03 fails because the default picture wants a four-digit year.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"  /  /    ", true}, {"00/00/0000", true}, {"__/__/____", true}, {"13/01/2020", false},
        {"02/30/2021", false}, {"01/02/03", false}, {"12/31/1999", true}, {"12-31-1999", false},
        {"1 /05/2020", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidDisplayDate(c.text), c.valid) << c.text;
    EXPECT_EQ(DateFromDisplay("12/31/1999"), EncodeDate(1999, 12, 31));
    EXPECT_EQ(DateFromDisplay("  /  /    "), 0);
    EXPECT_EQ(DateToDisplay(EncodeDate(2024, 7, 4)), "07/04/2024");
}

TEST_F(DbaccessDates, CenturyWindowWithoutCentury) {
    TCBEnv::Instance().DateFormat = "MM/DD/YY";
    TCBEnv::Instance().EpochStart = 1915;
    {
        // The window runs from 1915 to 2014: 14 is its last year, and 15 wraps round to 1915.
        platform::delphi::ScopedFixedClock clock(EncodeDate(2026, 12, 15));
        EXPECT_EQ(DateFromDisplay("01/01/14"), EncodeDate(2014, 1, 1));
        EXPECT_EQ(DateFromDisplay("01/01/15"), EncodeDate(1915, 1, 1));
        EXPECT_TRUE(IsValidDisplayDate("02/29/12"));   // 2012 by the window
        EXPECT_FALSE(IsValidDisplayDate("02/29/15"));  // 1915: no such day
    }
    {
        // With today set in 1998, 14 still gives 2014: the window stays with EpochStart and does
        // not move with the clock.
        platform::delphi::ScopedFixedClock clock(EncodeDate(1998, 6, 1));
        EXPECT_EQ(DateFromDisplay("01/01/14"), EncodeDate(2014, 1, 1));
        EXPECT_EQ(DateFromDisplay("01/01/97"), EncodeDate(1997, 1, 1));
    }
}

TEST_F(DbaccessDates, EditMaskAndEpochDates) {
    std::string mask;
    TCBEnv::Instance().GetDateEditMask(mask);
    EXPECT_EQ(mask, "99/99/9999;1;_");
    // An empty picture leaves only the fixed tail of the mask.
    TCBEnv::Instance().DateFormat = "";
    TCBEnv::Instance().GetDateEditMask(mask);
    EXPECT_EQ(mask, ";1;_");
    TCBGlobals globals;
    EXPECT_EQ(globals.EpochStartDate(), EncodeDate(1915, 1, 1));
    // Both ends belong to the window, which makes it exactly 100 years, so a two-digit year has
    // one match in it.
    EXPECT_EQ(globals.EpochEndDate(), EncodeDate(2014, 12, 31));
}

}  // namespace
}  // namespace dbaccess
