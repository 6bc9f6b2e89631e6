// Seeks on a handle that stands where its last walk ended (as the prepare
// runs read a claim's rows, claim after claim in key order) land where a
// fresh handle's seek lands: on every kind of tag (character, partial
// keys, numeric, date, descending, filtered), mixed with skips, goes and
// writes, and with another process changing, packing, zapping and
// reindexing the table between the moves.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

constexpr int kGroups = 600;

std::string keyOf(int group) {
  char text[12];
  std::snprintf(text, sizeof text, "G%05d", group * 2);  // odd numbers fall between the keys
  return text;
}
std::string bornOf(int n) {
  char text[12];
  std::snprintf(text, sizeof text, "2001%02d%02d", n % 12 + 1, n % 28 + 1);
  return text;
}

bool appendGroupRow(DATA4 d, int group, std::mt19937& rng) {
  const double amount = static_cast<double>(rng() % 80) * 12.5;  // over and under BIG's 500
  return d4appendStart(d, 0) == 0 && d4blank(d) == 0 && f4assign(d4field(d, "KEY"), keyOf(group).c_str()) == 0 &&
         f4assign(d4field(d, "NAME"), ("N" + std::to_string(rng() % 50)).c_str()) == 0 &&
         f4assignDouble(d4field(d, "AMOUNT"), amount) == 0 &&
         f4assign(d4field(d, "BORN"), bornOf(static_cast<int>(rng() % 300)).c_str()) == 0 &&
         f4assign(d4field(d, "OK"), rng() % 2 ? "T" : "F") == 0 && d4append(d) == 0;
}

// Every group's rows appended together, 1 to 6 of them (a claim's lines).
bool appendGroups(DATA4 d, int from, int to, std::mt19937& rng) {
  for (int g = from; g < to; ++g)
    for (int n = 1 + static_cast<int>(rng() % 6); n > 0; --n)
      if (!appendGroupRow(d, g, rng)) return false;
  return true;
}

// The table with the rows of groups 0 to groups - 1.
bool createGroups(const std::string& path, int groups, std::mt19937& rng) {
  Context c4;
  DATA4 d = createClaims(c4, path);
  return d != 0 && appendGroups(d, 0, groups, rng) && d4close(d) == 0;
}

DATA4 openShared(CODE4 c4, const std::string& path) {
  setSharedWaiting(c4);
  code4errOff(c4, 1);
  return d4open(c4, path.c_str());
}

const char* const kTags[] = {"BY_KEY", "BY_NAME", "BY_AMT", "BY_BORN", "BY_OK", "LIVE", "BIG", "DESC_KEY"};

enum class SeekKind { Text, Partial, Double, Next };

// One seek as the walker and the oracle both make it.
struct Seek {
  SeekKind kind;
  std::string text;
  double value = 0;
  int run(DATA4 d) const {
    switch (kind) {
      case SeekKind::Text: return d4seek(d, text.c_str());
      case SeekKind::Partial: return d4seekN(d, text.c_str(), static_cast<int>(text.size()));
      case SeekKind::Double: return d4seekDouble(d, value);
      case SeekKind::Next: return d4seekNext(d, text.c_str());
    }
    return -1;
  }
};

Seek randomSeek(const std::string& tag, std::mt19937& rng) {
  const int g = static_cast<int>(rng() % (kGroups + 40)) - 10;
  const bool between = rng() % 4 == 0;
  std::string key = keyOf(g);
  if (between) key.back() = static_cast<char>(key.back() + 1);
  if (tag == "BY_AMT") {
    const double amount = static_cast<double>(static_cast<int>(rng() % 90) - 5) * 12.5 + (between ? 3.0 : 0.0);
    if (rng() % 2) return {SeekKind::Double, {}, amount};
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return {SeekKind::Text, text};
  }
  if (tag == "BY_BORN") return {SeekKind::Text, bornOf(static_cast<int>(rng() % 320))};
  if (tag == "BY_OK") return {SeekKind::Text, rng() % 2 ? "T" : "F"};
  if (tag == "BY_NAME" || tag == "BIG") return {SeekKind::Partial, "N" + std::to_string(rng() % 60)};
  if (rng() % 5 == 0) return {SeekKind::Partial, key.substr(0, 1 + rng() % (key.size() - 1))};
  return {rng() % 3 == 0 ? SeekKind::Next : SeekKind::Text, key};
}

// Where a handle stands after a call.
struct Place {
  int rc;
  long rec;
  bool eof;
  bool operator==(const Place&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Place& p) {
  return os << "rc " << p.rc << " rec " << p.rec << (p.eof ? " eof" : "");
}
Place placeOf(DATA4 d, int rc) { return {rc, d4eof(d) ? 0 : d4recNo(d), d4eof(d) != 0}; }

// The same seek by a handle with a new cursor: the descent from the root.
Place freshSeek(DATA4 oracle, const char* tag, const Seek& seek, long from) {
  d4tagSelect(oracle, 0);
  d4tagSelect(oracle, d4tag(oracle, tag));
  if (seek.kind == SeekKind::Next && from > 0) d4go(oracle, from);
  return placeOf(oracle, seek.run(oracle));
}

enum class Peer { None, Process };

// What another process does to the table between the walker's moves.
bool peerChange(CODE4 other, const std::string& path, int what, unsigned seed) {
  DATA4 p = d4open(other, path.c_str());
  bool ok = p != 0 && d4lockAll(p) == 0;
  std::mt19937 rng(seed);
  switch (what % 6) {
    case 0:  // rewrites: new keys and amounts
      for (int i = 0; ok && i < 20; ++i) {
        ok = d4go(p, 1 + static_cast<long>(rng() % static_cast<unsigned>(d4recCount(p)))) == 0 &&
             f4assign(d4field(p, "KEY"), keyOf(static_cast<int>(rng() % kGroups)).c_str()) == 0 &&
             f4assignDouble(d4field(p, "AMOUNT"), static_cast<double>(rng() % 80) * 12.5) == 0;
      }
      ok = ok && d4flush(p) == 0;
      break;
    case 1:
      ok = ok && appendGroups(p, kGroups - 30, kGroups + 30, rng);
      break;
    case 2:  // deletes, left in place
      for (int i = 0; ok && i < 30; ++i)
        ok = d4go(p, 1 + static_cast<long>(rng() % static_cast<unsigned>(d4recCount(p)))) == 0 && d4delete(p) == 0;
      ok = ok && d4flush(p) == 0;
      break;
    case 3:
      for (long rec = 1; ok && rec <= d4recCount(p); rec += 7) ok = d4go(p, rec) == 0 && d4delete(p) == 0;
      ok = ok && d4pack(p) == 0;
      break;
    case 4:
      ok = ok && d4zap(p, 1, 1000000000) == 0 && appendGroups(p, 0, kGroups, rng);
      break;
    default:
      ok = ok && d4reindex(p) == 0;
      break;
  }
  return ok && d4unlock(p) == 0 && d4close(p) == 0;
}

class SeekFromPosition : public ::testing::TestWithParam<Peer> {};

}  // namespace

TEST_P(SeekFromPosition, LandsWhereAFreshHandlesSeekLands) {
  const Peer peer = GetParam();
  TempDir dir;
  const std::string path = dir.file("CLAIMS");
  std::mt19937 rng(21);
  ASSERT_TRUE(createGroups(path, kGroups, rng));
  Context walkerContext, oracleContext;
  DATA4 w = openShared(walkerContext, path + ".DBF");
  DATA4 o = openShared(oracleContext, path + ".DBF");
  ASSERT_NE(w, 0u);
  ASSERT_NE(o, 0u);
  const char* tag = kTags[0];
  ASSERT_EQ(d4tagSelect(w, d4tag(w, tag)), 0);
  const int rounds = peer == Peer::None ? 6000 : 1200;
  int peerChanges = 0;
  for (int round = 0; round < rounds; ++round) {
    const unsigned op = rng() % 20;
    if (op < 2) {  // another tag now and then; mostly the same one, its cursor kept
      tag = kTags[rng() % std::size(kTags)];
      ASSERT_EQ(d4tagSelect(w, d4tag(w, tag)), 0);
    } else if (op < 12) {
      const Seek seek = randomSeek(tag, rng);
      const long from = d4eof(w) ? 0 : d4recNo(w);
      const Place got = placeOf(w, seek.run(w));
      ASSERT_EQ(got, freshSeek(o, tag, seek, from)) << "round " << round << " tag " << tag << " seek " << seek.text
                                                    << " " << seek.value << " kind " << static_cast<int>(seek.kind);
    } else if (op < 15) {
      // A claim's rows: its key sought, then seek-next while it holds.
      if (std::string(tag) != "BY_KEY" && std::string(tag) != "LIVE" && std::string(tag) != "DESC_KEY") continue;
      const std::string key = keyOf(static_cast<int>(rng() % kGroups));
      for (int rc = d4seek(w, key.c_str()); rc == 0;) rc = rng() % 2 ? d4seekNext(w, key.c_str()) : d4skip(w, 1);
    } else if (op < 17) {
      ASSERT_GE(d4skip(w, static_cast<long>(rng() % 9) - 4), 0);
    } else if (op == 17) {
      const long count = d4recCountDo(w);
      if (count > 0) {
        ASSERT_EQ(d4go(w, 1 + static_cast<long>(rng() % static_cast<unsigned>(count))), 0);
      }
    } else if (op == 18) {
      // A write of this handle: a delete or recall (LIVE), a new amount (BIG, BY_AMT).
      if (d4eof(w) || d4bof(w) || d4recNo(w) < 1) continue;
      if (rng() % 2)
        ASSERT_EQ(d4deleted(w) ? d4recall(w) : d4delete(w), 0);
      else
        ASSERT_EQ(f4assignDouble(d4field(w, "AMOUNT"), static_cast<double>(rng() % 80) * 12.5), 0);
      ASSERT_EQ(d4flush(w), 0);
    } else if (peer == Peer::Process) {
      ASSERT_EQ(d4flush(w), 0);
      const int what = peerChanges++;
      const unsigned seed = static_cast<unsigned>(rng());
      ASSERT_TRUE(inChildProcess([&](CODE4 other) { return peerChange(other, path + ".DBF", what, seed); }));
    } else {
      const int g = static_cast<int>(rng() % kGroups);
      ASSERT_TRUE(appendGroups(w, g, g + 1, rng));
    }
  }
  EXPECT_EQ(code4errorCode(walkerContext, 0), 0);
  EXPECT_EQ(d4close(o), 0);
  EXPECT_EQ(d4close(w), 0);
}

INSTANTIATE_TEST_SUITE_P(Interleavings, SeekFromPosition, ::testing::Values(Peer::None, Peer::Process),
                         [](const ::testing::TestParamInfo<Peer>& info) {
                           return info.param == Peer::None ? std::string("ThisProcess") : std::string("WithAPeer");
                         });

namespace {

// What another process does that brings a row past the end of BY_KEY.
enum class PastEnd { Append, RewriteKey, ZapAndAppend, PackAndAppend, Reindex };

struct PastEndCase {
  const char* label;
  PastEnd change;
};

void PrintTo(const PastEndCase& c, std::ostream* os) { *os << c.label; }

class SeekPastTheEnd : public ::testing::TestWithParam<PastEndCase> {};

constexpr int kBeyond = kGroups + 50;  // a group past every one the table starts with

bool bringPastEnd(CODE4 other, const std::string& path, PastEnd change) {
  DATA4 p = d4open(other, path.c_str());
  bool ok = p != 0 && d4lockAll(p) == 0;
  std::mt19937 rng(5);
  switch (change) {
    case PastEnd::Append:
      ok = ok && appendGroupRow(p, kBeyond, rng);
      break;
    case PastEnd::RewriteKey:  // the first row's key, rewritten in place
      ok = ok && d4go(p, 1) == 0 && f4assign(d4field(p, "KEY"), keyOf(kBeyond).c_str()) == 0 && d4flush(p) == 0;
      break;
    case PastEnd::ZapAndAppend:
      ok = ok && d4zap(p, 1, 1000000000) == 0 && appendGroups(p, 0, 3, rng) && appendGroupRow(p, kBeyond, rng);
      break;
    case PastEnd::PackAndAppend:
      ok = ok && d4go(p, 2) == 0 && d4delete(p) == 0 && d4pack(p) == 0 && appendGroupRow(p, kBeyond, rng);
      break;
    case PastEnd::Reindex:
      ok = ok && appendGroupRow(p, kBeyond, rng) && d4reindex(p) == 0;
      break;
  }
  return ok && d4unlock(p) == 0 && d4close(p) == 0;
}

}  // namespace

// Seeks past the last key, claim after claim, end without a look further
// than the index this handle holds; a row another process brings past
// the end, however it comes, is found by the next one.
TEST_P(SeekPastTheEnd, FindsWhatAnotherProcessBringsThere) {
  TempDir dir;
  const std::string path = dir.file("CLAIMS");
  std::mt19937 rng(8);
  ASSERT_TRUE(createGroups(path, 40, rng));  // far below the key sought
  Context readerContext;
  DATA4 r = openShared(readerContext, path + ".DBF");
  ASSERT_NE(r, 0u);
  ASSERT_EQ(d4tagSelect(r, d4tag(r, "BY_KEY")), 0);
  const std::string beyond = keyOf(kBeyond);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(d4seek(r, beyond.c_str()), r4eof);
    ASSERT_TRUE(d4eof(r));
    ASSERT_EQ(d4seek(r, keyOf(39).c_str()), 0);  // the last claim, then past it again
  }
  ASSERT_EQ(d4seek(r, beyond.c_str()), r4eof);
  ASSERT_TRUE(inChildProcess([&](CODE4 other) { return bringPastEnd(other, path + ".DBF", GetParam().change); }));
  ASSERT_EQ(d4seek(r, beyond.c_str()), 0);
  EXPECT_EQ(std::string(f4str(d4field(r, "KEY")), beyond.size()), beyond);
  EXPECT_EQ(d4skip(r, 1), r4eof);
  EXPECT_EQ(d4seek(r, keyOf(kBeyond + 1).c_str()), r4eof);
  EXPECT_EQ(code4errorCode(readerContext, 0), 0);
  EXPECT_EQ(d4close(r), 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, SeekPastTheEnd,
                         ::testing::Values(PastEndCase{"Append", PastEnd::Append},
                                           PastEndCase{"RewriteKey", PastEnd::RewriteKey},
                                           PastEndCase{"ZapAndAppend", PastEnd::ZapAndAppend},
                                           PastEndCase{"PackAndAppend", PastEnd::PackAndAppend},
                                           PastEndCase{"Reindex", PastEnd::Reindex}),
                         [](const ::testing::TestParamInfo<PastEndCase>& info) { return std::string(info.param.label); });
