/*
 * Runs the claim list commands against real tables and checks both what they stored and what they
 * told the user. A test seeds rows, sets the context, builds the rules from it, runs a command
 * with recording prompts and then reads the rows back through newly opened tables. Other
 * workstations are played by a second table object that holds a record lock, and killed runs by
 * forked children. The fixtures build on each other: the base one seeds claims and responses, the
 * purge one adds the child tables, the archive one adds a second database, and the status queue
 * one resets the shared queue around each test.
 */
#include "claims/operations/list/actions/claim_action_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <filesystem>

#include "claims/operations/list/actions/claim_archive_actions.h"
#include "claims/operations/list/actions/claim_payments_command.h"
#include "claims/operations/list/actions/claim_copy_command.h"
#include "claims/operations/list/actions/claim_progress_line.h"
#include "claims/operations/list/actions/claim_status_queue.h"
#include "claims/operations/list/actions/claim_view_commands.h"
#include "core/activity_log.h"
#include "common/text_util.h"
#include "core/recordsets/claim_record_sets.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/main_database_fixture.h"

namespace claims::operations::list {
namespace {

// Plays the window: each text is recorded by kind, so a test can check the wording and also that
// nothing was said. Confirmations get the preset answer, which is OK unless a test sets it to
// false.
struct Prompts : ClaimActionPrompts {
    bool Confirm(const std::string& text) override {
        confirmations.push_back(text);
        return answer;
    }
    void Warning(const std::string& text) override { warnings.push_back(text); }
    void Information(const std::string& text) override { information.push_back(text); }
    bool Progress(int position, int count) override {
        positions.push_back(position);
        // Without a progress line the run is told to go on. With one, the result of Update
        // decides, and a false return stops the run after the claim just counted.
        return line ? line->Update(position, count) : true;
    }
    void SuspendDisplay(bool) override {}
    bool answer = true;
    std::vector<std::string> confirmations, warnings, information;
    std::vector<int> positions;
    // Not owned. A test points it at a line on its own stack, which must live until the run
    // returns.
    ClaimProgressLine* line = nullptr;
};

// Base fixture: institutional claims with their header and response tables, and a context under
// which rights and line of business stand in no action's way. A refusal in a test therefore comes
// from the claim's stored state or from a lock.
class ClaimActionRunTest : public core::testing::MainDatabase {
protected:
    void SetUp() override {
        MainDatabase::SetUp();
        CreateTables({"Institutional Claims", "Institutional Claim Status History"});
        context.enterRight = context.modifyRight = context.deleteRight = true;
        context.lobCodes = {"MC"};
        context.isActiveLob = [](std::string_view lob, bool) { return lob == "MC"; };
    }
    // The fields a submission fills are given values here, so that a test can see them cleared.
    // The processing date matters to the queue tests as well: claim 1 is queued there as
    // "1|20261130".
    void addClaim(long n, const char* location, const char* status, const char* status2 = "") {
        auto t = table("BCCLAIM", "C_CLAIM");
        t->AppendStart();
        t->ReplaceInteger("CLAIM", static_cast<std::int32_t>(n));
        for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
                 {"LOCATION", location}, {"STATUS", status}, {"STATUS2", status2}, {"C_LOB", "MC"},
                 {"MEDIA", "P"}, {"C_TRACENO", "TRACE"}, {"C_STREQIND", "Y"}, {"C_SERIAL", "000123"}})
            t->ReplaceString(name, value);
        t->ReplaceDate("C_STREQDT", platform::delphi::EncodeDate(2026, 12, 1));
        t->ReplaceDate("C_PROCDATE", platform::delphi::EncodeDate(2026, 11, 30));
        t->ReplaceInteger("C_BATCH", 7);
        // A failed ASSERT leaves only this helper, not the calling test, which would carry on
        // without the row.
        ASSERT_TRUE(t->AppendEnd());
    }
    void addResponse(long n, int line) {
        auto t = table("BCRSPNS", "CR_CLAIM");
        t->AppendStart();
        t->ReplaceInteger("CR_CLAIM", static_cast<std::int32_t>(n));
        t->ReplaceInteger("CR_LINE", line);
        ASSERT_TRUE(t->AppendEnd());
    }
    // Opens a separate table object on each call, so its position, scope and locks are its own.
    // Destroying the returned object gives up its lock, which the tests use to end another
    // workstation's hold.
    std::unique_ptr<dbaccess::TCBTable> table(const char* alias, const char* tag) {
        auto t = std::make_unique<dbaccess::TCBTable>();
        t->DataBaseName = core::kMainDataBaseName;
        t->SetFileAlias(alias);
        t->Open();
        t->SetTag(tag);
        return t;
    }
    // Returns "?" when there is no such claim, so a removed claim can be told from an empty field.
    // The value is trimmed, so a stored blank reads as "" here; a test that cares about the blank
    // must read the raw field.
    std::string field(long n, const char* name) {
        auto t = table("BCCLAIM", "C_CLAIM");
        return t->Seek(std::to_string(n)) ? common::Trim(t->FieldAsString(name)) : "?";
    }
    // The scope limits the walk to rows whose key is this claim number, so responses of other
    // claims are not counted.
    int responses(long n) {
        auto t = table("BCRSPNS", "CR_CLAIM");
        t->SetScope(std::to_string(n), std::to_string(n));
        int count = 0;
        for (t->GoTop(); !t->Eof(); t->Skip(1)) ++count;
        return count;
    }
    // Another workstation holding the claim's header lock.
    std::unique_ptr<dbaccess::TCBTable> holdClaim(long n) {
        // The caller has to keep the returned table, since the lock lasts only as long as it does.
        // EXPECT is used because ASSERT can't be used in a function that returns a value.
        auto t = table("BCCLAIM", "C_CLAIM");
        EXPECT_TRUE(t->Seek(std::to_string(n)));
        EXPECT_TRUE(t->RecordLock());
        return t;
    }
    ClaimActionResult checked(ClaimActionKind kind, std::vector<CheckedClaim> claims) {
        // The rules are built anew for each call, so they reflect the context as the test has set
        // it by then.
        const ClaimActionRules rules(context);
        return ClaimActionRun(*c, rules, prompts).Checked(kind, claims);
    }
    ClaimActionResult selected(ClaimActionKind kind, long n, ClaimRowState row) {
        const ClaimActionRules rules(context);
        return ClaimActionRun(*c, rules, prompts).Selected(kind, n, row);
    }

    ClaimActionContext context;
    Prompts prompts;
};

// What the list shows, not what is stored. Tests pass it for claims whose record says something
// else, to prove that the record read again has the last word.
const ClaimRowState kUnprocessed{"CL", "UNP", "", "MC"};

// One claim for each outcome: claim 1 is changed, claim 2 fails the test on its fresh record, and
// claim 3 can't be locked. Two skipped claims still give a single warning.
TEST_F(ClaimActionRunTest, ACheckedRunSkipsClaimsChangedOrLockedElsewhereAndWarnsOnce) {
    addClaim(1, "CL", "UNP");
    addClaim(2, "CL", "UNP");
    addClaim(3, "CL", "UNP");
    {  // claim 2 is transmitted at another workstation after it was checked
        // The lock is taken for the write and given up before the run, so claim 2 is refused for
        // its location and not for a lock.
        auto t = holdClaim(2);
        t->ReplaceString("LOCATION", "TR");
        t->Unlock();
    }
    auto holder = holdClaim(3);
    const auto result = checked(ClaimActionKind::HoldOrRelease, {{1, kUnprocessed}, {2, kUnprocessed}, {3, kUnprocessed}});
    // Held until the run is over, so that claim 3 is locked at the moment the run reaches it.
    holder.reset();
    EXPECT_EQ(prompts.confirmations, std::vector<std::string>{"Ready to hold all checked claims?"});
    EXPECT_EQ(result.changed, 1);
    EXPECT_EQ(field(1, "STATUS"), "HLD");
    EXPECT_EQ(field(2, "STATUS"), "UNP");
    EXPECT_EQ(field(3, "STATUS"), "UNP");
    EXPECT_EQ(prompts.warnings, std::vector<std::string>{kSomeClaimsNotProcessed});
    EXPECT_TRUE(ui.texts().empty()) << "a checked run locks silently";
    // Skipped claims count as well: the line moves on for all three although only one changed, and
    // the closing 0 clears it.
    EXPECT_EQ(prompts.positions, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(result.refresh, ClaimListRefresh::InPlace);
}

// A single claim names its reason. A lock is reported by the table layer's own message, caught in
// ui, and the prompts then stay silent so the user isn't told twice; a stale row gives the
// eligibility warning instead.
TEST_F(ClaimActionRunTest, TheSelectedClaimShowsTheLockMessageOrTheEligibilityWarning) {
    addClaim(1, "CL", "UNP");
    addClaim(2, "TR", "CLN");
    {
        auto holder = holdClaim(1);
        selected(ClaimActionKind::DeleteOrUndelete, 1, kUnprocessed);
    }
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_NE(ui.texts()[0].find("Claim"), std::string::npos);
    EXPECT_TRUE(prompts.warnings.empty());
    EXPECT_EQ(field(1, "STATUS"), "UNP");

    // The row passed in chooses the direction, here delete, but the stored TR/CLN record is what
    // gets tested, so nothing is written.
    selected(ClaimActionKind::DeleteOrUndelete, 2, kUnprocessed);  // the list still showed it at CL
    EXPECT_EQ(prompts.warnings, std::vector<std::string>{kSingleClaimNotEligible});
    EXPECT_EQ(field(2, "STATUS"), "CLN");

    prompts.answer = false;  // Cancel changes nothing
    EXPECT_FALSE(selected(ClaimActionKind::DeleteOrUndelete, 1, kUnprocessed).confirmed);
    EXPECT_EQ(field(1, "STATUS"), "UNP");
    prompts.answer = true;
    // The holder went out of scope above, so the same claim can now be locked and deleted.
    // Deleting asks for a re-query, where a hold is content with a refresh in place.
    EXPECT_EQ(selected(ClaimActionKind::DeleteOrUndelete, 1, kUnprocessed).refresh, ClaimListRefresh::Requery);
    EXPECT_EQ(field(1, "STATUS"), "DEL");
}

// Claim 5 is deleted, so the whole run becomes an undelete. Claim 6 isn't deleted and is skipped
// with the warning; it is not deleted in turn, which a direction chosen per claim would have done.
TEST_F(ClaimActionRunTest, TheLowestCheckedClaimDecidesTheDirection) {
    addClaim(5, "CL", "DEL");
    addClaim(6, "CL", "UNP");
    checked(ClaimActionKind::DeleteOrUndelete, {{5, {"CL", "DEL", "", "MC"}}, {6, kUnprocessed}});
    EXPECT_EQ(prompts.confirmations.at(0),
              "All undeleted claims will be considered 'unprocessed'. Ready to undelete all checked claims?");
    EXPECT_EQ(field(5, "STATUS"), "UNP");
    EXPECT_EQ(field(6, "STATUS"), "UNP");  // tested against undelete, so skipped
    EXPECT_EQ(prompts.warnings.size(), 1u);
}

// Media and status are joined for the comparison: "EUNP" is media E with status UNP. Going
// electronic sends a CLN claim back to UNP, while the paper choice leaves the status at CLN.
TEST_F(ClaimActionRunTest, SubmissionMedia) {
    addClaim(1, "CL", "CLN");
    addClaim(2, "CL", "CLN");
    selected(ClaimActionKind::SubmitElectronically, 1, kUnprocessed);
    selected(ClaimActionKind::SubmitOnPaper, 2, kUnprocessed);
    EXPECT_EQ(field(1, "MEDIA") + field(1, "STATUS"), "EUNP");
    EXPECT_EQ(field(2, "MEDIA") + field(2, "STATUS"), "PCLN");
    EXPECT_NE(prompts.confirmations.at(0).find("Ready to designate the selected claim for electronic submission?"),
              std::string::npos);
    EXPECT_EQ(prompts.confirmations.at(1), "Ready to designate the selected claim for paper submission?");
}

// Runs once for each value of the setting, with claim 10 for false and claim 11 for true. Only the
// resulting status differs, UNP against CLN; the submission fields and the responses go in both
// cases.
TEST_F(ClaimActionRunTest, ReactivationClearsTheSubmissionFieldsAndTheResponses) {
    for (const bool preserve : {false, true}) {
        SCOPED_TRACE(preserve);
        const long n = preserve ? 11 : 10;
        addClaim(n, "TR", "CLN");
        addResponse(n, 1);
        addResponse(n, 2);
        c->settings.PreserveStatusOnReactivatedClaims = preserve;
        const ClaimRowState sent{"TR", "CLN", "", "MC"};
        EXPECT_EQ(selected(ClaimActionKind::Reactivate, n, sent).changed, 1);
        EXPECT_EQ(field(n, "LOCATION"), "CL");
        EXPECT_EQ(field(n, "STATUS"), preserve ? "CLN" : "UNP");
        for (const char* cleared : {"C_TRACENO", "C_STREQIND", "C_STREQDT", "C_PROCDATE", "C_SERIAL"})
            EXPECT_EQ(field(n, cleared), "") << cleared;
        // A cleared number field reads back as "0", unlike the text and date fields above, which
        // read back as empty.
        EXPECT_EQ(field(n, "C_BATCH"), "0");
        EXPECT_EQ(responses(n), 0);
    }
}

// Reactivation must get hold of all the claim's responses before it changes anything. If it
// deleted them one by one as it locked them, the first would be gone by the time the second proved
// to be locked.
TEST_F(ClaimActionRunTest, AResponseLockedElsewhereLeavesTheClaimUntouched) {
    addClaim(12, "TR", "CLN");
    addResponse(12, 1);
    addResponse(12, 2);
    auto other = table("BCRSPNS", "CR_CLAIM");
    other->SetScope("12", "12");
    other->GoTop();
    // Moves on to the second response, so the first is free and the lock is met only after a row
    // that could already have been deleted.
    other->Skip(1);
    ASSERT_TRUE(other->RecordLock());
    // A checked run folds this case into its general closing warning; the selected claim further
    // down gets the text about locked responses.
    const auto result = checked(ClaimActionKind::Reactivate, {{12, {"TR", "CLN", "", "MC"}}});
    EXPECT_EQ(result.changed, 0);
    EXPECT_EQ(field(12, "LOCATION"), "TR");
    EXPECT_EQ(field(12, "C_TRACENO"), "TRACE");
    EXPECT_EQ(responses(12), 2);
    EXPECT_EQ(prompts.warnings, std::vector<std::string>{kSomeClaimsNotProcessed});
    // The selected claim says why it stayed.
    prompts.warnings.clear();
    const auto single = selected(ClaimActionKind::Reactivate, 12, {"TR", "CLN", "", "MC"});
    other.reset();
    EXPECT_EQ(single.changed, 0);
    EXPECT_TRUE(single.skipped);
    EXPECT_EQ(field(12, "LOCATION"), "TR");
    EXPECT_EQ(responses(12), 2);
    EXPECT_EQ(prompts.warnings, std::vector<std::string>{kResponsesLockedElsewhere});
}

// Killed at every row change: the claim is as before or as after, once the
// next opening of the list has finished what the journal names.
TEST_F(ClaimActionRunTest, AKilledReactivationIsFinishedAtTheNextOpening) {
    int kills = 0;
    // Round n lets the child get as far as its n-th step and uses a fresh claim, 101, 102 and so
    // on, so that no round starts from what an earlier one left. The loop ends with the first
    // child that finishes unharmed.
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        const long claim = 100 + n;
        addClaim(claim, "TR", "CLN");
        addResponse(claim, 1);
        addResponse(claim, 2);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Armed after the fork, so it acts on the child's copy of the process only and the
            // parent can go on to inspect the tables.
            core::recordsets::testing::KillAfter(n);
            selected(ClaimActionKind::Reactivate, claim, {"TR", "CLN", "", "MC"});
            // Leaves at once, without destructors or exit handlers. Otherwise the child would go
            // on through the loop and tear down the fixture whose files the parent is still using.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The signal number means something only if the child ended by a signal, hence the order
        // of the two tests. Any other ending counts as not killed, and the claim must then be
        // fully reactivated.
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        kills += killed ? 1 : 0;
        // Plays the next opening of the list. The claim may be half changed before this call, so
        // it is judged only afterwards.
        ClaimActionRun::CompleteInterruptedReactivations(*c, false);
        // Each state is tested as a whole. A mixture, such as location CL with a response left
        // over, matches neither and fails.
        const bool before = field(claim, "LOCATION") == "TR" && responses(claim) == 2 &&
                            field(claim, "C_TRACENO") == "TRACE";
        const bool after = field(claim, "LOCATION") == "CL" && responses(claim) == 0 &&
                           field(claim, "C_TRACENO") == "" && field(claim, "STATUS") == "UNP";
        EXPECT_TRUE(before || after);
        if (!killed) {
            EXPECT_TRUE(after);
            break;
        }
        // Stops the test at round 50 if the children keep being killed, instead of looping for
        // ever.
        ASSERT_LT(n, 50);
    }
    // Two response rows and the header have to change, so at least three kills are expected.
    // Without this check the test would also pass if no child had been interrupted at all.
    EXPECT_GE(kills, 3);
}

// Killed at every step, then processed and transmitted again before the
// next opening: the new transmission is not undone.
TEST_F(ClaimActionRunTest, AKilledReactivationSentAgainSinceIsLeftAlone) {
    // Shows that at least one kill left the claim at CL, the only case in which it can be sent
    // again. Without it the loop could pass having checked nothing.
    bool resent = false;
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        const long claim = 200 + n;
        addClaim(claim, "TR", "CLN");
        addResponse(claim, 1);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            core::recordsets::testing::KillAfter(n);
            selected(ClaimActionKind::Reactivate, claim, {"TR", "CLN", "", "MC"});
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!killed) break;
        ASSERT_LT(n, 50);
        // Killed before the header was changed: the claim still stands as transmitted, so there is
        // nothing to send again in this round.
        if (field(claim, "LOCATION") != "CL") continue;
        {  // processed and sent again at another workstation
            auto t = holdClaim(claim);
            t->ReplaceString("LOCATION", "TR");
            // Serial, trace number and batch all differ from those addClaim stored (000123, TRACE,
            // 7), so the new submission can be told from the one that was being reactivated.
            t->ReplaceString("C_SERIAL", "000124");
            t->ReplaceString("C_TRACENO", "TRACE2");
            t->ReplaceInteger("C_BATCH", 8);
            t->Unlock();
        }
        addResponse(claim, 1);
        ClaimActionRun::CompleteInterruptedReactivations(*c, false);
        EXPECT_EQ(field(claim, "LOCATION"), "TR");
        EXPECT_EQ(field(claim, "C_TRACENO"), "TRACE2");
        EXPECT_EQ(field(claim, "C_SERIAL"), "000124");
        // Catches both mistakes: 2 would mean that an old response was left over, 0 that the new
        // one was deleted along with it.
        EXPECT_EQ(responses(claim), 1);
        resent = true;
        // Nothing is left for a later opening either.
        ClaimActionRun::CompleteInterruptedReactivations(*c, false);
        EXPECT_EQ(field(claim, "C_TRACENO"), "TRACE2");
    }
    EXPECT_TRUE(resent);
}

// Global because the purge routines are plain function pointers, which can't carry a capture.
std::vector<int> g_batchSteps;
bool recordingBatch(const core::recordsets::RecordSetContext& ctx, long number, DATA4 caller,
                    core::recordsets::TClaimBatchInfo& batch) {
    // Recorded before the call, so it is the step the run asked for whatever the routine does to
    // the batch. The real routine then does the work, which lets the test check the tables too.
    g_batchSteps.push_back(batch.Step);
    return core::recordsets::BatchDeleteClaimsUB92(ctx, number, caller, batch);
}

// A purge removes a claim's rows from the child tables as well, so these have to exist even where
// a test puts nothing in them.
class ClaimPurgeTest : public ClaimActionRunTest {
protected:
    void SetUp() override {
        ClaimActionRunTest::SetUp();
        CreateTables({"Institutional Claim Codes", "Institutional Claim Payers", "Institutional Claim Lines",
                      "Institutional Claim Payments", "Institutional Claim COB Adjustments",
                      "Institutional Claim Line Adjudications", "Institutional Claim Supplemental Information",
                      "Institutional Claim Provider Names", "Institutional Claim Provider IDs"});
        // The record outlives a test, being global, so steps of an earlier one have to go.
        g_batchSteps.clear();
    }
    int claims() {
        auto t = table("BCCLAIM", "C_CLAIM");
        int count = 0;
        for (t->GoTop(); !t->Eof(); t->Skip(1)) ++count;
        return count;
    }
};

// Claim 1 is still on the claim list at CL and is refused, with no refresh asked for. Claim 2 has
// been transmitted and goes together with its response row.
TEST_F(ClaimPurgeTest, TheSelectedClaimIsRemovedWithItsRowsOnlyWhenItMayBePurged) {
    addClaim(1, "CL", "UNP");
    addClaim(2, "TR", "CLN");
    addResponse(2, 1);
    const ClaimActionRules rules(context);
    ClaimActionRun run(*c, rules, prompts);
    EXPECT_EQ(run.PurgeSelected(1, kUnprocessed).refresh, ClaimListRefresh::None);
    EXPECT_EQ(prompts.warnings, std::vector<std::string>{kSingleClaimNotEligible});
    EXPECT_EQ(run.PurgeSelected(2, {"TR", "CLN", "", "MC"}).refresh, ClaimListRefresh::Requery);
    EXPECT_EQ(field(2, "CLAIM"), "?");
    EXPECT_EQ(responses(2), 0);
    EXPECT_EQ(field(1, "STATUS"), "UNP");
    EXPECT_EQ(prompts.confirmations.at(0),
              "Purged claims cannot be recovered using the 'Undelete' option. Ready to permanently delete the "
              "selected claim?");
}

// The header used here is that of the current claims; what is tested is the order of the switch
// calls. A purge that ran in spite of a failed switch would delete from the wrong tables.
TEST_F(ClaimPurgeTest, InArchiveViewAPurgeRunsOnlyAfterTheTablesSwitched) {
    addClaim(2, "TR", "CLN");
    context.archiveOpen = context.archiveView = true;
    const ClaimActionRules rules(context);
    std::vector<std::string> calls;
    bool switches = false;
    const ClaimTableSwitchCalls tableSwitch{[&] {
                                                calls.push_back("to");
                                                return switches;
                                            },
                                            [&] { calls.push_back("back"); }};
    ClaimActionRun run(*c, rules, prompts, {}, ClaimHeaderTable::Live(false), tableSwitch);
    EXPECT_EQ(run.PurgeSelected(2, {"TR", "CLN", "", "MC"}).changed, 0);
    EXPECT_EQ(field(2, "CLAIM"), "2");
    EXPECT_EQ(calls, std::vector<std::string>{"to"});  // a failed switch has put the tables back itself
    switches = true;
    EXPECT_EQ(run.PurgeSelected(2, {"TR", "CLN", "", "MC"}).changed, 1);
    // The list spans both runs: one "to" from the failed switch, then "to" and "back" from the run
    // that purged. Only a switch that succeeded is paired with a "back".
    EXPECT_EQ(calls, (std::vector<std::string>{"to", "to", "back"}));
}

TEST_F(ClaimPurgeTest, ThreeThousandCheckedClaimsGoInOneBatchFlushedEveryTwentyFiveEntries) {
    constexpr int kClaims = 3000;
    std::vector<CheckedClaim> checkedClaims;
    {
        // One table object appends all the rows, as opening one per claim would be slow. It closes
        // with this block, before the purge starts.
        auto t = table("BCCLAIM", "C_CLAIM");
        for (int n = 1; n <= kClaims; ++n) {
            t->AppendStart();
            t->ReplaceInteger("CLAIM", n);
            // Claim 40 is stored at CL while its check mark below says TR, so it passes by its
            // mark and is refused only on its fresh record.
            t->ReplaceString("LOCATION", n == 40 ? "CL" : "TR");  // one not eligible
            t->ReplaceString("STATUS", "CLN");
            ASSERT_TRUE(t->AppendEnd());
            checkedClaims.push_back({n, {"TR", "CLN", "", "MC"}});
        }
    }
    const ClaimActionRules rules(context);
    ClaimActionRun run(*c, rules, prompts, {nullptr, &recordingBatch});
    const auto result = run.PurgeChecked(checkedClaims);
    EXPECT_EQ(result.changed, kClaims - 1);
    EXPECT_EQ(claims(), 1);
    // Step 0 comes once at the start, 1 for each deleted claim, 2 after each 25th entry and 3 at
    // the end. Entries are counted by position, skipped ones included: claim 40 gives no 1, yet
    // the second flush still falls after claim 50, with 24 deletions since the first. That makes 1
    // + 2999 + 120 + 1 = 3121 steps.
    std::vector<int> expected{0};
    for (int i = 1; i <= kClaims; ++i) {
        if (i != 40) expected.push_back(1);
        if (i % 25 == 0) expected.push_back(2);
    }
    expected.push_back(3);
    EXPECT_EQ(g_batchSteps, expected);
    EXPECT_EQ(prompts.warnings, std::vector<std::string>{kSomeClaimsNotProcessed});
}

// An archive folder holding empty copies of the claim tables, opened as a
// database of its own as the list opens an archive.
class ClaimArchiveTest : public ClaimPurgeTest {
protected:
    void SetUp() override {
        ClaimPurgeTest::SetUp();
        folder = data + "archub92/TEST/";
        std::filesystem::create_directories(folder);
        // Copied before any claim is added, which is why the archive starts empty. Only regular
        // files are taken, since the archive folder itself lies below the folder being walked.
        for (const auto& e : std::filesystem::directory_iterator(data))
            if (e.is_regular_file()) std::filesystem::copy_file(e.path(), folder + e.path().filename().string());
        archiveDb.SetCBEngine(&engine);
        archiveDb.SetDataPath(folder);
        archiveDb.StruFile = kestr::testing::kInstallStru;
        CreateTables({"System Counters"});
        auto counters = table("UTILMAST", "");
        counters->AppendStart();
        // The counter holds the last number given out, so the next claim that needs a number gets
        // 501.
        counters->ReplaceInteger("ID_3", 500);
        ASSERT_TRUE(counters->AppendEnd());
    }
    // The archive's header opened in the engine under its own alias, as the
    // list opens it, so that the current claims' header can be open beside it.
    void openArchiveHeader() {
        // Has the index file opened along with the table, which reading by tag needs. The engine
        // is shared, so its former setting is put back right after.
        const int autoOpen = code4autoOpen(engine.Handle(), 1);
        archiveHeader = d4open(engine.Handle(), (folder + "BCCLAIM.DBF").c_str());
        code4autoOpen(engine.Handle(), autoOpen);
        ASSERT_NE(archiveHeader, 0u);
        // The file has the same name as the current claims' header, so without an alias of its own
        // the two could not be told apart in the engine.
        d4aliasSet(archiveHeader, "BXCLAIM");
    }
    // The archive's table is closed and its database taken off the engine before the base fixture
    // tears down. The handle is still 0 in a test that didn't open the header.
    void TearDown() override {
        if (archiveHeader) d4close(archiveHeader);
        archiveDb.SetCBEngine(nullptr);
        ClaimPurgeTest::TearDown();
    }
    // Finds the table by its alias, so openArchiveHeader must have run first.
    std::vector<long> archived() {
        dbaccess::TCBTable t;
        OpenClaimTable(t, "cdbArchive", "BXCLAIM", "C_CLAIM");
        std::vector<long> numbers;
        for (; !t.Eof(); t.Skip(1)) numbers.push_back(t.FieldAsInteger("CLAIM"));
        return numbers;
    }
    std::string folder;
    dbaccess::TCBDataBase archiveDb{"cdbArchive"};
    DATA4 archiveHeader = 0;
};

// Goes both ways. Claims 1 and 2 move out of the current tables while claim 3, marked as TR but
// stored at CL, stays behind; then one archived claim is brought back.
TEST_F(ClaimArchiveTest, CheckedClaimsGoIntoTheArchiveAndOneComesBackUnderANewNumber) {
    addClaim(1, "TR", "CLN");
    addClaim(2, "PD", "CLN");
    addClaim(3, "CL", "UNP");  // not eligible
    addResponse(2, 1);
    context.archiveOpen = true;
    openArchiveHeader();
    const ClaimActionRules live(context);
    ClaimArchiveActions archiving(*c, live, prompts, {folder, ClaimHeaderTable::Live(false)});
    const ClaimRowState sent{"TR", "CLN", "", "MC"};
    const auto result = archiving.Checked({{1, sent}, {2, sent}, {3, sent}});
    EXPECT_EQ(result.changed, 2);
    EXPECT_TRUE(archiving.ArchiveChanged());
    EXPECT_EQ(prompts.warnings, std::vector<std::string>{kSomeClaimsNotProcessed});
    EXPECT_EQ(field(1, "CLAIM"), "?");
    EXPECT_EQ(field(2, "CLAIM"), "?");
    EXPECT_EQ(responses(2), 0);
    EXPECT_EQ(archived().size(), 2u);
    EXPECT_EQ(prompts.confirmations.at(0),
              "Archiving claims will move them from the current claims database to the currently opened claim "
              "archive. Ready to archive all checked claims?");

    // The direction follows from the view: with the archive shown, the same class takes claims out
    // of it. New rules are built for the changed context, and the header is now the archive's.
    context.archiveView = true;
    const ClaimActionRules view(context);
    ClaimArchiveActions unarchiving(*c, view, prompts, {folder, ClaimHeaderTable{"cdbArchive", "BXCLAIM"}});
    // The number is read from the archive instead of being assumed to be the one the claim had
    // before.
    const long first = archived().front();
    EXPECT_EQ(unarchiving.Selected(first).changed, 1) ;
    EXPECT_EQ(archived().size(), 1u);
    // Back in the current claims under a number of the claim counter.
    auto t = table("BCCLAIM", "C_CLAIM");
    int current = 0;
    for (t->GoTop(); !t->Eof(); t->Skip(1)) {
        ++current;
        // Claim 3 did not leave; 501 is the counter's 500 plus one. The old number is not used
        // again.
        EXPECT_TRUE(t->FieldAsInteger("CLAIM") == 3 || t->FieldAsInteger("CLAIM") == 501);
    }
    EXPECT_EQ(current, 2);  // claim 3 and the unarchived one
}

// The queue and the flag for its notice live outside the fixture and outlast a test. They are
// cleared before and after, so that neither an earlier test nor this one affects the next.
class ClaimStatusQueueTest : public ClaimActionRunTest {
protected:
    void SetUp() override {
        ClaimActionRunTest::SetUp();
        ClaimStatusRequestQueue(false).clear();
        ResetClaimStatusQueueNotice();
    }
    void TearDown() override {
        ClaimStatusRequestQueue(false).clear();
        ResetClaimStatusQueueNotice();
        ClaimActionRunTest::TearDown();
    }
    ClaimStatusQueueCommands commands() {
        // Kept in the fixture so that the rules outlive the commands returned. A second call
        // replaces them, so commands from an earlier call should no longer be used.
        rules = std::make_unique<ClaimActionRules>(context);
        return ClaimStatusQueueCommands(*rules, prompts, ClaimHeaderTable::Live(false));
    }
    std::unique_ptr<ClaimActionRules> rules;
};

// An entry is the claim number and the processing date. Claim 1 is asked for three times and
// queued once. The checked claims carry empty row states, so the choice between them can only come
// from their stored records.
TEST_F(ClaimStatusQueueTest, TransmittedClaimsAreQueuedOnceAndClaimListClaimsNever) {
    addClaim(1, "TR", "CLN");
    addClaim(2, "CL", "UNP");
    addClaim(3, "PD", "CLN");
    auto q = commands();
    q.QueueSelected(1);
    q.QueueSelected(1);
    q.QueueSelected(2);
    EXPECT_EQ(prompts.warnings, std::vector<std::string>{kSingleClaimNotEligible});
    q.QueueChecked({{1, {}}, {2, {}}, {3, {}}});
    EXPECT_EQ(ClaimStatusRequestQueue(false), (std::vector<std::string>{"1|20261130", "3|20261130"}));
    EXPECT_EQ(prompts.warnings.back(), kSomeClaimsNotProcessed);
    ASSERT_EQ(prompts.information.size(), 1u);  // once per run
    EXPECT_NE(prompts.information[0].find("proceed to the Institutional Claims Menu form's 'Maintain' menu"),
              std::string::npos);
    EXPECT_TRUE(q.Clear());
    EXPECT_TRUE(ClaimStatusRequestQueue(false).empty());
}

// Needs no tables: the check works on the queue, the keys of the list's rows and a flag that says
// whether the list is unfiltered.
TEST(ClaimStatusQueueCheck, QueuedClaimsMissingFromTheListArePrunedOnlyFromAnUnfilteredList) {
    const std::vector<std::string> queue{"1|20261130", "2|20261130"};
    // Claim 2 was prepared again since: its processing date moved.
    const std::vector<std::string> rows{"5|20261101", "2|20261215", "1|20261130"};
    auto check = CheckQueuedClaims(queue, rows, true);
    // The match is on number and date together. Row 2 is claim 1 with its date unchanged; claim 2
    // now has 20261215 against the queued 20261130 and counts as missing.
    EXPECT_EQ(check.checkedRows, std::vector<std::size_t>{2});
    EXPECT_TRUE(check.replaceQueue);
    EXPECT_EQ(check.found, std::vector<std::string>{"1|20261130"});
    // A search from the end limited to position 0 is a test for a prefix; the rest of the message
    // is left open.
    EXPECT_EQ(check.warning.rfind("It has been determined that 1 of the 2 claims previously queued", 0), 0u);

    check = CheckQueuedClaims(queue, rows, false);  // the list shows "TR only"
    // In a filtered list a missing claim may merely be hidden, so the queue is kept, no row is
    // checked and the warning names the filter to use.
    EXPECT_FALSE(check.replaceQueue);
    EXPECT_TRUE(check.checkedRows.empty());
    EXPECT_NE(check.warning.find("'TR/PD -- transmitted + paid'"), std::string::npos);

    check = CheckQueuedClaims(queue, {"9|20260101"}, true);
    EXPECT_TRUE(check.replaceQueue);
    EXPECT_TRUE(check.found.empty());
    EXPECT_EQ(check.warning.rfind("All claims previously queued", 0), 0u);

    // Both claims are found, in another order, so even a filtered list gives no warning.
    EXPECT_TRUE(CheckQueuedClaims(queue, {"2|20261130", "1|20261130"}, false).warning.empty());
}

// The callback takes the place of the history window: it gets the claim's stored values, edits
// them and returns whether there is an answer to write.
TEST_F(ClaimStatusQueueTest, TheHistoryWindowsAnswerIsWrittenUnderTheClaimsLock) {
    addClaim(1, "TR", "CLN");
    auto q = commands();
    q.ShowStatusHistory(1, [](responses::TClaimStatusHistoryInfo& info) {
        EXPECT_EQ(info.claimNumber, 1);
        EXPECT_EQ(common::Trim(info.traceNumber), "TRACE");
        info.statusRequestIndicator = "";  // a blank answer
        info.statusRequestDate = platform::delphi::EncodeDate(2026, 12, 15);
        return true;
    });
    // The answer did carry a date, but with a blank indicator the date is cleared instead of
    // stored.
    EXPECT_EQ(field(1, "C_STREQDT"), "");
    {
        auto t = table("BCCLAIM", "C_CLAIM");
        ASSERT_TRUE(t->Seek("1"));
        // Read raw because trimming would hide the difference: the indicator is stored as one
        // blank.
        EXPECT_EQ(t->FieldAsStringRaw("C_STREQIND"), " ");
    }
    // No window shown: nothing written.
    q.ShowStatusHistory(1, [](responses::TClaimStatusHistoryInfo& info) {
        info.statusRequestIndicator = "Y";
        // The indicator was set to Y before this, so the check below proves that a false return
        // discards the edits.
        return false;
    });
    EXPECT_EQ(field(1, "C_STREQIND"), "");
}

// The outcome handed back by the payment window decides the location: a paid one moves the claim
// to PD with date and amount, an empty one moves it back to TR and clears both.
TEST_F(ClaimActionRunTest, PaymentsMoveTheClaimBetweenTransmittedAndPaid) {
    CreateTables({"Institutional Claim Payers"});
    addClaim(1, "TR", "CLN");
    addClaim(2, "CL", "UNP");
    const auto payer = [&](const char* sequence, const char* id, const std::string& name) {
        auto t = table("BCCPAYER", "CP_CLAIM");
        t->AppendStart();
        t->ReplaceInteger("CP_CLAIM", 1);
        t->ReplaceString("CP_PAYSEQ", sequence);
        t->ReplaceString("CP_PAYID", id);
        t->ReplaceString("CP_PAYNAME", name);
        ASSERT_TRUE(t->AppendEnd());
    };
    // Two rows share sequence 01 and the later one is shown. No row has 03, so the tertiary payer
    // stays empty.
    payer("01", "OLD", "FIRST ROW");
    payer("01", "MCR", "MEDICARE PART A OF THE GREAT STATE OF SOMEWHERE");
    payer("02", "BCB", "BLUE CROSS");
    const ClaimActionRules rules(context);
    ClaimPaymentsCommand payments(rules, prompts, ClaimHeaderTable::Live(false));
    ClaimPaymentHistoryRequest seen;
    const auto paidDate = platform::delphi::EncodeDate(2026, 12, 10);
    payments.Show(1, [&](const ClaimPaymentHistoryRequest& r) {
        seen = r;
        return ClaimPaymentHistoryOutcome{true, paidDate, 80.25};
    });
    // The cut applies to the joined text: "MCR - " takes 6 characters, which leaves 34 for the
    // name.
    EXPECT_EQ(seen.primaryPayer, "MCR - MEDICARE PART A OF THE GREAT STATE");  // the later row, cut to 40
    EXPECT_EQ(seen.secondaryPayer, "BCB - BLUE CROSS");
    EXPECT_EQ(seen.tertiaryPayer, "");
    EXPECT_FALSE(seen.readOnly);
    EXPECT_EQ(field(1, "LOCATION") + field(1, "C_PAIDDATE") + field(1, "C_PAIDAMT"), "PD2026121080.25");

    payments.Show(1, [](const ClaimPaymentHistoryRequest&) { return ClaimPaymentHistoryOutcome{}; });
    EXPECT_EQ(field(1, "LOCATION") + "|" + field(1, "C_PAIDDATE") + "|" + field(1, "C_PAIDAMT"), "TR||0.00");

    bool shown = false;
    // Claim 2 is still at CL, so the window isn't opened. A re-query is asked for all the same, as
    // the list's row may be out of date.
    EXPECT_EQ(payments.Show(2, [&](const ClaimPaymentHistoryRequest&) {
                          shown = true;
                          return ClaimPaymentHistoryOutcome{};
                      }).refresh,
              ClaimListRefresh::Requery);
    EXPECT_FALSE(shown);
    EXPECT_EQ(prompts.warnings, std::vector<std::string>{kSingleClaimNotEligible});
}

// Built on the purge fixture because a copy takes the claim's child rows along, so their tables
// must exist.
TEST_F(ClaimPurgeTest, ACopyOpensInTheFormAndCheckedCopiesNeverClearTheSubmissionFields) {
    CreateTables({"System Counters"});
    {
        auto counters = table("UTILMAST", "");
        counters->AppendStart();
        counters->ReplaceInteger("ID_3", 700);
        ASSERT_TRUE(counters->AppendEnd());
    }
    addClaim(1, "TR", "CLN");
    addClaim(2, "CL", "DEL");  // deleted: never copied
    c->settings.CopyUB92ClaimClearSubmissionFields = true;
    const ClaimActionRules rules(context);
    std::vector<long> opened;
    bool saveInForm = false;
    // The second callback plays the claim form: it notes which copy was opened and returns whether
    // the user saved it.
    ClaimCopyCommand copies(*c, rules, prompts, {nullptr, [&](long copy) {
                                                     opened.push_back(copy);
                                                     return saveInForm;
                                                 }});
    auto result = copies.CopySelected(1);
    EXPECT_EQ(opened, std::vector<long>{701});
    EXPECT_EQ(result.copy, 0);  // cancelled in the form: no re-query
    // Empty and not "?", so the row of copy 701 is there. Its number is used up, which is why the
    // next copy gets 702.
    EXPECT_EQ(field(701, "C_LOB"), "");  // the setting clears the single copy's submission fields

    saveInForm = true;
    EXPECT_EQ(copies.CopySelected(1).copy, 702);

    result = copies.CopyChecked({{1, {}}, {2, {}}});
    EXPECT_EQ(result.copy, 703);
    EXPECT_EQ(result.action.changed, 1);
    // The setting is still on, yet the line of business is kept: clearing applies to the single
    // copy that opens in the form.
    EXPECT_EQ(field(703, "C_LOB"), "MC");
    EXPECT_EQ(field(703, "LOCATION"), "CL");
    EXPECT_EQ(opened.size(), 2u);  // checked copies open no form
    EXPECT_EQ(prompts.warnings, std::vector<std::string>{kSomeClaimsNotProcessed});
}

TEST_F(ClaimActionRunTest, ViewOrUpdateOpensTheFormAsTheRowAndTheKeysAsk) {
    addClaim(1, "CL", "ERR");
    addClaim(2, "TR", "CLN");
    addClaim(3, "CL", "DEL");
    // One opening of the form. Whether the list's table was handed over has to be noted during the
    // call, because the pointer is null again afterwards.
    struct Call {
        long claim;
        bool readOnly, useListTable, validate, listTableHanded;
    };
    std::vector<Call> calls;
    std::vector<std::string> switches;
    ClaimFormCalls form{[&](long claim, bool readOnly, bool useListTable, bool validate) {
                            calls.push_back({claim, readOnly, useListTable, validate,
                                             c->ClaimListTableUB92 != nullptr});
                            return true;
                        },
                        [] { return 44L; }};
    // Set before any command runs, because the activity log is searched at the end for the lines
    // they write on entry and exit.
    c->settings.EnableDatabaseDebugMode = true;
    {
        const ClaimActionRules rules(context);
        ClaimViewCommands view(*c, rules, prompts, ClaimHeaderTable::Live(false), form);
        // The last argument asks for validation. The first two calls differ only in that; the
        // third asks for it too, but a transmitted claim opens read-only and goes without.
        view.ViewOrUpdate(1, {"CL", "ERR", "", "MC"}, true);
        view.ViewOrUpdate(1, {"CL", "ERR", "", "MC"}, false);
        view.ViewOrUpdate(2, {"TR", "CLN", "", "MC"}, true);  // not modifiable: read-only, never validated
        view.ViewOrUpdate(3, {"CL", "UNP", "", "MC"}, false);  // deleted since: the warning, no form
        EXPECT_EQ(view.CreateNew().claimToFind, 44);
    }
    // Four requests but three forms, as claim 3 was stopped by the warning.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[0].validate);
    EXPECT_FALSE(calls[1].validate);
    EXPECT_TRUE(calls[2].readOnly);
    EXPECT_FALSE(calls[2].validate);
    EXPECT_EQ(prompts.warnings, std::vector<std::string>{kSingleClaimNotEligible});

    // In archive view the form has to work on the archive: the tables are switched around the call
    // and the list's own header table is lent to the form while it is open.
    context.archiveOpen = context.archiveView = true;
    const ClaimActionRules archive(context);
    ClaimViewCommands archived(*c, archive, prompts, ClaimHeaderTable::Live(false), form,
                               {[&] {
                                    switches.push_back("to");
                                    return true;
                                },
                                [&] { switches.push_back("back"); }});
    archived.ViewOrUpdate(2, {"TR", "CLN", "", "MC"}, false);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[3].useListTable);
    EXPECT_TRUE(calls[3].listTableHanded);
    EXPECT_EQ(c->ClaimListTableUB92, nullptr);
    EXPECT_EQ(switches, (std::vector<std::string>{"to", "back"}));

    std::ifstream in(install + core::kInstitutionalActivityLog);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find("TfrmClaimList.BtnUpdateClick: Enter"), std::string::npos);
    EXPECT_NE(log.find("TfrmClaimList.BtnNewClick: Exit"), std::string::npos);
}

// Plays the window behind the progress line. Key presses are scripted, one entry for each message
// pass, and true means that ESC was pressed during that pass.
struct Surface : ClaimProgressSurface {
    void SetProgressLabels(const std::string&, const std::string& second, const std::string&) override {
        labels.push_back(second);
    }
    void ShowCheckedCount(bool) override {}
    void ProcessMessages() override {
        if (!escapes.empty()) {
            // Asks for the abort from inside the message pass, as a key handler would, so the
            // request arrives while the line is being updated.
            if (escapes.front()) line->RequestAbort();
            escapes.pop_front();
        }
    }
    bool AskYesNo(const std::string& question) override {
        questions.push_back(question);
        return yes;
    }
    ClaimProgressLine* line = nullptr;
    std::deque<bool> escapes;  // an ESC typed during the n-th message pass
    std::vector<std::string> labels, questions;
    bool yes = true;
};

TEST_F(ClaimActionRunTest, EscapeThenYesStopsAfterTheCurrentClaim) {
    for (long n = 1; n <= 4; ++n) addClaim(n, "CL", "UNP");
    Surface surface;
    ClaimProgressLine line(surface);
    // The line needs the surface to be built and the surface needs the line to report ESC, so this
    // link can be set only once both exist.
    surface.line = &line;
    prompts.line = &line;
    line.RequestAbort();  // an ESC before the first claim is dropped
    // Nothing is pressed during the first pass and ESC during the second. The question comes after
    // claim 2, the answer is yes, and so two claims are held while claim 3 stays UNP.
    surface.escapes = {false, true};
    const auto result = checked(ClaimActionKind::HoldOrRelease,
                                {{1, kUnprocessed}, {2, kUnprocessed}, {3, kUnprocessed}, {4, kUnprocessed}});
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.changed, 2);
    EXPECT_EQ(field(3, "STATUS"), "UNP");
    EXPECT_EQ(surface.questions, std::vector<std::string>{kAbortMultipleClaimQuestion});
    EXPECT_EQ(surface.labels.at(1), "Processed 2 of 4 claims ...");
    // A stopped run clears the progress line too, so the last label is empty.
    EXPECT_EQ(surface.labels.back(), "");
}

}  // namespace
}  // namespace claims::operations::list
