// The hub's two provider lists without their widgets: the institutional
// list (BCPROV) with its four sorts, typed ranges and the association
// filter; the professional list (BSPROV) with six sorts ordered by
// BuildProvider1500Order, the large-table rule of the selection dialog and
// the association range.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reference/parties/hub/lists/provider_1500_order.h"
#include "reference/parties/lookups/party_records.h"

namespace dbaccess {
class TwwCBTSet;
}

namespace reference::parties::hub {

enum class ProviderSort { ID, Name, LOB, Tag };
// All, the two starting-with filters, and (maintenance only) "Show only
// providers associated with selected provider".
enum class ProviderFilter { All, ID, Name, Associated };

class ProviderUB92HubList {
 public:
  ProviderUB92HubList();
  ~ProviderUB92HubList();
  ProviderUB92HubList(const ProviderUB92HubList&) = delete;
  ProviderUB92HubList& operator=(const ProviderUB92HubList&) = delete;

  // Selection mode (the association button hidden).
  bool SelectionMode = false;
  // The tag the list opens on: "PROVID" at creation.
  std::string Tag = "PROVID";
  // The options' filter expression (the caller's dBASE text) and start key
  // (a nearest-match seek on the list's tag).
  std::string FilterExpression, OptionsStartKey;
  // The decimal text of the start P_RECSEQ, or empty.
  std::string StartKey;

  // SelectProviderUB92's options: selection mode, tag and sort of
  // SortOrder (0 name, 1 ID), filter, start key, start record sequence.
  void SetSelectionOptions(const TProviderSelectionOptions& options);

  bool IsOpen() const;
  // Opens the list (once): the start row through P_RECSEQ, the tag, the
  // options' filter, then the start row, the options' start key or the top.
  void Open();
  void Close();
  dbaccess::TwwCBTSet& DataSet() { return *set_; }
  bool OnValidRow();

  ProviderSort Sort() const { return sort_; }
  ProviderFilter Filter() const { return filter_; }
  const std::string& IdText() const { return idText_; }
  const std::string& NameText() const { return nameText_; }

  // A sort button: shows all, clears the texts (and in maintenance the
  // association filter), selects the sort's tag without range, the top.
  void ClickSort(ProviderSort sort);
  void ClickFilter(ProviderFilter filter);
  void IdTextChanged(const std::string& text);
  void NameTextChanged(const std::string& text);
  // The tag of the filter (names and association by name), the typed
  // range, in maintenance the association filter of the row the list was
  // on (P_PROVSEQ), then the top.
  void ApplyProviderFilter();
  ProviderFilter StartTypedSearch();
  void SwitchOrder();

  const std::string& CurrentTag() const { return currentTag_; }
  const std::string& ScopeLow() const { return scopeLow_; }
  const std::string& ScopeHigh() const { return scopeHigh_; }
  const std::string& FilterText() const { return filterText_; }

 private:
  void SelectTag(const std::string& tag);
  void SetRange(const std::string& low, const std::string& high);
  void SetFilter(const std::string& filter);
  std::unique_ptr<dbaccess::TwwCBTSet> set_;
  ProviderSort sort_ = ProviderSort::ID;
  ProviderFilter filter_ = ProviderFilter::All;
  std::string idText_, nameText_;
  std::string currentTag_, scopeLow_, scopeHigh_, filterText_;
};

class Provider1500HubList {
 public:
  Provider1500HubList();
  ~Provider1500HubList();
  Provider1500HubList(const Provider1500HubList&) = delete;
  Provider1500HubList& operator=(const Provider1500HubList&) = delete;

  bool SelectionMode = false;
  // The caller's options (selection only) and its start text.
  providers::ProviderListFilters Options;
  std::string StartText;
  // The decimal text of the start P_RECSEQ, or empty.
  std::string StartKey;

  // SelectProvider1500's options: selection mode, the options, the sort of
  // SortOrder (0 name, 1 ID), the start record sequence.
  void SetSelectionOptions(const TProvider1500SelectionOptions& options);

  bool IsOpen() const;
  // Opens the list (once): the start row through P_RECSEQ, the order of
  // ApplyProvider1500Filter, then the start row, the composed start key
  // (nearest match) or the top.
  void Open();
  void Close();
  dbaccess::TwwCBTSet& DataSet() { return *set_; }
  bool OnValidRow();

  Provider1500Sort Sort() const { return sort_; }
  ProviderFilter Filter() const { return filter_; }
  const std::string& IdText() const { return idText_; }
  const std::string& NameText() const { return nameText_; }
  // The large-table rule's result: "LOB", "Type", "Group Label" and "Tag"
  // are offered.
  bool CompoundSortsEnabled() const { return compoundSortsEnabled_; }

  // A sort button: shows all, clears the texts (and in maintenance the
  // filter), then ApplyProvider1500Filter.
  void ClickSort(Provider1500Sort sort);
  void ClickFilter(ProviderFilter filter);
  void IdTextChanged(const std::string& text);
  void NameTextChanged(const std::string& text);
  // Association (maintenance): all rows of the current row's P_PROVSEQ (0
  // on an empty list) through BY_PSQLOPY, no filter. Otherwise the
  // large-table rule in selection mode, then BuildProvider1500Order of the
  // sort and the typed ranges; then the top.
  void ApplyProvider1500Filter();
  ProviderFilter StartTypedSearch();
  void SwitchOrder();

  // What was applied last.
  const Provider1500Order& Order() const { return order_; }
  const std::string& CurrentTag() const { return currentTag_; }

 private:
  void SelectTag(const std::string& tag);
  void SetRange(const std::string& low, const std::string& high);
  void SetFilter(const std::string& filter);
  // ApplyProvider1500Filter up to the top; false on a closed list.
  bool ApplyProvider1500Order();
  std::unique_ptr<dbaccess::TwwCBTSet> set_;
  Provider1500Sort sort_ = Provider1500Sort::ID;
  ProviderFilter filter_ = ProviderFilter::All;
  bool compoundSortsEnabled_ = true;
  std::string idText_, nameText_;
  Provider1500Order order_;
  std::string currentTag_;
};

}  // namespace reference::parties::hub
