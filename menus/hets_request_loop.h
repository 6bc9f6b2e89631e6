// The reference hub's Medicare eligibility request loop: the request for the
// patient's PCN, its answer, and again with an empty PCN for as long as the
// answer asks for a correction. In test mode the loop starts at the answer.
#pragma once

#include <functional>
#include <string>

#include "eligibility/medicare_hets.h"

namespace claims::operations::menus {

using HetsEnter = std::function<bool(const std::string& pcn, eligibility::TMedicareHETSRequestInfo&)>;
using HetsShow = std::function<bool(eligibility::TMedicareHETSRequestInfo&)>;
void RunHetsRequestLoop(const std::string& pcn, const HetsEnter& enter, const HetsShow& show, bool testMode = false);

}  // namespace claims::operations::menus
