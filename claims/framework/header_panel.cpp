#include "claims/framework/header_panel.h"

#include "claims/framework/control_table.h"
#include "claims/framework/form_view.h"
#include "claims/framework/typed_store.h"
#include "dbaccess/cb_table.h"

namespace claims::framework {

void HeadlessHeaderPanel::Activate() {
  if (!header_ || !header_->IsOpen()) return;
  for (const ControlSpec& c : table_.controls())
    if (!c.fieldName.empty() && IsDataClass(c.cls)) view_.setValueOf(c, FieldDisplayText(header_->DataHandle(), c.fieldName));
  if (onScatter) onScatter();
}

bool HeadlessHeaderPanel::CancelButtonClick() {
  if (!allowCancel) return false;
  SetEditing(false);
  return true;
}

}  // namespace claims::framework
