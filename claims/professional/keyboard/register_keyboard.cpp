#include "claims/professional/keyboard/register_keyboard.h"

#include <map>

#include "claims/professional/lookups/entry_registration.h"

namespace claims::professional::keyboard {

namespace {

std::map<const form::ProfessionalFormContext*, std::unique_ptr<ProfessionalKeyboard>>& Registered() {
  static std::map<const form::ProfessionalFormContext*, std::unique_ptr<ProfessionalKeyboard>> forms;
  return forms;
}

}  // namespace

ProfessionalKeyboard* RegisteredKeyboard(const form::ProfessionalFormContext& context) {
  const auto it = Registered().find(&context);
  return it == Registered().end() ? nullptr : it->second.get();
}

ProfessionalKeyboard& RegisterProfessionalKeyboard(form::ProfessionalFormContext& context,
                                                   const framework::ControlTable& table, form::RowPaging& paging,
                                                   core::Core& core, platform::UserInteraction& ui, FormSteps steps,
                                                   framework::ErrorPresenter::TabToErrorHooks tabToError) {
  auto& slot = Registered()[&context];
  slot = std::make_unique<ProfessionalKeyboard>(context, table, paging, core, ui);
  ProfessionalKeyboard* k = slot.get();
  KeyboardPorts& p = k->ports;
  p.form = std::move(steps);
  p.tabToError = std::move(tabToError);
  // The line handlers' parts, read when used: they may register later.
  const form::ProfessionalFormContext* ctx = &context;
  p.clearRendPhysChanged = [ctx] {
    if (lookups::ProfessionalEntryHandlers* h = lookups::RegisteredEntryHandlers(*ctx))
      h->ports.state.rendPhysChanged = false;
  };
  p.saveReturnTabStop = [ctx](std::string_view page, std::string_view sub, std::string_view control) {
    lookups::ProfessionalEntryHandlers* h = lookups::RegisteredEntryHandlers(*ctx);
    if (h && h->ports.saveReturnTabStop) h->ports.saveReturnTabStop(page, sub, control);
  };
  p.returnFromAutoJump = [ctx] {
    lookups::ProfessionalEntryHandlers* h = lookups::RegisteredEntryHandlers(*ctx);
    if (h && h->ports.returnFromAutoJump) h->ports.returnFromAutoJump();
  };
  p.attachments.autoFillCertificationNumbers = [ctx](int line) {
    lookups::ProfessionalEntryHandlers* h = lookups::RegisteredEntryHandlers(*ctx);
    if (h && h->ports.autoFillCertificationNumbers) h->ports.autoFillCertificationNumbers(line);
  };
  p.anyDiagCode9To12Filled = [ctx] {
    lookups::ProfessionalEntryHandlers* h = lookups::RegisteredEntryHandlers(*ctx);
    return h && h->diagnoses.AnyDiagCode9To12Filled();
  };

  form::ProfessionalFormHooks& hooks = context.hooks;
  hooks.formShortCut = [k](framework::FormKey key) { return k->FormShortCut(key); };
  hooks.navigateRowsByArrowKey = [k](std::string_view, bool down) { k->arrows.NavigateRowsByArrowKey(down); };
  hooks.autoAdvanceFullField = [k](std::string_view control) { k->arrows.AutoAdvanceFullField(control); };
  // An edit given the shared edit menu has no lookup left, by F2 or its menu.
  hooks.runFieldLookup = [k, lookup = std::move(hooks.runFieldLookup)](std::string_view control) {
    if (!k->LostLookup(control) && lookup) lookup(control);
  };
  return *k;
}

}  // namespace claims::professional::keyboard
