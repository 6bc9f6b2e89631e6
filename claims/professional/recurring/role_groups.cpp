/*
 * Carries provider role identifiers and names between the form's edits, the working copy's slots
 * and the stored rows. Entering an identifier edit selects the shown slot; leaving it stores the
 * text, may look the provider up, and then settles paging and focus. Each identifier group sees
 * one line at a time, so its methods bind it before touching its rows, while names are reached
 * directly in the working copy. Claim groups have no line: they bind to 0 and are selected with
 * -1. The current line, the pending tab target and the last exited control are shared state that
 * handlers read and change in turn.
 */
#include "claims/professional/recurring/role_groups.h"

#include "claims/professional/recurring/slot_group.h"
#include "core/core_state.h"
#include "reference/codes/lookups/code_lookups.h"
#include "reference/parties/lookups/party_lookups.h"

namespace claims::professional::recurring {

using document::NameRow;
using document::RefIdRow;

namespace {

// The edits, members and columns are parallel lists: ID, qualifier and, for line groups alone,
// payer ID. An entry added to one needs its partner at the same place in the others.
Spec<RefIdRow> IdSpec(const RefIdGroupInfo& g) {
  Spec<RefIdRow> s;
  s.name = "RefId:" + std::string(g.type);
  s.type = std::string(g.type);
  s.kind = row_kind::kRefId;
  s.line = g.lineLevel;
  std::vector<std::string> edits = {std::string(g.idEdit), std::string(g.qualifierEdit)};
  if (g.lineLevel) edits.emplace_back(g.payerIdEdit);
  s.layout.shown = 1;
  s.layout.rows = {edits};
  s.values = {{&RefIdRow::id, 50}, {&RefIdRow::qualifier, 3}};
  s.fields = {"ID_ID", "ID_IDTP"};
  if (g.lineLevel) {
    s.values.push_back({&RefIdRow::payerId, 30});
    s.fields.push_back("ID_PAYID");
  }
  s.capacity = g.lineLevel ? kLineIdSlots : kClaimIdSlots;
  // The type must be in the document's table, as the result is dereferenced unchecked. The slot is
  // worked out once and captured by value, so a later bind only indexes the working copy.
  const auto slot = static_cast<std::size_t>(document::TypeSlot(*document::FindRefIdType(g.type)));
  if (g.lineLevel)
    s.slots = [slot](document::WorkingCopy& c, int l) {
      return std::span<RefIdRow>(c.lines[static_cast<std::size_t>(l)].refIds[slot]);
    };
  else
    s.slots = [slot](document::WorkingCopy& c, int) { return std::span<RefIdRow>(c.claimRefIds[slot]); };
  return s;
}

std::size_t NameTypeSlot(std::string_view type) {
  return static_cast<std::size_t>(document::TypeSlot(*document::FindRowType(document::kNameTable, type)));
}

}  // namespace

// A role's identifier slots: the shared slot group, one slot shown.
class ProviderRoleGroups::IdGroup : public Group<RefIdRow> {
 public:
  // The info is held by reference, so the table entry passed in must outlive the group.
  IdGroup(form::ProfessionalFormContext& ctx, const RefIdGroupInfo& g) : Group(ctx, IdSpec(g)), info(g) {}
  const RefIdGroupInfo& info;
  using Group::Bind;
  const std::string& LastEditName() const { return rows_.LastOfFirstRow(); }
};

// Groups are stored in table order and Ids() finds them by number, so the table has to list them
// numbered from 1 without gaps.
ProviderRoleGroups::ProviderRoleGroups(form::ProfessionalFormContext& ctx) : ctx_(ctx) {
  for (const RefIdGroupInfo& g : RefIdGroups()) ids_.push_back(std::make_unique<IdGroup>(ctx, g));
  retrievePhysician = [](const std::string& id, TUPINSelection& s) { return reference::parties::RetrievePhysician(id, s); };
  retrieveFacility = [](const std::string& id, TFacilitySelection& s) { return reference::codes::RetrieveFacility(id, s); };
}

// Defined here because destroying the unique_ptrs needs the complete IdGroup, which the header
// only declares.
ProviderRoleGroups::~ProviderRoleGroups() = default;

// Group numbers start at 1 and are not range checked; the handlers drop a negative search result
// before coming here.
ProviderRoleGroups::IdGroup& ProviderRoleGroups::Ids(int group) const {
  return *ids_[static_cast<std::size_t>(group - 1)];
}

// The paging's line wins over the document's own whenever paging is attached.
int ProviderRoleGroups::CurrentLine() const {
  return ctx_.paging ? ctx_.paging->currentLine() : ctx_.document.currentLine;
}
bool ProviderRoleGroups::LineValid(int line) const {
  return line >= 0 && line < static_cast<int>(ctx_.copy().lines.size());
}

int ProviderRoleGroups::LookupKindOf(int group) const {
  const RefIdGroupInfo& g = RefIdGroup(group);
  if (g.type == "PSSL")
    return ctx_.document.core().settings.Use1500PhysicianForPurchSvcsLookup ? kPhysicianLookup : kFacilityLookup;
  return g.lookupKind;
}

// Identifier rows.
void ProviderRoleGroups::RecRefIDEnter(std::string_view control) {
  const int group = FindRefIDGroupByControl(control);
  if (group < 0) return;
  IdGroup& g = Ids(group);
  // Kept so that the exit can tell typed text from text merely tabbed through. Entering another
  // edit of the role leaves the remembered ID as it was.
  if (control == g.info.idEdit) enteredId_ = RecurringRows<RefIdRow>::Trim(ctx_.view.value(control));
  const int line = g.info.lineLevel ? CurrentLine() : -1;
  if (g.info.lineLevel && line < 0) return;
  SelectRefIDRow(group, line, g.top());
}

void ProviderRoleGroups::RecRefIDExit(std::string_view control) {
  if (ctx_.loading()) return;
  const int group = FindRefIDGroupByControl(control);
  if (group < 0) return;
  IdGroup& g = Ids(group);
  const int line = g.info.lineLevel ? CurrentLine() : 0;
  if (g.info.lineLevel && line < 0) return;
  // Binding comes before the store, so the text goes to the slots of this line and not to those of
  // a line shown earlier.
  if (!g.Bind(line)) return;
  auto& rows = g.rows();
  const int slot = rows.StoreText(control, ctx_.view.value(control));
  if (slot < 0) return;
  // The first identifier of a role with an empty name fills the name.
  if (control == g.info.idEdit) {
    const std::string id = RecurringRows<RefIdRow>::Trim(ctx_.view.value(control));
    const bool nameEmpty =
        !g.info.nameEdit.empty() && RecurringRows<RefIdRow>::Trim(ctx_.view.value(g.info.nameEdit)).empty();
    // Looks up only a changed, non-empty ID in the first slot of a role whose name edit is empty.
    // Entering on "A1" and leaving on "A1" does nothing; leaving on "B2" starts the lookup. A role
    // without a name edit never does.
    if (id != enteredId_ && !id.empty() && g.top() == 0 && nameEmpty) {
      const core::Settings& settings = ctx_.document.core().settings;
      const int kind = LookupKindOf(group);
      bool any = false, unique = false;
      if (kind == kPhysicianLookup && retrievePhysician) {
        TUPINSelection ph;
        any = retrievePhysician(id, ph);
        // A read that returns true without setting Found counts as a match that is not unique:
        // nothing is filled, and the setting below decides whether the lookup opens.
        unique = any && ph.Found;
        if (unique && fillPhysician) fillPhysician(control, ph);
      } else if (kind == kFacilityLookup && retrieveFacility) {
        TFacilitySelection f;
        any = retrieveFacility(id, f);
        unique = any && f.Found;
        if (unique && fillFacility) fillFacility(control, f);
      }
      if (any && !unique && settings.EnableNonUniqueForcedLookup) {
        // Focus goes back first, because the posted F2 is meant for this control.
        ctx_.view.setFocus(control);
        if (forceLookup) forceLookup(control);
        else ctx_.view.postKey({framework::vkF2, framework::ssNone});
      }
      // Remembers the ID just handled, so leaving the edit again with the same text starts no
      // second lookup.
      enteredId_ = id;
      // The fill and lookup handlers may have worked on this group, so it is bound again before
      // the rows are used below.
      g.Bind(line);
    }
  }
  rows.StoreOrExit(control, g.top());
  // Read after the store and the lookup, since either may have moved the focus.
  const std::string active = ctx_.view.activeControl();
  std::string& pending = rows.group().pendingTabTarget;
  if (!pending.empty() && active != control) {
    // Tab off the last edit scrolls down, Shift+Tab off the ID edit up.
    const std::string target = pending;
    // Copied and cleared before the scroll, so that an exit raised by the focus changes below does
    // not find the same target and scroll again.
    pending.clear();
    // The target is the edit to land on in the neighbouring slot: the ID edit when moving on to
    // the next slot, the last edit when moving back to the previous one.
    if (target == g.info.idEdit) ScrollRefIDRows(group, line, false);
    else if (target == g.LastEditName()) ScrollRefIDRows(group, line, true);
    ctx_.view.setFocus(target);
  } else if (active != control && FindRefIDGroupByControl(active) != group) {
    // A role left on an empty later identifier returns to its first.
    if (g.top() > 0 && !rows.RowHasData(g.top())) {
      SelectRefIDRow(group, g.info.lineLevel ? line : -1, 0);
      ShowRefIDRow(group, line, 0);
    }
  }
  // Set last, so a scroll made above still works with the control left before this one.
  rows.group().lastExitedControl = std::string(control);
}

void ProviderRoleGroups::ScrollRefIDRows(int group, int line, bool up) {
  // Turns away a scroll that starts while the guard is already held, for example from a focus
  // change.
  framework::FlagScope busy(ctx_.guards.busy);
  if (!busy) return;
  IdGroup& g = Ids(group);
  if (!g.Bind(g.info.lineLevel ? (LineValid(line) ? line : 0) : 0)) return;
  auto& rows = g.rows();
  rows.Page(ctx_.view, ctx_.load(), up ? -1 : +1);
  const std::string last = rows.group().lastExitedControl;
  if (rows.Owns(last)) rows.Select(g.top(), true);
  // A pending tab target has its own focus change to come, so the last exited control takes the
  // focus only when none is waiting.
  if (!last.empty() && rows.group().pendingTabTarget.empty()) ctx_.view.setFocus(last);
}

bool ProviderRoleGroups::SelectRefIDRow(int group, int line, int row) {
  IdGroup& g = Ids(group);
  // Moving to another line drops the remembered row positions and this group's current row, which
  // belonged to the old line. An invalid line leaves the current line untouched.
  if (g.info.lineLevel && line != CurrentLine() && LineValid(line)) {
    ctx_.document.currentLine = line;
    ctx_.document.InvalidateRowMemories();
    g.rows().group().setCurrent(framework::kNoCurrentRow);
  }
  if (!g.Bind(g.info.lineLevel ? line : 0)) return false;
  return g.rows().Select(row, true);
}

// A line group given an invalid line, such as -1, shows the first line instead.
void ProviderRoleGroups::ShowRefIDRow(int group, int line, int row) {
  IdGroup& g = Ids(group);
  if (g.info.lineLevel && !LineValid(line)) line = 0;
  g.ShowPage(line, row);
}

bool ProviderRoleGroups::RefIDRowHasData(int group, int line, int row) const {
  return Ids(group).RowHasData(line, row);
}
bool ProviderRoleGroups::RefIDRowsHaveDataFrom(int group, int line, int row) const {
  const int slots = RefIdGroup(group).lineLevel ? kLineIdSlots : kClaimIdSlots;
  for (int r = std::max(row, 0); r < slots; ++r)
    if (RefIDRowHasData(group, line, r)) return true;
  return false;
}
// Returns 0 both when slot 0 has data and when no slot has, so a caller that must tell them apart
// has to ask RefIDRowHasData.
int ProviderRoleGroups::FirstRefIDRowWithData(int group, int line) const {
  const int slots = RefIdGroup(group).lineLevel ? kLineIdSlots : kClaimIdSlots;
  for (int r = 0; r < slots; ++r)
    if (RefIDRowHasData(group, line, r)) return r;
  return 0;
}

// A positive group is cleared whatever the levels say, a negative one leaves the choice to the
// levels, and 0 takes every group. With group -1 and kLineRoles, a claim group is skipped because
// 2 & 1 is 0.
void ProviderRoleGroups::ClearRefIDRows(unsigned levels, int group, int first, int last, int line) {
  for (int n = 1; n <= 13; ++n) {
    if (group > 0 && n != group) continue;
    const unsigned level = RefIdGroup(n).lineLevel ? kLineRoles : kClaimRoles;
    if (group < 0 && !(levels & level)) continue;
    Ids(n).Clear(line, first, last);
  }
}

bool ProviderRoleGroups::DeleteRefIDRow(int group, int line, int row) { return Ids(group).Delete(line, row); }
void ProviderRoleGroups::RemoveRefIDRows(int group, int line) { Ids(group).RemoveRows(line); }
void ProviderRoleGroups::CopyRefIDRows(int group, int fromLine, int toLine) {
  Ids(group).CopyRows(fromLine, toLine);
}

void ProviderRoleGroups::ReplaceRefIdRows(std::string_view type, int line, const std::vector<RoleIdValue>& values) {
  const int group = FindRefIDGroupByType(type);
  if (group < 0) return;
  IdGroup& g = Ids(group);
  const int at = g.info.lineLevel ? line : 0;
  // The old rows go first, so a shorter new list leaves no earlier identifiers behind it. Values
  // beyond the group's slots are dropped.
  RemoveRefIDRows(group, at);
  if (!g.Bind(at)) return;
  auto& slots = g.rows().group();
  for (std::size_t i = 0; i < values.size() && static_cast<int>(i) < slots.size(); ++i) {
    const int s = static_cast<int>(i);
    slots[s].id = values[i].id;
    slots[s].qualifier = values[i].qualifier;
    // WriteFields writes to the selected row, so a slot that cannot be selected gets its values in
    // the working copy alone.
    if (!g.rows().Select(s, true)) continue;
    rows::WriteFields(ctx_, row_kind::kRefId, {{"ID_ID", values[i].id}, {"ID_IDTP", values[i].qualifier}});
  }
  g.ShowPage(at, 0);
}

// Names.
NameRow* ProviderRoleGroups::NameSlot(int group, int line) const {
  const NameGroupInfo& n = NameGroup(group);
  const std::size_t slot = NameTypeSlot(n.type);
  // Claim names ignore the line. The pointer leads into the working copy itself, so writing
  // through it changes the claim.
  if (!n.lineLevel) return &ctx_.copy().claimNames[slot];
  if (!LineValid(line)) return nullptr;
  return &ctx_.copy().lines[static_cast<std::size_t>(line)].names[slot];
}

// A name made of blanks alone counts as empty.
bool ProviderRoleGroups::NameHasData(int group, int line) const {
  const NameRow* r = NameSlot(group, line);
  if (!r) return false;
  for (const std::string* s : {&r->last, &r->first, &r->middle, &r->suffix})
    if (!RecurringRows<RefIdRow>::Trim(*s).empty()) return true;
  return false;
}

void ProviderRoleGroups::ShowName(int group, int line) {
  const NameGroupInfo& n = NameGroup(group);
  if (n.lineLevel && !LineValid(line)) line = 0;
  const NameRow* r = NameSlot(group, line);
  // Marks the values set below as loading rather than typing, a state in which the exit handlers
  // store nothing.
  framework::LoadScope loading(ctx_.load());
  const std::pair<std::string_view, const std::string*> edits[] = {
      {n.last, r ? &r->last : nullptr}, {n.first, r ? &r->first : nullptr},
      {n.middle, r ? &r->middle : nullptr}, {n.suffix, r ? &r->suffix : nullptr}};
  for (const auto& [edit, value] : edits) ctx_.view.setValue(edit, value ? RecurringRows<RefIdRow>::Trim(*value) : "");
}

void ProviderRoleGroups::ClearNames(unsigned levels, int group, int line) {
  for (int n = 1; n <= 10; ++n) {
    if (group > 0 && n != group) continue;
    const NameGroupInfo& g = NameGroup(n);
    if (group < 0 && !(levels & (g.lineLevel ? kLineRoles : kClaimRoles))) continue;
    const int lines = static_cast<int>(ctx_.copy().lines.size());
    const int from = g.lineLevel ? (line < 0 ? 0 : line) : 0;
    const int to = g.lineLevel ? (line < 0 ? lines - 1 : std::min(line, lines - 1)) : 0;
    for (int l = from; l <= to; ++l)
      if (NameRow* r = NameSlot(n, l)) *r = NameRow{};
  }
}

bool ProviderRoleGroups::SelectName(int group, int line) {
  const NameGroupInfo& n = NameGroup(group);
  if (n.lineLevel) {
    if (!LineValid(line)) return false;
    // Both records are compared because CurrentLine() may answer with the paging's line while the
    // document's own still points elsewhere.
    if (line != CurrentLine() || line != ctx_.document.currentLine) {
      ctx_.document.currentLine = line;
      ctx_.document.InvalidateRowMemories();
    }
  }
  return rows::Position(ctx_, row_kind::kName, n.type, 0, 0, true);
}

void ProviderRoleGroups::RecNameOnExit(std::string_view control) {
  if (ctx_.loading()) return;
  int group = -1;
  for (const NameGroupInfo& n : NameGroups())
    if (control == n.last || control == n.first || control == n.middle || control == n.suffix) group = n.number;
  if (group < 0) return;
  const NameGroupInfo& n = NameGroup(group);
  const int line = n.lineLevel ? CurrentLine() : 0;
  if (n.lineLevel && line < 0) return;
  NameRow* r = NameSlot(group, line);
  if (!r) return;
  const std::string text = RecurringRows<RefIdRow>::Trim(ctx_.view.value(control));
  // Longer text is cut without notice to the length kept for each part.
  if (control == n.last) r->last = text.substr(0, 60);
  else if (control == n.first) r->first = text.substr(0, 35);
  else if (control == n.middle) r->middle = text.substr(0, 25);
  else r->suffix = text.substr(0, 10);
  // Looks at the whole name, not just this edit: clearing the middle name while a last name
  // remains is an ordinary field exit. Once all four parts are empty, the control value is stored
  // instead.
  if (NameHasData(group, line)) {
    if (ctx_.hooks.fieldExit) ctx_.hooks.fieldExit(control);
  } else if (ctx_.hooks.storeControlValue) {
    ctx_.hooks.storeControlValue(control, false);
  }
}

void ProviderRoleGroups::CopyName(int group, int fromLine, int toLine) {
  const NameGroupInfo& n = NameGroup(group);
  if (!n.lineLevel || fromLine == toLine) return;
  NameRow* from = NameSlot(group, fromLine);
  NameRow* to = NameSlot(group, toLine);
  if (!from || !to) return;
  // The target's stored row is deleted while its record number is still known, since the
  // assignment below overwrites it.
  if (to->recNo > 0) rows::DeleteStored(ctx_, row_kind::kName, to->recNo, 0, false, {});
  *to = *from;
  // The number now held is the source's. Zero means the source was never stored, so the copy stays
  // in the working copy only.
  if (to->recNo == 0) return;
  // Cleared so that two lines do not lay claim to the same stored row. The selection below also
  // makes the target the current line.
  to->recNo = 0;
  if (!SelectName(group, toLine)) return;
  rows::WriteFields(ctx_, row_kind::kName,
                    {{"NM_LNAME", to->last}, {"NM_FNAME", to->first}, {"NM_MI", to->middle}, {"NM_SUFX", to->suffix}});
}

void ProviderRoleGroups::FacilityTypeExit(std::string_view control) {
  if (ctx_.hooks.fieldExit) ctx_.hooks.fieldExit(control);
  if (ctx_.view.activeControl() != control && returnFromAutoJump) returnFromAutoJump();
}

// The pick list.
void ProviderRoleGroups::SpeedButtonRefIDClick(std::string_view button) {
  int group = -1;
  for (const RefIdGroupInfo& g : RefIdGroups())
    if (g.listButton == button) group = g.number;
  if (group < 0) return;
  PickList& list = lists_[static_cast<std::size_t>(group - 1)];
  // The button toggles: a second click closes the list without collecting it again.
  if (list.visible) {
    HideRefIDList(group);
    return;
  }
  IdGroup& g = Ids(group);
  const int line = g.info.lineLevel ? CurrentLine() : 0;
  if (g.info.lineLevel && line < 0) return;
  if (!g.Bind(line)) return;
  auto& stored = g.rows().group();
  // Tells the collector which slots are both stored and filled; a slot typed into but not yet
  // stored does not count.
  list.items = CollectPickListItems(stored.size(), ctx_.readOnly, [&](int i) {
    return stored[i].recNo != 0 && g.rows().HasData(stored[i]);
  });
  list.visible = true;
  if (presentPickList) presentPickList(group, true);
}

void ProviderRoleGroups::RefIDListClick(int group, int item) {
  PickList& list = lists_[static_cast<std::size_t>(group - 1)];
  if (item < 0 || item >= static_cast<int>(list.items.entries.size())) return;
  // The clicked item's place in the list is not its slot number, so it is translated through the
  // entries collected when the list opened.
  const int slot = list.items.entries[static_cast<std::size_t>(item)];
  IdGroup& g = Ids(group);
  const int line = g.info.lineLevel ? CurrentLine() : 0;
  if (!g.Bind(line)) return;
  // A slot with no stored row is selected before it is shown.
  if (g.rows().group()[slot].recNo == 0) SelectRefIDRow(group, g.info.lineLevel ? line : -1, slot);
  ShowRefIDRow(group, line, slot);
  HideRefIDList(group);
  ctx_.view.setFocus(g.info.idEdit);
}

void ProviderRoleGroups::HideRefIDList(int group) {
  PickList& list = lists_[static_cast<std::size_t>(group - 1)];
  // Returning early keeps the window from being told to hide a list that is not open, so hiding
  // all the lists costs nothing for the closed ones.
  if (!list.visible) return;
  list.visible = false;
  if (presentPickList) presentPickList(group, false);
}

void ProviderRoleGroups::HideRefIDLists() {
  for (int g = 1; g <= 13; ++g) HideRefIDList(g);
}

const RefIdRow* ProviderRoleGroups::SlotRow(int group, int slot) const {
  const RefIdGroupInfo& g = RefIdGroup(group);
  const std::size_t type = static_cast<std::size_t>(document::TypeSlot(*document::FindRefIdType(g.type)));
  const int slots = g.lineLevel ? kLineIdSlots : kClaimIdSlots;
  // Checked before either array is indexed, so an out-of-range slot gives nullptr for claim and
  // line groups alike.
  if (slot < 0 || slot >= slots) return nullptr;
  if (!g.lineLevel) return &ctx_.copy().claimRefIds[type][static_cast<std::size_t>(slot)];
  const int line = CurrentLine();
  if (!LineValid(line)) return nullptr;
  return &ctx_.copy().lines[static_cast<std::size_t>(line)].refIds[type][static_cast<std::size_t>(slot)];
}

// State.
int ProviderRoleGroups::ShownRow(int group) const { return Ids(group).top(); }
void ProviderRoleGroups::SetPendingFocus(int group, std::string_view control) { Ids(group).SetPendingFocus(control); }

void ProviderRoleGroups::Reset() {
  for (auto& g : ids_) g->Reset();
  for (PickList& l : lists_) l = {};
  enteredId_.clear();
}

void ProviderRoleGroups::ShowClaimRoles() {
  for (const NameGroupInfo& n : NameGroups())
    if (!n.lineLevel) ShowName(n.number, -1);
  for (const RefIdGroupInfo& g : RefIdGroups())
    if (!g.lineLevel) ShowRefIDRow(g.number, -1, 0);
}

void ProviderRoleGroups::LineChanged(int line) {
  for (const NameGroupInfo& n : NameGroups())
    if (n.lineLevel) ShowName(n.number, line);
  for (auto& g : ids_) {
    if (!g->info.lineLevel) continue;
    // The current row and position still refer to the line just left, so both are dropped before
    // the new line's first slot is shown.
    g->rows().group().setCurrent(framework::kNoCurrentRow);
    g->rows().group().invalidatePosition();
    ShowRefIDRow(g->info.number, line, 0);
  }
}

}  // namespace claims::professional::recurring
