/*
 * Reads rich text, or plain text as a fallback, into paragraphs of characters with one style index
 * each, and writes such a document out as HTML. ParseRtf picks the reader by the opening bytes.
 * RtfReader goes through the input once, keeping the current formatting in a state that is saved
 * at each opening brace and restored at the closing one; characters that pass its destination
 * check end up in the current paragraph. Styles are stored once per document and shared by index,
 * and RtfDocumentToHtml joins neighbouring characters with the same index into one span.
 */
#include "shell/splash/rtf_document.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <unordered_set>

#include "platform/charset/charset.h"

namespace shell {

// Equal styles share one index, found by a linear search. Index 0 has to be the plain style,
// because PlainTextDocument and the reader's initial cache use 0 without asking here.
std::uint16_t RtfDocument::styleIndex(const RtfCharStyle& style) {
  for (std::size_t i = 0; i < styles.size(); ++i)
    if (styles[i] == style) return static_cast<std::uint16_t>(i);
  // A document with more distinct styles than an index holds falls back to
  // plain rather than growing without end.
  if (styles.size() >= 0xFFFF) return 0;
  styles.push_back(style);
  return static_cast<std::uint16_t>(styles.size() - 1);
}

bool LooksLikeRtf(std::string_view bytes) {
  // A byte-order mark or blanks in front are tolerated.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  while (!bytes.empty() && (bytes.front() == ' ' || bytes.front() == '\r' || bytes.front() == '\n'))
    bytes.remove_prefix(1);
  // On input shorter than five bytes substr returns what there is, and the comparison fails.
  return bytes.substr(0, 5) == "{\\rtf";
}

RtfDocument PlainTextDocument(std::string_view text) {
  RtfDocument doc;
  RtfParagraph paragraph;
  bool pending = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // A CR and LF pair is one line end; a lone CR or a lone LF counts as one too.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      doc.paragraphs.push_back(std::move(paragraph));
      paragraph = RtfParagraph{};
      pending = false;
      continue;
    }
    paragraph.append(platform::ansiToUnicode(static_cast<unsigned char>(c)), 0);
    pending = true;
  }
  // Only text after the last line end makes another paragraph: "a" with a line end gives one
  // paragraph, not two, and empty input gives none.
  if (pending) doc.paragraphs.push_back(std::move(paragraph));
  return doc;
}

namespace {

// Where characters go: into the document, nowhere, or to the colour table, where only the
// semicolon matters.
enum class Destination : std::uint8_t { text, skip, colorTable };

// What a brace group inherits and gives back at its end. Since the destination is part of it,
// groups nested in a skipped one are skipped too, and text resumes after the closing brace.
struct GroupState {
  RtfCharStyle style;
  RtfAlignment alignment = RtfAlignment::left;
  Destination destination = Destination::text;
  int unicodeSkip = 1;  // \ucN: characters that stand in for a \u character
};

// Destinations whose text is not part of the document.
bool isSkippedDestination(std::string_view word) {
  // Built once, at the first call. The views point at string literals, which live as long as the
  // program.
  static const std::unordered_set<std::string_view> skipped = {
      "fonttbl",   "stylesheet", "info",       "pict",        "header",      "headerl",     "headerr",
      "headerf",   "footer",     "footerl",    "footerr",     "footerf",     "footnote",    "object",
      "fldinst",   "themedata",  "colorschememapping",        "latentstyles", "datastore",  "xmlnstbl",
      "listtable", "listoverridetable",        "rsidtbl",     "generator",   "filetbl",     "revtbl",
      "pgdsctbl",  "author",     "operator",   "title",       "subject",     "keywords",    "comment",
      "doccomm",   "bkmkstart",  "bkmkend",    "nonshppict",  "shp",         "shpinst",     "template",
      "xe",        "tc",         "txe",        "private",     "userprops",   "mmathPr",     "listtext",
      "pntext",    "pntxta",     "pntxtb",     "atnid",       "atnauthor",   "annotation",  "blipuid",
      "wgrffmtfilter", "defchp", "defpap",     "passwordhash", "factoidname", "upr",
  };
  return skipped.count(word) != 0;
}

// A reader for one pass over one input: it only views the bytes, which must outlive it, and read()
// moves the document out at the end.
class RtfReader {
 public:
  explicit RtfReader(std::string_view bytes) : in_(bytes) {}

  RtfDocument read() {
    stack_.reserve(16);
    state_ = GroupState{};
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        // A copy is saved while state_ stays as it is, so the inner group starts with the outer
        // formatting.
        stack_.push_back(state_);
        groupStart_ = true;
        continue;
      }
      if (c == '}') {
        ++pos_;
        endGroup();
        continue;
      }
      if (c == '\\') {
        ++pos_;
        controlSequence();
        // Cleared only after the call, because a destination word or \* is recognised by being the
        // first thing in its group.
        groupStart_ = false;
        continue;
      }
      ++pos_;
      // They neither use up a pending fallback character nor end the start of a group.
      if (c == '\r' || c == '\n') continue;  // line ends of the file mean nothing
      groupStart_ = false;
      if (skipPending_ > 0) {
        --skipPending_;
        continue;
      }
      text(platform::ansiToUnicode(static_cast<unsigned char>(c)));
    }
    // Groups left open at the end mean the file was cut short or is unbalanced.
    if (!stack_.empty()) doc_.damaged = true;
    // Text after the last \par still becomes a paragraph, while a file ending in \par gets no
    // extra empty one.
    if (!paragraph_.text.empty()) finishParagraph();
    return std::move(doc_);
  }

 private:
  void endGroup() {
    // The last colour may lack its semicolon. Without a pending component there is nothing to
    // close, so no entry is added.
    if (state_.destination == Destination::colorTable && colorPending_) endColor();
    if (stack_.empty()) {
      // A closing brace without an opening one marks the document as damaged, but reading goes on.
      doc_.damaged = true;
      return;
    }
    state_ = stack_.back();
    stack_.pop_back();
    skipPending_ = 0;
  }

  // Starts just behind the backslash. In "\fs24 Hi" the word is "fs", the parameter 24, and the
  // blank is consumed, so the text starts at "Hi". A backslash at the very end of the input does
  // nothing.
  void controlSequence() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) {
      ++pos_;
      controlSymbol(c);
      return;
    }
    const std::size_t start = pos_;
    while (pos_ < in_.size() && ((in_[pos_] >= 'a' && in_[pos_] <= 'z') || (in_[pos_] >= 'A' && in_[pos_] <= 'Z')))
      ++pos_;
    const std::string_view word = in_.substr(start, pos_ - start);
    bool hasParam = false;
    long param = 0;
    const std::size_t numStart = pos_;
    if (pos_ < in_.size() && (in_[pos_] == '-' || (in_[pos_] >= '0' && in_[pos_] <= '9'))) {
      std::size_t end = pos_ + 1;
      while (end < in_.size() && in_[end] >= '0' && in_[end] <= '9' && end - numStart < 11) ++end;
      // At most 11 characters are read, enough for a sign and ten digits. A number that does not
      // fit a long leaves hasParam false, and its digits are still passed over below instead of
      // showing as text.
      const auto result = std::from_chars(in_.data() + numStart, in_.data() + end, param);
      if (result.ec == std::errc()) {
        hasParam = true;
        pos_ = end;
      } else if (in_[pos_] == '-') {
        ++pos_;  // a lone '-' is the delimiter
      }
      // Digits past the bound are the control word's business no more.
      while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') ++pos_;
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiting blank belongs to the word
    // Called only once pos_ is behind the delimiter, because \bin skips its data from there.
    controlWord(word, hasParam, param);
  }

  void controlSymbol(char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}':
        symbolText(static_cast<unsigned char>(c));
        return;
      // A byte as up to two hex digits: \'e9 gives 14 * 16 + 9 = 233, which is then mapped from
      // ANSI to Unicode. The whole escape counts as one fallback character; without a hex digit it
      // yields nothing.
      case '\'': {
        unsigned value = 0;
        int digits = 0;
        while (digits < 2 && pos_ < in_.size()) {
          const char h = in_[pos_];
          int v;
          if (h >= '0' && h <= '9') v = h - '0';
          else if (h >= 'a' && h <= 'f') v = h - 'a' + 10;
          else if (h >= 'A' && h <= 'F') v = h - 'A' + 10;
          else break;
          value = value * 16 + static_cast<unsigned>(v);
          ++digits;
          ++pos_;
        }
        if (digits == 0) return;
        if (skipPending_ > 0) {
          --skipPending_;
          return;
        }
        text(platform::ansiToUnicode(static_cast<unsigned char>(value)));
        return;
      }
      case '~': symbolText(0xA0); return;
      case '_': symbolText(0x2011); return;
      case '-': return;  // optional hyphen
      case '*':
        // "{\*\word ...}": a destination a reader may ignore when it does not
        // know it; this one knows none of them.
        if (groupStart_) state_.destination = Destination::skip;
        return;
      case '\r':
      case '\n':
        // A backslash before a line end works like \par. With CR and LF, the CR breaks the
        // paragraph and read() ignores the LF, so there is one break.
        paragraphBreak();
        return;
      case '\t': symbolText('\t'); return;
      default: return;
    }
  }

  // For characters written as control words or symbols; read() checks the fallback count only for
  // plain characters, so it is checked here as well.
  void symbolText(char32_t c) {
    if (skipPending_ > 0) {
      --skipPending_;
      return;
    }
    text(c);
  }

  void controlWord(std::string_view w, bool hasParam, long param) {
    // The order of these first checks matters: inside the colour table only its own words apply,
    // and skipped groups are left further down, after \bin.
    if (state_.destination == Destination::colorTable) {
      colorWord(w, param);
      return;
    }
    if (groupStart_ && isSkippedDestination(w)) {
      state_.destination = Destination::skip;
      return;
    }
    if (w == "colortbl") {
      state_.destination = Destination::colorTable;
      // A further colour table replaces the earlier one; colours already taken into styles stay,
      // since styles hold the value and not the index.
      colors_.clear();
      colorPending_ = false;
      return;
    }
    if (w == "bin") {
      // Binary data of the given length follows; it is never text.
      if (hasParam && param > 0) pos_ = std::min(in_.size(), pos_ + static_cast<std::size_t>(param));
      return;
    }
    if (state_.destination == Destination::skip) return;
    RtfCharStyle& st = state_.style;
    // A switch such as \b is on without a parameter or with a nonzero one; \b0 turns it off.
    const bool on = !hasParam || param != 0;
    if (w == "par" || w == "sect" || w == "page") {
      paragraphBreak();
    } else if (w == "line") {
      symbolText('\n');
    } else if (w == "tab") {
      symbolText('\t');
    } else if (w == "cell") {
      // A table row becomes one paragraph whose cells are separated by tabs.
      symbolText('\t');
    } else if (w == "row") {
      paragraphBreak();
    } else if (w == "b") {
      st.bold = on;
    } else if (w == "i") {
      st.italic = on;
    } else if (w == "ul") {
      st.underline = on;
    } else if (w == "ulnone") {
      st.underline = false;
    } else if (w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" || w == "ulwave") {
      st.underline = on;
    } else if (w == "fs") {
      // Sizes are in half points, so \fs24 is 12 pt. A missing or out-of-range size becomes 0, for
      // which spanStyle writes no size.
      st.halfPoints = hasParam && param > 0 && param <= 3276 ? static_cast<int>(param) : 0;
    } else if (w == "cf") {
      // Index 0, a missing index or one beyond the table removes the colour; an entry without
      // components does the same by being empty.
      if (hasParam && param > 0 && static_cast<std::size_t>(param) < colors_.size())
        st.color = colors_[static_cast<std::size_t>(param)];
      else
        st.color.reset();
    } else if (w == "plain") {
      // Resets the character style only; alignment belongs to \pard.
      st = RtfCharStyle{};
    } else if (w == "pard") {
      state_.alignment = RtfAlignment::left;
    } else if (w == "ql") {
      state_.alignment = RtfAlignment::left;
    } else if (w == "qc") {
      state_.alignment = RtfAlignment::center;
    } else if (w == "qr") {
      state_.alignment = RtfAlignment::right;
    } else if (w == "qj") {
      state_.alignment = RtfAlignment::justify;
    } else if (w == "uc") {
      if (hasParam && param >= 0 && param < 16) state_.unicodeSkip = static_cast<int>(param);
    } else if (w == "u") {
      if (!hasParam) return;
      long v = param;
      // The parameter is a signed 16-bit number, so codes above 32767 are written as negative:
      // -10179 stands for 55357 (0xD83D).
      if (v < 0) v += 65536;
      unicodeChar(static_cast<char32_t>(v));
      // Set after the character is handled, and replaces rather than adds to an earlier count.
      skipPending_ = state_.unicodeSkip;
    } else if (w == "emdash") {
      symbolText(0x2014);
    } else if (w == "endash") {
      symbolText(0x2013);
    } else if (w == "bullet") {
      symbolText(0x2022);
    } else if (w == "lquote") {
      symbolText(0x2018);
    } else if (w == "rquote") {
      symbolText(0x2019);
    } else if (w == "ldblquote") {
      symbolText(0x201C);
    } else if (w == "rdblquote") {
      symbolText(0x201D);
    } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
      symbolText(' ');
    }
    // Every other word changes nothing that is shown.
  }

  void unicodeChar(char32_t c) {
    if (state_.destination != Destination::text) return;
    if (c >= 0xD800 && c <= 0xDBFF) {
      highSurrogate_ = c;
      return;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) {
      if (highSurrogate_ == 0) return;
      c = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (c - 0xDC00);
    }
    highSurrogate_ = 0;
    append(c);
  }

  void colorWord(std::string_view w, long param) {
    const auto component = [&](int shift) {
      // Clamped to 0 to 255 so that a component cannot spill into its neighbours. The result is
      // 0xRRGGBB.
      const auto v = static_cast<std::uint32_t>(param < 0 ? 0 : (param > 255 ? 255 : param));
      color_ = (color_ & ~(0xFFu << shift)) | (v << shift);
      colorPending_ = true;
    };
    if (w == "red") component(16);
    else if (w == "green") component(8);
    else if (w == "blue") component(0);
  }

  void endColor() {
    // An entry without components is kept as empty, which keeps the numbering right: in
    // "\colortbl;\red255;" entry 0 is empty and \cf1 is 0xFF0000.
    colors_.push_back(colorPending_ ? std::optional<std::uint32_t>(color_) : std::nullopt);
    color_ = 0;
    colorPending_ = false;
  }

  void text(char32_t c) {
    if (state_.destination == Destination::colorTable) {
      if (c == ';') endColor();
      return;
    }
    if (state_.destination != Destination::text) return;
    // An ordinary character after a high surrogate ends the wait for its other half.
    highSurrogate_ = 0;
    append(c);
  }

  void append(char32_t c) {
    // Paragraph properties in force at its end apply to the whole paragraph.
    paragraph_.alignment = state_.alignment;
    // Looks the style up only when it differs from that of the last character added. The
    // remembered index stays valid because styles are only ever appended.
    if (!(state_.style == cachedStyle_)) {
      cachedStyle_ = state_.style;
      cachedIndex_ = doc_.styleIndex(state_.style);
    }
    paragraph_.append(c, cachedIndex_);
  }

  void paragraphBreak() {
    // Breaks inside skipped groups make no paragraphs.
    if (state_.destination != Destination::text) return;
    paragraph_.alignment = state_.alignment;
    finishParagraph();
  }

  void finishParagraph() {
    doc_.paragraphs.push_back(std::move(paragraph_));
    // A moved-from paragraph has no guaranteed content, so it is replaced by a fresh one.
    paragraph_ = RtfParagraph{};
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  RtfDocument doc_;
  RtfParagraph paragraph_;
  GroupState state_;
  std::vector<GroupState> stack_;
  bool groupStart_ = false;
  int skipPending_ = 0;
  char32_t highSurrogate_ = 0;
  // Indexed by the number in \cf; an empty entry means no colour of its own.
  std::vector<std::optional<std::uint32_t>> colors_;
  std::uint32_t color_ = 0;
  bool colorPending_ = false;
  RtfCharStyle cachedStyle_;
  std::uint16_t cachedIndex_ = 0;
};

// Writes ASCII only: characters from 0xA0 up become numeric references, so the page does not
// depend on an encoding.
void appendEscaped(std::string& out, char32_t c) {
  switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\n': out += "<br>"; return;
    default: break;
  }
  if (c >= 0x20 && c < 0x7F) {
    out.push_back(static_cast<char>(c));
    return;
  }
  if (c == '\t' || (c >= 0xA0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF))) {
    out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
    return;
  }
  // Control characters and the C1 set show as nothing.
}

void appendColor(std::string& out, std::uint32_t rgb) {
  static const char* hex = "0123456789abcdef";
  out += "color:#";
  // Six hex digits from the highest down: 0xFF8000 gives "ff8000".
  for (int shift = 20; shift >= 0; shift -= 4) out.push_back(hex[(rgb >> shift) & 15]);
  out += ';';
}

std::string spanStyle(const RtfCharStyle& s) {
  std::string css;
  if (s.bold) css += "font-weight:bold;";
  if (s.italic) css += "font-style:italic;";
  if (s.underline) css += "text-decoration:underline;";
  if (s.halfPoints > 0) {
    css += "font-size:" + std::to_string(s.halfPoints / 2);
    // An odd count of half points ends in a half: 23 gives 11.5pt.
    if (s.halfPoints % 2) css += ".5";
    css += "pt;";
  }
  if (s.color) appendColor(css, *s.color);
  return css;
}

const char* alignmentName(RtfAlignment a) {
  switch (a) {
    case RtfAlignment::center: return "center";
    case RtfAlignment::right: return "right";
    case RtfAlignment::justify: return "justify";
    case RtfAlignment::left: break;
  }
  return "left";
}

}  // namespace

RtfDocument ParseRtf(std::string_view bytes) {
  // Input without the RTF opening is taken as plain text, where braces are ordinary characters.
  if (!LooksLikeRtf(bytes)) return PlainTextDocument(bytes);
  return RtfReader(bytes).read();
}

std::string ParagraphAnsiText(const RtfParagraph& paragraph) {
  std::string out;
  out.reserve(paragraph.text.size());
  for (const char32_t c : paragraph.text) {
    const auto b = platform::unicodeToAnsi(c);
    // One byte per character, so positions match those in the paragraph; a character without an
    // ANSI form becomes a question mark.
    out.push_back(b ? static_cast<char>(*b) : '?');
  }
  return out;
}

std::string RtfDocumentToHtml(const RtfDocument& document) {
  std::string out = "<html><body>";
  for (const RtfParagraph& p : document.paragraphs) {
    // The pre-wrap setting keeps runs of blanks and the tabs between table cells, which HTML would
    // otherwise collapse.
    out += "<p style=\"margin:0;white-space:pre-wrap;";
    if (p.alignment != RtfAlignment::left) {
      out += "text-align:";
      out += alignmentName(p.alignment);
      out += ';';
    }
    out += "\">";
    // Gives an empty paragraph the height of a line.
    if (p.text.empty()) out += "&nbsp;";
    std::size_t i = 0;
    while (i < p.text.size()) {
      // Relies on styles holding one index for each character of text.
      const std::uint16_t style = p.styles[i];
      std::size_t end = i;
      while (end < p.text.size() && p.styles[end] == style) ++end;
      // An index outside the style table is written without a span instead of being looked up.
      const std::string css = style < document.styles.size() ? spanStyle(document.styles[style]) : std::string();
      if (!css.empty()) out += "<span style=\"" + css + "\">";
      for (std::size_t k = i; k < end; ++k) appendEscaped(out, p.text[k]);
      if (!css.empty()) out += "</span>";
      i = end;
    }
    out += "</p>";
  }
  out += "</body></html>";
  return out;
}

}  // namespace shell
