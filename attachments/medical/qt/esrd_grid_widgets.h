// The ESRD line grids on the entry form's widgets: the eight scroll buttons
// and the exits of the grid edits wired to the grids, and the boxes of the
// arrow-key walk taken from the widgets' geometry.
#pragma once

#include <functional>

#include "attachments/medical/esrd_grids.h"
#include "claims/framework/qt/form_focus.h"
#include "claims/framework/qt/qt_form_view.h"

namespace attachments::medical::qt {

// A control's box as shown: its geometry within its parent widget.
std::function<claims::framework::ControlBox(const claims::framework::ControlSpec&)> WidgetBoxes(
    const claims::framework::qt::QtFormView& view);

// Clicks of the scroll buttons page the grids; leaving a grid edit runs its
// grid's exit. The grids and the view outlive the widgets' signals.
void WireEsrdGrids(claims::framework::qt::QtFormView& view, claims::framework::qt::FormFocus& focus,
                   const claims::framework::ControlTable& table, EsrdLineGrids& grids);

// The edits of the ESRD pages as wide as their texts (a code its whole
// length, a number or date its own text), so that the form fits the
// screen and no grid column cuts a code.
void SizeEsrdEditsToTheirTexts(const claims::framework::qt::QtFormView& view,
                               const claims::framework::ControlTable& table);

}  // namespace attachments::medical::qt
