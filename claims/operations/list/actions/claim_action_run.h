// The frame every changing claim list action shares: the confirmation, the
// claim read again, tested and changed under its record lock, the checked
// claims in claim-number order with the progress line, and the closing
// warnings. The window keeps its busy flag and does the refresh this returns.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "claims/operations/list/actions/claim_action_rules.h"
#include "claims/operations/list/actions/claim_action_tables.h"
#include "platform/engine/include/engine4.h"

namespace core {
class Core;
}
namespace dbaccess {
class TCBTable;
}

namespace core::recordsets {
struct RecordSetContext;
struct TClaimBatchInfo;
}

namespace claims::operations::list {

// The record-set routines a purge calls: the claim type's own by default.
struct ClaimPurgeRoutines {
    bool (*deleteClaim)(const core::recordsets::RecordSetContext&, long number, DATA4 callerTable,
                        bool checkExists) = nullptr;
    bool (*batchDelete)(const core::recordsets::RecordSetContext&, long number, DATA4 callerTable,
                        core::recordsets::TClaimBatchInfo& batch) = nullptr;
};

// What the frame asks of the window.
class ClaimActionPrompts {
public:
    virtual ~ClaimActionPrompts() = default;
    virtual bool Confirm(const std::string& text) = 0;  // OK / Cancel
    virtual void Warning(const std::string& text) = 0;
    virtual void Information(const std::string& text) = 0;
    // The progress line: position 1..count after each checked claim, 0 to
    // clear it. False stops the run.
    virtual bool Progress(int position, int count) = 0;
    virtual void SuspendDisplay(bool suspended) = 0;
};

// One menu command each; the claim decides the direction.
enum class ClaimActionKind {
    DeleteOrUndelete,
    HoldOrRelease,
    FreezeOrUnfreeze,
    Reactivate,
    SubmitElectronically,
    SubmitOnPaper,
};

enum class ClaimListRefresh {
    None,     // nothing ran
    InPlace,  // in place when the claim still passes the filter, else re-query keeping position
    Requery,  // re-query keeping position, check marks cleared
};

struct CheckedClaim {
    long number = 0;
    ClaimRowState state;  // as stored with the check mark
};

struct ClaimActionResult {
    bool confirmed = false;
    int changed = 0;
    bool skipped = false;
    bool stopped = false;
    ClaimListRefresh refresh = ClaimListRefresh::None;
};

inline constexpr const char* kSingleClaimNotEligible = "The selected claim is no longer eligible for this operation.";
inline constexpr const char* kResponsesLockedElsewhere =
    "The selected claim could not be reactivated. One or more of its claim responses is locked by another user. "
    "Please try again later.";
inline constexpr const char* kSomeClaimsNotProcessed =
    "One or more of the selected claims could not be processed. These claims may be locked by another user or may "
    "no longer be eligible for this operation.";

class ClaimActionRun {
public:
    // header: the list's header table (the archive's in archive view, where
    // a purge runs with the claim tables switched to the archive).
    ClaimActionRun(const core::Core& core, const ClaimActionRules& rules, ClaimActionPrompts& prompts,
                   ClaimPurgeRoutines purge = {}, std::optional<ClaimHeaderTable> header = {},
                   ClaimTableSwitchCalls tableSwitch = {});

    // The list's current row: row is what the list shows of it.
    ClaimActionResult Selected(ClaimActionKind kind, long claim, const ClaimRowState& row);
    // Every checked claim, in claim-number order; the first decides the direction.
    ClaimActionResult Checked(ClaimActionKind kind, const std::vector<CheckedClaim>& checked);

    // Purge removes the claim with every child row: the selected claim alone,
    // or the checked claims in one batch that flushes every 25 entries.
    ClaimActionResult PurgeSelected(long claim, const ClaimRowState& row);
    ClaimActionResult PurgeChecked(const std::vector<CheckedClaim>& checked);

    // The confirmation text of an action in the direction the state decides.
    std::string ConfirmationText(ClaimActionKind kind, const ClaimRowState& decider, bool checked) const;

    // Finishes reactivations a killed run left half done (at the list's opening).
    static void CompleteInterruptedReactivations(const core::Core& core, bool professional);

private:
    enum class Step { Delete, Undelete, Hold, Release, Freeze, Unfreeze, Reactivate, Electronic, Paper };
    Step stepFor(ClaimActionKind kind, const ClaimRowState& decider) const;
    bool passes(Step step, const ClaimRowState& fresh) const;
    enum class Outcome { Changed, Ineligible, NotLocked, ResponsesLocked };
    // Seek, test, lock, test the locked record again, write, unlock.
    Outcome changeOne(dbaccess::TCBTable& table, Step step, long claim, bool quiet);
    Outcome reactivate(dbaccess::TCBTable& header, long claim);

    const core::Core& core_;
    const ClaimActionRules& rules_;
    ClaimActionPrompts& prompts_;
    ClaimPurgeRoutines purge_;
    ClaimHeaderTable header_;
    ClaimTableSwitchCalls switch_;
};

}  // namespace claims::operations::list
