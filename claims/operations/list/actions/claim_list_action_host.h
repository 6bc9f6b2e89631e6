// What the claim list's actions need of the list window.
#pragma once

#include <string>
#include <vector>

#include "claims/operations/list/actions/claim_action_run.h"
#include "claims/operations/list/actions/claim_action_tables.h"

namespace claims::operations::list {

class ClaimListActionHost {
public:
    virtual ~ClaimListActionHost() = default;

    virtual bool IsProfessional() const = 0;
    virtual bool Busy() const = 0;
    virtual void SetBusy(bool busy) = 0;

    virtual bool ArchiveOpen() const = 0;
    virtual bool InArchiveView() const = 0;
    virtual std::string ArchiveFolder() const = 0;
    // ProcessClaimTable's table: the current claims', or the archive's header.
    virtual ClaimHeaderTable HeaderTable() const = 0;
    virtual ClaimTableSwitchCalls TableSwitch() = 0;
    virtual void MarkArchiveChanged() = 0;

    // The list's current row; false when there is no valid row.
    virtual bool CurrentRow(long& claim, ClaimRowState& state) = 0;
    // The check marks in claim-number order, with their stored values.
    virtual std::vector<CheckedClaim> CheckedClaimsInOrder() const = 0;

    // The refreshes: the current row still holds the claim and passes the
    // filter; the check marks cleared; the visible rows read again; the query
    // run again keeping the position (on claimToFind when given).
    virtual bool ClaimStillPassesFilter(long claim) = 0;
    // The claim, read from its table, passes the list's filter.
    virtual bool ClaimPassesFilter(long claim) = 0;
    virtual void ClearCheckedClaims() = 0;
    virtual void RereadRows() = 0;
    virtual void RequeryKeepingPosition(long claimToFind, bool clearChecks) = 0;

    // The progress line's labels, the checked-count label, display updates.
    virtual void SetProgressLabels(const std::string& first, const std::string& second, const std::string& third) = 0;
    virtual void ShowCheckedCount(bool shown) = 0;
    virtual void SuspendDisplay(bool suspended) = 0;

    virtual void UpdateClaimListActions() = 0;
    virtual void FocusGrid() = 0;
};

}  // namespace claims::operations::list
