// The professional claim form's field exit: the shared exit processing
// with the form's eleven row kinds, its local checks, the common change
// handling that withdraws a field's save entry, the row-has-data tests and
// the pages of the attachment and CMN controls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "claims/field_exit/field_exit.h"
#include "claims/framework/control_positions.h"
#include "claims/framework/control_refs.h"
#include "claims/professional/field_exit/claim_field_checks.h"
#include "claims/professional/form/professional_form_context.h"

namespace edits {
class TEditValidationList;
}

namespace claims::professional::field_exit {

using claims::field_exit::ExitIdentity;

// The identity's rows as the form's entries carry them, the most
// significant first: RowKeyA the line (or the payer row), RowKeyB the
// sub-row, RowKeyC the CAS row.
struct ProfessionalRows {
  int line = 0, subRow = 0, cas = 0;
};

class ProfessionalFieldExit : public claims::field_exit::FieldExitKind {
 public:
  ProfessionalFieldExit(form::ProfessionalFormContext& form, const framework::ControlTable& table,
                        edits::TEditValidationList& list, framework::ControlRefs& refs,
                        platform::UserInteraction* interaction);

  // The form's states (each may be empty: the state never holds):
  // FFirstActivateExits, FClosing, FForceClose, the master panel scattering;
  // FFirstActivateChecks.
  std::function<bool()> formSuspended;
  std::function<bool()> scattering;
  std::function<bool()> beforeFirstActivation;
  // AddEditErrorEntry (the surrogate mapping) with Row (the CAS row),
  // SubRow and Group (the line); when empty the entry goes to the list as it is.
  std::function<void(std::string_view control, int row, int subRow, int group, const std::string& fatalList,
                     const std::string& messages, bool onceOnly, bool fieldLevel, std::uint8_t result,
                     const std::string& linkedName, std::int64_t position)>
      addEditErrorEntry;
  // GetControlScreenPosition (default: the form's layout over its table).
  std::function<std::int64_t(std::string_view control, int row, int subRow)> positionKey;
  // Brings a refocused control's page and row into view.
  std::function<void(std::string_view control)> makeVisible;
  // The auto-advance check after a change.
  std::function<void(std::string_view control)> autoAdvance;
  // TCBMaster.StartEdit of the claim master panel, and whether it edits already.
  std::function<void()> startMasterEdit;
  std::function<bool()> masterEditing;

  ClaimFieldChecks checks;

  claims::field_exit::FieldExitProcessor& processor() { return processor_; }
  void FieldExit(std::string_view control) { processor_.FieldExit(control); }
  std::uint8_t ValidateFieldOnExit(std::string_view control, std::string& message, bool interactive) {
    return processor_.ValidateFieldOnExit(control, message, interactive);
  }
  // Accepts the edits and memos; other controls are ignored.
  bool StoreControlValue(std::string_view control, bool appendRow) {
    return processor_.StoreControlValue(control, appendRow);
  }
  bool IsFocusLeavingToButton() const { return processor_.IsFocusLeavingToButton(); }
  bool IsControlEmpty(std::string_view control) const { return processor_.IsControlEmpty(control); }

  void ControlChanged(std::string_view control);
  void LineExtAttNarrativeChange(std::string_view control);
  void StartClaimEdit();

  // Whether payer slot (0-2) holds data: a control of its main group is not empty.
  bool PayerHasData(int slot) const;

  form::ProfessionalFormContext& form() { return form_; }
  const framework::ControlTable& table() const { return table_; }
  // The rows of the last identity worked out.
  const ProfessionalRows& rows() const { return rows_; }

  // FieldExitKind.
  bool Suspended() const override;
  bool FormMovesFocus() const override;
  bool ChecksSuppressed() const override;
  bool ModifyTransmittedGranted() const override { return form_.modifyTransmittedGranted; }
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
  // The entry identity of a control from its binding (and, for a change,
  // without the control's own page state).
  ExitIdentity IdentityOf(const framework::ControlSpec& spec);
  void AddEntry(std::string_view control, const ExitIdentity& identity, std::int64_t position, std::uint8_t result,
                const std::string& messages, const std::string& fatalList, bool fieldLevel);

  form::ProfessionalFormContext& form_;
  const framework::ControlTable& table_;
  edits::TEditValidationList& list_;
  framework::ControlRefs& refs_;
  framework::ControlPositions positions_;
  claims::field_exit::FieldExitProcessor processor_;
  framework::LinkedBinding stored_;
  std::string storeProblem_;  // why the last store refused its text
  ProfessionalRows rows_;
};

// The attachment pages' scroll boxes and their tab sheets, in page order.
inline constexpr std::string_view kAttachmentScrollBoxes[] = {
    "ScrollBoxAttachAMB", "ScrollBoxAttachCLI", "ScrollBoxAttachPOD", "ScrollBoxAttachCHI",
    "ScrollBoxAttachMAM", "ScrollBoxAttachEPO", "ScrollBoxAttachLPT", "ScrollBoxAttachDEN"};
inline constexpr std::string_view kAttachmentPages[] = {"tabAttachAMB", "tabAttachCLI", "tabAttachPOD",
                                                        "tabAttachCHI", "tabAttachMAM", "tabAttachEPO",
                                                        "tabAttachLPT", "tabAttachDEN"};
inline constexpr std::string_view kCmnPage = "tabAttachCMN";

bool IsOnAttachmentPage(const framework::ControlTable& table, std::string_view control);
// The DME frame's table (nullptr: no frame): a control is on a CMN page when
// its parent is one of the frame's page scroll boxes ("ScrollBox" names).
bool IsOnCmnPage(const framework::ControlTable* dmeFrame, std::string_view control);
// "" when the control is on no attachment page.
std::string AttachmentPageOfControl(const framework::ControlTable& table, const framework::ControlTable* dmeFrame,
                                    std::string_view control);
// The tab sheet inside the DME frame that holds a CMN control ("" without the frame).
std::string CmnPageOfControl(const framework::ControlTable* dmeFrame, std::string_view control);

}  // namespace claims::professional::field_exit
