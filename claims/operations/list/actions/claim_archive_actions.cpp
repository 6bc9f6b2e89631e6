/*
 * Moves claims between the current claims tables and the open archive, in the direction given by
 * the archive view, once the user has confirmed. Each path opens the list's header table on its
 * claim tag, finds, tests and locks the claim there, and hands the move to routines picked by
 * claim type. Archiving checked claims runs as one batch that must be prepared first and closed
 * last, whereas unarchiving draws a new number and moves claim by claim. The header table stays
 * open throughout, because the routines work through its handles.
 */
#include "claims/operations/list/actions/claim_archive_actions.h"

#include <functional>

#include "core/archive/claim_archive.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/record_lock.h"
#include "dbaccess/cb_table.h"

namespace claims::operations::list {

namespace {

// Both limits count list entries. 2500 is a multiple of 25, so a reopening comes right after a
// flush on the same entry.
constexpr int kFlushEvery = 25;
constexpr int kReopenEvery = 2500;

// Both claim types share these signatures, so the four paths below are written once and differ
// only in the set they fetch.
struct ArchiveRoutines {
    bool (*single)(const core::recordsets::RecordSetContext&, long, const std::string&, DATA4);
    bool (*batch)(const core::recordsets::RecordSetContext&, long, const std::string&, DATA4,
                  core::recordsets::TClaimBatchInfo&);
    // The callers pass the new number first and the archived claim's number second; swapping the
    // two would still compile.
    bool (*unarchive)(const core::recordsets::RecordSetContext&, long, long, const std::string&, DATA4, long*);
};

ArchiveRoutines routinesFor(bool professional) {
    if (professional)
        return {&core::archive::ArchiveClaim1500, &core::archive::BatchArchiveClaims1500,
                &core::archive::UnarchiveClaim1500};
    return {&core::archive::ArchiveClaimUB92, &core::archive::BatchArchiveClaimsUB92,
            &core::archive::UnarchiveClaimUB92};
}

}  // namespace

ClaimArchiveActions::ClaimArchiveActions(const core::Core& core, const ClaimActionRules& rules,
                                         ClaimActionPrompts& prompts, ClaimArchiveTarget target)
    : core_(core), rules_(rules), prompts_(prompts), target_(std::move(target)) {}

std::string ClaimArchiveActions::ConfirmationText(bool checked) const {
    const std::string object = checked ? " all checked claims" : " the selected claim";
    if (rules_.Context().archiveView)
        return "Unarchiving claims will move them from the currently opened claim archive to the current claims "
               "database. Ready to unarchive" +
               object + "?";
    return "Archiving claims will move them from the current claims database to the currently opened claim "
           "archive. Ready to archive" +
           object + "?";
}

ClaimActionResult ClaimArchiveActions::Selected(long claim) {
    // A refusal returns a default result before any table is opened.
    if (!prompts_.Confirm(ConfirmationText(false))) return {};
    return rules_.Context().archiveView ? unarchiveSelected(claim) : archiveSelected(claim);
}

ClaimActionResult ClaimArchiveActions::Checked(const std::vector<CheckedClaim>& checked) {
    // An empty selection returns before the question is asked.
    if (checked.empty() || !prompts_.Confirm(ConfirmationText(true))) return {};
    return rules_.Context().archiveView ? unarchiveChecked(checked) : archiveChecked(checked);
}

// The A and B endings tell the selected claim's request from the checked claims' requests where
// the caller text is logged.
long ClaimArchiveActions::nextClaimNumber(const dbaccess::TCBTable& header, bool checked) {
    return NextClaimNumber(core_, rules_.Context().professional, header,
                           checked ? "TfrmClaimList.ArchiveSelectedClaim1Click B"
                                   : "TfrmClaimList.ArchiveSelectedClaim1Click A",
                           "Unable to generate a unique claim number.");
}

ClaimActionResult ClaimArchiveActions::archiveSelected(long claim) {
    ClaimActionResult result{true, 0, false, false, ClaimListRefresh::Requery};
    dbaccess::TCBTable t;
    OpenClaimTable(t, target_.header.database, target_.header.alias, "C_CLAIM");
    RunOnSelectedClaim(
        prompts_, t, claim, [&](const ClaimRowState& r) { return rules_.MayArchive(r); },
        [&] {
            const bool moved = routinesFor(rules_.Context().professional)
                                   .single(RecordSetContextOf(core_, t), claim, target_.folder, t.DataHandle());
            archiveChanged_ = true;  // a half-done move still leaves rows in the archive
            if (!moved) core::LogAndShowDatabaseError("Unable to archive the selected claim.");
            return moved;
        },
        result);
    t.Close();
    return result;
}

ClaimActionResult ClaimArchiveActions::archiveChecked(const std::vector<CheckedClaim>& checked) {
    ClaimActionResult result{true, 0, false, false, ClaimListRefresh::Requery};
    dbaccess::TCBTable t;
    OpenClaimTable(t, target_.header.database, target_.header.alias, "C_CLAIM");
    const auto routines = routinesFor(rules_.Context().professional);
    // Built once from t's engine handle and used by every step, so t has to stay open until the
    // run is over.
    const auto ctx = RecordSetContextOf(core_, t);
    core::recordsets::TClaimBatchInfo batch;
    // The step code travels in the shared batch record: 0 opens and prepares, 1 moves one claim, 2
    // flushes, 3 closes. Steps that concern no single claim pass number 0.
    const auto step = [&](std::uint8_t s, long number) {
        batch.Step = s;
        return routines.batch(ctx, number, target_.folder, t.DataHandle(), batch);
    };
    // Nothing has moved yet at this point, so a failure closes the header table and asks for no
    // refresh.
    if (!step(0, 0)) {
        core::LogAndShowDatabaseError("Unable to open and prepare claim tables for archive operation.");
        t.Close();
        result.refresh = ClaimListRefresh::None;
        return result;
    }
    // Tells the closing callback whether a batch is open; it turns false only when a reopening
    // fails, and step 3 is then left out.
    bool open = true;
    RunOverCheckedClaims(
        prompts_, checked, result,
        [&](std::size_t index, long claim) {
            ClaimVisit visit = ClaimVisit::Skipped;
            // The lock comes last, so a missing or ineligible claim is never locked. It is not
            // released after each claim but at a reopening or in the closing callback.
            if (t.Seek(std::to_string(claim)) && rules_.MayArchive(ClaimStateOf(t)) && core::LockTableRecord(t, "")) {
                const bool moved = step(1, claim);
                archiveChanged_ = true;
                if (!moved) {
                    core::LogAndShowDatabaseError("Unable to archive one of the selected claims.");
                    // Leaves without a flush; the closing callback still runs step 3 and unlocks.
                    return ClaimVisit::Stop;
                }
                visit = ClaimVisit::Changed;
            }
            const std::size_t entries = index + 1;  // skipped entries count
            // Index 24 is entry 25 and gets the first flush. Index 2499 is entry 2500: it is
            // flushed, then the batch is closed, the locks are released and the batch is prepared
            // again.
            if (entries % kFlushEvery == 0) step(2, 0);
            if (entries % kReopenEvery == 0) {
                // Closing gives the tables' buffers and the header's locks
                // back on long runs.
                step(3, 0);
                t.Unlock();
                open = step(0, 0);
                if (!open) return ClaimVisit::Stop;
            }
            return visit;
        },
        [&] {
            // RunOverCheckedClaims calls this on every way out, so the batch is closed while t is
            // still open.
            if (open) step(3, 0);
            t.Unlock();
        });
    t.Close();
    return result;
}

ClaimActionResult ClaimArchiveActions::unarchiveSelected(long claim) {
    ClaimActionResult result{true, 0, false, false, ClaimListRefresh::Requery};
    dbaccess::TCBTable t;
    OpenClaimTable(t, target_.header.database, target_.header.alias, "C_CLAIM");
    RunOnSelectedClaim(
        prompts_, t, claim, [&](const ClaimRowState& r) { return rules_.MayUnarchive(r); },
        [&] {
            // Drawn only after the claim has passed the test and been locked, so an ineligible
            // claim uses up no number.
            const long number = nextClaimNumber(t, false);
            // The number request has already shown its message, so this returns without a second
            // one.
            if (number == -1) return false;
            if (routinesFor(rules_.Context().professional)
                    .unarchive(RecordSetContextOf(core_, t), number, claim, target_.folder, t.DataHandle(), nullptr))
                return true;
            core::LogAndShowDatabaseError("Unable to unarchive the selected claim.");
            return false;
        },
        result);
    t.Close();
    return result;
}

ClaimActionResult ClaimArchiveActions::unarchiveChecked(const std::vector<CheckedClaim>& checked) {
    ClaimActionResult result{true, 0, false, false, ClaimListRefresh::Requery};
    dbaccess::TCBTable t;
    OpenClaimTable(t, target_.header.database, target_.header.alias, "C_CLAIM");
    const auto routines = routinesFor(rules_.Context().professional);
    RunOverCheckedClaims(prompts_, checked, result, [&](std::size_t, long claim) {
        // There is no batch here: each claim is locked, moved and unlocked within its own visit.
        if (!t.Seek(std::to_string(claim)) || !rules_.MayUnarchive(ClaimStateOf(t)) || !core::LockTableRecord(t, ""))
            return ClaimVisit::Skipped;
        const long number = nextClaimNumber(t, true);
        // The number is checked first, so the routine is never called with -1 as the new claim.
        const bool moved = number != -1 && routines.unarchive(RecordSetContextOf(core_, t), number, claim,
                                                              target_.folder, t.DataHandle(), nullptr);
        // Unlocking comes before both stops, so the record is not held while the error message is
        // on screen.
        t.Unlock();
        if (number == -1) return ClaimVisit::Stop;
        if (!moved) {
            core::LogAndShowDatabaseError("Unable to unarchive one of the selected claims.");
            return ClaimVisit::Stop;
        }
        return ClaimVisit::Changed;
    });
    t.Close();
    return result;
}

}  // namespace claims::operations::list
