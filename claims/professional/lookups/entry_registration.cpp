/*
 * Builds the bundle of entry handlers for one claim form and connects it in both directions. The
 * ports given to the handlers become closures over the form's hooks, document and row paging, and
 * three of the form's hooks become closures that call back into the bundle. Registration sets the
 * ports first, then the dialogs and hooks, lays out the local fields, binds the handlers to the
 * controls and finally keeps the bundle in a static map under the context's address. Later callers
 * find it there by passing the same context object.
 */
#include "claims/professional/lookups/entry_registration.h"

#include <map>

#include "claims/professional/form/row_paging.h"
#include "claims/professional/lookups/local_field_layout.h"
#include "core/sharedtables/global_lists.h"
#include "platform/interaction/interaction.h"

namespace claims::professional::lookups {

// Members are built in the order the header declares them, so ports exists before the handlers
// that receive it, and lookup comes last because it also takes providers and diagnoses. Keep that
// order when adding a member.
ProfessionalEntryHandlers::ProfessionalEntryHandlers(form::ProfessionalFormContext& context,
                                                     const framework::ControlTable& controls,
                                                     const core::Settings& settings)
    : ports(context, controls, context.document, settings),
      diagnoses(ports),
      lineItems(ports),
      providers(ports),
      lookup(ports, providers, diagnoses) {}

namespace {
// The handlers of each form, kept as long as the program (as the form is).
std::map<const form::ProfessionalFormContext*, std::shared_ptr<ProfessionalEntryHandlers>>& Registered() {
  static std::map<const form::ProfessionalFormContext*, std::shared_ptr<ProfessionalEntryHandlers>> forms;
  return forms;
}
}  // namespace

ProfessionalEntryHandlers* RegisteredEntryHandlers(const form::ProfessionalFormContext& context) {
  // The key is the address of the context, so a copy of a context finds nothing. The returned
  // pointer does not own the handlers; a new registration for the same context replaces the entry
  // behind it.
  const auto it = Registered().find(&context);
  return it == Registered().end() ? nullptr : it->second.get();
}

LookupDialogs& ProgramLookupDialogs() {
  static LookupDialogs dialogs;
  return dialogs;
}

std::shared_ptr<ProfessionalEntryHandlers> RegisterProfessionalEntryHandlers(
    form::ProfessionalFormContext& context, const framework::ControlTable& controls, const core::Settings& settings,
    platform::UserInteraction* interaction) {
  // The closures below capture the raw pointer self. Those stored in h->ports would otherwise hold
  // a shared pointer to the object that contains them, and it could never be freed.
  auto h = std::make_shared<ProfessionalEntryHandlers>(context, controls, settings);
  lines::EntryPorts& p = h->ports;
  p.icdRules = &core::globalLists().Master1500IcdVersionControlList;
  form::ProfessionalFormHooks& hooks = context.hooks;
  ProfessionalEntryHandlers* self = h.get();
  // The other units' hooks are read when called: they may be set after us.
  // Values set by code are stored with the load counter up; a store hook
  // that keeps out of loads would drop them, so those go to the row here.
  p.storeControlValue = [&hooks, &context, self](std::string_view control, bool append) {
    if (!hooks.storeControlValue || context.loading()) return lines::StoreToDocument(self->ports, control, append);
    return hooks.storeControlValue(control, append);
  };
  p.fieldExit = [&hooks, self](std::string_view control) {
    if (hooks.fieldExit) {
      hooks.fieldExit(control);
    } else {
      lines::StoreToDocument(self->ports, control, true);
    }
  };
  p.controlChanged = [&hooks](std::string_view control) {
    if (hooks.controlChanged) hooks.controlChanged(control);
  };
  p.recalculateClaimTotals = [&hooks](bool charges) {
    if (hooks.recalculateClaimTotals) hooks.recalculateClaimTotals(charges);
  };
  p.updateProviderPinFields = [&hooks] {
    if (hooks.updateProviderPinFields) hooks.updateProviderPinFields();
  };
  // The triggers are evaluated before the load scope opens. The indicators are then shown with the
  // load counter up, so what they set counts as loading.
  p.refreshAttachmentTriggers = [&hooks, &context](int line) {
    if (hooks.evaluateAttachmentTriggers) hooks.evaluateAttachmentTriggers(line);
    framework::LoadScope loading(context.load());
    if (hooks.showLineAttachments) hooks.showLineAttachments(line, false);
  };
  // An entry in context.tags overrides the tag from the control table. PerformControlLookup
  // decodes the lookup kind from the tag, so such an entry can change which lookup a control
  // opens.
  p.tagOf = [&context](const framework::ControlSpec& control) {
    const auto it = context.tags.find(control.name);
    return it != context.tags.end() ? it->second : control.tag;
  };
  p.startClaimEdit = [&context] {
    if (context.document.startClaimEdit) context.document.startClaimEdit();
  };
  // Without row paging these ports keep their initial state, so callers test them first, as
  // PlaceCombination does with selectServiceLine. The closures and the two addresses point into
  // the paging object, which must outlive the ports.
  if (form::RowPaging* paging = context.paging) {
    p.firstLineShown = [paging] { return paging->lineTop(); };
    p.showLinePage = [paging](int top) { paging->ShowLinePage(top); };
    p.selectServiceLine = [paging](int line) { paging->SelectServiceLine(line); };
    p.deleteServiceLine = [paging](int line) { paging->DeleteServiceLine(line); };
    p.pendingFocusControl = &paging->pendingFocusControl;
    p.lastLineControl = &paging->lastLineControl;
  }
  // The program's dialogs are taken over at this moment, so they have to be installed before a
  // form registers. The interaction serves for warnings when no warn dialog was installed.
  h->lookup.dialogs = ProgramLookupDialogs();
  if (interaction && !h->lookup.dialogs.warn)
    h->lookup.dialogs.warn = [interaction](std::string_view text) {
      interaction->message(text, platform::MessageKind::warning);
    };
  // The explicit int& return type matters: a plain lambda would return a copy, and the hook's
  // caller could not reset the counter.
  hooks.gemLookupCount = [self]() -> int& { return self->ports.state.gemLookupCount; };
  hooks.runFieldLookup = [self](std::string_view control) { self->lookup.PerformControlLookup(control); };
  hooks.storeExtLineItem = [self](std::string_view control) { self->lineItems.StoreExtLineItem(control); };

  // The form lays its local fields out before the registrations: shown now.
  hooks.layoutLocalFields = [&context] {
    // Assignments, group names and the sizing hook are read on each call, so calling the hook
    // again picks up changes. The indexes 0, 1 and 2 rely on the claim, payer, line order of
    // ProfessionalLocalFieldGroups.
    const core::LocalFieldAssignments& fields = core::LocalFields();
    const std::vector<LocalFieldGroup> groups = ProfessionalLocalFieldGroups();
    const SizeLocalFieldEdits& size = context.hooks.sizeLocalFieldEdits;
    ShowLocalFields(context.view, groups[0], fields[core::LocalFieldSection::Claim1500], size);
    ShowLocalFields(context.view, groups[1], fields[core::LocalFieldSection::Claim1500Payer], size);
    ShowLocalFields(context.view, groups[2], fields[core::LocalFieldSection::Claim1500Line], size);
  };
  hooks.layoutLocalFields();

  framework::HandlerBinder& binder = context.handlers;
  h->diagnoses.Register(binder);
  h->lineItems.Register(binder);
  h->providers.Register(binder);
  // An earlier bundle for this context is released here unless someone else still holds it. The
  // hooks that capture self already point to the new one.
  Registered()[&context] = h;
  return h;
}

}  // namespace claims::professional::lookups
