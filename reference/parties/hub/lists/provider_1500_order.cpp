#include "reference/parties/hub/lists/provider_1500_order.h"

namespace reference::parties::hub {

namespace {

// The sorts whose tag holds none of the options: no range, the start text
// as it is, every option in the filter.
const char* PlainSortTag(Provider1500Sort sort) {
  switch (sort) {
    case Provider1500Sort::LOB: return "BY_LOB_ID";
    case Provider1500Sort::Type: return "BY_TYPENM";
    case Provider1500Sort::GroupLabel: return "BY_GRPNO";
    case Provider1500Sort::Tag: return "BY_TAGNM";
    case Provider1500Sort::Name:
    case Provider1500Sort::ID: break;
  }
  return nullptr;
}

}  // namespace

Provider1500Order BuildProvider1500Order(Provider1500Sort sort, const providers::ProviderListFilters& options,
                                         const std::string& startText, const Provider1500TypedRanges& typed) {
  if (const char* tag = PlainSortTag(sort)) {
    Provider1500Order o;
    o.Tag = tag;
    o.SeekKey = startText;
    o.Filter = providers::ProviderListFilterText(options, {});
    return o;
  }
  const bool byName = sort == Provider1500Sort::Name;
  return providers::BuildProviderListOrder(byName ? providers::ProviderSortKey::Name : providers::ProviderSortKey::ID,
                                           options, startText, byName ? typed.Name : typed.ID);
}

}  // namespace reference::parties::hub
