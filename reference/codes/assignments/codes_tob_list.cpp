/*
 * Keeps the code assignments of one LOB, type and type of bill in step with the CTOB table. The
 * selection narrows from LOB to type to TOB, held as indexes where -1 means none, and setting one
 * level clears the levels below it. Only a complete selection fills the work table, which holds
 * copies of the CTOB codes joined with their descriptions. Changes are therefore made in CTOB
 * itself, and the work table is then rebuilt from it. The CTOB handle is shared by these steps and
 * opened at first need, so OpenCtob has to come before any use of it.
 */
#include "reference/codes/assignments/codes_tob_list.h"

#include "core/core_state.h"
#include "core/record_lock.h"
#include "dbaccess/cb_values.h"
#include "platform/interaction/interaction.h"
#include "reference/codes/assignments/assignment_support.h"

namespace reference::codes::assignments {

using dbaccess::TrimBlanks;

// Other code works with positions in this list and with the first letters, which are what the
// tables store. The order has to stay as it is and each first letter has to be unique.
const std::vector<std::string>& CodeTypeNames() {
  static const std::vector<std::string> names = {"Condition", "Occurrence", "Span", "Value"};
  return names;
}

namespace {

frame::CodeMember MakeCodesDescriptions() {
  frame::CodeMember m;
  m.Prefix = "CodesDesc";
  m.GridName = "CodesGrid";
  m.ListClass = "TfrmCodesList";
  m.DialogClass = "TfrmCodeDescUp";
  m.FileAlias = "Codes";
  m.CodeField = "CD_CODE";
  m.CodeWidth = 2;
  m.CodeTag = "BY_KEY";
  m.OrderTag = "BY_KEY";
  m.Seek = frame::StartSeek::Exact;
  m.Panel = frame::FilterPanel::None;
  m.HasSelectRoutine = false;
  m.TypingSearches = false;
  m.TabMovesRows = false;
  m.AuditFields = true;
  m.UserField = "CD_USER";
  m.AddDateField = "CD_ADDDT";
  m.ChangeDateField = "CD_CHGDT";
  m.HelpContext = 55;
  // BY_KEY holds the type letter before the code, and the type is entry 0 of DialogFields.
  m.KeyPrefixField = 0;
  const char* missing = "All code fields must be specified. Please complete all fields or cancel the operation.";
  auto field = [&](const char* name, const char* label, frame::FieldKind kind, const char* f, int max) {
    frame::DialogField d;
    d.Name = name;
    d.Label = label;
    d.Kind = kind;
    d.Field = f;
    d.MaxLength = max;
    // The scopes used on these codes end in "ZZ"; in byte order a lower-case code would sort after
    // that and drop out of the lists.
    d.UpperCase = true;
    d.MissingText = missing;
    return d;
  };
  // The type is chosen from the four names and stored as its letter (C, O,
  // S or V): the Codes/TOB page and the picker offer no other.
  frame::DialogField type = field("cbeType", "Type: ", frame::FieldKind::Choice, "CD_TYPE", 1);
  type.Choices = CodeTypeNames();
  m.DialogFields = {type,
                    field("cbeCode", "Code: ", frame::FieldKind::Code, "CD_CODE", 2),
                    field("cbeDesc", "Description: ", frame::FieldKind::Text, "CD_DESC", 60)};
  m.Columns = {{"CD_TYPE", "Type", 4}, {"CD_CODE", "Code", 5}, {"CD_DESC", "Description", 60}};
  m.Texts.ListCaption = "Condition/Occurrence/Span/Value Codes";
  m.Texts.DialogCaption = "Cond/Occur/Span/Value Code Information";
  m.Texts.CodeExists =
      "The specified Type/Code combination already exists. Please specify a unique type/code combination or cancel "
      "the operation. Use the 'View/Update' option to modify an existing code record.";
  m.Texts.DeleteConfirm = "Ready to delete the selected code?";
  m.Texts.LockLabel = "Codes Description";
  return m;
}

constexpr const char* kLockName = "Codes Assignment";

}  // namespace

const frame::CodeMember& CodesDescriptionMember() {
  // Built at the first call and kept until the program ends, so the reference handed out stays
  // valid.
  static const frame::CodeMember m = MakeCodesDescriptions();
  return m;
}

// Index 2 is "Occurrence" (position 1 in the names), giving the scope "O  " to "OZZ". Zero or a
// negative index shows all types.
void ApplyCodesTypeFilter(dbaccess::TCBTableSet& descriptions, int index) {
  if (index <= 0) {
    descriptions.ClearScope();
  } else {
    const std::string letter(1, CodeTypeNames()[static_cast<std::size_t>(index - 1)][0]);
    descriptions.SetScope(letter + "  ", letter + "ZZ");
  }
  descriptions.First();
}

// An empty result means the request may go ahead; otherwise the text is the message to show.
std::optional<std::string> CheckCtobAdd(const CtobAddRequest& request) {
  if (request.CodeIndex < 0) return std::string("Please select a code from the list or cancel the operation.");
  return std::nullopt;
}

// The values come back without blanks, one for each row, so duplicates are kept. Both callers sort
// them for display.
std::vector<std::string> TobsOfLob(const std::string& lob) {
  std::vector<std::string> tobs;
  ScopedTable t("TOB", "BY_LOBTOB");
  const auto [low, high] = LobRange(lob, 2);
  t->SetScope(low, high);
  for (t->GoTop(); !t->Eof(); t->Skip(1)) tobs.push_back(TrimBlanks(t->FieldAsString("TOB_TOB")));
  return tobs;
}

std::string CopyConfirmation(const CtobCopySource& source, const std::string& destLob, const std::string& destTob) {
  return "The following code assignments will be copied:\r\n\nFrom:  LOB = '" + Padded(source.Lob, 3) +
         "' ; Type = '" + source.TypeText + "' ; TOB = '" + source.Tob + "'   \r\nTo:  LOB = '" + Padded(destLob, 3) +
         "' ; Type = '" + source.TypeText + "' ; TOB = '" + destTob + "'   \r\n\nReady to perform copy?";
}

// Both references are kept, so the core and the dialogs have to outlive this object.
CodesTobList::CodesTobList(core::Core& core, CodesTobDialogs& dialogs) : core_(core), dialogs_(dialogs) {}

CodesTobList::~CodesTobList() {
  try {
    Close();
  } catch (...) {
  }
}

void CodesTobList::Open() {
  lobs_ = LobCodes(LobList::Institutional);
  // An empty table already has its columns, so a grid can be bound before anything is selected.
  Build(false);
}

void CodesTobList::Close() {
  work_.Remove();
  if (ctob_) ctob_->Close();
  ctob_.reset();
}

// These three give the parts of a TOB_KEY in order: LOB (3 characters), type letter (1) and TOB.
// Without a selection they give blanks or an empty string instead of indexing with -1.
std::string CodesTobList::LobKey() const { return lob_ < 0 ? Padded("", 3) : Padded(lobs_[static_cast<std::size_t>(lob_)], 3); }
char CodesTobList::Letter() const { return type_ < 0 ? ' ' : CodeTypeNames()[static_cast<std::size_t>(type_)][0]; }
std::string CodesTobList::Tob() const { return tob_ < 0 ? std::string() : tobs_[static_cast<std::size_t>(tob_)]; }

// Removes the work table, since its rows belong to the old LOB, and reads the new LOB's TOBs. With
// -1 the TOB list is empty.
void CodesTobList::SetLob(int index) {
  work_.Empty();
  work_.Remove();
  lob_ = index;
  tobs_ = lob_ < 0 ? std::vector<std::string>{} : TobsOfLob(lobs_[static_cast<std::size_t>(lob_)]);
  std::sort(tobs_.begin(), tobs_.end());
  type_ = -1;
  tob_ = -1;
}

// The TOB list depends on the LOB alone and is kept. The work table, if there is one, is only
// emptied and stays open.
void CodesTobList::SetType(int index) {
  work_.Empty();
  type_ = index;
  tob_ = -1;
}

void CodesTobList::SetTob(int index) {
  tob_ = index;
  if (lob_ >= 0 && type_ >= 0 && tob_ >= 0) Build(true);
}

// Selects no tag and clears no scope: a caller that seeks or walks has to set both itself, as the
// handle keeps whatever the last user left.
void CodesTobList::OpenCtob() {
  if (ctob_) return;
  ctob_ = std::make_unique<dbaccess::TCBTable>();
  ctob_->DataBaseName = "cdbOrb";
  ctob_->SetFileAlias("Ctob");
  ctob_->Open();
}

// Replaces the work table with a new one, left empty unless fill is set. Filling needs a complete
// selection, which its callers make sure of.
void CodesTobList::Build(bool fill) {
  WorkTableShape shape;
  shape.Fields = {{"CODE", 'C', 2, 0}, {"DESCRIPT", 'C', 60, 0}};
  shape.Tags = {{"BY_CODE", "", "CODE", false, false}};
  work_.Build(shape);
  if (fill) {
    OpenCtob();
    ctob_->SetTag("TOB_KEY");
    ctob_->ClearScope();
    const std::string prefix = LobKey() + Letter() + Tob();
    // For LOB "MC", Occurrence and TOB "11" the prefix is "MC O11" and the scope runs from "MC O11
    // " to "MC O11ZZ".
    ctob_->SetScope(prefix + "  ", prefix + "ZZ");
    ScopedTable codes("Codes", "BY_KEY");
    dbaccess::TwwCBTSet& set = work_.Set();
    for (ctob_->GoTop(); !ctob_->Eof(); ctob_->Skip(1)) {
      const std::string code = ctob_->FieldAsStringRaw("TOB_CODE");
      // Codes is keyed by type letter and two-character code, so code "5" of type Value is sought
      // as "V5 ". A code without a description row is still listed, with the replacement text.
      const std::string key = std::string(1, Letter()) + Padded(TrimBlanks(code), 2);
      const std::string desc = codes.Holds(key) ? codes->FieldAsString("CD_DESC") : std::string(kMissingDescription);
      set.Append();
      set.ReplaceString("CODE", code);
      set.ReplaceString("DESCRIPT", desc);
      set.Post();
    }
  }
  // The shape names no tag to open with, so the order by code is selected here, once the rows are
  // in.
  work_.Set().SetTag("BY_CODE");
  work_.Set().First();
}

// Asks for an open table first, because SetLob leaves none.
bool CodesTobList::HasRow() { return work_.IsOpen() && work_.Set().IsValidRecord(); }

CodesTobButtons CodesTobList::Buttons() {
  CodesTobButtons b;
  const bool change = MayUpdateReferenceFiles(core_);
  // SetLob and SetType both reset tob_, so a chosen TOB stands for a complete selection.
  b.New = change && tob_ >= 0;
  b.Delete = change && HasRow();
  b.DeleteAll = b.Delete;
  b.Copy = change && tob_ >= 0;
  return b;
}

// Asks for a code until one is added or the dialog is cancelled. A duplicate shows the dialog
// again with the same request, so the user's last choice is still in it.
void CodesTobList::New() {
  if (busy_ || tob_ < 0) return;
  BusyGuard busy(busy_);
  CtobAddRequest r;
  r.Lob = lobs_[static_cast<std::size_t>(lob_)];
  r.Type = CodeTypeNames()[static_cast<std::size_t>(type_)];
  r.Tob = Tob();
  {
    // The inner block closes Codes before the dialog opens, so the table is not held while the
    // user decides.
    ScopedTable codes("Codes", "BY_KEY");
    const std::string letter(1, Letter());
    codes->SetScope(letter + "  ", letter + "ZZ");
    for (codes->GoTop(); !codes->Eof(); codes->Skip(1))
      r.CodeItems.push_back(codes->FieldAsStringRaw("CD_CODE") + "  " + TrimBlanks(codes->FieldAsString("CD_DESC")));
  }
  auto& ui = platform::currentInteraction();
  while (dialogs_.Add(r)) {
    if (r.CodeIndex < 0) return;
    // The raw one-character code "5 " makes an item starting with "5   "; CodeOfItem gives "5" and
    // the padding below restores "5 " for the key.
    const std::string code = CodeOfItem(r.CodeItems[static_cast<std::size_t>(r.CodeIndex)]);
    const std::string key = LobKey() + Letter() + Padded(Tob(), 2) + Padded(code, 2);
    {
      // A separate handle makes the check, so the tag, scope and position of ctob_ stay untouched.
      ScopedTable check("Ctob", "TOB_KEY");
      if (check.Holds(key)) {
        ui.message(
            "The specified LOB/Type/TOS/Code combination already exists. Please specify a unique code combination or "
            "cancel the operation.",
            platform::MessageKind::error);
        continue;
      }
    }
    OpenCtob();
    ctob_->AppendStart();
    ctob_->ReplaceString("TOB_LOB", LobKey());
    ctob_->ReplaceString("TOB_TYPE", std::string(1, Letter()));
    ctob_->ReplaceString("TOB_TOB", Tob());
    ctob_->ReplaceString("TOB_CODE", code);
    if (!ctob_->AppendEnd())
      ui.message("The code assignment could not be added.", platform::MessageKind::error);
    ctob_->Unlock();
    Build(true);
    return;
  }
}

void CodesTobList::Delete() {
  if (busy_) return;
  BusyGuard busy(busy_);
  dbaccess::TwwCBTSet& set = work_.Set();
  if (!HasRow()) {
    if (set.Active()) set.Refresh();
    return;
  }
  // The listed row is only a copy. Its code is used to find the real CTOB row by key.
  const std::string code = set.FieldAsStringRaw("CODE");
  CtobDeleteRequest r{lobs_[static_cast<std::size_t>(lob_)], CodeTypeNames()[static_cast<std::size_t>(type_)], Tob(),
                      code + "  " + TrimBlanks(set.FieldAsString("DESCRIPT"))};
  if (!dialogs_.ConfirmDelete(r)) return;
  OpenCtob();
  ctob_->SetTag("TOB_KEY");
  // A scope left from an earlier fill would limit the seek.
  ctob_->ClearScope();
  ctob_->GoTop();
  // The lock is tried only on a row that was found. If the row is gone or the lock is refused
  // nothing is deleted, and the rebuild shows what CTOB now holds.
  if (ctob_->Seek(LobKey() + Letter() + Padded(Tob(), 2) + Padded(TrimBlanks(code), 2)) &&
      core::LockTableRecord(*ctob_, kLockName)) {
    ctob_->Delete();
    ctob_->Unlock();
  }
  Build(true);
}

// Needs ctob_ open and leaves it on TOB_KEY with this range as its scope.
void CodesTobList::DeleteRange(const std::string& prefix) {
  ctob_->SetTag("TOB_KEY");
  ctob_->ClearScope();
  ctob_->SetScope(prefix + "  ", prefix + "ZZ");
  // The rows are gathered first: the tag drops a deleted row, so a walk that
  // deleted as it went would step over the row after each one it deleted.
  std::vector<std::int32_t> rows;
  for (ctob_->GoTop(); !ctob_->Eof(); ctob_->Skip(1)) rows.push_back(ctob_->RecNo());
  for (const std::int32_t row : rows) {
    ctob_->Go(row);
    if (core::LockTableRecord(*ctob_, kLockName)) ctob_->Delete();
  }
  ctob_->Unlock();
}

void CodesTobList::DeleteAll() {
  if (busy_ || !HasRow()) return;
  BusyGuard busy(busy_);
  if (platform::currentInteraction().confirm(
          "Warning: This operation will delete all code assignments for the current LOB/Type/TOB selection. Ready to "
          "delete these assignments?",
          platform::MessageKind::warning, platform::kOkCancel, platform::Button::ok) != platform::ModalResult::ok)
    return;
  OpenCtob();
  DeleteRange(LobKey() + Letter() + Tob());
  Build(true);
}

// Replaces the destination's codes with the source's, one type at a time. All questions are asked
// before the first row is deleted.
void CodesTobList::Copy() {
  if (busy_ || tob_ < 0) return;
  BusyGuard busy(busy_);
  const std::optional<CtobCopySource> source = dialogs_.CopyPrompt(lobs_);
  if (!source) return;
  auto& ui = platform::currentInteraction();
  const std::string sourceLob = Padded(source->Lob, 3);
  // The type plays no part here, since each type is copied onto the same type. LOBs are compared
  // padded, so trailing blanks make no difference.
  if (sourceLob == LobKey() && source->Tob == Tob()) {
    ui.message(
        "The copy source and destination LOB/TOB selections may not be the same ... no codes assignments copy has "
        "been performed.",
        platform::MessageKind::error);
    return;
  }
  if (ui.confirm(CopyConfirmation(*source, lobs_[static_cast<std::size_t>(lob_)], Tob()),
                 platform::MessageKind::confirmation, platform::kOkCancel,
                 platform::Button::ok) != platform::ModalResult::ok)
    return;
  // Index 0 copies all four types; index 3 is "Span" (position 2 in the names) and gives "S".
  const std::string letters =
      source->TypeIndex <= 0 ? std::string("COSV") : std::string(1, CodeTypeNames()[static_cast<std::size_t>(source->TypeIndex - 1)][0]);
  OpenCtob();
  // Three handles on CTOB: from walks the source, held looks up destination keys and ctob_ deletes
  // and appends. Sharing one would lose the walk's place.
  ScopedTable from("Ctob", "TOB_KEY");
  ScopedTable held("Ctob", "TOB_KEY");
  for (const char letter : letters) {
    const std::string dest = LobKey() + letter + Padded(Tob(), 2);
    // The destination is cleared before the source is read, so a type with no source rows ends up
    // without codes there too, apart from rows whose lock was refused.
    DeleteRange(dest);
    from->ClearScope();
    const std::string src = sourceLob + letter + Padded(source->Tob, 2);
    from->SetScope(src + "  ", src + "ZZ");
    for (from->GoTop(); !from->Eof(); from->Skip(1)) {
      const std::string code = from->FieldAsStringRaw("TOB_CODE");
      // A destination row whose lock was refused is still there: the key
      // holds one row at most, so its code is not added again.
      if (held.Holds(dest + Padded(TrimBlanks(code), 2))) continue;
      ctob_->AppendStart();
      ctob_->ReplaceString("TOB_LOB", LobKey());
      ctob_->ReplaceString("TOB_TYPE", std::string(1, letter));
      ctob_->ReplaceString("TOB_TOB", Tob());
      ctob_->ReplaceString("TOB_CODE", code);
      // A row that fails is reported by its code, and the copy goes on with the next.
      if (!ctob_->AppendEnd()) {
        ui.message("The code assignment " + TrimBlanks(code) + " could not be copied.", platform::MessageKind::error);
      }
      ctob_->Unlock();
    }
  }
  Build(true);
}

}  // namespace reference::codes::assignments
