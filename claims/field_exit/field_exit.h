// The field exit both claim forms share: leaving a data control stores its
// value into its row and, when the user wants field-exit edits, runs the
// field's edit rules at once. A field in error keeps the focus once; leaving
// it again lets the user go, the entry staying listed. An evaluation failure
// never holds the user. Leaving towards one of the bottom buttons stores and
// validates without pulling the focus back, so the button's work goes on.
// What differs between the kinds (which row a control stands for, its
// entry's identity, the local checks, the table handed to the edit run) is
// the kind's FieldExitKind.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/claim_form_context.h"
#include "claims/framework/control_table.h"

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}

namespace claims::field_exit {

// The bottom panel's buttons: a focus going to one of them is a click on
// the way, not a move to another field.
inline constexpr std::array<std::string_view, 6> kFormButtons = {
    "BtnSave", "BtnClose", "BtnSaveWithErrors", "BtnShowPaymentHistory", "BtnErrorList", "BtnCancelRun"};
bool IsFormButton(std::string_view control);

// A text edit is empty when its trimmed text is, a number edit when its
// value is 0, a date edit when it holds no date; any other class (phones,
// memos, check boxes) counts as empty.
bool IsControlEmpty(framework::ControlClass cls, std::string_view text);

// Where a control's finding goes in the error list: the entry's linked name
// and key rows, and the row and sub-row its screen position is worked out for.
struct ExitIdentity {
  std::string linkedName;
  int rowKeyA = 0, rowKeyB = 0, rowKeyC = 0;
  int positionRow = 0, positionSubRow = 0;
  friend bool operator==(const ExitIdentity&, const ExitIdentity&) = default;
};

struct FieldExitSettings {
  bool performFieldExitEdits = true;
  bool beepOnEditError = true;
  void Load(const core::Core& core);
};

class FieldExitKind {
 public:
  virtual ~FieldExitKind() = default;
  // A state in which an exit stores nothing unless the focus goes to a
  // bottom button or the form moves it itself: not yet activated, closing,
  // loading, a forced close, the header being scattered.
  virtual bool Suspended() const = 0;
  // The form is moving the focus itself (a keyboard command, a page switch).
  virtual bool FormMovesFocus() const = 0;
  // Validation waits for the form's first activation.
  virtual bool ChecksSuppressed() const = 0;
  // The user lifted the protection of a transmitted claim (besides the
  // form's write gate saying so).
  virtual bool ModifyTransmittedGranted() const { return false; }
  virtual ExitIdentity Identify(std::string_view control) = 0;
  // Positions the control's row (appended only when allowAppend) and writes
  // the control's value into its field; false when nothing was written.
  virtual bool Store(std::string_view control, bool allowAppend) = 0;
  // Why the last Store refused the control's text (it cannot be read, or
  // does not fit its field); "" when it stored, or wrote nothing for
  // another reason.
  virtual std::string StoreProblem() const { return {}; }
  // The form's own checks: their count, messages and fatal list.
  virtual int LocalChecks(std::string_view control, const ExitIdentity& identity, std::string& messages,
                          std::string& fatalList) = 0;
  // The edit run of the field over its row; the result code 0-4.
  virtual std::uint8_t FieldEdits(std::string_view control, int count, std::string& messages,
                                  std::string& fatalList) = 0;
  virtual std::int64_t PositionKey(std::string_view control, const ExitIdentity& identity) = 0;
  // Records the run's outcome as the control's field-level entry (0 removes it).
  virtual void Record(std::string_view control, const ExitIdentity& identity, std::int64_t position,
                      std::uint8_t result, const std::string& messages, const std::string& fatalList) = 0;
  // Brings a control that gets the focus back into view (its page, its row).
  virtual void MakeVisible(std::string_view control) { (void)control; }
};

class FieldExitProcessor {
 public:
  FieldExitProcessor(framework::ClaimFormContext& form, const framework::ControlTable& table, FieldExitKind& kind,
                     platform::UserInteraction* interaction = nullptr);
  FieldExitProcessor(const FieldExitProcessor&) = delete;
  FieldExitProcessor& operator=(const FieldExitProcessor&) = delete;

  FieldExitSettings settings;
  // The control taking the focus while an exit runs (default: the view's
  // active control, which is already the new one then).
  std::function<std::string()> focusTarget;

  // The common exit of a data control (StoreAndEditOnExit, FieldExit).
  void FieldExit(std::string_view control);
  // Store and validate; interactive pulls the focus back to a field in
  // error (once) and moves it on after an evaluation failure. The result
  // code of the run (0 when the control was not validated).
  std::uint8_t ValidateFieldOnExit(std::string_view control, std::string& message, bool interactive);
  // Store only: no validation, the error list untouched.
  bool StoreControlValue(std::string_view control, bool allowAppend);
  // The last store refused the control's text (the user was told, the
  // field kept its value).
  bool LastStoreRefused() const { return !lastRefusal_.empty(); }

  // Inside an exit: the focus is going to a bottom button.
  bool IsFocusLeavingToButton() const;
  bool IsControlEmpty(std::string_view control) const;

  // The control the last exit error sent the focus back to.
  const std::string& LastErrorControl() const;
  void ForgetLastErrorControl();

  framework::ClaimFormContext& form() { return form_; }
  const framework::ControlTable& table() const { return table_; }

 private:
  std::string& lastError();
  // A text the field refused: the user stays on the control, whatever takes
  // the focus, and is told why; the field keeps its stored value.
  bool KeepRefusedText(std::string_view control);
  const std::string& messageLabel() const;
  void FocusNext(std::string_view control);
  void Choose(std::string_view control, bool interactive);

  framework::ClaimFormContext& form_;
  const framework::ControlTable& table_;
  FieldExitKind& kind_;
  platform::UserInteraction* interaction_;
  std::string lastError_;
  std::string lastRefusal_;  // control and message of the refusal last told
};

}  // namespace claims::field_exit
