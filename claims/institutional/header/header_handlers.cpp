/*
 * Builds one shared object that holds the payer panel and the field handlers, and connects their
 * methods to the form's controls through the context's binder. The payers' data controls share one
 * exit method, while the header's own fields get separate enter, change and exit methods. The same
 * object then serves the context's hooks, so code that fills, clears or prepares a claim works on
 * the same changed flags and limits as the control events do.
 */
#include "claims/institutional/header/header_handlers.h"


namespace claims::institutional::header {

namespace {

using framework::ControlEvent;

constexpr std::string_view kPatientControls[] = {"PatLName", "PatFName", "PatMI",    "PatSuffix",
                                                 "PatAddr1", "PatAddr2", "PatCity",  "PatState",
                                                 "PatZip",   "PatCountry", "PatDOB", "PatSex"};
// The occurrence dates of the first code page.
constexpr int kHomeHealthOccurrenceDates = 7;

}  // namespace

std::shared_ptr<HeaderHandlers> RegisterHeaderHandlers(form::InstitutionalFormContext& context, HeaderSeams seams) {
  auto h = std::make_shared<HeaderHandlers>(context, *context.controls, std::move(seams));
  framework::HandlerBinder& b = context.handlers;
  // Each handler holds the state it works on.
  auto bind = [&h](auto member, auto method) {
    // bind itself only refers to h, but the handler it returns copies the pointer, so the handler
    // stays valid after this function returns. The first member pointer picks the panel or the
    // fields, the second the method to call on it.
    return [h, member, method](std::string_view control) { ((h.get()->*member).*method)(control); };
  };
  const auto p = &HeaderHandlers::payers;
  const auto f = &HeaderHandlers::fields;

  for (int slot = 0; slot < document::kPayerSlots; ++slot) {
    // Slot 0 takes tag group 21 and slot 2 group 23, and the extended controls follow from 24. A
    // fourth slot would run into group 24 and past the three entries of kExtended, so both must
    // change before the number of slots does.
    for (const std::string& c : h->access.groupControls(21 + slot))
      b.Take(c, ControlEvent::Exit, bind(p, &PayerPanel::PayerOnExit));
    constexpr void (HeaderFieldHandlers::*kExtended[])(std::string_view) = {
        &HeaderFieldHandlers::ExtPayerPrimaryOnExit, &HeaderFieldHandlers::ExtPayerSecondaryOnExit,
        &HeaderFieldHandlers::ExtPayerTertiaryOnExit};
    for (const std::string& c : h->access.groupControls(24 + slot))
      b.Take(c, ControlEvent::Exit, bind(f, kExtended[slot]));
  }
  b.AttachRow("PayerID", ControlEvent::Enter, bind(p, &PayerPanel::PayerID1Enter));
  b.AttachRow("PayerID", ControlEvent::Change, bind(p, &PayerPanel::PayerIDChange));
  b.AttachRow("Provider", ControlEvent::Enter, bind(p, &PayerPanel::ProviderOnEnter));
  b.AttachRow("Provider", ControlEvent::Change, bind(p, &PayerPanel::ProviderChange));
  b.AttachRow("PatRel", ControlEvent::Enter, bind(p, &PayerPanel::PatRelEnter));
  b.AttachRow("PatRel", ControlEvent::Change, bind(p, &PayerPanel::PatRelChange));

  b.Attach("PCN", ControlEvent::Enter, bind(f, &HeaderFieldHandlers::PCNEnter));
  b.Attach("PCN", ControlEvent::Change, bind(f, &HeaderFieldHandlers::PCNChange));
  b.Take("PCN", ControlEvent::Exit, bind(f, &HeaderFieldHandlers::PCNExit));
  b.Take("TOB", ControlEvent::Exit, bind(f, &HeaderFieldHandlers::TOBExit));
  b.Take("LOB", ControlEvent::Exit, bind(f, &HeaderFieldHandlers::LOBExit));
  b.AttachRow("Revcd", ControlEvent::Enter, bind(f, &HeaderFieldHandlers::Revcd1Enter));
  b.AttachRow("Revcd", ControlEvent::Change, bind(f, &HeaderFieldHandlers::Revcd1Change));
  for (std::string_view c : kPatientControls) {
    b.Attach(c, ControlEvent::Change, bind(f, &HeaderFieldHandlers::PatientInfoChange));
    b.Take(c, ControlEvent::Exit, bind(f, &HeaderFieldHandlers::PatientInfoExit));
  }
  b.Attach("BtnRecalculate", ControlEvent::Click, bind(f, &HeaderFieldHandlers::BtnRecalculateClick));
  b.Take("CobInd", ControlEvent::Exit, bind(f, &HeaderFieldHandlers::CobIndExit));
  b.Attach("AnsiHHTrig", ControlEvent::Enter, bind(f, &HeaderFieldHandlers::AnsiHHTrigEnter));
  b.Take("AnsiHHTrig", ControlEvent::Exit, bind(f, &HeaderFieldHandlers::AnsiHHTrigExit));
  // The rows count from 1, so this takes OccDate1 to OccDate7; occurrence dates on later pages get
  // no exit here.
  for (int row = 1; row <= kHomeHealthOccurrenceDates; ++row)
    b.Take("OccDate" + std::to_string(row), ControlEvent::Exit, bind(f, &HeaderFieldHandlers::OccDateExit));
  b.AttachRow("ServDate", ControlEvent::Exit, bind(f, &HeaderFieldHandlers::ServiceFromDateExit));

  // The hooks share ownership of h, while h works on the context it was given. A caller that keeps
  // the result must therefore not use it after the context is gone.
  context.hooks.fillPayerFromSelection = [h](int slot, const reference::parties::TPayerSelection& payer) {
    h->payers.FillPayerFromSelection(slot, payer);
  };
  context.hooks.clearPayerReferenceFields = [h](int slot, bool keepLobAndName) {
    h->payers.ClearPayerReferenceFields(slot, keepLobAndName);
  };
  // Both halves are reset together, so that neither a patient change nor a relationship change
  // typed in one claim leads to a copy into the insured of the next.
  context.hooks.resetHeaderFlags = [h] {
    h->fields.ResetEditFlags();
    h->payers.ResetEditFlags();
  };
  // The LOB is read when the hook runs, not when it is set, so the control must already show the
  // claim's LOB.
  context.hooks.applyLobLineLimit = [h] { h->fields.ApplyLobLineLimit(h->access.text("LOB")); };
  // The trigger shown when a claim is prepared is the one its changes are told from.
  context.hooks.applyHomeHealthTrigger = [h] {
    h->fields.AnsiHHTrigEnter("AnsiHHTrig");
    h->fields.ApplyHomeHealthTrigger();
  };
  return h;
}

}  // namespace claims::institutional::header
