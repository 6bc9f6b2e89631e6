// The claim status request queue as the claim list fills, checks and clears
// it, and the status history of the selected claim with its write-back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "claims/operations/list/actions/claim_action_run.h"
#include "claims/operations/list/actions/claim_action_tables.h"
#include "responses/claim_status_history.h"

namespace claims::operations::list {

// "n|YYYYMMDD": the claim number and its processing date as stored.
std::string ClaimStatusQueueEntry(long claim, const std::string& processingDateImage);

// The queue of the claim type (shared by every list window of the run).
std::vector<std::string>& ClaimStatusRequestQueue(bool professional);

class ClaimStatusQueueCommands {
public:
    ClaimStatusQueueCommands(const ClaimActionRules& rules, ClaimActionPrompts& prompts, ClaimHeaderTable header,
                             ClaimTableSwitchCalls tableSwitch = {});

    ClaimActionResult QueueSelected(long claim);
    ClaimActionResult QueueChecked(const std::vector<CheckedClaim>& checked);
    // Confirmed: the queue of the claim type is emptied.
    bool Clear();

    // Fills the record from the header, locks it, shows the window, writes
    // back what it returned and unlocks. show is the window of the claim type.
    ClaimActionResult ShowStatusHistory(long claim,
                                        const std::function<bool(responses::TClaimStatusHistoryInfo&)>& show);

private:
    void noticeOnce(bool checked);
    bool queue(dbaccess::TCBTable& t, long claim);

    const ClaimActionRules& rules_;
    ClaimActionPrompts& prompts_;
    ClaimHeaderTable header_;
    ClaimTableSwitchCalls switch_;
};

// Once per run: the first time a queue is not empty after queueing.
bool ClaimStatusQueueNoticeShown();
void ResetClaimStatusQueueNotice();

// The check of the queued claims over the rows the list shows.
struct QueuedClaimsCheck {
    std::vector<std::size_t> checkedRows;  // rows whose entry is queued
    std::vector<std::string> found;        // their entries
    std::string warning;                   // empty when every queued claim was found
    bool replaceQueue = false;             // the queue becomes the found entries
};
// rows: the entry text of each row of the list in order. listShowsEverything:
// location "TR/PD", status and LOB "<< All >>" and no advanced filter.
QueuedClaimsCheck CheckQueuedClaims(const std::vector<std::string>& queue, const std::vector<std::string>& rows,
                                    bool listShowsEverything);
// The same once the list's walk has checked the rows it found: the warning
// and whether the queue becomes the found entries (checkedRows left empty).
QueuedClaimsCheck ConcludeQueuedClaimsCheck(const std::vector<std::string>& queue, std::vector<std::string> found,
                                            bool listShowsEverything);

}  // namespace claims::operations::list
