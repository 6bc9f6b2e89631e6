// Storing a bound control's current value into its field before a run: the
// control's kind decides what is read (phone digits, memo text, number, date,
// check state), the field's type how it is written.
#pragma once

#include <string_view>

#include "platform/engine/include/engine4.h"

class QWidget;

namespace edits {

void StoreControlValueToField(DATA4 record, QWidget* control, std::string_view fieldName);

}  // namespace edits
