// The provider selection list without its widgets: the dataset over BCPROV
// or BSPROV, the order it is opened in (provider_list_order.h), the start
// position (start key, start record sequence among equal keys, start
// record number), the change of sort, and what a pick returns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reference/parties/lookups/party_records.h"
#include "reference/parties/providers/provider_list_order.h"
#include "reference/parties/providers/provider_pick.h"

namespace dbaccess {
class TwwCBTSet;
}

namespace reference::parties::providers {

class ProviderList {
 public:
  explicit ProviderList(bool professional);
  ~ProviderList();
  ProviderList(const ProviderList&) = delete;
  ProviderList& operator=(const ProviderList&) = delete;

  bool Professional() const { return professional_; }
  // PickProviderUB92's and PickProvider1500's options.
  void SetOptions(const TProviderSelectionOptions& options);
  void SetOptions(const TProvider1500SelectionOptions& options);

  ProviderListFilters Filters;
  std::string StartKey;
  std::int32_t StartRecSeq = 0;
  std::int32_t StartRecNo = 0;
  std::uint8_t ReturnKind = 0;
  int SortIndex = 0;  // 0 name, 1 ID

  // Opens the dataset in the order of the sort and positions it on the start.
  void Open();
  void Close();
  // Another sort: the order applies, the list goes to its first row.
  void ChangeSort(int index);
  dbaccess::TwwCBTSet& DataSet() { return *set_; }
  const ProviderListOrder& Order() const { return order_; }

  bool OnValidRow();
  // The current row by ReturnKind.
  ProviderPickResult Result();
  // What a pick returns without a choice.
  ProviderPickResult Preset() const;

 private:
  void Apply();
  bool professional_;
  std::unique_ptr<dbaccess::TwwCBTSet> set_;
  ProviderListOrder order_;
};

// The Type column: "Group", "Indiv", "Solo" or nothing.
std::string ProviderTypeText(const std::string& type);
// The NPI column: P_ID when there is no NPI and the ID is one, else the NPI
// when it is valid.
std::string ProviderNpiText(const std::string& npi, const std::string& idType, const std::string& id);

}  // namespace reference::parties::providers
