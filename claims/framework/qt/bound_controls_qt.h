// The binding layer's typed store for the Qt form: bound controls are
// loaded from and stored into their fields by each field's type (D, N, F,
// L, C, M). A stored value shows as it was kept and goes back unchanged, a
// blank stays blank; a text that cannot be read or does not fit is refused
// with its message and the record keeps every value it had.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/include/engine4.h"

class QWidget;

namespace claims::framework::qt {

struct BoundControl {
  QWidget* control = nullptr;
  std::string field;
};

// Shows each field of the record's current row in its control.
void LoadBoundControls(DATA4 record, const std::vector<BoundControl>& controls);

// Stores all the controls into the record's current row and writes it, or
// none: the first control that cannot be stored is reported (through the
// current interaction), takes the focus, and the row is read back as it was.
// The caller holds the row's lock.
bool StoreBoundControls(DATA4 record, const std::vector<BoundControl>& controls);

}  // namespace claims::framework::qt
