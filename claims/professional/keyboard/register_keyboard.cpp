/*
 * Builds the keyboard of one form context, keeps it in a program-wide map and ties it to its
 * neighbours. RegisterProfessionalKeyboard creates the object, fills its ports with lambdas that
 * look up the entry handlers, recurring groups and attachments at each call, then installs the
 * form hooks that lead keys and changed controls into it. Because those units are looked up late,
 * they may register before or after the keyboard; only runFieldLookup is different, as its present
 * handler is wrapped at once. Where a unit is absent, its ports do nothing or give zero, false or
 * empty.
 */
#include "claims/professional/keyboard/register_keyboard.h"

#include <map>

#include "claims/professional/attachments/register_attachments.h"
#include "claims/professional/lookups/entry_registration.h"
#include "claims/professional/recurring/register_recurring.h"

namespace claims::professional::keyboard {

namespace {

// The one edit for which ownMenu and ownMenuPick do anything.
constexpr std::string_view kCertType = "CmnCertType";

// The recurring groups' unit by the keyboard's names of its groups.
std::string GroupName(GroupRef ref) {
  // The names must be those the recurring unit's Find knows. A payer's references carry the payer
  // in the name: number 2 gives PayerInsRefNo2. ID groups have no name here, as they are reached
  // through roles().
  switch (ref.group) {
    case RecurringGroup::ClaimPwk: return "ClmPwk";
    case RecurringGroup::ClaimNote: return "ClmNote";
    case RecurringGroup::ToothStatus: return "ClmToothStatus";
    case RecurringGroup::PayerRef: return "PayerInsRefNo" + std::to_string(ref.number);
    case RecurringGroup::LineMiscRef: return "LineMiscRefNo";
    case RecurringGroup::LinePwk: return "LinePwk";
    case RecurringGroup::LineNote: return "LineNote";
    case RecurringGroup::RefId: break;
  }
  return {};
}

// The keyboard's recurring rows are the registered groups' rows, of the
// current line for the line-level groups; read when used, so that a group
// left unregistered is passed over.
void JoinRecurringGroups(KeyboardPorts& p) {
  // The lambdas below hold the addresses of the context and the paging object, so both must
  // outlive the keyboard.
  const form::ProfessionalFormContext* ctx = &p.ctx;
  form::RowPaging* paging = &p.paging;
  auto units = [ctx] { return recurring::RegisteredRecurringGroups(*ctx); };
  // For a given ref at most one of group and roles gives a pointer: group turns RefId away, and
  // roles accepts nothing but RefId numbered 1 to 13. The hooks can therefore try roles first and
  // fall back to group without testing the kind again.
  auto group = [units](GroupRef ref) -> recurring::RowGroupPort* {
    recurring::RecurringGroups* u = units();
    return u && ref.group != RecurringGroup::RefId ? u->Find(GroupName(ref)) : nullptr;
  };
  auto roles = [units](GroupRef ref) -> recurring::ProviderRoleGroups* {
    recurring::RecurringGroups* u = units();
    return u && ref.group == RecurringGroup::RefId && ref.number >= 1 && ref.number <= 13 ? &u->roles() : nullptr;
  };
  auto idRoles = [roles](int idGroup) { return roles({RecurringGroup::RefId, idGroup}); };
  // Read at the call, so the hooks follow the form when it moves to another line.
  auto line = [paging] { return paging->currentLine(); };
  RecurringRowHooks& r = p.recurring;
  r.top = [group, roles](GroupRef ref) {
    if (recurring::ProviderRoleGroups* ids = roles(ref)) return ids->ShownRow(ref.number);
    recurring::RowGroupPort* g = group(ref);
    return g ? g->top() : 0;
  };
  r.rowHasData = [group, roles, line](GroupRef ref, int row) {
    if (recurring::ProviderRoleGroups* ids = roles(ref)) return ids->RefIDRowHasData(ref.number, line(), row);
    recurring::RowGroupPort* g = group(ref);
    return g && g->RowHasData(line(), row);
  };
  // An ID group's slot can exist without a stored record; only a recNo above 0 counts, so a slot
  // with recNo 0 is reported as not stored even if it shows data.
  r.rowStored = [group, roles, line](GroupRef ref, int row) {
    if (recurring::ProviderRoleGroups* ids = roles(ref)) {
      const document::RefIdRow* slot = ids->SlotRow(ref.number, row);
      return slot && slot->recNo > 0;
    }
    recurring::RowGroupPort* g = group(ref);
    return g && g->RowStored(line(), row);
  };
  // Answers for ID groups only; any other ref finds no roles and gives false.
  r.rowsHaveDataFrom = [roles, line](GroupRef ref, int row) {
    recurring::ProviderRoleGroups* ids = roles(ref);
    return ids && ids->RefIDRowsHaveDataFrom(ref.number, line(), row);
  };
  r.deleteRow = [group, roles, line](GroupRef ref, int row) {
    if (recurring::ProviderRoleGroups* ids = roles(ref)) return ids->DeleteRefIDRow(ref.number, line(), row);
    recurring::RowGroupPort* g = group(ref);
    return g && g->Delete(line(), row);
  };
  r.setPendingFocus = [group, roles](GroupRef ref, std::string control) {
    if (recurring::ProviderRoleGroups* ids = roles(ref)) ids->SetPendingFocus(ref.number, control);
    else if (recurring::RowGroupPort* g = group(ref)) g->SetPendingFocus(control);
  };
  // Takes no ref, so it walks the groups itself: nine names, the payer references once per payer,
  // then ID groups 1 to 13. A group added to GroupName needs its name here too, or its old target
  // would outlive the next key.
  r.clearPendingFocus = [units] {
    recurring::RecurringGroups* u = units();
    if (!u) return;
    for (const char* name : {"ClmPwk", "ClmNote", "ClmToothStatus", "PayerInsRefNo1", "PayerInsRefNo2",
                             "PayerInsRefNo3", "LineMiscRefNo", "LinePwk", "LineNote"})
      if (recurring::RowGroupPort* g = u->Find(name)) g->SetPendingFocus("");
    for (int n = 1; n <= 13; ++n) u->roles().SetPendingFocus(n, "");
  };
  // Asks RefIdGroup directly instead of the registered unit, so it answers even when no recurring
  // groups are registered.
  r.roleText = [](int idGroup) { return std::string(recurring::RefIdGroup(idGroup).roleText); };
  // Rows are 0-based, so 0 can mean the first row as well as no row or no unit; a caller that must
  // tell them apart needs rowHasData.
  r.firstRowWithData = [idRoles, line](int idGroup) {
    recurring::ProviderRoleGroups* ids = idRoles(idGroup);
    return ids ? ids->FirstRefIDRowWithData(idGroup, line()) : 0;
  };
  r.selectAndShowRow = [idRoles, line](int idGroup, int row) {
    if (recurring::ProviderRoleGroups* ids = idRoles(idGroup)) {
      ids->SelectRefIDRow(idGroup, line(), row);
      ids->ShowRefIDRow(idGroup, line(), row);
    }
  };
  r.rememberedIdText = [idRoles](int idGroup) {
    recurring::ProviderRoleGroups* ids = idRoles(idGroup);
    return ids ? ids->enteredId() : std::string();
  };
  r.removeRows = [idRoles, line](int idGroup) {
    if (recurring::ProviderRoleGroups* ids = idRoles(idGroup)) ids->RemoveRefIDRows(idGroup, line());
  };
  r.copyLineRows = [units](int from, int to) {
    if (recurring::RecurringGroups* u = units()) u->CopyLineGroups(from, to);
  };
}

// The attachment pages' kinds and copies, and the DME certificate-type menu.
void JoinAttachments(KeyboardPorts& p) {
  form::ProfessionalFormContext* ctx = &p.ctx;
  const framework::ControlTable* table = &p.table;
  AttachmentHooks& a = p.attachments;
  // Climbs from the control through its parents until KindOfPage gives a nonzero kind, so an edit
  // nested inside other containers still finds its page. An unknown control, or one outside such a
  // page, gives -1.
  a.kindOfControl = [table](std::string_view control) {
    for (const framework::ControlSpec* c = table->find(control); c; c = c->parent.empty() ? nullptr : table->find(c->parent))
      if (const int kind = attachments::KindOfPage(c->name)) return kind;
    return -1;
  };
  // The kind is looked up before FlagSlot turns it into an index; the order of the tests keeps an
  // unknown kind from indexing shown.
  a.lineLevel = [ctx](int kind) {
    const attachments::ProfessionalAttachments* u = attachments::RegisteredAttachments(*ctx);
    const attachments::AttachmentKind* k = attachments::FindAttachmentKind(kind);
    return u && k && u->state.shown[static_cast<std::size_t>(attachments::FlagSlot(kind))].Level == "L";
  };
  // The context's hook is read at the call, so a handler set after this registration is still
  // used.
  a.copyLineAttachment = [ctx](int kind, int from, int to) {
    if (ctx->hooks.copyLineAttachment) ctx->hooks.copyLineAttachment(kind, from, to);
  };
  a.autoFillCertificationNumbers = [ctx](int line) {
    if (ctx->hooks.autoFillCertificationNumbers) ctx->hooks.autoFillCertificationNumbers(line);
  };
  // An empty list tells LookupMenu that the edit has no menu of its own, and it goes on to the
  // lookup kind.
  a.ownMenu = [ctx](std::string_view control) {
    const attachments::ProfessionalAttachments* u = attachments::RegisteredAttachments(*ctx);
    if (!u || !u->dme || control != kCertType) return std::vector<std::string>{};
    return u->dme->menu();
  };
  a.ownMenuPick = [ctx](std::string_view control, std::string_view item) {
    attachments::ProfessionalAttachments* u = attachments::RegisteredAttachments(*ctx);
    if (u && u->dme && control == kCertType) u->dme->CmnFormMenuItemClick(item);
  };
}

// Keyed by the context's address, so each form context has its own keyboard. The unique_ptr keeps
// the object's address fixed, which the hooks and the table's lambdas rely on.
std::map<const form::ProfessionalFormContext*, std::unique_ptr<ProfessionalKeyboard>>& Registered() {
  static std::map<const form::ProfessionalFormContext*, std::unique_ptr<ProfessionalKeyboard>> forms;
  return forms;
}

}  // namespace

// Uses find rather than operator[], so asking about an unregistered context gives null and leaves
// no empty entry behind.
ProfessionalKeyboard* RegisteredKeyboard(const form::ProfessionalFormContext& context) {
  const auto it = Registered().find(&context);
  return it == Registered().end() ? nullptr : it->second.get();
}

// The ports are filled before the hooks are installed, so no key arrives at a half-joined
// keyboard. The map owns the object; the caller gets a reference only.
ProfessionalKeyboard& RegisterProfessionalKeyboard(form::ProfessionalFormContext& context,
                                                   const framework::ControlTable& table, form::RowPaging& paging,
                                                   core::Core& core, platform::UserInteraction& ui, FormSteps steps,
                                                   framework::ErrorPresenter::TabToErrorHooks tabToError) {
  auto& slot = Registered()[&context];
  slot = std::make_unique<ProfessionalKeyboard>(context, table, paging, core, ui);
  // The hooks below capture this plain pointer, so the map entry must live as long as they can be
  // called.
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
  // Without entry handlers the call is dropped: LineNote still jumps, but no return point is kept.
  p.saveReturnTabStop = [ctx](std::string_view page, std::string_view sub, std::string_view control) {
    lookups::ProfessionalEntryHandlers* h = lookups::RegisteredEntryHandlers(*ctx);
    if (h && h->ports.saveReturnTabStop) h->ports.saveReturnTabStop(page, sub, control);
  };
  p.returnFromAutoJump = [ctx] {
    lookups::ProfessionalEntryHandlers* h = lookups::RegisteredEntryHandlers(*ctx);
    if (h && h->ports.returnFromAutoJump) h->ports.returnFromAutoJump();
  };
  JoinRecurringGroups(p);
  JoinAttachments(p);
  // Also false when no entry handlers are registered.
  p.anyDiagCode9To12Filled = [ctx] {
    lookups::ProfessionalEntryHandlers* h = lookups::RegisteredEntryHandlers(*ctx);
    return h && h->diagnoses.AnyDiagCode9To12Filled();
  };

  form::ProfessionalFormHooks& hooks = context.hooks;
  hooks.formShortCut = [k](framework::FormKey key) { return k->FormShortCut(key); };
  // The control the form passes is ignored; arrow navigation works from the active control.
  hooks.navigateRowsByArrowKey = [k](std::string_view, bool down) { k->arrows.NavigateRowsByArrowKey(down); };
  hooks.autoAdvanceFullField = [k](std::string_view control) { k->arrows.AutoAdvanceFullField(control); };
  // An edit given the shared edit menu has no lookup left, by F2 or its menu.
  hooks.runFieldLookup = [k, lookup = std::move(hooks.runFieldLookup)](std::string_view control) {
    // lookup is the handler that was in the hook at registration, moved out before the hook is
    // overwritten, so this call does not come back to the same lambda. The field lookup must be
    // installed beforehand: one assigned later would replace this wrapper and its LostLookup test.
    if (!k->LostLookup(control) && lookup) lookup(control);
  };
  return *k;
}

}  // namespace claims::professional::keyboard
