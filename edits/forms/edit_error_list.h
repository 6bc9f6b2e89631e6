// The edit error list window as the entry forms call it, and the way their
// controls go into the entries of an error list and come back out.
#pragma once

#include "edits/validation_list.h"

class QWidget;

namespace edits {

// Creates the window over parent, fills it from the sorted list, shows it
// modally and frees it: the index of the entry whose line the user chose
// with a double click, or -1.
int ShowEditErrorList(const TEditValidationList& list, QWidget* parent = nullptr);

// Every control in an entry is a QWidget: put in with EditControl, taken out
// with EditControlWidget.
inline ControlRef EditControl(QWidget* control) { return ControlRef(static_cast<void*>(control)); }
inline QWidget* EditControlWidget(ControlRef control) { return static_cast<QWidget*>(control.get()); }

}  // namespace edits
