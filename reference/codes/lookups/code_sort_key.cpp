/*
 * Pads codes with blanks so that plain text order follows the numbers in them.
 */
#include "reference/codes/lookups/code_sort_key.h"

#include "common/text_util.h"

namespace reference::codes {

std::string CodeSortKey(std::string_view code, int width) {
  const std::string_view c = common::TrimView(code);
  const std::size_t digit = c.find_first_of("0123456789");
  // Comparing as int keeps the unsigned subtraction from wrapping for a code wider than the key;
  // "A10" at width 10 gets 7 blanks.
  const std::size_t blanks = static_cast<int>(c.size()) < width ? static_cast<std::size_t>(width) - c.size() : 0;
  if (digit == std::string_view::npos) return std::string(c) + std::string(blanks, ' ');
  return std::string(c.substr(0, digit)) + std::string(blanks, ' ') + std::string(c.substr(digit));
}

std::string StoredServiceTypeCode(std::string_view code) {
  const std::string_view c = common::TrimView(code);
  return c.size() == 1 ? " " + std::string(c) : std::string(c);
}

}  // namespace reference::codes
