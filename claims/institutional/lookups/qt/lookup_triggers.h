// What opens a field's lookup on the Qt form: every control whose tag has a
// lookup kind gets an empty pop-up menu; the right button, the context-menu
// key and F2 open it, and opening it runs the lookup for that control. The
// menu has no items: it is only the trigger.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "claims/framework/control_table.h"

class QMenu;
class QWidget;

namespace claims::framework::qt {
class QtFormView;
}

namespace claims::institutional::lookups::qt {

using RunLookup = std::function<void(std::string_view control)>;

// Gives the controls of table that have a lookup kind their trigger. The
// menus belong to their controls.
void AttachLookupTriggers(framework::qt::QtFormView& view, const framework::ControlTable& table, RunLookup run);

// The same for one control (a frame's own controls); nullptr when there is
// no widget.
QMenu* AttachLookupTrigger(QWidget* control, const std::string& name, RunLookup run);

// F2 alone, for a form whose controls already run their lookup from the
// right button and the context-menu key.
void AttachLookupKey(QWidget* control, std::function<void()> run);

}  // namespace claims::institutional::lookups::qt
