// The in-memory line entries of an open document, one array per line kind:
// an entry's index is its position (0-based), its line number index + 1; it
// knows the record number of its row (RecNo, 0 while it has none). The array
// grows by whole steps and grown entries are empty. Entry needs RecNo,
// HoldsData() and Clear().
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace attachments {

template <class Entry, int Growth>
class LineEntryArray {
 public:
  static constexpr int kGrowth = Growth;

  int size() const { return static_cast<int>(entries_.size()); }
  bool empty() const { return entries_.empty(); }
  Entry& operator[](int index) { return entries_[static_cast<std::size_t>(index)]; }
  const Entry& operator[](int index) const { return entries_[static_cast<std::size_t>(index)]; }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  void Clear() { entries_.clear(); }
  // Grows by whole steps until index is an entry.
  void Cover(int index) {
    while (size() <= index) entries_.resize(entries_.size() + static_cast<std::size_t>(Growth));
  }
  int CountHoldingData() const {
    int n = 0;
    for (const Entry& e : entries_) n += e.HoldsData() ? 1 : 0;
    return n;
  }
  // The entries with a row, in order, moved to the front; the rest empty.
  void CompactRows() {
    std::size_t to = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].RecNo != 0) {
        if (to != i) entries_[to] = std::move(entries_[i]);
        ++to;
      }
    for (; to < entries_.size(); ++to) entries_[to].Clear();
  }

 private:
  std::vector<Entry> entries_;
};

}  // namespace attachments
