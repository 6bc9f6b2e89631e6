// What a provider pick returns: a number (record number, record sequence or
// association sequence) or a text (provider ID, group label).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace reference::parties::providers {

// ReturnKind 0-2: the number; 3 (and 4 for professional rows): the text.
using ProviderPickResult = std::variant<std::int32_t, std::string>;

inline std::int32_t PickedNumber(const ProviderPickResult& result) {
  const auto* number = std::get_if<std::int32_t>(&result);
  return number ? *number : -1;
}
inline std::string PickedText(const ProviderPickResult& result) {
  const auto* text = std::get_if<std::string>(&result);
  return text ? *text : std::string();
}

}  // namespace reference::parties::providers
