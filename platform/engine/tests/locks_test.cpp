// Locks, access modes and concurrent appenders (handles and processes).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "engine4.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

// The widths matter to the checks: VALUE and SEQ read back as ten characters, and a one-letter WHO
// comes back padded to two. The entry with a null name ends the list.
const FIELD4INFO kCounterFields[] = {
    {"VALUE", 'N', 10, 0}, {"WHO", 'C', 2, 0}, {"SEQ", 'N', 10, 0}, {"NOTE", 'M', 10, 0}, {nullptr, 0, 0, 0}};

// Leaves a closed table whose record 1 holds VALUE 0, so rows the tests append start at record 2.
// The table is created as "counter" but found on disk as COUNTER.DBF, hence the different name
// returned.
std::string makeCounter(const TempDir& dir) {
  Context c4;
  DATA4 d = d4create(c4, dir.file("counter").c_str(), kCounterFields, nullptr);
  EXPECT_NE(d, 0u);
  d4appendBlank(d);
  f4assignLong(d4field(d, "VALUE"), 0);
  d4close(d);
  return dir.file("COUNTER.DBF");
}

// One step of the hammer: a locked read-modify-write of record 1, then an append.
bool hammerStep(DATA4 d, const char* who, int seq) {
  int rc = 0;
  // Keeps the first nonzero result in rc and prints only that one, with the step it came from.
  auto check = [&](int result, const char* what) {
    if (result != 0 && rc == 0) {
      rc = result;
      fprintf(stderr, "%s step %d: %s gave %d\n", who, seq, what, result);
    }
    return rc == 0;
  };
  // The lock comes before the go and the read. If two writers both read 41 before locking, both
  // would write 42 and one increment would be lost.
  if (!check(d4lock(d, 1), "lock")) return false;
  if (!check(d4go(d, 1), "go")) return false;
  FIELD4 value = d4field(d, "VALUE");
  if (!check(f4assignLong(value, f4long(value) + 1), "assign")) return false;
  // No flush is needed here, because unlocking writes the changed record before it lets the lock
  // go.
  if (!check(d4unlock(d), "unlock")) return false;
  if (!check(d4appendStart(d, 0), "appendStart") || !check(d4blank(d), "blank")) return false;
  f4assign(d4field(d, "WHO"), who);
  f4assignLong(d4field(d, "SEQ"), seq);
  // Every third step carries a memo made of the writer and the number, such as "A3". The final
  // scan in the concurrency test recomputes it by the same rule, so both must change together.
  if (seq % 3 == 0) f4memoAssign(d4field(d, "NOTE"), (std::string(who) + std::to_string(seq)).c_str());
  if (!check(d4append(d), "append")) return false;
  return check(d4unlock(d), "unlock after append");
}

// For writers that contend. hammerStep takes any nonzero result as a failure, so a busy lock has
// to be waited for (-1 attempts) instead of coming back as e4lock. Enforcement makes an assignment
// without its lock fail.
void setShared(CODE4 c4) {
  code4accessMode(c4, 0);
  code4lockEnforce(c4, 1);
  code4lockAttempts(c4, -1);
  code4lockAttemptsSingle(c4, -1);
}

}  // namespace

TEST(Locks, EnforcementRefusesUnlockedAssignmentsAndChangesNothing) {
  TempDir dir;
  const std::string path = makeCounter(dir);
  Context c4;
  code4lockEnforce(c4, 1);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  FIELD4 value = d4field(d, "VALUE");
  ASSERT_EQ(d4go(d, 1), 0);
  EXPECT_EQ(f4assignLong(value, 7), e4lock);
  EXPECT_EQ(f4assign(value, "7"), e4lock);
  EXPECT_EQ(f4memoAssign(d4field(d, "NOTE"), "x"), e4lock);
  EXPECT_EQ(d4delete(d), e4lock);
  EXPECT_EQ(d4blank(d), e4lock);
  // Asking with -5 leaves the code in place, as the next call still finds e4lock. The call with 0
  // comes second because it also resets the code before the locked half of the test.
  EXPECT_EQ(code4errorCode(c4, -5), e4lock);
  EXPECT_EQ(code4errorCode(c4, 0), e4lock);
  EXPECT_EQ(d4changed(d, -1), 0);
  EXPECT_STREQ(f4str(value), "         0");
  EXPECT_FALSE(d4deleted(d));
  ASSERT_EQ(d4lock(d, 1), 0);
  EXPECT_EQ(d4lockTest(d, 1), 1);
  EXPECT_EQ(d4lockTest(d, 2), 0);
  EXPECT_EQ(f4assignLong(value, 7), 0);
  EXPECT_EQ(d4unlock(d), 0);
  EXPECT_EQ(d4lockTest(d, 1), 0);
  // Reads the record from the file again, so the 7 below comes from what was written and not from
  // the handle's buffer.
  ASSERT_EQ(d4refreshRecord(d), 0);
  EXPECT_EQ(f4long(value), 7) << "d4unlock writes the record first";
  d4close(d);
}

TEST(Locks, HandlesOwnTheirLocks) {
  TempDir dir;
  const std::string path = makeCounter(dir);
  // Two contexts give both kinds of rival: clone shares a's context, b has its own. All are in one
  // process, where traditional fcntl record locks do not conflict, so those alone could not
  // produce the refusals expected here.
  Context c4, other;
  DATA4 a = d4open(c4, path.c_str());
  DATA4 clone = d4openClone(a);
  DATA4 b = d4open(other, path.c_str());
  ASSERT_NE(a, 0u);
  ASSERT_NE(clone, 0u);
  ASSERT_NE(b, 0u);
  ASSERT_EQ(d4lock(a, 1), 0);
  for (DATA4 h : {clone, b}) {
    // These contexts do not go through setShared. With endless attempts this single thread would
    // wait for a lock that it holds itself.
    EXPECT_EQ(d4lock(h, 1), e4lock);
    EXPECT_EQ(d4unlock(h), 0);
    EXPECT_EQ(d4lock(h, 1), e4lock) << "unlocking another handle releases nothing";
    EXPECT_EQ(d4lockAll(h), e4lock);
    EXPECT_EQ(d4lock(h, 2), 0);
    // Frees record 2 for the next pass; otherwise b would be refused the lock that clone had just
    // taken.
    d4unlock(h);
  }
  // Worth its own check because closing any descriptor of a file drops all of a process's
  // traditional fcntl locks on it.
  ASSERT_EQ(d4close(clone), 0);
  EXPECT_EQ(d4lock(b, 1), e4lock) << "closing a clone keeps the original's locks";
  ASSERT_EQ(d4unlock(a), 0);
  EXPECT_EQ(d4lock(b, 1), 0);
  d4unlock(b);
  ASSERT_EQ(d4lockAll(a), 0);
  EXPECT_EQ(d4lock(b, 2), e4lock);
  EXPECT_EQ(d4appendBlank(b), e4lock) << "the file lock keeps appenders out";
  EXPECT_EQ(d4appendBlank(a), 0);
  // The table has only two records by now, yet 99 tests as locked: a file lock answers for any
  // record number, present or not.
  EXPECT_EQ(d4lockTest(a, 99), 1);
  ASSERT_EQ(d4unlock(a), 0);
  EXPECT_EQ(d4appendBlank(b), 0);
  EXPECT_TRUE(sizeMatchesHeader(path));
  // The automatic unlock releases this handle's locks before a new one.
  code4unlockAutoSetCB(c4, 2);
  ASSERT_EQ(d4lock(a, 1), 0);
  ASSERT_EQ(d4lockInternal(a, 2, 1, 1), 0);
  EXPECT_EQ(d4lockTest(a, 1), 0);
  EXPECT_EQ(d4lockTest(a, 2), 1);
  d4close(a);
  d4close(b);
}

TEST(Locks, ExclusiveAndReadOnlyOpensAreRespected) {
  TempDir dir;
  const std::string path = makeCounter(dir);
  Context first, second;
  code4accessMode(first, 1);
  DATA4 owner = d4open(first, path.c_str());
  ASSERT_NE(owner, 0u);
  EXPECT_EQ(d4open(second, path.c_str()), 0u);
  // The error follows the mode that was asked for. A shared open meeting an exclusive owner gives
  // e4exclusive, while an exclusive open of the same table gives e4inUse.
  EXPECT_EQ(code4errorCode(second, 0), e4exclusive);
  code4accessMode(second, 1);
  EXPECT_EQ(d4open(second, path.c_str()), 0u);
  EXPECT_EQ(code4errorCode(second, 0), e4inUse);
  DATA4 clone = d4openClone(owner);
  EXPECT_NE(clone, 0u) << "a clone shares the exclusive open";
  EXPECT_EQ(d4lock(clone, 1), 0);
  EXPECT_EQ(d4lock(owner, 1), 0) << "locks are implied in exclusive use";
  d4close(clone);
  d4close(owner);

  code4accessMode(second, 0);
  code4readOnly(second, 1);
  DATA4 reader = d4open(second, path.c_str());
  ASSERT_NE(reader, 0u);
  // Even a shared, read-only reader is enough to keep an exclusive open out.
  code4accessMode(first, 1);
  EXPECT_EQ(d4open(first, path.c_str()), 0u);
  EXPECT_EQ(code4errorCode(first, 0), e4inUse);
  ASSERT_EQ(d4top(reader), 0);
  EXPECT_EQ(f4assign(d4field(reader, "WHO"), "X"), e4write);
  EXPECT_EQ(d4appendBlank(reader), e4write);
  d4close(reader);
  // With single open set, a second d4open of the same table in one context is refused with
  // e4instance. The reader is closed first so that it does not count as the earlier instance.
  code4singleOpen(second, 1);
  code4readOnly(second, 0);
  DATA4 once = d4open(second, path.c_str());
  ASSERT_NE(once, 0u);
  EXPECT_EQ(d4open(second, path.c_str()), 0u);
  EXPECT_EQ(code4errorCode(second, 0), e4instance);
  d4close(once);
}

TEST(Concurrency, ProcessesAndHandlesLoseNoUpdate) {
  TempDir dir;
  const std::string path = makeCounter(dir);
  constexpr int kSteps = 150;
  // Forked before the parent opens its own contexts, so the child inherits no open table or lock
  // from them and starts its own engine.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CODE4 c4 = code4initP();
    setShared(c4);
    DATA4 d = d4open(c4, path.c_str());
    bool ok = d != 0;
    if (!ok) fprintf(stderr, "child open failed: %d\n", code4errorCode(c4, 0));
    for (int i = 1; ok && i <= kSteps; ++i) ok = hammerStep(d, "P", i);
    code4initUndo(c4);
    // _exit skips destructors and the test framework's shutdown, which belong to the parent;
    // TempDir's destructor must not run here. That is also why the child ends its context by hand.
    _exit(ok ? 0 : 1);
  }
  Context c4, c4b;
  setShared(c4);
  setShared(c4b);
  DATA4 a = d4open(c4, path.c_str());
  DATA4 clone = d4openClone(a);
  DATA4 b = d4open(c4b, path.c_str());
  ASSERT_NE(a, 0u);
  ASSERT_NE(clone, 0u);
  ASSERT_NE(b, 0u);
  const long seenBefore = d4recCountDo(b);
  // The three handles take turns in one thread. Each step must release its locks before the next
  // begins, or the next would wait forever.
  for (int i = 1; i <= kSteps; ++i) {
    ASSERT_TRUE(hammerStep(a, "A", i));
    ASSERT_TRUE(hammerStep(clone, "C", i));
    ASSERT_TRUE(hammerStep(b, "B", i));
  }
  int status = 0;
  // The totals below hold only once the child has finished its steps.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(d4recCountDo(b), seenBefore);
  // Four writers (P, A, C, B) append 150 rows each behind the counter record, which gives 601
  // records and a VALUE of 600.
  EXPECT_EQ(d4recCountDo(b), 1 + 4 * kSteps) << "the other process's appends are seen";
  ASSERT_EQ(d4go(b, 1), 0);
  EXPECT_EQ(f4long(d4field(b, "VALUE")), 4 * kSteps);
  std::set<std::string> seen;
  // Starts behind the counter record. Distinct writer and number pairs, 600 in all, show that no
  // append overwrote another.
  for (int rc = d4go(b, 2); rc == 0; rc = d4skip(b, 1)) {
    const std::string key = std::string(f4str(d4field(b, "WHO"))) + f4str(d4field(b, "SEQ"));
    EXPECT_TRUE(seen.insert(key).second) << key;
    const long seq = f4long(d4field(b, "SEQ"));
    if (seq % 3 == 0) {
      EXPECT_EQ(std::string(f4memoStr(d4field(b, "NOTE"))),
                std::string(f4str(d4field(b, "WHO"))).substr(0, 1) + std::to_string(seq));
    }
  }
  EXPECT_EQ(seen.size(), 4u * kSteps);
  d4close(clone);
  d4close(a);
  d4close(b);
  EXPECT_TRUE(sizeMatchesHeader(path));
}

TEST(Concurrency, FlushOfAnOlderHandleKeepsOtherAppends) {
  // A handle whose count predates another's appends must not write that
  // count back when it flushes a changed record.
  TempDir dir;
  Context a, b;
  DATA4 da = createSample(a, dir.file("t"), false);
  ASSERT_NE(da, 0u);
  ASSERT_EQ(d4appendBlank(da), 0);
  d4unlock(da);
  DATA4 db = d4open(b, dir.file("t").c_str());
  ASSERT_NE(db, 0u);
  ASSERT_EQ(d4go(db, 1), 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(d4appendBlank(da), 0);
    d4unlock(da);
  }
  ASSERT_EQ(d4lock(db, 1), 0);
  f4assign(d4field(db, "NAME"), "changed");
  ASSERT_EQ(d4flush(db), 0);
  d4unlock(db);
  // One append before db opened plus three after it make 4; a stale count written back by db would
  // show as 1.
  EXPECT_EQ(headerCount(dir.file("T.DBF")), 4u);
  EXPECT_TRUE(sizeMatchesHeader(dir.file("T.DBF")));
  d4close(db);
  d4close(da);
}

TEST(Repair, TornAppendsAreRepairedToTheWholeRecords) {
  TempDir dir;
  const std::string path = makeCounter(dir);  // one record
  const std::string good = readFile(path);
  // The record length is stored low byte first. The casts keep a byte of 128 or more from turning
  // negative where char is signed.
  const std::size_t recLen =
      static_cast<unsigned char>(good[10]) | (static_cast<unsigned char>(good[11]) << 8);
  const std::string record = std::string(" ") + std::string(recLen - 1, '1');
  // Drops the end mark, the last byte of the sound file, so that each case can put its own tail
  // straight behind record 1.
  const std::string records = good.substr(0, good.size() - 1);
  struct Case {
    const char* what;
    std::string bytes;
    // The count that repair returns. The header still says 1 in each case, so two and a half
    // further records give 1 + 2 = 3 and the three odd bytes go.
    long repaired;
    bool leftAsItIs = false;  // the bytes behind the records stay
  } cases[] = {
      {"whole record written, header not yet", records + record + "\x1a", 2},
      {"whole record, no end mark", records + record, 2},
      {"half a record", records + record.substr(0, recLen / 2), 1},
      {"two and a half records", records + record + record + record.substr(0, 3), 3},
      {"sound file", good, 1},
      {"a whole record that does not start with a deletion flag", records + std::string(recLen, '\0') + "\x1a", 2},
      {"10 bytes of something else behind the records of a small file", records + std::string(10, 'Z'), 1, true},
      {"2 bytes of something else: at most 3 per cent", records + "ZZ", 1},
  };
  Context c4;
  for (const Case& c : cases) {
    writeFile(path, c.bytes);
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u) << c.what << ": a torn append leaves a file that opens";
    EXPECT_EQ(d4recCountRepair(c4, path.c_str()), e4inUse) << "repair needs the file to itself";
    d4close(d);
    EXPECT_EQ(d4recCountRepair(c4, path.c_str()), c.repaired) << c.what;
    // The first 12 bytes are left out because they include the record count, which repair may
    // rewrite. Cutting to the old length lets the file have grown, but not shrunk.
    if (c.leftAsItIs)
      EXPECT_EQ(readFile(path).substr(0, c.bytes.size()).substr(12), c.bytes.substr(12)) << c.what;
    else
      EXPECT_TRUE(sizeMatchesHeader(path)) << c.what;
    d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u);
    EXPECT_EQ(d4recCount(d), c.repaired);
    d4close(d);
  }
  // A count beyond the file refuses to open, and repair brings it back.
  std::string inflated = good;
  // Byte 4 is the low byte of the record count, so the header now claims nine records where the
  // file holds one.
  inflated[4] = 9;
  writeFile(path, inflated);
  EXPECT_EQ(d4open(c4, path.c_str()), 0u);
  EXPECT_EQ(code4errorCode(c4, 0), e4count);
  EXPECT_EQ(d4recCountRepair(c4, path.c_str()), 1);
  EXPECT_TRUE(sizeMatchesHeader(path));
}

TEST(Repair, ProcessKilledWhileAppendingLeavesRepairableFile) {
  TempDir dir;
  const std::string path = makeCounter(dir);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CODE4 c4 = code4initP();
    setShared(c4);
    DATA4 d = d4open(c4, path.c_str());
    FIELD4 seq = d4field(d, "SEQ");
    FIELD4 note = d4field(d, "NOTE");
    // Counting from 2 makes SEQ equal to the record number, which the last loop relies on. The
    // loop has no exit; the parent's kill ends it.
    for (int i = 2;; ++i) {
      d4appendStart(d, 0);
      d4blank(d);
      f4assignLong(seq, i);
      f4memoAssign(note, std::string(600, 'm').c_str());
      d4append(d);
      d4unlock(d);
    }
  }
  // Kill it mid-stream once it has appended a good number of records, however
  // slowly it runs (sanitizers, a loaded machine).
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  // Waits ten seconds at most for 16384 bytes of growth, then goes on regardless; the later check
  // for more than two records catches a child that got nowhere.
  for (int waited = 0; waited < 1000; ++waited) {
    struct stat now {};
    if (stat(path.c_str(), &now) == 0 && now.st_size > before.st_size + 16384) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(child, SIGKILL);
  int status = 0;
  // Waiting for the child makes sure its open files and locks are gone, since repair needs the
  // table to itself.
  waitpid(child, &status, 0);
  Context c4;
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  const long counted = d4recCount(d);
  d4close(d);
  const long repaired = d4recCountRepair(c4, path.c_str());
  ASSERT_GE(repaired, counted);
  // One append at most was under way, so repair can gain a single record: one written whole but
  // not yet counted.
  EXPECT_LE(repaired, counted + 1);
  EXPECT_TRUE(sizeMatchesHeader(path));
  d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  ASSERT_GT(d4recCount(d), 2);
  for (long r = 2; r <= d4recCount(d); ++r) {
    ASSERT_EQ(d4go(d, r), 0);
    EXPECT_EQ(f4long(d4field(d, "SEQ")), r) << "every complete record is back in order";
  }
  d4close(d);
}
