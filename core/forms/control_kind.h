// The classes of form controls that the shared form helpers tell apart.
#pragma once

namespace core::forms {

enum class ControlKind {
  NumEdit,        // bound numeric edit (a bound edit)
  DateEdit,       // bound date edit (a bound edit)
  PhoneEdit,      // bound phone edit (a bound edit)
  BoundEdit,      // bound text edit
  BoundMemo,
  BoundComboBox,
  BoundCheckBox,
  RadioGroup,
  PlainEdit,      // unbound single-line edit
  MaskEdit,       // unbound masked edit
  Other,
};

// The bound edit family (numeric, date, phone and text edits).
inline bool IsBoundEdit(ControlKind kind) {
  return kind == ControlKind::NumEdit || kind == ControlKind::DateEdit || kind == ControlKind::PhoneEdit ||
         kind == ControlKind::BoundEdit;
}

}  // namespace core::forms
