// The request form's automatic filling: the patient, information source,
// information receiver and subscriber field handlers, the fills they run
// from the patient, payer and provider records, and what the form
// remembers of them in one opening. Every fill runs under the load
// counter, so the handlers of the filled controls stay quiet.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "eligibility/entry/lookups/request_dialogs.h"
#include "eligibility/entry/request_form.h"

namespace eligibility::entry::fills {

namespace parties = reference::parties;

// What one opening remembers of its fills.
struct FillMemory {
  parties::TPatientSelection patient;
  parties::TPayerSelection payer;
  parties::TProviderSelection provider;
  parties::TProvider1500Selection provider1500;
  std::string pcn, sourceId, receiverId, receiverType;
  std::int32_t receiverRecSeq = 0;
  bool pcnChanged = false, patientChanged = false, sourceChanged = false, receiverChanged = false,
       relationshipChanged = false;
};

// "18", "01", "19", "34" stay; "09", "10", "17", "43" give "19"; the rest blank.
std::string MappedRelationship(std::string_view code);

inline constexpr const char* kPayerChoiceError = "You must select the desired payer before exiting.";
inline constexpr const char* kPayerChoiceLabel =
    "The selected patient is covered by the following payers. Please  select the payer to which this "
    "eligibility request is to be submitted.";

class RequestFills {
 public:
  // Hooks itself into the form (before the validation's exit processing).
  RequestFills(RequestForm& form, std::shared_ptr<lookups::RequestDialogs> dialogs);

  FillMemory& memory() { return memory_; }
  lookups::RequestDialogs& dialogs() { return *dialogs_; }
  void setDialogs(std::shared_ptr<lookups::RequestDialogs> dialogs) { dialogs_ = std::move(dialogs); }

  // The first activation's remembered values.
  void RememberFillValues();

  // The handlers.
  void PCNEnter();
  void PCNChange();
  void PCNExit();
  void PatientInfoChange();
  void PatientInfoExit(std::string_view control);
  void InfoSrcPrimaryIDEnter();
  void InfoSrcPrimaryIDChange();
  void InfoSrcPrimaryIDExit();
  void InfoRcvrPrimaryIDEnter();
  void InfoRcvrPrimaryIDChange();
  void InfoRcvrPrimaryIDExit();
  void SubPatientRelEnter();
  void SubPatientRelChange();
  void SubPatientRelatedExit(std::string_view control);

  // The fills the lookups use too.
  // The payer set (0-2) of the patient the request goes to.
  int ChoosePayer(const parties::TPatientSelection& patient);
  void FillFromPatient(const parties::TPatientSelection& patient, int payerSet);
  void FillSourceFromPayer(const parties::TPayerSelection& payer);
  void FillReceiverFromUB92(const parties::TProviderSelection& provider, bool keepTypedId);
  void FillReceiverFrom1500(const parties::TProvider1500Selection& provider, bool keepTypedId);
  void UniqueProviderFill();
  // The source may hold a payer: its type blank or "PR".
  bool SourceIsPayer() const;
  bool ReceiverIsProvider() const;
  void ClearReceiverGroup();

  std::string Text(std::string_view control) const;
  void Set(std::string_view control, std::string_view text);
  // Cut to the control's width.
  void SetCut(std::string_view control, std::string_view text);

 private:
  void FieldExit(std::string_view control);
  bool Quiet() const;
  bool Institutional() const;
  void ExitProcessing(std::string_view control);
  // Focus back to the control and its lookup opened; false when the focus
  // goes to a bottom button or the setting is off.
  bool ForcedLookup(std::string_view control);
  bool ReceiverIdFill(const std::string& payer);
  std::int32_t ProviderRowForLob(std::int32_t recSeq);
  void ReceiverAddress(const std::string& address1, const std::string& address2, const std::string& city,
                       const std::string& state, const std::string& zip, const std::string& country,
                       const std::string& contact, const std::string& phone, const std::string& fax);
  void RememberReceiver(const std::string& type);
  void PatientToSubscriber(bool name, bool address);
  void StoreAll(std::initializer_list<std::string_view> controls);

  RequestForm& form_;
  std::shared_ptr<lookups::RequestDialogs> dialogs_;
  FillMemory memory_;
  std::function<void(std::string_view)> exitProcessing_;
};

// Runs a handler that reads the reference tables; a table that cannot be
// read is reported and ends the handler.
void ReportingReadFailures(RequestForm& form, const std::function<void()>& handler);

// The patient controls and their subscriber twins ("" none).
std::string_view SubscriberTwin(std::string_view patientControl);
bool IsPatientInfoControl(std::string_view control);

}  // namespace eligibility::entry::fills
