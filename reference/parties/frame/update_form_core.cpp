/*
 * Runs an update form over one table row, without widgets. OpenRow or AppendRow loads the row into
 * Fields and locks it, and Activate then lets typed text count as a change. FieldChanged starts
 * edit mode, FieldExit stores and checks one field, and Save checks them all before writing.
 * Cancel and Release undo what was not written, guided by editing_, locked_, recNo_, RecordExists
 * and Saved. The member supplies the names, local checks and hooks that differ between forms, and
 * StateChanged tells the window to look again.
 */
#include "reference/parties/frame/update_form_core.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/session_rights.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/typed_text.h"
#include "edits/edit_runs.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"

namespace reference::parties::frame {

namespace {

const std::string kEmpty;

// Puts a line break between texts but none before the first, and an empty text adds no blank line.
void AppendLine(std::string& to, const std::string& text) {
  if (text.empty()) return;
  if (!to.empty()) to += "\r\n";
  to += text;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

}  // namespace

FrameSettings FrameSettings::FromCore(const core::Core& core) {
  FrameSettings s;
  // The cast assigns just the flash settings that FrameSettings inherits; the frame's own settings
  // follow one by one.
  static_cast<edits::FlashSettings&>(s) = edits::FlashSettings::FromCore(core);
  const core::Settings& k = core.settings;
  s.PerformFieldExitEdits = k.PerformFieldExitEdits;
  s.BeepOnEditError = k.BeepOnEditError;
  s.EnableSaveButtonAlways = k.EnableSaveButtonAlways;
  s.EnterKeySavesClaim = k.EnterKeySavesClaim;
  return s;
}

// The frame's one row of bound edits, each its own control in the error list.
class UpdateFormCore::Surface : public edits::FlashSurface {
 public:
  // Holds a reference to the form's Fields, so colours written through a visit land in the fields
  // themselves. One is built on the stack for each flash call.
  explicit Surface(std::vector<FrameField>& fields) : fields_(fields) {}
  void VisitErrorEdits(const Visit& visit) override {
    for (FrameField& f : fields_) visit(f.Control, f.Color);
  }
  void VisitLookupEdits(const Visit& visit) override {
    for (FrameField& f : fields_)
      if (f.HasLookup) visit(f.Control, f.Color);
  }

 private:
  std::vector<FrameField>& fields_;
};

UpdateFormCore::UpdateFormCore(UpdateFormMember& member, dbaccess::TCBTable& table, core::Core& core)
    : Settings(FrameSettings::FromCore(core)), member_(member), table_(table), core_(core) {
  // Both steps are replaceable functions, so a caller can put its own lock or write in their
  // place. They capture this, so the form must stay at its address.
  LockRow = [this] { return core::LockTableRecord(table_, member_.LockLabel()); };
  WriteRow = [this] { table_.FlushRecord(); };
}

// Returns the index by which the other methods address the field. The token counts from 1, because
// a control of 0 would read as none.
int UpdateFormCore::AddField(FrameField field) {
  // Until a widget stands for it, a token tells the field's entries apart.
  if (!field.Control) field.Control = edits::ControlRef(reinterpret_cast<void*>(Fields.size() + 1));
  Fields.push_back(std::move(field));
  return static_cast<int>(Fields.size()) - 1;
}

int UpdateFormCore::IndexOf(edits::ControlRef control) const {
  for (std::size_t i = 0; i < Fields.size(); ++i)
    if (Fields[i].Control == control) return static_cast<int>(i);
  return -1;
}

int UpdateFormCore::IndexOfField(const std::string& fieldName) const {
  for (std::size_t i = 0; i < Fields.size(); ++i)
    if (Fields[i].FieldName == fieldName) return static_cast<int>(i);
  return -1;
}

// An unknown name gives a shared empty string. Otherwise the reference points into Fields: it
// follows later changes of the text and must not be kept across AddField.
const std::string& UpdateFormCore::Text(const std::string& fieldName) const {
  const int i = IndexOfField(fieldName);
  return i < 0 ? kEmpty : Fields[static_cast<std::size_t>(i)].Text;
}

void UpdateFormCore::SetText(const std::string& fieldName, const std::string& text) {
  const int i = IndexOfField(fieldName);
  if (i < 0) return;
  // Held until the return, so it covers the TextsChanged call as well.
  Loading loading(*this);
  Fields[static_cast<std::size_t>(i)].Text = text;
  if (TextsChanged) TextsChanged();
}

bool UpdateFormCore::UpdateAllowed() const {
  return CanUpdate && (!member_.UpdateNeedsRight() || core::HasSessionRight(core_, core::kRightUpdateReferenceFiles));
}

void UpdateFormCore::Changed() {
  if (StateChanged) StateChanged();
}

// The fields are filled before the lock is tried, so on false the row is still shown. Activating
// stays true until Activate runs.
bool UpdateFormCore::OpenRow(std::int32_t recNo) {
  Activating = true;
  Closing = false;
  Saved = false;
  table_.Go(recNo);
  recNo_ = table_.RecNo();
  Scatter();
  locked_ = LockRow();
  return locked_;
}

// Adds a real row at once, as a copy of copyFrom when that is above 0 and valid, and returns its
// record number. It returns 0 when the append or the lock fails. Memo fields are not copied, and
// adjust can change the copied values before the row is added.
std::int32_t UpdateFormCore::AppendRow(std::int32_t copyFrom,
                                       const std::function<void(dbaccess::TCBTable&)>& adjust) {
  Activating = true;
  Closing = false;
  Saved = false;
  RecordExists = false;
  CanUpdate = true;
  // The copy's values, read before the append blanks the buffer.
  std::vector<std::pair<FIELD4, std::string>> copy;
  if (copyFrom > 0) {
    table_.Go(copyFrom);
    if (table_.ValidRecord()) {
      const DATA4 d = table_.DataHandle();
      for (int j = 1; j <= d4numFields(d); ++j) {
        FIELD4 f = d4fieldJ(d, j);
        if (f4type(f) == 'M') continue;
        // Taken at full field width, trailing blanks included, and written back below with the
        // same length.
        copy.emplace_back(f, std::string(f4str(f), f4len(f)));
      }
    }
  }
  table_.AppendStart();
  for (const auto& [field, value] : copy) f4assignN(field, value.data(), static_cast<unsigned>(value.size()));
  if (adjust) adjust(table_);
  if (!table_.AppendEndLocked()) return 0;
  recNo_ = table_.RecNo();
  locked_ = LockRow();
  if (!locked_) {
    // The row stays ours until it is gone: nobody sees a blank payer.
    table_.Delete();
    // A failed flush is swallowed so that the unlock and the return of 0 are still reached.
    try {
      table_.FlushRecord();
    } catch (...) {
    }
    table_.Unlock();
    recNo_ = 0;
    return 0;
  }
  const AuditFields audit = member_.Audit();
  // Set before the member's defaults, which may replace it, and before Scatter, so the edits show
  // both.
  if (!audit.AddDateField.empty()) table_.ReplaceDate(audit.AddDateField, platform::delphi::Date());
  member_.NewRowDefaults(table_);
  Scatter();
  // A new row is in edit mode from the start, so closing it untouched still asks.
  editing_ = true;
  return recNo_;
}

void UpdateFormCore::Activate() {
  if (!FirstActivated) FirstActivated = true;
  // True just after OpenRow or AppendRow, so activating the window again keeps the error list.
  // Activated runs before the flag drops, so texts the member sets through FieldChanged there do
  // not count as user changes.
  if (Activating) {
    SaveAttempted = false;
    SavingWithErrors = false;
    edits::ClearEditValidationList(ErrorList);
    member_.Activated();
    Activating = false;
  }
  Changed();
}

void UpdateFormCore::StartEdit() {
  if (UpdateAllowed()) editing_ = true;
  Changed();
}

// Leaves the table without pending edits or a lock. A second call finds editing_ and locked_ false
// and does nothing more to the row.
void UpdateFormCore::Release() {
  StopErrorFlash();
  StopPopupFlash();
  if (table_.IsOpen()) {
    if (editing_) table_.AbandonEdits();
    // A new row that was never written goes with the form.
    if (!RecordExists && !Saved && locked_ && recNo_ > 0) {
      table_.Go(recNo_);
      table_.Delete();
      table_.FlushRecord();
    }
    if (locked_) table_.Unlock();
  }
  locked_ = false;
  editing_ = false;
}

// Fills the texts from the current record; without a valid record they become empty, and a zero
// date shows as empty.
void UpdateFormCore::Scatter() {
  {
    Loading loading(*this);
    for (FrameField& f : Fields) {
      if (!table_.ValidRecord()) {
        f.Text.clear();
      } else if (f.Date) {
        const platform::delphi::TDateTime d = table_.FieldAsDate(f.FieldName);
        f.Text = d == 0 ? "" : dbaccess::DateToDisplay(d);
      } else {
        f.Text = TrimRight(table_.FieldAsString(f.FieldName));
        // Numbers are right-aligned in the table, so "  12" becomes "12". For an empty text the
        // search finds nothing and min limits the erase to 0 characters.
        if (f.Number) f.Text.erase(0, std::min(f.Text.size(), f.Text.find_first_not_of(' ')));
      }
    }
    member_.Scattered();
  }
  if (TextsChanged) TextsChanged();
}

// The text is kept even when the change does not count, as during loading or before Activate.
// Clearing ErrorControl lets the next exit trap again.
void UpdateFormCore::FieldChanged(int index, const std::string& text) {
  if (index < 0 || index >= static_cast<int>(Fields.size())) return;
  FrameField& f = Fields[static_cast<std::size_t>(index)];
  f.Text = text;
  ErrorControl = -1;
  if (!FirstActivated || Activating || LoadCounter > 0) return;
  if (!editing_ && UpdateAllowed()) editing_ = true;
  // Result 0 without texts takes the place of a finding made for the old text.
  edits::SetEditValidationEntry(ErrorList, f.Control, ErrorListPosition(f), f.LinkedField, 0, false, false, "", "",
                                0, 0, 0);
  member_.Changed(f);
  Changed();
}

void UpdateFormCore::EnterEditMode() {
  if (editing_ || !UpdateAllowed()) return;
  editing_ = true;
  Changed();
}

// An empty result means the text can be stored. Numbers are measured against the table field's
// length and decimals, so they are checked while the table is open.
std::string UpdateFormCore::InputProblem(int index) const {
  const FrameField& f = Fields[static_cast<std::size_t>(index)];
  if (f.Date) return dbaccess::DateTextProblem(f.Text);
  if (f.Number && table_.IsOpen())
    return dbaccess::NumberTextProblem(f.Text, table_.FieldLength(f.FieldName), table_.FieldDecimals(f.FieldName));
  return {};
}

void UpdateFormCore::StoreField(int index) {
  const FrameField& f = Fields[static_cast<std::size_t>(index)];
  // What cannot be read is never stored as a blank: the field keeps its
  // value and the checks hold the finding.
  if (!InputProblem(index).empty()) return;
  edits::ControlValue v;
  v.kind = f.Memo ? edits::ControlValue::Kind::Memo
                  : f.Phone ? edits::ControlValue::Kind::Phone : edits::ControlValue::Kind::Edit;
  v.text = f.Text;
  // A date travels as a value, not as text, and overrides the kind chosen above.
  if (f.Date) {
    v.kind = edits::ControlValue::Kind::Date;
    v.date = dbaccess::DateFromDisplay(f.Text);
    v.text.clear();
  }
  edits::StoreControlValueToField(table_.DataHandle(), &v, f.FieldName);
}

// Clears both texts, lets the member's own check fill them, and hands them with its result to the
// edit engine, which gives the final result. An unreadable text ends the field pass before either
// is asked.
std::uint8_t UpdateFormCore::RunChecks(int index, bool fieldLevel, std::string& messages, std::string& fatal) {
  FrameField& f = Fields[static_cast<std::size_t>(index)];
  messages.clear();
  fatal.clear();
  if (fieldLevel) {
    // A text that cannot be stored is fatal, so neither save can drop it.
    if (std::string problem = InputProblem(index); !problem.empty()) {
      messages = std::move(problem);
      fatal = "|0|";
      return edits::kEditResultFatal;
    }
  }
  const int local = fieldLevel ? member_.CheckField(f, messages, fatal) : member_.CheckRecord(f, messages, fatal);
  const std::string file = member_.RuleFile();
  return fieldLevel ? edits::RunFieldEdits(table_.DataHandle(), 0, file, f.LinkedField, local, messages, fatal)
                    : edits::RunRecordEdits(table_.DataHandle(), 0, file, f.LinkedField, local, messages, fatal,
                                            false);
}

void UpdateFormCore::Record(int index, bool fieldLevel, std::uint8_t result, const std::string& messages,
                            const std::string& fatal) {
  const FrameField& f = Fields[static_cast<std::size_t>(index)];
  edits::SetEditValidationEntry(ErrorList, f.Control, ErrorListPosition(f), f.LinkedField, result, fieldLevel,
                                false, messages, fatal, 0, 0, 0);
}

// Stores and checks one field as the focus leaves it. Nothing happens while the form is opening or
// closing or when updates are not allowed, and the member can hold the focus for a lookup by
// returning false from BeforeExit.
ExitOutcome UpdateFormCore::FieldExit(int index, bool toButton) {
  ExitOutcome out;
  if (index < 0 || index >= static_cast<int>(Fields.size())) return out;
  if (!FirstActivated || Activating || Closing || !UpdateAllowed()) return out;
  if (!member_.BeforeExit(index, toButton)) {
    out.ForcedLookup = true;
    return out;
  }
  FrameField& f = Fields[static_cast<std::size_t>(index)];
  if (f.Memo && !member_.ChecksMemos()) return out;
  const bool toOwnButton = toButton && member_.StoresWhenLeavingForButton();
  // Stored before the checks because the rules run on the table's record, not on the form's texts.
  // On the way to a button the member decides whether to store, and no check follows.
  if (!toButton || toOwnButton) StoreField(index);
  if (member_.Exempt(f)) return out;
  if (!Settings.PerformFieldExitEdits || toButton) {
    Changed();
    return out;
  }
  std::string messages, fatal;
  out.Result = RunChecks(index, true, messages, fatal);
  Record(index, true, out.Result, messages, fatal);
  // Traps once: the first failing exit marks the field, and the next one passes and clears the
  // mark. A page change is not held up.
  if ((out.Result == edits::kEditResultErrors || out.Result == edits::kEditResultFatal) && ErrorControl != index &&
      !PageChanging) {
    ErrorControl = index;
    out.Trapped = true;
    out.Message = messages;
    if (Settings.BeepOnEditError) platform::currentInteraction().beep(platform::Sound::warning);
    platform::currentInteraction().message(messages, platform::MessageKind::error);
  } else {
    ErrorControl = -1;
    out.MoveOn = out.Result == edits::kEditResultFailure && !PageChanging;
  }
  Changed();
  return out;
}

// Checks in two passes, then writes. Field rules run first, as each text is stored; record rules
// wait for the second pass, when the values of the first are all in the record.
SaveOutcome UpdateFormCore::Save(bool withErrors) {
  SaveOutcome out;
  SavingWithErrors = withErrors;
  // Clears SavingWithErrors on each way out, including an exception.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{SavingWithErrors};
  SaveAttempted = true;
  edits::ClearEditValidationList(ErrorList);
  member_.BeforeSave();
  const auto checked = [&](const FrameField& f) { return !f.Memo || member_.ChecksMemos(); };
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    FrameField& f = Fields[i];
    if (!checked(f) || !member_.InUse(f) || !f.Enabled) continue;
    StoreField(static_cast<int>(i));
    if (member_.Exempt(f)) continue;
    std::string messages, fatal;
    const std::uint8_t r = RunChecks(static_cast<int>(i), true, messages, fatal);
    Record(static_cast<int>(i), true, r, messages, fatal);
    if (r == edits::kEditResultErrors || r == edits::kEditResultFatal) AppendLine(out.Messages, messages);
  }
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    FrameField& f = Fields[i];
    if (!checked(f) || !member_.InUse(f) || member_.Exempt(f)) continue;
    std::string messages, fatal;
    const std::uint8_t r = RunChecks(static_cast<int>(i), false, messages, fatal);
    Record(static_cast<int>(i), false, r, messages, fatal);
    if (r == edits::kEditResultErrors || r == edits::kEditResultFatal) AppendLine(out.Messages, messages);
  }
  // A plain error refuses Save(false) but not Save(true); a fatal one refuses both. Informational
  // results add nothing to Messages and so do not block.
  if (!out.Messages.empty() && (!withErrors || edits::EditValidationListHasFatal(ErrorList))) {
    out.Refused = true;
    if (Settings.BeepOnEditError) platform::currentInteraction().beep(platform::Sound::warning);
    edits::SortEditValidationList(ErrorList);
    const int chosen = ShowErrorList ? ShowErrorList(ErrorList) : -1;
    // A choice outside the list, such as -1 for none, falls back to the first entry; an empty list
    // moves no focus.
    const int entry = chosen >= 0 && chosen < static_cast<int>(ErrorList.size()) ? chosen
                      : ErrorList.empty()                                       ? -1
                                                                                : 0;
    if (entry >= 0) {
      out.FocusField = IndexOf(ErrorList[static_cast<std::size_t>(entry)].Control);
      ErrorControl = out.FocusField;
    }
    ErrorTimerEnabled = true;
    Changed();
    return out;
  }
  // The row is written before anything counts it as saved: a failed write
  // keeps the form in edit mode with the error shown.
  try {
    // Covers the fields the first pass skipped too, such as disabled ones and unchecked memos.
    for (std::size_t i = 0; i < Fields.size(); ++i) StoreField(static_cast<int>(i));
    const AuditFields audit = member_.Audit();
    if (!audit.UserField.empty()) table_.ReplaceString(audit.UserField, core_.SessionUserID);
    if (!audit.ChangeDateField.empty()) table_.ReplaceDate(audit.ChangeDateField, platform::delphi::Date());
    member_.Gather(table_);
    WriteRow();
  } catch (const ReportedWriteRefusal& e) {
    out.WriteError = e.what();
    Changed();
    return out;
  } catch (const std::exception& e) {
    out.WriteError = e.what();
  } catch (...) {
    out.WriteError = "The record could not be written.";
  }
  if (!out.WriteError.empty()) {
    platform::currentInteraction().message(out.WriteError, platform::MessageKind::error);
    Changed();
    return out;
  }
  // Reached after a successful write; on a failure the lock stays, so the user can save again.
  if (locked_) table_.Unlock();
  locked_ = false;
  member_.AfterWrite();
  RecordExists = true;
  Saved = true;
  out.Saved = true;
  EndEdit();
  return out;
}

void UpdateFormCore::EndEdit() {
  editing_ = false;
  SaveAttempted = false;
  StopErrorFlash();
  edits::ClearEditValidationList(ErrorList);
  Changed();
}

// Returns false, with nothing changed, unless the user answers yes. An existing row keeps its lock
// until Release; a new one is deleted and unlocked here.
bool UpdateFormCore::Cancel() {
  if (platform::currentInteraction().confirm("Are you sure you wish to abandon these changes?",
                                             platform::MessageKind::confirmation,
                                             platform::Button::yes | platform::Button::no,
                                             platform::Button::yes) != platform::ModalResult::yes)
    return false;
  table_.AbandonEdits();
  if (!RecordExists && recNo_ > 0) {
    table_.Go(recNo_);
    table_.Delete();
    table_.FlushRecord();
    if (locked_) table_.Unlock();
    locked_ = false;
    table_.GoTop();
  }
  // The edits show the stored row again, not the abandoned texts.
  Scatter();
  // Set for a cancelled add as well, so that Release does not delete the row a second time.
  RecordExists = true;
  EndEdit();
  return true;
}

bool UpdateFormCore::CloseQuery() {
  // Asks just in edit mode. Closing then makes FieldExit return at once, so focus leaving a
  // closing window starts no check.
  const bool ok = !editing_ || Cancel();
  Closing = ok;
  if (ok) {
    StopPopupFlash();
    StopErrorFlash();
  }
  return ok;
}

bool UpdateFormCore::SaveWithErrorsVisible() const {
  // A party row is saved over plain errors only.
  static const edits::SaveWithPolicy kPolicy{.OffersFatal = false, .OffersInfo = false, .ProtectedNames = {}};
  return edits::SaveWithErrorsButton(ErrorList, SaveAttempted, kPolicy).Visible;
}

// EnableSaveButtonAlways replaces the need for edit mode, not the need for CanUpdate.
bool UpdateFormCore::SaveEnabled() const { return (Settings.EnableSaveButtonAlways || editing_) && CanUpdate; }

bool UpdateFormCore::AuditEnabled() const {
  // A new row counts once it has been written.
  return !Closing && table_.IsOpen() && recNo_ > 0 && RecordExists;
}

std::int64_t UpdateFormCore::ErrorListPosition(const FrameField& field) const {
  // With a weight of 1000000 and TabOrder 2 the position is 1000002. The cast keeps the added part
  // between 0 and 65535, so a TabOrder of -1 would add 65535.
  return member_.ErrorWeight(field) + static_cast<std::uint16_t>(field.TabOrder);
}

std::string UpdateFormCore::FieldReference(int index) const {
  if (index < 0 || index >= static_cast<int>(Fields.size())) return "";
  return member_.FieldPrefix() + Fields[static_cast<std::size_t>(index)].LinkedField;
}

// Ups and downs must pair, since FieldChanged ignores changes while the counter is above 0. A
// surplus down is reported and reset, so it cannot cancel out the next load.
void UpdateFormCore::ChangeLoadCounter(bool up) {
  if (up) {
    ++LoadCounter;
    return;
  }
  if (--LoadCounter < 0) {
    LoadCounter = 0;
    platform::currentInteraction().message("Load counter is invalid.", platform::MessageKind::error);
  }
}

void UpdateFormCore::FlashErrorTick() {
  Surface surface(Fields);
  // The form itself is passed as the flash state, and the step writes its colours into Fields;
  // Changed then lets the window show them.
  edits::FlashErrorStep(*this, Settings, ErrorList, surface);
  Changed();
}

void UpdateFormCore::StopErrorFlash() {
  Surface surface(Fields);
  edits::StopErrorFlash(*this, Settings, ErrorList, surface);
  Changed();
}

void UpdateFormCore::FlashPopupTick() {
  Surface surface(Fields);
  edits::FlashPopupStep(*this, Settings, surface);
  Changed();
}

void UpdateFormCore::StopPopupFlash() {
  Surface surface(Fields);
  edits::StopPopupFlash(*this, Settings, surface);
  Changed();
}

}  // namespace reference::parties::frame
