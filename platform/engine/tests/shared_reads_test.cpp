// Read-ahead on shared tables: ordered walks stay right, and another
// process's changes show once the reader refreshes, locks or counts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <tuple>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

constexpr long kRows = 3000;  // several windows of 30-byte records
constexpr long kChanged = 12;

std::string name(DATA4 d) {
  std::string s = f4str(d4field(d, "NAME"));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string expectedName(long rec) { return "R" + std::to_string(rec); }

std::string makeRows(const TempDir& dir) {
  Context c4;
  code4accessMode(c4, 1);
  DATA4 d = createSample(c4, dir.file("rows"), false);
  EXPECT_NE(d, 0u);
  for (long r = 1; r <= kRows; ++r) {
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "NAME"), expectedName(r).c_str());
    EXPECT_EQ(d4append(d), 0);
  }
  d4close(d);
  return dir.file("ROWS.DBF");
}

void setShared(CODE4 c4) { setSharedWaiting(c4); }

// The rows' table opened shared by this process.
struct SharedRows {
  SharedRows() : path(makeRows(dir)) {
    setShared(c4);
    d = d4open(c4, path.c_str());
  }
  TempDir dir;
  std::string path;
  Context c4;
  DATA4 d = 0;
};

// Another process: record kChanged gets "CHANGED" and a record "NEW" is appended.
void changeInAnotherProcess(const std::string& path) {
  ASSERT_TRUE(inChildProcess([&](CODE4 c4) {
    DATA4 d = d4open(c4, path.c_str());
    FIELD4 f = d ? d4field(d, "NAME") : 0;
    const bool ok = f && d4lock(d, kChanged) == 0 && d4go(d, kChanged) == 0 && f4assign(f, "CHANGED") == 0 &&
                    d4flush(d) == 0 && d4unlock(d) == 0;
    return ok && d4appendStart(d, 0) == 0 && d4blank(d) == 0 && f4assign(f, "NEW") == 0 && d4append(d) == 0 &&
           d4unlock(d) == 0;
  }));
}

}  // namespace

TEST(SharedReads, WalksInRecordOrderReadEveryRecordBothWays) {
  SharedRows table;
  DATA4 d = table.d;
  ASSERT_NE(d, 0u);
  long rec = 0;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
    ++rec;
    ASSERT_EQ(d4recNo(d), rec);
    ASSERT_EQ(name(d), expectedName(rec));
  }
  EXPECT_EQ(rec, kRows);
  for (int rc = d4bottom(d); rc == 0; rc = d4skip(d, -1)) {
    ASSERT_EQ(d4recNo(d), rec);
    ASSERT_EQ(name(d), expectedName(rec));
    --rec;
  }
  EXPECT_EQ(rec, 0);
  // Strides and jumps around windows.
  for (long r : {5L, 9L, 300L, 2999L, 1L, 3000L, 17L, 16L, 15L, 31L}) {
    ASSERT_EQ(d4go(d, r), 0);
    EXPECT_EQ(name(d), expectedName(r));
  }
  d4close(d);
}

// Each way a reader catches up with a change made by another process
// after its window was filled.
enum class CatchUp { Refresh, LockRecord, LockAll, RefreshRecord, ReadAheadOff, TableReadAheadOff };

class SharedReadsCatchUp : public ::testing::TestWithParam<CatchUp> {};

TEST_P(SharedReadsCatchUp, ChangeByAnotherProcessIsSeen) {
  SharedRows table;
  DATA4 d = table.d;
  ASSERT_NE(d, 0u);
  const CatchUp how = GetParam();
  if (how == CatchUp::ReadAheadOff) code4optimize(table.c4, 0);
  if (how == CatchUp::TableReadAheadOff) d4optimize(d, 0);
  for (int rc = d4top(d); rc == 0 && d4recNo(d) < kChanged - 2; rc = d4skip(d, 1)) {
  }
  ASSERT_EQ(d4recNo(d), kChanged - 2);
  changeInAnotherProcess(table.path);

  switch (how) {
    case CatchUp::Refresh: ASSERT_EQ(d4refresh(d), 0); break;
    case CatchUp::LockRecord: ASSERT_EQ(d4lock(d, kChanged), 0); break;
    case CatchUp::LockAll: ASSERT_EQ(d4lockAll(d), 0); break;
    default: break;
  }
  if (how == CatchUp::RefreshRecord) {
    ASSERT_EQ(d4skip(d, 2), 0);
    ASSERT_EQ(d4refreshRecord(d), 0);
  } else {
    ASSERT_EQ(d4skip(d, 2), 0);
  }
  ASSERT_EQ(d4recNo(d), kChanged);
  EXPECT_EQ(name(d), "CHANGED");
  // The rest of the walk is intact and reaches the other process's append.
  long rec = kChanged;
  while (d4skip(d, 1) == 0) {
    ++rec;
    ASSERT_EQ(d4recNo(d), rec);
    ASSERT_EQ(name(d), rec <= kRows ? expectedName(rec) : std::string("NEW"));
  }
  EXPECT_EQ(rec, kRows + 1);
  EXPECT_EQ(name(d), "");  // at end of file the buffer is blank
  ASSERT_EQ(d4go(d, kRows + 1), 0);
  EXPECT_EQ(name(d), "NEW");
  d4unlock(d);
  d4close(d);
}

INSTANTIATE_TEST_SUITE_P(Ways, SharedReadsCatchUp,
                         ::testing::Values(CatchUp::Refresh, CatchUp::LockRecord, CatchUp::LockAll,
                                           CatchUp::RefreshRecord, CatchUp::ReadAheadOff,
                                           CatchUp::TableReadAheadOff));

TEST(SharedReads, LockedRecordIsReadFromTheFile) {
  // The record is locked before the walk fills the window around it.
  SharedRows table;
  DATA4 d = table.d;
  ASSERT_NE(d, 0u);
  ASSERT_EQ(d4lock(d, kRows - 1), 0);
  ASSERT_EQ(d4go(d, kRows - 5), 0);
  ASSERT_EQ(d4skip(d, 1), 0);  // window from kRows - 4 to the end
  // The lock is ours, so the other process waits for it; write the record
  // behind the lock's back as a writer ignoring locks would.
  const std::string raw = readFile(table.path);
  const std::size_t headerLen = static_cast<unsigned char>(raw[8]) | static_cast<unsigned char>(raw[9]) << 8;
  std::string bytes = raw;
  bytes.replace(headerLen + static_cast<std::size_t>(kRows - 2) * 30 + 1, 10, "OUTSIDE   ");
  writeFile(table.path, bytes);
  ASSERT_EQ(d4skip(d, 2), 0);
  EXPECT_EQ(d4recNo(d), kRows - 2);
  EXPECT_EQ(name(d), expectedName(kRows - 2)) << "unlocked: the window's copy";
  ASSERT_EQ(d4skip(d, 1), 0);
  EXPECT_EQ(name(d), "OUTSIDE") << "locked: from the file";
  d4unlock(d);
  d4close(d);
}

// A write of a row we hold the lock of replaces what our last read or write
// of it under the lock left, which no one else can change: the tags follow
// write after write, and a row changed elsewhere before a new lock is read
// again for the write.
TEST(SharedReads, RewritesOfALockedRowKeepItsTagsRight) {
  TempDir dir;
  const std::string path = dir.file("claims");
  {
    Context c4;
    code4accessMode(c4, 1);
    DATA4 d = createClaims(c4, path);
    ASSERT_NE(d, 0u);
    for (int n = 1; n <= 3; ++n) appendClaim(d, numbered("K", n), "NAME", 10.0 * n, "20260101", true);
    d4close(d);
  }
  Context c4;
  setShared(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  const auto keyFinds = [&](const std::string& key) {
    d4tagSelect(d, d4tag(d, "BY_KEY"));
    const bool found = d4seek(d, key.c_str()) == 0;
    d4tagSelect(d, 0);
    return found;
  };
  const auto rekey = [&](const char* key) {
    f4assign(d4field(d, "KEY"), key);
    return d4flush(d) == 0;
  };
  ASSERT_EQ(d4lock(d, 2), 0);
  ASSERT_EQ(d4go(d, 2), 0);
  ASSERT_TRUE(rekey("K2A"));
  ASSERT_TRUE(rekey("K2B"));
  EXPECT_FALSE(keyFinds("K0002"));
  EXPECT_FALSE(keyFinds("K2A"));
  EXPECT_TRUE(keyFinds("K2B"));
  ASSERT_EQ(d4go(d, 2), 0);
  for (const double amount : {600.0, 10.0}) {  // into the filtered tag and out again
    f4assignDouble(d4field(d, "AMOUNT"), amount);
    ASSERT_EQ(d4flush(d), 0);
  }
  for (const long rec : walk(d, "BIG")) EXPECT_NE(rec, 2);
  ASSERT_EQ(d4go(d, 2), 0);
  ASSERT_EQ(d4unlock(d), 0);
  ASSERT_TRUE(inChildProcess([&](CODE4 other) {
    DATA4 o = d4open(other, path.c_str());
    return o && d4lock(o, 2) == 0 && d4go(o, 2) == 0 && f4assign(d4field(o, "KEY"), "K2C") == 0 &&
           d4flush(o) == 0 && d4close(o) == 0;
  }));
  ASSERT_EQ(d4lock(d, 2), 0);  // the buffer still holds K2B, the file K2C
  ASSERT_TRUE(rekey("K2D"));
  EXPECT_FALSE(keyFinds("K2B"));
  EXPECT_FALSE(keyFinds("K2C"));
  EXPECT_TRUE(keyFinds("K2D"));
  EXPECT_EQ(walk(d, "BY_KEY").size(), 3u);
  d4unlock(d);
  d4close(d);
}

// Every flush of a rewrite leaves the table dated today, whatever date
// another program left in its header meanwhile.
TEST(SharedReads, ARewriteLeavesTheTableDatedToday) {
  SharedRows table;
  DATA4 d = table.d;
  ASSERT_NE(d, 0u);
  const auto headerDate = [&] {
    const std::string raw = readFile(table.path);
    return std::vector<int>{static_cast<unsigned char>(raw[1]), static_cast<unsigned char>(raw[2]),
                            static_cast<unsigned char>(raw[3])};
  };
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  const std::vector<int> today{tm.tm_year, tm.tm_mon + 1, tm.tm_mday};
  const auto rewrite = [&](long rec, const char* text) {
    ASSERT_EQ(d4lock(d, rec), 0);
    ASSERT_EQ(d4go(d, rec), 0);
    ASSERT_EQ(f4assign(d4field(d, "NAME"), text), 0);
    ASSERT_EQ(d4flush(d), 0);
    ASSERT_EQ(d4unlock(d), 0);
  };
  for (const char* text : {"FIRST", "SECOND"}) {
    SCOPED_TRACE(text);
    const int fd = ::open(table.path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const unsigned char old[3] = {99, 12, 31};
    ASSERT_EQ(::pwrite(fd, old, 3, 1), 3);
    ::close(fd);
    rewrite(5, text);
    EXPECT_EQ(headerDate(), today);
    rewrite(6, text);
    EXPECT_EQ(headerDate(), today);
  }
  d4close(d);
}

TEST(SharedReads, AppendsByAnotherProcessAreCountedAfterRecCountDo) {
  SharedRows table;
  DATA4 d = table.d;
  ASSERT_NE(d, 0u);
  ASSERT_EQ(d4go(d, kRows - 3), 0);
  ASSERT_EQ(d4skip(d, 1), 0);
  changeInAnotherProcess(table.path);
  EXPECT_EQ(d4recCount(d), kRows);
  EXPECT_EQ(d4recCountDo(d), kRows + 1);
  ASSERT_EQ(d4go(d, kRows + 1), 0);
  EXPECT_EQ(name(d), "NEW");
  d4close(d);
}

TEST(SharedReads, WritesThroughThisProcessAreSeenByItsOtherHandles) {
  SharedRows table;
  DATA4 reader = table.d;
  ASSERT_NE(reader, 0u);
  DATA4 writer = d4openClone(reader);
  ASSERT_NE(writer, 0u);
  ASSERT_EQ(d4top(reader), 0);
  ASSERT_EQ(d4skip(reader, 1), 0);  // window from record 2
  for (DATA4 w : {writer, reader}) {
    const long rec = w == writer ? 5 : 3;
    ASSERT_EQ(d4lock(w, rec), 0);
    ASSERT_EQ(d4go(w, rec), 0);
    f4assign(d4field(w, "NAME"), w == writer ? "CLONE" : "OWN");
    ASSERT_EQ(d4flush(w), 0);
    d4unlock(w);
  }
  ASSERT_EQ(d4go(reader, 2), 0);
  ASSERT_EQ(d4skip(reader, 1), 0);
  EXPECT_EQ(name(reader), "OWN");
  ASSERT_EQ(d4skip(reader, 2), 0);
  EXPECT_EQ(name(reader), "CLONE");
  d4close(writer);
  d4close(reader);
}

TEST(SharedReads, SortedQueryRowsFollowTheReadAheadRules) {
  // Sorted by descending record number: the walk reads far from any window.
  SharedRows table;
  DATA4 d = table.d;
  ASSERT_NE(d, 0u);
  RELATE4 r = relate4init(d);
  ASSERT_NE(r, 0u);
  ASSERT_EQ(relate4querySet(r, "RECNO() <= 20"), 0);
  ASSERT_EQ(relate4sortSet(r, "STR(100 - RECNO(), 3)"), 0);
  ASSERT_EQ(relate4top(r), 0);
  EXPECT_EQ(d4recNo(d), 20);
  EXPECT_EQ(name(d), expectedName(20));
  changeInAnotherProcess(table.path);
  // Any lock (here on another record) drops what was read before it.
  ASSERT_EQ(d4lock(d, 1), 0);
  d4unlock(d);
  ASSERT_EQ(relate4skip(r, 20 - kChanged), 0);
  EXPECT_EQ(d4recNo(d), kChanged);
  EXPECT_EQ(name(d), "CHANGED");
  long rec = kChanged;
  while (relate4skip(r, 1) == 0) {
    --rec;
    ASSERT_EQ(d4recNo(d), rec);
    ASSERT_EQ(name(d), expectedName(rec));
  }
  EXPECT_EQ(rec, 1);
  // A fresh top after d4refresh sees the change without any lock.
  ASSERT_EQ(d4refresh(d), 0);
  ASSERT_EQ(relate4top(r), 0);
  ASSERT_EQ(relate4skip(r, 20 - kChanged), 0);
  EXPECT_EQ(name(d), "CHANGED");
  relate4free(r, 0);
  d4close(d);
}

TEST(SharedReads, QueryScanReachesAppendsOfAnotherProcess) {
  SharedRows table;
  DATA4 d = table.d;
  ASSERT_NE(d, 0u);
  RELATE4 r = relate4init(d);
  ASSERT_NE(r, 0u);
  ASSERT_EQ(relate4querySet(r, "RECNO() > 2990"), 0);
  ASSERT_EQ(relate4top(r), 0);
  EXPECT_EQ(d4recNo(d), 2991);
  changeInAnotherProcess(table.path);
  long rows = 1;
  while (relate4skip(r, 1) == 0) ++rows;
  EXPECT_EQ(rows, kRows - 2990 + 1);
  ASSERT_EQ(relate4bottom(r), 0);
  EXPECT_EQ(name(d), "NEW");
  relate4free(r, 0);
  d4close(d);
}

// d4go on an indexed shared table reads through the buffers a tag move
// keeps under the index stamp: another process's change shows at the next
// d4go, whether or not a seek has read the index again in between.
enum class PeerChange { Rewrite, Append, PackCut, Zap };
enum class ThenRead { AtOnce, AfterASeek };

class SharedGoes : public ::testing::TestWithParam<std::tuple<PeerChange, ThenRead>> {};

TEST_P(SharedGoes, AnotherProcesssChangeIsSeenByTheNextGo) {
  const PeerChange change = std::get<0>(GetParam());
  const ThenRead then = std::get<1>(GetParam());
  constexpr long kIndexed = 1200;
  constexpr long kFar = 900;  // alone in its part of the file: read once, kept on its own
  TempDir dir;
  const std::string path = dir.file("claims");
  const auto keyOf = [](long rec) { return "K" + std::to_string(1000 + rec); };
  {
    Context c4;
    DATA4 d = createClaims(c4, path);
    ASSERT_NE(d, 0u);
    for (long rec = 1; rec <= kIndexed; ++rec) appendClaim(d, keyOf(rec), expectedName(rec), rec, "20200101", true);
    ASSERT_EQ(d4close(d), 0);
  }
  Context c4;
  setShared(c4);
  DATA4 d = d4open(c4, (path + ".DBF").c_str());
  ASSERT_NE(d, 0u);
  // A reader that keeps the field's place in the record buffer (the
  // prepare runs' bound fields) reads each row the next go brings.
  const char* kept = f4ptr(d4field(d, "NAME"));
  const auto keptName = [&] {
    std::string s(kept, f4len(d4field(d, "NAME")));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  d4tagSelect(d, d4tag(d, "BY_KEY"));
  ASSERT_EQ(d4seek(d, keyOf(50).c_str()), 0);
  for (long rec : {50L, 20L, 120L, 21L, 50L, kFar}) {  // out of order: every record in the buffers
    ASSERT_EQ(d4go(d, rec), 0);
    ASSERT_EQ(name(d), expectedName(rec));
  }

  ASSERT_TRUE(inChildProcess([&](CODE4 other) {
    DATA4 p = d4open(other, (path + ".DBF").c_str());
    bool ok = p != 0;
    switch (change) {
      case PeerChange::Rewrite:
        ok = ok && d4go(p, 20) == 0 && f4assign(d4field(p, "NAME"), "CHANGED") == 0 && d4flush(p) == 0;
        ok = ok && d4go(p, kFar) == 0 && f4assign(d4field(p, "NAME"), "CHANGED") == 0 && d4flush(p) == 0;
        break;
      case PeerChange::Append:
        ok = ok && d4appendStart(p, 0) == 0 && d4blank(p) == 0 && f4assign(d4field(p, "KEY"), "K9999") == 0 &&
             f4assign(d4field(p, "NAME"), "NEW") == 0 && d4append(p) == 0;
        break;
      case PeerChange::PackCut:  // records 1..10 go: every later one moves down, the file is cut
        ok = ok && d4lockAll(p) == 0;
        for (long rec = 1; ok && rec <= 10; ++rec) ok = d4go(p, rec) == 0 && d4delete(p) == 0;
        ok = ok && d4pack(p) == 0;
        break;
      case PeerChange::Zap:
        ok = ok && d4lockAll(p) == 0 && d4zap(p, 1, 1000000) == 0;
        break;
    }
    return ok && d4unlock(p) == 0;
  }));

  // The index read again under a new stamp; the next record is a step ahead.
  if (then == ThenRead::AfterASeek) d4seek(d, keyOf(19).c_str());
  switch (change) {
    case PeerChange::Rewrite:  // out of order, then back and forth
      for (long rec : {20L, 19L, 21L, 20L, kFar}) {
        ASSERT_EQ(d4go(d, rec), 0);
        EXPECT_EQ(name(d), rec == 20 || rec == kFar ? std::string("CHANGED") : expectedName(rec)) << rec;
        EXPECT_EQ(keptName(), name(d)) << rec;
      }
      break;
    case PeerChange::Append:
      ASSERT_EQ(d4go(d, kIndexed + 1), 0);
      EXPECT_EQ(name(d), "NEW");
      EXPECT_EQ(keptName(), "NEW");
      ASSERT_EQ(d4go(d, 120), 0);
      EXPECT_EQ(name(d), expectedName(120));
      break;
    case PeerChange::PackCut:
      for (long rec : {50L, 20L, 120L, kFar}) {
        ASSERT_EQ(d4go(d, rec), 0);
        EXPECT_EQ(name(d), expectedName(rec + 10)) << rec;
        EXPECT_EQ(keptName(), expectedName(rec + 10)) << rec;
      }
      EXPECT_NE(d4go(d, kIndexed - 5), 0);
      break;
    case PeerChange::Zap:
      EXPECT_NE(d4go(d, 50), 0);
      EXPECT_EQ(d4recCountDo(d), 0);
      break;
  }
  EXPECT_EQ(f4ptr(d4field(d, "NAME")), kept);
  d4close(d);
}

INSTANTIATE_TEST_SUITE_P(Changes, SharedGoes,
                         ::testing::Combine(::testing::Values(PeerChange::Rewrite, PeerChange::Append,
                                                              PeerChange::PackCut, PeerChange::Zap),
                                            ::testing::Values(ThenRead::AtOnce, ThenRead::AfterASeek)));
