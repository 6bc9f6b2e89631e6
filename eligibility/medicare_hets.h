// The real-time Medicare eligibility (HETS) inquiry as the claim menus and
// the reference hub run it: one request record kept by the caller from an
// entry to its answer and on to the next entry.
#pragma once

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

// The entry form (EnterMedicareHETSRequest) is in hets/qt/, the exchange it
// submits to (RunMedicareHETSExchangeWindow) in hets/exchange/qt/ and the
// answer (ShowMedicareHETSResponse) in hets/response/qt/.

// The HETS report viewers this program started that still run. Whoever
// starts a viewer registers its process; ended ones drop out when counted.
int CountMedicareHETSReportWindows();
void RegisterMedicareHETSReportViewer(int pid);
void ClearMedicareHETSReportViewers();  // tests

}  // namespace eligibility
