// Shared records read through the data file's mapping, which outlives a
// close: another process's rewrite, append, pack or zap shows at the next
// move of a table held open and after a reopen; a file cut behind the
// engine's back reads as an error, never as zeros, and cuts while a walk
// runs never show a torn record or end the process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

constexpr long kRows = 1500;

void setShared(CODE4 c4) {
  code4accessMode(c4, 0);
  code4lockAttempts(c4, -1);
  code4lockAttemptsSingle(c4, -1);
}

std::string keyOf(long rec) {
  char text[12];
  std::snprintf(text, sizeof text, "K%05ld", rec);
  return text;
}
std::string nameOf(long rec) { return "R" + std::to_string(rec); }

std::string makeClaims(const TempDir& dir) {
  const std::string path = dir.file("CLAIMS");
  Context c4;
  DATA4 d = createClaims(c4, path);
  EXPECT_NE(d, 0u);
  for (long rec = 1; rec <= kRows; ++rec) appendClaim(d, keyOf(rec), nameOf(rec), rec, "20200101", true);
  d4close(d);
  return path + ".DBF";
}

// NAME of every row in key order.
std::vector<std::string> namesByKey(DATA4 d) {
  std::vector<std::string> names;
  d4tagSelect(d, d4tag(d, "BY_KEY"));
  for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) names.push_back(trimmedField(d, "NAME"));
  return names;
}

std::vector<std::string> expectedNames(long first, long last, long step = 1) {
  std::vector<std::string> names;
  for (long rec = first; rec <= last; rec += step) names.push_back(nameOf(rec));
  return names;
}

void waitOk(pid_t child) {
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

enum class PeerChange { Rewrite, Append, Pack, Zap };

class MappedReads : public ::testing::TestWithParam<PeerChange> {};

}  // namespace

TEST_P(MappedReads, AnotherProcesssChangeIsSeenByTheOpenTableAndAfterAReopen) {
  TempDir dir;
  const std::string path = makeClaims(dir);
  Context c4;
  setShared(c4);
  {  // an earlier open: the mapping it made stays for the next
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u);
    EXPECT_EQ(namesByKey(d), expectedNames(1, kRows));
    d4close(d);
  }
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  d4tagSelect(d, d4tag(d, "BY_KEY"));
  ASSERT_EQ(d4seek(d, keyOf(700).c_str()), 0);
  for (int i = 0; i < 25; ++i) ASSERT_EQ(d4skip(d, 1), 0);  // a screen read
  EXPECT_EQ(trimmedField(d, "NAME"), nameOf(725));

  const PeerChange change = GetParam();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CODE4 other = code4initP();
    setShared(other);
    DATA4 p = d4open(other, path.c_str());
    bool ok = p != 0;
    switch (change) {
      case PeerChange::Rewrite:  // rows already read, and one not yet
        for (long rec : {700L, 726L, 1400L})
          ok = ok && d4go(p, rec) == 0 && f4assign(d4field(p, "NAME"), "CHANGED") == 0 && d4flush(p) == 0;
        break;
      case PeerChange::Append:
        for (long rec = kRows + 1; ok && rec <= kRows + 100; ++rec)
          ok = d4appendStart(p, 0) == 0 && d4blank(p) == 0 && f4assign(d4field(p, "KEY"), keyOf(rec).c_str()) == 0 &&
               f4assign(d4field(p, "NAME"), nameOf(rec).c_str()) == 0 && d4append(p) == 0;
        break;
      case PeerChange::Pack:  // every odd row goes: the file is cut to half
        ok = ok && d4lockAll(p) == 0;
        for (long rec = 1; ok && rec <= kRows; rec += 2) ok = d4go(p, rec) == 0 && d4delete(p) == 0;
        ok = ok && d4pack(p) == 0;
        break;
      case PeerChange::Zap:
        ok = ok && d4lockAll(p) == 0 && d4zap(p, 1, 1000000) == 0;
        break;
    }
    ok = ok && d4unlock(p) == 0;
    code4initUndo(other);
    _exit(ok ? 0 : 1);
  }
  waitOk(child);

  std::vector<std::string> want;
  switch (change) {
    case PeerChange::Rewrite:
      want = expectedNames(1, kRows);
      for (long rec : {700L, 726L, 1400L}) want[static_cast<std::size_t>(rec - 1)] = "CHANGED";
      break;
    case PeerChange::Append:
      want = expectedNames(1, kRows + 100);
      break;
    case PeerChange::Pack:
      want = expectedNames(2, kRows, 2);
      break;
    case PeerChange::Zap:
      break;
  }
  // The screen goes on from where it was, then the whole walk.
  const int next = d4skip(d, 1);
  if (change == PeerChange::Zap) {
    EXPECT_TRUE(next != 0 || d4eof(d));
  } else {
    ASSERT_EQ(next, 0);
    EXPECT_EQ(trimmedField(d, "NAME"), change == PeerChange::Rewrite ? "CHANGED" : nameOf(726));
  }
  EXPECT_EQ(namesByKey(d), want);
  d4close(d);
  d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  EXPECT_EQ(namesByKey(d), want);
  d4close(d);
}

INSTANTIATE_TEST_SUITE_P(Changes, MappedReads,
                         ::testing::Values(PeerChange::Rewrite, PeerChange::Append, PeerChange::Pack,
                                           PeerChange::Zap));

namespace {

// Another program cuts the table after `kept` rows, in the middle of a page.
void cutInAnotherProcess(const std::string& path, long kept) {
  long headerLen = 0, width = 0;  // from the file's header
  {
    unsigned char raw[12] = {};
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_EQ(::pread(fd, raw, sizeof raw, 0), 12);
    ::close(fd);
    headerLen = raw[8] | raw[9] << 8;
    width = raw[10] | raw[11] << 8;
  }
  ASSERT_NE((headerLen + kept * width) % 4096, 0) << "the cut must leave a part page";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(::truncate(path.c_str(), headerLen + kept * width) == 0 ? 0 : 1);
  waitOk(child);
}

}  // namespace

// Another program cuts the file at a record boundary without the engine's
// write mark: the index stamp does not move, so the size measured under it
// no longer holds. Rows past the cut, in the cut page and in pages gone,
// read as an error, whether the reopened table read a row before the cut
// or had only the size an earlier open measured under the same stamp.
class MappedReadsCutBehind : public ::testing::TestWithParam<bool> {};

TEST_P(MappedReadsCutBehind, RowsPastACutBehindTheEnginesBackReadAsAnError) {
  const bool readBeforeTheCut = GetParam();
  TempDir dir;
  const std::string path = makeClaims(dir);
  Context c4;
  setShared(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  EXPECT_EQ(namesByKey(d), expectedNames(1, kRows));  // every page asked for often
  d4close(d);
  d = d4open(c4, path.c_str());  // nothing buffered: the rows come from the mapping
  ASSERT_NE(d, 0u);
  d4tagSelect(d, d4tag(d, "BY_KEY"));
  if (readBeforeTheCut) {
    ASSERT_EQ(d4seek(d, keyOf(kRows).c_str()), 0);
  }
  const long kept = 1000;
  cutInAnotherProcess(path, kept);

  code4errOff(c4, 1);
  if (!readBeforeTheCut) {
    EXPECT_NE(d4seek(d, keyOf(kRows).c_str()), 0);  // its row is past the cut
  }
  code4errorCode(c4, 0);
  EXPECT_EQ(d4go(d, 10), 0);
  EXPECT_EQ(trimmedField(d, "NAME"), nameOf(10));
  EXPECT_EQ(d4go(d, kept), 0);
  EXPECT_EQ(trimmedField(d, "NAME"), nameOf(kept));
  // Out of order, as a tag walk or a lookup goes: from the mapping.
  for (long rec : {kRows, kept + 1, kRows - 1, kept + 2}) {
    EXPECT_EQ(d4go(d, rec), e4read) << rec;  // a short read, not a row of zeros
    code4errorCode(c4, 0);
  }
  d4close(d);
}

INSTANTIATE_TEST_SUITE_P(ReadFirstOrNot, MappedReadsCutBehind, ::testing::Bool());

// A writer that cuts and refills the table over and over while this
// process walks it: every row a walk reads is whole (no zeros, no half of
// another row), and no cut ends the reader.
TEST(MappedReadsCut, WalksWhileAnotherProcessPacksAndZapsSeeOnlyWholeRows) {
  TempDir dir;
  const std::string path = makeClaims(dir);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CODE4 other = code4initP();
    setShared(other);
    DATA4 p = d4open(other, path.c_str());
    bool ok = p != 0;
    for (int round = 0; ok && round < 12; ++round) {
      ok = d4lockAll(p) == 0;
      if (round % 2 == 0) {
        ok = ok && d4zap(p, 1, 1000000) == 0;
        for (long rec = 1; ok && rec <= kRows; ++rec)
          ok = d4appendStart(p, 0) == 0 && d4blank(p) == 0 && f4assign(d4field(p, "KEY"), keyOf(rec).c_str()) == 0 &&
               f4assign(d4field(p, "NAME"), nameOf(rec).c_str()) == 0 && d4append(p) == 0;
      } else {
        for (long rec = 1; ok && rec <= d4recCount(p); rec += 3) ok = d4go(p, rec) == 0 && d4delete(p) == 0;
        ok = ok && d4pack(p) == 0;
      }
      ok = ok && d4unlock(p) == 0;
    }
    code4initUndo(other);
    _exit(ok ? 0 : 1);
  }
  Context c4;
  setShared(c4);
  code4errOff(c4, 1);
  int walks = 0, status = 0;
  for (bool done = false; !done; ++walks) {
    done = waitpid(child, &status, WNOHANG) == child;
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u);
    d4tagSelect(d, d4tag(d, "BY_KEY"));
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) {
      const std::string key = trimmedField(d, "KEY"), name = trimmedField(d, "NAME");
      ASSERT_TRUE(key.size() == 6 && name == nameOf(std::stol(key.substr(1))))
          << "row " << d4recNo(d) << ": '" << key << "' '" << name << "'";
    }
    code4errorCode(c4, 0);
    d4close(d);
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(walks, 1);
}

// The mapping outlives the close, but not the table's open lock: another
// process may open the table exclusively (pack, zap) right after.
TEST(MappedReadsClose, ATableClosedAfterMappedReadsOpensExclusivelyElsewhere) {
  TempDir dir;
  const std::string path = makeClaims(dir);
  {
    Context c4;
    setShared(c4);
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u);
    EXPECT_EQ(namesByKey(d), expectedNames(1, kRows));
    d4close(d);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CODE4 other = code4initP();
    code4accessMode(other, 1);
    DATA4 p = d4open(other, path.c_str());
    const bool ok = p != 0 && d4zap(p, 1, 1000000) == 0;
    code4initUndo(other);
    _exit(ok ? 0 : 1);
  }
  waitOk(child);
}
