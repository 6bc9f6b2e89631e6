// F7 on the professional claim form: the row the focused edit shows is
// deleted after the user confirms, in every paged group that has rows; a
// row without a stored record or without data is left alone.
#pragma once

#include <string>
#include <string_view>

#include "claims/professional/keyboard/keyboard_ports.h"

namespace claims::professional::keyboard {

class RowDelete {
 public:
  explicit RowDelete(KeyboardPorts& ports) : p_(ports) {}

  void DeleteFocusedRow(std::string_view control);

 private:
  bool Confirm(const std::string& text, bool warning);
  void Done();

  KeyboardPorts& p_;
};

}  // namespace claims::professional::keyboard
