// A recurring row group of a claim form: fixed-capacity slots of one row
// type (paperwork, notes, tooth status, reference IDs), shown through one
// or a few visible rows of edits that page over the slots with an up and a
// down button and with Tab. Entering a row's control selects its slot (the
// stored row positioned, or appended where the claim takes writes),
// leaving it stores the text into the slot and, when the slot holds data,
// runs the field's edits. Kind-neutral: the claim kind supplies the
// positioning, the stores and the delete of stored rows as hooks.
#pragma once

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "claims/framework/form_guards.h"
#include "claims/framework/form_view.h"
#include "claims/framework/row_group.h"

namespace claims::framework {

// One value of a slot: the control column it is shown in, the row member
// and the width the text is cut to.
template <class Row>
struct RecurringValue {
  std::string Row::*member;
  int width;
};

struct RecurringLayout {
  int shown = 1;
  // The value controls of each visible row, in tab order and value order.
  std::vector<std::vector<std::string>> rows;
  // The hidden segment control of each visible row (empty: no segment).
  std::vector<std::string> segments;
  // The row labels: "#" stands for the visible row; they show the slot number.
  std::string labelStem;
  std::string upButton, downButton;
};

template <class Row>
class RecurringRows {
 public:
  struct Hooks {
    // Positions the slot's stored row; appends and locks one when append
    // and the claim takes writes. False: no row positioned.
    std::function<bool(int slot, bool append)> position;
    // The value store without edits, and the field exit (store and edits).
    std::function<void(std::string_view control, bool append)> store;
    std::function<void(std::string_view control)> fieldExit;
    // Deletes the slot's stored row and renumbers the rows after it; false
    // when the row could not be reached (nothing changed).
    std::function<bool(int slot)> deleteStored;
    // The segment a slot's row is sent as ("" none).
    std::function<std::string(const Row&)> segment;
    // Pending window messages handled before a selection.
    std::function<void()> processMessages;
  };

  RecurringRows(RecurringLayout layout, std::vector<RecurringValue<Row>> values, int capacity)
      : layout_(std::move(layout)),
        values_(std::move(values)),
        group_(RowGroupLayout{.shown = layout_.shown, .limit = capacity, .labelStem = layout_.labelStem,
                              .upButtons = layout_.upButton.empty() ? std::vector<std::string>{}
                                                                    : std::vector<std::string>{layout_.upButton}}) {
    group_.hasData = [this](const Row& r) { return HasData(r); };
    group_.fill = [this](FormView& view, int k, const Row& r) {
      const auto& controls = layout_.rows[static_cast<std::size_t>(k - 1)];
      for (std::size_t i = 0; i < controls.size() && i < values_.size(); ++i)
        view.setValue(controls[i], Trim(r.*(values_[i].member)));
      if (const std::string seg = SegmentControl(k); !seg.empty())
        view.setValue(seg, hooks.segment ? hooks.segment(r) : std::string());
    };
    group_.clearRow = [this](FormView& view, int k) {
      for (const std::string& c : layout_.rows[static_cast<std::size_t>(k - 1)]) view.setValue(c, "");
      if (const std::string seg = SegmentControl(k); !seg.empty()) view.setValue(seg, "");
    };
  }

  RecurringRows(const RecurringRows&) = delete;
  RecurringRows& operator=(const RecurringRows&) = delete;

  Hooks hooks;
  const RecurringLayout& layout() const { return layout_; }
  RowGroup<Row>& group() { return group_; }
  const RowGroup<Row>& group() const { return group_; }

  void bind(std::span<Row> storage) { group_.bindSlots(storage); }
  int capacity() const { return group_.size(); }
  int top() const { return group_.top(); }
  int selected() const { return group_.current(); }

  bool HasData(const Row& r) const {
    for (const auto& v : values_)
      if (!Trim(r.*(v.member)).empty()) return true;
    return false;
  }
  bool RowHasData(int slot) const { return slot >= 0 && slot < group_.size() && HasData(group_[slot]); }

  // The visible row (1-based) of a value control of the group, 0 for none;
  // column gets the value's index.
  int VisibleRowOf(std::string_view control, int* column = nullptr) const {
    for (std::size_t k = 0; k < layout_.rows.size(); ++k)
      for (std::size_t i = 0; i < layout_.rows[k].size(); ++i)
        if (layout_.rows[k][i] == control) {
          if (column) *column = static_cast<int>(i);
          return static_cast<int>(k) + 1;
        }
    return 0;
  }
  bool Owns(std::string_view control) const { return VisibleRowOf(control) != 0; }
  std::string SegmentControl(int visibleRow) const {
    const auto k = static_cast<std::size_t>(visibleRow - 1);
    return k < layout_.segments.size() ? layout_.segments[k] : std::string();
  }

  // Slots first..last emptied (first < 0: all); nothing outside the capacity.
  void Clear(int first, int last) {
    if (first >= group_.size()) return;
    group_.clear(first, last);
  }
  // Top, selection, positioned row and focus memories back to a new claim.
  void Reset() { group_.reset(); }

  void Show(FormView& view, LoadCounter& load, int top) { group_.show(view, load, top); }

  bool Select(int slot, bool append) {
    if (slot < 0 || slot >= group_.size()) return false;
    if (slot == group_.current()) return true;
    if (hooks.processMessages) hooks.processMessages();
    group_.setCurrent(slot);
    const bool ok = hooks.position && hooks.position(slot, append);
    if (ok) {
      group_.setPosition(slot);
    } else {
      group_.setCurrent(kNoCurrentRow);
    }
    return ok;
  }

  // The enter of a value control: its row's slot selected.
  bool Enter(std::string_view control, bool append = true) {
    const int v = VisibleRowOf(control);
    return v != 0 && Select(group_.top() + v - 1, append);
  }

  // The text of a value control into its slot (cut to the value's width);
  // the slot, or -1 when the control is not the group's.
  int StoreText(std::string_view control, std::string_view text) {
    int column = 0;
    const int v = VisibleRowOf(control, &column);
    if (v == 0 || column >= static_cast<int>(values_.size())) return -1;
    const int slot = group_.top() + v - 1;
    if (slot >= group_.size()) return -1;
    const RecurringValue<Row>& value = values_[static_cast<std::size_t>(column)];
    group_[slot].*(value.member) = Trim(text).substr(0, static_cast<std::size_t>(value.width));
    return slot;
  }

  // The exit of a value control (the standard one; groups with more to do
  // compose the steps themselves).
  void Exit(FormView& view, LoadCounter& load, std::string_view control) {
    if (load.loading()) {
      group_.lastExitedControl = std::string(control);
      return;
    }
    int column = 0;
    const int v = VisibleRowOf(control, &column);
    const int slot = StoreText(control, view.value(control));
    if (slot < 0) return;
    // The first value decides the segment; it is stored without edits.
    const std::string seg = SegmentControl(v);
    if (column == 0 && !seg.empty()) {
      {
        LoadScope filling(load);
        view.setValue(seg, hooks.segment ? hooks.segment(group_[slot]) : std::string());
      }
      if (hooks.store) hooks.store(seg, false);
      // The store reads the row back into the slot: the text typed stays.
      StoreText(control, view.value(control));
    }
    StoreOrExit(control, slot);
    FollowPendingFocus(view, load, control, FirstOfLastRow(), LastOfFirstRow());
    group_.lastExitedControl = std::string(control);
  }

  // A row with data gets the field's edits; an emptied one is only stored,
  // so it raises no errors while it is being emptied.
  void StoreOrExit(std::string_view control, int slot) {
    if (RowHasData(slot)) {
      if (hooks.fieldExit) hooks.fieldExit(control);
    } else if (hooks.store) {
      hooks.store(control, false);
    }
  }

  // The Tab navigation's pending focus, once the focus has left the control:
  // the window scrolls a row (down for the first control of the last row,
  // up for the last control of the first row) and the pending control gets
  // the focus.
  void FollowPendingFocus(FormView& view, LoadCounter& load, std::string_view leaving, std::string_view downAt,
                          std::string_view upAt) {
    std::string& pending = group_.pendingTabTarget;
    if (pending.empty() || view.activeControl() == leaving) return;
    const std::string target = pending;
    if (target == downAt) Page(view, load, +1);
    else if (target == upAt) Page(view, load, -1);
    view.setFocus(target);
    pending.clear();
  }

  // One row up or down (up stops at 0, down at the clamp).
  void Page(FormView& view, LoadCounter& load, int step) {
    if (step < 0 && group_.top() <= 0) return;
    Show(view, load, group_.top() + step);
  }

  // The up or down button, under the form's one re-entrancy flag: the
  // window moves a row, the control left last is selected again on its
  // row's new slot and gets the focus back.
  void LinesClick(FormView& view, LoadCounter& load, bool& busy, std::string_view button, bool append = true) {
    FlagScope guard(busy);
    if (!guard) return;
    if (button == layout_.upButton) Page(view, load, -1);
    else if (button == layout_.downButton) Page(view, load, +1);
    else return;
    AfterPaging(view, append);
  }

  // After the window moved: the last exited control's row selected again,
  // and the focus back on it unless a Tab move is pending.
  void AfterPaging(FormView& view, bool append = true) {
    const std::string last = group_.lastExitedControl;
    if (const int v = VisibleRowOf(last); v != 0) Select(group_.top() + v - 1, append);
    if (!last.empty() && group_.pendingTabTarget.empty()) view.setFocus(last);
  }

  // Deletes the slot's stored row, closes the gap, shows the page again and
  // selects the slot once more (the row that moved up, or a new one).
  bool Delete(FormView& view, LoadCounter& load, int slot, bool append = true) {
    if (!group_.remove(slot, view, load, hooks.deleteStored)) return false;
    Select(slot, append);
    return true;
  }

  const std::string& FirstOfLastRow() const { return layout_.rows.back().front(); }
  const std::string& LastOfFirstRow() const { return layout_.rows.front().back(); }

  static std::string Trim(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
  }

 private:
  RecurringLayout layout_;
  std::vector<RecurringValue<Row>> values_;
  RowGroup<Row> group_;
};

}  // namespace claims::framework
