// A shared table's record buffers outlive the file lock they were filled
// under only while the index stamp shows nobody wrote since: another
// process's change, append, pack or zap between two lock windows is read
// from the file in the next.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

constexpr long kRows = 2000;  // many chunks of records read out of order

std::string keyOf(long i) { return "K" + std::to_string(100000 + i); }

std::string makeTable(const TempDir& dir) {
  Context c4;
  code4accessMode(c4, 1);
  DATA4 d = createClaims(c4, dir.file("claims"));
  EXPECT_NE(d, 0u);
  for (long r = 1; r <= kRows; ++r)
    appendClaim(d, keyOf(r), "R" + std::to_string(r), static_cast<double>(r), "20240101", true);
  d4close(d);
  return dir.file("CLAIMS.DBF");
}

std::string nameAt(DATA4 d, long rec) {
  if (d4go(d, rec) != 0) return "<none>";
  std::string s = f4str(d4field(d, "NAME"));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Reads every record out of order under the file lock, as a batch does,
// and seeks through the tag (its pages stay cached).
void readWindow(DATA4 d) {
  ASSERT_EQ(d4lockAll(d), 0);
  for (long r = kRows; r >= 1; r -= 7) ASSERT_EQ(nameAt(d, r), "R" + std::to_string(r));
  d4tagSelect(d, d4tag(d, "BY_KEY"));
  for (long r : {1L, 700L, kRows}) {
    ASSERT_EQ(d4seek(d, keyOf(r).c_str()), 0);
    ASSERT_EQ(d4recNo(d), r);
  }
  d4tagSelect(d, 0);
  ASSERT_EQ(d4unlock(d), 0);
}

void inAnotherProcess(const std::string& path, const std::function<bool(DATA4)>& work) {
  ASSERT_TRUE(inChildProcess([&](CODE4 c4) {
    DATA4 d = d4open(c4, path.c_str());
    return d != 0 && d4lockAll(d) == 0 && work(d) && d4unlock(d) == 0;
  }));
}

bool renameRow(DATA4 d, long rec, const char* name) {
  return d4go(d, rec) == 0 && f4assign(d4field(d, "NAME"), name) == 0 && d4write(d, rec) >= 0;
}

struct Case {
  const char* what;
  std::function<bool(DATA4)> work;
  long count;                                       // records after it
  std::vector<std::pair<long, std::string>> names;  // what the next window reads
};

class SharedLockWindows : public ::testing::TestWithParam<int> {};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"nothing", [](DATA4) { return true; }, kRows, {{1, "R1"}, {700, "R700"}, {kRows, "R2000"}}},
      {"change", [](DATA4 d) { return renameRow(d, 700, "CHANGED") && renameRow(d, 1, "FIRST"); }, kRows,
       {{1, "FIRST"}, {700, "CHANGED"}, {701, "R701"}}},
      // A key moved: the tag's pages the last window left are stale.
      {"rekey",
       [](DATA4 d) {
         return d4go(d, 700) == 0 && f4assign(d4field(d, "KEY"), "A0700") == 0 && d4write(d, 700) >= 0;
       },
       kRows, {{1, "R1"}, {700, "R700"}, {701, "R701"}}},
      {"append",
       [](DATA4 d) {
         appendClaim(d, keyOf(kRows + 1), "NEW", 1.0, "20240101", true);
         return d4recCount(d) == kRows + 1;
       },
       kRows + 1, {{kRows, "R2000"}, {kRows + 1, "NEW"}}},
      {"pack",
       [](DATA4 d) {
         for (long r = 1; r <= 10; ++r)
           if (d4go(d, r) != 0 || d4delete(d) != 0 || d4write(d, r) < 0) return false;
         return d4pack(d) == 0;
       },
       kRows - 10, {{1, "R11"}, {690, "R700"}, {kRows - 10, "R2000"}, {kRows - 9, "<none>"}}},
      {"zap", [](DATA4 d) { return d4zap(d, 1001, kRows) == 0; }, 1000,
       {{1, "R1"}, {1000, "R1000"}, {1001, "<none>"}, {kRows, "<none>"}}},
  };
  return all;
}

}  // namespace

TEST_P(SharedLockWindows, TheNextWindowReadsWhatAnotherProcessLeft) {
  const Case& c = cases()[static_cast<std::size_t>(GetParam())];
  TempDir dir;
  const std::string path = makeTable(dir);
  Context c4;
  setSharedWaiting(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  readWindow(d);
  readWindow(d);  // the buffers of the first window serve the second
  inAnotherProcess(path, c.work);
  // Through the tag, every row found by the key the file has for it now.
  auto seeksFind = [&](const char* how) {
    for (const auto& [rec, name] : c.names) {
      if (name == "<none>") continue;
      ASSERT_EQ(d4go(d, rec), 0);
      const std::string key = f4str(d4field(d, "KEY"));
      ASSERT_EQ(d4seek(d, key.c_str()), 0) << c.what << how;
      EXPECT_EQ(d4recNo(d), rec) << c.what << how;
      EXPECT_EQ(nameAt(d, rec), name) << c.what << how;
    }
  };
  ASSERT_EQ(d4lockAll(d), 0);
  EXPECT_EQ(d4recCount(d), c.count) << c.what;
  for (const auto& [rec, name] : c.names) EXPECT_EQ(nameAt(d, rec), name) << c.what << " record " << rec;
  d4tagSelect(d, d4tag(d, "BY_KEY"));
  seeksFind(" under the lock");
  ASSERT_EQ(d4unlock(d), 0);
  // Without the lock: the same.
  seeksFind(" without the lock");
  d4close(d);
}

INSTANTIATE_TEST_SUITE_P(, SharedLockWindows, ::testing::Range(0, 6));
