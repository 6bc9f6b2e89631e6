// Up and Down in the professional claim form's grids of edit rows: the edit
// of the same column in the row above or below, found by position; at a
// window's edge the window pages. And an edit typed full moves on by
// itself: a row's last edit by a Tab (so the Tab paging applies), any other
// to the next control.
#pragma once

#include <string_view>

#include "claims/professional/keyboard/keyboard_ports.h"

namespace claims::professional::keyboard {

class ArrowNavigation {
 public:
  explicit ArrowNavigation(KeyboardPorts& ports) : p_(ports) {}

  // Down (forward) or Up on the active control.
  void NavigateRowsByArrowKey(bool forward);
  // After a bound control changed.
  void AutoAdvanceFullField(std::string_view control);

  // The control ends a grid row (a full one posts a Tab).
  bool EndsGridRow(std::string_view control) const;

 private:
  struct Window;
  bool WindowOf(std::string_view control, struct Window& w) const;
  bool EdgeHit(std::string_view control, bool forward) const;
  std::string Search(std::string_view control, bool forward) const;
  void Page(std::string_view control, bool forward);
  void Click(const std::string& button);

  KeyboardPorts& p_;
};

}  // namespace claims::professional::keyboard
