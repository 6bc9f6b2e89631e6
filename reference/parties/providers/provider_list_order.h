// The order of a professional or institutional provider list: from the
// filters (billing role, type, LOB, payer, group label), the sort and the
// start key, the index tag, the key range, the seek key and the record
// filter for what the key does not cover. The selection list uses the two
// sorts by name and by ID; the hub's professional page adds its own sorts
// and typed ranges through the same rule (ProviderKeyRange).
#pragma once

#include <optional>
#include <string>

namespace reference::parties::providers {

enum class ProviderSortKey { Name, ID };

struct ProviderListFilters {
  std::string RoleBill, ProviderType, LOB, PayerID, GroupNumber;
  std::string FilterExpression;  // the caller's dBASE text, taken as it is
};

// The typed part of a key after its filter prefix: a name (60) or an ID
// (15) range. Without one a range that has a prefix runs from blanks to
// "Z"s, and the default tag gets no range.
struct ProviderKeyRange {
  std::string Low, High;
};

struct ProviderListOrder {
  std::string Tag;
  std::string ScopeLow, ScopeHigh;  // both empty: no key range
  std::string SeekKey;
  std::string Filter;  // empty: no record filter
};

// Which filters the tag's key holds.
struct ProviderFiltersCovered {
  bool RoleBill = false, ProviderType = false, LOB = false, PayerID = false, GroupNumber = false;
};

ProviderListOrder BuildProviderListOrder(ProviderSortKey sort, const ProviderListFilters& filters,
                                         const std::string& startKey,
                                         const std::optional<ProviderKeyRange>& typed = std::nullopt);

// The record filter: the caller's expression in parentheses, then every
// given filter the key does not cover, values as literals.
std::string ProviderListFilterText(const ProviderListFilters& filters, const ProviderFiltersCovered& covered);

// The name range of a typed name start (60) and the ID range of a typed ID
// start (15): the text padded with blanks to the text padded with "Z".
ProviderKeyRange ProviderNameRange(const std::string& text);
ProviderKeyRange ProviderIDRange(const std::string& text);

}  // namespace reference::parties::providers
