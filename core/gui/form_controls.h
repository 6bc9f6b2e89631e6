// The shared form helpers applied to a form's Qt widgets: the auto-tab
// check of one control, switching all bound controls of a form or frame
// between editable and read-only, scaling its minimum size on high-DPI
// screens, and setting the fly-over hints of its bound edits and memos.
// Every data-entry form calls these instead of wiring its widgets by hand;
// the decisions themselves are the plain logic of core/forms.
//
// Kinds of widget (ControlKindOf): the bound edit family and memo, combo box
// and check box of dbaccess/controls; a radio group is a QGroupBox holding
// QRadioButtons; a QLineEdit with an input mask is a masked edit, without
// one a plain edit.
//
// Ownership: a control belongs to the nearest enclosing widget whose
// objectName begins with "Frame" (a frame of the form), else to the form.
// SetDataControlsReadOnly walks every descendant; ApplyFieldHints stops at
// frames, which the form passes in their own call.
#pragma once

#include <string>

#include "core/forms/auto_tab.h"
#include "core/forms/control_kind.h"

class QWidget;

namespace core::forms {
class FieldHints;
}

namespace core::gui {

forms::ControlKind ControlKindOf(const QWidget* control);

// The facts of a control that ShouldAutoTab decides on.
forms::AutoTabFacts AutoTabFactsOf(const QWidget* control);

// True when the control is complete and the caret may move to the next one.
// A date edit whose typed two-digit year was expanded receives the complete
// date (it is stored into the edit) and the answer is True.
bool ShouldAutoTab(QWidget* control, const forms::AutoTabOptions& options);
bool ShouldAutoTab(QWidget* control);  // the program's settings

// Bound edits and memos, combo boxes and check boxes take ReadOnly; radio
// groups are disabled when readOnly and enabled otherwise.
void SetDataControlsReadOnly(QWidget* owner, bool readOnly);

// Multiplies the minimum height, then the minimum width by
// pixelsPerInch / 96 (rounded to nearest, halves to even) above 96.
void ScaleFormConstraints(QWidget* form, int pixelsPerInch);
void ScaleFormConstraints(QWidget* form);  // the form's screen

// Sets the hint of every bound edit and memo of the form (or frame) from its
// LinkedField, as the form's objectName selects the table. The first use of
// the hints may throw the data layer's open error of FLDHINT; no hint is set
// then.
void ApplyFieldHints(QWidget* form, forms::FieldHints& hints, int lineWidth);
void ApplyFieldHints(QWidget* form);  // the program's hints and line width

}  // namespace core::gui
