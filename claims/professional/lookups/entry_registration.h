// Joins the professional line, diagnosis, provider and lookup handlers to
// the claim form: their ports over the form's context, hooks and row
// paging, and their handlers attached to the form's controls. The
// handlers live as long as the form's handler binder.
#pragma once

#include <memory>

#include "claims/framework/control_table.h"
#include "claims/professional/form/professional_form_context.h"
#include "claims/professional/lookups/lookup_dispatcher.h"

namespace platform {
class UserInteraction;
}

namespace claims::professional::lookups {

struct ProfessionalEntryHandlers {
  ProfessionalEntryHandlers(form::ProfessionalFormContext& context, const framework::ControlTable& controls,
                            const core::Settings& settings);
  lines::EntryPorts ports;
  lines::DiagnosisChecks diagnoses;
  lines::LineItemHandlers lineItems;
  ProviderFills providers;
  LookupDispatcher lookup;
};

// The dialogs the lookups open in this program (the Qt layer installs the
// reference dialogs; empty entries open nothing).
LookupDialogs& ProgramLookupDialogs();

// Attaches the handlers and fills the form hooks they own (the lookup of a
// control, the extended line exit); returns them for the caller's further
// wiring. They are kept for the form's context until it registers again.
// Where the field exit's own registration also takes the controls these
// handlers own, set ports.fieldExitRunsFirst so that their exits do not
// validate a second time.
// Warnings go to interaction when given.
std::shared_ptr<ProfessionalEntryHandlers> RegisterProfessionalEntryHandlers(
    form::ProfessionalFormContext& context, const framework::ControlTable& controls, const core::Settings& settings,
    platform::UserInteraction* interaction = nullptr);

// The handlers registered for a form's context (nullptr for none): where the
// other units' hooks (role rows, attachment indicators) are joined.
ProfessionalEntryHandlers* RegisteredEntryHandlers(const form::ProfessionalFormContext& context);

}  // namespace claims::professional::lookups
