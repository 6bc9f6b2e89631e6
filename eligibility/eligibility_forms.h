// The eligibility request windows, runs and reports, as the program shell
// and the claim menus see them.
#pragma once

#include <string>

#include "platform/delphi/date_time.h"

namespace eligibility {

// TfrmEligReqEntry, modal: an existing request (false when it could not be
// opened or the user cancelled), or a new one (its number when saved, else
// 0). The shared header table of the kind must be open.
bool ShowEligibilityRequest(bool isInstitutional, int requestNumber, bool readOnly, bool purgeWhenCancelled,
                            bool saveAndClose);
int EnterEligibilityRequest(bool isInstitutional);
// TfrmEligReqEntryLite, modal: a new quick request of the kind, its number
// when saved, else 0. The shared header table of the kind must be open.
int EnterEligibilityRequestLite(bool isInstitutional);

// Free the kept full and quick request forms, when kept.
void FreeEligReqEntryForm();
void FreeEligReqEntryLiteForm();

// What the report of the last 270 run shows over its process table
// (BCELIGPR / BSELIGPR, tag ELIST): TrepEligibilityRequest, or with errors
// TrepEligibilityRequestErrors.
struct EligibilityReportSetup {
  bool institutional = true;
  bool errors = false;
  std::string alias, tag, filter;
  platform::delphi::TDateTime runDate = 0;
  int printerIndex = -1;  // -1: the default printer
};

}  // namespace eligibility
