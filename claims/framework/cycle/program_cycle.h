// The edit cycle of a claim kind in the running program: core(), the current
// interaction, the program's record-set context, the shared header table and
// the kind's claim list slot. The claim form registers how it is made.
#pragma once

#include <functional>
#include <memory>

#include "claims/framework/cycle/edit_cycle.h"

namespace claims::framework {

using ClaimFormFactory = std::function<std::unique_ptr<ClaimHostForm>()>;

ClaimCycleEnvironment ProgramCycleEnvironment(const ClaimKindDescription& kind,
                                              std::function<const ClaimFormFactory&()> factory);

}  // namespace claims::framework
