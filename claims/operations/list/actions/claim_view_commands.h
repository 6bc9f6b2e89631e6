// Opening claims from the list: view or update the selected claim in the
// claim form (in archive view over the archive's header), and a new claim.
#pragma once

#include <functional>

#include "claims/operations/list/actions/claim_action_run.h"
#include "claims/operations/list/actions/claim_action_tables.h"

namespace claims::operations::list {

// The claim form of the list's claim type.
struct ClaimFormCalls {
    std::function<bool(long claim, bool readOnly, bool useListTable, bool validateOnOpen)> showClaim;
    std::function<long()> enterClaim;  // the new claim's number when saved, else 0
};

struct ClaimViewResult {
    bool opened = false;
    long claimToFind = 0;  // re-query keeping position on it
    ClaimListRefresh refresh = ClaimListRefresh::None;
};

class ClaimViewCommands {
public:
    ClaimViewCommands(core::Core& core, const ClaimActionRules& rules, ClaimActionPrompts& prompts,
                      ClaimHeaderTable header, ClaimFormCalls form, ClaimTableSwitchCalls tableSwitch = {});

    // row: the list row; shiftHeld asks for validation on open.
    ClaimViewResult ViewOrUpdate(long claim, const ClaimRowState& row, bool shiftHeld);
    ClaimViewResult CreateNew();

private:
    void trace(const char* line) const;

    core::Core& core_;
    const ClaimActionRules& rules_;
    ClaimActionPrompts& prompts_;
    ClaimHeaderTable header_;
    ClaimFormCalls form_;
    ClaimTableSwitchCalls switch_;
};

}  // namespace claims::operations::list
