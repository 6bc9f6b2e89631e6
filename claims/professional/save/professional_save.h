// The save of the professional claim form: the preparation of the claim
// (service dates, compaction of the diagnosis, anesthesia and condition
// codes, the other-insurance flag, the submission payer and media), the
// validation passes, the decision, and the gather of the header fields.
// Headless: it reads the controls through the form's view and the rows
// through the document.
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
#include "claims/professional/form/professional_form_context.h"
#include "claims/save/control_check.h"
#include "claims/save/edit_status.h"
#include "claims/save/form_save.h"
#include "claims/save/save_flow.h"
#include "claims/save/submission_payer.h"
#include "edits/validation_list.h"

namespace claims::professional::save {

// The submission payer of the last preparation.
struct SubmissionPayer {
  std::string payerId, payerLob, payerName, payerSeq, payerCount, payerSource, insuredId, media;
  double serviceFrom = 0, serviceThru = 0;
  int slot = -1;
};

// Day numbers the service date search starts from: 12/06/2099 and 01/01/1900.
inline constexpr double kLateDateSentinel = 73025;
inline constexpr double kEarlyDateSentinel = 2;

// The certificate pages a line's CMN form shows besides the general page.
std::vector<std::string_view> CmnFormPages(std::string_view formCode);
// The attachment page a control lies on, by its parent; -1 for none.
int AttachmentPageOf(std::string_view parent);

struct ProfessionalSaveHooks {
  // The form's own checks of a control at field level and at record level
  // (the number of findings, their messages and fatal list).
  std::function<int(std::string_view control, std::string& messages, std::string& fatalList, int group, int subRow)>
      localFieldChecks;
  std::function<int(std::string_view control, std::string& messages, std::string& fatalList, int group, int subRow,
                    int row)>
      claimFieldChecks;
  // The version indicator of diagnosis slot 0-11 ("9", "0" or blank);
  // default: the characters of the DiagVS edit.
  std::function<std::string(int slot)> diagVersionIndicator;
  std::function<void(int slot, const std::string& indicator)> setDiagVersionIndicator;
  std::function<std::optional<::claims::save::FoundPayer>(const std::string& id, const std::string& lob)> retrievePayer;
  std::function<int(const std::string&, const std::string&, const std::string&, int)> selectSubmissionPayer;
  std::function<bool(std::string_view lob)> lobActive;
  std::function<double()> today;
  // The controls of the COB frames while COB entry is on: 1 and 2 the payer
  // frames, 3 the line frame (nullptr: no such frame).
  std::function<const std::vector<framework::ControlSpec>*(int frame)> cobFrameControls;
  // The DME frame's certificate controls, when the frame exists.
  std::function<std::vector<framework::ControlSpec>()> certificateControls;
  ::claims::save::SaveScreen screen;
};

class ProfessionalClaimSave : public ::claims::save::FormSave {
 public:
  ProfessionalClaimSave(form::ProfessionalFormContext& context, const framework::ControlTable& table,
                        edits::TEditValidationList& list, framework::ControlRefs& refs);

  ProfessionalSaveHooks hooks;

  // The master panel's OnSaveButtonClick.
  void SaveButtonClick(const form::SaveRequest& request, bool& shouldSave);
  // The master panel's OnGather.
  void Gather();
  // The master panel's save without the panel. True when written.
  bool Save(const form::SaveRequest& request);
  // The master panel entered or left edit mode.
  ::claims::save::EditStatusButtons EditStatusChange(bool editing);
  // A claim was loaded: the dialog asks again, the GEM count restarts.
  void ClaimLoaded();

  bool saved = false;
  bool noRedisplayAfterGather = false;
  bool submissionPayerChosen = false;
  int gemCount = 0;
  const SubmissionPayer& submissionPayer() const { return payer_; }
  const std::string& errorText() const { return errorText_; }
  const ::claims::save::SaveOutcome& lastOutcome() const { return outcome_; }

  // False only when the user cancelled the submission payer dialog.
  bool PrepareClaimForValidation(bool interactive);
  bool MarkLineAttachmentControls(int line);
  bool MarkLineCmnControls(int line);

 private:
  struct Included {
    const framework::ControlSpec* control;
    bool include = false;
  };
  struct Lists {
    std::vector<const framework::ControlSpec*> header, extended, templates;
    std::array<std::vector<const framework::ControlSpec*>, 3> payers;
    std::vector<Included> attachments, certificates;
    // COB: the frames' adjustment and adjudication templates.
    std::array<std::vector<const framework::ControlSpec*>, 2> payerAdjustmentTemplates;
    std::vector<const framework::ControlSpec*> lineAdjudicationTemplates, lineAdjustmentTemplates;
    std::array<const std::vector<framework::ControlSpec>*, 3> frames{};
    std::vector<framework::ControlSpec> certificateSpecs;
  };
  void BuildControlLists();
  // The lists as the control table alone makes them: the same for every claim.
  std::optional<Lists> tableLists_;
  void BuildTableLists();
  bool OnCobFrame(const framework::ControlSpec& c) const;
  // The COB frames' and the certificate's controls, which come with the claim.
  void AddFrameAndCertificateLists();
  // The service line pass's controls of row 1 by field, the same for every claim.
  // The line pass's controls, each with the name its entries take.
  const std::vector<std::pair<std::string, const framework::ControlSpec*>>& LinePassControls();
  void RunPasses(::claims::save::SaveRun& run);
  void ValidateHeaderFields(::claims::save::SaveRun& run, bool fieldLevel);
  void ValidatePayers(::claims::save::SaveRun& run, bool fieldLevel);
  void ValidateCobPayerAdjustments(::claims::save::SaveRun& run, bool fieldLevel);
  void ValidateServiceLines(::claims::save::SaveRun& run, bool fieldLevel);
  void ValidateLineCobRows(::claims::save::SaveRun& run, bool fieldLevel);
  void RunOnceOnlyCobEdits(::claims::save::SaveRun& run);
  bool CobMode() const;
  const framework::ControlSpec* FrameControl(int frame, std::string_view name) const;
  void ValidateRecurringRows(::claims::save::SaveRun& run, bool fieldLevel, int pass);
  void ValidateRecurringNames(::claims::save::SaveRun& run, bool fieldLevel);
  void ValidateRecurringIds(::claims::save::SaveRun& run, bool fieldLevel);
  void RunOnceOnlyTemplateEdits(::claims::save::SaveRun& run);
  void CheckPayerPresence(::claims::save::SaveRun& run);
  bool Check(::claims::save::SaveRun& run, const framework::ControlSpec& control, bool fieldLevel, bool skipEmpty,
             std::string_view linkedName, int group, int subRow, int row, int r, int s,
             int frame = framework::kFormFrame);
  bool Resolve(const framework::ControlSpec& control, std::optional<int> row, bool create);
  dbaccess::TCBTable* BoundTable() const;
  // Stores a control on the way through the checks; a text the field
  // refuses marks the save refused.
  void Store(std::string_view control, bool append);
  void CompactCodes(std::string_view stem, int count, bool indicators);
  std::string DiagIndicator(int slot) const;
  void SetDiagIndicator(int slot, const std::string& indicator);
  void WriteSubmissionPayer();
  bool Processing() const { return request_.silent; }

  form::ProfessionalFormContext& context_;
  document::ProfessionalDocument& doc_;
  Lists lists_;
  std::optional<std::vector<std::pair<std::string, const framework::ControlSpec*>>> linePassControls_;
  SubmissionPayer payer_;
  std::string errorText_;
  // A control's text was refused while the save stored it: nothing is saved,
  // the user stays on that control.
  bool storeRefused_ = false;
  form::SaveRequest request_;
  ::claims::save::SaveOutcome outcome_;
  std::string loadedClaim_;
};

void RegisterProfessionalSave(form::ProfessionalFormContext& context, ProfessionalClaimSave& save);
// The same with a save made here over the form's control table and error
// list (one of its own when the form has none yet); it lives as long as the
// form's hooks (or the pointer returned, through which the units of the form
// reach its hooks: the diagnosis indicators, the DME frame, the GEM count).
std::shared_ptr<ProfessionalClaimSave> RegisterProfessionalSave(form::ProfessionalFormContext& context,
                                                                const framework::ControlTable& table,
                                                                edits::TEditValidationList* list = nullptr);

}  // namespace claims::professional::save
