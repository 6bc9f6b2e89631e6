// The claim run: one roster turned into one claim per line, all or nothing,
// through the caller's engine session.
#pragma once

#include <functional>
#include <string_view>

#include "libs/roster/roster_records.h"

namespace roster {

enum RosterStatus : int {
  kRosterSuccess = 0,
  kRosterReverseFailed = 2,
  kRosterOpenFailed = 3,
  kRosterCloseFailed = 4,
  kRosterValidationListFailed = 5,
  kRosterHeaderMissing = 6,
  kRosterInvalidProvider = 7,
  kRosterInvalidPayer = 8,
  kRosterBuildFailed = 9,
  kRosterNoClaimNumber = 10,
  kRosterSaveFailed = 11,
  kRosterValidateFailed = 12,
  kRosterLinesRejected = 13,
  kRosterHeaderUpdateFailed = 14,
  kRosterLineUpdateFailed = 15,
};

const char* RosterStatusMessage(int code);

int GenerateRosterClaims(TRosterClaimsRequest& request, RosterStatusCallback callback);

// Takes back what claim runs that died left behind, as a run does before it
// begins, and generates nothing: the program's start calls it before the
// claim list or a processing run can take a half-made claim. The request's
// head gives the folders and the engine; its roster number is not read.
// kRosterSuccess when no journal stays, kRosterReverseFailed when one does.
int RecoverRosterClaimRuns(TRosterClaimsRequest& request);

// Test support: called before every append ("append"), record lock
// ("lock"), roster header write ("write") and unlock ("unlock") of a run
// with the table's name, and before the journal's generated mark and its
// removal ("journal" with "GENERATED" or "END"); false makes that step fail.
using RosterWriteFaultHook = std::function<bool(std::string_view step, std::string_view table)>;
void SetRosterWriteFaultHook(RosterWriteFaultHook hook);

}  // namespace roster
