/*
 * Carries out the claim list actions on the header table, for the selected claim or for all
 * checked claims. A run picks one step from a deciding claim, asks for confirmation, opens the
 * table and then tests each claim again on the values in the table, since the list may be out of
 * date. Ordinary changes write a few header fields under a record lock. Reactivation also deletes
 * the claim's responses and keeps a journal, so that a run cut short can be completed later.
 * Purging goes through separate delete routines, one for a single claim and one that works in
 * batch steps.
 */
#include "claims/operations/list/actions/claim_action_run.h"

#include "claims/operations/list/actions/claim_action_tables.h"

#include <filesystem>
#include <functional>
#include <string_view>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/error_reporting.h"
#include "core/recordsets/claim_record_sets.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"

namespace claims::operations::list {

namespace {

// This name becomes part of the journal's file name and is also used to search for leftover
// journals, so both uses must stay the same.
constexpr std::string_view kReactivateJournal = "REACTIVATE";

// Both the reactivation and its later completion build the journal here. The same folder, alias,
// name and claim number are what let the second find what the first wrote.
core::recordsets::RecordSetJournal reactivationJournal(const core::Core& core, bool professional, long claim) {
    core::recordsets::RecordSetContext ctx;
    ctx.dataDir = core.folders.DataDir;
    return core::recordsets::RecordSetJournal(ctx, ClaimHeaderTable::Live(professional).alias, kReactivateJournal,
                                              claim);
}

// The six submission fields cleared and the claim put back in the editable
// list. Writing them again is harmless, so a journalled run can repeat it.
void writeReactivatedHeader(dbaccess::TCBTable& t, bool preserveStatus) {
    t.ReplaceString("LOCATION", "CL");
    // With preserveStatus a claim at "CLN" stays "CLN"; without it the claim becomes "UNP".
    if (!preserveStatus) t.ReplaceString("STATUS", "UNP");
    t.ReplaceString("C_TRACENO", "");
    t.ReplaceString("C_STREQIND", "");
    t.ReplaceBlank("C_STREQDT");
    t.ReplaceBlank("C_PROCDATE");
    t.ReplaceString("C_SERIAL", "");
    t.ReplaceInteger("C_BATCH", 0);
}

// The transmission a reactivation undoes. A claim found at "TR" with other
// values has been processed and transmitted again since.
std::string transmissionOf(dbaccess::TCBTable& t) {
    // The separator keeps empty fields in place: serial 12, batch 3 and two blank fields give
    // "12|3|||". All four fields are cleared by writeReactivatedHeader, so this must be read
    // before the header is written.
    std::string text;
    for (const char* field : {"C_SERIAL", "C_BATCH", "C_PROCDATE", "C_TRACENO"})
        text += common::Trim(t.FieldAsString(field)) + "|";
    return text;
}

// Ends with a blank because the question for one claim or for all checked claims is appended
// directly.
constexpr const char* kPurgeLead = "Purged claims cannot be recovered using the 'Undelete' option. ";
constexpr int kPurgeFlushEvery = 25;


}  // namespace

ClaimActionRun::ClaimActionRun(const core::Core& core, const ClaimActionRules& rules, ClaimActionPrompts& prompts,
                               ClaimPurgeRoutines purge, std::optional<ClaimHeaderTable> header,
                               ClaimTableSwitchCalls tableSwitch)
    : core_(core),
      rules_(rules),
      prompts_(prompts),
      purge_(purge),
      header_(header ? *header : ClaimHeaderTable::Live(rules.Context().professional)),
      switch_(std::move(tableSwitch)) {
    const bool professional = rules_.Context().professional;
    // A routine passed in by the caller is kept; a null one is replaced by the routine for the
    // claim type. The two are filled independently, so a caller may supply just one.
    if (purge_.deleteClaim == nullptr)
        purge_.deleteClaim = professional ? &core::recordsets::DeleteClaim1500 : &core::recordsets::DeleteClaimUB92;
    if (purge_.batchDelete == nullptr)
        purge_.batchDelete =
            professional ? &core::recordsets::BatchDeleteClaims1500 : &core::recordsets::BatchDeleteClaimsUB92;
}

// Turns a two-way action into one definite step, judged by a single claim. The step then holds for
// the whole run: if the first checked claim is "HLD", the step is Release, and a later "UNP" claim
// is skipped as ineligible, not put on hold.
ClaimActionRun::Step ClaimActionRun::stepFor(ClaimActionKind kind, const ClaimRowState& d) const {
    const auto trimmed = [](const std::string& s) { return common::TrimView(s); };
    switch (kind) {
        case ClaimActionKind::DeleteOrUndelete: return trimmed(d.status) != "DEL" ? Step::Delete : Step::Undelete;
        case ClaimActionKind::HoldOrRelease: return trimmed(d.status) != "HLD" ? Step::Hold : Step::Release;
        case ClaimActionKind::FreezeOrUnfreeze: return trimmed(d.status2).empty() ? Step::Freeze : Step::Unfreeze;
        case ClaimActionKind::Reactivate: return Step::Reactivate;
        case ClaimActionKind::SubmitElectronically: return Step::Electronic;
        case ClaimActionKind::SubmitOnPaper: return Step::Paper;
    }
    return Step::Paper;
}

// Uses the same stepFor and the same deciding claim as the run itself, so the question put to the
// user names the step that will be carried out.
std::string ClaimActionRun::ConfirmationText(ClaimActionKind kind, const ClaimRowState& decider,
                                             bool checked) const {
    const std::string object = checked ? "all checked claims" : "the selected claim";
    switch (stepFor(kind, decider)) {
        case Step::Delete: return "Ready to delete " + object + "?";
        case Step::Undelete:
            return "All undeleted claims will be considered 'unprocessed'. Ready to undelete " + object + "?";
        case Step::Hold: return "Ready to hold " + object + "?";
        case Step::Release: return "Ready to release " + object + "?";
        case Step::Freeze: return "Ready to freeze " + object + "?";
        case Step::Unfreeze: return "Ready to unfreeze " + object + "?";
        case Step::Reactivate: return "Ready to reactivate " + object + "?";
        case Step::Electronic:
            return "Claims designated for electronic submission using this action will be assigned the "
                   "\"unprocessed\" (UNP) status and must be re-processed before they will be eligible for "
                   "transmission. Ready to designate " +
                   object + " for electronic submission?";
        case Step::Paper: return "Ready to designate " + object + " for paper submission?";
    }
    return {};
}

// Links each step to its rule. changeOne calls it before and after locking, each time with the
// state read from the table and not with the row shown in the list.
bool ClaimActionRun::passes(Step step, const ClaimRowState& fresh) const {
    switch (step) {
        case Step::Delete: return rules_.MayDelete(fresh);
        case Step::Undelete: return rules_.MayUndelete(fresh);
        case Step::Hold: return rules_.MayHold(fresh);
        case Step::Release: return rules_.MayRelease(fresh);
        case Step::Freeze: return rules_.MayFreeze(fresh);
        case Step::Unfreeze: return rules_.MayUnfreeze(fresh);
        case Step::Reactivate: return rules_.MayReactivate(fresh);
        // The line-of-business test only governs the menu items.
        case Step::Electronic:
        case Step::Paper: return rules_.MayModify(fresh);
    }
    return false;
}

// Changes one claim and leaves its record unlocked on every path after the lock. The first test
// comes before the lock, so a claim that is missing or ineligible is never locked. With quiet set,
// the lock call gets an empty name, as used for runs over many claims.
ClaimActionRun::Outcome ClaimActionRun::changeOne(dbaccess::TCBTable& t, Step step, long claim, bool quiet) {
    if (!t.Seek(std::to_string(claim)) || !passes(step, ClaimStateOf(t))) return Outcome::Ineligible;
    if (!core::LockTableRecord(t, quiet ? "" : "Claim")) return Outcome::NotLocked;
    // The lock read the record again: another workstation may have changed it.
    if (!passes(step, ClaimStateOf(t))) {
        t.Unlock();
        return Outcome::Ineligible;
    }
    // Asked while the lock is held and before the first write. A refusal is reported as NotLocked,
    // so callers count the claim as skipped.
    if (!core::recordsets::RowChangeAllowed()) {
        t.Unlock();
        return Outcome::NotLocked;
    }
    // The lock passes to reactivate, which releases it on each of its returns; the Unlock at the
    // end of this method is not reached.
    if (step == Step::Reactivate) return reactivate(t, claim);
    switch (step) {
        case Step::Delete: t.ReplaceString("STATUS", "DEL"); break;
        // The status before the deletion or hold is not kept anywhere here. A "CLN" claim that is
        // deleted and then undeleted comes back as "UNP", as the undelete question warns.
        case Step::Undelete:
        case Step::Release: t.ReplaceString("STATUS", "UNP"); break;
        case Step::Hold: t.ReplaceString("STATUS", "HLD"); break;
        case Step::Freeze: t.ReplaceString("STATUS2", "FRZ"); break;
        // An empty STATUS2 is what stepFor reads as not frozen, so the next freeze action on this
        // claim freezes it again.
        case Step::Unfreeze: t.ReplaceString("STATUS2", ""); break;
        // Changing to electronic media also resets the status, so the claim must be processed
        // again. Changing to paper leaves the status alone.
        case Step::Electronic:
            t.ReplaceString("MEDIA", "E");
            t.ReplaceString("STATUS", "UNP");
            break;
        case Step::Paper: t.ReplaceString("MEDIA", "P"); break;
        case Step::Reactivate: break;
    }
    t.Unlock();
    return Outcome::Changed;
}

// Every response row is locked before anything changes: a claim back at "CL"
// must not keep responses of its transmission. A journal names the claim
// until both tables are written, so a killed run is finished at the next
// opening of the list.
ClaimActionRun::Outcome ClaimActionRun::reactivate(dbaccess::TCBTable& header, long claim) {
    const bool professional = rules_.Context().professional;
    dbaccess::TCBTable responses;
    OpenClaimTable(responses, core::kMainDataBaseName, ClaimResponseAlias(professional), "CR_CLAIM");
    const std::string key = std::to_string(claim);
    // The same key at both ends limits the walk to the responses of this claim.
    responses.SetScope(key, key);
    std::vector<std::int32_t> rows;
    bool allLocked = true;
    for (responses.GoTop(); !responses.Eof(); responses.Skip(1)) {
        if (!responses.RecordLock()) {
            allLocked = false;
            break;
        }
        // The record numbers let the delete pass return to the rows locked here without walking
        // the scope again.
        rows.push_back(responses.RecNo());
    }
    // Nothing has been written at this point, so giving up leaves the claim and its responses as
    // they were.
    if (!allLocked) {
        responses.Unlock();
        header.Unlock();
        return Outcome::ResponsesLocked;
    }
    auto journal = reactivationJournal(core_, professional, claim);
    const bool preserve = core_.settings.PreserveStatusOnReactivatedClaims;
    // The lines are read back by position: claim number, status choice, transmission. Storing the
    // choice means a later completion follows the setting in force when the run began, even if it
    // has been changed since. If the journal cannot be written, the reactivation stops before any
    // change.
    if (!journal.write({std::to_string(claim), preserve ? "PRESERVE" : "UNP", transmissionOf(header)})) {
        responses.Unlock();
        header.Unlock();
        return Outcome::NotLocked;
    }
    for (const std::int32_t rec : rows) {
        if (!core::recordsets::RowChangeAllowed()) break;
        responses.Go(rec);
        responses.Delete();
    }
    responses.Unlock();
    // The header must be written after the responses are deleted. Completion takes a claim that is
    // no longer at "TR" as finished, so with the order reversed a run cut short in between would
    // leave responses behind a claim at "CL".
    writeReactivatedHeader(header, preserve);
    header.Unlock();
    // Removed last, since until both tables are written the journal is the only record that work
    // is outstanding.
    journal.remove();
    return Outcome::Changed;
}

// Finishes reactivations whose journals are still in the data folder. A journal is removed once
// its claim is done or has nothing left to do; in the other cases it stays for the next call.
void ClaimActionRun::CompleteInterruptedReactivations(const core::Core& core, bool professional) {
    const std::string prefix =
        ClaimHeaderTable::Live(professional).alias + "_" + std::string(kReactivateJournal) + "_";
    std::error_code ec;
    std::vector<long> claims;
    // The claim numbers are collected first because the second loop removes journal files from
    // this same folder. With the error code, a folder that cannot be opened gives an empty walk,
    // not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(core.folders.DataDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || entry.path().extension() != ".JNL") continue;
        // The 4 is the length of ".JNL": after the prefix, "1234.JNL" leaves "1234". Names with
        // anything but digits there are passed over before the conversion to a number.
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        claims.push_back(std::stol(digits));
    }
    for (const long claim : claims) {
        auto journal = reactivationJournal(core, professional, claim);
        const auto lines = journal.read();
        // Two lines are enough to go on, as the second holds the status choice. The transmission
        // in the third is compared only if it is present.
        if (!lines || lines->size() < 2) continue;
        dbaccess::TCBTable header;
        OpenClaimTable(header, core::kMainDataBaseName, ClaimHeaderTable::Live(professional).alias, "C_CLAIM");
        if (!header.Seek(std::to_string(claim)) || !header.RecordLock()) continue;  // next opening tries again
        // The lock read the record again. Back at "CL" the reactivation had
        // ended; at "TR" under another transmission it was sent again since:
        // either way nothing is left to do.
        if (common::Trim(header.FieldAsString("LOCATION")) != "TR" ||
            (lines->size() >= 3 && (*lines)[2] != transmissionOf(header))) {
            header.Unlock();
            journal.remove();
            continue;
        }
        dbaccess::TCBTable responses;
        OpenClaimTable(responses, core::kMainDataBaseName, ClaimResponseAlias(professional), "CR_CLAIM");
        const std::string key = std::to_string(claim);
        responses.SetScope(key, key);
        // Rows are deleted as they are locked, as the journal shows the reactivation was already
        // under way. If one row is locked elsewhere, the header stays at "TR" and the journal
        // remains, so the next call picks up the rows that are left.
        bool allDeleted = true;
        for (responses.GoTop(); !responses.Eof(); responses.Skip(1)) {
            if (!responses.RecordLock()) {
                allDeleted = false;
                continue;
            }
            responses.Delete();
        }
        responses.Unlock();
        if (!allDeleted) {
            header.Unlock();
            continue;
        }
        writeReactivatedHeader(header, (*lines)[1] == "PRESERVE");
        header.Unlock();
        journal.remove();
    }
}

// The row from the list only chooses the step and the wording. Whether the claim may be changed is
// decided by changeOne from the table. If the user declines, the result is returned with nothing
// set and no table is opened.
ClaimActionResult ClaimActionRun::Selected(ClaimActionKind kind, long claim, const ClaimRowState& row) {
    ClaimActionResult result;
    const Step step = stepFor(kind, row);
    if (!prompts_.Confirm(ConfirmationText(kind, row, false))) return result;
    result.confirmed = true;
    dbaccess::TCBTable t;
    OpenClaimTable(t, header_.database, header_.alias, "C_CLAIM");
    // A lock refused by another workstation has shown its own message.
    switch (changeOne(t, step, claim, false)) {
        case Outcome::Changed: result.changed = 1; break;
        case Outcome::Ineligible:
            result.skipped = true;
            prompts_.Warning(kSingleClaimNotEligible);
            break;
        case Outcome::NotLocked: result.skipped = true; break;
        case Outcome::ResponsesLocked:
            result.skipped = true;
            prompts_.Warning(kResponsesLockedElsewhere);
            break;
    }
    t.Close();
    // Deleting, undeleting and reactivating ask for the list to be queried again; the other
    // actions refresh it in place. This is set even when the claim was skipped.
    result.refresh = kind == ClaimActionKind::DeleteOrUndelete || kind == ClaimActionKind::Reactivate
                         ? ClaimListRefresh::Requery
                         : ClaimListRefresh::InPlace;
    return result;
}

// The first checked claim decides the step for all of them, so the order of the vector matters
// when the claims differ.
ClaimActionResult ClaimActionRun::Checked(ClaimActionKind kind, const std::vector<CheckedClaim>& checked) {
    ClaimActionResult result;
    if (checked.empty()) return result;
    const Step step = stepFor(kind, checked.front().state);
    if (!prompts_.Confirm(ConfirmationText(kind, checked.front().state, true))) return result;
    result.confirmed = true;
    dbaccess::TCBTable t;
    OpenClaimTable(t, header_.database, header_.alias, "C_CLAIM");
    // Locks are taken quietly, and every outcome but Changed counts as skipped, including locked
    // responses. One claim that cannot be changed therefore does not end the run.
    RunOverCheckedClaims(prompts_, checked, result, [&](std::size_t, long claim) {
        return changeOne(t, step, claim, true) == Outcome::Changed ? ClaimVisit::Changed : ClaimVisit::Skipped;
    });
    t.Close();
    result.refresh = kind == ClaimActionKind::DeleteOrUndelete || kind == ClaimActionKind::Reactivate
                         ? ClaimListRefresh::Requery
                         : ClaimListRefresh::InPlace;
    return result;
}

// The row is left unnamed because it is not used: MayPurge is asked about the state the helper
// passes to the test.
ClaimActionResult ClaimActionRun::PurgeSelected(long claim, const ClaimRowState&) {
    ClaimActionResult result;
    if (!prompts_.Confirm(std::string(kPurgeLead) + "Ready to permanently delete the selected claim?")) return result;
    result.confirmed = true;
    dbaccess::TCBTable t;
    OpenClaimTable(t, header_.database, header_.alias, "C_CLAIM");
    // Declared in the function body so that it lasts until the return and the purge runs within
    // its scope. If it is not ok, the result is confirmed but nothing has been purged.
    const ClaimTableSwitchScope archive(switch_, rules_.Context().archiveView);
    if (!archive.ok()) return result;
    RunOnSelectedClaim(
        prompts_, t, claim, [&](const ClaimRowState& r) { return rules_.MayPurge(r); },
        [&] {
            result.refresh = ClaimListRefresh::Requery;  // the claim was locked for purging
            if (purge_.deleteClaim(RecordSetContextOf(core_, t), claim, t.DataHandle(), false)) return true;
            core::LogAndShowDatabaseError("Unable to purge the selected claim.");
            return false;
        },
        result);
    t.Close();
    return result;
}

ClaimActionResult ClaimActionRun::PurgeChecked(const std::vector<CheckedClaim>& checked) {
    ClaimActionResult result;
    if (checked.empty()) return result;
    if (!prompts_.Confirm(std::string(kPurgeLead) + "Ready to permanently delete all checked claims?")) return result;
    result.confirmed = true;
    dbaccess::TCBTable t;
    OpenClaimTable(t, header_.database, header_.alias, "C_CLAIM");
    const ClaimTableSwitchScope archive(switch_, rules_.Context().archiveView);
    if (!archive.ok()) return result;
    const auto ctx = RecordSetContextOf(core_, t);
    core::recordsets::TClaimBatchInfo batch;
    // Every call shares the one batch object and sets its step number first. Step 0 prepares the
    // tables, 1 purges one claim, 2 runs at intervals and 3 ends the run; the claim number matters
    // in step 1, and the others pass 0.
    const auto step = [&](std::uint8_t s, long number) {
        batch.Step = s;
        return purge_.batchDelete(ctx, number, t.DataHandle(), batch);
    };
    if (!step(0, 0)) {
        core::LogAndShowDatabaseError("Unable to open and prepare claim tables for purge operation.");
        t.Close();
        return result;
    }
    bool locked = false;
    RunOverCheckedClaims(
        prompts_, checked, result,
        [&](std::size_t index, long claim) {
            ClaimVisit visit = ClaimVisit::Skipped;
            // The order of the conditions matters: a claim that is not found is not tested, and
            // one that may not be purged is never locked.
            if (t.Seek(std::to_string(claim)) && rules_.MayPurge(ClaimStateOf(t)) && core::LockTableRecord(t, "")) {
                // Set before the purge is tried, so the list is queried again even if this claim's
                // purge fails.
                locked = true;
                if (!step(1, claim)) {
                    core::LogAndShowDatabaseError("Unable to purge one of the selected claims.");
                    return ClaimVisit::Stop;
                }
                visit = ClaimVisit::Changed;
            }
            // The index starts at 0, so step 2 runs after the 25th entry (index 24), the 50th and
            // so on.
            if ((index + 1) % kPurgeFlushEvery == 0) step(2, 0);  // skipped entries count
            return visit;
        },
        [&] {
            // The loop does not unlock claims one by one; the header table is unlocked here, after
            // the closing step.
            step(3, 0);
            t.Unlock();
        });
    t.Close();
    if (locked) result.refresh = ClaimListRefresh::Requery;
    return result;
}

}  // namespace claims::operations::list
