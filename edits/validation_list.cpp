/*
 * Keeps edit results in a vector of separately allocated items, with a hash index from case-folded
 * key to item. Setting an entry builds its key, looks it up and then removes, overwrites or
 * appends, while each item carries its own place in the vector so that a lookup can answer with an
 * index. Removal and sorting change places and therefore renumber. Two shortcuts sit on top: a
 * table of 1024 marks lets clean runs leave before a key is built, and a sorted flag lets the
 * position search use binary search.
 */
#include "edits/validation_list.h"

#include <algorithm>
#include <charconv>

#include "common/text_util.h"

namespace edits {

namespace {

// Writes into the caller's string so that its capacity can be reused from one call to the next.
void buildKey(std::string& out, bool fieldLevel, bool onceOnly, int rowKeyA, int rowKeyB, int rowKeyC,
              std::string_view linkedName) {
  // Room for the two prefix characters and three rows of at most 12 characters each: a 32-bit int
  // needs up to 11, as in -2147483648, and the bar one more.
  char head[2 + 3 * 12];
  char* const end = head + sizeof head;
  char* p = head;
  *p++ = fieldLevel ? '!' : '*';
  if (onceOnly) *p++ = '%';
  for (int row : {rowKeyA, rowKeyB, rowKeyC}) {
    p = std::to_chars(p, end, row).ptr;
    *p++ = '|';
  }
  out.assign(head, p);
  out += linkedName;
}

}  // namespace

std::string EditValidationKey(bool fieldLevel, bool onceOnly, int rowKeyA, int rowKeyB, int rowKeyC,
                              std::string_view linkedName) {
  std::string key;
  buildKey(key, fieldLevel, onceOnly, rowKeyA, rowKeyB, rowKeyC, linkedName);
  return key;
}

// The text is only a view, so whoever keeps a FoldedKey must keep the characters alive. The hash
// runs over upper-cased bytes because keys that compare equal without regard to case must also
// hash alike.
TEditValidationList::FoldedKey::FoldedKey(std::string_view key) : text(key), hash(14695981039346656037ull) {
  for (char c : key) hash = (hash ^ static_cast<unsigned char>(common::upperAscii(c))) * 1099511628211ull;  // FNV-1a
}

bool TEditValidationList::FoldedEqual::operator()(const FoldedKey& a, const FoldedKey& b) const noexcept {
  // Mostly the very spelling the entry was made with.
  return a.hash == b.hash && (a.text == b.text || common::CompareTextAscii(a.text, b.text) == 0);
}

TEditValidationList::TEditValidationList() = default;
TEditValidationList::~TEditValidationList() = default;
// Moving keeps the index valid: the items stay at their heap addresses and only the pointers to
// them change hands.
TEditValidationList::TEditValidationList(TEditValidationList&&) noexcept = default;
TEditValidationList& TEditValidationList::operator=(TEditValidationList&&) noexcept = default;

// The index cannot be copied as it stands, since its pointers and views lead into the other list's
// items. Each item is cloned, its place number included, and indexed anew over the clone's own
// key.
TEditValidationList::TEditValidationList(const TEditValidationList& other)
    : sorted_(other.sorted_), marks_(other.marks_) {
  items_.reserve(other.items_.size());
  for (const auto& item : other.items_) {
    items_.push_back(std::make_unique<Item>(*item));
    index_.emplace(FoldedKey(items_.back()->key), items_.back().get());
  }
}

TEditValidationList& TEditValidationList::operator=(const TEditValidationList& other) {
  // The copy is completed before it is moved in, so an exception while copying leaves this list as
  // it was.
  if (this != &other) *this = TEditValidationList(other);
  return *this;
}

int TEditValidationList::IndexOfKey(std::string_view key) const {
  const auto found = index_.find(FoldedKey(key));
  // The place is read from the item, not computed, which is why each removal and sort has to
  // renumber.
  return found == index_.end() ? -1 : static_cast<int>(found->second->index);
}

// Different keys may share a mark, so a set mark only means that a lookup is needed. Equal keys in
// any letter case must give the same mark, or a clean run would miss its entry.
std::size_t TEditValidationList::markOf(bool fieldLevel, bool onceOnly, int rowKeyA, int rowKeyB, int rowKeyC,
                                        std::string_view linkedName) {
  // Every check of a pass asks, so the parts are mixed side by side rather
  // than one after another. Setting bit 5 folds the letters' case (and a few
  // other pairs together, which only makes a mark shared).
  std::uint64_t chars = 0;
  // An empty name has no first or last character to read. For C_LOB the characters taken are C, L
  // (index 5 / 2 = 2) and B, folded to c, l and b.
  if (!linkedName.empty()) {
    const auto folded = [](char ch) { return static_cast<std::uint64_t>(static_cast<unsigned char>(ch) | 0x20u); };
    chars = folded(linkedName.front()) | folded(linkedName[linkedName.size() / 2]) << 8 |
            folded(linkedName.back()) << 16;
  }
  // Bit 0 holds the level, bit 1 the once-only flag, the name's length starts at bit 2 and the
  // three characters at bit 32.
  const std::uint64_t head = (fieldLevel ? 1u : 0u) | (onceOnly ? 2u : 0u) |
                             static_cast<std::uint64_t>(linkedName.size()) << 2 | chars << 32;
  const std::uint64_t h = static_cast<std::uint32_t>(rowKeyA) * 0xC2B2AE3D27D4EB4Full ^
                          static_cast<std::uint32_t>(rowKeyB) * 0x165667B19E3779F9ull ^
                          static_cast<std::uint32_t>(rowKeyC) * 0x27D4EB2F165667C5ull ^ head * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>((h ^ h >> 29) * 0xBF58476D1CE4E5B9ull >> 54);  // 10 bits: one of the 1024 marks
}

// To be called after items moved; entries before first must still hold their right places.
void TEditValidationList::renumberFrom(std::size_t first) {
  for (std::size_t i = first; i < items_.size(); ++i) items_[i]->index = i;
}

void SetEditValidationEntry(TEditValidationList& list, ControlRef control, std::int64_t position,
                            std::string_view linkedName, int resultCode, bool fieldLevel, bool onceOnly,
                            std::string_view messages, std::string_view fatalList, int rowKeyA, int rowKeyB,
                            int rowKeyC) {
  if (resultCode == 4) return;  // an evaluation failure says nothing new about the control
  // An empty list has nothing to remove, so a clean run ends here without any hashing.
  if (resultCode == 0 && list.items_.empty()) return;
  const std::size_t mark = TEditValidationList::markOf(fieldLevel, onceOnly, rowKeyA, rowKeyB, rowKeyC, linkedName);
  // Removal leaves marks set, because another entry may share them. A stale mark costs one lookup
  // that finds nothing; an unset one is proof that no such entry exists.
  if (resultCode == 0 && !list.marks_.test(mark)) return;  // nothing to take off
  // Most runs only look an entry up: the key is built where no allocation is needed.
  thread_local std::string key;
  buildKey(key, fieldLevel, onceOnly, rowKeyA, rowKeyB, rowKeyC, linkedName);
  // The probe views the thread's reusable buffer, which the next call overwrites, so it must not
  // enter the index in this form.
  TEditValidationList::FoldedKey probe(key);
  auto& items = list.items_;
  const auto found = list.index_.find(probe);
  if (resultCode == 0) {
    if (found == list.index_.end()) return;
    // The place is read first because erasing destroys the item. The index entry goes before the
    // item too, since its key is a view of the item's text.
    const std::size_t at = found->second->index;
    list.index_.erase(found);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
    list.renumberFrom(at);
    return;
  }
  // Codes outside 0 to 4 end here and change nothing, whether or not an entry was found.
  if (resultCode < 1 || resultCode > 3) return;
  TEditValidationList::Item* item;
  if (found != list.index_.end()) {
    item = found->second;
  } else {
    auto added = std::make_unique<TEditValidationList::Item>();
    added->key = key;
    added->index = items.size();
    item = added.get();
    // Room first: nothing throws once the index holds the item.
    if (items.size() == items.capacity()) items.reserve(std::max<std::size_t>(16, 2 * items.capacity()));
    probe.text = item->key;  // the same hash, now over the item's own copy
    list.index_.emplace(probe, item);
    items.push_back(std::move(added));
    list.marks_.set(mark);
  }
  // The place is needed to compare the new position with both neighbours below. With entries at 10
  // and 30, moving the second to 5 clears the sorted flag, and later sets never turn it back on; a
  // sort or a clear does.
  const std::size_t at = item->index;
  TEditValidationRecord* entry = &item->entry;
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
  list.sorted_ = list.sorted_ && (at == 0 || items[at - 1]->entry.Position <= position) &&
                 (at + 1 == items.size() || position <= items[at + 1]->entry.Position);
}

void SortEditValidationList(TEditValidationList& list) {
  if (list.sorted_) return;
  // Only the owning pointers are rearranged, so the index stays usable, but the place numbers are
  // wrong until the renumbering that follows.
  std::stable_sort(list.items_.begin(), list.items_.end(),
                   [](const auto& a, const auto& b) { return a->entry.Position < b->entry.Position; });
  list.renumberFrom(0);
  list.sorted_ = true;
}

// An empty list counts as sorted, so entries added in order afterwards need no sort. Resetting the
// marks also drops the stale ones left by removed entries.
void ClearEditValidationList(TEditValidationList& list) {
  list.items_.clear();
  list.index_.clear();
  list.sorted_ = true;
  list.marks_.reset();
}

bool EditValidationListHasInfo(const TEditValidationList& list) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].IsInfo) return true;
  return false;
}

// Result 2 sets neither flag, so errors are recognised by the absence of IsInfo; testing IsFatal
// would miss them.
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
  using ItemPtr = std::unique_ptr<TEditValidationList::Item>;
  // The two predicates take their arguments in opposite order because lower_bound passes the
  // element first and upper_bound the value first.
  const auto before = [](const ItemPtr& item, std::int64_t p) { return item->entry.Position < p; };
  const auto after = [](std::int64_t p, const ItemPtr& item) { return p < item->entry.Position; };
  std::ptrdiff_t found = -1;
  if (forward) {
    if (list.sorted_) {
      // Skips all entries at the start position: from 20 in 10, 20, 20, 30 the result is index 3.
      const auto it = std::upper_bound(items.begin(), items.end(), position, after);
      if (it != items.end()) found = it - items.begin();
    } else {
      const auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return after(position, i); });
      if (it != items.end()) found = it - items.begin();
    }
    // Wraps to the front unless that entry sits at the start position: from 30 in 10, 20, 30 this
    // gives 0, but a lone entry at 20 searched from 20 gives -1.
    if (found < 0 && items.front()->entry.Position != position) found = 0;
  } else {
    if (list.sorted_) {
      // The entry just before the first one that is not below the position is the last one below
      // it.
      const auto it = std::lower_bound(items.begin(), items.end(), position, before);
      if (it != items.begin()) found = (it - items.begin()) - 1;
    } else {
      // Scans from the back and turns the reverse iterator into a forward index: among three
      // items, a hit on the middle one has distance 2 to rend, hence index 1.
      const auto it = std::find_if(items.rbegin(), items.rend(), [&](const auto& i) { return before(i, position); });
      if (it != items.rend()) found = (items.rend() - it) - 1;
    }
    if (found < 0 && items.back()->entry.Position != position) found = static_cast<std::ptrdiff_t>(items.size()) - 1;
  }
  return static_cast<int>(found);
}

// Messages are not indexed, so this is a scan in list order, and after a sort another of several
// equal texts may come first.
int FindEditValidationEntryByMessage(const TEditValidationList& list, std::string_view text) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (common::CompareTextAscii(list[i].Messages, text) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace edits
