// The rows of one key walked as a claim loader walks them (seek, seek-next
// while the key holds) and gone back to by record number, on a shared
// table another process changes: rewrites, appends, packs and zaps show
// at the next walk and the next go, and while the other process works
// every row read is whole.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

constexpr long kRows = 2000;
constexpr long kPerKey = 5;  // rows of one key, appended together (a claim's lines)

long groupOf(long rec) { return (rec - 1) / kPerKey + 1; }
std::string keyOf(long group) {
  char text[12];
  std::snprintf(text, sizeof text, "G%05ld", group);
  return text;
}
std::string nameOf(long rec) { return "R" + std::to_string(rec); }

bool appendKeyed(DATA4 d, const std::string& key, const std::string& name) {
  return d4appendStart(d, 0) == 0 && d4blank(d) == 0 && f4assign(d4field(d, "KEY"), key.c_str()) == 0 &&
         f4assign(d4field(d, "NAME"), name.c_str()) == 0 && d4append(d) == 0;
}
bool appendRow(DATA4 d, long rec) { return appendKeyed(d, keyOf(groupOf(rec)), nameOf(rec)); }

// The table opened shared, walking by key.
DATA4 openByKey(CODE4 c4, const std::string& path) {
  setSharedWaiting(c4);
  code4errOff(c4, 1);
  DATA4 d = d4open(c4, path.c_str());
  if (d) d4tagSelect(d, d4tag(d, "BY_KEY"));
  return d;
}

std::string makeTable(const TempDir& dir) {
  const std::string path = dir.file("CLAIMS");
  Context c4;
  DATA4 d = createClaims(c4, path);
  EXPECT_NE(d, 0u);
  for (long rec = 1; rec <= kRows; ++rec) EXPECT_TRUE(appendRow(d, rec));
  d4close(d);
  return path + ".DBF";
}

struct Row {
  long rec;
  std::string name;
  bool operator==(const Row&) const = default;
};

// The rows of the key in tag order, then each gone back to by number.
struct KeyedPass {
  std::vector<Row> walked, gone;
};
KeyedPass keyedPass(DATA4 d, long group) {
  KeyedPass pass;
  const std::string key = keyOf(group);
  for (int rc = d4seek(d, key.c_str()); rc == 0; rc = d4seekNext(d, key.c_str()))
    pass.walked.push_back({d4recNo(d), trimmedField(d, "NAME")});
  for (const Row& row : pass.walked)
    pass.gone.push_back({row.rec, d4go(d, row.rec) == 0 ? trimmedField(d, "NAME") : std::string("(no row)")});
  return pass;
}

// A row is whole when its name and its key agree (a torn or zeroed copy does not).
std::string wholeRow(DATA4 d) {
  const std::string key = trimmedField(d, "KEY"), name = trimmedField(d, "NAME");
  if (name.size() < 2 || name[0] != 'R' || key != keyOf(groupOf(std::stol(name.substr(1)))))
    return "row " + std::to_string(d4recNo(d)) + ": '" + key + "' '" + name + "'";
  return "";
}

// The table opened by key, and the key whose rows the changes touch.
struct KeyedTable {
  static constexpr long kGroup = 200;
  static constexpr long kFirst = (kGroup - 1) * kPerKey + 1;
  TempDir dir;
  std::string path = makeTable(dir);
  Context c4;
  DATA4 d = openByKey(c4, path);
};

// Another process that opens the table and runs work on it (its pid; -1
// when it cannot start); it exits 0 when the work went.
pid_t peerWorking(const std::string& path, const std::function<bool(DATA4)>& work) {
  const pid_t child = fork();
  if (child != 0) return child;
  CODE4 other = code4initP();
  setSharedWaiting(other);
  DATA4 p = d4open(other, path.c_str());
  const bool ok = p != 0 && work(p);
  code4initUndo(other);
  _exit(ok ? 0 : 1);
}

// pass() over and over while the peer works: nothing seen wrong, the peer
// done, and more than one pass made.
void passWhilePeerWorks(pid_t child, const std::function<std::string()>& pass) {
  int status = 0, passes = 0;
  EXPECT_EQ(readWhileChildRuns(child, pass, &status, &passes), "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(passes, 1);
}

enum class PeerChange { Rewrite, Append, Pack, Zap };

class KeyedWalks : public ::testing::TestWithParam<PeerChange> {};

}  // namespace

TEST_P(KeyedWalks, AnotherProcesssChangeShowsInTheNextWalkAndTheNextGo) {
  KeyedTable t;
  ASSERT_NE(t.d, 0u);
  const DATA4 d = t.d;
  const std::string& path = t.path;
  const long group = KeyedTable::kGroup, first = KeyedTable::kFirst;
  std::vector<Row> before;
  for (long rec = first; rec < first + kPerKey; ++rec) before.push_back({rec, nameOf(rec)});
  // The keys before and after too: the go-backs read in order, as a writer reads a claim's lines.
  for (long g : {group - 1, group, group + 1}) keyedPass(d, g);
  const KeyedPass seen = keyedPass(d, group);
  EXPECT_EQ(seen.walked, before);
  EXPECT_EQ(seen.gone, before);

  const PeerChange change = GetParam();
  ASSERT_TRUE(inChildProcess([&](CODE4 other) {
    DATA4 p = d4open(other, path.c_str());
    bool ok = p != 0;
    switch (change) {
      case PeerChange::Rewrite:  // two rows of the key, and a neighbour of another key
        for (long rec : {first + 1, first + 3, first + kPerKey})
          ok = ok && d4go(p, rec) == 0 && f4assign(d4field(p, "NAME"), ("X" + nameOf(rec)).c_str()) == 0 &&
               d4flush(p) == 0;
        break;
      case PeerChange::Append:  // two more rows of the key, far down the file
        ok = ok && appendKeyed(p, keyOf(group), "NEW1") && appendKeyed(p, keyOf(group), "NEW2");
        break;
      case PeerChange::Pack:  // every odd row goes: the key's rows move down the file
        ok = ok && d4lockAll(p) == 0;
        for (long rec = 1; ok && rec <= kRows; rec += 2) ok = d4go(p, rec) == 0 && d4delete(p) == 0;
        ok = ok && d4pack(p) == 0;
        break;
      case PeerChange::Zap:
        ok = ok && d4lockAll(p) == 0 && d4zap(p, 1, 1000000) == 0;
        break;
    }
    return ok && d4unlock(p) == 0 && d4close(p) == 0;
  }));

  std::vector<Row> want;
  switch (change) {
    case PeerChange::Rewrite:
      want = before;
      want[1].name = "X" + want[1].name;
      want[3].name = "X" + want[3].name;
      break;
    case PeerChange::Append:
      want = before;
      want.push_back({kRows + 1, "NEW1"});
      want.push_back({kRows + 2, "NEW2"});
      break;
    case PeerChange::Pack:
      for (long rec = first; rec < first + kPerKey; ++rec)
        if (rec % 2 == 0) want.push_back({rec / 2, nameOf(rec)});
      break;
    case PeerChange::Zap:
      break;
  }
  const KeyedPass after = keyedPass(d, group);
  EXPECT_EQ(after.walked, want);
  EXPECT_EQ(after.gone, want);
  if (change == PeerChange::Rewrite) {
    // Further on in record order, past the rows just read.
    ASSERT_EQ(d4go(d, first + kPerKey), 0);
    EXPECT_EQ(trimmedField(d, "NAME"), "X" + nameOf(first + kPerKey));
  }
  if (change == PeerChange::Zap || change == PeerChange::Pack) {
    EXPECT_NE(d4go(d, kRows), 0);  // past the end now: an error, never a row of zeros
    code4errorCode(t.c4, 0);
  }
  d4close(d);
}

INSTANTIATE_TEST_SUITE_P(Changes, KeyedWalks,
                         ::testing::Values(PeerChange::Rewrite, PeerChange::Append, PeerChange::Pack,
                                           PeerChange::Zap));

namespace {

enum class StepChange { Rewrite, Append, Delete, Zap };
class KeyedSkips : public ::testing::TestWithParam<StepChange> {};

}  // namespace

// The claim loader's walk (a seek, then a skip at a time while the key
// holds) with another process changing the table between two skips: the
// skips after the change see it, the rows ahead read as the file has them.
TEST_P(KeyedSkips, AnotherProcesssChangeBetweenTwoSkipsShowsAtTheNext) {
  KeyedTable t;
  ASSERT_NE(t.d, 0u);
  const DATA4 d = t.d;
  const std::string& path = t.path;
  const long group = KeyedTable::kGroup, first = KeyedTable::kFirst;
  const std::string key = keyOf(group);
  const auto row = [&] { return Row{d4recNo(d), (d4deleted(d) ? "*" : "") + trimmedField(d, "NAME")}; };
  const auto walkOn = [&](std::vector<Row>& rows) {
    for (int rc = d4skip(d, 1); rc == 0 && trimmedField(d, "KEY") == key; rc = d4skip(d, 1)) rows.push_back(row());
  };
  std::vector<Row> warm;  // a whole walk first: the leaf cached, the rows ahead asked for
  ASSERT_EQ(d4seek(d, key.c_str()), 0);
  walkOn(warm);
  ASSERT_EQ(warm.size(), static_cast<std::size_t>(kPerKey - 1));
  ASSERT_EQ(d4seek(d, key.c_str()), 0);
  ASSERT_EQ(d4skip(d, 1), 0);
  std::vector<Row> seen{row()};

  const StepChange change = GetParam();
  ASSERT_TRUE(inChildProcess([&](CODE4 other) {
    DATA4 p = d4open(other, path.c_str());
    bool ok = p != 0;
    switch (change) {
      case StepChange::Rewrite:  // the next two rows of the key, and the first row after it
        for (long rec : {first + 2, first + 3, first + kPerKey})
          ok = ok && d4go(p, rec) == 0 && f4assign(d4field(p, "NAME"), ("X" + nameOf(rec)).c_str()) == 0 &&
               d4flush(p) == 0;
        break;
      case StepChange::Append:
        ok = ok && appendKeyed(p, key, "NEW1") && appendKeyed(p, key, "NEW2");
        break;
      case StepChange::Delete:  // the very next row
        ok = ok && d4go(p, first + 2) == 0 && d4delete(p) == 0 && d4flush(p) == 0;
        break;
      case StepChange::Zap:
        ok = ok && d4lockAll(p) == 0 && d4zap(p, 1, 1000000) == 0;
        break;
    }
    return ok && d4unlock(p) == 0 && d4close(p) == 0;
  }));

  std::vector<Row> want;
  for (long rec = first + 1; rec < first + kPerKey; ++rec) want.push_back({rec, nameOf(rec)});
  switch (change) {
    case StepChange::Rewrite:
      want[1].name = "X" + want[1].name;
      want[2].name = "X" + want[2].name;
      break;
    case StepChange::Append:
      want.push_back({kRows + 1, "NEW1"});
      want.push_back({kRows + 2, "NEW2"});
      break;
    case StepChange::Delete:
      want[1].name = "*" + want[1].name;
      break;
    case StepChange::Zap:
      want.resize(1);
      break;
  }
  walkOn(seen);
  EXPECT_EQ(seen, want);
  if (change == StepChange::Rewrite) {  // the skip that left the key landed on the row as rewritten
    EXPECT_EQ(d4recNo(d), first + kPerKey);
    EXPECT_EQ(trimmedField(d, "NAME"), "X" + nameOf(first + kPerKey));
  }
  if (change == StepChange::Zap) EXPECT_TRUE(d4eof(d));
  d4close(d);
}

INSTANTIATE_TEST_SUITE_P(Changes, KeyedSkips,
                         ::testing::Values(StepChange::Rewrite, StepChange::Append, StepChange::Delete,
                                           StepChange::Zap));

namespace {

// The peer's work for the tests that read while it goes on: rewrites,
// appends, packs and zaps, round after round.
bool changeRoundAfterRound(DATA4 p) {
  bool ok = true;
  for (int round = 0; ok && round < 16; ++round) {
    switch (round % 4) {
      case 0:  // rewrites in place, row by row, without the file lock
        for (long rec = 1; ok && rec <= d4recCount(p); rec += 7)
          ok = d4go(p, rec) == 0 && f4assign(d4field(p, "AMOUNT"), "1") == 0 && d4flush(p) == 0;
        break;
      case 1:
        for (long rec = kRows + 1; ok && rec <= kRows + 200; ++rec) ok = appendRow(p, rec);
        break;
      case 2:
        ok = d4lockAll(p) == 0;
        for (long rec = 1; ok && rec <= d4recCount(p); rec += 3) ok = d4go(p, rec) == 0 && d4delete(p) == 0;
        ok = ok && d4pack(p) == 0 && d4unlock(p) == 0;
        break;
      case 3:
        ok = d4lockAll(p) == 0 && d4zap(p, 1, 1000000) == 0;
        for (long rec = 1; ok && rec <= kRows; ++rec) ok = appendRow(p, rec);
        ok = ok && d4unlock(p) == 0;
        break;
    }
  }
  return ok;
}

// readKey(d, key) for key after key, 50 a pass, while another process
// changes the table round after round: "" when nothing it read was wrong.
void readKeysWhileChanged(const std::function<std::string(DATA4, const std::string&)>& readKey) {
  TempDir dir;
  const std::string path = makeTable(dir);
  const pid_t child = peerWorking(path, changeRoundAfterRound);
  ASSERT_GE(child, 0);
  Context c4;
  DATA4 d = openByKey(c4, path);
  ASSERT_NE(d, 0u);
  long group = 1;
  const auto pass = [&]() -> std::string {
    for (int i = 0; i < 50; ++i) {
      group = group % (kRows / kPerKey) + 1;
      if (std::string wrong = readKey(d, keyOf(group)); !wrong.empty()) return wrong;
      code4errorCode(c4, 0);
    }
    return "";
  };
  passWhilePeerWorks(child, pass);
  d4close(d);
}

}  // namespace

// Another process rewrites, appends, packs and zaps over and over while this
// one walks keys and goes back to their rows: every row read is whole, a
// walk never leaves its key, and no cut ends the reader.
TEST(KeyedWalksWhileChanged, EveryRowReadIsWholeAndOfItsKey) {
  readKeysWhileChanged([](DATA4 d, const std::string& key) -> std::string {
    std::vector<long> rows;
    for (int rc = d4seek(d, key.c_str()); rc == 0; rc = d4seekNext(d, key.c_str())) {
      if (std::string wrong = wholeRow(d); !wrong.empty()) return "walk, " + wrong;
      if (trimmedField(d, "KEY") != key) return "walk left its key at row " + std::to_string(d4recNo(d));
      rows.push_back(d4recNo(d));
    }
    for (long rec : rows)
      if (d4go(d, rec) == 0)
        if (std::string wrong = wholeRow(d); !wrong.empty()) return "go, " + wrong;
    // The same key walked a skip at a time, as the claim loader walks it.
    // A seek that met a writer is made again under the lock: the skips go
    // on from where that one landed.
    for (int rc = d4seek(d, key.c_str()), first = 1; rc == 0; rc = d4skip(d, 1), first = 0) {
      if (std::string wrong = wholeRow(d); !wrong.empty()) return "skip, " + wrong;
      if (trimmedField(d, "KEY") == key) continue;
      if (first) return "seek for the skips left its key at row " + std::to_string(d4recNo(d));
      break;
    }
    return "";
  });
}

// Another process rewrites rows of other keys over and over, leaving every
// key as it was: each write moves the index stamp, so now and then a move
// of this one meets it, is undone and made again under the lock. Every
// walk of a key, forward a skip or a seek-next at a time and back from its
// last row, still gives exactly the key's rows in order.
TEST(KeyedWalksWhileRewritten, MovesMadeAgainUnderTheLockGiveTheKeysRows) {
  TempDir dir;
  const std::string path = makeTable(dir);
  Context c4;
  DATA4 d = openByKey(c4, path);
  ASSERT_NE(d, 0u);
  const pid_t child = peerWorking(path, [](DATA4 p) {
    bool ok = true;
    for (int round = 0; ok && round < 6; ++round)
      for (long rec = 1 + round; ok && rec <= kRows; rec += 3)
        ok = d4go(p, rec) == 0 && f4assignDouble(d4field(p, "AMOUNT"), round + 1.0) == 0 && d4flush(p) == 0;
    return ok;
  });
  ASSERT_GE(child, 0);
  int passNo = 0;
  const auto pass = [&]() -> std::string {
    ++passNo;
    for (long group = passNo % 9 + 1; group <= kRows / kPerKey; group += 9) {
      const std::string key = keyOf(group);
      std::vector<long> want, bySkip, bySeekNext, back;
      for (long rec = (group - 1) * kPerKey + 1; rec <= group * kPerKey; ++rec) want.push_back(rec);
      for (int rc = d4seek(d, key.c_str()); rc == 0 && trimmedField(d, "KEY") == key; rc = d4skip(d, 1))
        bySkip.push_back(d4recNo(d));
      for (int rc = d4seek(d, key.c_str()); rc == 0; rc = d4seekNext(d, key.c_str())) bySeekNext.push_back(d4recNo(d));
      if (d4go(d, want.back()) == 0)
        for (int rc = 0; rc == 0 && trimmedField(d, "KEY") == key; rc = d4skip(d, -1)) back.insert(back.begin(), d4recNo(d));
      if (bySkip != want || bySeekNext != want || back != want) return "the rows of " + key + " walked wrong";
    }
    return "";
  };
  passWhilePeerWorks(child, pass);
  EXPECT_EQ(code4errorCode(c4, 0), 0);
  d4close(d);
}

// Single steps on and back through the rows of a key (the step inside an
// index leaf) while another process rewrites, appends, packs and zaps:
// every row read is whole and each step keeps tag order.
TEST(KeyedStepsWhileChanged, StepsBothWaysReadWholeRowsInTagOrder) {
  readKeysWhileChanged([](DATA4 d, const std::string& key) -> std::string {
    if (d4seek(d, key.c_str()) != 0) return "";  // zapped meanwhile
    std::string was = key;
    for (int steps = 0; steps < 3 * kPerKey; ++steps) {
      const bool on = steps < 2 * kPerKey;
      const long from = d4recNo(d);
      if (d4skip(d, on ? 1 : -1) != 0 || d4eof(d) || d4bof(d)) break;
      if (std::string wrong = wholeRow(d); !wrong.empty()) return "step, " + wrong;
      const std::string now = trimmedField(d, "KEY");
      if (on ? now < was : now > was)
        return "a step from row " + std::to_string(from) + " broke tag order: '" + was + "' then '" + now + "'";
      was = now;
    }
    return "";
  });
}

namespace {

enum class BackChange { Rewrite, Delete, Zap };
class KeyedStepsBack : public ::testing::TestWithParam<BackChange> {};

}  // namespace

// Steps back through a key's rows with another process changing the table
// between two of them: the steps after the change see it.
TEST_P(KeyedStepsBack, AnotherProcesssChangeBetweenTwoStepsBackShowsAtTheNext) {
  KeyedTable t;
  ASSERT_NE(t.d, 0u);
  const DATA4 d = t.d;
  const long first = KeyedTable::kFirst, last = first + kPerKey - 1;
  const std::string key = keyOf(KeyedTable::kGroup);
  const auto row = [&] { return Row{d4recNo(d), (d4deleted(d) ? "*" : "") + trimmedField(d, "NAME")}; };
  const auto walkBack = [&](std::vector<Row>& rows) {
    for (int rc = d4skip(d, -1); rc == 0 && !d4bof(d) && trimmedField(d, "KEY") == key; rc = d4skip(d, -1))
      rows.push_back(row());
  };
  ASSERT_EQ(d4seek(d, keyOf(KeyedTable::kGroup + 1).c_str()), 0);  // the first row after the key
  std::vector<Row> warm;
  walkBack(warm);
  ASSERT_EQ(warm.size(), static_cast<std::size_t>(kPerKey));
  ASSERT_EQ(d4go(d, last), 0);
  ASSERT_EQ(d4skip(d, 1), 0);  // on the key's last row in tag order again
  ASSERT_EQ(d4skip(d, -1), 0);
  ASSERT_EQ(d4recNo(d), last);
  ASSERT_EQ(d4skip(d, -1), 0);
  std::vector<Row> seen{row()};

  const BackChange change = GetParam();
  ASSERT_TRUE(inChildProcess([&](CODE4 other) {
    DATA4 p = d4open(other, t.path.c_str());
    bool ok = p != 0;
    switch (change) {
      case BackChange::Rewrite:  // the next two rows back, and the last row before the key
        for (long rec : {last - 2, last - 3, first - 1})
          ok = ok && d4go(p, rec) == 0 && f4assign(d4field(p, "NAME"), ("X" + nameOf(rec)).c_str()) == 0 &&
               d4flush(p) == 0;
        break;
      case BackChange::Delete:  // the very next row back
        ok = ok && d4go(p, last - 2) == 0 && d4delete(p) == 0 && d4flush(p) == 0;
        break;
      case BackChange::Zap:
        ok = ok && d4lockAll(p) == 0 && d4zap(p, 1, 1000000) == 0;
        break;
    }
    return ok && d4unlock(p) == 0 && d4close(p) == 0;
  }));

  std::vector<Row> want;
  for (long rec = last - 1; rec >= first; --rec) want.push_back({rec, nameOf(rec)});
  switch (change) {
    case BackChange::Rewrite:
      want[1].name = "X" + want[1].name;
      want[2].name = "X" + want[2].name;
      break;
    case BackChange::Delete:
      want[1].name = "*" + want[1].name;
      break;
    case BackChange::Zap:
      want.resize(1);
      break;
  }
  walkBack(seen);
  EXPECT_EQ(seen, want);
  if (change == BackChange::Rewrite) {  // the step that left the key landed on the row as rewritten
    EXPECT_EQ(d4recNo(d), first - 1);
    EXPECT_EQ(trimmedField(d, "NAME"), "X" + nameOf(first - 1));
  }
  d4close(d);
}

INSTANTIATE_TEST_SUITE_P(Changes, KeyedStepsBack,
                         ::testing::Values(BackChange::Rewrite, BackChange::Delete, BackChange::Zap));

// A clone's move under the lock reads the index anew after another
// process took an entry out before this handle's in its leaf: the handle's
// next step finds its entry again rather than trusting its old place.
TEST(KeyedStepsAfterAClonesRefresh, TheNextStepLandsOnTheNextRow) {
  KeyedTable t;
  ASSERT_NE(t.d, 0u);
  const DATA4 d = t.d;
  const long first = KeyedTable::kFirst;
  ASSERT_EQ(d4seek(d, keyOf(KeyedTable::kGroup).c_str()), 0);
  ASSERT_EQ(d4skip(d, 1), 0);
  ASSERT_EQ(d4recNo(d), first + 1);
  const DATA4 clone = d4openClone(d);
  ASSERT_NE(clone, 0u);
  d4tagSelect(clone, d4tag(clone, "BY_KEY"));
  ASSERT_TRUE(inChildProcess([&](CODE4 other) {  // two rows before ours leave for the end of the tag
    DATA4 p = d4open(other, t.path.c_str());
    bool ok = p != 0;
    for (long rec : {first - 1, first}) ok = ok && d4go(p, rec) == 0 && f4assign(d4field(p, "KEY"), "Z") == 0;
    return ok && d4flush(p) == 0 && d4unlock(p) == 0 && d4close(p) == 0;
  }));
  ASSERT_EQ(d4seek(clone, keyOf(KeyedTable::kGroup).c_str()), 0);  // the leaf read again
  EXPECT_EQ(d4recNo(clone), first + 1);
  for (long rec = first + 2; rec < first + kPerKey; ++rec) {
    ASSERT_EQ(d4skip(d, 1), 0);
    EXPECT_EQ(d4recNo(d), rec);
  }
  ASSERT_EQ(d4skip(d, -1), 0);
  EXPECT_EQ(d4recNo(d), first + kPerKey - 2);
  d4close(clone);
  d4close(d);
}
