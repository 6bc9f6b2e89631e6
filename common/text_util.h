// Small text rules shared by the control-file and rule-string readers, with
// the original run time's meaning: Trim drops every character up to ' '
// (control characters included) at both ends; upper case is ASCII only.
#pragma once

#include <string>
#include <string_view>

namespace common {

inline bool isTrimmedAway(char c) { return static_cast<unsigned char>(c) <= ' '; }

inline std::string_view TrimView(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isTrimmedAway(text[begin])) ++begin;
  while (end > begin && isTrimmedAway(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

inline std::string_view TrimRightView(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && isTrimmedAway(text[end - 1])) --end;
  return text.substr(0, end);
}

inline std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

// Trimmed, then cut on the right to at most width characters; never padded.
inline std::string TrimAndCutText(std::string_view text, std::size_t width) {
  const std::string_view t = TrimView(text);
  return std::string(t.substr(0, width));
}

inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperAscii(c);
  return out;
}

// <0, 0, >0 comparing ASCII letters without regard to case, other bytes by value.
inline int CompareTextAscii(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(upperAscii(a[i]));
    const auto y = static_cast<unsigned char>(upperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Calls f(line) for every line of text; lines end in LF or CR LF, the line
// end is not part of the line, and a last line without one still counts.
template <class F>
void ForEachLine(std::string_view text, F f) {
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
  }
}

// The same lines one at a time, counted (the first line read is number 1).
class TextLineReader {
 public:
  explicit TextLineReader(std::string_view text) : rest_(text) {}
  bool Next(std::string_view& line) {
    if (rest_.empty()) return false;
    const std::size_t eol = rest_.find('\n');
    line = rest_.substr(0, eol);
    rest_ = eol == std::string_view::npos ? std::string_view{} : rest_.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number_;
    return true;
  }
  int Number() const { return number_; }

 private:
  std::string_view rest_;
  int number_ = 0;
};

}  // namespace common
