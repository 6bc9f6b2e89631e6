/*
 * Runs one control's check and reads the texts the validation passes depend on. A check gathers
 * its local findings first, hands them to the rule run, then gives the result to the sink and last
 * to the save run. The remaining functions keep no state: they read control values, numbered
 * control names and the parts of a linked field.
 */
#include "claims/save/control_check.h"

#include <cctype>
#include <cstdlib>

#include "platform/delphi/date_time.h"

namespace claims::save {

std::uint8_t CheckControl(const ControlCheck& c, SaveRun& run, Lent<void(const SaveEntry&)> sink) {
  std::string messages, fatalList;
  const int count = c.localChecks ? c.localChecks(messages, fatalList) : 0;
  std::uint8_t result;
  // Rules found beforehand win over the lookup by alias and field; of the two lookups, just the
  // record-level one takes onceOnly.
  if (c.rules)
    result = edits::RunGroupEdits(*c.rules, c.record, c.header, count, messages, fatalList, c.onceOnly);
  else if (c.fieldLevel)
    result = edits::RunFieldEdits(c.record, c.header, c.fileAlias, c.fieldName, count, messages, fatalList);
  else
    result = edits::RunRecordEdits(c.record, c.header, c.fileAlias, c.fieldName, count, messages, fatalList,
                                   c.onceOnly);
  if (sink) {
    // The entry's texts are views into this call's own strings, so a sink that keeps them has to
    // copy them.
    SaveEntry e;
    e.control = c.control;
    e.position = c.position;
    e.linkedName = c.linkedName;
    e.result = result;
    e.fieldLevel = c.fieldLevel;
    e.onceOnly = c.onceOnly;
    e.messages = messages;
    e.fatalList = fatalList;
    e.rowA = c.rowA;
    e.rowB = c.rowB;
    e.rowC = c.rowC;
    sink(e);
  }
  run.Note(result, messages);
  return result;
}

std::string Trim(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && text[a] == ' ') ++a;
  while (b > a && text[b - 1] == ' ') --b;
  return std::string(text.substr(a, b - a));
}

bool IsControlEmpty(framework::ControlClass cls, std::string_view text) {
  using framework::ControlClass;
  switch (cls) {
    case ControlClass::Edit:
    case ControlClass::PhoneEdit:
      return Trim(text).empty();
    case ControlClass::NumEdit: {
      const std::string t = Trim(text);
      if (t.empty()) return true;
      std::string digits;
      for (char ch : t)
        if (ch != ',' && ch != '$') digits += ch;
      char* end = nullptr;
      const double v = std::strtod(digits.c_str(), &end);
      // Text that starts with no number, such as "abc", is not empty, while "$0.00" is, because it
      // reads as 0.
      return end != digits.c_str() && v == 0;
    }
    case ControlClass::DateEdit:
      return ControlDate(text) == 0;
    default:
      return true;
  }
}

double ControlDate(std::string_view text) {
  const std::string t = Trim(text);
  int part[3] = {0, 0, 0};
  int n = 0, digits = 0;
  for (char ch : t) {
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      if (n > 2) return 0;
      part[n] = part[n] * 10 + (ch - '0');
      ++digits;
    } else if (ch == '/' && digits > 0 && n < 2) {
      ++n;
      digits = 0;
    } else {
      return 0;
    }
  }
  // Two slashes and digits after the last one are needed: "3/7/2024" gives the parts 3, 7 and
  // 2024, while "3/7" and "3/7/" give 0.
  if (n != 2 || digits == 0) return 0;
  const auto date = platform::delphi::TryEncodeDate(part[2], part[0], part[1]);
  return date ? *date : 0;
}

double ControlNumber(std::string_view text) {
  std::string digits;
  bool negative = false;
  for (char ch : text) {
    // A parenthesis or minus anywhere makes the amount negative, and commas and $ are dropped:
    // "(1,234.50)" gives -1234.5.
    if (ch == '(' || ch == '-') negative = true;
    if ((ch >= '0' && ch <= '9') || ch == '.') digits += ch;
  }
  const double v = digits.empty() ? 0 : std::strtod(digits.c_str(), nullptr);
  return negative ? -v : v;
}

bool NumberedName(std::string_view name, std::string_view stem, int low, int high) {
  // The bare stem is refused: with stem "PayerID" and range 1 to 3, "PayerID2" matches but
  // "PayerID" and "PayerID4" do not.
  if (name.size() <= stem.size() || name.substr(0, stem.size()) != stem) return false;
  int n = 0;
  for (char ch : name.substr(stem.size())) {
    if (ch < '0' || ch > '9') return false;
    n = n * 10 + (ch - '0');
  }
  return n >= low && n <= high;
}

std::string LinkedPrefix(std::string_view linkedField) {
  const std::size_t cut = linkedField.find('_');
  // Without an underscore the prefix is empty, not the whole text.
  std::string prefix(linkedField.substr(0, cut == std::string_view::npos ? 0 : cut));
  for (char& ch : prefix) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return prefix;
}

int LinkedRowNumber(std::string_view linkedField) {
  const std::size_t open = linkedField.find('(');
  if (open == std::string_view::npos) return 0;
  int n = 0;
  // Reading stops at the first non-digit, so "(2,1)" gives 2 and "(A)" gives 0.
  for (std::size_t i = open + 1; i < linkedField.size() && std::isdigit(static_cast<unsigned char>(linkedField[i]));
       ++i)
    n = n * 10 + (linkedField[i] - '0');
  return n;
}

std::string LinkedFieldName(std::string_view linkedField) {
  const std::size_t cut = linkedField.find_first_of("(,");
  return Trim(linkedField.substr(0, cut));
}

}  // namespace claims::save
