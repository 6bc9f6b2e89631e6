// Runs that died half-way, put right at the program's start before the
// claim list, a processing run or a prepare run reads what they left: the
// roster claim runs' half-made claims taken back, rosters whose edit died
// put back, and the 270 and 276 request runs rolled back with their request
// files. A run still going on
// another workstation is left to finish.
#pragma once

namespace core {
class Core;
}

namespace shell {

void RecoverInterruptedRuns(core::Core& core);

}  // namespace shell
