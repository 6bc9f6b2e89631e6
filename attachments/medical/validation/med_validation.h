// The medical attachment form's checking side and its helpers: where each
// control's field lives (header or line, by its prefix), the field exits,
// the save with its rule passes and the payer and provider checks, the
// screen positions and the error display; and the lookups by kind with the
// automatic fills of the patient, payer, provider and physician fields.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "attachments/medical/forms/med_form.h"
#include "attachments/validation/attachment_validation.h"
#include "reference/parties/lookups/party_records.h"

namespace claims::institutional::lookups {
class LookupDialogs;
}

namespace attachments::medical::validation {

using attachments::validation::FieldPlace;
using attachments::validation::kAncientBirthDateText;
using attachments::validation::kAncientDateText;
using attachments::validation::kFutureDateText;

inline constexpr const char* kValidatingText = "Performing Institutional Medical Attachment validation ...";
inline constexpr const char* kMedicarePayerRequired = "Valid Medicare Payer Is Required";
inline constexpr const char* kPayerRequired = "Valid Payer Is Required";
inline constexpr const char* kMedicareProviderInvalid = "Medicare Provider Is Invalid Or Not Unique";
inline constexpr const char* kProviderInvalid = "Provider Is Invalid Or Not Unique";
inline constexpr const char* kPayerCheckFatalList = "|0|";
inline constexpr const char* kPayerForProviderText = "A valid Payer must be specified before performing Provider lookups.";
inline constexpr const char* kPayerForModifierText = "A valid Payer must be specified before performing modifier lookups.";
inline constexpr const char* kPayerForTobText = "A valid Payer must be specified before performing TOB lookups.";

// The screen-position code of a control's parent (90,000,000 for any other).
std::int64_t MedicalAttachmentContainerCode(std::string_view parent);

// A control's field: "M" the header, "ML" the lines (lab test lines in the
// lab group, medication lines elsewhere), the row plus the grid's top the
// line index. Another prefix stops the program.
struct MedField {
  FieldPlace place;
  int line = 0;  // 0-based line index of a line field
};
MedField ResolveMedicalAttachmentField(const claims::framework::ControlSpec& control, int labTop, int medTop);

// The payer filter of the Medicare restriction, and the provider filter of a LOB.
std::string MedicarePayerFilter();
std::string ProviderLobFilter(std::string_view lob);

class MedValidation : public attachments::validation::AttachmentValidation {
 public:
  // Hooks itself into the form; the lookups open the dialogs the getter
  // gives at the time.
  using DialogsGetter = std::function<claims::institutional::lookups::LookupDialogs&()>;
  MedValidation(MedicalAttachmentForm& form, DialogsGetter dialogs);
  ~MedValidation() override;

  // What the checks and fills read (the reference retrievals by default).
  std::function<bool(const std::string& pcn, reference::parties::TPatientSelection&)> retrievePatient;
  std::function<bool(const std::string& id, const std::string& lob, reference::parties::TPayerSelection&)>
      retrievePayer;
  std::function<bool(std::int32_t recSeq, const std::string& id, const std::string& lob, const std::string& payer,
                     reference::parties::TProviderSelection&)>
      retrieveProvider;
  std::function<bool(const std::string& upin, reference::parties::TUPINSelection&)> retrievePhysician;

  FieldPlace PlaceOf(std::string_view control) const override;
  std::int64_t ScreenPositionKey(std::string_view control, int line) const override;
  int LineIndexOf(std::string_view control) const override;

  // The fatal once-only checks of the payer and the provider; the worst result.
  int CheckPayerAndProvider();

  // The lookups.
  void PopupEventHookPopup(std::string_view control);
  void LookupListItemClick(std::string_view control, std::string_view caption);
  void FlashPopupTimerTimer(bool on);
  void FillPatient(const reference::parties::TPatientSelection& patient);
  void FillPayer(const reference::parties::TPayerSelection& payer);
  void ProviderAutoFill();

  // The control of the document's copy: "PayerID" -> "EsrdPayerID".
  std::string Copy(std::string_view stem) const;
  const std::string& lastPayerID() const { return lastPayerID_; }
  const std::string& lastPayerLOB() const { return lastPayerLOB_; }
  std::int32_t lastProviderRecSeq() const { return lastProviderRecSeq_; }

 private:
  // The shared checking's parts.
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
  bool SkipWhenEmpty(std::string_view control) const override;
  bool CanValidate() const override;
  void BeforePasses() override;
  bool Collected(const claims::framework::ControlSpec& control) const override;
  void EachLineField(const std::function<void(const FieldPlace&, DATA4, int)>& check) override;
  DATA4 PositionFirstLine(const FieldPlace& place) override;
  FieldPlace OnceOnlyPlace(std::string_view control) const override;
  int DocumentChecks() override { return CheckPayerAndProvider(); }
  edits::TEditValidationList* ErrorListOut() override;
  int ShowErrorList(edits::TEditValidationList& list) override;
  void RunErrorTimer(bool on) override;
  std::vector<std::string> PagesOf(std::string_view control) const override;
  std::string ShowLine(const edits::TEditValidationRecord& entry, std::string_view control) override;
  void LineExitQuietly(std::string_view control) override;
  void EnterAgain(std::string_view control) override;

  // The control of a grid column in a visible row ("" for none).
  std::string RowControl(std::string_view control, int row) const;
  std::string Trimmed(std::string_view control) const;
  void SetAndStore(std::string_view control, std::string_view text);
  void EnterPayerCheck(std::string_view control, const char* message);
  void RememberLookedUpValues();
  void ForceLookup(std::string_view control);

  // The automatic fills.
  void ControlEnter(std::string_view control);
  void ControlChanged(std::string_view control);
  void FieldExit(std::string_view control);
  void PatientPCNExit();
  bool PayerIDExit();
  bool ProvIDExit();
  bool PhysicianUPINExit(std::string_view control);
  void FillPhysician(bool therapist, const reference::parties::TUPINSelection& physician);

  MedicalAttachmentForm& form_;
  DialogsGetter dialogs_;
  // The last looked-up values and their marks.
  std::string lastPayerID_, lastPayerLOB_, lastProviderID_, lastPCN_, lastTherapistUPIN_, lastPhysUPIN_;
  std::int32_t lastProviderRecSeq_ = 0;
  bool payerChanged_ = false, providerChanged_ = false, pcnChanged_ = false;
  // A lookup happened since the field was entered.
  bool patientFound_ = false, payerFound_ = false, providerFound_ = false;
};

}  // namespace attachments::medical::validation
