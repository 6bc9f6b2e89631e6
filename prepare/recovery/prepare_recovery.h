// Recovery of a prepare run that was interrupted: its marker file is left in
// the data folder until the run is reversed, finished or discarded at a
// program start.
#pragma once

#include <functional>

#include "prepare/recovery/prepare_recovery_host.h"

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}

namespace prepare {

namespace run {
struct PrepareFamily;
}

inline constexpr const char* kUB92PrepareRecoveryMarker = "BCPREPPR.CFG";
inline constexpr const char* k1500PrepareRecoveryMarker = "BSPREPPR.CFG";

bool IsUB92PrepareRecoveryPending();
bool Is1500PrepareRecoveryPending();

// False: the program must end (cancelled, access refused or a failed
// reset). True also when there was nothing to recover.
bool RecoverUB92PrepareRun(bool ask, PrepareRecoveryHost& host);
bool Recover1500PrepareRun(bool ask, PrepareRecoveryHost& host);

// What one recovery works with; the program's own in the calls above.
struct PrepareRecoveryServices {
  platform::UserInteraction& interaction;
  PrepareRecoveryHost& host;
  std::function<int(bool warnWhenBypassed)> acquireExclusiveSystemAccess;
  std::function<void()> releaseExclusiveSystemAccess;
};

bool RecoverPrepareRun(core::Core& core, const run::PrepareFamily& family, bool ask,
                       PrepareRecoveryServices& services);

}  // namespace prepare
