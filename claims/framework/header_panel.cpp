/*
 * Copies the header row into the form's data controls and then runs onScatter; Cancel ends edit
 * mode only when allowed.
 */
#include "claims/framework/header_panel.h"

#include "claims/framework/control_table.h"
#include "claims/framework/form_view.h"
#include "claims/framework/typed_store.h"
#include "dbaccess/cb_table.h"

namespace claims::framework {

void HeadlessHeaderPanel::Activate() {
  if (!header_ || !header_->IsOpen()) return;
  const DATA4 record = header_->DataHandle();
  // Field handles are kept while the table handle stays the same; an empty list is built again.
  if (record != shownRecord_ || shown_.empty()) {
    shown_.clear();
    for (const ControlSpec& c : table_.controls())
      if (!c.fieldName.empty() && IsDataClass(c.cls)) shown_.push_back({&c, d4field(record, c.fieldName.c_str())});
    shownRecord_ = record;
  }
  // A field handle of 0 goes by name instead.
  for (const Shown& s : shown_)
    view_.setValueOf(*s.control, s.field ? FieldDisplayText(s.field) : FieldDisplayText(record, s.control->fieldName));
  if (onScatter) onScatter();
}

bool HeadlessHeaderPanel::CancelButtonClick() {
  if (!allowCancel) return false;
  SetEditing(false);
  return true;
}

}  // namespace claims::framework
