/*
 * Gives the lookup handlers one way to read and write the form's controls and to start the form's
 * own steps. Storing, entering edit mode, field exit and change handling each try their hook first
 * and otherwise use a plain version built on the control's spec, the context and the document.
 * Fills run under the load counter, which the plain exit and change steps test, so a fill is not
 * taken for typing. Tab order, focus and field binding are worked out from the control tables.
 */
#include "claims/institutional/lookups/lookup_host.h"

#include <algorithm>
#include <vector>

#include "claims/framework/error_presenter.h"
#include "common/text_util.h"
#include "core/forms/control_tag.h"
#include "platform/interaction/interaction.h"

namespace claims::institutional::lookups {

std::string LookupHost::text(std::string_view control) const {
  // A control the view lacks reads the same as a blank one.
  return view().hasControl(control) ? view().value(control) : std::string();
}

std::string LookupHost::trimmed(std::string_view control) const { return common::Trim(text(control)); }

void LookupHost::fill(std::string_view control, std::string_view value) {
  if (!view().hasControl(control)) return;
  // Held for this one write: if it raises a change event, the fallback in changed() sees
  // context.loading() and does not start an edit. A caller that wants the value kept must
  // therefore call store() or fieldExit() itself.
  framework::LoadScope loading(context.load());
  view().setValue(control, value);
}

void LookupHost::fillNumber(std::string_view control, double value) {
  if (!view().hasControl(control)) return;
  framework::LoadScope loading(context.load());
  const framework::ControlSpec* s = spec(control);
  // Two decimals apply when neither the form's table nor a frame's describes the control.
  view().setNumber(control, value, s ? s->decimals : 2);
}

void LookupHost::store(const std::string& control) {
  if (hooks.store) {
    hooks.store(control);
    return;
  }
  const framework::ControlSpec* s = spec(control);
  if (s == nullptr) return;
  document::InstitutionalDocument& doc = context.document;
  // A linked field wins over a header field: the value goes straight into its row, and fieldName
  // is not looked at.
  if (!s->linkedField.empty()) {
    std::string problem;
    // A refused store is reported only when the document also gives a reason.
    if (!doc.StoreControlToRow(control, s->linkedField, text(control), true, &problem) && !problem.empty())
      interaction.message(problem, platform::MessageKind::error);
    return;
  }
  if (!s->fieldName.empty()) editMode();
}

void LookupHost::editMode() {
  // Exactly one of the three runs, the most specific first.
  if (hooks.editMode) {
    hooks.editMode();
  } else if (context.startEdit) {
    context.startEdit();
  } else {
    context.document.StartMasterEdit();
  }
}

void LookupHost::fieldExit(const std::string& control, bool changedHere) {
  // The form has already run this control's exit, so a second run is skipped. After a rewrite by
  // the handler it must run again, because the first run saw the old value.
  if ((hooks.fieldExitRunsFirst || hooks.exitsRunBefore.contains(control)) && !changedHere) return;
  if (hooks.fieldExit) {
    hooks.fieldExit(control);
    return;
  }
  const framework::ControlSpec* s = spec(control);
  // The null test must come before s->cls is read.
  if (context.loading() || context.readOnly || s == nullptr || !framework::IsDataClass(s->cls)) return;
  if (s->linkedField.empty() && s->fieldName.empty()) return;
  store(control);
  // The fallback in store() returns without calling editMode() for a linked field, so it is called
  // here. For a header field it simply runs twice.
  editMode();
}

void LookupHost::changed(const std::string& control) {
  if (hooks.changed) {
    hooks.changed(control);
    return;
  }
  if (context.loading() || context.document.scattering || context.readOnly || view().readOnly(control)) return;
  editMode();
}

void LookupHost::warn(std::string_view message) { interaction.message(message, platform::MessageKind::warning); }

void LookupHost::letMessagesRun() { interaction.processPendingMessages(); }

bool LookupHost::errorFlashing() const {
  if (hooks.errorFlashing) return hooks.errorFlashing();
  // Without an error presenter nothing can be flashing.
  return context.errors != nullptr && context.errors->ErrorFlashRunning();
}

void LookupHost::showPageAndFocus(const std::string& page, const std::string& control, const std::string& subPage) {
  // The flag stays up until the method returns, so it covers the focus change as well as both page
  // switches.
  framework::PageSwitchScope switching(context.guards.switchingPage);
  view().showPage(page);
  if (!subPage.empty()) view().showPage(subPage);
  // Tested only after the pages are shown: canTakeFocus() refuses a control whose page is not in
  // front.
  if (!control.empty() && canTakeFocus(control)) view().setFocus(control);
}

const framework::ControlSpec* LookupHost::spec(std::string_view control) const {
  // The form's own table wins over a frame that uses the same control name; frames are then tried
  // in list order.
  if (const framework::ControlSpec* s = table.find(control)) return s;
  for (const framework::ControlTable* frame : frameTables)
    if (const framework::ControlSpec* s = frame->find(control)) return s;
  return nullptr;
}

int LookupHost::group(std::string_view control) const {
  const framework::ControlSpec* s = spec(control);
  return s ? core::forms::GetControlTagValue(s->tag, core::forms::tsGroup) : 0;
}

int LookupHost::lookupKind(std::string_view control) const {
  const framework::ControlSpec* s = spec(control);
  return s ? core::forms::GetControlTagValue(s->tag, core::forms::tsLookupKind) : 0;
}

std::string LookupHost::tabNeighbour(std::string_view control, int offset, bool focusable) const {
  const framework::ControlTable* owner = &table;
  for (const framework::ControlTable* frame : frameTables)
    if (table.find(control) == nullptr && frame->find(control) != nullptr) owner = frame;
  const framework::ControlSpec* from = owner->find(control);
  // A negative tab order means the control has no place in the sequence, so there is nothing to
  // count from.
  if (from == nullptr || from->tabOrder < 0 || offset == 0) return {};
  std::vector<const framework::ControlSpec*> stops;
  for (const framework::ControlSpec& c : owner->controls()) {
    if (c.tabOrder < 0 || !framework::IsDataClass(c.cls)) continue;
    // The starting control stays in the list even if it cannot take the focus now, because the
    // offset is counted from its position.
    if (&c != from && focusable && !canTakeFocus(c.name)) continue;
    stops.push_back(&c);
  }
  // Stable, so controls with equal tab order keep their order in the table.
  std::stable_sort(stops.begin(), stops.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  const auto at = std::find(stops.begin(), stops.end(), from);
  // Signed, so a step before the first stop shows as negative. With three stops and the start at
  // index 1, offset 1 gives 2, the last stop; offset -2 gives -1 and so an empty name. There is no
  // wrapping round.
  const long index = static_cast<long>(at - stops.begin()) + offset;
  // The end test catches a starting control that is not a data class and was therefore left out of
  // the list.
  if (at == stops.end() || index < 0 || index >= static_cast<long>(stops.size())) return {};
  return stops[static_cast<std::size_t>(index)]->name;
}

std::string LookupHost::nextTabStop(std::string_view control) const {
  using framework::ControlClass;
  const framework::ControlSpec* from = table.find(control);
  // Controls of the frames go through tabNeighbour(), which searches their tables but stops at
  // data controls only. A form control without a tab place gets an empty name there.
  if (from == nullptr || from->tabOrder < 0) return tabNeighbour(control, 1);
  const framework::ControlSpec* next = nullptr;
  for (const framework::ControlSpec& c : table.controls()) {
    // Finds the smallest tab order above the start in one pass. From 4, with orders 9, 6, 6 and 3
    // in the table, it takes 9, replaces it with the first 6, and passes over the second 6 and the
    // 3.
    if (c.tabOrder <= from->tabOrder || (next != nullptr && c.tabOrder >= next->tabOrder)) continue;
    if (c.cls == ControlClass::Page || c.cls == ControlClass::PageControl || c.cls == ControlClass::Label ||
        c.cls == ControlClass::Anchor || c.cls == ControlClass::Panel || !canTakeFocus(c.name))
      continue;
    next = &c;
  }
  return next != nullptr ? next->name : std::string();
}

bool LookupHost::canTakeFocus(std::string_view control) const {
  if (!view().hasControl(control) || !view().visible(control) || !view().enabled(control)) return false;
  // Climbs the parents and refuses as soon as one is a page that its page control is not showing,
  // so nested pages must all be in front. The climb ends at a parent that has no spec.
  for (const framework::ControlSpec* s = spec(control); s != nullptr && !s->parent.empty();) {
    const framework::ControlSpec* parent = spec(s->parent);
    if (parent == nullptr) break;
    if (parent->cls == framework::ControlClass::Page && view().currentPage(parent->parent) != parent->name)
      return false;
    s = parent;
  }
  return true;
}

// Controls with a linked field are passed over, since their value belongs to a row and not to the
// header. The first match in table order wins. Pass a non-empty field name, because an empty one
// matches a control bound to nothing.
std::string LookupHost::controlOfField(std::string_view field) const {
  for (const framework::ControlSpec& c : table.controls())
    if (c.linkedField.empty() && c.fieldName == field) return c.name;
  return {};
}

}  // namespace claims::institutional::lookups
