// The real-time Medicare eligibility (HETS) inquiry as the claim menus and
// the reference hub run it: one request record kept by the caller from an
// entry to its answer and on to the next entry.
#pragma once

#include <functional>
#include <string>

#include "platform/delphi/date_time.h"

namespace eligibility {

// One inquiry. Dates are day counts, 0 = none; both period dates 0 asks for
// current eligibility.
struct TMedicareHETSRequestInfo {
  bool HasPreviousRequest = false;  // holds a submitted and answered request
  std::string SubmitterID;
  std::string ProviderNPI;
  std::string ProviderType;  // "1P", "80" or "FA"
  bool PsychiatricData = false;
  std::string SubscriberLastName;
  std::string SubscriberFirstName;
  std::string SubscriberNameSuffix;
  std::string SubscriberGender;  // "F", "M" or empty
  platform::delphi::TDateTime SubscriberBirthDate = 0;
  std::string SubscriberID;
  platform::delphi::TDateTime PeriodFrom = 0;
  platform::delphi::TDateTime PeriodThru = 0;
};

// Modal entry, pre-filled from the patient of that PCN (or from the previous
// request in Info when the PCN is empty). True when a request was submitted
// and answered: Info then holds it with HasPreviousRequest set. Otherwise
// Info is as it was, except that a previous request used for pre-filling is
// no longer marked as one.
bool EnterMedicareHETSRequest(const std::string& PatientPCN, TMedicareHETSRequestInfo& Info);
using MedicareHETSEntryForm = std::function<bool(const std::string& pcn, TMedicareHETSRequestInfo& info)>;
// The form the GUI puts behind EnterMedicareHETSRequest.
void InstallMedicareHETSEntryForm(MedicareHETSEntryForm form);

// The answer to the last request; false when the user wants to correct the
// request and send it again, true when done.
bool ShowMedicareHETSResponse(TMedicareHETSRequestInfo& Info);
using MedicareHETSResponse = std::function<bool(TMedicareHETSRequestInfo& info)>;
void InstallMedicareHETSResponse(MedicareHETSResponse show);

// The exchange: prepares the request file, sends it and receives the
// answer; true when a response was received. It shows its own failures.
bool RunMedicareHETSPrepare(TMedicareHETSRequestInfo& Info);
using MedicareHETSExchange = std::function<bool(TMedicareHETSRequestInfo& info)>;
void InstallMedicareHETSExchange(MedicareHETSExchange exchange);

// The HETS report viewers this program started that still run. Whoever
// starts a viewer registers its process; ended ones drop out when counted.
int CountMedicareHETSReportWindows();
void RegisterMedicareHETSReportViewer(int pid);
void ClearMedicareHETSReportViewers();  // tests

}  // namespace eligibility
