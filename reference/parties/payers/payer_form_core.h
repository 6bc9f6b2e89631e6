// The payer update form without its widgets: the PAYER fields on the update
// form frame, the usage that the LOB forces, the Blues truncation of the LOB
// on leaving it, the payer's local checks and the uniqueness of ID, LOB and
// usage, the error weights of its groups, and the matching strings that
// follow a saved payer to its new key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reference/parties/frame/update_form_core.h"
#include "reference/parties/payers/matching_strings.h"

namespace reference::parties::payers {

// Where a payer edit sits: its group weighs in the error list.
enum class PayerGroup { Form, Address, Flags, Local };

// One payer edit: component name, field, caption, group.
struct PayerControl {
  const char* Name;
  const char* Field;
  const char* Caption;
  PayerGroup Group;
  bool Phone = false;
};
const std::vector<PayerControl>& PayerControls();

class PayerFormCore : public frame::UpdateFormMember {
 public:
  // table: the shared payer handle, open.
  PayerFormCore(dbaccess::TCBTable& table, core::Core& core);
  ~PayerFormCore() override;

  frame::UpdateFormCore& Frame() { return *frame_; }
  // The control of a field: its index in the frame's fields.
  int Field(const std::string& fieldName) const { return frame_->IndexOfField(fieldName); }

  // The payer's key as it was scattered.
  std::string ScatteredID, ScatteredLOB, ScatteredUsage;
  // LOBs of one claim kind only.
  std::vector<std::string> InstitutionalOnly, ProfessionalOnly;
  // The local-field edit of the error the user chose after a refused save;
  // -1 when none. The form opens the local fields editor on it.
  int LocalFieldError = -1;
  // The site's setting; read at creation.
  bool InhibitBluesTruncation = false;

  // Usage from LOB: "U" for an institutional-only LOB, "H" for a
  // professional-only one, else as typed.
  void ApplyUsageFromLob();
  // Leaving the LOB edit: a three-character "BC.." becomes "BC".
  void LobExit();
  // The save with the payer's extras: the carry-over is reported through
  // CarryOver, the local-field error remembered.
  frame::SaveOutcome Save(bool withErrors);
  CarryOverResult CarryOver;
  // The local fields editor's values after OK: each changed one goes into
  // its edit like typing (edit mode starts); true when any changed.
  bool ApplyLocalFields(const std::vector<std::string>& values);
  std::vector<std::string> LocalFieldTexts() const;

  // Hooks of the frame.
  std::string LockLabel() const override { return "Payer"; }
  std::string FieldPrefix() const override { return "PAYER->"; }
  std::string RuleFile() const override { return "PAYER"; }
  frame::AuditFields Audit() const override { return {"USER_ID", "ADD_DT", "CHG_DT"}; }
  int CheckField(const frame::FrameField& field, std::string& messages, std::string& fatal) override;
  int CheckRecord(const frame::FrameField& field, std::string& messages, std::string& fatal) override;
  std::int64_t ErrorWeight(const frame::FrameField& field) const override;
  void BeforeSave() override { ApplyUsageFromLob(); }
  void Gather(dbaccess::TCBTable& table) override;
  void AfterWrite() override;
  void Scattered() override;

 private:
  bool IsUnique();

  dbaccess::TCBTable& table_;
  core::Core& core_;
  std::unique_ptr<frame::UpdateFormCore> frame_;
};

// AddPayer's adjustment of a copied row: the copy gets a blank LOB.
void BlankLobOfCopy(dbaccess::TCBTable& table);

}  // namespace reference::parties::payers
