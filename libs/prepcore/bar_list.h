// Whether a value is a member of a "|" list, as IsValueInList answers it
// for one list. The record writers ask this many times a line, mostly of a
// five-character code in a list of codes: each member is compared where it
// starts, without splitting the list.
#pragma once

#include <cstring>
#include <string_view>

#include "common/flatfile/text_fields.h"

namespace prepcore {

inline bool IsInBarList(std::string_view value, std::string_view list) {
  if (value.empty()) return false;
  // A value with a bar matches across members: the general rule decides.
  if (value.find('|') != std::string_view::npos) return common::flatfile::IsValueInList(value, {list});
  const std::size_t n = value.size();
  const char* at = list.data();
  const char* const end = at + list.size();
  while (true) {
    const auto left = static_cast<std::size_t>(end - at);
    if (left >= n && std::memcmp(at, value.data(), n) == 0 && (left == n || at[n] == '|')) return true;
    const void* bar = std::memchr(at, '|', left);
    if (bar == nullptr) return false;
    at = static_cast<const char*>(bar) + 1;
  }
}

}  // namespace prepcore
