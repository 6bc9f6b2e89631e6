// Shared records read through the data file's mapping, which outlives a
// close: another process's rewrite, append, pack or zap shows at the next
// move of a table held open and after a reopen; a file cut behind the
// engine's back reads as an error, never as zeros, and cuts while a walk
// runs never show a torn record or end the process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/mdx/mdx.h"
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

// Another process that opens the table and runs round(p, i) for rounds
// 0..rounds-1 under its file lock, each written out; exits 0 when all went.
pid_t startWriter(const std::string& path, int rounds, const std::function<bool(DATA4, int)>& round) {
  const pid_t child = fork();
  if (child != 0) return child;
  CODE4 other = code4initP();
  setShared(other);
  DATA4 p = d4open(other, path.c_str());
  bool ok = p != 0;
  for (int i = 0; ok && i < rounds; ++i) ok = d4lockAll(p) == 0 && round(p, i) && d4flush(p) == 0 && d4unlock(p) == 0;
  code4initUndo(other);
  _exit(ok ? 0 : 1);
}

// Opens the table and walks it with walk(d) again and again until the
// writer has ended (once more after that); the count of walks.
int walkWhileWriting(pid_t writer, const std::string& path, const std::function<void(DATA4)>& walk) {
  Context c4;
  setShared(c4);
  code4errOff(c4, 1);
  int walks = 0, status = 0;
  for (bool done = false; !done && !::testing::Test::HasFatalFailure(); ++walks) {
    done = waitpid(writer, &status, WNOHANG) == writer;
    DATA4 d = d4open(c4, path.c_str());
    EXPECT_NE(d, 0u);
    if (d == 0) break;
    walk(d);
    code4errorCode(c4, 0);
    d4close(d);
  }
  if (::testing::Test::HasFatalFailure()) waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return walks;
}

bool appendRows(DATA4 p, long first, long last) {
  bool ok = true;
  for (long rec = first; ok && rec <= last; ++rec)
    ok = d4appendStart(p, 0) == 0 && d4blank(p) == 0 && f4assign(d4field(p, "KEY"), keyOf(rec).c_str()) == 0 &&
         f4assign(d4field(p, "NAME"), nameOf(rec).c_str()) == 0 && d4append(p) == 0;
  return ok;
}

// Deletes every third row and packs.
bool packThirds(DATA4 p) {
  bool ok = true;
  for (long rec = 1; ok && rec <= d4recCount(p); rec += 3) ok = d4go(p, rec) == 0 && d4delete(p) == 0;
  return ok && d4pack(p) == 0;
}

// One round of a writer that changes the table every way in turn: new
// names (every row's entry in BY_NAME moves; a name keeps its key's number
// in front), appends, a pack, a zap and refill.
bool writeRound(DATA4 p, int round) {
  bool ok = true;
  switch (round % 4) {
    case 0:
      for (long rec = 1; ok && rec <= d4recCount(p); ++rec) {
        ok = d4go(p, rec) == 0;
        const std::string key = ok ? trimmedField(p, "KEY") : "";
        ok = ok && key.size() == 6 &&
             f4assign(d4field(p, "NAME"), (nameOf(std::stol(key.substr(1))) + "-" + std::to_string(round)).c_str()) == 0;
      }
      return ok;
    case 1:
      return appendRows(p, kRows + 1, kRows + 200);
    case 2:
      return packThirds(p);
    default:
      return d4zap(p, 1, 1000000) == 0 && appendRows(p, 1, kRows);
  }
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

// A look-up's table, opened and closed around each look-up, the first
// time without reading a row: every open, and every count of a table
// held open, shows what another process changed between them.
TEST_P(MappedReads, ATableOpenedAndClosedAroundEachLookUpSeesEachChange) {
  TempDir dir;
  const std::string path = makeClaims(dir);
  Context c4;
  setShared(c4);
  const auto lookUp = [&](long rec) {
    DATA4 d = d4open(c4, path.c_str());
    EXPECT_NE(d, 0u);
    if (!d) return std::string("(not open)");
    d4tagSelect(d, d4tag(d, "BY_KEY"));
    const std::string name = d4seek(d, keyOf(rec).c_str()) == 0 ? trimmedField(d, "NAME") : "(none)";
    d4close(d);
    return name;
  };
  {
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u);
    d4close(d);
  }
  EXPECT_EQ(lookUp(700), nameOf(700));
  DATA4 held = d4open(c4, path.c_str());
  ASSERT_NE(held, 0u);
  EXPECT_EQ(d4recCountDo(held), kRows);
  EXPECT_EQ(d4recCountDo(held), kRows);

  const PeerChange change = GetParam();
  ASSERT_TRUE(inChildProcess([&](CODE4 other) {
    setShared(other);
    DATA4 p = d4open(other, path.c_str());
    bool ok = p != 0 && d4lockAll(p) == 0;
    switch (change) {
      case PeerChange::Rewrite:
        ok = ok && d4go(p, 700) == 0 && f4assign(d4field(p, "NAME"), "CHANGED") == 0;
        break;
      case PeerChange::Append:
        ok = ok && appendRows(p, kRows + 1, kRows + 100);
        break;
      case PeerChange::Pack:
        ok = ok && packThirds(p);
        break;
      case PeerChange::Zap:
        ok = ok && d4zap(p, 1, 1000000) == 0;
        break;
    }
    return ok && d4unlock(p) == 0 && d4close(p) == 0;
  }));
  long rows = kRows;
  std::string at700 = nameOf(700);
  switch (change) {
    case PeerChange::Rewrite:
      at700 = "CHANGED";
      break;
    case PeerChange::Append:
      rows = kRows + 100;
      break;
    case PeerChange::Pack:  // rows 1, 4, 7 ... 700 ... go
      rows = kRows - (kRows + 2) / 3;
      at700 = "(none)";
      break;
    case PeerChange::Zap:
      rows = 0;
      at700 = "(none)";
      break;
  }
  EXPECT_EQ(d4recCountDo(held), rows);
  d4close(held);
  for (int again = 0; again < 2; ++again) {
    EXPECT_EQ(lookUp(700), at700);
    EXPECT_EQ(lookUp(kRows + 100), change == PeerChange::Append ? nameOf(kRows + 100) : "(none)");
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u);
    EXPECT_EQ(d4recCount(d), rows);
    d4close(d);
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, MappedReads,
                         ::testing::Values(PeerChange::Rewrite, PeerChange::Append, PeerChange::Pack,
                                           PeerChange::Zap));

namespace {

// Another program cuts the table after `kept` rows and `partBytes` of the
// next, in the middle of a page.
void cutInAnotherProcess(const std::string& path, long kept, long partBytes = 0) {
  long headerLen = 0, width = 0;  // from the file's header
  {
    unsigned char raw[12] = {};
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_EQ(::pread(fd, raw, sizeof raw, 0), 12);
    ::close(fd);
    headerLen = raw[8] | raw[9] << 8;
    width = raw[10] | raw[11] << 8;
  }
  const long size = headerLen + kept * width + partBytes;
  ASSERT_NE(size % 4096, 0) << "the cut must leave a part page";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(::truncate(path.c_str(), size) == 0 ? 0 : 1);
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
  const pid_t writer = startWriter(path, 12, [](DATA4 p, int round) {
    return round % 2 == 0 ? d4zap(p, 1, 1000000) == 0 && appendRows(p, 1, kRows) : packThirds(p);
  });
  ASSERT_GE(writer, 0);
  const int walks = walkWhileWriting(writer, path, [](DATA4 d) {
    d4tagSelect(d, d4tag(d, "BY_KEY"));
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) {
      const std::string key = trimmedField(d, "KEY"), name = trimmedField(d, "NAME");
      ASSERT_TRUE(key.size() == 6 && name == nameOf(std::stol(key.substr(1))))
          << "row " << d4recNo(d) << ": '" << key << "' '" << name << "'";
    }
  });
  EXPECT_GT(walks, 1);
}

// Lookups as a prepare run makes them (a seek of a key, steps while it
// holds, the row gone to again by number) while another process rewrites,
// appends, packs and zaps: every row landed on is whole and, after a seek
// that found its key, of that key; no move fails.
TEST(MappedReadsWhileWritten, SeeksStepsAndGoesLandOnWholeRowsOfTheirKeys) {
  TempDir dir;
  const std::string path = makeClaims(dir);
  const pid_t writer = startWriter(path, 16, writeRound);
  ASSERT_GE(writer, 0);
  // "" for a whole row whose name is its key's, else what is wrong.
  const auto wrongRow = [](DATA4 d) -> std::string {
    const std::string key = trimmedField(d, "KEY"), name = trimmedField(d, "NAME");
    const std::string own = key.size() == 6 ? nameOf(std::stol(key.substr(1))) : "?";
    const bool whole = name == own || name.rfind(own + "-", 0) == 0;
    return whole ? "" : "row " + std::to_string(d4recNo(d)) + ": '" + key + "' '" + name + "'";
  };
  long found = 0;
  const int walks = walkWhileWriting(writer, path, [&](DATA4 d) {
    d4tagSelect(d, d4tag(d, "BY_KEY"));
    for (long k = 1; k <= kRows + 200; k += 7) {
      const std::string key = keyOf(k);
      const int rc = d4seek(d, key.c_str());
      ASSERT_TRUE(rc == 0 || rc == r4after || rc == r4eof) << key << ": " << rc;
      if (rc == r4eof) continue;
      ASSERT_EQ(wrongRow(d), "") << "seek " << key;
      if (rc == 0) {
        ASSERT_EQ(trimmedField(d, "KEY"), key);
        ++found;
      }
      const long rec = d4recNo(d);
      std::string last = trimmedField(d, "KEY");
      long lastRec = rec;
      for (int step = 0; step < 3; ++step) {
        const int skipped = d4skip(d, 1);
        ASSERT_TRUE(skipped == 0 || skipped == r4eof) << key << ": " << skipped;
        if (skipped) break;
        ASSERT_EQ(wrongRow(d), "") << "step after " << key;
        // A step goes forward in the tag: to a later key, or (after a zap
        // and refill between the steps) to the same key's new row, which
        // lies further on in the same key's entries.
        const std::string next = trimmedField(d, "KEY");
        ASSERT_LE(last, next) << "step after " << key;
        if (next == last) ASSERT_GT(d4recNo(d), lastRec) << "step after " << key << " stayed on its row";
        last = next;
        lastRec = d4recNo(d);
      }
      if (d4go(d, rec) == 0) ASSERT_EQ(wrongRow(d), "") << "go " << rec;
    }
  });
  EXPECT_GT(walks, 1);
  EXPECT_GT(found, 0);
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

namespace {

// The current row's key in the selected tag as d4tagKeyCurrent gives it,
// checked against the key expression on the row the buffer holds: "" when
// they agree or no key is given, else what differs.
std::string keyAgreesWithRow(DATA4 d, TAG4 tag, EXPR4 key, bool* given = nullptr) {
  unsigned len = 0;
  const char* held = d4tagKeyCurrent(d, tag, &len);
  if (given) *given = held != nullptr;
  if (!held) return len == 0 ? "" : "a length without a key";
  const std::string text(expr4str(key), static_cast<std::size_t>(expr4lenCB(key)));
  const std::string entry(held, len);
  return entry == text ? "" : "row " + std::to_string(d4recNo(d)) + ": entry '" + entry + "', row '" + text + "'";
}

}  // namespace

// Every row a tag move lands on has its key at hand, the bytes the key
// expression gives on it; a row reached otherwise, changed in the buffer,
// or a key that is not that text has none.
TEST(TagKeyCurrent, AMoveInATagGivesTheRowsKeyText) {
  TempDir dir;
  const std::string path = makeClaims(dir);
  Context c4;
  setShared(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  ASSERT_EQ(d4lockAll(d), 0);
  const TAG4INFO dates[] = {{"BY_DTOC", "DTOC(BORN)+KEY", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  ASSERT_NE(i4create(d, dir.file("DATES").c_str(), dates), 0u);
  ASSERT_EQ(d4unlock(d), 0);
  for (long rec = 1; rec <= kRows; rec += 7) {  // some rows out of the filtered tags
    ASSERT_EQ(d4go(d, rec), 0);
    ASSERT_EQ(d4lock(d, rec), 0);
    ASSERT_EQ(d4delete(d), 0);
    ASSERT_EQ(d4unlock(d), 0);
  }
  struct Case {
    const char* tag;
    bool given;
  } cases[] = {{"BY_KEY", true}, {"BY_NAME", true}, {"DESC_KEY", true}, {"LIVE", true}, {"BIG", true},
               {"BY_AMT", false}, {"BY_BORN", false}, {"BY_OK", false}, {"BY_DTOC", false}};
  for (const Case& c : cases) {
    const TAG4 tag = d4tag(d, c.tag);
    ASSERT_NE(tag, 0u) << c.tag;
    ASSERT_EQ(d4tagSelect(d, tag), 0);
    const EXPR4 key = expr4parse(d, t4exprCB(tag));
    ASSERT_NE(key, 0u) << c.tag;
    long rows = 0;
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1), ++rows) {
      bool given = false;
      ASSERT_EQ(keyAgreesWithRow(d, tag, key, &given), "") << c.tag;
      ASSERT_EQ(given, c.given) << c.tag << " row " << d4recNo(d);
    }
    EXPECT_GT(rows, 0) << c.tag;
    for (int rc = d4bottom(d); rc == 0 && !d4bof(d); rc = d4skip(d, -3)) ASSERT_EQ(keyAgreesWithRow(d, tag, key), "");
    if (c.given) {
      const int found = d4seek(d, "K007");
      ASSERT_TRUE(found == 0 || found == r4after) << c.tag;
      ASSERT_EQ(keyAgreesWithRow(d, tag, key), "") << c.tag;
    }
    expr4free(key);
  }
  const TAG4 byName = d4tag(d, "BY_NAME");
  d4tagSelect(d, byName);
  ASSERT_EQ(d4top(d), 0);
  unsigned len = 0;
  EXPECT_NE(d4tagKeyCurrent(d, byName, &len), nullptr);
  EXPECT_EQ(len, 30u);
  EXPECT_EQ(d4tagKeyCurrent(d, d4tag(d, "BY_KEY"), &len), nullptr) << "not the selected tag";
  EXPECT_EQ(len, 0u);
  ASSERT_EQ(d4go(d, 5), 0);
  EXPECT_EQ(d4tagKeyCurrent(d, byName, &len), nullptr) << "reached by number";
  ASSERT_EQ(d4skip(d, 1), 0);
  ASSERT_NE(d4tagKeyCurrent(d, byName, &len), nullptr);
  ASSERT_EQ(d4lock(d, d4recNo(d)), 0);
  ASSERT_EQ(f4assign(d4field(d, "NAME"), "CHANGED"), 0);
  EXPECT_EQ(d4tagKeyCurrent(d, byName, &len), nullptr) << "changed in the buffer";
  ASSERT_EQ(d4flush(d), 0);
  ASSERT_EQ(d4unlock(d), 0);
  // The row read again after another process gave it another key.
  ASSERT_EQ(d4top(d), 0);
  ASSERT_NE(d4tagKeyCurrent(d, byName, &len), nullptr);
  const long row = d4recNo(d);
  const pid_t writer = startWriter(path, 1, [row](DATA4 p, int) {
    return d4go(p, row) == 0 && f4assign(d4field(p, "NAME"), "RENAMED") == 0;
  });
  ASSERT_GE(writer, 0);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(d4refreshRecord(d), 0);
  EXPECT_EQ(trimmedField(d, "NAME"), "RENAMED");
  const EXPR4 nameKey = expr4parse(d, t4exprCB(byName));
  EXPECT_EQ(keyAgreesWithRow(d, byName, nameKey), "");
  expr4free(nameKey);
  ASSERT_EQ(d4goEof(d), r4eof);
  EXPECT_EQ(d4tagKeyCurrent(d, byName, &len), nullptr);
  d4tagSelect(d, 0);
  ASSERT_EQ(d4top(d), 0);
  EXPECT_EQ(d4tagKeyCurrent(d, byName, &len), nullptr) << "record order";
  d4close(d);
}

// A writer that rewrites keys, appends, packs and zaps while this process
// walks the tag: every key at hand is the key of the row read with it.
TEST(TagKeyCurrent, KeysAtHandMatchTheirRowsWhileAnotherProcessWrites) {
  TempDir dir;
  const std::string path = makeClaims(dir);
  const pid_t writer = startWriter(path, 16, writeRound);
  ASSERT_GE(writer, 0);
  long given = 0;
  const int walks = walkWhileWriting(writer, path, [&](DATA4 d) {
    const TAG4 tag = d4tag(d, "BY_NAME");
    d4tagSelect(d, tag);
    const EXPR4 key = expr4parse(d, t4exprCB(tag));
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) {
      bool held = false;
      ASSERT_EQ(keyAgreesWithRow(d, tag, key, &held), "");
      given += held ? 1 : 0;
    }
    expr4free(key);
  });
  EXPECT_GT(walks, 1);
  EXPECT_GT(given, 0);
}

// Rows gone to by number, as a prepare run goes to a claim's payer rows:
// in order with read-ahead (a window of rows copied from the mapping) and
// one by one without it (the row alone from the mapping). Another
// process's rewrite shows at the next read; rows past a cut behind the
// engine's back read as an error.
TEST(MappedReadsByNumber, ReadsInOrderAndAloneSeeARewriteAndACut) {
  for (const int readAhead : {1, 0}) {
    SCOPED_TRACE(readAhead ? "read ahead" : "one by one");
    TempDir dir;
    const std::string path = makeClaims(dir);
    Context c4;
    setShared(c4);
    code4errOff(c4, 1);
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u);
    // A seek brings the index up to date, as the run's claim lookups do:
    // the reads after it are proved by the stamp and come from the mapping.
    const auto seekFirst = [&] {
      d4tagSelect(d, d4tag(d, "BY_KEY"));
      EXPECT_EQ(d4seek(d, keyOf(1).c_str()), 0);
      d4tagSelect(d, 0);
    };
    EXPECT_EQ(namesByKey(d), expectedNames(1, kRows));  // maps the file
    seekFirst();
    d4optimize(d, readAhead);
    const auto namesFrom = [&](long first, long last) {
      std::vector<std::string> names;
      for (long rec = first; rec <= last; ++rec) {
        EXPECT_EQ(d4go(d, rec), 0) << rec;
        names.push_back(trimmedField(d, "NAME"));
      }
      return names;
    };
    EXPECT_EQ(namesFrom(1, 60), expectedNames(1, 60));
    const pid_t writer = startWriter(path, 1, [](DATA4 p, int) {
      return d4go(p, 10) == 0 && f4assign(d4field(p, "NAME"), "CHANGED") == 0 && d4go(p, 40) == 0 &&
             f4assign(d4field(p, "NAME"), "CHANGED") == 0;
    });
    waitOk(writer);
    std::vector<std::string> want = expectedNames(1, 60);
    want[9] = want[39] = "CHANGED";
    EXPECT_EQ(namesFrom(1, 60), want);
    seekFirst();
    EXPECT_EQ(namesFrom(1, 60), want);
    const long kept = 1000;
    cutInAnotherProcess(path, kept);  // moves no stamp
    EXPECT_EQ(namesFrom(kept - 20, kept), expectedNames(kept - 20, kept));
    for (long rec : {kept + 1, kRows, kept + 2, kRows - 1}) {
      EXPECT_EQ(d4go(d, rec), e4read) << rec;
      code4errorCode(c4, 0);
    }
    d4close(d);
  }
}

// Rows this handle holds the locks of, read again and again (a form going
// back to its lines), show what the handle wrote into them and read as an
// error once the file is cut below them behind the engine's back: within
// the row's own page, or with its page gone.
TEST(MappedReadsLocked, RowsReadAgainUnderTheirLocksSeeOurWritesAndACut) {
  struct Case {
    const char* name;
    long kept;       // whole rows the cut leaves
    long partBytes;  // of the row after them
    long row;        // the locked row read after it
  };
  const std::vector<Case> cases = {
      {"the row cut after its first bytes", 999, 20, 1000},
      {"the row past the cut in its page", 1000, 0, 1001},
      {"the row's page gone", 100, 0, 1200}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempDir dir;
    const std::string path = makeClaims(dir);
    Context c4;
    setShared(c4);
    code4errOff(c4, 1);
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u);
    EXPECT_EQ(namesByKey(d), expectedNames(1, kRows));  // maps the file
    d4tagSelect(d, 0);
    for (const long rec : {k.row - 1, k.row}) {
      ASSERT_EQ(d4lock(d, rec), 0);
      ASSERT_EQ(d4go(d, rec), 0);
    }
    ASSERT_EQ(f4assign(d4field(d, "NAME"), "OURS"), 0);
    ASSERT_EQ(d4flush(d), 0);
    for (int again = 0; again < 3; ++again) {
      ASSERT_EQ(d4go(d, k.row - 1), 0);
      EXPECT_EQ(trimmedField(d, "NAME"), nameOf(k.row - 1));
      ASSERT_EQ(d4go(d, k.row), 0);
      EXPECT_EQ(trimmedField(d, "NAME"), "OURS");
    }
    cutInAnotherProcess(path, k.kept, k.partBytes);
    EXPECT_EQ(d4go(d, k.row), e4read);
    code4errorCode(c4, 0);
    d4unlock(d);
    d4close(d);
  }
}

// A store into a mapped page the file no longer reaches fails, and so does
// a copy out of it; neither raises SIGBUS.
TEST(MappedStores, AStoreOrCopyPastACutFailsAndSucceedsOnceTheFileReachesAgain) {
  TempDir dir;
  const std::string path = dir.file("page");
  writeFile(path, std::string(4096, 'a'));
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  void* p = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(p, MAP_FAILED);
  ASSERT_TRUE(platform::mdx::guardMappedFaults());
  char bytes[8] = {'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b'};
  EXPECT_TRUE(platform::mdx::guardedCopy(static_cast<char*>(p) + 100, bytes, sizeof bytes));
  ASSERT_EQ(::ftruncate(fd, 0), 0);
  EXPECT_FALSE(platform::mdx::guardedCopy(static_cast<char*>(p) + 100, bytes, sizeof bytes)) << "a store";
  EXPECT_FALSE(platform::mdx::guardedCopy(bytes, static_cast<char*>(p) + 100, sizeof bytes)) << "a copy";
  ASSERT_EQ(::ftruncate(fd, 4096), 0);
  EXPECT_TRUE(platform::mdx::guardedCopy(static_cast<char*>(p) + 100, bytes, sizeof bytes));
  EXPECT_EQ(readFile(path).substr(96, 16), std::string(4, '\0') + "bbbbbbbb" + std::string(4, '\0'));
  ::munmap(p, 4096);
  ::close(fd);
}

// The index file cut to nothing behind the engine's back while a
// write-back holds the table: the next flush's mark, which would go into
// the mapped header page, goes out as a write instead, and the process
// goes on.
TEST(MappedStores, AFlushAfterTheIndexWasCutBehindTheEnginesBackWritesInsteadOfFaulting) {
  TempDir dir;
  const std::string path = makeClaims(dir);
  const std::string mdx = dir.file("CLAIMS.MDX");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CODE4 c4 = code4initP();
    setShared(c4);
    code4errOff(c4, 1);
    DATA4 d = d4open(c4, path.c_str());
    // The row flushed once (the header page mapped and stored to, the
    // pages its keys move in cached), then back after the cut.
    bool ok = d && d4lockAll(d) == 0 && d4go(d, 1) == 0 && f4assignDouble(d4field(d, "AMOUNT"), 900) == 0 &&
              d4flush(d) == 0 && ::truncate(mdx.c_str(), 0) == 0;
    ok = ok && f4assignDouble(d4field(d, "AMOUNT"), 1) == 0;
    d4flush(d);  // whatever it gives for an index that is gone
    _exit(ok ? 0 : 1);
  }
  waitOk(child);
  EXPECT_GT(fileSize(mdx), 52) << "the mark went out by a write";
}
