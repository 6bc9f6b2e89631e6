// One repeating group of a claim form (service lines, payer adjustments,
// SVD rows, recurring rows): the in-memory rows with their record numbers,
// the window of visible rows over them, the current and positioned rows,
// and the focus memories of the group. Rows are dense: those with a stored
// row come first, empty ones follow; deletes never shrink the list.
#pragma once

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "claims/framework/form_guards.h"
#include "claims/framework/form_view.h"

namespace claims::framework {

inline constexpr int kNoPosition = 9999;     // the row writers' cache: nothing positioned
inline constexpr int kNoPayerPosition = 99;  // the same for the payer slots
inline constexpr int kNoCurrentRow = -1;

struct RowGroupLayout {
  int shown = 0;  // rows on screen; the list grows by this many
  int limit = 0;  // the highest number of rows a page may reach
  int noPosition = kNoPosition;
  std::string labelStem{};  // row labels, "#" = visible row 1..shown; empty for none
  std::vector<std::string> upButtons{};  // enabled exactly when the top is not 0
};

// Where a group's window stands: the first row shown, the current row and
// the row the writers last positioned. A group keeps its own unless the
// owner of its rows keeps it (a payer record keeps its groups' windows).
struct RowWindow {
  int top = 0;
  int current = kNoCurrentRow;
  int position = kNoPosition;
};

// Row needs a record number member recNo (0 = no stored row).
template <class Row>
class RowGroup {
 public:
  explicit RowGroup(RowGroupLayout layout) : layout_(std::move(layout)) { own_.position = layout_.noPosition; }

  // The form's parts of a fill: whether a row holds data, how its values
  // are shown in visible row k (1-based) and how that row is cleared.
  std::function<bool(const Row&)> hasData;
  std::function<void(FormView&, int visibleRow, const Row&)> fill;
  std::function<void(FormView&, int visibleRow)> clearRow;
  // Sets up a new or cleared row (a new line gets its own empty sub-rows).
  std::function<void(Row&)> prepare;

  const RowGroupLayout& layout() const { return layout_; }
  void setLimit(int limit) { layout_.limit = limit; }

  // The rows may live elsewhere (a claim document's working copy); the
  // group then pages that list instead of its own. nullptr: its own again.
  void bind(std::vector<Row>* rows) {
    external_ = rows;
    slots_ = {};
  }
  // Fixed-capacity slots kept elsewhere (an array of a working copy): the
  // group pages them and never grows them. An empty span: the list again.
  void bindSlots(std::span<Row> storage) {
    slots_ = storage;
    external_ = nullptr;
  }
  bool fixedSlots() const { return !slots_.empty(); }
  // The window kept elsewhere (nullptr: the group's own again).
  void bindWindow(RowWindow* window) { window_ = window; }

  // The list behind the group (not for fixed slots).
  std::vector<Row>& rows() { return external_ ? *external_ : rows_; }
  const std::vector<Row>& rows() const { return external_ ? *external_ : rows_; }
  int size() const { return fixedSlots() ? static_cast<int>(slots_.size()) : static_cast<int>(rows().size()); }
  Row& operator[](int i) { return fixedSlots() ? slots_[static_cast<std::size_t>(i)] : rows()[static_cast<std::size_t>(i)]; }
  const Row& operator[](int i) const {
    return fixedSlots() ? slots_[static_cast<std::size_t>(i)] : rows()[static_cast<std::size_t>(i)];
  }

  int top() const { return w().top; }
  int current() const { return w().current; }
  void setCurrent(int row) { w().current = row; }
  // The row the writers last positioned and locked.
  int position() const { return w().position; }
  void setPosition(int row) { w().position = row; }
  void invalidatePosition() { w().position = layout_.noPosition; }
  bool positioned(int row) const { return w().position == row; }

  // The element under visible row k (1-based), and back (0 when not shown).
  int indexOfVisible(int visibleRow) const { return top() + visibleRow - 1; }
  int visibleRowOf(int index) const {
    return index >= top() && index < top() + layout_.shown ? index - top() + 1 : 0;
  }

  // Focus memories: where a pending Tab move goes, and the group's control
  // the focus last left.
  std::string pendingTabTarget;
  std::string lastExitedControl;

  // Everything back to a fresh claim: top 0, no current row, cache invalid,
  // memories forgotten. The rows stay.
  void reset() {
    w().top = 0;
    w().current = kNoCurrentRow;
    invalidatePosition();
    pendingTabTarget.clear();
    lastExitedControl.clear();
  }

  // Grows the list by count cleared rows; the new length.
  int grow(int count) {
    if (fixedSlots()) return size();
    for (int i = 0; i < count; ++i) rows().push_back(fresh());
    return size();
  }

  // Clears rows first..last (first < 0: all); an empty or out-of-range span
  // does nothing.
  void clear(int first, int last) {
    if (first < 0) {
      first = 0;
      last = size() - 1;
    }
    if (last >= size()) last = size() - 1;
    for (int i = first; i <= last; ++i) (*this)[i] = fresh();
  }

  // Fills the window from top: clamped to the limit, the list grown to
  // cover it, each visible row labelled and filled or cleared, all under
  // the load counter.
  void show(FormView& view, LoadCounter& load, int top) {
    LoadScope loading(load);
    if (layout_.limit < top + layout_.shown) top = layout_.limit - layout_.shown;
    if (top < 0) top = 0;
    if (fixedSlots() && size() < top + layout_.shown) top = std::max(0, size() - layout_.shown);
    while (size() < top + layout_.shown) grow(layout_.shown);
    for (int k = 1; k <= layout_.shown; ++k) {
      const int i = top + k - 1;
      if (!layout_.labelStem.empty()) view.setValue(label(k), std::to_string(i + 1));
      const Row& row = (*this)[i];
      if (hasData && hasData(row)) {
        if (fill) fill(view, k, row);
      } else if (clearRow) {
        clearRow(view, k);
      }
    }
    w().top = top;
    for (const std::string& up : layout_.upButtons) view.setEnabled(up, top != 0);
  }

  // Deletes row: its stored rows first through deleteStored (false: the
  // stored row was not reachable, nothing changes and false is returned),
  // then the row is cleared and the stored rows after it move up one place,
  // up to the first without a record. The page is shown again at the same
  // top and no row is current; the caller selects the row again.
  bool remove(int row, FormView& view, LoadCounter& load, const std::function<bool(int row)>& deleteStored) {
    if (row < 0 || row >= size()) return false;
    if ((*this)[row].recNo != 0 && deleteStored && !deleteStored(row)) return false;
    (*this)[row] = fresh();
    for (int i = row + 1; i < size() && (*this)[i].recNo != 0; ++i) {
      (*this)[i - 1] = std::move((*this)[i]);
      (*this)[i] = fresh();
    }
    invalidatePosition();
    show(view, load, top());
    setCurrent(kNoCurrentRow);
    return true;
  }

  std::string label(int visibleRow) const;

 private:
  Row fresh() const {
    Row r{};
    if (prepare) prepare(r);
    return r;
  }
  RowWindow& w() { return window_ ? *window_ : own_; }
  const RowWindow& w() const { return window_ ? *window_ : own_; }

  RowGroupLayout layout_;
  std::vector<Row> rows_;
  std::vector<Row>* external_ = nullptr;
  std::span<Row> slots_{};
  RowWindow own_{};
  RowWindow* window_ = nullptr;
};

std::string ExpandRowText(std::string_view text, int rowNumber);

template <class Row>
std::string RowGroup<Row>::label(int visibleRow) const {
  return ExpandRowText(layout_.labelStem, visibleRow);
}

}  // namespace claims::framework
