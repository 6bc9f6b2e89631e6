// The institutional claim form's field exit: the shared exit processing
// with the form's rows. A control's finding is listed under the row it
// stands for (the line of a grid row, the current line of the extended
// line fields, the current SVD row of the line frame) and stored through
// the claim document's row writers, whose write gate refuses every write
// of a claim opened for viewing only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "claims/field_exit/field_exit.h"
#include "claims/framework/control_positions.h"
#include "claims/framework/control_refs.h"
#include "claims/institutional/form/institutional_form_context.h"

namespace edits {
class TEditValidationList;
}

namespace claims::institutional::field_exit {

using claims::field_exit::ExitIdentity;

class InstitutionalFieldExit : public claims::field_exit::FieldExitKind {
 public:
  InstitutionalFieldExit(form::InstitutionalFormContext& form, const framework::ControlTable& table,
                         edits::TEditValidationList& list, framework::ControlRefs& refs,
                         platform::UserInteraction* interaction);

  // The form's states (each may be empty: the state never holds). Suspended:
  // not yet activated, closing, being force-closed. CommandMovesFocus: a
  // keyboard command of the form is moving the focus. BeforeFirstActivation:
  // no field-exit edits yet.
  std::function<bool()> formSuspended;
  std::function<bool()> commandMovesFocus;
  std::function<bool()> beforeFirstActivation;
  // The form's own checks of a field (LOB, dates); none when empty.
  std::function<int(std::string_view control, int line, int svd, std::string& messages, std::string& fatalList)>
      runLocalFieldChecks;
  // Records an entry (the surrogate mapping of group rules); when empty the
  // entry goes to the list as it is.
  std::function<void(std::string_view control, const ExitIdentity& identity, std::int64_t position,
                     std::uint8_t result, const std::string& messages, const std::string& fatalList)>
      recordEntry;
  // The screen position key (default: the form's layout over its table).
  std::function<std::int64_t(std::string_view control, int row, int subRow)> positionKey;
  // Brings a refocused control's page and row into view.
  std::function<void(std::string_view control)> makeVisible;

  claims::field_exit::FieldExitProcessor& processor() { return processor_; }
  // StoreAndEditOnExit: the common exit of a data control.
  void StoreAndEditOnExit(std::string_view control) { processor_.FieldExit(control); }
  // RunFieldExitEdits: store and validate; the run's result code.
  std::uint8_t RunFieldExitEdits(std::string_view control, std::string& messages, bool refocus) {
    return processor_.ValidateFieldOnExit(control, messages, refocus);
  }
  bool IsFocusMovingToFormButton() const { return processor_.IsFocusLeavingToButton(); }
  // StoreControlToRow with the control's text.
  bool StoreControl(std::string_view control, bool allowAppend);

  form::InstitutionalFormContext& form() { return form_; }
  const framework::ControlTable& table() const { return table_; }

  // FieldExitKind.
  bool Suspended() const override;
  bool FormMovesFocus() const override;
  bool ChecksSuppressed() const override;
  ExitIdentity Identify(std::string_view control) override;
  bool Store(std::string_view control, bool allowAppend) override;
  std::string StoreProblem() const override { return storeProblem_; }
  int LocalChecks(std::string_view control, const ExitIdentity& identity, std::string& messages,
                  std::string& fatalList) override;
  std::uint8_t FieldEdits(std::string_view control, int count, std::string& messages,
                          std::string& fatalList) override;
  std::int64_t PositionKey(std::string_view control, const ExitIdentity& identity) override;
  void Record(std::string_view control, const ExitIdentity& identity, std::int64_t position, std::uint8_t result,
              const std::string& messages, const std::string& fatalList) override;
  void MakeVisible(std::string_view control) override;

 private:
  dbaccess::TCBTable* TableOf(int kind);
  bool StoreHeaderField(const framework::ControlSpec& spec);
  int CurrentLine() const;
  int CurrentSvd() const;

  form::InstitutionalFormContext& form_;
  const framework::ControlTable& table_;
  edits::TEditValidationList& list_;
  framework::ControlRefs& refs_;
  framework::ControlPositions positions_;
  claims::field_exit::FieldExitProcessor processor_;
  // The binding of the last store, for the edit run that follows it.
  framework::LinkedBinding stored_;
  std::string storeProblem_;  // why the last store refused its text
};

}  // namespace claims::institutional::field_exit
