/*
 * Runs the claim copy, delete, shadow, restore and batch purge routines over real table files,
 * once for the UB92 kind and once for the 1500 kind, and compares whole sets of rows before and
 * after. The claim tests fill the tables through the fixture, call the routines through the
 * function pointers of their ClaimRoutines parameter and read the tables back. The interruption
 * tests arm a failure or a kill at the n-th row change, run the same call again and expect the end
 * state of an undisturbed run. The last two tests check shared helpers alone.
 */
#include "core/recordsets/claim_record_sets.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/recordsets/record_set_fixture.h"
#include "platform/testing/child_starter.h"
#include "platform/testing/sanitizer_build.h"

namespace core::recordsets {
namespace {

using testing_support::RecordSetTest;
using testing_support::Rows;

// The routines of one claim kind, so each test runs over both.
struct ClaimRoutines {
  // Becomes the suffix of the test names, so it may hold only letters, digits and underscores.
  const char* name;
  // Entry 0 is the header table. The tests index child tables up to entry 5, so a kind needs at
  // least six entries.
  std::span<const TDatabaseFileIndexInfo> tables;
  // Selects the activity log in which the tests look for this kind's failures.
  bool institutional;
  // The four flags are, in order, reset the header, clear the submission fields, copy payments,
  // copy responses.
  bool (*duplicate)(const RecordSetContext&, long, long, bool, bool, bool, bool);
  bool (*remove)(const RecordSetContext&, long, DATA4, bool);
  bool (*preserve)(const RecordSetContext&, long);
  bool (*discard)(const RecordSetContext&, long);
  bool (*restore)(const RecordSetContext&, long, DATA4);
  bool (*batch)(const RecordSetContext&, long, DATA4, TClaimBatchInfo&);
  // Child table that stays empty in a copy unless payments are asked for; the responses table
  // follows its own flag in the same way.
  const char* payments;
  const char* responses;
};

// The entries are positional and must follow the field order of the struct. Preserve and discard
// have the same type, so swapping them would compile and test the wrong routine.
const ClaimRoutines kKinds[] = {
    {"UB92", kClaimTablesUB92, true, DuplicateClaimUB92, DeleteClaimUB92, PreserveClaimUB92,
     DiscardPreservedClaimUB92, RestorePreservedClaimUB92, BatchDeleteClaimsUB92, "BCCPYMNT", "BCRSPNS"},
    {"1500", kClaimTables1500, false, DuplicateClaim1500, DeleteClaim1500, PreserveClaim1500,
     DiscardPreservedClaim1500, RestorePreservedClaim1500, BatchDeleteClaims1500, "BSCPYMNT", "BSRSPNS"},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of ClaimRoutines;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const ClaimRoutines& r, std::ostream* os) { *os << r.name; }

class RecordsetsClaims : public RecordSetTest, public ::testing::WithParamInterface<ClaimRoutines> {
 protected:
  void SetUp() override {
    RecordSetTest::SetUp();
    useTables(k().tables);
  }
  const ClaimRoutines& k() const { return GetParam(); }
  const char* header() const { return k().tables[0].TableName; }
  // Looks in the header and every child table, so child rows left behind without a header count as
  // not empty.
  bool emptyAt(long number) const {
    for (const auto& [table, rows] : set(k().tables, number))
      if (!rows.empty()) return false;
    return true;
  }
  // What an edit does to claim N: header field and memo, a child row changed,
  // one added, one removed.
  void editClaim(long n) {
    // Works on the caller's handle, which must already stand on claim n: openCallerTable has to
    // run first.
    const DATA4 d = caller;
    ASSERT_EQ(f4assign(d4field(d, "STATUS"), "ERR"), 0);
    ASSERT_EQ(f4memoAssign(d4field(d, "ERROR_CD"), "changed memo"), 0);
    ASSERT_EQ(d4flush(d), 0);
    const char* child = k().tables[2].TableName;
    const DATA4 c = d4open(reader, (data + child).c_str());
    d4tagSelect(c, d4tag(c, k().tables[2].TagName));
    ASSERT_EQ(d4seek(c, RecordSetKey(n).c_str()), 0);
    // The tables are open shared, so each row is locked before it is changed or deleted.
    ASSERT_EQ(d4lock(c, d4recNoLow(c)), 0);
    // Field 1 holds the claim number and must stay as it is, or the row would leave the claim; the
    // search for a character field to overwrite therefore starts at field 2.
    int text = 2;
    while (f4type(d4fieldJ(c, text)) != 'C') ++text;
    ASSERT_EQ(f4assign(d4fieldJ(c, text), "X"), 0);
    // Moves to the second row of the same claim, so tables[2] must hold at least two rows for n.
    // The row changed above stays, this one goes.
    ASSERT_EQ(d4seekNext(c, RecordSetKey(n).c_str()), 0);
    ASSERT_EQ(d4lock(c, d4recNoLow(c)), 0);
    d4delete(c);
    d4close(c);
    // The seed 999 is used for no original row, so the added row can't be mistaken for one of
    // them.
    addRow(k().tables[4].TableName, n, 999);
  }
  // A claim for the loops over every interruption point: the header, two
  // rows in the table the edit changes and one in the table it adds to (the
  // other child tables empty, so each run stays short).
  void addSmallClaim(long n) {
    addRow(header(), n, 1);
    addRow(k().tables[2].TableName, n, 2);
    addRow(k().tables[2].TableName, n, 3);
    addRow(k().tables[4].TableName, n, 4);
  }
  // Leaves the claim edited, its shadow in place and the caller's table open; the test itself runs
  // the restore and closes the handle. A failed assertion in here returns only from this helper,
  // not from the test that called it.
  void preserveEditCancel(long n) {
    openCallerTable(header(), "CLM_ALL", n);
    ASSERT_TRUE(k().preserve(ctx, n));
    editClaim(n);
  }
};

INSTANTIATE_TEST_SUITE_P(Kinds, RecordsetsClaims, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RecordsetsClaims, PreserveEditRestoreGivesBackTheClaimOnItsRecordWithTheLockHeld) {
  addSet(k().tables, 41, 1);
  addSet(k().tables, 42, 2);  // a neighbour that must not move
  const auto original = set(k().tables, 41);
  const auto neighbour = set(k().tables, 42);
  // The record number is kept because the restore has to bring the old contents back into this
  // same record, under the caller's open handle.
  const long rec = openCallerTable(header(), "CLM_ALL", 41);
  ASSERT_TRUE(k().preserve(ctx, 41));
  EXPECT_EQ(set(k().tables, -41), original);
  editClaim(41);
  // Guards the test itself: if the edit changed nothing, the comparison after the restore would
  // pass without proving anything.
  ASSERT_NE(set(k().tables, 41), original);

  ASSERT_TRUE(k().restore(ctx, 41, caller));
  EXPECT_EQ(set(k().tables, 41), original);
  EXPECT_EQ(set(k().tables, 42), neighbour);
  EXPECT_TRUE(emptyAt(-41));
  EXPECT_EQ(d4recNoLow(caller), rec);
  // A result of 1 means the record is still locked through the caller's handle, so the restore did
  // not give the lock away.
  EXPECT_EQ(d4lockTest(caller, rec), 1);
  EXPECT_TRUE(journals().empty());
}

TEST_P(RecordsetsClaims, PreserveDropsAnOldShadowAndItsHeaderlessRowsAndDiscardLeavesNone) {
  addSet(k().tables, 7, 1);
  addSet(k().tables, -7, 5, 1);  // an old shadow ...
  // Takes away only the header row. Preserve must then clear the child tables at -7 without
  // relying on a header to tell it that a shadow exists; rows left there would mix with the new
  // shadow and break the comparison below.
  ASSERT_TRUE(DeleteKeyRows(ctx, header(), "CLM_ALL", RecordSetKey(-7)));  // ... whose header is gone
  ASSERT_TRUE(k().preserve(ctx, 7));
  EXPECT_EQ(set(k().tables, -7), set(k().tables, 7));
  ASSERT_TRUE(k().discard(ctx, 7));
  EXPECT_TRUE(emptyAt(-7));
  EXPECT_FALSE(emptyAt(7));
}

TEST_P(RecordsetsClaims, DuplicateResetsTheHeaderAndCopiesPaymentsAndResponsesOnlyWhenAsked) {
  // Eight date characters and a terminating zero, which the initialiser supplies.
  char today[9] = {};
  date4today(today);
  addSet(k().tables, 10, 3);
  struct Case {
    bool reset, clear, payments, responses;
  };
  // The cases cover a reset that keeps the submission fields, a reset that clears them with both
  // optional tables copied, and a plain copy with payments only. They go to claims 100, 101 and
  // 102, so no case sees the rows of another.
  const Case cases[] = {{true, false, false, false}, {true, true, true, true}, {false, false, true, false}};
  long target = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(target);
    ASSERT_TRUE(k().duplicate(ctx, 10, target, c.reset, c.clear, c.payments, c.responses));
    const auto src = set(k().tables, 10);
    const auto copy = set(k().tables, target);
    // Starts at 1 because the header may differ from its source after a reset; it is checked field
    // by field below.
    for (std::size_t i = 1; i < k().tables.size(); ++i) {
      const std::string t = k().tables[i].TableName;
      const bool skipped = (t == k().payments && !c.payments) || (t == k().responses && !c.responses);
      EXPECT_EQ(copy.at(t), skipped ? Rows{} : src.at(t)) << t;
    }
    auto h = [&](const char* f) { return field(header(), "CLM_ALL", target, f); };
    auto orig = [&](const char* f) { return field(header(), "CLM_ALL", 10, f); };
    if (c.reset) {
      EXPECT_EQ(h("LOCATION"), "CL");
      EXPECT_EQ(h("STATUS"), "UNP");
      EXPECT_EQ(h("SOURCE"), "K");
      EXPECT_EQ(h("CLERK"), "TESTER");
      EXPECT_EQ(h("DT_ENTERED"), today);
      EXPECT_EQ(h("DT_UPDATED"), "");
      EXPECT_EQ(h("C_SERIAL"), "");
      EXPECT_EQ(h("C_BATCH"), "0");
      EXPECT_EQ(h("C_PAIDAMT"), "0.00");
      // These three fields tell the two kinds of reset apart: they are emptied only when clear is
      // set as well and otherwise keep the source's value.
      EXPECT_EQ(h("C_LOB"), c.clear ? "" : orig("C_LOB"));
      EXPECT_EQ(h("C_PAYER_I"), c.clear ? "" : orig("C_PAYER_I"));
      EXPECT_EQ(h("C_BILLNPI"), c.clear ? "" : orig("C_BILLNPI"));
    } else {
      // Without a reset the whole header row must match the source.
      EXPECT_EQ(rows(header(), "CLM_ALL", target), rows(header(), "CLM_ALL", 10));
    }
    EXPECT_EQ(h("ERROR_CD"), orig("ERROR_CD"));  // memo copied by its text
    ++target;
  }
  EXPECT_TRUE(journals().empty());
}

TEST_P(RecordsetsClaims, DuplicateOfAMissingHeaderAndDeleteWithAndWithoutTheExistenceCheck) {
  addRow(k().tables[1].TableName, 20, 1);  // child rows without a header
  // Duplicating succeeds without a source header: the copy gets a blank header row, hence the
  // empty STATUS, along with the child rows.
  ASSERT_TRUE(k().duplicate(ctx, 20, 21, false, false, true, true));
  ASSERT_EQ(rows(header(), "CLM_ALL", 21).size(), 1u);
  EXPECT_EQ(field(header(), "CLM_ALL", 21, "STATUS"), "");
  EXPECT_EQ(rows(k().tables[1].TableName, k().tables[1].TagName, 21).size(), 1u);

  // With the existence check on, a missing header counts as nothing to delete: the call returns
  // true and the child rows stay. Only the call without the check reaches them.
  ASSERT_TRUE(k().remove(ctx, 20, 0, true));
  EXPECT_EQ(rows(k().tables[1].TableName, k().tables[1].TagName, 20).size(), 1u);
  ASSERT_TRUE(k().remove(ctx, 20, 0, false));
  EXPECT_TRUE(rows(k().tables[1].TableName, k().tables[1].TagName, 20).empty());
}

TEST_P(RecordsetsClaims, NumbersWhoseKeysCollideOrAreNotRealAreRefusedAndLogged) {
  addSet(k().tables, 123456789, 1, 1);
  // Each value fails a rule of the shadow scheme. The negation of 1000000000 needs eleven
  // characters and cut to ten becomes -100000000, the key of another shadow. Zero is its own
  // negation, so claim and shadow would be one. The shadow of -5 would be the real claim 5.
  for (long bad : {1000000000L, 1234567890L, -1000000000L, 0L, -5L}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(k().preserve(ctx, bad));
    EXPECT_FALSE(k().duplicate(ctx, 123456789, bad, true, false, false, false));
    EXPECT_FALSE(k().remove(ctx, bad, 0, false));
    EXPECT_FALSE(k().discard(ctx, bad));
    EXPECT_NE(activityLog(k().institutional).find(std::to_string(bad)), std::string::npos);
  }
  // 1234567890 cut to ten characters would have been the key of -123456789.
  EXPECT_TRUE(emptyAt(-123456789));
  EXPECT_EQ(rows(header(), "CLM_ALL", 123456789).size(), 1u);
}

TEST_P(RecordsetsClaims, ALockHeldElsewhereFailsTheDeleteAfterTheTablesBeforeIt) {
  addSet(k().tables, 30, 1);
  // Index 3 is the third child table, since the header is entry 0; the two child tables before it
  // are the ones expected to be emptied.
  const auto& third = k().tables[3];
  // A separate CodeBase session stands in for another user, so its row lock conflicts with the
  // delete.
  const CODE4 otherWorkstation = code4initP();
  const DATA4 other = d4open(otherWorkstation, (data + third.TableName).c_str());
  d4tagSelect(other, d4tag(other, third.TagName));
  ASSERT_EQ(d4seek(other, RecordSetKey(30).c_str()), 0);
  ASSERT_EQ(d4lock(other, d4recNoLow(other)), 0);
  EXPECT_FALSE(k().remove(ctx, 30, 0, false));
  EXPECT_TRUE(rows(k().tables[1].TableName, k().tables[1].TagName, 30).empty());
  EXPECT_TRUE(rows(k().tables[2].TableName, k().tables[2].TagName, 30).empty());
  EXPECT_EQ(rows(third.TableName, third.TagName, 30).size(), 2u);
  // The argument -5 only reads the setting. The value 1 shows that the attempts raised for the
  // delete were put back on the failure path too.
  EXPECT_EQ(code4lockAttempts(code, -5), 1);
  // CodeBase functions refuse to work while a negative error code is set, so a leftover code would
  // spoil the caller's next table access.
  EXPECT_EQ(code4errorCode(code, -5), 0);
  EXPECT_NE(activityLog(k().institutional).find(third.TableName), std::string::npos);
  // Closing the session releases its row lock, so the second delete can get through.
  code4initUndo(otherWorkstation);
  EXPECT_TRUE(k().remove(ctx, 30, 0, false));  // the second run finishes it
  EXPECT_TRUE(emptyAt(30));
}

TEST_P(RecordsetsClaims, RestoreInterruptedAtEveryPointCompletesOnTheSecondRun) {
  addSmallClaim(50);
  const auto original = set(k().tables, 50);
  bool finished = false;
  // Each turn lets the failure come one row change later, on the claim as the turn before restored
  // it. The loop ends with the first restore that completes before the failure is reached.
  for (long n = 0; !finished; ++n) {
    SCOPED_TRACE(n);
    preserveEditCancel(50);
    testing::FailAfter(n);
    finished = k().restore(ctx, 50, caller);
    // Disarms the failure before the second run, which would otherwise be refused as well.
    testing::FailAfter(-1);
    if (!finished) {
      ASSERT_TRUE(k().restore(ctx, 50, caller));
    }
    ASSERT_EQ(set(k().tables, 50), original);
    ASSERT_TRUE(emptyAt(-50));
    ASSERT_TRUE(journals().empty());
    // The helper opens the caller's table anew in every turn, so this one has to be closed.
    d4close(caller);
    // Stops a restore that never completes from looping for ever.
    ASSERT_LT(n, 400);
  }
}

// A real kill, not a refused change: the child preserves, edits and starts
// the restore, and dies holding its locks and buffers at the n-th row change;
// the next run, here, finishes from the journal. The children come from a
// starter made here: each fork of this process, grown by the cases before,
// would make it copy every page it then writes.
TEST_P(RecordsetsClaims, RestoreKilledAtEveryPointCompletesOnTheNextRun) {
  addSmallClaim(52);
  const auto original = set(k().tables, 52);
  platform::testing::ChildStarter children([this](const platform::testing::ChildStarter::Request& r) {
    preserveEditCancel(52);
    // A failed assertion in the child would be lost there; exit code 1 carries it to the parent's
    // status check.
    if (HasFailure()) _exit(1);
    // Armed only after preserve and edit, so the count covers the row changes of the restore
    // alone.
    testing::KillAfter(r.at);
    k().restore(ctx, 52, caller);
  });
  long kills = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    const int status = children.run(0, n);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    // Only a SIGKILL or a normal exit with code 0 is accepted. Any other signal or exit code means
    // that the child failed by itself.
    ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
    // The handle opened in the child died with it, so the parent opens its own before it restores.
    openCallerTable(header(), "CLM_ALL", 52);
    if (killed) {
      ++kills;
      ASSERT_TRUE(k().restore(ctx, 52, caller));
    }
    ASSERT_EQ(set(k().tables, 52), original);
    ASSERT_TRUE(emptyAt(-52));
    ASSERT_TRUE(journals().empty());
    d4close(caller);
    // A child that was not killed ran its restore to the end, so there are no later points to try.
    if (!killed) break;
    ASSERT_LT(n, 400);
  }
  EXPECT_GT(kills, 10);  // the restore moves every child table row
}

TEST_P(RecordsetsClaims, APendingRestoreBlocksPreserveAndDiscardUntilItHasRun) {
  addSmallClaim(55);
  const auto original = set(k().tables, 55);
  preserveEditCancel(55);
  testing::FailAfter(12);  // half way through the child tables
  ASSERT_FALSE(k().restore(ctx, 55, caller));
  testing::FailAfter(-1);
  EXPECT_TRUE(RestorePending(ctx, header(), 55));
  // Both are refused because the half-done restore still needs the shadow rows: preserve would
  // replace them with the mixed claim, and discard would delete them.
  EXPECT_FALSE(k().preserve(ctx, 55));
  EXPECT_FALSE(k().discard(ctx, 55));
  EXPECT_NE(activityLog(k().institutional).find("pending;"), std::string::npos);
  ASSERT_TRUE(k().restore(ctx, 55, caller));
  EXPECT_FALSE(RestorePending(ctx, header(), 55));
  EXPECT_EQ(set(k().tables, 55), original);
}

TEST_P(RecordsetsClaims, DuplicateAndDeleteInterruptedAtEveryPointCompleteOnTheSecondRun) {
  addSmallClaim(60);
  const auto original = set(k().tables, 60);
  bool finished = false;
  for (long n = 0; !finished; ++n) {
    SCOPED_TRACE(n);
    const long target = 600;
    testing::FailAfter(n);
    finished = k().duplicate(ctx, 60, target, false, false, true, true);
    testing::FailAfter(-1);
    if (!finished) {
      ASSERT_TRUE(k().duplicate(ctx, 60, target, false, false, true, true));
    }
    ASSERT_EQ(set(k().tables, target), original);
    ASSERT_TRUE(journals().empty());

    testing::FailAfter(n);
    // The existence check is off here and in the repeat, because an interrupted delete may leave
    // child rows without a header, which a checked delete would leave alone.
    const bool deleted = k().remove(ctx, target, 0, false);
    testing::FailAfter(-1);
    if (!deleted) {
      ASSERT_TRUE(k().remove(ctx, target, 0, false));
    }
    // The next turn copies to the same number again, so nothing may be left there.
    ASSERT_TRUE(emptyAt(target));
    ASSERT_LT(n, 400);
  }
}

TEST_P(RecordsetsClaims, PreserveAndDiscardInterruptedAtEveryPointCompleteOnTheSecondRun) {
  addSmallClaim(65);
  const auto original = set(k().tables, 65);
  bool finished = false;
  for (long n = 0; !finished; ++n) {
    SCOPED_TRACE(n);
    testing::FailAfter(n);
    const bool preserved = k().preserve(ctx, 65);
    testing::FailAfter(-1);
    if (!preserved) {
      ASSERT_TRUE(k().preserve(ctx, 65));
    }
    ASSERT_EQ(set(k().tables, -65), original);
    testing::FailAfter(n);
    const bool discarded = k().discard(ctx, 65);
    testing::FailAfter(-1);
    // Taken from the first attempts, so the loop goes on until both routines get through with the
    // same n.
    finished = preserved && discarded;
    if (!discarded) {
      ASSERT_TRUE(k().discard(ctx, 65));
    }
    ASSERT_TRUE(emptyAt(-65));
    ASSERT_EQ(set(k().tables, 65), original);
    ASSERT_LT(n, 100);
  }
}

TEST_P(RecordsetsClaims, RestoreWithoutAShadowOrACallerTableChangesNothing) {
  addSet(k().tables, 70, 1);
  const auto original = set(k().tables, 70);
  openCallerTable(header(), "CLM_ALL", 70);
  // The restore must notice the absent shadow before it touches the claim; the comparison below
  // would show rows already removed.
  EXPECT_FALSE(k().restore(ctx, 70, caller));  // never preserved
  EXPECT_FALSE(k().restore(ctx, 70, 0));
  EXPECT_EQ(set(k().tables, 70), original);
  EXPECT_NE(activityLog(k().institutional).find("shadow"), std::string::npos);
}

// Under the sanitizers every shared write of the engine costs a large
// allocation, so that pass purges fewer claims.
#if KESTR_UNDER_SANITIZER
constexpr long kBatchClaims = 200;
#else
constexpr long kBatchClaims = 2000;
#endif

TEST_P(RecordsetsClaims, BatchDeleteRemovesEveryRowOfTwoThousandClaims) {
  const long claims = kBatchClaims;
  {
    // Filled through an exclusive session: appends are buffered.
    const CODE4 fill = code4initP();
    code4accessMode(fill, 1);
    for (const auto& t : k().tables) {
      const DATA4 d = d4open(fill, (data + t.TableName).c_str());
      ASSERT_NE(d, 0u);
      for (long n = 1; n <= claims; ++n) {
        ASSERT_EQ(d4appendBlank(d), 0);
        f4assignLong(d4fieldJ(d, 1), n);
      }
      d4close(d);
    }
    // Must end before the batch starts: while this session holds the tables exclusively, no other
    // session can open them.
    code4initUndo(fill);
  }
  // A child row just past the last claim, which has to survive as the one live row counted at the
  // end.
  addRow(k().tables[1].TableName, claims + 1, 1);  // not in the batch
  openCallerTable(header(), "CLM_ALL", 1);
  TClaimBatchInfo batch;
  // Step 0 opens the session, step 1 deletes one claim, step 2 ends a window of claims and step 3
  // closes the session. Only step 1 is given a claim number.
  batch.Step = 0;
  ASSERT_TRUE(k().batch(ctx, 0, caller, batch));
  // One attempt times five; the raised setting lasts for the whole batch and goes back to 1 at
  // step 3.
  EXPECT_EQ(code4lockAttempts(code, -5), 5);
  batch.Step = 1;
  for (long n = 1; n <= claims; ++n) {
    ASSERT_TRUE(k().batch(ctx, n, caller, batch)) << n;
    // A window holds 25 claims, so 2000 claims make 80 windows and 200 make 8. Both divide evenly
    // and leave no open window before step 3.
    if (n % 25 == 0) {
      batch.Step = 2;
      ASSERT_TRUE(k().batch(ctx, 0, caller, batch));
      batch.Step = 1;
    }
  }
  batch.Step = 3;
  ASSERT_TRUE(k().batch(ctx, 0, caller, batch));
  EXPECT_EQ(code4lockAttempts(code, -5), 1);
  EXPECT_EQ(d4lockTest(caller, 1), 1);  // the caller's handle is still open and holds its lock
  for (const auto& t : k().tables) {
    const DATA4 d = d4open(reader, (data + t.TableName).c_str());
    d4tagSelect(d, d4tag(d, t.TagName));
    long live = 0;
    for (int r = d4top(d); r == 0; r = d4skip(d, 1)) ++live;
    EXPECT_EQ(live, t.TableName == std::string(k().tables[1].TableName) ? 1 : 0) << t.TableName;
    d4close(d);
  }
  // A step outside 0 to 3 is refused.
  batch.Step = 9;
  EXPECT_FALSE(k().batch(ctx, 0, caller, batch));
}

// Child tables are locked at the window's first claim with rows in them:
// rows that come in the middle of a window, a table with rows in one window
// and none in the next, and a table another workstation holds a row lock in
// (worked under row locks) all go; the claims after the batch stay.
TEST_P(RecordsetsClaims, BatchDeleteReachesRowsInTablesItsWindowLocksLate) {
  const auto& tables = k().tables;
  for (long n = 1; n <= 60; ++n) addRow(header(), n, 1);
  // The windows are claims 1 to 25 and 26 to 50. This table is first needed at claim 7 in one and
  // at claim 30 in the other, so its lock comes in mid-window both times.
  for (long n : {7L, 30L, 31L, 49L}) addRow(tables[4].TableName, n, 1);
  for (long n : {3L, 26L, 27L, 50L, 51L}) addRow(tables[5].TableName, n, 1);
  for (long n = 1; n <= 50; n += 3) addRow(tables[1].TableName, n, 1);
  addSet(tables, 90, 1);  // not in the batch
  const CODE4 otherWorkstation = code4initP();
  const DATA4 other = d4open(otherWorkstation, (data + tables[5].TableName).c_str());
  d4tagSelect(other, d4tag(other, tables[5].TagName));
  // The lock sits on a row of claim 90, outside the batch. It rules out locking the whole table
  // but leaves the rows of the batch free.
  ASSERT_EQ(d4seek(other, RecordSetKey(90).c_str()), 0);
  ASSERT_EQ(d4lock(other, d4recNoLow(other)), 0);

  TClaimBatchInfo batch;
  batch.Step = 0;
  // A zero caller table is accepted: the batch runs on its own handles.
  ASSERT_TRUE(k().batch(ctx, 0, 0, batch));
  for (long n = 1; n <= 50; ++n) {
    batch.Step = 1;
    ASSERT_TRUE(k().batch(ctx, n, 0, batch)) << n;
    if (n % 25 == 0 || n == 50) {
      batch.Step = 2;
      ASSERT_TRUE(k().batch(ctx, 0, 0, batch));
    }
  }
  batch.Step = 3;
  ASSERT_TRUE(k().batch(ctx, 0, 0, batch));
  code4initUndo(otherWorkstation);
  for (long n = 1; n <= 50; ++n) EXPECT_TRUE(emptyAt(n)) << n;
  for (long n = 51; n <= 60; ++n) EXPECT_EQ(rows(header(), k().tables[0].TagName, n).size(), 1u) << n;
  // Claim 51 follows directly on the batch and has a row in the contested table, so a delete that
  // ran one key too far would show here.
  EXPECT_EQ(rows(tables[5].TableName, tables[5].TagName, 51).size(), 1u);
  EXPECT_FALSE(rows(tables[4].TableName, tables[4].TagName, 90).empty());
}

TEST_P(RecordsetsClaims, BatchWhoseOpeningFailsLeavesNothingOpenAndTheSettingBack) {
  // Removing the last table makes the opening fail as late as possible, with the tables before it
  // already open and in need of closing.
  std::filesystem::remove(data + k().tables.back().TableName + ".DBF");
  TClaimBatchInfo batch;
  batch.Step = 0;
  EXPECT_FALSE(k().batch(ctx, 0, 0, batch));
  EXPECT_EQ(code4lockAttempts(code, -5), 1);
  EXPECT_EQ(batch.HeaderTable, 0u);
  for (DATA4 d : batch.ChildTables) EXPECT_EQ(d, 0u);
  // CodeBase finds no open table under the header's name, so the handle was really closed and not
  // just zeroed in the batch record.
  EXPECT_EQ(code4data(code, header()), 0u);
}

// ---- Shared helpers ----

TEST(RecordsetsKeys, KeyTextAndNumberRange) {
  // Keys are right-aligned in ten characters. A minus sign and nine digits just fit, which makes
  // 999999999 the largest number with a shadow key of its own; -1234567890 loses its last digit.
  const std::pair<long, const char*> cases[] = {{1234, "      1234"}, {-1234, "     -1234"},
                                                {999999999, " 999999999"}, {-999999999, "-999999999"},
                                                {1234567890, "1234567890"}, {-1234567890, "-123456789"}};
  for (const auto& [n, key] : cases) EXPECT_EQ(RecordSetKey(n), key) << n;
  EXPECT_TRUE(IsRealDocumentNumber(1));
  EXPECT_TRUE(IsRealDocumentNumber(999999999));
  EXPECT_FALSE(IsRealDocumentNumber(1000000000));
  EXPECT_FALSE(IsRealDocumentNumber(0));
  EXPECT_FALSE(IsRealDocumentNumber(-1));
}

TEST(RecordsetsLockAttempts, FiveTimesWithTheForeverAndOverflowCases) {
  const CODE4 c = code4initP();
  // The setting is multiplied by five and capped at 32767: 6553 gives 32765, while 6554 would give
  // 32770 and is capped. The value -1 means wait for ever and must not be multiplied.
  const std::pair<int, int> cases[] = {{1, 5}, {3, 15}, {6553, 32765}, {6554, 32767}, {32767, 32767}, {-1, -1}};
  for (const auto& [before, during] : cases) {
    code4lockAttempts(c, before);
    {
      LockAttemptsRaiser raise(c);
      EXPECT_EQ(code4lockAttempts(c, -5), during) << before;
    }
    // The raiser's scope has ended, so its destructor has put the old value back.
    EXPECT_EQ(code4lockAttempts(c, -5), before);
  }
  code4initUndo(c);
}

}  // namespace
}  // namespace core::recordsets
