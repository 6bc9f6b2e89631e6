/*
 * Pins the conversions between code page 437, Windows-1252 and UTF-8 with sweeps over byte ranges,
 * tables of named examples and comparisons of one function with another. The OEM tests start with
 * what is exact, the lower half and the characters both sets share, and go on to the look-alikes,
 * where the two directions are not inverses. The UTF-8 tests follow the same plan: a round trip of
 * all 256 bytes, then input that must give '?'. The tests share no state, so their order does not
 * matter.
 */
#include "platform/charset/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::AnsiToOemText;
using platform::OemToAnsiText;

// A plain char may be signed, and then '\xE9' would compare as -23 with the 0xE9 (233) of a table.
unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }

// Index and value are equal in this string, which the look-alike test relies on when it expects
// '?' at 0x3F.
std::string allBytes() {
    std::string s;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never reach 256.
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

TEST(CharsetOemAnsi, LowerHalfIsUnchangedBothWays) {
    for (int b = 0; b < 0x80; ++b) {
        const char c = static_cast<char>(b);
        EXPECT_EQ(platform::oemToAnsi(c), c) << b;
        EXPECT_EQ(platform::ansiToOem(c), c) << b;
    }
    EXPECT_EQ(OemToAnsiText(""), "");
    EXPECT_EQ(AnsiToOemText(""), "");
}

// Every character both sets have survives ANSI → OEM → ANSI and back.
TEST(CharsetOemAnsi, SharedCharactersRoundTrip) {
    for (int b = 0; b < 256; ++b) {
        // The code point links the two sets: OEM 0x82 is U+00E9, which 1252 holds as 0xE9, so 0x82
        // and 0xE9 must map to each other.
        const auto ansi = platform::unicodeToAnsi(platform::oemToUnicode(static_cast<unsigned char>(b)));
        // A character 1252 lacks, such as box drawing, has only a look-alike and cannot come back.
        if (!ansi) continue;
        const char oem = static_cast<char>(b);
        EXPECT_EQ(byteOf(platform::oemToAnsi(oem)), *ansi) << "oem " << b;
        // int() makes a failure print a number; an unsigned char would be streamed as a character.
        EXPECT_EQ(byteOf(platform::ansiToOem(static_cast<char>(*ansi))), b) << "ansi " << int(*ansi);
    }
}

// A character both sets hold, with its byte in each; checked in both directions, unlike Fit.
struct Pair {
    const char* name;
    unsigned char ansi;
    unsigned char oem;
};

TEST(CharsetOemAnsi, NamedCharactersMapToEachOther) {
    // One byte can be two characters: 0xFF is y umlaut in 1252 but the no-break space in 437, so
    // mixing up the columns makes the test fail.
    const std::vector<Pair> pairs = {
        {"e acute", 0xE9, 0x82},  {"u umlaut", 0xFC, 0x81},   {"n tilde", 0xF1, 0xA4},
        {"pound", 0xA3, 0x9C},    {"C cedilla", 0xC7, 0x80},  {"one half", 0xBD, 0xAB},
        {"degree", 0xB0, 0xF8},   {"f hook", 0x83, 0x9F},     {"no-break space", 0xA0, 0xFF},
        {"y umlaut", 0xFF, 0x98}, {"sharp s", 0xDF, 0xE1},    {"micro", 0xB5, 0xE6},
        {"A ring", 0xC5, 0x8F},   {"inverted ?", 0xBF, 0xA8}, {"middle dot", 0xB7, 0xFA},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(byteOf(platform::ansiToOem(static_cast<char>(p.ansi))), p.oem) << p.name;
        EXPECT_EQ(byteOf(platform::oemToAnsi(static_cast<char>(p.oem))), p.ansi) << p.name;
    }
    // The literals are split because a hex escape takes in every hex digit after it: \xA4 followed
    // directly by "a" would be read as one escape too large for a char.
    EXPECT_EQ(OemToAnsiText("Caf\x82 M\x81ller, Espa\xA4" "a \x9C" "5"), "Caf\xE9 M\xFCller, Espa\xF1" "a \xA3" "5");
    EXPECT_EQ(AnsiToOemText("Caf\xE9 M\xFCller, Espa\xF1" "a \xA3" "5"), "Caf\x82 M\x81ller, Espa\xA4" "a \x9C" "5");
}

// A one-way mapping: `from` is a byte of the source set, `to` the byte expected in the other set.
struct Fit {
    const char* name;
    unsigned char from;
    unsigned char to;
};

TEST(CharsetOemAnsi, OemCharactersWithoutAnsiFormBecomeLookAlikes) {
    // No way back is checked, since several characters share a look-alike: 0xDA, 0xC5, 0xC9 and
    // 0xCE become '+'.
    const std::vector<Fit> fits = {
        {"light horizontal", 0xC4, '-'}, {"light vertical", 0xB3, 0xA6}, {"light down right", 0xDA, '+'},
        {"light cross", 0xC5, '+'},      {"double horizontal", 0xCD, '-'}, {"double vertical", 0xBA, 0xA6},
        {"double down right", 0xC9, '+'}, {"double cross", 0xCE, '+'},   {"light tee left", 0xB4, 0xA6},
        {"full block", 0xDB, 0xA6},      {"light shade", 0xB0, 0xA6},    {"upper half", 0xDF, 0xAF},
        {"lower half", 0xDC, '_'},       {"black square", 0xFE, 0xA6},   {"alpha", 0xE0, 'a'},
        {"pi", 0xE3, 'p'},               {"Sigma", 0xE4, 'S'},           {"Omega", 0xEA, 'O'},
        {"infinity", 0xEC, '8'},         {"greater-equal", 0xF2, '='},   {"peseta", 0x9E, 'P'},
        {"reversed not", 0xA9, 0xAC},    {"almost equal", 0xF7, 0x98},   {"bullet operator", 0xF9, 0xB7},
        {"square root", 0xFB, 'v'},      {"top integral", 0xF4, '('},
    };
    for (const auto& f : fits) {
        EXPECT_EQ(byteOf(platform::oemToAnsi(static_cast<char>(f.from))), f.to) << f.name;
    }
    // One byte gives one byte, so a drawn box keeps its columns, and the line breaks, being below
    // 0x80, pass unchanged.
    EXPECT_EQ(OemToAnsiText("\xDA\xC4\xC4\xBF\n\xB3  \xB3\n\xC0\xC4\xC4\xD9"), "+--+\n\xA6  \xA6\n+--+");
    // No OEM character is lost to '?'.
    const std::string ansi = OemToAnsiText(allBytes());
    // The source has one '?' of its own, at index 0x3F; the first and the last match can both be
    // there only if the conversion added none.
    EXPECT_EQ(ansi.find('?'), 0x3Fu);
    EXPECT_EQ(ansi.rfind('?'), 0x3Fu);
}

TEST(CharsetOemAnsi, AnsiCharactersWithoutOemFormBecomeLookAlikesOrQuestionMarks) {
    // A look-alike need not lead back to its source: the double vertical 0xBA becomes 0xA6 in the
    // test above, and 0xA6 becomes 0xB3, the light vertical.
    const std::vector<Fit> fits = {
        {"left single quote", 0x91, '\''}, {"right single quote", 0x92, '\''}, {"left double quote", 0x93, '"'},
        {"right double quote", 0x94, '"'}, {"en dash", 0x96, '-'},            {"em dash", 0x97, '-'},
        {"bullet", 0x95, 0xF9},            {"broken bar", 0xA6, 0xB3},        {"A grave", 0xC0, 'A'},
        {"O tilde", 0xD5, 'O'},            {"O stroke", 0xD8, 'O'},           {"S caron", 0x8A, 'S'},
        {"z caron", 0x9E, 'z'},            {"Y umlaut", 0x9F, 'Y'},           {"copyright", 0xA9, 'C'},
        {"registered", 0xAE, 'R'},         {"times", 0xD7, 'x'},              {"small tilde", 0x98, '~'},
        {"euro", 0x80, '?'},               {"trade mark", 0x99, '?'},         {"section", 0xA7, '?'},
        {"pilcrow", 0xB6, '?'},            {"thorn", 0xFE, '?'},              {"undefined 81", 0x81, '?'},
        {"undefined 8D", 0x8D, '?'},       {"undefined 8F", 0x8F, '?'},       {"undefined 90", 0x90, '?'},
        {"undefined 9D", 0x9D, '?'},
    };
    for (const auto& f : fits) {
        EXPECT_EQ(byteOf(platform::ansiToOem(static_cast<char>(f.from))), f.to) << f.name;
    }
    // Nothing in the upper half turns into a control byte.
    for (int b = 0x80; b < 256; ++b) {
        // In 437 the bytes 0x14 and 0x15 double as the pilcrow and section glyphs; a table that
        // used them would write control bytes into the text and fail here.
        EXPECT_GE(byteOf(platform::ansiToOem(static_cast<char>(b))), 0x20) << b;
    }
}

TEST(CharsetOemAnsi, InPlaceMatchesCopies) {
    const std::string all = allBytes();
    std::string buffer = all;
    platform::oemToAnsiInPlace(buffer.data(), buffer.size());
    EXPECT_EQ(buffer, OemToAnsiText(all));
    // Refilled because the first conversion overwrote the buffer.
    buffer = all;
    platform::ansiToOemInPlace(buffer.data(), buffer.size());
    EXPECT_EQ(buffer, AnsiToOemText(all));
    // The explicit length keeps the zero byte in the string; without it the text would end at 'a'
    // and not show that conversion goes by size.
    EXPECT_EQ(OemToAnsiText(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(CharsetUtf8, EveryAnsiByteRoundTrips) {
    const std::string all = allBytes();
    const std::string utf8 = platform::ansiToUtf8(all);
    // This includes the bytes 1252 leaves undefined: 0x81 goes out as U+0081 and has to come back
    // as 0x81.
    EXPECT_EQ(platform::utf8ToAnsi(utf8), all);

    struct Case {
        std::string ansi, utf8;
    };
    // The length follows the code point, not the byte: 0xE9 is U+00E9 and takes two bytes, 0x80 is
    // the euro sign U+20AC and takes three.
    const std::vector<Case> cases = {
        {"\xE9", "\xC3\xA9"},        {"\x80", "\xE2\x82\xAC"},  {"\x81", "\xC2\x81"},
        {"\x9D", "\xC2\x9D"},        {"\x99", "\xE2\x84\xA2"},  {"\xA0", "\xC2\xA0"},
        {"\xFF", "\xC3\xBF"},        {"\x9F", "\xC5\xB8"},      {"abc", "abc"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ansiToUtf8(c.ansi), c.utf8) << c.utf8;
        EXPECT_EQ(platform::utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
    }
}

TEST(CharsetUtf8, UnmappableAndMalformedBecomeQuestionMarks) {
    struct Case {
        const char* name;
        std::string utf8, ansi;
    };
    // A '?' stands for a sequence, not for a byte. E2 82 before 'b' is one truncated sequence, so
    // it gives one '?' and 'b' is kept, while C0 can never start a sequence, so C0 AF gives two.
    // E0 80 AF, ED A0 80 and F4 90 80 80 have the shape of a sequence but a forbidden value and
    // count once each. C2 80 is well formed, yet U+0080 has no 1252 byte, because 0x80 is the euro
    // sign there.
    const std::vector<Case> cases = {
        {"a macron", "\xC4\x81", "?"},
        {"box drawing", "\xE2\x94\x80", "?"},
        {"emoji", "x\xF0\x9F\x98\x80y", "x?y"},
        {"C1 control not in 1252", "\xC2\x80", "?"},
        {"lone continuation", "a\x80" "b", "a?b"},
        {"truncated", "a\xE2\x82" "b", "a?b"},
        {"truncated at end", "a\xE2\x82", "a?"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"overlong three bytes", "\xE0\x80\xAF", "?"},
        {"surrogate", "\xED\xA0\x80", "?"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "?"},
        {"invalid lead", "\xFF" "a", "?a"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::utf8ToAnsi(c.utf8), c.ansi) << c.name;
}

}  // namespace
