// Character sets on byte strings. Text of the system is Windows-1252 (the
// "ANSI" set); the "OEM" set is code page 437.
//
// OEM <-> ANSI works as Windows' OemToChar / CharToOem do: bytes 0x00-0x7F
// are the same in both sets and never change; a character of one set that
// the other also has becomes that character; one the other set lacks
// becomes a look-alike (box drawing → '+', '-', '¦'; Greek letters → Latin
// letters; accented capitals missing from 437 → the plain letter; curly
// quotes → straight ones), or '?' where nothing looks alike (€, ™, §, ¶, ¤,
// ¾, Þ, þ and the five bytes 1252 leaves undefined). The OEM → ANSI
// look-alikes are those of Windows' code page 1252 best-fit table; the
// ANSI → OEM ones are chosen here the same way and never produce a
// control byte. Each direction is one 256-entry table.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Code page 437 text → Windows-1252. Empty stays empty.
std::string OemToAnsiText(std::string_view oem);
// Windows-1252 text → code page 437. Empty stays empty.
std::string AnsiToOemText(std::string_view ansi);

// The same conversions on a buffer, in place (field buffers of the engine).
void oemToAnsiInPlace(char* data, std::size_t size);
void ansiToOemInPlace(char* data, std::size_t size);

char oemToAnsi(char oem);
char ansiToOem(char ansi);

// The Unicode code point of a Windows-1252 byte. The five undefined bytes
// 0x81 0x8D 0x8F 0x90 0x9D give U+0081 etc., as Windows does.
char32_t ansiToUnicode(unsigned char ansi);
// The Windows-1252 byte of a code point, nullopt when 1252 has none.
std::optional<unsigned char> unicodeToAnsi(char32_t codePoint);

// The Unicode code point of a code page 437 byte (0x00-0x7F as ASCII).
char32_t oemToUnicode(unsigned char oem);

// Windows-1252 → UTF-8 (for logs and tests).
std::string ansiToUtf8(std::string_view ansi);
// UTF-8 → Windows-1252; a code point 1252 lacks, and each malformed
// sequence, becomes '?'.
std::string utf8ToAnsi(std::string_view utf8);

}  // namespace platform
