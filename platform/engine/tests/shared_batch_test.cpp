// A writer working in windows under the file lock while another process
// reads through every tag: the reader never meets an entry without its
// record or a counted record without its entry.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

constexpr int kWindows = 40;

std::string keyOf(unsigned n) { return "B" + std::to_string(n); }

// 40 windows: 25 appends with fresh keys, 5 deletes, a changed amount.
int writeWindows(const std::string& path) {
  CODE4 c4 = code4initP();
  code4lockAttempts(c4, -1);
  DATA4 d = d4open(c4, path.c_str());
  if (!d) return 1;
  std::mt19937 rng(5);
  unsigned next = 1000;
  for (int w = 0; w < kWindows; ++w) {
    if (d4lockAll(d) != 0) return 2;
    for (int i = 0; i < 25; ++i)
      appendClaim(d, keyOf(next++), "name" + std::to_string(rng() % 40), static_cast<double>(rng() % 1000),
                  "20210101", true);
    for (int i = 0; i < 5; ++i) {
      if (d4go(d, 1 + static_cast<long>(rng() % static_cast<unsigned>(d4recCount(d)))) != 0) return 3;
      d4delete(d);
      f4assignDouble(d4field(d, "AMOUNT"), static_cast<double>(rng() % 1000));
    }
    if (d4unlock(d) != 0) return 4;
  }
  d4close(d);
  code4initUndo(c4);
  return 0;
}

// One pass of the reader; "" or what it saw wrong.
std::string readPass(DATA4 d, std::mt19937& rng) {
  const long before = d4recCountDo(d);
  // Entries name records that exist, in key order, and the filtered tag
  // names live records only.
  d4tagSelect(d, d4tag(d, "BY_KEY"));
  std::string last;
  long entries = 0;
  int rc = d4top(d);
  for (; rc == 0; rc = d4skip(d, 1), ++entries) {
    const std::string key = field(d, "KEY");
    if (key < last) return "BY_KEY out of order at " + key;
    last = key;
  }
  if (rc != r4eof) return "BY_KEY walk ended with " + std::to_string(rc);
  const long after = d4recCountDo(d);
  if (entries < before || entries > after)
    return "BY_KEY has " + std::to_string(entries) + " entries, records " + std::to_string(before) + ".." +
           std::to_string(after);
  d4tagSelect(d, d4tag(d, "LIVE"));
  for (rc = d4top(d); rc == 0; rc = d4skip(d, 1))
    if (d4deleted(d)) return "LIVE lists deleted record " + std::to_string(d4recNo(d));
  if (rc != r4eof) return "LIVE walk ended with " + std::to_string(rc);
  // Every tag walks to its end without a missing record.
  for (TAG4 t = d4tagNext(d, 0); t; t = d4tagNext(d, t)) {
    d4tagSelect(d, t);
    for (rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
    }
    if (rc != r4eof) return std::string(t4alias(t)) + " walk ended with " + std::to_string(rc);
  }
  // Counted records are found by their keys.
  for (int i = 0; i < 20; ++i) {
    const long rec = 1 + static_cast<long>(rng() % static_cast<unsigned>(before));
    d4tagSelect(d, 0);
    if (d4go(d, rec) != 0) return "record " + std::to_string(rec) + " unreadable";
    const std::string key = field(d, "KEY");
    d4tagSelect(d, d4tag(d, "BY_KEY"));
    rc = d4seek(d, key.c_str());
    while (rc == 0 && d4recNo(d) != rec) rc = d4seekNext(d, key.c_str());
    if (rc != 0) return "record " + std::to_string(rec) + " without its key " + key;
  }
  return "";
}

}  // namespace

TEST(SharedBatches, ReaderSeesEveryEntryWithItsRecordDuringFileLockWindows) {
  TempDir dir;
  const std::string path = dir.file("claims");
  {
    Context c4;
    DATA4 d = createClaims(c4, path);
    ASSERT_NE(d, 0u);
    for (unsigned i = 0; i < 200; ++i) appendClaim(d, keyOf(i), "start", i, "20200101", true);
    ASSERT_EQ(d4close(d), 0);
  }
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) _exit(writeWindows(path));
  Context c4;
  code4optimize(c4, 0);  // every record read fresh from the file
  code4lockAttempts(c4, -1);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  std::mt19937 rng(9);
  int passes = 0, status = 0;
  EXPECT_EQ(readWhileChildRuns(writer, [&] { return readPass(d, rng); }, &status, &passes), "") << "pass " << passes;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(readPass(d, rng), "");
  EXPECT_EQ(d4recCountDo(d), 200 + 25 * kWindows);
  EXPECT_TRUE(sizeMatchesHeader(dir.file("CLAIMS.DBF")));
  const auto walked = walkAll(d);
  ASSERT_EQ(d4reindex(d), 0);
  EXPECT_EQ(walkAll(d), walked);
  // Perl's XBase and dbfread pass over deleted records.
  std::vector<long> byKey, live = walk(d, "LIVE");
  for (long rec : walk(d, "BY_KEY")) {
    d4go(d, rec);
    if (!d4deleted(d)) byKey.push_back(rec);
  }
  std::string keys;
  d4tagSelect(d, 0);
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
    if (!d4deleted(d)) keys += field(d, "KEY") + "\n";
  d4close(d);

  // Independent readers read the table after the batches as we do.
  if (havePerlXBaseIndex()) {
    const std::string dbf = dir.file("CLAIMS.DBF"), mdx = dir.file("CLAIMS.MDX");
    EXPECT_EQ(perlTagWalk(dir.path(), dbf, mdx, "BY_KEY"), byKey);
    EXPECT_EQ(perlTagWalk(dir.path(), dbf, mdx, "LIVE"), live);
  }
  const std::string python = pythonForDbfread();
  if (!python.empty()) {
    int rc = 0;
    const std::string out = run(python +
                                    " -c 'import sys, dbfread\n"
                                    "for r in dbfread.DBF(sys.argv[1], encoding=\"cp1252\"):\n"
                                    "  print(r[\"KEY\"].ljust(10))' " + dir.file("CLAIMS.DBF"),
                                &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out, keys);
  }
}

TEST(SharedBatches, ChangesUnderTheFileLockAreAllWrittenOut) {
  // Deletes free index pages, key changes move entries, appends add them;
  // a flush in the middle writes out and the window goes on.
  TempDir dir;
  const std::string path = dir.file("claims");
  Context c4;
  DATA4 d = createClaims(c4, path);
  ASSERT_NE(d, 0u);
  for (unsigned i = 0; i < 600; ++i) appendClaim(d, keyOf(i), "start", i, "20200101", true);
  ASSERT_EQ(d4close(d), 0);
  d = d4open(c4, path.c_str());
  ASSERT_EQ(d4lockAll(d), 0);
  for (long rec = 1; rec <= 600; ++rec) {
    if (rec % 10 == 0) continue;
    ASSERT_EQ(d4go(d, rec), 0);
    d4delete(d);  // whole pages of the filtered tag empty out
    if (rec == 301) {
      ASSERT_EQ(d4flush(d), 0);
    }
  }
  for (long rec = 10; rec <= 600; rec += 10) {
    ASSERT_EQ(d4go(d, rec), 0);
    f4assign(d4field(d, "KEY"), ("C" + std::to_string(rec)).c_str());
  }
  for (unsigned i = 0; i < 50; ++i) appendClaim(d, "N" + std::to_string(i), "new", i, "20220101", false);
  // Other handles of the process read the waiting changes.
  DATA4 clone = d4openClone(d);
  d4tagSelect(clone, d4tag(clone, "LIVE"));
  EXPECT_EQ(walk(clone, "LIVE").size(), 110u);
  d4close(clone);
  ASSERT_EQ(d4unlock(d), 0);
  ASSERT_EQ(d4close(d), 0);

  Context other;
  DATA4 r = d4open(other, path.c_str());
  ASSERT_NE(r, 0u);
  EXPECT_EQ(d4recCount(r), 650);
  EXPECT_EQ(walk(r, "LIVE").size(), 110u);
  d4tagSelect(r, d4tag(r, "BY_KEY"));
  EXPECT_EQ(d4seek(r, "C20"), 0);
  EXPECT_EQ(d4recNo(r), 20);
  EXPECT_EQ(d4seek(r, "N49"), 0);
  EXPECT_EQ(d4recNo(r), 650);
  const auto walked = walkAll(r);
  ASSERT_EQ(d4reindex(r), 0);
  EXPECT_EQ(walkAll(r), walked);
  d4close(r);
  EXPECT_TRUE(sizeMatchesHeader(dir.file("CLAIMS.DBF")));
}

TEST(SharedBatches, RowsFlushedOneByOneUnderTheFileLockReadBackAsWritten) {
  // A prepare run's process table: rows walked out of record order, each
  // marked and flushed at once; the records kept from before a flush must
  // not stand in for those written by it, an appended row's included.
  TempDir dir;
  const std::string path = dir.file("claims");
  const auto key = [](int n) {
    char text[8];
    std::snprintf(text, sizeof text, "K%04d", n);
    return std::string(text);
  };
  const auto name = [](DATA4 d) {
    std::string s = field(d, "NAME");
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  constexpr long kRows = 300, kAdded = kRows + 1;
  Context c4;
  DATA4 d = createClaims(c4, path);
  ASSERT_NE(d, 0u);
  for (int i = 0; i < kRows; ++i) appendClaim(d, key(1000 - i), "start", i, "20200101", true);
  ASSERT_EQ(d4close(d), 0);
  d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  ASSERT_EQ(d4lockAll(d), 0);
  appendClaim(d, key(2000), "added", 1, "20200101", true);  // waits in memory until the first flush
  TAG4 byKey = d4tag(d, "BY_KEY");                            // the last record first, the added one last
  d4tagSelect(d, byKey);
  std::set<long> done;
  const auto expected = [&](long rec) {
    if (done.count(rec)) return "done" + std::to_string(rec);
    return std::string(rec == kAdded ? "added" : "start");
  };
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
    const long here = d4recNo(d);
    ASSERT_EQ(name(d), expected(here));
    f4assign(d4field(d, "NAME"), ("done" + std::to_string(here)).c_str());
    ASSERT_EQ(d4flush(d), 0);
    done.insert(here);
    EXPECT_EQ(headerCount(dir.file("CLAIMS.DBF")), static_cast<unsigned>(kAdded));
    // Neighbours, written or not, read back from the same buffers.
    d4tagSelect(d, 0);
    for (long back : {here + 1, here - 1, kAdded, here}) {
      if (back < 1 || back > kAdded) continue;
      ASSERT_EQ(d4go(d, back), 0);
      EXPECT_EQ(name(d), expected(back)) << "row " << here << ", record " << back;
    }
    d4tagSelect(d, byKey);
  }
  EXPECT_EQ(done.size(), static_cast<std::size_t>(kAdded));
  ASSERT_EQ(d4unlock(d), 0);
  ASSERT_EQ(d4close(d), 0);

  Context other;
  DATA4 r = d4open(other, path.c_str());
  ASSERT_NE(r, 0u);
  for (long rec = 1; rec <= kAdded; ++rec) {
    ASSERT_EQ(d4go(r, rec), 0);
    EXPECT_EQ(name(r), "done" + std::to_string(rec));
  }
  EXPECT_TRUE(sizeMatchesHeader(dir.file("CLAIMS.DBF")));
}
