/*
 * Converts text between code page 437 (OEM), Windows-1252 (ANSI), Unicode and UTF-8. Two code
 * tables give each byte's Unicode value, and the compiler joins them, with the fit lists filling
 * gaps, into two 256-byte conversion tables checked by static assertions. The OEM and ANSI
 * functions are then plain lookups that keep the text's length, while the UTF-8 functions decode
 * or encode through the 1252 table and may change it. What has no counterpart becomes '?', except
 * in unicodeToAnsi, which returns an empty optional.
 */
#include "platform/charset/charset.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

using CodeTable = std::array<char32_t, 256>;
using ByteTable = std::array<unsigned char, 256>;

// Windows-1252 as Unicode. 0x00-0x7F and 0xA0-0xFF are the same numbers;
// the undefined 0x81 0x8D 0x8F 0x90 0x9D stand for themselves.
constexpr char32_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Code page 437, upper half, as Unicode; the lower half is ASCII.
constexpr char32_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Pairs a Unicode value with the byte written for it in the target code page; it is consulted only
// when the target has no exact match.
struct Fit {
    char32_t from;
    unsigned char to;
};

// The 1252 broken bar, used for vertical lines, left and right tees, and blocks or shades.
constexpr unsigned char kBrokenBar = 0xA6;

// Characters of 437 that 1252 lacks, as Windows' 1252 best fit writes them.
constexpr Fit kFitToAnsi[] = {
    {0x0393, 'G'}, {0x0398, 'T'}, {0x03A3, 'S'}, {0x03A6, 'F'}, {0x03A9, 'O'}, {0x03B1, 'a'},
    {0x03B4, 'd'}, {0x03B5, 'e'}, {0x03C0, 'p'}, {0x03C3, 's'}, {0x03C4, 't'}, {0x03C6, 'f'},
    {0x207F, 'n'}, {0x20A7, 'P'}, {0x2219, 0xB7}, {0x221A, 'v'}, {0x221E, '8'}, {0x2229, 'n'},
    {0x2248, 0x98}, {0x2261, '='}, {0x2264, '='}, {0x2265, '='}, {0x2310, 0xAC}, {0x2320, '('},
    {0x2321, ')'},
    {0x2500, '-'}, {0x2502, kBrokenBar}, {0x250C, '+'}, {0x2510, '+'}, {0x2514, '+'}, {0x2518, '+'},
    {0x251C, '+'}, {0x2524, kBrokenBar}, {0x252C, '-'}, {0x2534, '-'}, {0x253C, '+'}, {0x2550, '-'},
    {0x2551, kBrokenBar}, {0x2552, '+'}, {0x2553, '+'}, {0x2554, '+'}, {0x2555, '+'}, {0x2556, '+'},
    {0x2557, '+'}, {0x2558, '+'}, {0x2559, '+'}, {0x255A, '+'}, {0x255B, '+'}, {0x255C, '+'},
    {0x255D, '+'}, {0x255E, kBrokenBar}, {0x255F, kBrokenBar}, {0x2560, kBrokenBar},
    {0x2561, kBrokenBar}, {0x2562, kBrokenBar}, {0x2563, kBrokenBar}, {0x2564, '-'}, {0x2565, '-'},
    {0x2566, '-'}, {0x2567, '-'}, {0x2568, '-'}, {0x2569, '-'}, {0x256A, '+'}, {0x256B, '+'},
    {0x256C, '+'}, {0x2580, 0xAF}, {0x2584, '_'}, {0x2588, kBrokenBar}, {0x258C, kBrokenBar},
    {0x2590, kBrokenBar}, {0x2591, kBrokenBar}, {0x2592, kBrokenBar}, {0x2593, kBrokenBar},
    {0x25A0, kBrokenBar},
};

// Characters of 1252 that 437 lacks; unlisted ones (€, ™, §, ¶, ¤, ¾, Þ, þ,
// the undefined bytes) become '?'. No control byte is produced, although
// 437's glyphs would offer ¶ and § there: flat files must stay printable.
constexpr Fit kFitToOem[] = {
    {0x201A, ','}, {0x201E, '"'}, {0x2026, '.'}, {0x2020, '+'}, {0x2021, '+'}, {0x02C6, '^'},
    {0x2030, '%'}, {0x0160, 'S'}, {0x2039, '<'}, {0x0152, 'O'}, {0x017D, 'Z'}, {0x2018, '\''},
    {0x2019, '\''}, {0x201C, '"'}, {0x201D, '"'}, {0x2022, 0xF9}, {0x2013, '-'}, {0x2014, '-'},
    {0x02DC, '~'}, {0x0161, 's'}, {0x203A, '>'}, {0x0153, 'o'}, {0x017E, 'z'}, {0x0178, 'Y'},
    {0x00A6, 0xB3}, {0x00A8, '"'}, {0x00A9, 'C'}, {0x00AD, '-'}, {0x00AE, 'R'}, {0x00AF, '-'},
    {0x00B3, '3'}, {0x00B4, '\''}, {0x00B8, ','}, {0x00B9, '1'}, {0x00C0, 'A'}, {0x00C1, 'A'},
    {0x00C2, 'A'}, {0x00C3, 'A'}, {0x00C8, 'E'}, {0x00CA, 'E'}, {0x00CB, 'E'}, {0x00CC, 'I'},
    {0x00CD, 'I'}, {0x00CE, 'I'}, {0x00CF, 'I'}, {0x00D0, 'D'}, {0x00D2, 'O'}, {0x00D3, 'O'},
    {0x00D4, 'O'}, {0x00D5, 'O'}, {0x00D7, 'x'}, {0x00D8, 'O'}, {0x00D9, 'U'}, {0x00DA, 'U'},
    {0x00DB, 'U'}, {0x00DD, 'Y'}, {0x00E3, 'a'}, {0x00F0, 'd'}, {0x00F5, 'o'}, {0x00F8, 'o'},
    {0x00FD, 'y'},
};

constexpr CodeTable makeAnsiTable() {
    CodeTable t{};
    // Only 0x80-0x9F needs the list: byte 0x80 takes entry 0, U+20AC, while 0xE9 stays U+00E9.
    for (unsigned b = 0; b < 256; ++b) t[b] = (b >= 0x80 && b < 0xA0) ? kAnsiHigh[b - 0x80] : b;
    return t;
}

constexpr CodeTable makeOemTable() {
    CodeTable t{};
    // Byte 0x82 takes entry 2 of the upper half, U+00E9.
    for (unsigned b = 0; b < 256; ++b) t[b] = b < 0x80 ? b : kOemHigh[b - 0x80];
    return t;
}

constexpr CodeTable kAnsi = makeAnsiTable();
constexpr CodeTable kOem = makeOemTable();

// Builds a byte-to-byte table by taking each source byte to Unicode and searching the target for
// the same value. Going from 437 to 1252, 0x82 is U+00E9 and lands on 0xE9. Fits can merge
// characters, so a round trip may lose some: 437's 0xF9 becomes 0xB7, which comes back as 0xFA.
template <std::size_t N>
constexpr ByteTable makeConversion(const CodeTable& from, const CodeTable& to, const Fit (&fits)[N]) {
    ByteTable t{};
    for (unsigned b = 0; b < 256; ++b) {
        const char32_t u = from[b];
        bool found = false;
        for (unsigned c = 0; c < 256 && !found; ++c) {
            if (to[c] == u) {
                t[b] = static_cast<unsigned char>(c);
                found = true;
            }
        }
        // Runs only after the exact search failed, so a fit entry can never override a true
        // counterpart.
        for (std::size_t i = 0; i < N && !found; ++i) {
            if (fits[i].from == u) {
                t[b] = fits[i].to;
                found = true;
            }
        }
        if (!found) t[b] = '?';
    }
    return t;
}

// The order of the arguments sets the direction, and the fit list must be the one for the target
// page.
constexpr ByteTable kOemToAnsi = makeConversion(kOem, kAnsi, kFitToAnsi);
constexpr ByteTable kAnsiToOem = makeConversion(kAnsi, kOem, kFitToOem);

static_assert(kOemToAnsi['A'] == 'A' && kAnsiToOem['~'] == '~');
static_assert(kOemToAnsi[0x82] == 0xE9 && kAnsiToOem[0xE9] == 0x82);  // é
static_assert(kOemToAnsi[0xFF] == 0xA0);                              // no-break space

// A 437 character without a 1252 counterpart must be in the fit table,
// else it would silently become '?'.
constexpr bool everyOemCharacterHasAnAnsiForm() {
    // Starts at 0x80 because the lower half holds the real '?', which rightly maps to itself.
    for (unsigned b = 0x80; b < 256; ++b) {
        if (kOemToAnsi[b] == '?') return false;
    }
    return true;
}
static_assert(everyOemCharacterHasAnAnsiForm());

// An initializer with too few values compiles and leaves zeros at the end; this turns such a gap
// in either upper table into a build error.
constexpr bool tablesAreFull() {
    for (char32_t u : kOemHigh) {
        if (u == 0) return false;
    }
    for (char32_t u : kAnsiHigh) {
        if (u == 0) return false;
    }
    return true;
}
static_assert(tablesAreFull());

void convert(const ByteTable& table, char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        // The cast to unsigned char matters where char is signed: byte 0xE9 would otherwise be a
        // negative index.
        data[i] = static_cast<char>(table[static_cast<unsigned char>(data[i])]);
    }
}

std::string converted(const ByteTable& table, std::string_view text) {
    std::string out(text);
    convert(table, out.data(), out.size());
    return out;
}

// Writes one to three bytes by the size of the value. U+20AC becomes E2 82 AC: the top 4 bits go
// in the lead byte, then two groups of 6. Values above U+FFFF would need a fourth byte and must
// not be passed.
void appendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        // Every 1252 character is in the basic plane.
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

}  // namespace

std::string OemToAnsiText(std::string_view oem) { return converted(kOemToAnsi, oem); }
std::string AnsiToOemText(std::string_view ansi) { return converted(kAnsiToOem, ansi); }

// The size is explicit, so zero bytes do not end the conversion; they map to themselves.
void oemToAnsiInPlace(char* data, std::size_t size) { convert(kOemToAnsi, data, size); }
void ansiToOemInPlace(char* data, std::size_t size) { convert(kAnsiToOem, data, size); }

char oemToAnsi(char oem) { return static_cast<char>(kOemToAnsi[static_cast<unsigned char>(oem)]); }
char ansiToOem(char ansi) { return static_cast<char>(kAnsiToOem[static_cast<unsigned char>(ansi)]); }

char32_t ansiToUnicode(unsigned char ansi) { return kAnsi[ansi]; }
char32_t oemToUnicode(unsigned char oem) { return kOem[oem]; }

// The inverse of ansiToUnicode. The undefined bytes come back as themselves, so U+0081 gives 0x81,
// but U+0080 has no byte because 0x80 holds the euro sign.
std::optional<unsigned char> unicodeToAnsi(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<unsigned char>(codePoint);
    }
    for (unsigned i = 0; i < 32; ++i) {
        if (kAnsiHigh[i] == codePoint) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

std::string ansiToUtf8(std::string_view ansi) {
    std::string out;
    // Only a starting guess: a character above 0x7F takes two or three bytes, and the string grows
    // if needed.
    out.reserve(ansi.size() + ansi.size() / 4);
    for (char c : ansi) appendUtf8(out, kAnsi[static_cast<unsigned char>(c)]);
    return out;
}

// Decodes one sequence per pass and writes one byte for it, so the result is never longer than the
// input. C3 A9 gives 3 shifted by 6 plus 0x29, which is U+00E9 and byte 0xE9. Malformed sequences
// and characters outside 1252 become '?'.
std::string utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char lead = byteAt(i);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t u = 0;
        // The smallest value that needs this length. It rejects overlong forms: E0 80 AF decodes
        // to 0x2F, below 0x800, and becomes '?'.
        char32_t minimum = 0;
        // C0 and C1 are left out, as they could only begin overlong forms of ASCII.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, u = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, u = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, u = lead & 0x07, minimum = 0x10000;
        } else {
            // A stray continuation byte or an impossible lead costs one '?' and one byte, then
            // decoding resumes.
            out += '?';
            ++i;
            continue;
        }
        std::size_t used = 1;
        // Stops at the end of the text or at the first byte that is not a continuation, so a cut
        // sequence neither reads past the end nor swallows what follows.
        while (used < length && i + used < utf8.size() && (byteAt(i + used) & 0xC0) == 0x80) {
            u = (u << 6) | (byteAt(i + used) & 0x3F);
            ++used;
        }
        // Surrogates and values above U+10FFFF are refused even when their bytes are well formed.
        const bool valid =
            used == length && u >= minimum && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
        out += valid ? static_cast<char>(unicodeToAnsi(u).value_or('?')) : '?';
        // Skips only the bytes consumed: E2 82 41 gives one '?' and then 'A'. Since used starts at
        // 1, the loop moves on in every case.
        i += used;
    }
    return out;
}

}  // namespace platform
