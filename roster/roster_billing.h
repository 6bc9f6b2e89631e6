// Roster billing in the program: the roster entry form and the claim
// generation dialog, as the professional claim menu and the roster list
// open them (the list's window is in list/qt/).
#pragma once

#include "libs/roster/roster_records.h"

namespace rosterbilling {

using roster::TRosterClaimsRequest;

// The roster entry form on a new roster: the new roster's number when it was
// saved, 0 when cancelled or when the roster library cannot be loaded.
int EnterNewRoster();

// The claim generation dialog for the roster of the request (its number and
// the engine handle of the open BSROSTER table, positioned and locked on it).
// Stays a slot (RosterGenerationDialogs): the roster list's rules that call
// it are without Qt.
bool GenerateRosterClaims(TRosterClaimsRequest& request);

}  // namespace rosterbilling
