/*
 * Fills, checks and clears the in-memory queue of claims whose status is to be requested, and lets
 * a claim's status history be shown and written back. Queueing asks for confirmation, seeks each
 * claim by number, tests it against the rules and appends a text entry to the global list of the
 * claim type. The later check compares those entries with the text of the list's rows, so both
 * sides have to build them alike. The history takes its own path and keeps the header record
 * locked while the caller's window is open.
 */
#include "claims/operations/list/actions/claim_status_queue.h"

#include <algorithm>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/sharedtables/global_lists.h"
#include "dbaccess/cb_table.h"

namespace claims::operations::list {

namespace {

// One flag serves both claim types: once the notice has appeared for professional claims, none
// follows for institutional ones until ResetClaimStatusQueueNotice clears it.
bool g_noticeShown = false;

std::string object(bool checked) { return checked ? "all checked claims" : "the selected claim"; }

}  // namespace

bool ClaimStatusQueueNoticeShown() { return g_noticeShown; }
void ResetClaimStatusQueueNotice() { g_noticeShown = false; }

// Claim 1234 with a blank date image gives "1234|", because Trim removes the blanks. Entries are
// compared as whole strings, so the same claim with another processing date is a different entry.
std::string ClaimStatusQueueEntry(long claim, const std::string& processingDateImage) {
    return std::to_string(claim) + "|" + common::Trim(processingDateImage);
}

std::vector<std::string>& ClaimStatusRequestQueue(bool professional) {
    auto& lists = core::globalLists();
    return professional ? lists.P1500ClaimStatusRequestQueue : lists.UB92ClaimStatusRequestQueue;
}

ClaimStatusQueueCommands::ClaimStatusQueueCommands(const ClaimActionRules& rules, ClaimActionPrompts& prompts,
                                                   ClaimHeaderTable header, ClaimTableSwitchCalls tableSwitch)
    : rules_(rules), prompts_(prompts), header_(std::move(header)), switch_(std::move(tableSwitch)) {}

// Seek gets the claim number, so t has to be open in C_CLAIM order. The rules are tested on the
// record just found, not on what the list row showed; false means not found or not eligible.
bool ClaimStatusQueueCommands::queue(dbaccess::TCBTable& t, long claim) {
    if (!t.Seek(std::to_string(claim)) || !rules_.MayRequestStatus(ClaimStateOf(t))) return false;
    auto& q = ClaimStatusRequestQueue(rules_.Context().professional);
    // The date's stored image: "YYYYMMDD", or blanks for no date.
    const std::string entry = ClaimStatusQueueEntry(claim, t.FieldAsStringRaw("C_PROCDATE"));
    // A claim already queued is not added twice but still counts as a success, so the callers
    // report it as changed rather than skipped.
    if (std::find(q.begin(), q.end(), entry) == q.end()) q.push_back(entry);
    return true;
}

void ClaimStatusQueueCommands::noticeOnce(bool checked) {
    const bool professional = rules_.Context().professional;
    // The flag stays unset while the queue is empty, so a first attempt that queues nothing does
    // not use up the notice.
    if (g_noticeShown || ClaimStatusRequestQueue(professional).empty()) return;
    g_noticeShown = true;
    prompts_.Information("You have successfully added " + object(checked) +
                         " to the status request queue. Additional claims may be queued as needed. When all desired "
                         "claims have been queued, proceed to the " +
                         std::string(professional ? "Professional" : "Institutional") +
                         " Claims Menu form's 'Maintain' menu to prepare the claim status request file.");
}

ClaimActionResult ClaimStatusQueueCommands::QueueSelected(long claim) {
    ClaimActionResult result;
    if (!prompts_.Confirm("Ready to add " + object(false) + " to the status request queue?")) return result;
    result.confirmed = true;
    // Set before the claim is looked up, so a confirmed request re-queries the list even when the
    // claim turns out not to be eligible.
    result.refresh = ClaimListRefresh::Requery;
    dbaccess::TCBTable t;
    OpenClaimTable(t, header_.database, header_.alias, "C_CLAIM");
    if (queue(t, claim)) {
        result.changed = 1;
    } else {
        result.skipped = true;
        prompts_.Warning(kSingleClaimNotEligible);
    }
    // Closed before the notice, so the table is not held open while the message waits for the
    // user.
    t.Close();
    noticeOnce(false);
    return result;
}

ClaimActionResult ClaimStatusQueueCommands::QueueChecked(const std::vector<CheckedClaim>& checked) {
    ClaimActionResult result;
    // The empty test comes first, so with nothing checked the user is not asked at all.
    if (checked.empty() || !prompts_.Confirm("Ready to add " + object(true) + " to the status request queue?"))
        return result;
    result.confirmed = true;
    result.refresh = ClaimListRefresh::Requery;
    dbaccess::TCBTable t;
    OpenClaimTable(t, header_.database, header_.alias, "C_CLAIM");
    // One open table serves the whole run, with a new seek for each claim visited. An ineligible
    // claim is only marked as skipped; the single-claim warning is not used here.
    RunOverCheckedClaims(prompts_, checked, result, [&](std::size_t, long claim) {
        return queue(t, claim) ? ClaimVisit::Changed : ClaimVisit::Skipped;
    });
    t.Close();
    noticeOnce(true);
    return result;
}

bool ClaimStatusQueueCommands::Clear() {
    if (!prompts_.Confirm("Ready to clear the claim status request queue?")) return false;
    ClaimStatusRequestQueue(rules_.Context().professional).clear();
    return true;
}

ClaimActionResult ClaimStatusQueueCommands::ShowStatusHistory(
    long claim, const std::function<bool(responses::TClaimStatusHistoryInfo&)>& show) {
    ClaimActionResult result;
    result.confirmed = true;
    const bool professional = rules_.Context().professional;
    dbaccess::TCBTable t;
    OpenClaimTable(t, header_.database, header_.alias, "C_CLAIM");
    const ClaimTableSwitchScope archive(switch_, rules_.Context().archiveView);
    if (!archive.ok()) return result;
    // A claim that is missing or still at location "CL" has its history refused. The re-query then
    // brings the list back in line with the table.
    if (!t.Seek(std::to_string(claim)) || common::TrimView(t.FieldAsString("LOCATION")) == "CL") {
        prompts_.Warning(kSingleClaimNotEligible);
        result.skipped = true;
        result.refresh = ClaimListRefresh::Requery;
        t.Close();
        return result;
    }
    // The lock is taken before the fields are read and kept until after the write-back, so what
    // the window shows is the record that gets updated.
    if (!core::LockTableRecord(t, "Claim")) {
        result.skipped = true;
        t.Close();
        return result;
    }
    responses::TClaimStatusHistoryInfo info;
    info.claimNumber = t.FieldAsInteger("CLAIM");
    info.traceNumber = t.FieldAsString("C_TRACENO");
    // This only tells the window how to behave; whether anything is written below depends on what
    // show returns.
    info.readOnly = rules_.Context().archiveView || !rules_.Context().modifyRight;
    info.lob = t.FieldAsString("C_LOB");
    info.typeOfBill = professional ? "" : t.FieldAsString("C_TOB");
    info.payerId = t.FieldAsString("C_PAYER_I");
    info.billingProvider = t.FieldAsString("C_BILLPROV");
    // The provider number comes from a different column for each claim type, as does the insured's
    // ID below; the type of bill is filled for institutional claims only.
    info.providerSequence = t.FieldAsInteger(professional ? "C_BILLSEQ" : "C_PROVID");
    info.serviceFrom = t.FieldAsDate("C_SERVFROM");
    info.serviceThru = t.FieldAsDate("C_SERVTHRU");
    info.totalCharges = t.FieldAsFloat("C_TOTCHGS");
    info.patientLastName = t.FieldAsString("C_PATLNAME");
    info.patientFirstName = t.FieldAsString("C_PATFNAME");
    info.patientMiddleInitial = t.FieldAsString("C_PATINIT");
    info.patientControlNumber = t.FieldAsString("C_PCN");
    info.patientBirthDate = t.FieldAsDate("C_PATDOB");
    info.patientSex = t.FieldAsString("C_PATSEX");
    info.certificateOrInsuredId = t.FieldAsString(professional ? "C_INSID" : "C_CERT");
    // True means write back. A blank indicator clears the indicator and its date together, so no
    // date is left behind without an indicator.
    if (show(info)) {
        if (!common::TrimView(info.statusRequestIndicator).empty()) {
            t.ReplaceString("C_STREQIND", info.statusRequestIndicator);
            t.ReplaceDate("C_STREQDT", info.statusRequestDate);
        } else {
            t.ReplaceString("C_STREQIND", " ");
            t.ReplaceBlank("C_STREQDT");
        }
        result.changed = 1;
    }
    t.Unlock();
    t.Close();
    // Set whether or not the window changed anything, unlike the lock failure above, which leaves
    // refresh at its default.
    result.refresh = ClaimListRefresh::InPlace;
    return result;
}

// With a queue of 3 and matches at rows 0 and 3, found holds 2 entries. If the list shows
// everything, rows 0 and 3 are returned with replaceQueue set; if not, both vectors come back
// empty with a warning.
QueuedClaimsCheck CheckQueuedClaims(const std::vector<std::string>& queue, const std::vector<std::string>& rows,
                                    bool listShowsEverything) {
    std::vector<std::size_t> checkedRows;
    std::vector<std::string> found;
    // The walk stops as soon as as many rows have matched as there are entries in the queue.
    for (std::size_t i = 0; i < rows.size() && found.size() < queue.size(); ++i) {
        if (std::find(queue.begin(), queue.end(), rows[i]) == queue.end()) continue;
        checkedRows.push_back(i);
        found.push_back(rows[i]);
    }
    QueuedClaimsCheck check = ConcludeQueuedClaimsCheck(queue, std::move(found), listShowsEverything);
    // The rows are withheld only when the list was too narrow to judge; then nothing is to be
    // checked and the queue stays as it is.
    if (check.warning.empty() || check.replaceQueue) check.checkedRows = std::move(checkedRows);
    return check;
}

QueuedClaimsCheck ConcludeQueuedClaimsCheck(const std::vector<std::string>& queue, std::vector<std::string> found,
                                            bool listShowsEverything) {
    QueuedClaimsCheck check;
    check.found = std::move(found);
    if (queue.empty() || check.found.size() == queue.size()) return check;
    // A missing claim may merely be filtered out of a narrowed list, so found is emptied and the
    // queue is not to be replaced.
    if (!listShowsEverything) {
        check.warning =
            "At least one of the claims previously queued for status request cannot be located in the claim list. "
            "Please select the 'TR/PD -- transmitted + paid' claim location and clear all filters before "
            "performing this operation.";
        check.found.clear();
        return check;
    }
    // The list was complete, so entries without a row are taken as gone. With 3 queued and 2 found
    // the text reads "1 of the 3"; with none found, the replacement is an empty queue.
    check.replaceQueue = true;
    if (check.found.empty()) {
        check.warning =
            "All claims previously queued for status request either no longer exist or are no longer eligible. The "
            "status request queue will be cleared.";
    } else {
        check.warning = "It has been determined that " + std::to_string(queue.size() - check.found.size()) +
                        " of the " + std::to_string(queue.size()) +
                        " claims previously queued for status request no longer exist or are no longer eligible. "
                        "These unidentified claims will be removed from the request queue.";
    }
    return check;
}

}  // namespace claims::operations::list
