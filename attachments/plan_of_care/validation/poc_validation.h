// The plan of care form's checking side: the context in which its fields
// meet the edit engine (files, rows, field references, screen positions),
// the change and exit handling of every field, the save with its three rule
// passes, the error display (buttons, list, flash, Tab to errors), the
// cancel question, and the fields the form fills by itself from the
// patient, the provider, the physician and the ICD code tables.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "attachments/plan_of_care/form/poc_form.h"
#include "attachments/validation/attachment_validation.h"
#include "claims/framework/screen_position.h"
#include "platform/engine/include/engine4.h"
#include "reference/parties/lookups/party_records.h"

namespace reference::codes {
struct TICDSelectionOptions;
}

namespace attachments::plan_of_care::validation {

inline constexpr const char* kValidatingText = "Performing POC validation ...";
using attachments::validation::kAncientBirthDateText;
using attachments::validation::kAncientDateText;
using attachments::validation::kFutureDateText;

// The page bases and columns of the form's controls, as the evaluator's data.
const claims::framework::ScreenPositionLayout& PlanOfCareScreenPositions();

// ICD code sets as the form keeps them.
enum class CodeSet { None, Icd9, Icd10 };

// The last code set looked up or derived, kept from one document to the next.
CodeSet& LastCodeSet();

// Where a control's field meets the engine: "BCPOC", "BCPOCFRQ" or
// "BCPOCNAR"; the kind is a PocLineKind.
using attachments::validation::FieldPlace;

class PocValidation : public attachments::validation::AttachmentValidation {
 public:
  // Hooks itself into the form.
  explicit PocValidation(form::PlanOfCareForm& form);
  ~PocValidation() override;

  // What the fills read (the reference lookups by default; tests replace them).
  std::function<bool(const std::string& pcn, reference::parties::TPatientSelection&)> retrievePatient;
  std::function<bool(std::int32_t recSeq, const std::string& id, const std::string& lob,
                     reference::parties::TProviderSelection&)>
      retrieveProvider;
  std::function<bool(const std::string& upin, reference::parties::TUPINSelection&)> retrievePhysician;
  std::function<bool(const reference::codes::TICDSelectionOptions&, const std::string& code)> findIcdCode;

  FieldPlace PlaceOf(std::string_view control) const override;
  // The key of a control for a line index (0 for header controls).
  std::int64_t ScreenPositionKey(std::string_view control, int line) const override;

  bool BtnSaveClick();

  // The fills.
  void FillPatient(const reference::parties::TPatientSelection& patient);
  void FillProvider(const reference::parties::TProviderSelection& provider, std::string_view control);
  void FillPhysician(const reference::parties::TUPINSelection& physician);
  CodeSet DefaultCodeSet() const;
  int OfferedCodeSet(std::string_view control) const;  // 1 ICD-9, 2 ICD-10

 private:
  // The shared checking's parts.
  int LineIndexOf(std::string_view control) const override;
  std::string EntryControl(const FieldPlace& place) const override;
  DATA4 HeaderRecord() const override;
  DATA4 StoreForCheck(std::string_view control, const FieldPlace& place, bool create) override;
  bool Activated() const override;
  bool Busy() const override;
  bool ChangingPages() const override;
  bool& ChangingPagesFlag() override;
  bool& BusyGuard() override;
  bool ReadOnly() const override;
  bool Loading() const override;
  void MoveToNextControl(std::string_view control) override;
  void StartEdit() override;
  bool CanValidate() const override;
  void BeforePasses() override;
  bool Collected(const claims::framework::ControlSpec& control) const override;
  void BeginRules() override;
  void EachLineField(const std::function<void(const FieldPlace&, DATA4, int)>& check) override;
  DATA4 PositionFirstLine(const FieldPlace& place) override;
  edits::TEditValidationList* ErrorListOut() override;
  int ShowErrorList(edits::TEditValidationList& list) override;
  void RunErrorTimer(bool on) override;
  std::vector<std::string> PagesOf(std::string_view control) const override;
  std::string ShowLine(const edits::TEditValidationRecord& entry, std::string_view control) override;
  void LineExitQuietly(std::string_view control) override;
  void EnterAgain(std::string_view control) override;

  std::string EntryControl(std::string_view field) const;
  std::string RowControl(std::string_view control, int row) const;
  std::string PageOf(std::string_view control) const;
  bool OnHidden486Page(std::string_view control) const;
  void PCNExit();
  // False when the forced lookup took over the exit.
  bool ProviderNoExit();
  void DiagProcIcdCheckExit(std::string_view control);
  void LookupChosen(const form::PocLookupRequest& request, const std::string& chosen);
  void SetIndicator(std::string_view control, char indicator);
  char IndicatorOf(std::string_view control) const;
  // A fill: the load counter up, no change handling.
  void SetAndStore(std::string_view control, std::string_view text);
  // As if typed: the control's change handling, then stored.
  void SetTypedAndStore(std::string_view control, std::string_view text);
  // The body runs with the load counter down, put back afterwards.
  void WithLoadCounterDown(const std::function<void()>& body);

  form::PlanOfCareForm& form_;
  bool pcnChanged_ = false, patientChosen_ = false, providerTyped_ = false, codeChanged_ = false,
       choosingCode_ = false;
  std::string lastLookedUpPCN_;
};

}  // namespace attachments::plan_of_care::validation
