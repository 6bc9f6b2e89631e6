// The Tab key on the professional claim form: Tab from the last control of
// a paged window's last row (Shift+Tab from the first control of its first
// row while the window is scrolled) names the control the group's exit is
// to scroll to; Tab in an empty edit of certain groups jumps over the rest
// of the group when that is empty too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "claims/professional/keyboard/keyboard_ports.h"

namespace claims::professional::keyboard {

// The window a paging Tab asks to scroll and the control it names.
struct PagingTarget {
  enum class Window { Lines, Svd, SvdCas, PayerCas, PayerMoa, Recurring };
  Window window = Window::Lines;
  int payer = 0;                                   // the COB payer windows
  GroupRef recurring{RecurringGroup::ClaimPwk, 0};  // Window::Recurring
  std::string control;
  friend bool operator==(const PagingTarget&, const PagingTarget&) = default;
};

class TabNavigation {
 public:
  explicit TabNavigation(KeyboardPorts& ports) : p_(ports) {}

  // Settings: Tab to error controls (the error presenter's), tab groups.
  bool enableTabControlGroups = true;

  // The whole Tab key: true when the key was consumed.
  bool TabKey(std::string_view control, bool shift);

  // Row paging: the target the Tab sets, if any.
  std::optional<PagingTarget> RowPagingTarget(std::string_view control, bool shift) const;
  // Tab control groups: true when a rule moved the focus.
  bool TabControlGroups(std::string_view control);

 private:
  void SetPending(const PagingTarget& target);
  bool Empty(std::string_view control) const;
  // True when control and those after it up to last (by tab order) are empty.
  bool EmptyThrough(std::string_view control, std::string_view last) const;
  bool InRange(std::string_view control, std::string_view first, std::string_view last, int step = 1) const;
  int Offset(std::string_view control, std::string_view first) const;
  bool RecurringHasData(GroupRef group, int row) const;
  int Top(GroupRef group) const;

  KeyboardPorts& p_;
};

}  // namespace claims::professional::keyboard
