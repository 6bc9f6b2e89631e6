// The provider selection list TfrmProviderSelect and its two entry
// routines. A pick returns a number (record number, record sequence or
// association sequence) or a text (provider ID, group label), as the
// options' ReturnKind asks; Cancel, and Close in review mode, return -1 or
// an empty text.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "reference/parties/lookups/party_records.h"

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

// The institutional list over BCPROV.
ProviderPickResult PickProviderUB92(const TProviderSelectionOptions& options);
// The professional list over BSPROV, with its filters and review mode.
ProviderPickResult PickProvider1500(const TProvider1500SelectionOptions& options);

}  // namespace reference::parties::providers
