/*
 * Builds the field exit handlers, loads their settings and points the form's hooks and bottom
 * buttons at them. The two overloads differ in ownership: one hands the handlers to the caller,
 * the other keeps them in a map by form and returns a reference. Both go through Attach, whose
 * lambdas hold a plain pointer to the handlers.
 */
#include "claims/professional/field_exit/register_field_exit.h"

#include <map>

#include "core/core_state.h"
#include "platform/interaction/interaction.h"

namespace claims::professional::field_exit {

namespace {

void Attach(ProfessionalFieldExitHandlers& handlers, form::ProfessionalFormContext& form,
            const framework::ControlTable& table) {
  // The hooks and button handlers capture this pointer and do not own the object, so it has to
  // outlive every call the form makes through them.
  ProfessionalFieldExitHandlers* h = &handlers;
  h->exit.processor().settings.Load(core::core());
  h->exit.checks.settings.Load(core::core());

  form::ProfessionalFormHooks& hooks = form.hooks;
  hooks.fieldExit = [h](std::string_view control) { h->exit.FieldExit(control); };
  hooks.storeControlValue = [h](std::string_view control, bool append) {
    h->exit.StoreControlValue(control, append);
    // The hook answers whether the store was refused, not what StoreControlValue returned, so the
    // processor must be asked right after the call.
    return !h->exit.processor().LastStoreRefused();
  };
  hooks.controlChanged = [h](std::string_view control) {
    // The listed memos go to their own change handler and return at once; ControlChanged must not
    // run for them as well.
    for (std::string_view memo : kAttachmentNarratives)
      if (control == memo) return h->exit.LineExtAttNarrativeChange(control);
    h->exit.ControlChanged(control);
  };

  // The form runs the field exit hook for every edit without an exit
  // handler of its own, and the typed handlers end in it.
  (void)table;
  framework::HandlerBinder& binder = form.handlers;
  using framework::ControlEvent;
  // A click handler the form has already attached is kept, here and for the two buttons below.
  if (!binder.Has("BtnSave", ControlEvent::Click))
    binder.Attach("BtnSave", ControlEvent::Click, [h](std::string_view) { h->buttons.BtnSaveClick(); });
  if (!binder.Has("BtnClose", ControlEvent::Click))
    binder.Attach("BtnClose", ControlEvent::Click, [h](std::string_view) { h->buttons.BtnCloseClick(); });
  if (!binder.Has("BtnCancelRun", ControlEvent::Click))
    binder.Attach("BtnCancelRun", ControlEvent::Click, [h](std::string_view) { h->buttons.BtnCancelRunClick(); });
}

// A static inside the function is built on first use and lives until the program ends.
std::map<const form::ProfessionalFormContext*, std::unique_ptr<ProfessionalFieldExitHandlers>>& Owned() {
  static std::map<const form::ProfessionalFormContext*, std::unique_ptr<ProfessionalFieldExitHandlers>> forms;
  return forms;
}

}  // namespace

std::unique_ptr<ProfessionalFieldExitHandlers> RegisterProfessionalFieldExit(
    form::ProfessionalFormContext& form, const framework::ControlTable& table, edits::TEditValidationList& list,
    framework::ControlRefs& refs, platform::UserInteraction* interaction) {
  // The caller must hold the returned pointer as long as the form can run its hooks.
  auto handlers = std::make_unique<ProfessionalFieldExitHandlers>(form, table, &list, &refs, interaction);
  Attach(*handlers, form, table);
  return handlers;
}

ProfessionalFieldExitHandlers& RegisterProfessionalFieldExit(form::ProfessionalFormContext& form,
                                                             const framework::ControlTable& table,
                                                             ProfessionalExitStates states,
                                                             edits::TEditValidationList* list) {
  // No references are passed, so the handlers create their own.
  auto handlers =
      std::make_unique<ProfessionalFieldExitHandlers>(form, table, list, nullptr, &platform::currentInteraction());
  Attach(*handlers, form, table);
  // Setting the states after Attach is enough, because they are read at each call and not copied
  // into the hooks.
  handlers->exit.formSuspended = std::move(states.suspended);
  handlers->exit.scattering = std::move(states.scattering);
  handlers->exit.beforeFirstActivation = std::move(states.beforeFirstActivation);
  auto& slot = Owned()[&form];
  slot = std::move(handlers);
  return *slot;
}

}  // namespace claims::professional::field_exit
