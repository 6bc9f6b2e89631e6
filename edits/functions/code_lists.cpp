/*
 * Compares texts without regard to ASCII letter case and reads a number only when the entire text
 * is used up; the range items of CodeList match heads and spans with both.
 */
#include "edits/functions/code_lists.h"

#include <charconv>

#include "common/text_util.h"

namespace edits {
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (common::upperAscii(a[i]) != common::upperAscii(b[i])) return false;
  return true;
}

bool ReadDigits(std::string_view digits, long long& value) {
  if (digits.empty()) return false;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return ec == std::errc() && end == digits.data() + digits.size();
}

}  // namespace edits
