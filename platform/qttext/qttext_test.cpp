/*
 * Checks fromAnsi and toAnsi over the whole byte range: 0x80 to 0x9F against a table, 0xA0 upwards
 * by equal numbers, and all 256 values in one round trip. The last test gives toAnsi characters
 * that have no byte, surrogates among them.
 */
#include "platform/qttext/qttext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::fromAnsi;
using platform::toAnsi;

// One byte and the UTF-16 unit it must become, and which must lead back to it.
struct Mapping {
    unsigned char ansi;
    char16_t unicode;
};

// € ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ
const std::vector<Mapping> kWindowsRange = {
    {0x80, u'\u20AC'}, {0x82, u'\u201A'}, {0x83, u'\u0192'}, {0x84, u'\u201E'}, {0x85, u'\u2026'},
    {0x86, u'\u2020'}, {0x87, u'\u2021'}, {0x88, u'\u02C6'}, {0x89, u'\u2030'}, {0x8A, u'\u0160'},
    {0x8B, u'\u2039'}, {0x8C, u'\u0152'}, {0x8E, u'\u017D'}, {0x91, u'\u2018'}, {0x92, u'\u2019'},
    {0x93, u'\u201C'}, {0x94, u'\u201D'}, {0x95, u'\u2022'}, {0x96, u'\u2013'}, {0x97, u'\u2014'},
    {0x98, u'\u02DC'}, {0x99, u'\u2122'}, {0x9A, u'\u0161'}, {0x9B, u'\u203A'}, {0x9C, u'\u0153'},
    {0x9E, u'\u017E'}, {0x9F, u'\u0178'},
    // Undefined in 1252: carried as the C1 control of the same number.
    {0x81, u'\u0081'}, {0x8D, u'\u008D'}, {0x8F, u'\u008F'}, {0x90, u'\u0090'}, {0x9D, u'\u009D'},
};

TEST(QtText, WindowsRangeMapsBothWays) {
    for (const auto& m : kWindowsRange) {
        const std::string byte(1, static_cast<char>(m.ansi));
        const QString text = fromAnsi(byte);
        // Ends the test on a wrong length, since at(0) below needs a character to read.
        ASSERT_EQ(text.size(), 1) << int(m.ansi);
        EXPECT_EQ(text.at(0).unicode(), m.unicode) << int(m.ansi);
        EXPECT_EQ(toAnsi(QString(QChar(m.unicode))), byte) << int(m.ansi);
    }
}

TEST(QtText, LatinOneRangeIsTheSameNumbers) {
    for (int b = 0xA0; b <= 0xFF; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(fromAnsi(byte), QString(QChar(char16_t(b)))) << b;
        EXPECT_EQ(toAnsi(QString(QChar(char16_t(b)))), byte) << b;
    }
    // The literal is split before the 5 because a hex escape takes in every hex digit that
    // follows: \xA35 would be one number, too large for a char. The split after \xF1 below keeps
    // the letter a out in the same way.
    EXPECT_EQ(fromAnsi("Caf\xE9 M\xFCller \xA3" "5"), QString::fromUtf8("Café Müller £5"));
    EXPECT_EQ(toAnsi(QString::fromUtf8("Espa\u00F1a \u00BD")), "Espa\xF1" "a \xBD");
}

TEST(QtText, EveryByteRoundTrips) {
    std::string all;
    // Starts with the zero byte, so a conversion that stopped at a terminator would fail the size
    // check.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const QString text = fromAnsi(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(toAnsi(text), all);
    EXPECT_TRUE(fromAnsi("").isEmpty());
    EXPECT_EQ(toAnsi(QString()), "");
}

// The count goes by character, not by UTF-16 unit: the emoji's two units give one '?', while a
// surrogate without its partner gives one of its own. U+0080 has no byte because 0x80 stands for
// the euro sign.
TEST(QtText, UnmappableCharactersBecomeOneQuestionMarkEach) {
    struct Case {
        const char* name;
        QString text;
        std::string ansi;
    };
    const std::vector<Case> cases = {
        {"a macron", QString::fromUtf8("x\u0101y"), "x?y"},
        {"Greek Omega", QString::fromUtf8("\u03A9"), "?"},
        {"box drawing", QString::fromUtf8("\u2500\u2502"), "??"},
        {"C1 control 0x80", QString(QChar(char16_t(0x80))), "?"},
        {"emoji (surrogate pair)", QString::fromUtf8("a\U0001F600b"), "a?b"},
        {"lone high surrogate", QString(QChar(char16_t(0xD83D))) + QChar(u'b'), "?b"},
        {"lone low surrogate", QString(QChar(char16_t(0xDE00))), "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(toAnsi(c.text), c.ansi) << c.name;
}

}  // namespace
