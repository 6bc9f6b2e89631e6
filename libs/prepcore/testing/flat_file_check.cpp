/*
 * Cuts a flat file into records and reads their fields as text, counts or amounts. A missing line
 * end goes into the check's errors, a bad count comes back as -1 and a bad amount as NAN, so
 * callers must test for these.
 */
#include "libs/prepcore/testing/flat_file_check.h"

#include <cmath>

namespace prepcore::testing {

void ForEachFlatRecord(std::string_view file, FileCheck& check, const std::function<void(const std::string&)>& record) {
  std::size_t start = 0;
  while (start < file.size()) {
    const std::size_t end = file.find("\r\n", start);
    // The tail without a line end is reported but not passed on; the records before it already
    // were.
    if (end == std::string_view::npos) {
      check.errors.push_back("the file does not end with CR LF");
      return;
    }
    record(std::string(file.substr(start, end - start)));
    start = end + 2;
  }
}

long ParseFlatCount(std::string_view text) {
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string FlatField(std::string_view record, int position, int length) {
  const auto start = static_cast<std::size_t>(position - 1);
  // substr throws for a start past the end, so that case is answered with an empty text first.
  return start < record.size() ? std::string(record.substr(start, static_cast<std::size_t>(length))) : std::string();
}

double ParseFlatAmount(std::string_view text) {
  static constexpr std::string_view kNegative = "}JKLMNOPQR";
  static constexpr std::string_view kPositive = "{ABCDEFGHI";
  if (text.empty()) return 0;
  std::string digits(text);
  bool negative = false;
  if (digits.front() == '-') {
    negative = true;
    digits.erase(0, 1);
  }
  // The index in the table is the digit: "12}" becomes 120 and gives -1.20, "12C" becomes 123 and
  // gives 1.23.
  if (const auto at = kNegative.find(digits.back()); at != std::string_view::npos) {
    negative = true;
    digits.back() = static_cast<char>('0' + at);
  } else if (const auto plus = kPositive.find(digits.back()); plus != std::string_view::npos) {
    digits.back() = static_cast<char>('0' + plus);
  }
  const long value = ParseFlatCount(digits);
  if (value < 0) return NAN;
  return (negative ? -1.0 : 1.0) * static_cast<double>(value) / 100.0;
}

}  // namespace prepcore::testing
