/*
 * Looks up items in bar-separated lists by plain text search.
 */
#include "claims/header/header_rules.h"

namespace claims::header {

// The bars on both sides force a whole match: "12" is not found in "|123|".
bool InBarList(std::string_view list, std::string_view item) {
  const std::string needle = "|" + std::string(item) + "|";
  return list.find(needle) != std::string_view::npos;
}

// "123456" matches "|12345|", but "12345" does not match "|123456|".
bool PayerIdListed(std::string_view list, std::string_view id) {
  return InBarList(list, id) || (id.size() > 5 && InBarList(list, id.substr(0, 5)));
}

}  // namespace claims::header
