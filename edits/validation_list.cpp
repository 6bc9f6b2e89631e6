#include "edits/validation_list.h"

#include <algorithm>

#include "common/text_util.h"

namespace edits {

std::string EditValidationKey(bool fieldLevel, bool onceOnly, int rowKeyA, int rowKeyB, int rowKeyC,
                              std::string_view linkedName) {
  std::string key = fieldLevel ? "!" : "*";
  if (onceOnly) key += '%';
  key += std::to_string(rowKeyA);
  key += '|';
  key += std::to_string(rowKeyB);
  key += '|';
  key += std::to_string(rowKeyC);
  key += '|';
  key += linkedName;
  return key;
}

int TEditValidationList::IndexOfKey(std::string_view key) const {
  const auto found = index_.find(common::UpperCase(key));
  return found == index_.end() ? -1 : static_cast<int>(found->second);
}

void TEditValidationList::reindexFrom(std::size_t first) {
  for (std::size_t i = first; i < items_.size(); ++i) index_[items_[i].foldedKey] = i;
}

void SetEditValidationEntry(TEditValidationList& list, ControlRef control, std::int64_t position,
                            std::string_view linkedName, int resultCode, bool fieldLevel, bool onceOnly,
                            std::string_view messages, std::string_view fatalList, int rowKeyA, int rowKeyB,
                            int rowKeyC) {
  if (resultCode == 4) return;  // an evaluation failure says nothing new about the control
  std::string key = EditValidationKey(fieldLevel, onceOnly, rowKeyA, rowKeyB, rowKeyC, linkedName);
  std::string folded = common::UpperCase(key);
  const auto found = list.index_.find(folded);
  if (resultCode == 0) {
    if (found == list.index_.end()) return;
    const std::size_t at = found->second;
    list.index_.erase(found);
    list.items_.erase(list.items_.begin() + static_cast<std::ptrdiff_t>(at));
    list.reindexFrom(at);
    return;
  }
  if (resultCode < 1 || resultCode > 3) return;
  std::size_t at;
  if (found != list.index_.end()) {
    at = found->second;
  } else {
    at = list.items_.size();
    list.index_.emplace(folded, at);
    list.items_.push_back({std::move(key), std::move(folded), {}});
  }
  TEditValidationRecord* entry = &list.items_[at].entry;
  entry->Control = control;
  entry->Position = position;
  entry->FieldLevel = fieldLevel;
  entry->IsFatal = resultCode == 3;
  entry->IsInfo = resultCode == 1;
  entry->LinkedName = linkedName;
  entry->Messages = messages;
  entry->FatalList = fatalList;
  entry->RowKeyA = rowKeyA;
  entry->RowKeyB = rowKeyB;
  entry->RowKeyC = rowKeyC;
  // Entries mostly arrive in screen order; the list stays sorted while they do.
  const auto& items = list.items_;
  list.sorted_ = list.sorted_ && (at == 0 || items[at - 1].entry.Position <= position) &&
                 (at + 1 == items.size() || position <= items[at + 1].entry.Position);
}

void SortEditValidationList(TEditValidationList& list) {
  if (list.sorted_) return;
  std::stable_sort(list.items_.begin(), list.items_.end(),
                   [](const auto& a, const auto& b) { return a.entry.Position < b.entry.Position; });
  list.reindexFrom(0);
  list.sorted_ = true;
}

void ClearEditValidationList(TEditValidationList& list) {
  list.items_.clear();
  list.index_.clear();
  list.sorted_ = true;
}

bool EditValidationListHasInfo(const TEditValidationList& list) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].IsInfo) return true;
  return false;
}

bool EditValidationListHasErrors(const TEditValidationList& list) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i].IsInfo) return true;
  return false;
}

bool EditValidationListHasFatal(const TEditValidationList& list) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].IsFatal) return true;
  return false;
}

bool EditValidationListHasFatalFor(const TEditValidationList& list, std::string_view linkedName) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].IsFatal && list[i].LinkedName == linkedName) return true;
  return false;
}

int FindNextEditValidationEntry(const TEditValidationList& list, std::int64_t position, bool forward) {
  const auto& items = list.items_;
  if (items.empty()) return -1;
  const auto before = [](const TEditValidationList::Item& item, std::int64_t p) { return item.entry.Position < p; };
  const auto after = [](std::int64_t p, const TEditValidationList::Item& item) { return p < item.entry.Position; };
  std::ptrdiff_t found = -1;
  if (forward) {
    if (list.sorted_) {
      const auto it = std::upper_bound(items.begin(), items.end(), position, after);
      if (it != items.end()) found = it - items.begin();
    } else {
      const auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return after(position, i); });
      if (it != items.end()) found = it - items.begin();
    }
    if (found < 0 && items.front().entry.Position != position) found = 0;
  } else {
    if (list.sorted_) {
      const auto it = std::lower_bound(items.begin(), items.end(), position, before);
      if (it != items.begin()) found = (it - items.begin()) - 1;
    } else {
      const auto it = std::find_if(items.rbegin(), items.rend(), [&](const auto& i) { return before(i, position); });
      if (it != items.rend()) found = (items.rend() - it) - 1;
    }
    if (found < 0 && items.back().entry.Position != position) found = static_cast<std::ptrdiff_t>(items.size()) - 1;
  }
  return static_cast<int>(found);
}

int FindEditValidationEntryByMessage(const TEditValidationList& list, std::string_view text) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (common::CompareTextAscii(list[i].Messages, text) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace edits
