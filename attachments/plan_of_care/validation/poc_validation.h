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
#include "claims/framework/control_refs.h"
#include "claims/framework/error_presenter.h"
#include "claims/framework/screen_position.h"
#include "platform/engine/include/engine4.h"
#include "reference/parties/lookups/party_records.h"

namespace reference::codes {
struct TICDSelectionOptions;
}

namespace attachments::plan_of_care::validation {

inline constexpr const char* kValidatingText = "Performing POC validation ...";
inline constexpr const char* kFutureDateText = "Future Dates Not Allowed";
inline constexpr const char* kAncientBirthDateText = "Patient Birth Date Prior To 1/1/1880 Not Allowed";
inline constexpr const char* kAncientDateText = "Dates Prior To 1/1/1880 Not Allowed";

// The page bases and columns of the form's controls, as the evaluator's data.
const claims::framework::ScreenPositionLayout& PlanOfCareScreenPositions();

// ICD code sets as the form keeps them.
enum class CodeSet { None, Icd9, Icd10 };

// The last code set looked up or derived, kept from one document to the next.
CodeSet& LastCodeSet();

// Where a control's field meets the engine.
struct FieldPlace {
  std::string file;       // "BCPOC", "BCPOCFRQ", "BCPOCNAR"
  std::string field;      // without row suffix
  std::string reference;  // "T_PROVID", "TF_TREAT03(1)"
  bool line = false;
  PocLineKind kind = PocLineKind::FreqDur;
};

class PocValidation {
 public:
  // Hooks itself into the form.
  explicit PocValidation(form::PlanOfCareForm& form);
  ~PocValidation();
  PocValidation(const PocValidation&) = delete;
  PocValidation& operator=(const PocValidation&) = delete;

  // What the fills read (the reference lookups by default; tests replace them).
  std::function<bool(const std::string& pcn, reference::parties::TPatientSelection&)> retrievePatient;
  std::function<bool(std::int32_t recSeq, const std::string& id, const std::string& lob,
                     reference::parties::TProviderSelection&)>
      retrieveProvider;
  std::function<bool(const std::string& upin, reference::parties::TUPINSelection&)> retrievePhysician;
  std::function<bool(const reference::codes::TICDSelectionOptions&, const std::string& code)> findIcdCode;
  // Whether a control is full (the Qt part's auto-tab rule); none headless.
  std::function<bool(std::string_view control)> shouldAutoTab;

  FieldPlace PlaceOf(std::string_view control) const;
  // The key of a control for a line index (0 for header controls).
  std::int64_t ScreenPositionKey(std::string_view control, int line) const;

  struct LocalFindings {
    int count = 0;
    std::string message;
  };
  LocalFindings LocalChecks(std::string_view control, DATA4 record, std::string_view field) const;

  // One field: stored, checked, entered; the engine's result (-1 when
  // nothing ran).
  int CheckField(std::string_view control, bool report);
  void CommonExit(std::string_view control);
  void CommonChange(std::string_view control);
  // The master's save hook: true when the save may go ahead.
  bool SaveButtonClick();
  bool BtnSaveClick();
  void BtnErrorListClick();
  // Brings entry index into view; the control that shows it ("" for none).
  std::string BringIntoView(std::size_t index);

  // The fills.
  void FillPatient(const reference::parties::TPatientSelection& patient);
  void FillProvider(const reference::parties::TProviderSelection& provider, std::string_view control);
  void FillPhysician(const reference::parties::TUPINSelection& physician);
  CodeSet DefaultCodeSet() const;
  int OfferedCodeSet(std::string_view control) const;  // 1 ICD-9, 2 ICD-10

  claims::framework::ErrorPresenter& presenter() { return *presenter_; }
  bool saveAttempted() const { return presenter_->ListCurrent(); }
  bool savingWithErrors() const { return presenter_->SavingWithErrors(); }

 private:
  int RunEntry(std::string_view control, std::string_view entryControl, const FieldPlace& p, DATA4 record, int line,
               bool fieldLevel, bool onceOnly, bool local);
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
  bool GoingToButton() const;
  void Beep() const;
  void ShowEntryMessage(std::string_view control);

  form::PlanOfCareForm& form_;
  claims::framework::ControlRefs refs_;
  std::unique_ptr<claims::framework::ErrorPresenter> presenter_;
  bool pcnChanged_ = false, patientChosen_ = false, providerTyped_ = false, codeChanged_ = false,
       choosingCode_ = false;
  std::string lastLookedUpPCN_;
};

}  // namespace attachments::plan_of_care::validation
