#include "claims/header/header_rules.h"

#include "common/text_util.h"

namespace claims::header {

bool InBarList(std::string_view list, std::string_view item) {
  const std::string needle = "|" + std::string(item) + "|";
  return list.find(needle) != std::string_view::npos;
}

bool PayerIdListed(std::string_view list, std::string_view id) {
  return InBarList(list, id) || (id.size() > 5 && InBarList(list, id.substr(0, 5)));
}

std::string BluesTruncated(std::string_view lob, std::string_view family, bool inhibit) {
  std::string code = common::Trim(lob);
  if (!inhibit && code.size() == 3 && code.compare(0, family.size(), family) == 0) code = std::string(family);
  return code;
}

}  // namespace claims::header
