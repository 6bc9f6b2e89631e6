// A small reader for the rich text that the program shows (the program
// reminder): paragraphs with their alignment, bold, italic, underline, font
// size and colour, line breaks and tabs, Windows-1252 escapes and Unicode
// characters. Everything else of the format (font and style tables, pictures,
// document information, unknown "\*" destinations) is skipped. The result
// turns into HTML for a rich-text viewer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct RtfCharStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 0;                  // font size in half points; 0: the viewer's own
  std::optional<std::uint32_t> color;  // 0xRRGGBB; none: the viewer's own
  bool operator==(const RtfCharStyle&) const = default;
};

enum class RtfAlignment : std::uint8_t { left, center, right, justify };

// One paragraph: its characters (U+000A a line break inside it, U+0009 a
// tab) and, for each character, the index of its style in the document.
struct RtfParagraph {
  std::u32string text;
  std::vector<std::uint16_t> styles;
  RtfAlignment alignment = RtfAlignment::left;

  void append(char32_t c, std::uint16_t style) {
    text.push_back(c);
    styles.push_back(style);
  }
};

struct RtfDocument {
  std::vector<RtfCharStyle> styles{RtfCharStyle{}};  // index 0: plain
  std::vector<RtfParagraph> paragraphs;
  // Braces that do not pair up: the text may be cut or run together.
  bool damaged = false;

  std::uint16_t styleIndex(const RtfCharStyle& style);
};

// Whether the bytes are rich text ("{\rtf" at the start).
bool LooksLikeRtf(std::string_view bytes);

// Rich text into paragraphs; bytes that are not rich text are read as plain
// Windows-1252 text, one paragraph per line.
RtfDocument ParseRtf(std::string_view bytes);
RtfDocument PlainTextDocument(std::string_view text);

// A paragraph's text as Windows-1252 ('?' for characters it lacks).
std::string ParagraphAnsiText(const RtfParagraph& paragraph);

// The document as an HTML page. Every character outside printable ASCII is
// written as a character reference, so the page is plain ASCII.
std::string RtfDocumentToHtml(const RtfDocument& document);

}  // namespace shell
