// Queries over a shared table while another process writes row by row
// (no file lock): a query's rows are the records whose keys its tag range
// holds, each with its own record, whether it is collected in one call
// (sorted) or walked a row per call (the sort a tag gives), and rows read
// before a write are not served again after it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

constexpr long kScratch = 100;  // records 1..100: keys below the range, moved about by the writer
constexpr long kStart = 300;    // records 101..300: in the range from the start
constexpr int kWrites = 300;
constexpr int kFinal = 99999;

std::string rangeKey(long rec) {
  std::string digits = std::to_string(rec);
  return "K" + std::string(digits.size() < 6 ? 6 - digits.size() : 0, '0') + digits;
}

void setShared(CODE4 c4) {
  code4accessMode(c4, 0);
  code4lockAttempts(c4, -1);
  code4lockAttemptsSingle(c4, -1);
}

bool writeRow(DATA4 d, long rec, const char* key, int amount) {
  if (d4lock(d, rec) != 0 || d4go(d, rec) != 0) return false;
  if (key && f4assign(d4field(d, "KEY"), key) != 0) return false;
  f4assignDouble(d4field(d, "AMOUNT"), amount);
  f4assign(d4field(d, "NAME"), ("V" + std::to_string(amount)).c_str());
  return d4flush(d) == 0 && d4unlock(d) == 0;
}

// Appends range rows, moves scratch keys (pages of the tag split and
// join) and rewrites range rows' amounts; at the end every range row gets
// kFinal.
int writeRows(const std::string& path) {
  CODE4 c4 = code4initP();
  setShared(c4);
  DATA4 d = d4open(c4, path.c_str());
  if (!d) return 1;
  std::mt19937 rng(3);
  for (int i = 1; i <= kWrites; ++i) {
    const long rec = d4recCountDo(d) + 1;
    appendClaim(d, rangeKey(rec), "V0", 0, "20210101", true);
    if (d4unlock(d) != 0) return 2;
    const std::string scratch = "A" + std::to_string(rng() % 100000);
    if (!writeRow(d, 1 + static_cast<long>(rng() % kScratch), scratch.c_str(), i)) return 3;
    if (!writeRow(d, kScratch + 1 + static_cast<long>(rng() % static_cast<unsigned>(rec - kScratch)), nullptr, i))
      return 4;
  }
  for (long rec = kScratch + 1; rec <= d4recCountDo(d); ++rec)
    if (!writeRow(d, rec, nullptr, kFinal)) return 5;
  d4close(d);
  code4initUndo(c4);
  return 0;
}

// One query over the range; "" or what was wrong. sorted: collected in one
// call; else walked in key order a row per call. amount: every row's, when
// not negative.
std::string queryPass(DATA4 d, bool sorted, int amount = -1) {
  const long before = d4recCountDo(d);
  RELATE4 r = relate4init(d);
  relate4querySet(r, "KEY >= 'K'");
  relate4sortSet(r, sorted ? "NAME" : "KEY");
  std::set<long> seen;
  long last = kScratch;
  std::string wrong;
  int rc = relate4top(r);
  for (; rc == 0; rc = relate4skip(r, 1)) {
    const long rec = d4recNo(d);
    if (trimmedField(d, "KEY") != rangeKey(rec)) wrong = "record " + std::to_string(rec) + " has key " + trimmedField(d, "KEY");
    if (!seen.insert(rec).second) wrong = "record " + std::to_string(rec) + " twice";
    if (!sorted && rec != last + 1) wrong = "record " + std::to_string(rec) + " after " + std::to_string(last);
    const long written = static_cast<long>(f4double(d4field(d, "AMOUNT")));
    if (trimmedField(d, "NAME") != "V" + std::to_string(written)) wrong = "record " + std::to_string(rec) + " torn";
    if (amount >= 0 && written != amount)
      wrong = "record " + std::to_string(rec) + " has the old amount " + std::to_string(written);
    if (!wrong.empty()) break;
    last = rec;
  }
  relate4free(r, 0);
  if (!wrong.empty()) return wrong;
  if (rc != r4eof) return "the query ended with " + std::to_string(rc);
  const long after = d4recCountDo(d);
  const long rows = static_cast<long>(seen.size());
  if (rows < before - kScratch || rows > after - kScratch || (!seen.empty() && *seen.rbegin() != kScratch + rows))
    return std::to_string(rows) + " rows of records " + std::to_string(before) + ".." + std::to_string(after);
  return "";
}

}  // namespace

TEST(SharedQueries, RowsAgreeWithTheirRecordsWhileAnotherProcessWrites) {
  TempDir dir;
  const std::string path = dir.file("claims");
  {
    Context c4;
    DATA4 d = createClaims(c4, path);
    ASSERT_NE(d, 0u);
    for (long rec = 1; rec <= kStart; ++rec)
      appendClaim(d, rec <= kScratch ? "A" + std::to_string(rec) : rangeKey(rec), "V0", 0, "20200101", true);
    ASSERT_EQ(d4close(d), 0);
  }
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) _exit(writeRows(path));
  Context c4;
  setShared(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  int passes = 0, status = 0;
  bool sorted = false;
  EXPECT_EQ(readWhileChildRuns(writer, [&] { return queryPass(d, sorted = !sorted); }, &status, &passes), "")
      << "pass " << passes;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The writer's last changes are seen without a refresh or a lock.
  EXPECT_EQ(queryPass(d, true, kFinal), "");
  EXPECT_EQ(queryPass(d, false, kFinal), "");
  EXPECT_EQ(d4recCountDo(d), kStart + kWrites);
  d4close(d);
}
