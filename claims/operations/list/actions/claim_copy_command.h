// Copying claims from the list: the selected claim opened in the claim form
// (a Cancel there removes the copy), or every checked claim copied at once.
#pragma once

#include <functional>
#include <vector>

#include "claims/operations/list/actions/claim_action_run.h"
#include "claims/operations/list/actions/claim_action_tables.h"

namespace claims::operations::list {

struct ClaimCopyRoutines {
    bool (*duplicate)(const core::recordsets::RecordSetContext&, long source, long target, bool resetHeader,
                      bool clearSubmissionFields, bool copyPayments, bool copyResponses) = nullptr;
    // The claim form of the claim type over the copy, purged on Cancel;
    // false when the form was cancelled.
    std::function<bool(long copy)> showCopy;
};

struct ClaimCopyResult {
    ClaimActionResult action;
    long copy = 0;  // the claim to find in the re-query; 0: the list is not re-queried
};

class ClaimCopyCommand {
public:
    ClaimCopyCommand(const core::Core& core, const ClaimActionRules& rules, ClaimActionPrompts& prompts,
                     ClaimCopyRoutines routines);

    ClaimCopyResult CopySelected(long claim);
    ClaimCopyResult CopyChecked(const std::vector<CheckedClaim>& checked);

private:
    const core::Core& core_;
    const ClaimActionRules& rules_;
    ClaimActionPrompts& prompts_;
    ClaimCopyRoutines routines_;
};

}  // namespace claims::operations::list
