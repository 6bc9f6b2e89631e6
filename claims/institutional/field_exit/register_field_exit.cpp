/*
 * Binds the enter, exit and click events of a form's controls to the line grid or the common exit,
 * choosing by control name, binding text and tag group. The bound lambdas keep a raw pointer to
 * the handlers, which must therefore outlive the events. Constructing handlers enters them in a
 * registry keyed by the form's address and destroying them takes them out, so other units reach
 * them from the form alone. One registration hands the handlers to its caller, the other keeps
 * them in a static map.
 */
#include "claims/institutional/field_exit/register_field_exit.h"

#include <algorithm>
#include <map>

#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "platform/interaction/interaction.h"

namespace claims::institutional::field_exit {

namespace {

std::map<const form::InstitutionalFormContext*, InstitutionalFieldExitHandlers*>& Registered() {
  static std::map<const form::InstitutionalFormContext*, InstitutionalFieldExitHandlers*> forms;
  return forms;
}

// What the forms registered through their context alone.
std::map<const form::InstitutionalFormContext*, std::unique_ptr<InstitutionalFieldExitHandlers>>& Owned() {
  // First reached after a handlers constructor has used Registered(), so at program end this map
  // is destroyed first, and the destructors it runs still find the registry alive.
  static std::map<const form::InstitutionalFormContext*, std::unique_ptr<InstitutionalFieldExitHandlers>> forms;
  return forms;
}

bool Prefixed(const std::string& binding, std::string_view prefix) {
  // The text must be longer than the prefix: L_REVCD passes for L_, while L_ alone and LC_REVCD do
  // not.
  return binding.size() > prefix.size() && binding.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// The initializers rely on the order of the members in the struct: ownList and ownRefs must exist
// before exit takes references to them, and exit before lines.
InstitutionalFieldExitHandlers::InstitutionalFieldExitHandlers(form::InstitutionalFormContext& form,
                                                               const framework::ControlTable& table,
                                                               edits::TEditValidationList* list,
                                                               framework::ControlRefs* refs,
                                                               platform::UserInteraction* interaction)
    : ownList(list ? nullptr : std::make_unique<edits::TEditValidationList>()),
      ownRefs(refs ? nullptr : std::make_unique<framework::ControlRefs>()),
      exit(form, table, list ? *list : *ownList, refs ? *refs : *ownRefs, interaction),
      lines(exit) {
  Registered()[&form] = this;
}

InstitutionalFieldExitHandlers::~InstitutionalFieldExitHandlers() {
  auto it = Registered().find(&exit.form());
  // A newer registration for the same form may have replaced the entry; only the handlers it still
  // points to may remove it.
  if (it != Registered().end() && it->second == this) Registered().erase(it);
}

InstitutionalFieldExitHandlers* FieldExitOf(form::InstitutionalFormContext& form) {
  auto it = Registered().find(&form);
  return it == Registered().end() ? nullptr : it->second;
}

void StoreAndEditOnExit(form::InstitutionalFormContext& form, std::string_view control) {
  if (InstitutionalFieldExitHandlers* h = FieldExitOf(form)) h->exit.StoreAndEditOnExit(control);
}

namespace {

void Attach(InstitutionalFieldExitHandlers& handlers, form::InstitutionalFormContext& form,
            const framework::ControlTable& table) {
  InstitutionalFieldExitHandlers* h = &handlers;
  h->exit.processor().settings.Load(core::core());
  h->lines.LoadSettings(core::core());
  framework::HandlerBinder& binder = form.handlers;
  using framework::ControlEvent;
  for (const framework::ControlSpec& c : table.controls()) {
    if (!framework::IsDataClass(c.cls)) continue;
    const std::string binding = framework::BindingText(c);
    const int group = core::forms::GetControlTagValue(c.tag, core::forms::tsGroup);
    const bool gridColumn = std::any_of(std::begin(kLineGridStems), std::end(kLineGridStems), [&](std::string_view s) {
      return framework::HandlerBinder::StemMatches(s, c.name);
    });
    const bool svdDetail = std::find(std::begin(kSvdDetailControls), std::end(kSvdDetailControls), c.name) !=
                           std::end(kSvdDetailControls);
    // The first branch that fits wins, so the narrower tests come first. A grid column needs both
    // a listed name stem and an L_ binding; with another binding it falls through to the later
    // tests.
    if (gridColumn && Prefixed(binding, "L_")) {
      binder.Attach(c.name, ControlEvent::Enter, [h](std::string_view n) { h->lines.LineControlEnter(n); });
      binder.Attach(c.name, ControlEvent::Exit, [h](std::string_view n) { h->lines.LineItemOnExit(n); });
    } else if (svdDetail) {
      binder.Attach(c.name, ControlEvent::Enter, [h](std::string_view n) { h->lines.EnterSvdDetail(n); });
      binder.Attach(c.name, ControlEvent::Exit, [h](std::string_view n) { h->lines.LeaveSvdDetail(n); });
    } else if (Prefixed(binding, "LC_") && group >= 300 && group <= 302) {
      binder.Attach(c.name, ControlEvent::Enter, [h](std::string_view n) { h->lines.EnterSvdRow(n); });
      binder.Attach(c.name, ControlEvent::Exit, [h](std::string_view n) { h->lines.LeaveSvdRow(n); });
    } else if (Prefixed(binding, "CO_") && group >= 310 && group <= 312) {
      binder.Attach(c.name, ControlEvent::Enter, [h](std::string_view n) { h->lines.EnterLineCasRow(n); });
      binder.Attach(c.name, ControlEvent::Exit, [h](std::string_view n) { h->lines.LeaveLineCasRow(n); });
    } else if (Prefixed(binding, "L_") && binding.find('(') == std::string::npos) {
      // Extended line fields get no enter handler here. An L_ binding with a parenthesis that is
      // no grid column skips this branch and may still get the common exit.
      binder.Attach(c.name, ControlEvent::Exit, [h](std::string_view n) { h->lines.ExtLineItemOnExit(n); });
    } else if ((c.handlers & framework::hrExit) && !(c.handlers & framework::hrOwnExit)) {
      // A control flagged hrOwnExit as well as hrExit gets no binding from this branch.
      binder.Attach(c.name, ControlEvent::Exit, [h](std::string_view n) { h->exit.StoreAndEditOnExit(n); });
    }
  }
  // The line frame's paging buttons.
  for (const char* b : {"BtnLineSvdUp", "BtnLineSvdDown"})
    binder.Attach(b, ControlEvent::Click, [h](std::string_view n) { h->lines.PageSvdRows(n.ends_with("Down")); });
  // The clicked button's name gives the direction: BtnLineSvdCasDown passes true, BtnLineSvdCasUp
  // false.
  for (const char* b : {"BtnLineSvdCasUp", "BtnLineSvdCasDown"})
    binder.Attach(b, ControlEvent::Click, [h](std::string_view n) { h->lines.PageLineCasRows(n.ends_with("Down")); });
}

}  // namespace

std::unique_ptr<InstitutionalFieldExitHandlers> RegisterInstitutionalFieldExit(
    form::InstitutionalFormContext& form, const framework::ControlTable& table, edits::TEditValidationList& list,
    framework::ControlRefs& refs, platform::UserInteraction* interaction) {
  auto handlers = std::make_unique<InstitutionalFieldExitHandlers>(form, table, &list, &refs, interaction);
  Attach(*handlers, form, table);
  return handlers;
}

InstitutionalFieldExitHandlers& RegisterInstitutionalFieldExit(form::InstitutionalFormContext& form,
                                                               InstitutionalExitStates states) {
  // Static, so that a reference to it stays valid after the call. With this empty table Attach
  // binds only the paging buttons.
  static const framework::ControlTable kNoControls;
  // Null is passed for the references, so these handlers create their own ControlRefs; a null
  // errorList makes them create their own list too.
  auto handlers = std::make_unique<InstitutionalFieldExitHandlers>(
      form, form.controls ? *form.controls : kNoControls, form.errorList, nullptr, &platform::currentInteraction());
  Attach(*handlers, form, form.controls ? *form.controls : kNoControls);
  handlers->exit.formSuspended = std::move(states.suspended);
  handlers->exit.commandMovesFocus = std::move(states.commandMovesFocus);
  handlers->exit.beforeFirstActivation = std::move(states.beforeFirstActivation);
  auto& slot = Owned()[&form];
  // On a repeated registration this destroys the earlier handlers. The new constructor has already
  // replaced the registry entry, so the old destructor leaves it alone.
  slot = std::move(handlers);
  Registered()[&form] = slot.get();
  return *slot;
}

}  // namespace claims::institutional::field_exit
