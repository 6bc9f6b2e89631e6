// The update form frame of the party forms without its widgets: one row of
// one table edited through texts the form keeps per bound edit, the field
// exit with its focus trap, the two save passes and their refuse rule, Save
// With Errors, cancel and close, the error colours, the load counter, and
// the add routine's new row. Each member form hooks in through
// UpdateFormMember; the Qt base (update_form_window.h) only wires widgets.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "edits/error_flash.h"
#include "edits/validation_list.h"
#include "platform/delphi/date_time.h"

namespace core {
class Core;
}
namespace dbaccess {
class TCBTable;
}

namespace reference::parties::frame {

using edits::clBtnFace;
using edits::clWindow;
using edits::Colour;

// One bound edit of a form.
struct FrameField {
  edits::ControlRef Control;
  std::string FieldName;    // the table field
  std::string LinkedField;  // the name the edit rules and the error list use
  std::int64_t ParentWeight = 9000000;  // the weight of the edit's container
  int TabOrder = 0;
  int Group = 0;  // Tag selector 0
  bool Enabled = true;
  bool Memo = false;
  bool Phone = false;      // only the digits are stored
  bool Date = false;       // shown as the date edits show it, stored as a date
  bool Number = false;     // shown as the number, blanks trimmed
  bool Visible = true;     // the edit's own visibility, not its page's
  bool HasLookup = false;  // a lookup kind or a lookup menu: flashes with Alt+F2
  std::string Text;        // what the edit shows now
  Colour Color = clWindow;
};

// The rule names of a member's audit fields.
struct AuditFields {
  std::string UserField, AddDateField, ChangeDateField;
};

// What a member form adds to the frame.
class UpdateFormMember {
 public:
  virtual ~UpdateFormMember() = default;
  virtual std::string LockLabel() const = 0;        // "Payer"
  virtual std::string FieldPrefix() const = 0;      // "PAYER->"
  virtual std::string RuleFile() const = 0;         // the file name of its edit rules
  virtual AuditFields Audit() const = 0;
  // Updating needs right 17 besides CanUpdate (the submitter form: CanUpdate alone).
  virtual bool UpdateNeedsRight() const { return true; }
  virtual bool InUse(const FrameField&) const { return true; }
  virtual bool Exempt(const FrameField&) const { return false; }
  // Leaving a field for one of the form's buttons still stores its value.
  virtual bool StoresWhenLeavingForButton() const { return true; }
  virtual bool ChecksMemos() const { return false; }
  // Local checks: the number of errors, their messages and the fatal list
  // ("|0|" fatal, empty non-fatal).
  virtual int CheckField(const FrameField&, std::string& /*messages*/, std::string& /*fatal*/) { return 0; }
  virtual int CheckRecord(const FrameField&, std::string& /*messages*/, std::string& /*fatal*/) { return 0; }
  virtual std::int64_t ErrorWeight(const FrameField& field) const { return field.ParentWeight; }
  // Before the passes of a save (the payer: usage from LOB).
  virtual void BeforeSave() {}
  virtual void NewRowDefaults(dbaccess::TCBTable&) {}
  // After the texts went into the record buffer, before the write.
  virtual void Gather(dbaccess::TCBTable&) {}
  // After the row was written (the payer: its matching strings follow).
  virtual void AfterWrite() {}
  // After the record was loaded into the texts.
  virtual void Scattered() {}
  // A text the user changed (not one the form wrote under the load counter).
  virtual void Changed(const FrameField&) {}
  // Leaving a field, before its check; false ends the exit there (the
  // member opened a lookup instead).
  virtual bool BeforeExit(int /*index*/, bool /*toButton*/) { return true; }
  // At the activation of an opening, after the frame's own resets.
  virtual void Activated() {}
};

struct FrameSettings : edits::FlashSettings {
  bool PerformFieldExitEdits = true;
  bool BeepOnEditError = true;
  bool EnableSaveButtonAlways = false;
  bool EnterKeySavesClaim = false;
  static FrameSettings FromCore(const core::Core& core);
};

struct ExitOutcome {
  std::uint8_t Result = 0;
  bool Trapped = false;  // the edit takes the focus back; Message was shown
  bool MoveOn = false;   // an evaluation failure: the focus moves to the next control
  bool ForcedLookup = false;  // the member wants the edit's lookup opened now
  std::string Message;
};

// Thrown by a member's Gather when it refuses the write and has already
// told the user why: the form stays in edit mode without a second message.
struct ReportedWriteRefusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SaveOutcome {
  bool Saved = false;
  bool Refused = false;       // the checks refused it; the error list was shown
  int FocusField = -1;        // the field to bring forward after a refusal
  std::string Messages;       // collected messages
  std::string WriteError;     // the write failed: the form stays in edit mode
};

// The flash state (the two timers and their colours) is the one every
// entry form keeps.
class UpdateFormCore : public edits::FlashState {
 public:
  UpdateFormCore(UpdateFormMember& member, dbaccess::TCBTable& table, core::Core& core);
  UpdateFormCore(const UpdateFormCore&) = delete;
  UpdateFormCore& operator=(const UpdateFormCore&) = delete;

  UpdateFormMember& Member() { return member_; }
  dbaccess::TCBTable& Table() { return table_; }
  FrameSettings Settings;

  std::vector<FrameField> Fields;
  int AddField(FrameField field);
  int IndexOf(edits::ControlRef control) const;
  int IndexOfField(const std::string& fieldName) const;
  const std::string& Text(const std::string& fieldName) const;
  void SetText(const std::string& fieldName, const std::string& text);  // under the load counter

  // The frame's members.
  bool CanUpdate = true;
  bool RecordExists = true;
  bool Saved = false;
  bool SaveAttempted = false;
  bool SavingWithErrors = false;
  bool FirstActivated = false;
  bool Activating = false;
  bool Closing = false;
  bool PageChanging = false;
  bool LookupBusy = false;
  edits::TEditValidationList ErrorList;
  int ErrorControl = -1;  // index into Fields
  int LoadCounter = 0;

  // The UI's parts; headless defaults: no list window (-1), nothing to refresh.
  std::function<int(const edits::TEditValidationList&)> ShowErrorList;
  std::function<void()> StateChanged;  // buttons, captions, colours
  std::function<void()> TextsChanged;  // the texts were loaded or set by the form
  // Test seams: the row lock and the row write (defaults: the shared lock
  // helper with the member's label, the engine's write and unlock).
  std::function<bool()> LockRow;
  std::function<void()> WriteRow;

  bool UpdateAllowed() const;
  bool Editing() const { return editing_; }
  std::int32_t RecNo() const { return recNo_; }
  // What the add routine returns: the row's number once it was written, else 0.
  std::int32_t AddResult() const { return Saved ? recNo_ : 0; }

  // Opening and closing. OpenRow: go to the row, load it, lock it (false:
  // the lock was refused and its message shown).
  bool OpenRow(std::int32_t recNo);
  // A new row, blank or a copy of copyFrom (0: blank) passed through adjust,
  // kept locked from its append on; the row number, or 0 (no row is left
  // behind when the lock fails).
  std::int32_t AppendRow(std::int32_t copyFrom, const std::function<void(dbaccess::TCBTable&)>& adjust = {});
  void Activate();
  void Release();

  void Scatter();
  // Edit mode on a row the form changed itself (when updating is allowed).
  void StartEdit();
  // A text the user changed: edit mode (when allowed), its record-level
  // entry leaves the list.
  void FieldChanged(int index, const std::string& text);
  // A change the form makes for the user (an association chosen): edit mode
  // when allowed.
  void EnterEditMode();
  // Leaving a field; toButton: the focus goes to one of the form's buttons.
  ExitOutcome FieldExit(int index, bool toButton);
  SaveOutcome Save(bool withErrors);
  // Asks; true when the changes were abandoned.
  bool Cancel();
  // True when the form may close.
  bool CloseQuery();

  bool SaveWithErrorsVisible() const;
  bool SaveEnabled() const;
  std::string CloseCaption() const { return editing_ ? "&Cancel" : "&Close"; }
  bool AuditEnabled() const;
  std::int64_t ErrorListPosition(const FrameField& field) const;
  // Alt+F3: the field reference of a bound edit, "" for anything else.
  std::string FieldReference(int index) const;

  // The field's value into the record buffer, as the save would store it;
  // a text that cannot be stored leaves the buffer as it was.
  void StoreField(int index);
  // Why the field's text cannot be stored (a date or number that does not
  // read or fit), "" when it can.
  std::string InputProblem(int index) const;

  void ChangeLoadCounter(bool up);
  class Loading;  // raises the counter for a scope

  // The error flashing, one tick of 500 ms.
  void FlashErrorTick();
  void StopErrorFlash();
  void FlashPopupTick();
  void StopPopupFlash();

 private:
  std::uint8_t RunChecks(int index, bool fieldLevel, std::string& messages, std::string& fatal);
  void Record(int index, bool fieldLevel, std::uint8_t result, const std::string& messages,
              const std::string& fatal);
  void EndEdit();
  void Changed();
  class Surface;

  UpdateFormMember& member_;
  dbaccess::TCBTable& table_;
  core::Core& core_;
  bool editing_ = false;
  std::int32_t recNo_ = 0;
  bool locked_ = false;
};

class UpdateFormCore::Loading {
 public:
  explicit Loading(UpdateFormCore& core) : core_(core) { core_.ChangeLoadCounter(true); }
  ~Loading() { core_.ChangeLoadCounter(false); }
  Loading(const Loading&) = delete;
  Loading& operator=(const Loading&) = delete;

 private:
  UpdateFormCore& core_;
};

}  // namespace reference::parties::frame
