/*
 * Runs a Medicare HETS inquiry entry through an abstract view and a table of callbacks. Opening
 * loads the providers and pre-fills fields from a patient or an earlier request. Submitting reads
 * the view back, validates it, fits the period to the allowed window and runs the exchange under
 * the eligibility lock. The provider list kept here must match the items in the view, which
 * reports a selection only as an index. A busy flag keeps maintenance, patient lookup and
 * submission from overlapping.
 */
#include "eligibility/hets/hets_entry.h"

#include "core/access_lock.h"
#include "core/activity_log.h"
#include "core/session_rights.h"
#include "core/settings.h"
#include "platform/delphi/clock.h"
#include "reference/parties/lookups/party_lookups.h"

namespace eligibility::hets {

namespace parties = reference::parties;

namespace {
// Changes ASCII letters only, whatever the locale. That matches the A to Z test in the request
// validation, so an accented letter passes through here unchanged and is refused on Submit.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}
// Strips control characters as well as spaces. The unsigned cast matters where char is signed:
// bytes above 127 would otherwise be negative and be trimmed too. Blank input gives an empty
// string.
std::string trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}
// Accepts padded or lower-case codes, so " f" gives Female. Any other code, including an empty
// one, gives None.
HETSGender genderOf(const std::string& code) {
  const std::string c = upper(trimmed(code));
  if (c == "F") return HETSGender::Female;
  if (c == "M") return HETSGender::Male;
  return HETSGender::None;
}

// Clears a flag and re-enables controls however a step ends.
class Restore {
 public:
  explicit Restore(std::function<void()> fn) : fn_(std::move(fn)) {}
  ~Restore() {
    // Calling an empty std::function throws, and a throw from a destructor ends the program, hence
    // the test.
    if (fn_) fn_();
  }
  // A copy would run the same action a second time, for example releasing the lock twice.
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;
  void dismiss() { fn_ = nullptr; }

 private:
  std::function<void()> fn_;
};
}  // namespace

// An empty callback is tolerated for the members not set here: lookup and maintenance return at
// once, and Submit counts a missing RunPrepare as unanswered.
HETSEntryServices ProgramHETSEntryServices() {
  HETSEntryServices s;
  s.RetrievePatient = [](bool institutional, const std::string& pcn, parties::TPatientSelection& p) {
    return parties::RetrievePatient(institutional, pcn, p);
  };
  s.HasRequestRight = [] {
    // Either claim view right is enough to send a request.
    return core::HasSessionRight(core::core(), core::kRightViewInstitutionalClaims) ||
           core::HasSessionRight(core::core(), core::kRightViewProfessionalClaims);
  };
  s.CountReportWindows = [] { return CountMedicareHETSReportWindows(); };
  s.AcquireEligibilityLock = [](bool warn) { return core::userAccess().AcquireEligibilityLock(warn); };
  s.ReleaseEligibilityLock = [] { core::userAccess().ReleaseEligibilityLock(); };
  return s;
}

// The view and the settings are held by reference and must outlive this object; the callbacks are
// owned.
MedicareHETSEntry::MedicareHETSEntry(HETSEntryView& view, HETSEntryServices services, core::Settings& settings)
    : view_(view), services_(std::move(services)), settings_(settings) {}

void MedicareHETSEntry::Show(const std::string& text, platform::MessageKind kind) const {
  // HETS messages go to both claim activity logs.
  core::WriteClaimActivityLog(text);
  platform::currentInteraction().message(text, kind);
}

// A patient number takes precedence over a previous request, whose mark then stays set. The
// provider list has to be loaded before either pre-fill, because the previous request's provider
// is found by searching it.
void MedicareHETSEntry::Open(const std::string& patientPCN, TMedicareHETSRequestInfo& info) {
  PeriodChoiceChanged();
  LoadMedicareHETSProviderList();
  if (!patientPCN.empty()) {
    PrefillFromPatient(patientPCN);
  } else if (info.HasPreviousRequest) {
    PrefillFromPreviousRequest(info);
    // The mark is used up here and set again only after an answered request, so cancelling the
    // entry leaves it cleared.
    info.HasPreviousRequest = false;
  }
}

void MedicareHETSEntry::LoadMedicareHETSProviderList() {
  providers_ = ParsePreferredHETSProviders(settings_.PreferredMedicareHETSProviders);
  view_.SetProviderItems(providers_);
  // A lone provider is selected whatever the setting says. With three providers the first is
  // selected only when the setting is on; otherwise, as with an empty list, the index is -1.
  const bool selectFirst =
      providers_.size() == 1 || (providers_.size() >= 2 && settings_.UseFirstProviderAsHETSDefault);
  view_.SetProviderIndex(selectFirst ? 0 : -1);
}

// Fills in layers: first the patient's own data, then the insured's data over it when the primary
// payer is Medicare. The institutional record is tried first, and the professional one only if the
// first gives no usable Medicare insured.
bool MedicareHETSEntry::PrefillFromPatient(const std::string& pcn) {
  parties::TPatientSelection inst;
  if (!services_.RetrievePatient || !services_.RetrievePatient(true, pcn, inst) || !inst.Found) return false;
  auto fill = [this](const std::string& last, const std::string& first, const std::string& suffix,
                     const std::string& sex, TDateTime dob) {
    view_.SetText(HETSControl::LastName, upper(last));
    view_.SetText(HETSControl::FirstName, upper(first));
    view_.SetText(HETSControl::NameSuffix, upper(suffix));
    // An unknown sex leaves the box as it is, so an insured without a sex code keeps the gender
    // just filled from the patient.
    if (const HETSGender g = genderOf(sex); g != HETSGender::None) view_.SetGender(g);
    view_.SetDate(HETSControl::BirthDate, dob);
  };
  fill(inst.LastName, inst.FirstName, inst.Generation, inst.Sex, inst.BirthDate);
  // Empties the number so that one from an earlier lookup can't remain beside the new patient's
  // name. It is filled again only from a Medicare insured.
  view_.SetText(HETSControl::SubscriberID, "");

  auto fillInsured = [&](const parties::TPatientPayerInfo& p) {
    fill(p.InsuredLastName, p.InsuredFirstName, p.InsuredGeneration, p.InsuredSex, p.InsuredBirthDate);
    view_.SetText(HETSControl::SubscriberID, upper(p.InsuredID));
  };
  const parties::TPatientPayerInfo& primary = inst.Payers[0];
  const std::string lob = upper(trimmed(primary.LOB));
  // The insured's last name must be present too; otherwise an empty payer record would overwrite
  // the patient's name with blanks. A code such as "mcb " matches after trimming and upper-casing.
  if ((lob == "MCA" || lob == "MCB") && !trimmed(primary.InsuredLastName).empty()) {
    fillInsured(primary);
    return true;
  }
  // The professional view, where an alternate primary set counts.
  parties::TPatientSelection prof;
  // Failing to find the professional record still counts as success, since the patient's own data
  // is already in the view.
  if (services_.RetrievePatient(false, pcn, prof) && prof.Found) {
    const parties::TPatientPayerInfo& alt = prof.Payers[0];
    if (upper(trimmed(alt.LOB)) == "MCB" && !trimmed(alt.InsuredLastName).empty()) fillInsured(alt);
  }
  return true;
}

void MedicareHETSEntry::PrefillFromPreviousRequest(const TMedicareHETSRequestInfo& info) {
  // Stays -1, which clears the selection, when the NPI has since been taken off the preferred
  // list. If an NPI is listed twice the first entry wins.
  int index = -1;
  for (std::size_t i = 0; i < providers_.size(); ++i)
    if (providers_[i].NPI == info.ProviderNPI) {
      index = static_cast<int>(i);
      break;
    }
  view_.SetProviderIndex(index);
  // Has no effect until the first activation, so pre-filling during opening doesn't move the
  // focus.
  ProviderChanged(false);
  view_.SetText(HETSControl::LastName, info.SubscriberLastName);
  view_.SetText(HETSControl::FirstName, info.SubscriberFirstName);
  view_.SetText(HETSControl::NameSuffix, info.SubscriberNameSuffix);
  // Unlike the patient pre-fill, this also sets None, so the box shows exactly what the earlier
  // request held.
  view_.SetGender(genderOf(info.SubscriberGender));
  view_.SetDate(HETSControl::BirthDate, info.SubscriberBirthDate);
  view_.SetText(HETSControl::SubscriberID, info.SubscriberID);
  const PeriodChoice choice = RecognisePeriod(info.PeriodFrom, info.PeriodThru, platform::delphi::Date());
  view_.SetPeriod(choice);
  // Reads the choice back from the view, so it must follow SetPeriod. It must also come before the
  // dates are set, because it zeroes them for any choice but Specific.
  PeriodChoiceChanged();
  if (choice == PeriodChoice::Specific) {
    view_.SetDate(HETSControl::FromDate, info.PeriodFrom);
    view_.SetDate(HETSControl::ThruDate, info.PeriodThru);
  }
}

// Clears the dates when they don't apply, so that old values don't reappear if the user later
// returns to Specific.
void MedicareHETSEntry::PeriodChoiceChanged() {
  const bool specific = view_.Period() == PeriodChoice::Specific;
  if (!specific) {
    view_.SetDate(HETSControl::FromDate, 0);
    view_.SetDate(HETSControl::ThruDate, 0);
  }
  view_.EnablePeriodDates(specific);
}

// Puts the focus on the first of provider, last name and subscriber number still missing, or on
// Submit when all three are there. From here on, provider changes may move the focus.
void MedicareHETSEntry::FirstActivation() {
  activated_ = true;
  if (view_.ProviderIndex() < 0)
    view_.Focus(HETSControl::Provider);
  else if (view_.Text(HETSControl::LastName).empty())
    view_.Focus(HETSControl::LastName);
  else if (view_.Text(HETSControl::SubscriberID).empty())
    view_.Focus(HETSControl::SubscriberID);
  else
    view_.Focus(HETSControl::Submit);
}

void MedicareHETSEntry::ProviderChanged(bool droppedDown) {
  if (!activated_) return;
  const int index = view_.ProviderIndex();
  // Without a usable selection the focus returns to the provider list. A valid choice moves on to
  // the last name only if the list had been opened; otherwise the focus stays put.
  if (index < 0 || index >= static_cast<int>(providers_.size()))
    view_.Focus(HETSControl::Provider);
  else if (droppedDown)
    view_.Focus(HETSControl::LastName);
}

// The dialog works on copies of both settings, so cancelling it changes nothing. The busy flag is
// cleared on every way out, exceptions included.
void MedicareHETSEntry::Maintain() {
  if (busy_ || !services_.MaintainProviders) return;
  busy_ = true;
  const Restore idle([this] { busy_ = false; });
  bool useFirst = settings_.UseFirstProviderAsHETSDefault;
  std::string text = settings_.PreferredMedicareHETSProviders;
  if (!services_.MaintainProviders(useFirst, text)) return;
  settings_.UseFirstProviderAsHETSDefault = useFirst;
  settings_.PreferredMedicareHETSProviders = text;
  // Rebuilds the list and the view's items together and applies the default selection again, as
  // old indexes may now mean other providers.
  LoadMedicareHETSProviderList();
}

void MedicareHETSEntry::PatientLookup(HETSControl edit) {
  if (busy_ || !services_.SelectPatient) return;
  busy_ = true;
  const Restore idle([this] { busy_ = false; });
  view_.Focus(edit);
  parties::TPatientSelection chosen;
  if (!services_.SelectPatient(chosen)) return;
  // Only the patient number is taken from the choice; the record is fetched again so that lookup
  // and opening fill the fields by the same rules.
  PrefillFromPatient(chosen.PCN);
  view_.Focus(view_.Text(HETSControl::SubscriberID).empty() ? HETSControl::SubscriberID : HETSControl::Submit);
}

HETSEntryValues MedicareHETSEntry::Values() const {
  HETSEntryValues v;
  const int index = view_.ProviderIndex();
  // Checks both bounds, because BuildRequest uses the same index without a check of its own.
  v.providerSelected = index >= 0 && index < static_cast<int>(providers_.size());
  v.providerCount = static_cast<int>(providers_.size());
  v.lastName = view_.Text(HETSControl::LastName);
  v.firstName = view_.Text(HETSControl::FirstName);
  v.nameSuffix = view_.Text(HETSControl::NameSuffix);
  v.subscriberID = view_.Text(HETSControl::SubscriberID);
  v.birthDate = view_.Date(HETSControl::BirthDate);
  v.period = view_.Period();
  v.from = view_.Date(HETSControl::FromDate);
  v.thru = view_.Date(HETSControl::ThruDate);
  return v;
}

HETSValidation MedicareHETSEntry::Validate() const { return ValidateMedicareHETSRequest(Values()); }

// Requires a selected provider, which Submit ensures by validating first. The period passed in is
// the one already fitted to the window, not the dates as typed.
void MedicareHETSEntry::BuildRequest(const RequestPeriod& period) {
  const HETSEntryValues v = Values();
  const TPreferredProviderInfo& provider = providers_[static_cast<std::size_t>(view_.ProviderIndex())];
  // Starts from an empty request so that nothing from an earlier attempt, such as a gender since
  // cleared, is carried over.
  request_ = {};
  request_.SubmitterID = settings_.CommonMedicareHETSSubmitterID;
  request_.ProviderNPI = provider.NPI;
  request_.ProviderType = provider.ProviderType;
  request_.PsychiatricData = provider.PsychiatricData;
  request_.SubscriberLastName = v.lastName;
  request_.SubscriberFirstName = v.firstName;
  request_.SubscriberNameSuffix = v.nameSuffix;
  const HETSGender g = view_.Gender();
  if (g == HETSGender::Female) request_.SubscriberGender.assign(1, 'F');
  if (g == HETSGender::Male) request_.SubscriberGender.assign(1, 'M');
  request_.SubscriberBirthDate = v.birthDate;
  request_.SubscriberID = v.subscriberID;
  request_.PeriodFrom = period.from;
  request_.PeriodThru = period.thru;
}

// Checks run from the user's input to shared resources, so the lock is taken only once nothing
// else stands in the way. Each refusal shows its message or the authorization notice and leaves
// the entry open for another try.
bool MedicareHETSEntry::Submit() {
  if (busy_) return false;
  busy_ = true;
  const Restore idle([this] { busy_ = false; });

  const HETSValidation check = Validate();
  if (!check.ok) {
    Show(check.message, platform::MessageKind::error);
    view_.Focus(check.focus);
    return false;
  }
  const HETSEntryValues v = Values();
  // Taken once, so the window named in the refusal text is the one the period was tested against,
  // even around midnight.
  const TDateTime today = platform::delphi::Date();
  const RequestPeriod period = BuildRequestPeriod(v.period, v.from, v.thru, today);
  if (!period.ok) {
    Show(PeriodOutsideWindowText(HETSPeriodWindow(today)), platform::MessageKind::error);
    view_.Focus(HETSControl::FromDate);
    return false;
  }
  // A missing rights callback counts as a refusal, whereas a missing window counter below merely
  // skips that limit.
  if (!services_.HasRequestRight || !services_.HasRequestRight()) {
    core::ShowNotAuthorizedMessage(kHETSRequestFunctionName);
    return false;
  }
  if (services_.CountReportWindows && services_.CountReportWindows() >= kMaxHETSReportWindows) {
    Show("The maximum number of Medicare HETS Eligibility Report preview windows has been reached. Please close "
         "one or more preview windows before submitting this request.",
         platform::MessageKind::warning);
    return false;
  }
  // A negative result means the lock was not obtained, so the release guard is set up only after
  // this test.
  if (services_.AcquireEligibilityLock(true) < 0) {
    Show("Another user is currently preparing an eligibility/benefit request file or performing some other "
         "activity that requires exclusive eligibility/benefit request/response control. Please perform this "
         "operation at a later time.",
         platform::MessageKind::error);
    return false;
  }
  bool answered = false;
  {
    const Restore unlock([this] { services_.ReleaseEligibilityLock(); });
    view_.EnableSubmitAndCancel(false);
    // Guards unwind in reverse order: the buttons are enabled first, then the lock is released,
    // also when the exchange throws.
    const Restore buttons([this] { view_.EnableSubmitAndCancel(true); });
    BuildRequest(period);
    // The exchange works on a copy, which replaces the stored request only when it was answered.
    TMedicareHETSRequestInfo sent = request_;
    answered = services_.RunPrepare && services_.RunPrepare(sent);
    if (answered) request_ = sent;
  }
  answered_ = answered;
  if (answered) view_.CloseWithOK();
  return answered;
}

// The caller's request is replaced only if the form closed with OK and an answer came. It is then
// marked as previous, so the next opening without a patient number pre-fills from it.
bool RunMedicareHETSEntry(MedicareHETSEntry& entry, const std::function<bool()>& show, const std::string& pcn,
                          TMedicareHETSRequestInfo& info) {
  entry.Open(pcn, info);
  if (!show() || !entry.Answered()) return false;
  info = entry.Request();
  info.HasPreviousRequest = true;
  return true;
}

}  // namespace eligibility::hets
