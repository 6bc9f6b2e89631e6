/*
 * Builds the lookup handlers for a claim form and ties them to its context. The form's entry takes
 * the program's current dialogs, creates an object that holds them together with the handlers,
 * sets the settings, ICD rule and hooks, and then attaches everything to the context. The attached
 * closures share ownership of the handlers, while the registry by context address holds only a
 * weak pointer, so it never keeps them alive. The other overload attaches handlers that its caller
 * owns and does not register them.
 */
#include "claims/institutional/lookups/lookup_registration.h"

#include <map>
#include <string>

#include "core/core_state.h"
#include "platform/interaction/interaction.h"

namespace claims::institutional::lookups {
namespace {

using framework::ControlEvent;

// No dialog: every selection is cancelled.
class NoLookupDialogs : public LookupDialogs {
 public:
  bool SelectPatient(bool, const parties::TPatientSelectionOptions&, parties::TPatientSelection&) override {
    return false;
  }
  bool SelectReferencePayer(const parties::TPayerSelectionOptions&, parties::TPayerSelection&) override {
    return false;
  }
  bool SelectPayer(const parties::TPayerSelectionOptions&, parties::TPayerSelection&) override { return false; }
  bool SelectProviderUB92(const parties::TProviderSelectionOptions&, parties::TProviderSelection&) override {
    return false;
  }
  bool SelectPhysician(const parties::TUPINSelectionOptions&, parties::TUPINSelection&) override { return false; }
  // Clearing is what signals the cancel in the methods that return nothing; a start value left in
  // place would look like a choice.
  void SelectCode(const codes::pickers::TCodeSelectionOptions&, std::string& code) override { code.clear(); }
  bool SelectHCPCSCode(const codes::THCPCSSelectionOptions&, codes::THCPCSSelection&) override { return false; }
  bool SelectRevenueCode(const codes::TRevCodeSelectionOptions&, codes::TRevCodeSelection&) override { return false; }
  void SelectICDCodeWithGEM(const codes::TICDSelectionOptions&, std::uint8_t&, codes::TICDGEMSelectionResults& gem,
                            std::string& code) override {
    // Reset along with the code, so that no mapping from an earlier selection is left beside an
    // empty code.
    gem = {};
    code.clear();
  }
  void SelectModifier(const codes::pickers::TModifierSelectionOptions&, std::string& modifier) override {
    modifier.clear();
  }
  void SelectTOB(const codes::assignments::TTobSelectionOptions&, std::string& tob) override { tob.clear(); }
  bool SelectFacility(const codes::TFacilitySelectionOptions&, codes::TFacilitySelection&) override { return false; }
  void SelectRemitRemarkCode(const std::string&, std::string& code) override { code.clear(); }
  void SelectCasReasonCode(const std::string&, std::string& code) override { code.clear(); }
};

// Created on first use, so it is ready whenever it is first asked for. It returns the pointer by
// reference because SetProgramLookupDialogs() replaces it in place.
std::shared_ptr<LookupDialogs>& ProgramDialogs() {
  static std::shared_ptr<LookupDialogs> dialogs = std::make_shared<NoLookupDialogs>();
  return dialogs;
}

// Keyed by the context's address. An entry stays behind when its handlers are gone, but its weak
// pointer then locks to nullptr.
std::map<const void*, std::weak_ptr<InstitutionalLookupHandlers>>& Registered() {
  static std::map<const void*, std::weak_ptr<InstitutionalLookupHandlers>> registered;
  return registered;
}

// Static because LookupHost keeps a reference to its table; a temporary would leave that reference
// dangling.
const framework::ControlTable& NoControls() {
  static const framework::ControlTable table;
  return table;
}

// Both ends are included: stem ValueAmt with 1 to 16 attaches ValueAmt1 up to ValueAmt16, all with
// the same handler.
template <class F>
void OnEach(framework::HandlerBinder& binder, const char* stem, int from, int to, ControlEvent event, F handler) {
  for (int i = from; i <= to; ++i) binder.Attach(stem + std::to_string(i), event, handler);
}

// Every hook and handler holds keep, so the handlers live as long as the
// context holds any of them.
void Attach(InstitutionalLookupHandlers& h, const std::shared_ptr<void>& keep) {
  form::InstitutionalFormContext& context = h.host.context;
  context.hooks.runFieldLookup = [&h, keep](std::string_view control) {
    h.lookup.RunFieldLookup(std::string(control));
  };
  // The hook counts slots from 0 and the lookup from 1, so slot 0 becomes 1.
  context.hooks.autoFillUniqueProvider = [&h, keep](int slot) { return h.lookup.AutoFillUniqueProvider(slot + 1); };

  framework::HandlerBinder& b = context.handlers;
  // Must run before the attachments below. Afterwards the exits added here would be found too, and
  // LookupHost::fieldExit() would skip controls whose exit the form had not run.
  for (const framework::ControlSpec& c : h.host.table.controls())
    if (b.Has(c.name, ControlEvent::Exit)) h.host.hooks.exitsRunBefore.insert(c.name);
  CodeRowHandlers& rows = h.codeRows;
  // Turns a member function into an event handler: it copies the control name into a string and
  // calls the method on the object. The object is captured by reference, so its life depends on
  // keep or, when keep is null, on the caller.
  auto own = [keep](auto method, auto& object) {
    return [method, &object, keep](std::string_view control) { (object.*method)(std::string(control)); };
  };
  b.Attach("CondCode10", ControlEvent::Exit, own(&CodeRowHandlers::CondCode10Exit, rows));
  b.Attach("OccDate8", ControlEvent::Exit, own(&CodeRowHandlers::OccDate8Exit, rows));
  b.Attach("SpanThru4", ControlEvent::Exit, own(&CodeRowHandlers::SpanThru4Exit, rows));
  // These five share one handler; the control name passed in is what tells them apart.
  for (const char* last : {"CondCode16", "OccDate16", "SpanThru8", "SpanThru9", "SpanThru10"})
    b.Attach(last, ControlEvent::Exit, own(&CodeRowHandlers::AdditionalCOSVLastFieldExit, rows));
  OnEach(b, "ValueAmt", 1, 16, ControlEvent::Enter, own(&CodeRowHandlers::ValueAmtEnter, rows));
  OnEach(b, "ValueAmt", 1, 16, ControlEvent::Exit, own(&CodeRowHandlers::ValueAmtExit, rows));

  DiagnosisHandlers& d = h.diagnoses;
  // The list comes to 66 controls: 3 named here, 24 ODiag, 24 OProc, 3 RVDiag and 12 ECode. Each
  // gets the same enter and change handlers; the exits differ and are attached separately below.
  std::vector<std::string> codes{"PDiag", "AdmitDiag", "PProc"};
  for (int i = 1; i <= 24; ++i) codes.push_back("ODiag" + std::to_string(i));
  for (int i = 1; i <= 24; ++i) codes.push_back("OProc" + std::to_string(i));
  for (int i = 1; i <= 3; ++i) codes.push_back("RVDiag" + std::to_string(i));
  for (int i = 1; i <= 12; ++i) codes.push_back("ECode" + std::to_string(i));
  for (const std::string& c : codes) {
    b.Attach(c, ControlEvent::Enter, own(&DiagnosisHandlers::DiagProcEnter, d));
    b.Attach(c, ControlEvent::Change, own(&DiagnosisHandlers::DiagProcChange, d));
  }
  // Every code control ends up with exactly one exit handler from here: 29 get this check, 35 the
  // cleanup, and ODiag17 and ECode3 their own, which makes the 66. A control added to the list
  // above needs its exit chosen here as well.
  auto check = own(&DiagnosisHandlers::DiagProcIcdCheckExit, d);
  b.Attach("AdmitDiag", ControlEvent::Exit, check);
  b.Attach("PProc", ControlEvent::Exit, check);
  OnEach(b, "RVDiag", 1, 3, ControlEvent::Exit, check);
  OnEach(b, "OProc", 1, 24, ControlEvent::Exit, check);
  auto cleanup = own(&DiagnosisHandlers::CleanupDiagnosisExit, d);
  b.Attach("PDiag", ControlEvent::Exit, cleanup);
  // ODiag17 is left out because it gets its own exit handler below.
  for (int i = 1; i <= 24; ++i)
    if (i != 17) b.Attach("ODiag" + std::to_string(i), ControlEvent::Exit, cleanup);
  // ECode3 is left out for the same reason.
  for (int i = 1; i <= 12; ++i)
    if (i != 3) b.Attach("ECode" + std::to_string(i), ControlEvent::Exit, cleanup);
  b.Attach("ODiag17", ControlEvent::Exit, own(&DiagnosisHandlers::ODiag17Exit, d));
  b.Attach("ECode3", ControlEvent::Exit, own(&DiagnosisHandlers::ECode3Exit, d));
  // A date field outside the code list, so it gets this exit but no enter or change handler.
  b.Attach("OProcDate5", ControlEvent::Exit, own(&DiagnosisHandlers::OProcDate5Exit, d));
  b.Attach("ScrollBoxDiagnosis", ControlEvent::Click, [&d, keep](std::string_view) { d.ScrollBoxDiagnosisClick(); });
  b.Attach("ScrollBoxDiagnosis2", ControlEvent::Click, [&d, keep](std::string_view) { d.ScrollBoxDiagnosis2Click(); });
}

}  // namespace

void SetProgramLookupDialogs(std::shared_ptr<LookupDialogs> dialogs) {
  // Null puts the cancelling dialogs back, so the stored pointer is never empty and
  // ProgramLookupDialogs() can dereference it without a test.
  ProgramDialogs() = dialogs ? std::move(dialogs) : std::make_shared<NoLookupDialogs>();
}

// The reference is good only while these dialogs stay installed or someone else holds them; do not
// keep it across a call to SetProgramLookupDialogs().
LookupDialogs& ProgramLookupDialogs() { return *ProgramDialogs(); }

std::shared_ptr<InstitutionalLookupHandlers> RegisterInstitutionalLookups(form::InstitutionalFormContext& context,
                                                                          LookupHooks hooks) {
  // The dialogs stay with the handlers even when the program installs others.
  std::shared_ptr<LookupDialogs> dialogs = ProgramDialogs();
  // Adds ownership of the dialogs, which the base knows only by reference.
  struct Owned : InstitutionalLookupHandlers {
    // The base is built before the member, so it reads *d while d still holds the pointer. The
    // move afterwards hands over ownership without moving the dialogs object, and the base's
    // reference stays valid.
    Owned(form::InstitutionalFormContext& c, std::shared_ptr<LookupDialogs> d)
        : InstitutionalLookupHandlers(c, c.controls ? *c.controls : NoControls(), platform::currentInteraction(), *d),
          dialogs(std::move(d)) {}
    std::shared_ptr<LookupDialogs> dialogs;
  };
  // Created as Owned and returned as the base type. The shared pointer remembers the real type, so
  // the dialogs are released properly although the base has no virtual destructor.
  auto handlers = std::make_shared<Owned>(context, dialogs);
  handlers->host.settings = LookupSettingsFrom(context.document.core().settings);
  handlers->host.icdVersionRule = InstitutionalIcdVersionRule();
  // Must come before Attach(), which adds names to exitsRunBefore inside these hooks; assigning
  // later would wipe them out.
  handlers->host.hooks = std::move(hooks);
  // Passed twice: as the object to attach and as the owner that each closure copies.
  Attach(*handlers, handlers);
  // Registering the same context again replaces its earlier entry.
  Registered()[&context] = handlers;
  return handlers;
}

bool LookupSwitchedOff(const form::InstitutionalFormContext& context, std::string_view control) {
  // Without the grant no lookup is switched off. With it, PatMI gives true and PDiag false, since
  // only the four exact names below match.
  if (!context.gate.ModifyTransmittedGranted()) return false;
  for (std::string_view name : {"PatLName", "PatFName", "PatMI", "PatSuffix"})
    if (control == name) return true;
  return false;
}

std::shared_ptr<InstitutionalLookupHandlers> LookupHandlersOf(const form::InstitutionalFormContext& context) {
  // Uses find() so that asking about an unknown context does not add an empty entry.
  const auto it = Registered().find(&context);
  return it == Registered().end() ? nullptr : it->second.lock();
}

// With a null owner the closures keep nothing alive. LookupHandlersOf() will not find these
// handlers, and their settings, rule and hooks stay as the caller set them.
void RegisterInstitutionalLookups(InstitutionalLookupHandlers& handlers) { Attach(handlers, nullptr); }

}  // namespace claims::institutional::lookups
