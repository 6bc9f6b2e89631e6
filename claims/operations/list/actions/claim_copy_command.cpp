/*
 * Copies claims inside the current claims tables, which is why it opens the live header table and
 * not the one the list shows. Both commands confirm, then seek, test and lock the source, draw a
 * new number and pass source and target to the duplicate routine. A selected copy is reported only
 * when showCopy accepts it; checked copies are made without being shown, and the first is reported
 * for the requery.
 */
#include "claims/operations/list/actions/claim_copy_command.h"

#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/record_lock.h"
#include "core/recordsets/claim_record_sets.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"

namespace claims::operations::list {

ClaimCopyCommand::ClaimCopyCommand(const core::Core& core, const ClaimActionRules& rules,
                                   ClaimActionPrompts& prompts, ClaimCopyRoutines routines)
    : core_(core), rules_(rules), prompts_(prompts), routines_(std::move(routines)) {
    // A routine given by the caller is kept. The default is picked once, from the claim type in
    // the context at construction.
    if (routines_.duplicate == nullptr)
        routines_.duplicate = rules_.Context().professional ? &core::recordsets::DuplicateClaim1500
                                                            : &core::recordsets::DuplicateClaimUB92;
}

ClaimCopyResult ClaimCopyCommand::CopySelected(long claim) {
    ClaimCopyResult result;
    if (!prompts_.Confirm("Ready to copy the selected claim?")) return result;
    result.action.confirmed = true;
    const bool professional = rules_.Context().professional;
    const ClaimHeaderTable live = ClaimHeaderTable::Live(professional);
    dbaccess::TCBTable t;
    OpenClaimTable(t, live.database, live.alias, "C_CLAIM");
    // Carries the outcome out of the work callback: 0 when the work never ran, -1 when it failed,
    // else the new claim's number.
    long copy = 0;
    RunOnSelectedClaim(
        prompts_, t, claim, [&](const ClaimRowState& r) { return rules_.MayCopy(r); },
        [&] {
            copy = NextClaimNumber(core_, professional, t, "TfrmClaimList.BtnCopyClick A",
                                   "Unable to generate a unique Claim Number.");
            if (copy == -1) return false;
            // Each claim type has its own setting, and it applies to the selected claim only;
            // CopyChecked always passes false here.
            const bool clear = professional ? core_.settings.Copy1500ClaimClearSubmissionFields
                                            : core_.settings.CopyUB92ClaimClearSubmissionFields;
            if (!routines_.duplicate(RecordSetContextOf(core_, t), claim, copy, true, clear, false, false)) {
                core::LogAndShowDatabaseError("Unable to copy the selected claim.");
                // The number was drawn but the copy failed, so it is reset to keep the form below
                // from opening on it.
                copy = -1;
                return false;
            }
            return true;
        },
        result.action);
    t.Close();  // the source lock is given up before the form opens the copy
    // Without showCopy, or when it returns false, result.copy stays 0 and no requery is requested.
    if (copy > 0 && routines_.showCopy && routines_.showCopy(copy)) {
        result.copy = copy;
        result.action.refresh = ClaimListRefresh::Requery;
    }
    return result;
}

ClaimCopyResult ClaimCopyCommand::CopyChecked(const std::vector<CheckedClaim>& checked) {
    ClaimCopyResult result;
    if (checked.empty() || !prompts_.Confirm("Ready to copy all checked claims?")) return result;
    result.action.confirmed = true;
    const bool professional = rules_.Context().professional;
    const ClaimHeaderTable live = ClaimHeaderTable::Live(professional);
    dbaccess::TCBTable t;
    OpenClaimTable(t, live.database, live.alias, "C_CLAIM");
    RunOverCheckedClaims(prompts_, checked, result.action, [&](std::size_t, long claim) {
        if (!t.Seek(std::to_string(claim)) || !rules_.MayCopy(ClaimStateOf(t)) || !core::LockTableRecord(t, ""))
            return ClaimVisit::Skipped;
        const long copy = NextClaimNumber(core_, professional, t, "TfrmClaimList.BtnCopyClick B",
                                          "Unable to generate a unique Claim Number.");
        // The first condition keeps the routine from running with -1 as its target.
        const bool copied = copy != -1 && routines_.duplicate(RecordSetContextOf(core_, t), claim, copy, true,
                                                              false, false, false);
        // Released before the outcome is examined, so stopping leaves no lock behind and the
        // message does not hold one.
        t.Unlock();
        // NextClaimNumber has already shown the failure, so only a failed duplicate gets a message
        // here.
        if (copy == -1) return ClaimVisit::Stop;
        if (!copied) {
            core::LogAndShowDatabaseError("Unable to copy the selected claim.");
            return ClaimVisit::Stop;
        }
        // Keeps the first copy only: if the run makes claims 501, 502 and 503, the requery looks
        // for 501.
        if (result.copy == 0) result.copy = copy;
        return ClaimVisit::Changed;
    });
    t.Close();
    result.action.refresh = ClaimListRefresh::Requery;  // on the first copy, or in place without one
    return result;
}

}  // namespace claims::operations::list
