/*
 * Reads a widget's content into a ControlValue according to its class, then hands that to the
 * overload taking a ControlValue. A zero record, a null control or a widget of another class
 * stores nothing.
 */
#include "edits/qt/store_control_value_qt.h"

#include "dbaccess/controls/cb_checkbox.h"
#include "dbaccess/controls/cb_combobox.h"
#include "dbaccess/controls/cb_memo.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "edits/edit_runs.h"

namespace edits {

void StoreControlValueToField(DATA4 record, QWidget* control, std::string_view fieldName) {
  if (record == 0 || control == nullptr) return;
  ControlValue value;
  // The first cast that fits wins, so a class must be tested before any base class of it, or its
  // kind would be lost.
  if (auto* phone = dynamic_cast<dbaccess::TCBPhoneEdit*>(control)) {
    value.kind = ControlValue::Kind::Phone;
    value.text = phone->Text();
  } else if (auto* number = dynamic_cast<dbaccess::TCBNumEdit*>(control)) {
    value.kind = ControlValue::Kind::Number;
    value.text = number->Text();
    value.number = number->GetNumericValue();
    value.blank = number->IsBlank();
  } else if (auto* date = dynamic_cast<dbaccess::TCBDateEdit*>(control)) {
    value.kind = ControlValue::Kind::Date;
    value.text = date->Text();
    value.date = date->GetDateValue();
  } else if (auto* edit = dynamic_cast<dbaccess::TCBEdit*>(control)) {
    // Kind keeps its default here, as for the combo box below.
    value.text = edit->Text();
  } else if (auto* memo = dynamic_cast<dbaccess::TCBMemo*>(control)) {
    value.kind = ControlValue::Kind::Memo;
    value.text = memo->Text();
  } else if (auto* check = dynamic_cast<dbaccess::TCBCheckBox*>(control)) {
    value.kind = ControlValue::Kind::CheckBox;
    value.checked = check->isChecked();
  } else if (auto* combo = dynamic_cast<dbaccess::TCBComboBox*>(control)) {
    value.text = combo->Text();
  } else {
    return;
  }
  // The pointer to a ControlValue selects the other overload, not this function again.
  StoreControlValueToField(record, &value, fieldName);
}

}  // namespace edits
