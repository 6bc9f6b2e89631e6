// Taking back what a failed or dead import run created. Only claims still as
// the run left them go: unprocessed, in the claim list and never saved since.
// A claim another workstation has processed, transmitted, edited or holds
// open belongs to the office now: it is kept and the activity log says so.
#pragma once

namespace claims::operations::import {

struct ImportEnvironment;

// Works through the claims of the kind's process table from firstClaim on.
// False when a claim to take back could not be deleted (it stays for a
// later call, which finds it as before).
bool TakeBackRunClaims(const ImportEnvironment& env, long firstClaim);

}  // namespace claims::operations::import
