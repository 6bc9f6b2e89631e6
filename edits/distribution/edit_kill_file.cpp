/*
 * Splits one line of a kill file into up to five fields and checks their form. A single scan
 * accepts several notations because each field has its own set of delimiters. The result is an
 * error text, empty when the line is good, and info is reset at the start of each call.
 */
#include "edits/distribution/edit_kill_file.h"

#include "common/text_util.h"

namespace edits {
namespace {

// Each field ends at the first of its delimiters; FILE also at "->".
constexpr std::string_view kEnds[5] = {" :|;", " :[", " ]|;", " |;", " |;"};

// Lower case is refused, which suits the caller because it has already upper-cased the line.
bool PlainTableName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (char ch : name) {
    const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string ParseEditKillLine(std::string_view line, TEditKillInfo& info) {
  info = TEditKillInfo();
  const std::string text = common::UpperCase(common::TrimView(line));
  std::string* fields[5] = {&info.File, &info.Field, &info.Name, &info.Scope, &info.Level};
  std::size_t at = 0;
  for (int f = 0; f < 5 && at < text.size(); ++f) {
    // In "BCLINES->L_HCPCS[MYRULE] F 9" FILE ends at "->", FIELD at "[" and NAME at "]"; the skip
    // loop then passes "]" and the blank, leaving F and 9 for the last two.
    std::size_t end = at;
    while (end < text.size() && kEnds[f].find(text[end]) == std::string_view::npos &&
           !(f == 0 && text.compare(end, 2, "->") == 0))
      ++end;
    *fields[f] = text.substr(at, end - at);
    // Blanks around the delimiter, the delimiter itself and delimiters of
    // the next field that follow at once.
    const std::string_view next = f + 1 < 5 ? kEnds[f + 1] : std::string_view();
    at = end;
    while (at < text.size()) {
      if (f == 0 && text.compare(at, 2, "->") == 0) {
        at += 2;
      } else if (kEnds[f].find(text[at]) != std::string_view::npos || next.find(text[at]) != std::string_view::npos) {
        ++at;
      } else {
        break;
      }
    }
  }
  if (info.File.empty() || info.Field.empty() || info.Name.empty()) return "Required Edit Field FILE, FIELD Or NAME Is Missing";
  if (!info.Scope.empty() && info.Scope != "F" && info.Scope != "A") return "Invalid Edit SCOPE Value: " + info.Scope;
  if (!info.Level.empty() && info.Level != "9" && info.Level != "5" && info.Level != "3")
    return "Invalid Edit LEVEL Value: " + info.Level;
  if (!PlainTableName(info.File)) return "Invalid Edit FILE Value: " + info.File;
  return {};
}

}  // namespace edits
