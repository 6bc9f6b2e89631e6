// The order of the hub's professional provider list: the six sorts, the
// typed ID and name ranges and the caller's selection options turned into
// an index tag, a key range, a start key and the residual record filter.
// Name and ID sorts go through the selection list's rule, so both lists
// pick the same compound tag for the same options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "reference/parties/providers/provider_list_order.h"

namespace reference::parties::hub {

// The sort radio buttons in their index order.
enum class Provider1500Sort { LOB = 0, Type = 1, Name = 2, ID = 3, GroupLabel = 4, Tag = 5 };

// What the filter edits typed: an ID range (15) and a name range (60); an
// empty optional when that filter is not chosen.
struct Provider1500TypedRanges {
  std::optional<providers::ProviderKeyRange> ID, Name;
};

// Tag, key range (both bounds empty: none), start key (SeekKey) and filter.
using Provider1500Order = providers::ProviderListOrder;

// The caller's options (RoleBill, ProviderType, LOB, PayerID, GroupNumber,
// FilterExpression) and StartText, ordered by sort. LOB, Type, Group Label
// and Tag take no range and start at StartText; the name and ID sorts pick
// the compound tag that covers the most options, prefix the typed range and
// the start text with them, and leave the rest to the filter (GroupNumber
// unpadded there, padded to 15 in a key).
Provider1500Order BuildProvider1500Order(Provider1500Sort sort, const providers::ProviderListFilters& options,
                                         const std::string& startText, const Provider1500TypedRanges& typed = {});

// Above this many records in the data file (deleted ones included) the
// selection dialog offers only the ID and name orders.
inline constexpr std::int32_t kLargeProviderTableRecords = 500;
inline bool IsLargeProviderTable(std::int32_t records) { return records > kLargeProviderTableRecords; }

}  // namespace reference::parties::hub
