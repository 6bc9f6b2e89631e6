// Recovery of a prepare run that was interrupted (its marker file is left in
// the data folder until the run is repaired or discarded).
#pragma once

namespace prepare {

inline constexpr const char* kUB92PrepareRecoveryMarker = "BCPREPPR.CFG";
inline constexpr const char* k1500PrepareRecoveryMarker = "BSPREPPR.CFG";

bool IsUB92PrepareRecoveryPending();
bool Is1500PrepareRecoveryPending();

// True: the program goes on (also when there was nothing to recover).
bool RecoverUB92PrepareRun(bool ask);
bool Recover1500PrepareRun(bool ask);

}  // namespace prepare
