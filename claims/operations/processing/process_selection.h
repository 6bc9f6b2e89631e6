// Which waiting claims a processing run takes: the status, line of business,
// type of bill, billing provider and clerk tests on one claim header row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "claims/operations/processing/process_run_info.h"

namespace claims::operations::processing {

// The header fields the test reads, trailing blanks removed.
struct ClaimSelectionRow {
  std::string_view Status, Lob, TypeOfBill, BillingProvider, Clerk;
};

// The filter IDs of a provider filter: split at ";", trimmed, empty ones dropped.
std::vector<std::string> SplitProviderFilter(std::string_view filter);

// The run's filters, prepared once per run.
struct ProcessSelection {
  ProcessSelection(const TProcessClaimsInfo& info, bool institutional, bool userIDFilterEnabled);
  const TProcessClaimsInfo& Info;
  bool Institutional;
  bool UserIDFilterEnabled;
  std::vector<std::string> ProviderIDs;
};

// The provider test compares as many leading characters of the billing
// provider as the whole filter text has (separators included) with each ID,
// without regard to case: one ID selects by prefix, several in effect by
// equality.
bool IsClaimSelectedForProcessing(const ClaimSelectionRow& row, const ProcessSelection& selection);

}  // namespace claims::operations::processing
