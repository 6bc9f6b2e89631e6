// The Medicare HETS inquiry entry without widgets: opening and pre-filling,
// the period choice, the provider list, the patient lookup and Submit. The
// form implements HETSEntryView and forwards its events here.
#pragma once

#include <functional>
#include <string>

#include "eligibility/hets/hets_rules.h"
#include "eligibility/medicare_hets.h"
#include "platform/interaction/interaction.h"

namespace core {
struct Settings;
}
namespace reference::parties {
struct TPatientSelection;
}

namespace eligibility::hets {

// The gender box: no item, Female or Male ("Unspecified" shows no item).
enum class HETSGender { None, Female, Male };

class HETSEntryView {
 public:
  virtual ~HETSEntryView() = default;
  virtual void SetProviderItems(const PreferredProviderList& items) = 0;
  virtual int ProviderIndex() const = 0;  // -1: none
  virtual void SetProviderIndex(int index) = 0;
  // The text edits: LastName, FirstName, NameSuffix, SubscriberID.
  virtual std::string Text(HETSControl control) const = 0;
  virtual void SetText(HETSControl control, const std::string& text) = 0;
  virtual HETSGender Gender() const = 0;
  virtual void SetGender(HETSGender gender) = 0;
  // The date edits: BirthDate, FromDate, ThruDate; 0 = empty or invalid.
  virtual TDateTime Date(HETSControl control) const = 0;
  virtual void SetDate(HETSControl control, TDateTime value) = 0;
  virtual PeriodChoice Period() const = 0;
  virtual void SetPeriod(PeriodChoice choice) = 0;
  // The two period dates and their labels: enabled and in the normal
  // colour, or disabled and grey.
  virtual void EnablePeriodDates(bool enabled) = 0;
  virtual void Focus(HETSControl control) = 0;
  virtual void EnableSubmitAndCancel(bool enabled) = 0;
  virtual void CloseWithOK() = 0;
};

// What the entry asks of the rest of the program.
struct HETSEntryServices {
  std::function<bool(bool institutional, const std::string& pcn, reference::parties::TPatientSelection&)>
      RetrievePatient;
  std::function<bool(reference::parties::TPatientSelection&)> SelectPatient;  // institutional view
  // TfrmEligPrefHETS: true on OK with both values changed in place.
  std::function<bool(bool& useFirstAsDefault, std::string& listText)> MaintainProviders;
  std::function<bool()> HasRequestRight;  // rights 0 or 8
  std::function<int()> CountReportWindows;
  std::function<int(bool warnWhenBypassed)> AcquireEligibilityLock;
  std::function<void()> ReleaseEligibilityLock;
  std::function<bool(TMedicareHETSRequestInfo&)> RunPrepare;
};
// The program's: the patient lookups, the access-lock file, the rights of
// the session and the report viewers. SelectPatient, MaintainProviders and
// the exchange (RunPrepare) are left for the form to fill.
HETSEntryServices ProgramHETSEntryServices();

inline constexpr int kMaxHETSReportWindows = 5;
inline constexpr const char* kHETSRequestFunctionName = "Eligibility/Benefit Request";

class MedicareHETSEntry {
 public:
  MedicareHETSEntry(HETSEntryView& view, HETSEntryServices services, core::Settings& settings);

  // Steps 2 and 3 of the opening: the period, the provider list, then the
  // patient or the previous request (whose mark is then cleared).
  void Open(const std::string& patientPCN, TMedicareHETSRequestInfo& info);
  // The provider list from the settings, with the default selection.
  void LoadMedicareHETSProviderList();
  // The patient's own data, then a Medicare primary insured; false when the
  // patient is not found (nothing filled).
  bool PrefillFromPatient(const std::string& pcn);
  void PrefillFromPreviousRequest(const TMedicareHETSRequestInfo& info);

  void PeriodChoiceChanged();
  void FirstActivation();
  // A new selection in the provider list; droppedDown when the list had
  // been opened.
  void ProviderChanged(bool droppedDown);
  void Maintain();
  void PatientLookup(HETSControl edit);
  // True when the request was answered (the form then closes with OK).
  bool Submit();

  HETSEntryValues Values() const;
  HETSValidation Validate() const;

  bool Busy() const { return busy_; }
  bool CanClose() const { return !busy_; }
  bool Answered() const { return answered_; }
  // The submitted request (valid once answered).
  const TMedicareHETSRequestInfo& Request() const { return request_; }
  const PreferredProviderList& Providers() const { return providers_; }
  bool Activated() const { return activated_; }

 private:
  void ApplyPatient(const reference::parties::TPatientSelection& patient);
  void Show(const std::string& text, platform::MessageKind kind) const;
  void BuildRequest(const RequestPeriod& period);

  HETSEntryView& view_;
  HETSEntryServices services_;
  core::Settings& settings_;
  PreferredProviderList providers_;
  TMedicareHETSRequestInfo request_;
  bool busy_ = false, answered_ = false, activated_ = false;
};

// EnterMedicareHETSRequest over a view that a form factory runs modally:
// show returns true when the form closed with OK.
bool RunMedicareHETSEntry(MedicareHETSEntry& entry, const std::function<bool()>& show, const std::string& pcn,
                          TMedicareHETSRequestInfo& info);

}  // namespace eligibility::hets
