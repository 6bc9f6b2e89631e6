/*
 * Keeps the assignments of two-character codes to lines of business for places of service and for
 * modifiers, which run on the same code and differ in a table of names and switches. MakeMember
 * turns that table into the settings of the description page and the assignment page.
 * LobAssignmentList opens the assignment table, narrows it to one LOB and adds, updates or deletes
 * rows, asking the user through the dialog given at construction. Open has to come first, since it
 * fills the LOB list and creates the table for looking up descriptions. A busy flag turns away an
 * add, update or delete while another runs.
 */
#include "reference/codes/assignments/lob_assignment_list.h"

#include "core/core_state.h"
#include "core/record_lock.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_values.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"

namespace reference::codes::assignments {

using dbaccess::TrimBlanks;

namespace {

// What tells one member from the other: its description table and the
// table of its assignments to lines of business. `Short` names the forms
// and tables ("Pos": PosGrid, TfrmPosDescUp, PosL, Posl, TfrmPosLAdd).
struct MemberNames {
  const char* ListClass;
  const char* Caption;
  int HelpContext;
  LobList Lobs;
  const char* Short;
  // The description table.
  const char* CodeField;
  const char* CodeTag;
  const char* CodeColumn;
  const char* DescField;
  int DescWidth;
  const char* CodeControl;
  const char* CodeLabel;
  const char* EffectiveField;
  const char* TerminationField;
  const char* UserField;
  const char* AddDateField;
  const char* ChangeDateField;
  const char* DialogCaption;
  const char* CodeExists;
  const char* DescDeleteConfirm;
  const char* DescLockLabel;
  // The assignments.
  const char* Tag;
  const char* LobField;
  const char* AssignedCodeField;
  const char* AssignedUserField;
  const char* AssignedAddDateField;
  const char* AssignedChangeDateField;
  // An entry with an empty field name is the description column, whose text DescriptionOf looks up
  // from the code.
  std::vector<AssignmentColumn> Columns;
  const char* AddDialogCaption;
  const char* AddDialogCodeLabel;
  const char* Exists;
  const char* DeleteConfirm;
  const char* LockLabel;
};

// The description page (code, description, two dates, audit) and the
// assignments page of a member.
LobAssignmentMember MakeMember(const MemberNames& n) {
  LobAssignmentMember m;
  m.ListClass = n.ListClass;
  m.Caption = n.Caption;
  m.HelpContext = n.HelpContext;
  m.Lobs = n.Lobs;
  const std::string shortName = n.Short;

  frame::CodeMember& d = m.Descriptions;
  d.Prefix = shortName + "Desc";
  d.FileAlias = shortName;
  d.CodeField = n.CodeField;
  // DescriptionOf pads a code to this width before looking it up, and ChoosePreset cuts the same
  // two characters from an item.
  d.CodeWidth = 2;
  d.CodeTag = n.CodeTag;
  d.OrderTag = n.CodeTag;
  d.Seek = frame::StartSeek::Exact;
  d.Panel = frame::FilterPanel::None;
  d.AuditFields = true;
  d.HasSelectRoutine = false;
  d.TypingSearches = false;
  d.TabMovesRows = false;
  d.GridName = shortName + "Grid";
  d.ListClass = n.ListClass;
  d.DialogClass = "Tfrm" + shortName + "DescUp";
  d.HelpContext = n.HelpContext;
  d.UserField = n.UserField;
  d.AddDateField = n.AddDateField;
  d.ChangeDateField = n.ChangeDateField;
  d.Columns = {{n.CodeField, n.CodeColumn, 5}, {n.DescField, "Description", n.DescWidth}};
  // The order counts: DescriptionOf and CodeItems read the description through index 1, and the
  // MissingFocus set below points to the code at index 0.
  d.DialogFields = {
      frame::MakeDialogField(n.CodeControl, n.CodeLabel, frame::FieldKind::Code, n.CodeField, 2, kCompleteAllFields),
      frame::MakeDialogField("cbeDesc", "Description: ", frame::FieldKind::Text, n.DescField, n.DescWidth,
                             kCompleteAllFields),
      frame::MakeDialogField("cbdEffDt", "Effective Date Range:", frame::FieldKind::Date, n.EffectiveField, 0, "",
                             "You must specify a valid Effective Date (or leave it blank)."),
      frame::MakeDialogField("cbdTermDt", "thru", frame::FieldKind::Date, n.TerminationField, 0, "",
                             "You must specify a valid Termination Date (or leave it blank).")};
  d.DialogFields[1].MissingFocus = 0;  // an empty description also sends the user to the code
  d.AutoTabAllEdits = true;
  d.Texts.ListCaption = m.Caption;
  d.Texts.DialogCaption = n.DialogCaption;
  d.Texts.CodeExists = n.CodeExists;
  d.Texts.DeleteConfirm = n.DescDeleteConfirm;
  d.Texts.LockLabel = n.DescLockLabel;

  // Prefix and alias differ in the case of the last letter: "Pos" gives "PosL", hence the set name
  // "PosLTableSet", but "Posl" as the file alias.
  m.Prefix = shortName + "L";
  m.Alias = shortName + "l";
  m.Tag = n.Tag;
  m.LobField = n.LobField;
  m.CodeField = n.AssignedCodeField;
  m.UserField = n.AssignedUserField;
  m.AddDateField = n.AssignedAddDateField;
  m.ChangeDateField = n.AssignedChangeDateField;
  m.Columns = n.Columns;
  m.AddDialogClass = "Tfrm" + shortName + "LAdd";
  m.AddDialogCaption = n.AddDialogCaption;
  m.CodeControl = n.CodeControl;
  m.CodeLabel = n.AddDialogCodeLabel;
  m.Exists = n.Exists;
  m.DeleteConfirm = n.DeleteConfirm;
  m.LockLabel = n.LockLabel;
  return m;
}

LobAssignmentMember MakePos() {
  return MakeMember({
      .ListClass = "TfrmPosList",
      .Caption = "Place of Service (POS) Codes",
      .HelpContext = 57,
      .Lobs = LobList::Professional,
      .Short = "Pos",
      .CodeField = "POS_CODE",
      .CodeTag = "BY_CODE",
      .CodeColumn = "Code",
      .DescField = "POS_DESC",
      .DescWidth = 50,
      .CodeControl = "cbePosCode",
      .CodeLabel = "POS Code:",
      .EffectiveField = "POS_EFF_DT",
      .TerminationField = "POS_TRM_DT",
      .UserField = "POS_USER",
      .AddDateField = "POS_ADD_DT",
      .ChangeDateField = "POS_CHG_DT",
      .DialogCaption = "Place of Service (POS) Code Information",
      .CodeExists = "The specified POS code already exists. Please specify a unique code or cancel the operation. "
                    "Use the 'View/Update' option to modify an existing POS code record.",
      .DescDeleteConfirm = "Ready to delete the selected POS code?",
      .DescLockLabel = "POS Code Description",
      .Tag = "BY_LOBCD",
      .LobField = "POSL_LOB",
      .AssignedCodeField = "POSL_CODE",
      .AssignedUserField = "POSL_USER",
      .AssignedAddDateField = "POSL_ADDDT",
      .AssignedChangeDateField = "POSL_CHGDT",
      .Columns = {{"POSL_LOB", "LOB", 5}, {"POSL_CODE", "Code", 5}, {"", "Description", 50}},
      .AddDialogCaption = "Place of Service (POS) Code Assignment",
      .AddDialogCodeLabel = "Code:",
      .Exists = "The specified LOB/Code combination already exists. Please specify a unique combination or cancel "
                "the operation.",
      .DeleteConfirm = "Ready to delete the selected POS Code assignment?",
      .LockLabel = "POS Code Assignment",
  });
}

LobAssignmentMember MakeMod() {
  LobAssignmentMember m = MakeMember({
      .ListClass = "TfrmModList",
      .Caption = "HCPCS Modifiers",
      .HelpContext = 65,
      .Lobs = LobList::All,
      .Short = "Mod",
      .CodeField = "MOD_MOD",
      .CodeTag = "BY_MOD",
      .CodeColumn = "Mod",
      .DescField = "MOD_DESC",
      .DescWidth = 28,
      .CodeControl = "cbeModifier",
      .CodeLabel = "Modifier:",
      .EffectiveField = "MOD_EFF_DT",
      .TerminationField = "MOD_TER_DT",
      .UserField = "MOD_USER",
      .AddDateField = "MOD_ADDDT",
      .ChangeDateField = "MOD_CHGDT",
      .DialogCaption = "HCPCS Modifier Information",
      .CodeExists = "The specified modifier code already exists. Please specify a unique modifier code or cancel the "
                    "operation. Use the 'View/Update' option to modify an existing modifier code record.",
      .DescDeleteConfirm = "Ready to delete the selected modifier?",
      .DescLockLabel = "Modifier Description",
      .Tag = "BY_LOBMOD",
      .LobField = "MODL_LOB",
      .AssignedCodeField = "MODL_MOD",
      .AssignedUserField = "MODL_USER",
      .AssignedAddDateField = "MODL_ADDDT",
      .AssignedChangeDateField = "MODL_CHGDT",
      .Columns = {{"MODL_LOB", "LOB", 5},
                  {"MODL_MOD", "Mod", 5},
                  {"MODL_UB92", "UB92", 5, true},
                  {"MODL_1500", "1500", 5, true},
                  {"", "Description", 40}},
      .AddDialogCaption = "HCPCS Modifier Assignment",
      .AddDialogCodeLabel = "Modifier:",
      .Exists = "The specified LOB/Modifier combination already exists. Please specify a unique combination or "
                "cancel the operation.",
      .DeleteConfirm = "Ready to delete the selected modifier assignment?",
      .LockLabel = "Modifier Assignment",
  });
  // The modifiers carry the two form flags and open for update.
  m.Ub92Field = "MODL_UB92";
  m.P1500Field = "MODL_1500";
  // CodeItems then takes the raw field text, so a code keeps the blanks it is stored with.
  m.CodeItemUntrimmed = true;
  m.HasUpdate = true;
  return m;
}

}  // namespace

const LobAssignmentMember& PosMember() {
  static const LobAssignmentMember m = MakePos();
  return m;
}

const LobAssignmentMember& ModMember() {
  static const LobAssignmentMember m = MakeMod();
  return m;
}

// An existing assignment passes unchecked: its LOB and code are not written back, and ChoosePreset
// may have left CodeIndex at -1. A new one needs both choices, where index 0 is a valid choice and
// -1 means none.
std::optional<std::string> CheckAssignment(const AssignmentRequest& request) {
  if (request.Existing) return std::nullopt;
  if (request.LobIndex < 0 || request.CodeIndex < 0) return std::string(kCompleteAllFields);
  return std::nullopt;
}

// Finds the stored LOB and code in the lists. A LOB that is missing there is appended so that it
// can still be shown: with two LOBs and a third as preset, the list grows to three and the index
// is 2. A missing code leaves CodeIndex at -1.
void ChoosePreset(AssignmentRequest& request) {
  request.LobIndex = -1;
  for (std::size_t i = 0; i < request.Lobs.size(); ++i)
    if (request.Lobs[i] == request.PresetLob) request.LobIndex = static_cast<int>(i);
  if (request.LobIndex < 0) {
    request.Lobs.push_back(request.PresetLob);
    request.LobIndex = static_cast<int>(request.Lobs.size()) - 1;
  }
  request.CodeIndex = -1;
  // Two characters are enough even for a short code: the item "A  Text" is cut to "A " and trimmed
  // to "A", because CodeItems puts two blanks after the code.
  for (std::size_t i = 0; i < request.CodeItems.size(); ++i)
    if (TrimBlanks(request.CodeItems[i].substr(0, 2)) == request.PresetCode) {
      request.CodeIndex = static_cast<int>(i);
      break;
    }
}

LobAssignmentList::LobAssignmentList(const LobAssignmentMember& member, core::Core& core, AssignmentDialog& dialog)
    : member_(member), core_(core), dialog_(dialog) {
  set_.Name = member.Prefix + "TableSet";
  set_.SetDataBaseName("cdbOrb");
  set_.SetFileAlias(member.Alias);
  set_.LockingMethod = dbaccess::TDSLockingMethod::lmLockOnPost;
}

LobAssignmentList::~LobAssignmentList() {
  try {
    Close();
  } catch (...) {
  }
}

void LobAssignmentList::Open() {
  lobItems_ = LobCodes(member_.Lobs);
  // The entry for all LOBs takes index 0, so the real ones start at 1. New and ViewUpdate leave it
  // out by copying from begin() + 1.
  lobItems_.insert(lobItems_.begin(), kAllLobsItem);
  set_.Open();
  set_.SetTag(member_.Tag);
  // Descriptions get a table of their own, so looking one up does not move the current row of
  // set_.
  lookup_ = std::make_unique<ScopedTable>(member_.Descriptions.FileAlias, member_.Descriptions.CodeTag);
  SetLob(0);
}

void LobAssignmentList::Close() {
  lookup_.reset();
  set_.Close();
}

void LobAssignmentList::SetLob(int index) {
  lobIndex_ = index;
  ApplyLobFilter();
}

// Index 0, a negative index and one past the end show the whole table. Going to the first row
// afterwards leaves a row that the new scope may not contain.
void LobAssignmentList::ApplyLobFilter() {
  if (lobIndex_ <= 0 || lobIndex_ >= static_cast<int>(lobItems_.size())) {
    set_.ClearScope();
  } else {
    const auto [low, high] = LobRange(lobItems_[static_cast<std::size_t>(lobIndex_)], 2);
    set_.SetScope(low, high);
  }
  set_.First();
}

bool LobAssignmentList::HasRow() { return set_.IsFileOpen() && set_.IsValidRecord(); }

// Without the right to change reference files, a member with HasUpdate can still open a row, under
// the caption for viewing, while New and Delete are off. Delete and Update also need a current
// row.
AssignmentButtons LobAssignmentList::Buttons() {
  AssignmentButtons b;
  const bool change = MayUpdateReferenceFiles(core_);
  const bool row = HasRow();
  b.New = change;
  b.Delete = change && row;
  b.Update = member_.HasUpdate && row;
  b.UpdateCaption = change ? "&View/Update" : "&View";
  return b;
}

// Gives an empty text when the list is closed or the code has no description record. Holds has to
// succeed first, as the field is then read from the record it found.
std::string LobAssignmentList::DescriptionOf(const std::string& code) {
  if (!lookup_) return {};
  if (!lookup_->Holds(Padded(code, member_.Descriptions.CodeWidth))) return {};
  return TrimBlanks((*lookup_)->FieldAsString(member_.Descriptions.DialogFields[1].Field));
}

// For the description column raw has to be the code, since the text is looked up from it. A yes/no
// value goes by its first character after trimming: "T" or "y" gives Yes, while "F" or an empty
// value gives No.
std::string LobAssignmentList::DisplayText(const AssignmentColumn& column, const std::string& raw) {
  if (column.Field.empty()) return DescriptionOf(raw);
  if (column.YesNo) {
    const std::string t = TrimBlanks(raw);
    return !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y') ? "Yes" : "No";
  }
  return raw;
}

// Reads the description table anew on each call, through its own table object, so that codes added
// on the other page appear and lookup_ keeps its position.
std::vector<std::string> LobAssignmentList::CodeItems() {
  std::vector<std::string> items;
  const frame::CodeMember& d = member_.Descriptions;
  ScopedTable t(d.FileAlias, d.CodeTag);
  for (t->GoTop(); !t->Eof(); t->Skip(1)) {
    const std::string code = member_.CodeItemUntrimmed ? t->FieldAsStringRaw(d.CodeField) : TrimBlanks(t->FieldAsString(d.CodeField));
    items.push_back(code + "  " + TrimBlanks(t->FieldAsString(d.DialogFields[1].Field)));
  }
  return items;
}

void LobAssignmentList::New() {
  // A modal dialog runs its own event loop, so another action can be triggered while it is open;
  // busy_ makes that call return at once.
  if (busy_) return;
  BusyGuard busy(busy_);
  AssignmentRequest r;
  r.Lobs.assign(lobItems_.begin() + 1, lobItems_.end());
  // Leaving out the first entry shifts the index by one: filter index 3 preselects entry 2, and
  // index 0, all LOBs, gives -1 and preselects nothing.
  r.LobIndex = lobIndex_ > 0 ? lobIndex_ - 1 : -1;
  r.CodeItems = CodeItems();
  r.AuditUser = core_.SessionUserID;
  r.AuditAdded = platform::delphi::Date();
  // Repeats until the user cancels or a row is saved. After a duplicate the same request goes back
  // to the dialog, so the choices made are kept.
  while (dialog_.Execute(r)) {
    if (r.LobIndex < 0 || r.CodeIndex < 0) return;
    const std::string lob = r.Lobs[static_cast<std::size_t>(r.LobIndex)];
    const std::string code = CodeOfItem(r.CodeItems[static_cast<std::size_t>(r.CodeIndex)]);
    {
      // Looks in a separate table, because set_ may be limited to one LOB and would miss a
      // duplicate under another. The key is five characters long, the LOB padded to 3 and the code
      // to 2.
      ScopedTable check(member_.Alias, member_.Tag);
      if (check.Holds(Padded(lob, 3) + Padded(code, 2))) {
        platform::currentInteraction().message(member_.Exists, platform::MessageKind::error);
        continue;
      }
    }
    set_.Append();
    try {
      set_.ReplaceString(member_.LobField, lob);
      set_.ReplaceString(member_.CodeField, code);
      if (!member_.Ub92Field.empty()) set_.ReplaceBoolean(member_.Ub92Field, r.Ub92);
      if (!member_.P1500Field.empty()) set_.ReplaceBoolean(member_.P1500Field, r.P1500);
      set_.ReplaceString(member_.UserField, core_.SessionUserID);
      set_.ReplaceDate(member_.AddDateField, platform::delphi::Date());
      set_.Post();
    } catch (...) {
      // Drops the half-filled row if it is still being inserted, then lets the error go on to the
      // caller.
      if (set_.State() == dbaccess::TDataSetState::dsInsert) set_.Cancel();
      throw;
    }
    set_.Refresh();
    // Sets the scope again and goes to its first row. The new row is therefore not necessarily the
    // current one, and it is out of sight when another LOB is selected.
    ApplyLobFilter();
    return;
  }
}

void LobAssignmentList::ViewUpdate() {
  if (busy_ || !member_.HasUpdate) return;
  BusyGuard busy(busy_);
  if (!HasRow()) {
    if (set_.Active()) set_.Refresh();
    return;
  }
  set_.Refresh();
  AssignmentRequest r;
  r.Existing = true;
  r.Lobs.assign(lobItems_.begin() + 1, lobItems_.end());
  r.CodeItems = CodeItems();
  r.PresetLob = TrimBlanks(set_.FieldAsString(member_.LobField));
  r.PresetCode = TrimBlanks(set_.FieldAsString(member_.CodeField));
  ChoosePreset(r);
  r.Ub92 = set_.FieldAsBoolean(member_.Ub92Field);
  r.P1500 = set_.FieldAsBoolean(member_.P1500Field);
  r.AuditUser = set_.FieldAsString(member_.UserField);
  r.AuditAdded = set_.FieldAsDate(member_.AddDateField);
  r.AuditChanged = set_.FieldAsDate(member_.ChangeDateField);
  r.ReadOnly = !MayUpdateReferenceFiles(core_);
  if (!dialog_.Execute(r) || r.ReadOnly) return;
  // The lock is requested after the dialog has closed, so the record is not held while the user
  // reads it; if the lock is refused, the changes are dropped. LOB and code are not written, as
  // they identify the assignment.
  if (!core::LockDataSetRecord(set_, member_.LockLabel)) return;
  try {
    set_.ReplaceBoolean(member_.Ub92Field, r.Ub92);
    set_.ReplaceBoolean(member_.P1500Field, r.P1500);
    set_.ReplaceString(member_.UserField, core_.SessionUserID);
    set_.ReplaceDate(member_.ChangeDateField, platform::delphi::Date());
  } catch (...) {
    set_.PostAndUnlock();
    throw;
  }
  set_.PostAndUnlock();
  set_.Refresh();
}

void LobAssignmentList::Delete() {
  if (busy_) return;
  BusyGuard busy(busy_);
  // The table is read again only if the helper reports a deletion.
  if (DeleteCurrentRow(set_, member_.DeleteConfirm, member_.LockLabel)) set_.Refresh();
}

}  // namespace reference::codes::assignments
