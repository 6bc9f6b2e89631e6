// Archiving claims from the list into the open claim archive, and moving
// archived claims back under new numbers while the list shows the archive.
#pragma once

#include <string>
#include <vector>

#include "claims/operations/list/actions/claim_action_run.h"
#include "claims/operations/list/actions/claim_action_tables.h"

namespace claims::operations::list {

struct ClaimArchiveTarget {
    std::string folder;            // the open archive's folder
    ClaimHeaderTable header;       // the list's header table: live, or the archive's in archive view
};

class ClaimArchiveActions {
public:
    ClaimArchiveActions(const core::Core& core, const ClaimActionRules& rules, ClaimActionPrompts& prompts,
                        ClaimArchiveTarget target);

    // In archive view these unarchive, else they archive.
    ClaimActionResult Selected(long claim);
    ClaimActionResult Checked(const std::vector<CheckedClaim>& checked);

    // True once a move into the archive was tried (the close asks to pack).
    bool ArchiveChanged() const { return archiveChanged_; }

    std::string ConfirmationText(bool checked) const;

private:
    ClaimActionResult archiveSelected(long claim);
    ClaimActionResult archiveChecked(const std::vector<CheckedClaim>& checked);
    ClaimActionResult unarchiveSelected(long claim);
    ClaimActionResult unarchiveChecked(const std::vector<CheckedClaim>& checked);
    // A new live claim number, or -1 after its message.
    long nextClaimNumber(const dbaccess::TCBTable& header, bool checked);

    const core::Core& core_;
    const ClaimActionRules& rules_;
    ClaimActionPrompts& prompts_;
    ClaimArchiveTarget target_;
    bool archiveChanged_ = false;
};

}  // namespace claims::operations::list
