// The save of the institutional claim form: the submission payer, the
// control lists, the validation passes with the form's own checks, the
// decision, and the header fields the gather writes. Headless: it reads the
// controls through the form's view and the rows through the document.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/control_refs.h"
#include "claims/framework/control_table.h"
#include "claims/institutional/form/institutional_form_context.h"
#include "claims/save/control_check.h"
#include "claims/save/edit_status.h"
#include "claims/save/form_save.h"
#include "claims/save/save_flow.h"
#include "claims/save/submission_payer.h"
#include "edits/validation_list.h"

namespace claims::institutional::save {

inline constexpr const char* kLobRequired = "LOB Is Required";
inline constexpr const char* kInvalidLob = "Invalid LOB";
inline constexpr const char* kNoOnFilePayer = "No On-File Payer Matches Claim LOB";

// The submission payer fields the gather writes.
struct SubmissionPayerFields {
  std::string payerId, payerLob, payerName, payerSeq, payerCount, billProv, billNpi, cert, media;
  long provId = 0;
  int slot = -1;
};

struct InstitutionalSaveHooks {
  // The LOB's service line limit; none: no limit.
  std::function<int(std::string_view lob)> lobLineLimit;
  // The payer file (default RetrievePayer) and the submission payer dialog
  // (default SelectSubmissionPayer).
  std::function<std::optional<::claims::save::FoundPayer>(const std::string& id, const std::string& lob)> retrievePayer;
  std::function<int(const std::string&, const std::string&, const std::string&, int)> selectSubmissionPayer;
  // Whether the LOB is on the institutional LOB list (active, defined).
  std::function<bool(std::string_view lob)> lobActive;
  std::function<bool(std::string_view lob)> lobDefined;
  std::function<double()> today;
  // The master panel's store of the header controls (false: a text was
  // refused, problem says why); default: every bound edit, refused texts
  // left as the field holds them.
  std::function<bool(std::string* problem)> storeHeaderControls;
  // The controls of the COB frames while the COB panels are active: 1 and 2
  // the payer frames of payers 1 and 2, 3 the line frame (nullptr: none).
  std::function<const std::vector<framework::ControlSpec>*(int frame)> cobFrameControls;
  // What the form shows around a save.
  ::claims::save::SaveScreen screen;
};

class InstitutionalClaimSave : public ::claims::save::FormSave {
 public:
  InstitutionalClaimSave(form::InstitutionalFormContext& context, const framework::ControlTable& table,
                         edits::TEditValidationList& list, framework::ControlRefs& refs);

  InstitutionalSaveHooks hooks;

  // The master panel's save decision (Save, Save With, a processing run).
  void SaveButtonClick(const form::SaveRequest& request, bool& shouldSave);
  // The master panel's gather: the header fields nobody keys.
  void Gather();
  // The master panel's save without the panel: the decision, the bound
  // header controls, the gather and the header write. True when written.
  bool Save(const form::SaveRequest& request);

  // A claim was loaded into the form: the dialog asks again.
  void ClaimLoaded();
  // The master panel entered or left edit mode.
  ::claims::save::EditStatusButtons EditStatusChange(bool editing);

  // The state the form and the gather read.
  bool saved = false;
  bool keepLock = false;
  bool submissionPayerChosen = false;
  int gemCount = 0;
  const SubmissionPayerFields& submissionPayer() const { return payer_; }
  const std::string& errorText() const { return errorText_; }
  const ::claims::save::SaveOutcome& lastOutcome() const { return outcome_; }

  // Parts of the save the form uses on their own.
  bool ChooseSubmissionPayer(bool interactive);
  bool IsPayerPresent(int slot) const;
  bool IsCodeRowFilled(const framework::ControlSpec& control) const;
  int RunLocalFieldChecks(const framework::ControlSpec& control, std::string& messages, std::string& fatalList,
                          int line, int svd) const;
  int RunLocalRecordChecks(const framework::ControlSpec& control, std::string& messages, std::string& fatalList,
                           int line, int svd, int cas) const;

 private:
  struct Lists {
    std::vector<const framework::ControlSpec*> claim, homeHealth, codes, onceOnly;
    // COB: the frames and their once-only controls.
    std::array<const std::vector<framework::ControlSpec>*, 3> frames{};
    std::vector<const framework::ControlSpec*> cobPayerOnceOnly, svdOnceOnly, lineCasOnceOnly;
    std::array<std::vector<const framework::ControlSpec*>, 3> payers;
  };
  // The controls of a code control's row (none when the form lacks one).
  std::vector<const framework::ControlSpec*> CodeRowControls(const framework::ControlSpec& control) const;
  bool AnyFilled(const std::vector<const framework::ControlSpec*>& controls) const;
  void BuildControlLists();
  // The lists as the control table alone makes them, the codes' controls
  // before the claim's filled rows are picked: the same for every claim.
  std::optional<Lists> tableLists_;
  // The edits and memos of each payer panel, in table order.
  static constexpr std::size_t kPayerSlots = 3;
  mutable std::optional<std::array<std::vector<const framework::ControlSpec*>, kPayerSlots>> payerPanels_;
  // The controls of the row of each of the table lists' code controls.
  std::vector<std::vector<const framework::ControlSpec*>> codeRows_;
  void BuildTableLists();
  void RunPasses(::claims::save::SaveRun& run);
  // The passes; false when the pass ended early.
  void ValidateClaimControls(::claims::save::SaveRun& run, bool fieldLevel, bool homeHealth);
  void ValidatePayerControls(::claims::save::SaveRun& run, bool fieldLevel);
  void ValidateCobPayerRows(::claims::save::SaveRun& run, bool fieldLevel);
  void ValidateServiceLines(::claims::save::SaveRun& run, bool fieldLevel);
  void ValidateLineCobRows(::claims::save::SaveRun& run, bool fieldLevel);
  void RunOnceOnlyCobEdits(::claims::save::SaveRun& run);
  bool CobMode() const;
  const framework::ControlSpec* FrameControl(int frame, std::string_view name) const;
  void ValidateClaimCodes(::claims::save::SaveRun& run, bool fieldLevel);
  void ValidateRecurringRows(::claims::save::SaveRun& run, bool fieldLevel, std::string_view type);
  void ValidateProviderNames(::claims::save::SaveRun& run, bool fieldLevel);
  void ValidateReferenceIds(::claims::save::SaveRun& run, bool fieldLevel);
  void RunOnceOnlyGroupEdits(::claims::save::SaveRun& run);
  void CheckClaimPayers(::claims::save::SaveRun& run);

  // One control over the row the binding is on: false when the pass ends.
  bool Check(::claims::save::SaveRun& run, const framework::ControlSpec& control, bool fieldLevel,
             std::string_view linkedName, int keyRow, int keySub, int rowA, int rowB, int rowC, int line, int svd,
             int cas, int frame = framework::kFormFrame);
  // Parses the control's binding and positions its row (row overrides the
  // parsed one when given); false when the row is not there.
  bool PositionRow(const framework::ControlSpec& control, std::optional<int> row, bool append);
  dbaccess::TCBTable* BoundTable() const;
  void WriteSubmissionPayer();
  // The payer file's answer for an ID and LOB (through the hook when set);
  // within a save each asked once, as the payer choice and the payer check
  // ask alike.
  std::optional<::claims::save::FoundPayer> FindPayer(const std::string& id, const std::string& lob) const;
  struct PayerAnswer {
    std::string id, lob;
    std::optional<::claims::save::FoundPayer> found;
  };
  // Engaged while a save runs.
  mutable std::optional<std::vector<PayerAnswer>> savePayers_;
  std::optional<double> saveToday_;
  // Whether the form's own checks of that level look at the control at all.
  bool HasLocalChecks(const framework::ControlSpec& control, bool fieldLevel) const;
  mutable std::vector<std::uint8_t> localChecks_;  // by the control's place in the table

  form::InstitutionalFormContext& context_;
  document::InstitutionalDocument& doc_;
  Lists lists_;
  // The service line pass's controls, the same for every claim.
  const std::vector<const framework::ControlSpec*>& LineControls();
  std::optional<std::vector<const framework::ControlSpec*>> lineControls_;
  SubmissionPayerFields payer_;
  std::string errorText_;
  form::SaveRequest request_;
  ::claims::save::SaveOutcome outcome_;
  std::string loadedClaim_;
};

// Puts the save behind the form's save hook.
void RegisterInstitutionalSave(form::InstitutionalFormContext& context, InstitutionalClaimSave& save);
// The same for a form that has set its control table and error list in the
// context: the save is made here and lives as long as the form's hooks (or
// the pointer returned, through which the units of the form reach its
// hooks: the COB frames' controls, the line limit).
std::shared_ptr<InstitutionalClaimSave> RegisterInstitutionalSave(form::InstitutionalFormContext& context);

}  // namespace claims::institutional::save
