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

frame::DialogField Field(const char* name, const char* label, frame::FieldKind kind, const char* field, int maxLength,
                         const char* missing = "") {
  frame::DialogField f;
  f.Name = name;
  f.Label = label;
  f.Kind = kind;
  f.Field = field;
  f.MaxLength = maxLength;
  f.UpperCase = kind == frame::FieldKind::Code || kind == frame::FieldKind::Text;
  f.MissingText = missing;
  return f;
}

frame::DialogField DateField(const char* name, const char* label, const char* field, const char* unreadable) {
  frame::DialogField f = Field(name, label, frame::FieldKind::Date, field, 0);
  f.UnreadableText = unreadable;
  return f;
}

// The description page of both members: code, description, two dates, audit.
frame::CodeMember Descriptions(const char* prefix, const char* alias, const char* codeField, const char* tag) {
  frame::CodeMember m;
  m.Prefix = prefix;
  m.FileAlias = alias;
  m.CodeField = codeField;
  m.CodeWidth = 2;
  m.CodeTag = tag;
  m.OrderTag = tag;
  m.Seek = frame::StartSeek::Exact;
  m.Panel = frame::FilterPanel::None;
  m.AuditFields = true;
  m.HasSelectRoutine = false;
  m.TypingSearches = false;
  m.TabMovesRows = false;
  return m;
}

LobAssignmentMember MakePos() {
  LobAssignmentMember m;
  m.ListClass = "TfrmPosList";
  m.Caption = "Place of Service (POS) Codes";
  m.HelpContext = 57;
  m.Lobs = LobList::Professional;
  frame::CodeMember& d = m.Descriptions;
  d = Descriptions("PosDesc", "Pos", "POS_CODE", "BY_CODE");
  d.GridName = "PosGrid";
  d.ListClass = "TfrmPosList";
  d.DialogClass = "TfrmPosDescUp";
  d.HelpContext = 57;
  d.UserField = "POS_USER";
  d.AddDateField = "POS_ADD_DT";
  d.ChangeDateField = "POS_CHG_DT";
  d.Columns = {{"POS_CODE", "Code", 5}, {"POS_DESC", "Description", 50}};
  d.DialogFields = {Field("cbePosCode", "POS Code:", frame::FieldKind::Code, "POS_CODE", 2, kCompleteAllFields),
                    Field("cbeDesc", "Description: ", frame::FieldKind::Text, "POS_DESC", 50, kCompleteAllFields),
                    DateField("cbdEffDt", "Effective Date Range:", "POS_EFF_DT",
                              "You must specify a valid Effective Date (or leave it blank)."),
                    DateField("cbdTermDt", "thru", "POS_TRM_DT",
                              "You must specify a valid Termination Date (or leave it blank).")};
  d.Texts.ListCaption = m.Caption;
  d.Texts.DialogCaption = "Place of Service (POS) Code Information";
  d.Texts.CodeExists =
      "The specified POS code already exists. Please specify a unique code or cancel the operation. Use the "
      "'View/Update' option to modify an existing POS code record.";
  d.Texts.DeleteConfirm = "Ready to delete the selected POS code?";
  d.Texts.LockLabel = "POS Code Description";

  m.Prefix = "PosL";
  m.Alias = "Posl";
  m.Tag = "BY_LOBCD";
  m.LobField = "POSL_LOB";
  m.CodeField = "POSL_CODE";
  m.UserField = "POSL_USER";
  m.AddDateField = "POSL_ADDDT";
  m.ChangeDateField = "POSL_CHGDT";
  m.Columns = {{"POSL_LOB", "LOB", 5}, {"POSL_CODE", "Code", 5}, {"", "Description", 50}};
  m.AddDialogClass = "TfrmPosLAdd";
  m.AddDialogCaption = "Place of Service (POS) Code Assignment";
  m.CodeControl = "cbePosCode";
  m.CodeLabel = "Code:";
  m.Exists =
      "The specified LOB/Code combination already exists. Please specify a unique combination or cancel the "
      "operation.";
  m.DeleteConfirm = "Ready to delete the selected POS Code assignment?";
  m.LockLabel = "POS Code Assignment";
  return m;
}

LobAssignmentMember MakeMod() {
  LobAssignmentMember m;
  m.ListClass = "TfrmModList";
  m.Caption = "HCPCS Modifiers";
  m.HelpContext = 65;
  m.Lobs = LobList::All;
  frame::CodeMember& d = m.Descriptions;
  d = Descriptions("ModDesc", "Mod", "MOD_MOD", "BY_MOD");
  d.GridName = "ModGrid";
  d.ListClass = "TfrmModList";
  d.DialogClass = "TfrmModDescUp";
  d.HelpContext = 65;
  d.UserField = "MOD_USER";
  d.AddDateField = "MOD_ADDDT";
  d.ChangeDateField = "MOD_CHGDT";
  d.Columns = {{"MOD_MOD", "Mod", 5}, {"MOD_DESC", "Description", 28}};
  d.DialogFields = {Field("cbeModifier", "Modifier:", frame::FieldKind::Code, "MOD_MOD", 2, kCompleteAllFields),
                    Field("cbeDesc", "Description: ", frame::FieldKind::Text, "MOD_DESC", 28, kCompleteAllFields),
                    DateField("cbdEffDt", "Effective Date Range:", "MOD_EFF_DT",
                              "You must specify a valid Effective Date (or leave it blank)."),
                    DateField("cbdTermDt", "thru", "MOD_TER_DT",
                              "You must specify a valid Termination Date (or leave it blank).")};
  d.Texts.ListCaption = m.Caption;
  d.Texts.DialogCaption = "HCPCS Modifier Information";
  d.Texts.CodeExists =
      "The specified modifier code already exists. Please specify a unique modifier code or cancel the operation. "
      "Use the 'View/Update' option to modify an existing modifier code record.";
  d.Texts.DeleteConfirm = "Ready to delete the selected modifier?";
  d.Texts.LockLabel = "Modifier Description";

  m.Prefix = "ModL";
  m.Alias = "Modl";
  m.Tag = "BY_LOBMOD";
  m.LobField = "MODL_LOB";
  m.CodeField = "MODL_MOD";
  m.Ub92Field = "MODL_UB92";
  m.P1500Field = "MODL_1500";
  m.UserField = "MODL_USER";
  m.AddDateField = "MODL_ADDDT";
  m.ChangeDateField = "MODL_CHGDT";
  m.Columns = {{"MODL_LOB", "LOB", 5},         {"MODL_MOD", "Mod", 5}, {"MODL_UB92", "UB92", 5, true},
               {"MODL_1500", "1500", 5, true}, {"", "Description", 40}};
  m.AddDialogClass = "TfrmModLAdd";
  m.AddDialogCaption = "HCPCS Modifier Assignment";
  m.CodeControl = "cbeModifier";
  m.CodeLabel = "Modifier:";
  m.CodeItemUntrimmed = true;
  m.HasUpdate = true;
  m.Exists =
      "The specified LOB/Modifier combination already exists. Please specify a unique combination or cancel the "
      "operation.";
  m.DeleteConfirm = "Ready to delete the selected modifier assignment?";
  m.LockLabel = "Modifier Assignment";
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

std::optional<std::string> CheckAssignment(const AssignmentRequest& request) {
  if (request.Existing) return std::nullopt;
  if (request.LobIndex < 0 || request.CodeIndex < 0) return std::string(kCompleteAllFields);
  return std::nullopt;
}

void ChoosePreset(AssignmentRequest& request) {
  request.LobIndex = -1;
  for (std::size_t i = 0; i < request.Lobs.size(); ++i)
    if (request.Lobs[i] == request.PresetLob) request.LobIndex = static_cast<int>(i);
  if (request.LobIndex < 0) {
    request.Lobs.push_back(request.PresetLob);
    request.LobIndex = static_cast<int>(request.Lobs.size()) - 1;
  }
  request.CodeIndex = -1;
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
  lobItems_.insert(lobItems_.begin(), kAllLobsItem);
  set_.Open();
  set_.SetTag(member_.Tag);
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

std::string LobAssignmentList::DescriptionOf(const std::string& code) {
  if (!lookup_) return {};
  if (!lookup_->Holds(Padded(code, member_.Descriptions.CodeWidth))) return {};
  return TrimBlanks((*lookup_)->FieldAsString(member_.Descriptions.DialogFields[1].Field));
}

std::string LobAssignmentList::DisplayText(const AssignmentColumn& column, const std::string& raw) {
  if (column.Field.empty()) return DescriptionOf(raw);
  if (column.YesNo) {
    const std::string t = TrimBlanks(raw);
    return !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y') ? "Yes" : "No";
  }
  return raw;
}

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
  if (busy_) return;
  BusyGuard busy(busy_);
  AssignmentRequest r;
  r.Lobs.assign(lobItems_.begin() + 1, lobItems_.end());
  r.LobIndex = lobIndex_ > 0 ? lobIndex_ - 1 : -1;
  r.CodeItems = CodeItems();
  r.AuditUser = core_.SessionUserID;
  r.AuditAdded = platform::delphi::Date();
  while (dialog_.Execute(r)) {
    if (r.LobIndex < 0 || r.CodeIndex < 0) return;
    const std::string lob = r.Lobs[static_cast<std::size_t>(r.LobIndex)];
    const std::string code = CodeOfItem(r.CodeItems[static_cast<std::size_t>(r.CodeIndex)]);
    {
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
      if (set_.State() == dbaccess::TDataSetState::dsInsert) set_.Cancel();
      throw;
    }
    set_.Refresh();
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
  if (DeleteCurrentRow(set_, member_.DeleteConfirm, member_.LockLabel)) set_.Refresh();
}

}  // namespace reference::codes::assignments
