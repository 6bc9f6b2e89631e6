/*
 * Connects the row groups and the provider roles to the form. RegisterRecurringGroups creates one
 * RecurringGroups per form context, stores it in a map keyed by the context's address, and
 * attaches the control handlers and form hooks that call it. The object's methods pass a form-wide
 * action, such as a reset or a change of line, on to the groups and roles it concerns. Handlers
 * and hooks keep plain pointers to the registered object, so its map entry must last as long as
 * they can be called. Where the error display or the page-top hook already had an answer, the old
 * function is kept and asked about what is not ours.
 */
#include "claims/professional/recurring/register_recurring.h"

#include <map>

#include "claims/professional/error_display/register_error_display.h"
#include "claims/professional/error_display/shown_rows.h"
#include "claims/professional/form/row_paging.h"
#include "claims/professional/lookups/entry_registration.h"

namespace claims::professional::recurring {

using framework::ControlEvent;

RecurringGroups::RecurringGroups(form::ProfessionalFormContext& ctx)
    : ctx_(ctx), groups_(MakeRecurringRowGroups(ctx)), roles_(ctx) {
  // The positions matter: PageTopOf picks from this list by index, 0 to 5 in this order. The list
  // saves a search by name for each binding that asks.
  byType_ = {Find("ClmPwk"), Find("ClmNote"), Find("ClmToothStatus"), Find("LinePwk"),
             Find("LineNote"), Find("LineMiscRefNo")};
  // Indexed by payer counted from zero, as the binding's groupIndex is.
  payerRefs_ = {Find("PayerInsRefNo1"), Find("PayerInsRefNo2"), Find("PayerInsRefNo3")};
}

// Null when no group has the name, so the spelling must match the Spec exactly.
RowGroupPort* RecurringGroups::Find(std::string_view name) {
  for (auto& g : groups_)
    if (g->name() == name) return g.get();
  return nullptr;
}

RowGroupPort* RecurringGroups::ByControl(std::string_view control) {
  for (auto& g : groups_)
    if (g->Owns(control)) return g.get();
  return nullptr;
}

// A negative payer means all three; otherwise 1 to 3 names one, and another number removes
// nothing. The line passed on is 0 because payer groups are claim-level and ignore it.
void RecurringGroups::RemovePayerInsRefNoRows(int payer) {
  for (int p = 1; p <= 3; ++p)
    if (payer < 0 || p == payer)
      if (RowGroupPort* g = Find("PayerInsRefNo" + std::to_string(p))) g->RemoveRows(0);
}

// Each group is shown only after its copy is done, so the target line's first page displays the
// copied rows. Names and reference IDs are walked separately because they are separate tables with
// their own numbers.
void RecurringGroups::CopyLineGroups(int fromLine, int toLine) {
  for (auto& g : groups_)
    if (g->lineLevel()) {
      g->CopyRows(fromLine, toLine);
      g->ShowPage(toLine, 0);
    }
  for (const RefIdGroupInfo& r : RefIdGroups())
    if (r.lineLevel) {
      roles_.CopyRefIDRows(r.number, fromLine, toLine);
      roles_.ShowRefIDRow(r.number, toLine, 0);
    }
  for (const NameGroupInfo& n : NameGroups())
    if (n.lineLevel) {
      roles_.CopyName(n.number, fromLine, toLine);
      roles_.ShowName(n.number, toLine);
    }
}

void RecurringGroups::Reset() {
  for (auto& g : groups_) g->Reset();
  roles_.Reset();
}

// Line-level groups are left out; they are brought up to date by LineChanged.
void RecurringGroups::ShowClaimGroups() {
  for (auto& g : groups_)
    if (!g->lineLevel()) g->ShowPage(0, 0);
  roles_.ShowClaimRoles();
}

void RecurringGroups::LineChanged(int line) {
  // The writers remember rows by type, not by line: the new line's rows
  // are positioned afresh.
  ctx_.document.InvalidateRowMemories();
  for (auto& g : groups_)
    if (g->lineLevel()) g->LineChanged(line);
  roles_.LineChanged(line);
}

// Gives the slot at the top of the page shown for the binding's group, or -1 when the binding is
// not one of these groups. The caller relies on the difference, because 0 is a real answer: the
// first page.
int RecurringGroups::PageTopOf(const framework::LinkedBinding& b) {
  // Every control's binding asks: most are of neither table.
  const bool recurring = b.prefix == "RE", refId = !recurring && b.prefix == "ID";
  if (!recurring && !refId) return -1;
  RowGroupPort* g = nullptr;
  if (recurring) {
    namespace r = document::recurring;
    const std::string& t = b.recurringType;
    g = t == r::kClaimPaperwork  ? byType_[0]
        : t == r::kClaimNote     ? byType_[1]
        : t == r::kToothStatus   ? byType_[2]
        : t == r::kLinePaperwork ? byType_[3]
        : t == r::kLineNote      ? byType_[4]
                                 : nullptr;
  } else if (b.refIdType == document::refid::kPayerMisc) {
    // A negative index turns into a very large unsigned number, so the one size test rejects it
    // along with those that are too high.
    const std::size_t payer = static_cast<std::size_t>(b.groupIndex);
    g = payer < payerRefs_.size() ? payerRefs_[payer] : nullptr;
  } else if (b.refIdType == document::refid::kLineMisc) {
    g = byType_[5];
  } else if (const int group = FindRefIDGroupByType(b.refIdType); group > 0) {
    // A provider role shows one identifier at a time, so the shown row serves as its page top.
    return roles_.ShownRow(group);
  }
  return g ? g->top() : -1;
}

namespace {

// Owns the registered objects. Registering the same context again replaces its entry.
std::map<const form::ProfessionalFormContext*, std::shared_ptr<RecurringGroups>>& Registered() {
  static std::map<const form::ProfessionalFormContext*, std::shared_ptr<RecurringGroups>> forms;
  return forms;
}

// The error display's questions about the groups it names.
void JoinErrorDisplay(form::ProfessionalFormContext& ctx, const framework::ControlTable& table, RecurringGroups& rg) {
  // Without an error display there is nothing to join, and the groups work on without it.
  error_display::ProfessionalErrorDisplay* d = error_display::RegisterProfessionalErrorDisplay(ctx, table);
  if (!d) return;
  // Translates the error display's group names into the names of the row groups. Null means the
  // group is a role or belongs to somebody else.
  auto byName = [&rg](std::string_view group) -> RowGroupPort* {
    namespace ed = error_display;
    if (group == ed::kClmPwk) return rg.Find("ClmPwk");
    if (group == ed::kClmNote) return rg.Find("ClmNote");
    if (group == ed::kTooth) return rg.Find("ClmToothStatus");
    if (group == ed::kLinePwk) return rg.Find("LinePwk");
    if (group == ed::kLineNote) return rg.Find("LineNote");
    if (group == ed::kLineMiscRefs) return rg.Find("LineMiscRefNo");
    for (int p = 1; p <= 3; ++p)
      if (group == ed::PayerRefsGroup(p)) return rg.Find("PayerInsRefNo" + std::to_string(p));
    return nullptr;
  };
  auto roleOf = [](std::string_view group) {
    // A role is asked for as the prefix followed by its type: "RefId:RF2C" looks up "RF2C".
    // Without the prefix the result is -1, which the callers' "r > 0" test turns away.
    constexpr std::string_view prefix = "RefId:";
    return group.substr(0, prefix.size()) == prefix ? FindRefIDGroupByType(group.substr(prefix.size())) : -1;
  };
  auto& rows = d->hooks.rows;
  // Copied before the hooks are replaced. The new functions call these for unknown groups; reading
  // the hook at call time instead would make them call themselves.
  auto first = rows.first, current = rows.current;
  rows.first = [first, byName, roleOf, &rg](std::string_view group) {
    if (RowGroupPort* g = byName(group)) return g->top();
    if (const int r = roleOf(group); r > 0) return rg.roles().ShownRow(r);
    return first ? first(group) : 0;
  };
  // Gives the same row as the hook above: for these groups the top of the page stands for the
  // current row as well.
  rows.current = [current, byName, roleOf, &rg](std::string_view group) {
    if (RowGroupPort* g = byName(group)) return g->top();
    if (const int r = roleOf(group); r > 0) return rg.roles().ShownRow(r);
    return current ? current(group) : 0;
  };
  auto page = d->hooks.page, select = d->hooks.select;
  const form::ProfessionalFormContext* c = &ctx;
  d->hooks.page = [page, byName, c](std::string_view group, int top) {
    if (RowGroupPort* g = byName(group)) return g->ShowPage(c->paging ? c->paging->currentLine() : 0, top);
    if (page) page(group, top);
  };
  // Brings the wanted row to the top of its page, on the current line. The groups handled here
  // return early, so the earlier hook sees only names that neither lookup knows.
  d->hooks.select = [select, byName, roleOf, &rg, c](std::string_view group, int row) {
    const int line = c->paging ? c->paging->currentLine() : c->document.currentLine;
    if (RowGroupPort* g = byName(group)) {
      g->ShowPage(line, row);
      return;
    }
    if (const int r = roleOf(group); r > 0) return rg.roles().ShowRefIDRow(r, line, row);
    if (select) select(group, row);
  };
}

// The provider fills work on the roles through these.
void JoinProviderFills(form::ProfessionalFormContext& ctx, RecurringGroups& rg) {
  // The entry handlers must have been registered for this context beforehand; otherwise the roles
  // get no fill or lookup functions.
  lookups::ProfessionalEntryHandlers* h = lookups::RegisteredEntryHandlers(ctx);
  if (!h) return;
  ProviderRoleGroups& roles = rg.roles();
  lookups::ProviderFills& fills = h->providers;
  // These functions refer to the entry handlers' own members and do not copy them, so the handlers
  // must live as long as the roles use them.
  roles.fillPhysician = [&fills](std::string_view c, const TUPINSelection& p) { fills.FillPhysicianFromSelection(c, p); };
  roles.fillFacility = [&fills](std::string_view c, const TFacilitySelection& f) { fills.FillFacilityFromSelection(c, f); };
  lines::EntryPorts& ports = h->ports;
  roles.forceLookup = [&ports](std::string_view c) { ports.ForceLookup(c); };
  roles.returnFromAutoJump = [&ports] {
    // Tested at each call, so the port may be set or cleared after this point.
    if (ports.returnFromAutoJump) ports.returnFromAutoJump();
  };
  // Answers with copies of the role's control names. For an unknown type the default RoleGroup
  // goes back without found being set, and a role without a name group leaves the four name
  // controls unset.
  fills.roles.findGroup = [](std::string_view type) {
    lookups::RoleGroup g;
    const int id = FindRefIDGroupByType(type);
    if (id < 0) return g;
    const RefIdGroupInfo& r = RefIdGroup(id);
    g.found = true;
    g.lineLevel = r.lineLevel;
    g.id = std::string(r.idEdit);
    g.idType = std::string(r.qualifierEdit);
    // The last edit of the role's row: the payer ID on a line, the qualifier on the claim, which
    // has no payer ID column.
    g.lastControl = std::string(r.lineLevel ? r.payerIdEdit : r.qualifierEdit);
    if (const int n = FindNameGroupByType(type); n > 0) {
      const NameGroupInfo& name = NameGroup(n);
      g.lastName = std::string(name.last);
      g.firstName = std::string(name.first);
      g.middleName = std::string(name.middle);
      g.suffix = std::string(name.suffix);
    }
    return g;
  };
  fills.roles.replaceRefIdRows = [&roles](std::string_view type, int line,
                                          const std::vector<lookups::RefIdValue>& values) {
    // The two sides have their own value types, so the list is rebuilt with the order kept.
    std::vector<RoleIdValue> v;
    for (const lookups::RefIdValue& x : values) v.push_back({x.id, x.type});
    roles.ReplaceRefIdRows(type, line, v);
  };
}

}  // namespace

// Null when the context was never registered. The map keeps ownership, so the caller must not
// delete the result.
RecurringGroups* RegisteredRecurringGroups(const form::ProfessionalFormContext& ctx) {
  const auto it = Registered().find(&ctx);
  return it == Registered().end() ? nullptr : it->second.get();
}

RecurringGroups& RegisterRecurringGroups(form::ProfessionalFormContext& ctx, const framework::ControlTable& table) {
  auto rg = std::make_shared<RecurringGroups>(ctx);
  RecurringGroups* self = rg.get();
  Registered()[&ctx] = rg;
  framework::HandlerBinder& binder = ctx.handlers;

  // The row groups' value controls and buttons.
  for (const char* name : {"ClmPwk", "ClmNote", "ClmToothStatus", "PayerInsRefNo1", "PayerInsRefNo2",
                           "PayerInsRefNo3", "LinePwk", "LineNote", "LineMiscRefNo"}) {
    // The result is used without a test, so each name in the list above must be one that
    // MakeRecurringRowGroups creates.
    RowGroupPort* g = self->Find(name);
    for (const framework::ControlSpec& c : table.controls()) {
      if (!framework::IsDataClass(c.cls) || !g->Owns(c.name)) continue;
      binder.Attach(c.name, ControlEvent::Enter, [g](std::string_view n) { g->Enter(n); });
      if (c.name == "LineNoteNarrative") {
        binder.Attach(c.name, ControlEvent::Exit, [g, self, &ctx](std::string_view n) {
          // The group's own exit runs first because it may keep the focus where it is. Only when
          // the active control is no longer the narrative does the jump return. The function is
          // looked up at the time of the exit, as JoinProviderFills sets it later in this
          // registration.
          g->Exit(n);
          if (ctx.view.activeControl() != n && self->roles().returnFromAutoJump) self->roles().returnFromAutoJump();
        });
      } else {
        binder.Attach(c.name, ControlEvent::Exit, [g](std::string_view n) { g->Exit(n); });
      }
    }
    // Buttons need their own pass: they are claimed through OwnsButton, not Owns, and answer to a
    // click instead of enter and exit.
    for (const framework::ControlSpec& c : table.controls())
      if (c.cls == framework::ControlClass::Button && g->OwnsButton(c.name))
        binder.Attach(c.name, ControlEvent::Click, [g](std::string_view b) { g->LinesClick(b); });
  }
  // The provider roles.
  ProviderRoleGroups& roles = self->roles();
  for (const RefIdGroupInfo& r : RefIdGroups()) {
    for (std::string_view edit : {r.idEdit, r.qualifierEdit, r.payerIdEdit}) {
      // A role may lack one of the three edits, and its name is then empty.
      if (edit.empty()) continue;
      binder.Attach(edit, ControlEvent::Enter, [&roles](std::string_view n) { roles.RecRefIDEnter(n); });
      binder.Attach(edit, ControlEvent::Exit, [&roles](std::string_view n) { roles.RecRefIDExit(n); });
    }
    binder.Attach(r.listButton, ControlEvent::Click, [&roles](std::string_view b) { roles.SpeedButtonRefIDClick(b); });
  }
  for (const NameGroupInfo& n : NameGroups())
    for (std::string_view edit : {n.last, n.first, n.middle, n.suffix})
      binder.Attach(edit, ControlEvent::Exit, [&roles](std::string_view c) { roles.RecNameOnExit(c); });
  binder.Attach("FacilityType", ControlEvent::Exit, [&roles](std::string_view c) { roles.FacilityTypeExit(c); });
  for (const char* area : {"ScrollBoxPatient", "ScrollBoxExtPatient", "ScrollBoxExtPatient2", "ScrollBoxLineExt",
                           "ScrollBoxLineExt2", "ScrollBoxLineExt3", "grpFacility", "grpLegalRep", "grpMiscPatient",
                           "grpLineDetails", "grpLineExtMiscInfo"})
    binder.Attach(area, ControlEvent::Click, [&roles](std::string_view) { roles.OpenAreaClick(); });

  // The form's hooks and the bindings' page tops.
  ctx.hooks.clearRecurringGroups = [self] { self->Reset(); };
  ctx.hooks.showRecurringGroups = [self] { self->ShowClaimGroups(); };
  ctx.hooks.showLineRecurringGroups = [self](int line) { self->LineChanged(line); };
  ctx.hooks.removePayerRefIds = [self](int payer) { self->RemovePayerInsRefNoRows(payer); };
  // Taken before the hook is replaced, so that bindings outside these groups still get the page
  // top they had.
  framework::PageTopHook before = ctx.document.pageTop;
  ctx.document.pageTop = [before, self](framework::LinkedBinding& b) {
    const int top = self->PageTopOf(b);
    // The test includes 0, since a group on its first page answers 0 and must not fall through to
    // the earlier hook.
    if (top >= 0) return top;
    return before ? before(b) : 0;
  };
  // The segment controls are the store's, never the user's.
  for (const framework::ControlSpec& c : table.controls())
    if (c.name.size() > 3 && c.name.find("Seg") != std::string::npos && c.linkedField.rfind("RE_SEGID", 0) == 0)
      ctx.view.setVisible(c.name, false);
  JoinErrorDisplay(ctx, table, *self);
  JoinProviderFills(ctx, *self);
  return *self;
}

}  // namespace claims::professional::recurring
