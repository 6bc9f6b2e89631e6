// The edit error list every entry form keeps: one entry per control, run
// level and row for the outcome of its last edit run, searched by key and
// shown in screen order.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace edits {

// The form control an entry belongs to, not owned. The layers below the GUI
// carry it without knowing its class; the forms put their widget in and take
// it back out (EditControl and EditControlWidget, edits/forms/edit_error_list.h).
class ControlRef {
 public:
  ControlRef() = default;
  explicit ControlRef(void* control) : control_(control) {}
  void* get() const { return control_; }
  explicit operator bool() const { return control_ != nullptr; }
  friend bool operator==(ControlRef, ControlRef) = default;

 private:
  void* control_ = nullptr;
};

// One entry. Edit result codes: 0 no error, 1 informational findings only,
// 2 errors without a fatal one, 3 fatal errors, 4 evaluation failure.
struct TEditValidationRecord {
  ControlRef Control;
  // The control's screen position key, the sort key. 64 bits: the row bands
  // of the claim forms pass the 32-bit range on long claims.
  std::int64_t Position = 0;
  bool FieldLevel = false;  // from a field-level run, not a record-level one
  bool IsFatal = false;     // the last run gave 3
  bool IsInfo = false;      // the last run gave 1
  std::string LinkedName;   // the control's field reference, e.g. CD_CODE(1),C
  std::string Messages;     // the run's messages joined by CR LF
  std::string FatalList;    // "|n|" per fatal message, "|in|" per informational one
  // Row identifiers that tell apart the entries of one control standing for
  // several rows (line, COB line, adjustment row); 0 where there is none.
  int RowKeyA = 0;
  int RowKeyB = 0;
  int RowKeyC = 0;
};

// "!" (field level) or "*", "%" for a once-only run, then
// RowKeyA|RowKeyB|RowKeyC|LinkedName.
std::string EditValidationKey(bool fieldLevel, bool onceOnly, int rowKeyA, int rowKeyB, int rowKeyC,
                              std::string_view linkedName);

// The ordered (key, entry) pairs of one form. Only the routines below change
// it; a keyed index without regard to case keeps setting an entry constant
// in time however long the list grows.
class TEditValidationList {
 public:
  TEditValidationList();
  ~TEditValidationList();
  TEditValidationList(const TEditValidationList& other);
  TEditValidationList& operator=(const TEditValidationList& other);
  TEditValidationList(TEditValidationList&&) noexcept;
  TEditValidationList& operator=(TEditValidationList&&) noexcept;

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const TEditValidationRecord& operator[](std::size_t index) const { return items_[index]->entry; }
  const std::string& Key(std::size_t index) const { return items_[index]->key; }
  // The index of the entry with this key, any letter case; -1 when none.
  int IndexOfKey(std::string_view key) const;

 private:
  struct Item {
    std::string key;
    std::size_t index = 0;  // its place in items_
    TEditValidationRecord entry;
  };
  // A key as the index holds it: compared with ASCII letters folded to
  // upper case, its folded hash worked out once.
  struct FoldedKey {
    explicit FoldedKey(std::string_view key);
    std::string_view text;
    std::size_t hash;
  };
  struct FoldedHash {
    std::size_t operator()(const FoldedKey& key) const noexcept { return key.hash; }
  };
  struct FoldedEqual {
    bool operator()(const FoldedKey& a, const FoldedKey& b) const noexcept;
  };

  void renumberFrom(std::size_t first);
  // A mark per entry ever set since the last clear, taken from what makes
  // its key (letter case aside): a run that finds its mark unset knows
  // without building the key that the list has no entry to take off.
  static std::size_t markOf(bool fieldLevel, bool onceOnly, int rowKeyA, int rowKeyB, int rowKeyC,
                            std::string_view linkedName);

  // Each item stays where it was allocated: the index holds views of the
  // keys and pointers to the items, and a sort moves pointers only.
  std::vector<std::unique_ptr<Item>> items_;
  std::unordered_map<FoldedKey, Item*, FoldedHash, FoldedEqual> index_;
  bool sorted_ = true;  // in Position order: the searches may halve
  std::bitset<1024> marks_;

  friend void SetEditValidationEntry(TEditValidationList&, ControlRef, std::int64_t, std::string_view, int, bool,
                                     bool, std::string_view, std::string_view, int, int, int);
  friend void SortEditValidationList(TEditValidationList&);
  friend void ClearEditValidationList(TEditValidationList&);
  friend int FindNextEditValidationEntry(const TEditValidationList&, std::int64_t, bool);
};

// Records one run's outcome. With an entry of that key: 0 removes it, 1-3
// overwrite every field, 4 (evaluation failure) leaves it as it was. Without
// one: 1-3 append a new entry, 0 and 4 do nothing.
void SetEditValidationEntry(TEditValidationList& list, ControlRef control, std::int64_t position,
                            std::string_view linkedName, int resultCode, bool fieldLevel, bool onceOnly,
                            std::string_view messages, std::string_view fatalList, int rowKeyA, int rowKeyB,
                            int rowKeyC);

// By Position ascending; equal positions keep their order.
void SortEditValidationList(TEditValidationList& list);
void ClearEditValidationList(TEditValidationList& list);

bool EditValidationListHasInfo(const TEditValidationList& list);
// Any entry that is not informational (fatal or not).
bool EditValidationListHasErrors(const TEditValidationList& list);
bool EditValidationListHasFatal(const TEditValidationList& list);
// A fatal entry whose LinkedName is exactly linkedName (letter case counts).
bool EditValidationListHasFatalFor(const TEditValidationList& list, std::string_view linkedName);

// On a sorted list, the entry to step to from position, wrapping round:
// forward the first entry after it, else the first entry unless that sits at
// position; backward the last entry before it, else the last entry unless
// that sits at position. -1 when the list is empty or nothing qualifies.
int FindNextEditValidationEntry(const TEditValidationList& list, std::int64_t position, bool forward);

// The first entry whose whole Messages equals text without regard to case; -1 when none.
int FindEditValidationEntryByMessage(const TEditValidationList& list, std::string_view text);

}  // namespace edits
