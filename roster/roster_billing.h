// Roster billing in the program: the roster entry form, the claim
// generation dialog and the roster list, as the professional claim menu
// opens them.
#pragma once

#include <functional>

#include "libs/roster/roster_records.h"

namespace rosterbilling {

using roster::TRosterClaimsRequest;

// The roster entry form on a new roster: the new roster's number when it was
// saved, 0 when cancelled or when the roster library cannot be loaded.
int EnterNewRoster();

// The claim generation dialog for the roster of the request (its number and
// the engine handle of the open BSROSTER table, positioned and locked on it).
bool GenerateRosterClaims(TRosterClaimsRequest& request);

// TfrmRosterList, modal.
void ShowRosterList(bool professional);
// The list's window; the GUI installs it.
using RosterListWindow = std::function<void()>;
RosterListWindow& RosterListWindows();

}  // namespace rosterbilling
