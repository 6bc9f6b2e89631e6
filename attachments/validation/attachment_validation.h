// The checking side both attachment forms share (the plan of care and the
// medical attachment): the form's own date checks, the field exit with its
// focus return, the change handler with auto-tab, the save's rule passes
// (header fields, line fields, header records, line records, once only,
// then the document's own checks) with the refusal, and the error display
// (list window, bringing an entry into view, Tab to errors). Each document
// derives and says where its fields live, how its lines are reached and
// how its screen reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/control_refs.h"
#include "claims/framework/control_table.h"
#include "claims/framework/error_presenter.h"
#include "claims/framework/form_view.h"
#include "edits/validation_list.h"
#include "platform/engine/include/engine4.h"

namespace core {
class Core;
struct Settings;
}  // namespace core
namespace platform {
class UserInteraction;
}

namespace attachments::validation {

inline constexpr const char* kFutureDateText = "Future Dates Not Allowed";
inline constexpr const char* kAncientBirthDateText = "Patient Birth Date Prior To 1/1/1880 Not Allowed";
inline constexpr const char* kAncientDateText = "Dates Prior To 1/1/1880 Not Allowed";

inline constexpr claims::framework::Colour kWindowText = 0x80000008u;
inline constexpr claims::framework::Colour kErrorText = 0x000000FFu;

struct LocalFindings {
  int count = 0;
  std::string message;
};

// The form's own checks of one date (0 = none). Of the dates before 1880
// only the Fourth of July 1776 itself passes.
LocalFindings CheckFieldDates(const core::Settings& settings, double date, bool futureAllowed, bool birthDate);

// Where a control's field meets the engine.
struct FieldPlace {
  std::string file;       // the table alias handed to the rules
  std::string field;      // without a row part
  std::string reference;  // the entry's linked name
  bool line = false;
  int kind = 0;  // the document's line kind
};

class AttachmentValidation {
 public:
  virtual ~AttachmentValidation();
  AttachmentValidation(const AttachmentValidation&) = delete;
  AttachmentValidation& operator=(const AttachmentValidation&) = delete;

  // Whether a control is full (the Qt part's auto-tab rule); none headless.
  std::function<bool(std::string_view control)> shouldAutoTab;

  LocalFindings LocalChecks(std::string_view control, DATA4 record, std::string_view field) const;
  // The field-exit edit: stored, checked, entered; the engine's result (-1
  // when nothing ran). With report the focus comes back on an error.
  int CheckField(std::string_view control, bool report);
  void CommonExit(std::string_view control);
  void CommonChange(std::string_view control);
  // The master's save event: true when the save may go ahead.
  bool SaveButtonClick();
  void BtnErrorListClick();
  // Brings entry index into view; the control that shows it ("" for none).
  std::string BringIntoView(std::size_t index);
  // Tab (Shift+Tab backwards) to the next error control; true when taken.
  bool TabToError(bool forward);
  // The focus goes to one of the bottom buttons.
  bool GoingToButton() const;

  claims::framework::ErrorPresenter& presenter() { return *presenter_; }
  bool saveAttempted() const { return presenter_->ListCurrent(); }
  bool savingWithErrors() const { return presenter_->SavingWithErrors(); }

 protected:
  struct Parts {
    claims::framework::FormView& view;
    const claims::framework::ControlTable& table;
    edits::TEditValidationList& errors;
    core::Core& core;
    platform::UserInteraction& ui;
    std::string birthDateField;  // its ancient date has its own message
    std::string pcnField;        // a fatal entry on it withholds Save With Fatal
    std::string validatingText;  // shown while the save checks
    std::vector<std::string> buttons = {"BtnSave", "BtnClose", "BtnSaveWithErrors", "BtnErrorList"};
  };
  explicit AttachmentValidation(Parts parts);

  // Where things are.
  virtual FieldPlace PlaceOf(std::string_view control) const = 0;
  // The line index a line control shows (-1 for other controls).
  virtual int LineIndexOf(std::string_view control) const = 0;
  virtual std::int64_t ScreenPositionKey(std::string_view control, int line) const = 0;
  // The control a line field's entries name (its first row's).
  virtual std::string EntryControl(const FieldPlace& place) const = 0;
  virtual DATA4 HeaderRecord() const = 0;
  // The control's value into its field: a header field, or a line field on
  // its line's row (created when create). The record written, 0 when none.
  virtual DATA4 StoreForCheck(std::string_view control, const FieldPlace& place, bool create) = 0;

  // The form's state.
  virtual bool Activated() const = 0;
  // Closing, loading, scattering or closing by force.
  virtual bool Busy() const = 0;
  virtual bool ChangingPages() const = 0;
  virtual bool& ChangingPagesFlag() = 0;
  virtual bool& BusyGuard() = 0;
  virtual bool ReadOnly() const = 0;
  virtual bool Loading() const = 0;
  virtual void MoveToNextControl(std::string_view control) = 0;
  virtual void StartEdit() = 0;
  // No rules for an empty control that asks for none (Tag bit 25).
  virtual bool SkipWhenEmpty(std::string_view) const { return false; }

  // The save's parts.
  virtual bool CanValidate() const = 0;
  virtual void BeforePasses() {}
  // The data controls the save checks: header ones (bound) go to the field
  // and record passes, a line group's first row to the once-only pass.
  virtual bool Collected(const claims::framework::ControlSpec& control) const = 0;
  virtual void BeginRules() {}
  // Every line the passes check, positioned, once per field in the
  // document's order.
  virtual void EachLineField(const std::function<void(const FieldPlace&, DATA4 record, int line)>& check) = 0;
  // Line 1 of the control's line kind, its row created when missing.
  virtual DATA4 PositionFirstLine(const FieldPlace& place) = 0;
  virtual FieldPlace OnceOnlyPlace(std::string_view control) const { return PlaceOf(control); }
  // The document's own checks after the rules: the worst result entered.
  virtual int DocumentChecks() { return 0; }
  virtual edits::TEditValidationList* ErrorListOut() = 0;
  virtual int ShowErrorList(edits::TEditValidationList& list) = 0;
  // The error flash timer of the window.
  virtual void RunErrorTimer(bool on) = 0;

  // The error display's parts.
  // The pages to show (outer first) for a control.
  virtual std::vector<std::string> PagesOf(std::string_view control) const = 0;
  // For a line entry: its line scrolled into view; the control showing it.
  virtual std::string ShowLine(const edits::TEditValidationRecord& entry, std::string_view control) = 0;
  // A line control's own exit, run quietly before Tab-to-error reads it.
  virtual void LineExitQuietly(std::string_view control) = 0;
  virtual void EnterAgain(std::string_view control) = 0;

  int RunEntry(std::string_view control, std::string_view entryControl, const FieldPlace& place, DATA4 record,
               int line, bool fieldLevel, bool onceOnly, bool local);
  void Beep() const;
  void ShowEntryMessage(std::string_view control);
  bool IsEmptyControl(std::string_view control) const;

  Parts parts_;
  claims::framework::ControlRefs refs_;
  std::unique_ptr<claims::framework::ErrorPresenter> presenter_;
};

}  // namespace attachments::validation
