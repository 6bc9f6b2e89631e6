/*
 * Builds fixed-width text from free text, dates, ZIP codes and phone numbers, and tests a value
 * against bar-separated lists. The functions share no state and can be called in any order.
 * SplitMemoIntoFields draws on several of the others: MemoWithCrLf brings the line ends to one
 * form, the loop splits on them, KeepPrintableText cleans each line, and padTo lays the lines out.
 * padTo also does the filling for the text, ZIP and phone routines.
 */
#include "common/flatfile/text_fields.h"

#include <array>

#include "common/text_util.h"

namespace common::flatfile {

namespace {

constexpr std::string_view kCrLf = "\r\n";

bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only lengthens: a longer text comes back whole, so a caller that needs an exact width cuts
// first.
std::string padTo(std::string text, std::size_t width, char fill) {
  if (text.size() < width) text.append(width - text.size(), fill);
  return text;
}

}  // namespace

std::string MemoWithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += kCrLf;
      // Takes the LF of a pair together with its CR, so that the pair gives one line end and not
      // two.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string PadOrCutText(std::string_view text, int width) {
  if (width <= 0) return {};
  const auto w = static_cast<std::size_t>(width);
  return padTo(std::string(text.substr(0, w)), w, ' ');
}

std::string KeepPrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u <= 126) out += c;
  }
  return Trim(out);
}

std::string JoinMemoLines(std::string_view text) {
  const std::string_view trimmed = TrimRightView(text);
  std::string out;
  out.reserve(trimmed.size());
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    if (trimmed.substr(i, 2) == kCrLf) {
      out += ' ';
      ++i;
    } else {
      // The cast keeps bytes above 127 as they are; where char is signed they would count as
      // negative and turn into blanks.
      out += static_cast<unsigned char>(trimmed[i]) < 32 ? ' ' : trimmed[i];
    }
  }
  return std::string(TrimRightView(out));
}

std::string SplitMemoIntoFields(std::string_view text, int w1, int w2, int w3, int w4, int w5, int w6,
                                int w7, int w8) {
  const std::array<int, 8> widths{w1, w2, w3, w4, w5, w6, w7, w8};
  std::array<std::string, 8> lines;
  std::string overflow;
  // A line ends in CR LF, as the memos store it, or in LF or CR alone, as
  // rows saved earlier hold it.
  std::string rest = MemoWithCrLf(text);
  bool more = true;  // text is left to split
  for (std::size_t k = 0; k < 8 && more; ++k) {
    const std::size_t pos = rest.find(kCrLf);
    if (pos == std::string::npos) {
      lines[k] = rest;
      more = false;
      break;
    }
    lines[k] = rest.substr(0, pos);
    // Trimming also takes line ends at the front, so an empty line between two others uses no
    // field. Nothing is trimmed before the first split, so a memo that begins with a line end
    // leaves field one empty.
    rest = Trim(std::string_view(rest).substr(pos + 2));
    if (k == 7) {
      // Everything after the eighth line is one overflow text.
      std::string_view tail = rest;
      while (true) {
        const std::size_t next = tail.find(kCrLf);
        if (!overflow.empty()) overflow += ' ';
        overflow += TrimView(tail.substr(0, next));
        if (next == std::string_view::npos) break;
        tail = tail.substr(next + 2);
      }
    }
  }
  // Comes before the lengths are measured, since dropped characters and outer blanks do not count
  // against a width.
  for (auto& line : lines) line = KeepPrintableText(line);
  overflow = KeepPrintableText(overflow);

  bool fits = overflow.empty();
  int total = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    total += widths[k] > 0 ? widths[k] : 0;
    // Each line is held to its own width; room left in another field does not help.
    if (static_cast<int>(lines[k].size()) > widths[k]) fits = false;
  }
  std::string out;
  if (fits) {
    // Field one is filled even when empty, but an empty later line adds nothing, so the result can
    // be shorter than the total: "AB" alone at widths 2 and 2 stays "AB".
    out = padTo(lines[0], static_cast<std::size_t>(widths[0] > 0 ? widths[0] : 0), ' ');
    for (std::size_t k = 1; k < 8; ++k)
      if (!lines[k].empty()) out += padTo(lines[k], static_cast<std::size_t>(widths[k]), ' ');
  } else {
    out = lines[0];
    for (std::size_t k = 1; k < 8; ++k)
      if (!lines[k].empty()) out += ' ' + lines[k];
    if (!overflow.empty()) out += ' ' + overflow;
  }
  if (out.size() > static_cast<std::size_t>(total)) out.resize(static_cast<std::size_t>(total));
  return out;
}

bool IsUpinPattern(std::string_view text) {
  if (text.size() != 6) return false;
  for (std::size_t letters = 1; letters <= 3; ++letters) {
    bool ok = true;
    for (std::size_t i = 0; i < 6 && ok; ++i) ok = i < letters ? isLetter(text[i]) : isDigit(text[i]);
    if (ok) return true;
  }
  return false;
}

std::string FormatDateOrBlank(std::string_view date, int width) {
  const auto w = static_cast<std::size_t>(width > 0 ? width : 0);
  std::string text(TrimView(date));
  // A text already of the width is taken without a look at its characters; otherwise only eight
  // characters count as a date, and anything else becomes blanks.
  if (text.size() != w) {
    if (text.size() != 8) text = std::string(8, ' ');
    if (width == 6) text = text.substr(2, 6);
  }
  if (text == "00000000" || text == "000000" || text == "18991230" || text == "991230") return std::string(w, ' ');
  return text;
}

std::string FormatNineDigitZip(std::string_view zip, bool zeroFill) {
  std::string text(TrimRightView(zip));
  if (text == "00000" || text == "000000000") text.clear();
  if (text.size() >= 9) return text;
  // Zeros go only to an empty or five-character ZIP: "1234" gets blanks even with zeroFill.
  const bool zeros = zeroFill && (text.empty() || text.size() == 5);
  return padTo(std::move(text), 9, zeros ? '0' : ' ');
}

std::string ZeroFillPhoneNumber(std::string_view phone) {
  const std::string_view text = TrimRightView(phone);
  if (TrimView(text).empty()) return std::string(10, ' ');
  return padTo(std::string(text), 10, '0');
}

bool IsValueInList(std::string_view value, std::initializer_list<std::string_view> lists) {
  if (value.empty()) return false;
  // A value without a bar is in the joined text exactly when it is one of
  // its members; the record writers ask this many times a line.
  if (value.find('|') == std::string_view::npos) {
    for (std::string_view list : lists) {
      while (true) {
        const std::size_t bar = list.find('|');
        if (list.substr(0, bar) == value) return true;
        if (bar == std::string_view::npos) break;
        list.remove_prefix(bar + 1);
      }
    }
    return false;
  }
  // A value with a bar can span neighbouring members, even across two lists: "00640|88848" is
  // found in "|00430|00640|88848|".
  std::string joined = "|";
  bool first = true;
  for (std::string_view list : lists) {
    if (!first) joined += '|';
    joined += list;
    first = false;
  }
  joined += '|';
  std::string needle = "|";
  needle += value;
  needle += '|';
  return joined.find(needle) != std::string::npos;
}

}  // namespace common::flatfile
