/*
 * Runs the edit cycle of both claim kinds on real tables, with a scripted form in place of the
 * modal one and a recording interaction in place of message boxes. A test sets the script's init,
 * show, save and close callbacks to play what the form and its user do inside a session, then
 * calls an entry point of the cycle. It judges the result by the rows of claim n, the rows of its
 * backup copy under the number -n, the header lock as another CODE4 sees it, the texts shown and
 * the activity log. The tests use different claim numbers, so that rows of one case do not disturb
 * another.
 */
#include "claims/framework/cycle/edit_cycle.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "claims/framework/cycle/tests/scripted_host_form.h"
#include "core/recordsets/claim_record_sets.h"
#include "core/recordsets/record_set_fixture.h"
#include "edits/program_exit.h"
#include "platform/interaction/recording_interaction.h"

namespace claims::framework {
namespace {

namespace rs = core::recordsets;
using rs::testing_support::RecordSetTest;

using testing_support::Script;
using testing_support::ScriptedForm;

// One claim kind and its tables. The first entry of tables is the header table; the tests add
// child rows to later ones.
struct KindCase {
  const char* name;
  const ClaimKindDescription& (*kind)();
  std::span<const rs::TDatabaseFileIndexInfo> tables;
};

const KindCase kKinds[] = {
    {"UB92", InstitutionalClaimKind, rs::kClaimTablesUB92},
    {"1500", ProfessionalClaimKind, rs::kClaimTables1500},
};

// GoogleTest finds this by argument-dependent lookup and prints the kind's name for a failing
// parameter instead of its raw bytes.
void PrintTo(const KindCase& k, std::ostream* os) { *os << k.name; }

// Holds two header handles on the same file: hdr under the base fixture's code, as the shared
// table, and listHdr under a CODE4 of its own, as the claim list's table. Which one a session
// locks and writes through depends on useListTable.
class EditCycle : public RecordSetTest, public ::testing::WithParamInterface<KindCase> {
 protected:
  void SetUp() override {
    RecordSetTest::SetUp();
    useTables(GetParam().tables);
    c->settings.CheckRecordLockAttempts = 1;
    hdr = d4open(code, path().c_str());
    ASSERT_NE(hdr, 0u);
    listCode = code4initP();
    code4lockAttempts(listCode, 1);
    // With enforcement on, CodeBase refuses to change a record that is not locked, so an edit
    // through the list handle succeeds only if the session locked the header through that same
    // handle.
    code4lockEnforce(listCode, 1);
    listHdr = d4open(listCode, path().c_str());
    ASSERT_NE(listHdr, 0u);
    cycle = makeCycle();
  }
  void TearDown() override {
    // The cycle goes first: it owns the kept form, which must be destroyed while the tables and
    // handles it may use are still open.
    cycle.reset();
    // Closes listHdr too, since that table was opened under listCode.
    code4initUndo(listCode);
    RecordSetTest::TearDown();
  }

  // The callables capture the fixture and read its members at each call, so a test may change
  // settings or replace the script after the cycle was made.
  std::unique_ptr<ClaimEditCycle> makeCycle() {
    ClaimCycleEnvironment env;
    env.core = [this]() -> core::Core& { return *c; };
    env.interaction = [this]() -> platform::UserInteraction& { return ui; };
    env.recordSets = [this] { return ctx; };
    env.sharedHeader = [this] { return ClaimHeaderHandle{code, hdr}; };
    env.listHeader = [this] { return ClaimHeaderHandle{listCode, listHdr}; };
    env.createForm = [this] { return std::make_unique<ScriptedForm>(script); };
    return std::make_unique<ClaimEditCycle>(kind(), env);
  }

  const ClaimKindDescription& kind() const { return GetParam().kind(); }
  std::span<const rs::TDatabaseFileIndexInfo> tables() const { return GetParam().tables; }
  const char* header() const { return tables()[0].TableName; }
  std::string path() const { return data + header(); }

  // True when no table of the kind holds a row for n. A negative n asks about the backup copy of
  // claim -n, so emptyAt(-40) means that claim 40 has no copy left.
  bool emptyAt(long n) const {
    for (const auto& [table, rows] : set(tables(), n))
      if (!rows.empty()) return false;
    return true;
  }
  // Positions h on n's header and locks it, as the form's caller does.
  void positionLocked(DATA4 h, long n) {
    d4tagSelect(h, d4tag(h, "C_CLAIM"));
    ASSERT_TRUE(rs::SeekFirstLiveRow(h, rs::RecordSetKey(n)));
    // The lock stays with h until the caller's d4unlock. A failed ASSERT in here ends only this
    // helper, not the test that called it.
    ASSERT_EQ(d4lock(h, d4recNo(h)), 0);
  }
  // The user's edit: a header field through the session's locked header, a
  // child row added.
  void edit(DATA4 h, long n) {
    ASSERT_EQ(f4assign(d4field(h, "STATUS"), "HLD"), 0);
    ASSERT_EQ(d4flush(h), 0);
    addRow(tables()[3].TableName, n, 999);
  }
  // The same edit on a twin of the claim (row texts leave the number out),
  // for the rows an edited claim must hold.
  std::map<std::string, rs::testing_support::Rows> editedTwin(long twin, int seed) {
    // The same seed as the claim's own gives the twin equal rows, so after the same edit the two
    // sets can be compared whole.
    addSet(tables(), twin, seed);
    positionLocked(hdr, twin);
    edit(hdr, twin);
    d4unlock(hdr);
    return set(tables(), twin);
  }
  // Another workstation tries the header lock.
  bool lockedElsewhere(long n) const {
    const DATA4 d = d4open(reader, path().c_str());
    d4tagSelect(d, d4tag(d, "C_CLAIM"));
    bool held = false;
    // A claim without a live header row also gives false, so after a purge this shows only that no
    // lock was met. A lock obtained here goes with the d4close below.
    if (rs::SeekFirstLiveRow(d, rs::RecordSetKey(n))) held = d4lock(d, d4recNo(d)) != 0;
    d4close(d);
    // CodeBase functions refuse to work while an error code is set, so an error left by the probe
    // would spoil later reads through reader.
    code4errorCode(reader, 0);
    return held;
  }
  // A restore of n that stopped half way, after an edit of its own.
  void leaveRestorePending(long n) {
    positionLocked(hdr, n);
    ASSERT_TRUE(kind().Preserve(ctx, n));
    ASSERT_EQ(f4assign(d4field(hdr, "STATUS"), "ERR"), 0);
    ASSERT_EQ(d4flush(hdr), 0);
    addRow(tables()[4].TableName, n, 555);
    rs::testing::FailAfter(12);
    ASSERT_FALSE(kind().Restore(ctx, n, hdr));
    // Turns the injected failure off again, so that the cycle under test can complete the restore.
    rs::testing::FailAfter(-1);
    // The cycle must be able to take the header lock itself.
    d4unlock(hdr);
    ASSERT_TRUE(rs::RestorePending(ctx, header(), n));
  }
  // Matches the start of a text only, so a test need not repeat the whole message.
  bool said(const std::string& start) const {
    for (const auto& t : ui.texts())
      if (t.rfind(start, 0) == 0) return true;
    return false;
  }
  static int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    // Moves on by one character per hit, so overlapping hits count: "aa" occurs twice in "aaa".
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  CODE4 listCode = 0;
  DATA4 hdr = 0, listHdr = 0;
  platform::RecordingInteraction ui;
  Script script;
  // Declared last and so destroyed first, before the script and the interaction that its callables
  // refer to.
  std::unique_ptr<ClaimEditCycle> cycle;
};

INSTANTIATE_TEST_SUITE_P(Kinds, EditCycle, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// How the scripted edit ends: purged is a cancel with purgeOnCancel set, neither a close with both
// Saved and Cancelled false.
enum class Outcome { saved, cancelled, purged, neither };
// What lies at -n when the session starts: nothing, an old copy with no restore pending, or the
// copy that an unfinished restore still needs.
enum class Backup { absent, present, pending };

// Covers 2 tables x 3 backups x 4 outcomes, claims 101 to 124, with their edited twins at 1101 to
// 1124. With the shared table the outcome decides what becomes of the claim; with the list's table
// there is no copy, so the edit stays even after a cancel.
TEST_P(EditCycle, ShowClaimSettlesEachOutcomeOnTheClaimItsCopyAndItsLock) {
  const Outcome outcomes[] = {Outcome::saved, Outcome::cancelled, Outcome::purged, Outcome::neither};
  const Backup backups[] = {Backup::absent, Backup::present, Backup::pending};
  long n = 100;
  for (const bool listTable : {false, true})
    for (const Backup backup : backups)
      for (const Outcome outcome : outcomes) {
        ++n;
        SCOPED_TRACE(testing::Message() << "claim " << n << " list " << listTable << " backup "
                                        << static_cast<int>(backup) << " outcome " << static_cast<int>(outcome));
        addSet(tables(), n, 1);
        // Taken before any interrupted edit is staged, so in the pending cases it is the claim as
        // it was before that edit.
        const auto original = set(tables(), n);
        const auto edited = editedTwin(n + 1000, 1);
        // Seeded with 7 where the claim has 1, so a cancel that used this old copy instead of a
        // fresh one would not give back the original rows.
        if (backup == Backup::present) addSet(tables(), -n, 7, 1);  // a copy some earlier edit left
        if (backup == Backup::pending) leaveRestorePending(n);
        // Taken after the staging: for the list's table, which leaves a pending restore alone, the
        // rows are counted from this state.
        const auto before = set(tables(), n);
        const auto shadowBefore = set(tables(), -n);

        script = Script{};
        script.show = [&](ClaimSession& s) {
          edit(s.Header.data, n);
          s.Saved = outcome == Outcome::saved;
          s.Cancelled = outcome == Outcome::cancelled || outcome == Outcome::purged;
        };
        const bool result =
            cycle->ShowClaim(n, false, listTable, outcome == Outcome::purged, false, false, nullptr);
        // An edit closed with neither Save nor Cancel stands and counts as success; only the two
        // cancels give false.
        EXPECT_EQ(result, outcome == Outcome::saved || outcome == Outcome::neither);
        EXPECT_EQ(script.shows, 1);
        EXPECT_FALSE(lockedElsewhere(n));
        EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();

        if (listTable) {
          // No copy was made, so none is dropped, restored or purged.
          EXPECT_EQ(set(tables(), -n), shadowBefore);
          EXPECT_EQ(field(header(), "CLM_ALL", n, "STATUS"), "HLD");
          EXPECT_EQ(rows(tables()[3].TableName, tables()[3].TagName, n).size(),
                    before.at(tables()[3].TableName).size() + 1);
          EXPECT_EQ(rs::RestorePending(ctx, header(), n), backup == Backup::pending);
        } else {
          EXPECT_TRUE(emptyAt(-n));
          EXPECT_FALSE(rs::RestorePending(ctx, header(), n));
          switch (outcome) {
            case Outcome::saved:
            case Outcome::neither:
              // In the pending case this also proves that the restore was completed before the
              // form edited the claim, since the twin never had the interrupted edit's status or
              // child row.
              EXPECT_EQ(set(tables(), n), edited);
              break;
            case Outcome::cancelled:
              // The pending case ends here too, at the state before the interrupted edit, because
              // the new copy is made only once that edit has been rolled back.
              EXPECT_EQ(set(tables(), n), original);
              break;
            case Outcome::purged:
              EXPECT_TRUE(emptyAt(n));
              break;
          }
        }
        ui.clear();
      }
}

TEST_P(EditCycle, ShowClaimOpensFlagsTheSessionAndGatesItsWrites) {
  addSet(tables(), 5, 1);
  // Stands in for a list by its address alone: the test checks that the same pointer reaches the
  // session, and nothing may read through it.
  edits::TEditValidationList* const runList = reinterpret_cast<edits::TEditValidationList*>(&script);
  struct Case {
    bool readOnly, listTable;
  };
  for (const Case k : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    // With no show callback the form closes at once with neither Save nor Cancel, which ShowClaim
    // reports as true.
    script.show = {};
    ASSERT_TRUE(cycle->ShowClaim(5, k.readOnly, k.listTable, false, true, true, runList));
    EXPECT_TRUE(script.shown.ValidateOnOpen);
    EXPECT_TRUE(script.shown.ShowCancelRun);
    EXPECT_EQ(script.shown.RunList, runList);
    // A read-only session and a list-table session each close claim data to writes, while the paid
    // fields stay open in all three cases.
    EXPECT_EQ(script.shown.Gate.Allows(ClaimWrite::ClaimData), !k.readOnly && !k.listTable);
    EXPECT_TRUE(script.shown.Gate.Allows(ClaimWrite::PaymentPaidFields));
    EXPECT_EQ(cycle->ActiveSession(), nullptr);
  }
  EXPECT_EQ(script.inits, 3);
  EXPECT_EQ(script.destroyed, 0);  // the form is kept between calls
  cycle->FreeClaim();
  EXPECT_EQ(script.destroyed, 1);
  EXPECT_EQ(cycle->KeptForm(), nullptr);
}

// The form loads (and locks the child rows of) a claim whose header the
// session holds locked already, and, unless the list's table is shown,
// after its backup copy was made: a cancel then has the rows as loaded.
TEST_P(EditCycle, TheFormLoadsTheClaimUnderItsHeaderLockAfterItsCopy) {
  for (const bool listTable : {false, true}) {
    SCOPED_TRACE(listTable);
    const long n = listTable ? 12 : 11;
    addSet(tables(), n, 1);
    bool locked = false, copied = false;
    script = Script{};
    // Lock and copy have to be looked at from inside the preparation: both are gone again by the
    // time ShowClaim returns.
    script.init = [&](ClaimSession&) {
      locked = lockedElsewhere(n);
      copied = !emptyAt(-n);
      return true;
    };
    script.show = {};
    ASSERT_TRUE(cycle->ShowClaim(n, false, listTable, false, false, false, nullptr));
    EXPECT_TRUE(locked);
    EXPECT_EQ(copied, !listTable);
    EXPECT_FALSE(lockedElsewhere(n));
  }
}

// A forked child holds the header lock while the parent tries both entry points. The two pipes fix
// the order: the child reports 'L' once it has the lock and keeps it until the parent sends a byte
// back.
TEST_P(EditCycle, AClaimLockedByAnotherProcessOrMissingIsNotOpened) {
  addSet(tables(), 8, 1);
  const auto original = set(tables(), 8);
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child opens the table under a CODE4 of its own, so its lock does not rest on the handles
    // inherited from the parent.
    const CODE4 other = code4initP();
    const DATA4 d = d4open(other, path().c_str());
    d4tagSelect(d, d4tag(d, "C_CLAIM"));
    char b = rs::SeekFirstLiveRow(d, rs::RecordSetKey(8)) && d4lock(d, d4recNo(d)) == 0 ? 'L' : 'F';
    if (write(toParent[1], &b, 1) != 1 || read(toChild[0], &b, 1) != 1) _exit(2);
    // Ends the child without running exit handlers or the rest of the test, which belong to the
    // parent; its lock ends with the process.
    _exit(0);
  }
  char b = 0;
  // Blocks until the child has reported, so ShowClaim cannot run before the lock is held.
  ASSERT_EQ(read(toParent[0], &b, 1), 1);
  ASSERT_EQ(b, 'L');

  EXPECT_FALSE(cycle->ShowClaim(8, false, false, false, false, false, nullptr));
  EXPECT_TRUE(said(cycle_texts::kLockFailed));
  EXPECT_EQ(cycle->ProcessClaim(8, false, nullptr), kProcessLockFailed);
  EXPECT_EQ(script.inits, 0);
  EXPECT_TRUE(emptyAt(-8));
  ui.clear();

  EXPECT_EQ(write(toChild[1], &b, 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(set(tables(), 8), original);

  // Claim 9 was never added, so the search fails before there is anything to lock.
  EXPECT_FALSE(cycle->ShowClaim(9, false, false, false, false, false, nullptr));
  EXPECT_TRUE(said(std::string(cycle_texts::kNotFound) + "9" + cycle_texts::kNotFoundTail));
  EXPECT_EQ(cycle->ProcessClaim(9, false, nullptr), kProcessNotFound);
  EXPECT_EQ(script.inits, 0);
  EXPECT_TRUE(emptyAt(-9));
}

// Runs 42 claims, 201 to 242, through ProcessClaim. In an unattended run a fatal finding stores
// ERF whatever the setting, and a non-fatal one stores ERR only if the setting allows it. So ERF
// with a non-fatal finding becomes ERR with the setting on and stays ERF with it off.
TEST_P(EditCycle, ProcessClaimResultAndStatusOverStatusResultRunAndSetting) {
  struct Case {
    const char* before;
    int found;  // 0 clean, 1 non-fatal, 2 fatal
    bool interactive, allowERR;
    const char* after;
    std::uint8_t result;
  };
  std::vector<Case> cases = {
      {"UNP", 1, false, false, "UNP", 1}, {"UNP", 1, false, true, "ERR", 1}, {"UNP", 2, false, false, "ERF", 2},
      {"UNP", 2, false, true, "ERF", 2},  {"ERR", 1, false, false, "ERR", 1}, {"ERR", 1, false, true, "ERR", 1},
      {"ERR", 2, false, false, "ERF", 2}, {"ERR", 2, false, true, "ERF", 2},  {"ERF", 1, false, false, "ERF", 1},
      {"ERF", 1, false, true, "ERR", 1},  {"ERF", 2, false, false, "ERF", 2}, {"ERF", 2, false, true, "ERF", 2},
  };
  for (const char* before : {"UNP", "ERR", "ERF"})
    for (const bool allow : {false, true}) {
      cases.push_back({before, 0, false, allow, "CLN", 0});
      cases.push_back({before, 0, true, allow, "CLN", 0});
      // Interactive: marked UNP, shown, closed without Save: cancelled.
      cases.push_back({before, 1, true, allow, "UNP", 3});
      cases.push_back({before, 2, true, allow, "UNP", 3});
    }
  for (const char* status : {"CLN", "HLD", "DEL"})
    for (const bool interactive : {false, true})
      cases.push_back({status, 2, interactive, false, status, std::uint8_t(status[0] == 'C' ? 7 : 8)});

  long n = 200;
  for (const Case& k : cases) {
    ++n;
    SCOPED_TRACE(testing::Message() << k.before << " found " << k.found << " interactive " << k.interactive
                                    << " allow " << k.allowERR);
    addSet(tables(), n, 2);
    positionLocked(hdr, n);
    ASSERT_EQ(f4assign(d4field(hdr, "STATUS"), k.before), 0);
    d4unlock(hdr);
    // Both kinds' settings are set, so one table of cases serves either kind.
    c->settings.AllowClaimUB92ProcessSaveWithERR = k.allowERR;
    c->settings.AllowClaim1500ProcessSaveWithERR = k.allowERR;
    script = Script{};
    // The first flag is set for fatal findings only, the second for either sort: found 1 gives
    // {false, true}, found 2 gives {true, true}.
    script.outcome = {k.found == 2, k.found >= 1};
    script.save = [&](ClaimSession& s) {
      EXPECT_TRUE(s.Silent && s.AlreadyActivated && s.SaveWithErrors);
      if (k.found == 0) {
        // The save itself marks a clean claim CLN; a save with findings leaves the status for the
        // cycle to set.
        f4assign(d4field(s.Header.data, "STATUS"), "CLN");
        d4flush(s.Header.data);
      }
    };
    EXPECT_EQ(cycle->ProcessClaim(n, k.interactive, nullptr), k.result);
    EXPECT_EQ(field(header(), "CLM_ALL", n, "STATUS"), k.after);
    // Results 0 to 3 all come after a save. Results 7 and 8 are decided on the stored status,
    // before the form is used.
    EXPECT_EQ(script.saves, k.result <= 3 ? 1 : 0);
    EXPECT_EQ(script.shows, k.result == 3 ? 1 : 0);
    EXPECT_FALSE(lockedElsewhere(n));
    EXPECT_TRUE(emptyAt(-n));
    EXPECT_TRUE(ui.texts().empty());
  }
}

// Preparation fails for the same claim in an unattended and an interactive run. Neither may save,
// show or change anything, and the lock must be free after each, or the second call would end as a
// lock failure instead.
TEST_P(EditCycle, ProcessClaimWhosePreparationFailsIsASystemError) {
  addSet(tables(), 30, 1);
  positionLocked(hdr, 30);
  ASSERT_EQ(f4assign(d4field(hdr, "STATUS"), "UNP"), 0);
  d4unlock(hdr);
  const auto before = set(tables(), 30);
  script.init = [](ClaimSession&) { return false; };
  for (const bool interactive : {false, true}) {
    EXPECT_EQ(cycle->ProcessClaim(30, interactive, nullptr), kProcessSystemError);
    EXPECT_FALSE(lockedElsewhere(30));
  }
  EXPECT_EQ(script.saves, 0);
  EXPECT_EQ(script.shows, 0);
  EXPECT_EQ(script.keptOpen, 2);  // released with the run's tables kept open
  EXPECT_EQ(set(tables(), 30), before);
  cycle->ProcessRunCleanup();
  // One release for the whole run, not one per claim: it comes with the cleanup.
  EXPECT_EQ(script.releases, 1);
}

TEST_P(EditCycle, AFailedPreparationLeavesNoHalfClaim) {
  // An existing claim: whatever preparation wrote is undone from the copy.
  addSet(tables(), 40, 1);
  const auto original = set(tables(), 40);
  script.init = [&](ClaimSession& s) {
    edit(s.Header.data, 40);
    return false;
  };
  // True although the form was never shown: the claim was found and locked and nobody cancelled. A
  // caller tells this case apart by PreparationFailed().
  EXPECT_TRUE(cycle->ShowClaim(40, false, false, false, false, false, nullptr));
  EXPECT_EQ(script.shows, 0);
  EXPECT_EQ(set(tables(), 40), original);
  EXPECT_TRUE(emptyAt(-40));
  EXPECT_FALSE(lockedElsewhere(40));

  // A new claim whose header and a child row went in before the failure.
  script = Script{};
  // For a new claim the form's preparation appends the header row itself. There is no earlier
  // state to go back to, so undoing it means removing all rows of the new number.
  script.init = [&](ClaimSession& s) {
    const DATA4 h = s.Header.data;
    EXPECT_FALSE(s.ExistingClaim);
    EXPECT_EQ(d4appendBlank(h), 0);
    f4assignLong(d4fieldJ(h, 1), 41);
    EXPECT_EQ(d4flush(h), 0);
    // Tells the cycle which claim the preparation has begun; the number then appears in the
    // message checked below.
    s.ClaimNumber = 41;
    addRow(tables()[1].TableName, 41, 3);
    return false;
  };
  EXPECT_EQ(cycle->EnterClaim(), 0);
  EXPECT_EQ(script.shows, 0);
  EXPECT_TRUE(emptyAt(41));
  EXPECT_TRUE(said("The new claim (41) could not be prepared"));
  EXPECT_NE(activityLog(kind().Institutional).find("The new claim (41)"), std::string::npos);
}

// The last case sets both Saved and Cancelled: the cancel wins, the rows go and the result is 0. A
// close with neither flag keeps the rows but still returns 0, so 0 does not prove that the claim
// is gone.
TEST_P(EditCycle, EnterClaimKeepsOrPurgesTheNewClaim) {
  struct Case {
    Outcome outcome;
    bool kept;
    bool savedBefore = false;  // a save, then the edit abandoned
  };
  long n = 60;
  for (const Case k : {Case{Outcome::saved, true}, Case{Outcome::cancelled, false}, Case{Outcome::neither, true},
                       Case{Outcome::cancelled, false, true}}) {
    ++n;
    SCOPED_TRACE(n);
    script = Script{};
    script.init = [&](ClaimSession& s) {
      const DATA4 h = s.Header.data;
      EXPECT_EQ(d4appendBlank(h), 0);
      f4assignLong(d4fieldJ(h, 1), n);
      EXPECT_EQ(d4flush(h), 0);
      // Locks the new row, as the cycle checks after the edit that the header is still locked;
      // without this the session would report a lost lock.
      EXPECT_EQ(d4lock(h, d4recNo(h)), 0);
      s.ClaimNumber = n;
      addRow(tables()[1].TableName, n, 3);
      return true;
    };
    script.show = [&](ClaimSession& s) {
      s.Saved = k.outcome == Outcome::saved || k.savedBefore;
      s.Cancelled = k.outcome == Outcome::cancelled;
    };
    // A removed claim's number is never returned.
    EXPECT_EQ(cycle->EnterClaim(), k.outcome == Outcome::saved ? n : 0);
    EXPECT_EQ(emptyAt(n), !k.kept);
    EXPECT_FALSE(lockedElsewhere(n));
    EXPECT_TRUE(ui.texts().empty());
  }
}

TEST_P(EditCycle, ALostHeaderLockIsReportedAndTheSessionStillSettles) {
  addSet(tables(), 70, 1);
  const auto original = set(tables(), 70);
  script.show = [&](ClaimSession& s) {
    edit(s.Header.data, 70);
    // Drops the lock in mid-session. The cycle reports it, yet must still carry out the cancel
    // from the copy.
    d4unlock(s.Header.data);
    s.Cancelled = true;
  };
  EXPECT_FALSE(cycle->ShowClaim(70, false, false, false, false, false, nullptr));
  EXPECT_TRUE(said("ShowClaim(): Claim was unlocked unexpectedly."));
  EXPECT_EQ(set(tables(), 70), original);

  // A processing run shows it too (an unattended run's interaction logs it).
  ui.clear();
  positionLocked(hdr, 70);
  ASSERT_EQ(f4assign(d4field(hdr, "STATUS"), "UNP"), 0);
  d4unlock(hdr);
  script = Script{};
  // Unlocks but leaves the status at UNP, so the second run below processes the claim again
  // instead of finding it already clean.
  script.save = [](ClaimSession& s) { d4unlock(s.Header.data); };
  edits::TEditValidationList* const runList = reinterpret_cast<edits::TEditValidationList*>(&script);
  for (edits::TEditValidationList* list : {runList, static_cast<edits::TEditValidationList*>(nullptr)})
    EXPECT_EQ(cycle->ProcessClaim(70, false, list), kProcessClean);
  // One message from each run: the report does not depend on whether a run list was passed.
  EXPECT_EQ(ui.texts(), std::vector<std::string>(2, "ProcessClaim(): Claim was unlocked unexpectedly."));
}

TEST_P(EditCycle, ForceCloseAsksAShownFormOnceAndLogsTheUnsavedChanges) {
  EXPECT_TRUE(cycle->ForceCloseClaimForm());  // no form yet
  addSet(tables(), 80, 1);
  std::vector<bool> answers;
  script.unsaved = true;
  script.show = [&](ClaimSession& s) {
    edit(s.Header.data, 80);
    // Asks again while the form is still up: each call answers false, but only the first sends a
    // close request and writes a log line.
    for (int i = 0; i < 3; ++i) answers.push_back(cycle->ForceCloseClaimForm());
  };
  EXPECT_TRUE(cycle->ShowClaim(80, false, false, false, false, false, nullptr));
  EXPECT_EQ(answers, std::vector<bool>({false, false, false}));
  EXPECT_EQ(script.closeRequests, 1);
  EXPECT_EQ(occurrences(activityLog(kind().Institutional), "ForceCloseClaimForm: claim 80"), 1);
  EXPECT_TRUE(cycle->ForceCloseClaimForm());  // hidden again

  // A close query that lets the form go: the changes are abandoned and said so.
  const auto kept = set(tables(), 80);  // the first session closed without Save or Cancel
  answers.clear();
  // Plays a close query that gives in to a forced close by cancelling the edit.
  script.close = [](ClaimSession& s) {
    if (s.ForceClose) s.Cancelled = true;
  };
  script.show = [&](ClaimSession& s) {
    edit(s.Header.data, 80);
    answers.push_back(cycle->ForceCloseClaimForm());
  };
  EXPECT_FALSE(cycle->ShowClaim(80, false, false, false, false, false, nullptr));
  EXPECT_EQ(answers, std::vector<bool>({false}));
  // The second edit is undone, while the first session's edit, closed without Cancel, is part of
  // kept and remains.
  EXPECT_EQ(set(tables(), 80), kept);
  EXPECT_EQ(occurrences(activityLog(kind().Institutional), "Claim 80: unsaved changes abandoned by a forced close."),
            1);
}

// Ends the program in the middle of an edit through each way in: a plain edit, one that purges on
// cancel, and a new claim. The first must get its rows back, the other two must vanish.
TEST_P(EditCycle, AProgramEndDuringAnEditUndoesItAsCancelWouldInTheChildProcess) {
  enum class Entry { show, copy, enter };
  long n = 300;
  for (const int exitCode : {500, 2003})
    for (const Entry entry : {Entry::show, Entry::copy, Entry::enter}) {
      ++n;
      SCOPED_TRACE(testing::Message() << exitCode << " entry " << static_cast<int>(entry));
      if (entry != Entry::enter) addSet(tables(), n, 1);
      const auto original = set(tables(), n);
      script = Script{};
      script.init = [&](ClaimSession& s) {
        if (entry != Entry::enter) return true;
        const DATA4 h = s.Header.data;
        d4appendBlank(h);
        f4assignLong(d4fieldJ(h, 1), n);
        d4flush(h);
        d4lock(h, d4recNo(h));
        s.ClaimNumber = n;
        return true;
      };
      script.show = [&](ClaimSession& s) {
        edit(s.Header.data, n);
        edits::EndProgram(exitCode);
      };
      // The statement runs in a child process, so the parent's script and cycle see nothing of it.
      // What the child did is checked in the table files and the log.
      EXPECT_EXIT(
          {
            if (entry == Entry::enter)
              cycle->EnterClaim();
            else
              cycle->ShowClaim(n, false, false, entry == Entry::copy, false, false, nullptr);
          },
          ::testing::ExitedWithCode(exitCode & 0xFF), "");  // the status keeps the low byte
      if (entry == Entry::show)
        EXPECT_EQ(set(tables(), n), original);
      else
        EXPECT_TRUE(emptyAt(n));
      EXPECT_TRUE(emptyAt(-n));
      EXPECT_FALSE(lockedElsewhere(n));
      EXPECT_NE(activityLog(kind().Institutional)
                    .find("Claim " + std::to_string(n) + ": the program ends (exit code " + std::to_string(exitCode)),
                std::string::npos);
    }
}

// The error must reach the caller, but only after the rows are put back, the copy dropped, the
// lock freed and the active session cleared.
TEST_P(EditCycle, AnErrorOutOfTheFormUndoesTheSessionAndUnlocks) {
  addSet(tables(), 90, 1);
  const auto original = set(tables(), 90);
  script.show = [&](ClaimSession& s) {
    edit(s.Header.data, 90);
    throw std::runtime_error("form failure");
  };
  EXPECT_THROW(cycle->ShowClaim(90, false, false, false, false, false, nullptr), std::runtime_error);
  EXPECT_EQ(set(tables(), 90), original);
  EXPECT_TRUE(emptyAt(-90));
  EXPECT_FALSE(lockedElsewhere(90));
  EXPECT_EQ(cycle->ActiveSession(), nullptr);
}

TEST_P(EditCycle, APendingRestoreThatCannotBeFinishedOpensNothing) {
  addSet(tables(), 95, 1);
  leaveRestorePending(95);
  const auto before = set(tables(), 95);
  const auto shadow = set(tables(), -95);
  // Makes the cycle's own attempt to complete the pending restore fail.
  rs::testing::FailAfter(0);
  EXPECT_FALSE(cycle->ShowClaim(95, false, false, false, false, false, nullptr));
  rs::testing::FailAfter(-1);
  EXPECT_TRUE(said(cycle_texts::kRestoreFailed));
  EXPECT_EQ(script.inits, 0);
  EXPECT_TRUE(rs::RestorePending(ctx, header(), 95));
  EXPECT_EQ(set(tables(), -95), shadow);  // no new copy over the one the restore still needs
  // The claim stays half restored, just as it was found. With its copy intact and the restore
  // still pending, a later call can try again.
  EXPECT_EQ(set(tables(), 95), before);
  EXPECT_FALSE(lockedElsewhere(95));
}

TEST_P(EditCycle, DebugModeTracesTheInstitutionalEntryPoints) {
  c->settings.EnableDatabaseDebugMode = true;
  addSet(tables(), 96, 1);
  // Asks for a close while the form is shown, to bring out the two ForceCloseClaimForm lines
  // expected below.
  script.show = [&](ClaimSession&) { cycle->ForceCloseClaimForm(); };
  cycle->ShowClaim(96, true, false, false, false, false, nullptr);
  cycle->ProcessRunCleanup();
  cycle->FreeClaim();
  const std::string log = activityLog(kind().Institutional);
  const char* lines[] = {"ShowClaim (Inst ; 96): Enter", "ForceCloseClaimForm (Inst): Closing Claim Form",
                         "ForceCloseClaimForm (Inst): Form Closed", "ShowClaim (Inst): Exit",
                         "ProcessRunCleanup (Inst): Exit", "FreeClaim (Inst): Exit"};
  // Checks both ways: each line must be in the log of the institutional kind and absent from that
  // of the professional kind.
  for (const char* line : lines) EXPECT_EQ(log.find(line) != std::string::npos, kind().Institutional) << line;
}

}  // namespace
}  // namespace claims::framework
