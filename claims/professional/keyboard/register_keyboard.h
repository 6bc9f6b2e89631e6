// Joins the keyboard commands to the professional claim form: the form's key
// preview, its arrow keys and the automatic advance after a change go to
// them, and the line handlers' state and return point are reached through
// the handlers registered for the same form. Kept for the form's context.
#pragma once

#include <memory>

#include "claims/professional/keyboard/keyboard_commands.h"

namespace claims::professional::keyboard {

ProfessionalKeyboard& RegisterProfessionalKeyboard(form::ProfessionalFormContext& context,
                                                   const framework::ControlTable& table, form::RowPaging& paging,
                                                   core::Core& core, platform::UserInteraction& ui, FormSteps steps,
                                                   framework::ErrorPresenter::TabToErrorHooks tabToError);

// The commands registered for a form's context (nullptr for none): where the
// window joins its clipboard, boxes and popup menus. The recurring groups and
// the attachments are reached through their own registrations.
ProfessionalKeyboard* RegisteredKeyboard(const form::ProfessionalFormContext& context);

}  // namespace claims::professional::keyboard
