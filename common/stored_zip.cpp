/*
 * Reduces zip codes to bare digits for storing and puts the dash back for showing.
 */
#include "common/stored_zip.h"

namespace common {

std::string StoredZipValue(std::string_view stored) {
  const std::size_t first = stored.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::string_view text = stored.substr(first, stored.find_last_not_of(' ') - first + 1);
  // Text with any other character, such as a letter, is only trimmed.
  if (text.find_first_not_of("0123456789- ") != std::string_view::npos) return std::string(text);
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

std::string ShownZipValue(std::string_view stored) {
  std::string value = StoredZipValue(stored);
  // 123456789 becomes 12345-6789; other lengths stay as they are.
  if (value.size() == 9 && value.find_first_not_of("0123456789") == std::string::npos) value.insert(5, 1, '-');
  return value;
}

}  // namespace common
