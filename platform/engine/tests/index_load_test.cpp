// Two processes append, change keys and delete in one shared table under
// locks; afterwards every tag equals a rebuild and every live key is found.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

// One worker's run; its exit status is 0 or the step that failed.
int work(const std::string& path, unsigned seed) {
  // Each worker makes its own context after the fork, so the two share nothing but the files.
  CODE4 c4 = code4initP();
  // Attempts of -1 keep a lock call waiting, so a row held by the other worker does not end the
  // run as a failed step.
  code4lockAttempts(c4, -1);
  code4lockAttemptsSingle(c4, -1);
  DATA4 d = d4open(c4, path.c_str());
  if (!d) return 1;
  std::mt19937 rng(seed);
  for (int i = 0; i < 250; ++i) {
    const unsigned op = rng() % 4;
    // The seed in the key keeps the two workers' keys apart, but one worker can draw the same key
    // twice.
    const std::string key = "W" + std::to_string(seed) + "-" + std::to_string(rng() % 100000);
    // The row count check also keeps the modulo below from dividing by zero.
    if (op == 0 || d4recCountDo(d) < 5) {
      appendClaim(d, key, "name" + std::to_string(rng() % 50), static_cast<double>(rng() % 1000), "20200101",
                  true);
      if (d4unlock(d) != 0) return 2;
      continue;
    }
    const long rec = 1 + static_cast<long>(rng() % static_cast<unsigned long>(d4recCountDo(d)));
    // The lock comes before d4go, so the buffer holds the row as it is under the lock. Read first,
    // it could be stale and overwrite the other worker's change.
    if (d4lock(d, rec) != 0) return 3;
    if (d4go(d, rec) != 0) return 4;
    if (op == 1 || op == 2) {
      f4assign(d4field(d, "KEY"), key.c_str());
      f4assignDouble(d4field(d, "AMOUNT"), static_cast<double>(rng() % 1000));
    } else {
      d4deleted(d) ? d4recall(d) : d4delete(d);
    }
    // The row and its keys must be written while the lock is still held.
    if (d4flush(d) != 0) return 5;
    if (d4unlock(d) != 0) return 6;
    // A walk while the other writes ends within the table; under the file
    // lock (no writer at all) it sees every row once.
    if (i % 50 == 0) {
      for (long rec : walk(d, "BY_AMT"))
        if (rec < 1 || rec > d4recCountDo(d)) return 7;
      if (d4lockAll(d) != 0) return 8;
      // BY_AMT has no filter and is not unique, so deleted rows count too.
      if (walk(d, "BY_AMT").size() != static_cast<std::size_t>(d4recCountDo(d))) return 9;
      d4unlock(d);
      d4tagSelect(d, 0);
    }
  }
  d4close(d);
  code4initUndo(c4);
  return 0;
}

TEST(EngineIndexLoad, TwoProcessesKeepTheTagsConsistent) {
  TempDir dir;
  const std::string path = dir.file("claims");
  {
    // This scope closes the context before the fork, so the children inherit no open table.
    Context c4;
    DATA4 d = createClaims(c4, path);
    ASSERT_NE(d, 0u);
    for (int i = 0; i < 100; ++i) appendClaim(d, "S" + std::to_string(i), "start", i, "", true);
    ASSERT_EQ(d4close(d), 0);
  }
  pid_t pids[2];
  for (unsigned w = 0; w < 2; ++w) {
    pids[w] = fork();
    ASSERT_GE(pids[w], 0);
    // _exit ends the child without running the destructors of the parent's objects, such as dir,
    // or the rest of the test.
    if (pids[w] == 0) _exit(work(path, w + 1));
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  Context c4;
  code4accessMode(c4, 1);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  const long count = d4recCount(d);
  // Deleting only marks a row, so the count never falls below the 100 starting rows.
  EXPECT_GT(count, 150);
  // The walks are taken before the reindex, as they are what the rebuild is compared with.
  const auto walked = walkAll(d);
  for (const auto& w : walked) EXPECT_FALSE(w.empty());
  ASSERT_EQ(d4reindex(d), 0);
  EXPECT_EQ(walkAll(d), walked);

  long live = 0;
  d4tagSelect(d, d4tag(d, "BY_KEY"));
  for (long rec = 1; rec <= count; ++rec) {
    ASSERT_EQ(d4go(d, rec), 0);
    if (d4deleted(d)) continue;
    ++live;
    const std::string key = field(d, "KEY");
    // Keys can repeat, so the seek may land on another row; d4seekNext steps through the equal
    // keys until rec turns up.
    int rc = d4seek(d, key.c_str());
    while (rc == 0 && d4recNo(d) != rec) rc = d4seekNext(d, key.c_str());
    EXPECT_EQ(rc, 0) << key;
  }
  EXPECT_EQ(static_cast<long>(walk(d, "LIVE").size()), live);
  d4close(d);
}

}  // namespace
