/*
 * Shared steps for the claim list actions: opening a table on a tag, reading the fields the rules
 * test, drawing a new claim number, and running work on one claim or over a checked set. Callers
 * pass the eligibility test and the work as callbacks, and the runners record what happened in the
 * caller's result. The single-claim runner seeks, tests, locks and unlocks itself, while the loop
 * over checked claims leaves all of that to its visit callback.
 */
#include "claims/operations/list/actions/claim_action_tables.h"

#include "claims/operations/list/actions/claim_action_run.h"
#include "common/system_counters.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/record_lock.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"

namespace claims::operations::list {

ClaimHeaderTable ClaimHeaderTable::Live(bool professional) {
    return ClaimHeaderTable{core::kMainDataBaseName, professional ? "BSCLAIM" : "BCCLAIM"};
}

const char* ClaimResponseAlias(bool professional) { return professional ? "BSRSPNS" : "BCRSPNS"; }

ClaimTableSwitchScope::ClaimTableSwitchScope(const ClaimTableSwitchCalls& calls, bool archiveView)
    : calls_(calls) {
    if (!archiveView) return;
    // A missing toArchive counts as a failed switch: ok() turns false and the destructor switches
    // nothing back. Outside archive view ok() keeps its initial true.
    switched_ = calls_.toArchive && calls_.toArchive();
    ok_ = switched_;
}

ClaimTableSwitchScope::~ClaimTableSwitchScope() {
    if (switched_ && calls_.back) calls_.back();
}

void OpenClaimTable(dbaccess::TCBTable& t, const std::string& database, const std::string& alias, const char* tag) {
    t.DataBaseName = database;
    t.SetFileAlias(alias);
    t.Open();
    // The tag sets the order, so it comes before GoTop; the callers' later Seek by claim number
    // depends on it too.
    t.SetTag(tag);
    t.GoTop();
}

ClaimRowState ClaimStateOf(dbaccess::TCBTable& t) {
    return ClaimRowState{t.FieldAsString("LOCATION"), t.FieldAsString("STATUS"), t.FieldAsString("STATUS2"),
                         t.FieldAsString("C_LOB")};
}

core::recordsets::RecordSetContext RecordSetContextOf(const core::Core& core, const dbaccess::TCBTable& header) {
    return core::recordsets::RecordSetContext{header.EngineHandle(), core.folders.DataDir, core.SessionUserID, &core};
}

long NextClaimNumber(const core::Core& core, bool professional, const dbaccess::TCBTable& header,
                     const std::string& debugCaller, const std::string& failureText) {
    const int counter = professional ? common::idBSClaim : common::idBCClaim;
    // Only institutional claims in debug mode take the logged request; otherwise debugCaller goes
    // unused.
    const int number = !professional && core.settings.EnableDatabaseDebugMode
                           ? core::GetNextIDLogged(core, header.EngineHandle(), core.folders.DataDir, counter,
                                                   debugCaller)
                           : common::GetNextID(header.EngineHandle(), core.folders.DataDir, counter);
    if (number == -1) core::LogAndShowDatabaseError(failureText);
    return number;
}

SelectedClaimOutcome RunOnSelectedClaim(ClaimActionPrompts& prompts, dbaccess::TCBTable& t, long claim,
                        const std::function<bool(const ClaimRowState&)>& test, const std::function<bool()>& work,
                        ClaimActionResult& result) {
    // The test reads the record Seek landed on, so a claim that is not found must end the
    // condition first.
    if (!t.Seek(std::to_string(claim)) || !test(ClaimStateOf(t))) {
        result.skipped = true;
        prompts.Warning(kSingleClaimNotEligible);
        return SelectedClaimOutcome::Ineligible;
    }
    if (!core::LockTableRecord(t, "Claim")) {  // its own message
        result.skipped = true;
        return SelectedClaimOutcome::NotLocked;
    }
    // Worked means that the work ran, not that it succeeded; a false return only leaves changed as
    // it was.
    if (work()) result.changed = 1;
    t.Unlock();
    return SelectedClaimOutcome::Worked;
}

void RunOverCheckedClaims(ClaimActionPrompts& prompts, const std::vector<CheckedClaim>& checked,
                          ClaimActionResult& result, const std::function<ClaimVisit(std::size_t, long)>& visit,
                          const std::function<void()>& close) {
    const int count = static_cast<int>(checked.size());
    struct Ending {
        ClaimActionPrompts& prompts;
        const std::function<void()>& close;
        int count;
        // As a destructor this also runs on a break or an exception in visit, so the display
        // cannot stay suspended.
        ~Ending() {
            if (close) close();
            prompts.Progress(0, count);
            prompts.SuspendDisplay(false);
        }
    };
    {
        prompts.SuspendDisplay(true);
        Ending ending{prompts, close, count};
        for (std::size_t i = 0; i < checked.size(); ++i) {
            const ClaimVisit v = visit(i, checked[i].number);
            // A stop leaves before the counting. Visits of Changed, Skipped, Stop end with changed
            // at 1 and skipped true, and stopped is left for the user's own request.
            if (v == ClaimVisit::Stop) break;
            if (v == ClaimVisit::Changed) {
                ++result.changed;
            } else {
                result.skipped = true;
            }
            if (!prompts.Progress(static_cast<int>(i) + 1, count)) {
                result.stopped = true;
                break;
            }
        }
    }
    // The block above has ended, so the display is already resumed when this warning appears.
    if (result.skipped) prompts.Warning(kSomeClaimsNotProcessed);
}

}  // namespace claims::operations::list
