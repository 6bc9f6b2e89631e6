// What the engine keeps from one open of a file to the next (parsed tag
// expressions, the mapped index header) must never outlive the file it came
// from: a table rebuilt with another layout, a file swapped in under the
// same name, or another process's changes after a reopen.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

void setShared(CODE4 c4) { setSharedWaiting(c4); }

std::string text(DATA4 d, const char* field) {
  std::string s = f4str(d4field(d, field));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void append(DATA4 d, const char* a, const char* b) {
  ASSERT_EQ(d4appendStart(d, 0), 0);
  d4blank(d);
  f4assign(d4field(d, "A"), a);
  f4assign(d4field(d, "B"), b);
  ASSERT_EQ(d4append(d), 0);
  d4unlock(d);
}

// T(A C5, B C5) or T(B C5, A C5), with a key on B and one with a constant.
DATA4 createPairs(CODE4 c4, const std::string& path, bool bFirst) {
  const FIELD4INFO ab[] = {{"A", 'C', 5, 0}, {"B", 'C', 5, 0}, {nullptr, 0, 0, 0}};
  const FIELD4INFO ba[] = {{"B", 'C', 5, 0}, {"A", 'C', 5, 0}, {nullptr, 0, 0, 0}};
  const TAG4INFO tags[] = {{"BY_B", "B", nullptr, 0, 0},
                           {"BY_AX", "UPPER(A)+\"-X\"", nullptr, 0, 0},
                           {nullptr, nullptr, nullptr, 0, 0}};
  return d4create(c4, path.c_str(), bFirst ? ba : ab, tags);
}

bool seekIn(DATA4 d, const char* tag, const char* key) {
  d4tagSelect(d, d4tag(d, tag));
  return d4seek(d, key) == 0;
}

void appendInAnotherProcess(const std::string& path, const char* a, const char* b) {
  ASSERT_TRUE(inChildProcess([&](CODE4 c4) {
    DATA4 d = d4open(c4, path.c_str());
    return d && d4appendStart(d, 0) == 0 && d4blank(d) == 0 && f4assign(d4field(d, "A"), a) == 0 &&
           f4assign(d4field(d, "B"), b) == 0 && d4append(d) == 0 && d4unlock(d) == 0;
  }));
}

// A table of dir (PAIRS.DBF unless named) with one row, closed.
std::string makePairs(const TempDir& dir, const char* name = "PAIRS.DBF", const char* a = "aaaaa",
                      const char* b = "bbbbb") {
  const std::string path = dir.file(name);
  Context c4;
  DATA4 d = createPairs(c4, path, false);
  EXPECT_NE(d, 0u);
  append(d, a, b);
  d4close(d);
  return path;
}

// Opens path in c4, finds the first row by B and closes it again: what the
// next open may keep from.
void openAndFindFirstRow(CODE4 c4, const std::string& path) {
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  EXPECT_TRUE(seekIn(d, "BY_B", "bbbbb"));
  d4close(d);
}

}  // namespace

TEST(ReopenCaches, TagKeysFollowTheLayoutOfTheFileEachOpenFinds) {
  TempDir dir;
  const std::string path = makePairs(dir);
  for (int open = 0; open < 2; ++open) {  // the second open is served from what the first parsed
    Context c4;
    setShared(c4);
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u);
    append(d, "ccccc", "ddddd");
    EXPECT_TRUE(seekIn(d, "BY_B", "ddddd"));
    EXPECT_TRUE(seekIn(d, "BY_AX", "CCCCC-X"));
    d4close(d);
  }
  // The same names and expressions over the fields in the other order.
  for (const char* ext : {".DBF", ".MDX"}) std::remove(dir.file(std::string("PAIRS") + ext).c_str());
  {
    Context c4;
    DATA4 d = createPairs(c4, path, true);
    ASSERT_NE(d, 0u);
    d4close(d);
  }
  Context c4;
  setShared(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  append(d, "eeeee", "fffff");
  ASSERT_TRUE(seekIn(d, "BY_B", "fffff"));
  EXPECT_EQ(text(d, "A"), "eeeee");
  ASSERT_TRUE(seekIn(d, "BY_AX", "EEEEE-X"));
  EXPECT_EQ(text(d, "B"), "fffff");
  EXPECT_FALSE(seekIn(d, "BY_B", "eeeee"));
}

TEST(ReopenCaches, SharedSeeksAfterAReopenSeeAnotherProcesssAppends) {
  TempDir dir;
  const std::string path = makePairs(dir);
  Context c4;
  setShared(c4);
  for (int round = 0; round < 2; ++round) openAndFindFirstRow(c4, path);
  // Appended while no handle is open, then while one is.
  appendInAnotherProcess(path, "ggggg", "hhhhh");
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  EXPECT_TRUE(seekIn(d, "BY_B", "hhhhh"));
  appendInAnotherProcess(path, "iiiii", "jjjjj");
  EXPECT_TRUE(seekIn(d, "BY_B", "jjjjj"));
  EXPECT_TRUE(seekIn(d, "BY_AX", "IIIII-X"));
  d4close(d);
}

TEST(ReopenCaches, AFileSwappedInUnderTheNameIsTheOneRead) {
  TempDir dir;
  const std::string path = makePairs(dir);
  const std::string next = makePairs(dir, "NEXT.DBF", "kkkkk", "lllll");
  Context c4;
  setShared(c4);
  openAndFindFirstRow(c4, path);
  // The next file's index names its table in its header; only the files move.
  ASSERT_EQ(std::rename(next.c_str(), path.c_str()), 0);
  ASSERT_EQ(std::rename(dir.file("NEXT.MDX").c_str(), dir.file("PAIRS.MDX").c_str()), 0);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  EXPECT_TRUE(seekIn(d, "BY_B", "lllll"));
  EXPECT_FALSE(seekIn(d, "BY_B", "bbbbb"));
  appendInAnotherProcess(path, "mmmmm", "nnnnn");
  EXPECT_TRUE(seekIn(d, "BY_B", "nnnnn"));
  d4close(d);
}

TEST(ReopenCaches, TheHandleThatCreatedATableSeesAnotherHandlesChanges) {
  // Two contexts are two index caches, as two processes would be; an
  // earlier table, closed, must not stand in for the one created next.
  TempDir dir;
  Context a, b;
  setShared(a);
  setShared(b);
  DATA4 first = createPairs(a, dir.file("FIRST.DBF"), false);
  ASSERT_NE(first, 0u);
  append(first, "aaaaa", "bbbbb");
  d4close(first);
  DATA4 created = createPairs(a, dir.file("SECOND.DBF"), false);
  ASSERT_NE(created, 0u);
  append(created, "ccccc", "ddddd");
  DATA4 other = d4open(b, dir.file("SECOND.DBF").c_str());
  ASSERT_NE(other, 0u);
  EXPECT_TRUE(seekIn(other, "BY_B", "ddddd"));
  EXPECT_TRUE(seekIn(created, "BY_B", "ddddd"));  // the creator's pages are now cached
  append(other, "eeeee", "fffff");
  EXPECT_TRUE(seekIn(created, "BY_B", "fffff"));
  EXPECT_TRUE(seekIn(created, "BY_AX", "EEEEE-X"));
  d4close(other);
  d4close(created);
}

// Parsed expressions are kept for the process: the same text over another
// layout binds that layout's fields, a text naming another table follows
// what that table is now, and the date picture fixes a DTOC's length.
TEST(ReopenCaches, ParsedExpressionsBindTheTablesTheyAreParsedOver) {
  TempDir dir, otherDir;
  for (int round = 0; round < 2; ++round)
    for (const bool bFirst : {false, true}) {  // one name, one alias, the fields in either order
      Context c4;
      const std::string path = (bFirst ? otherDir : dir).file("PAIRS.DBF");
      DATA4 d = round == 0 ? createPairs(c4, path, bFirst) : d4open(c4, path.c_str());
      ASSERT_NE(d, 0u);
      if (round == 0) append(d, "a1", "b1");
      EXPECT_EQ(d4go(d, 1), 0);
      EXPR4 e = expr4parse(d, "A+\" \"+B");
      ASSERT_NE(e, 0u);
      EXPECT_STREQ(expr4str(e), "a1    b1   ") << round << bFirst;
      expr4free(e);
    }

  Context c4;
  DATA4 ab = createPairs(c4, dir.file("AB.DBF"), false);
  DATA4 ba = createPairs(c4, dir.file("BA.DBF"), true);
  ASSERT_NE(ab, 0u);
  ASSERT_NE(ba, 0u);
  append(ba, "a2", "b2");
  EXPECT_EQ(d4go(ba, 1), 0);
  // BA->A from AB: the other table's field while it is open, an error once it is gone.
  EXPR4 other = expr4parse(ab, "BA->A");
  ASSERT_NE(other, 0u);
  EXPECT_STREQ(expr4str(other), "a2   ");
  expr4free(other);
  d4close(ba);
  code4errExpr(c4, 0);
  EXPECT_EQ(expr4parse(ab, "BA->A"), 0u);
  code4errorCode(c4, 0);

  DATA4 dated = [&] {
    const FIELD4INFO fields[] = {{"D", 'D', 8, 0}, {nullptr, 0, 0, 0}};
    return d4create(c4, dir.file("DATED.DBF").c_str(), fields, nullptr);
  }();
  ASSERT_NE(dated, 0u);
  for (const auto& [picture, length] : {std::pair{"MM/DD/YY", 8}, std::pair{"MM/DD/CCYY", 10}, std::pair{"MM/DD/YY", 8}}) {
    code4dateFormatSet(c4, picture);
    EXPR4 e = expr4parse(dated, "DTOC(D)");
    ASSERT_NE(e, 0u);
    EXPECT_EQ(expr4lenCB(e), length) << picture;
    expr4free(e);
  }
}

// An index closed by its last handle keeps its tags and pages for the next
// open of the file. Another process that rewrites, appends, packs, zaps or
// reindexes in between is seen by the reopened handle's seeks and walks,
// and a page cache kept over a damaged rewrite of the same size never
// stands in for the file.
enum class Between { Rewrite, Append, Pack, Zap, Reindex };

class ReopenedIndexes : public ::testing::TestWithParam<Between> {};

std::string keyOf(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "k%04d", i);
  return text;
}

// Every B key in tag order.
std::vector<std::string> walkB(DATA4 d) {
  std::vector<std::string> keys;
  d4tagSelect(d, d4tag(d, "BY_B"));
  for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) keys.push_back(text(d, "B"));
  return keys;
}

constexpr int kReopenRows = 600;  // several leaves

// PAIRS.DBF of dir with kReopenRows rows keyed k0000...; their keys.
std::vector<std::string> makeKeyedPairs(const std::string& path) {
  std::vector<std::string> keys;
  Context c4;
  DATA4 d = createPairs(c4, path, false);
  EXPECT_NE(d, 0u);
  for (int i = 0; i < kReopenRows; ++i) {
    append(d, "a", keyOf(i).c_str());
    keys.push_back(keyOf(i));
  }
  d4close(d);
  return keys;
}

// The change made by another process; want becomes the B keys after it.
void changeInAnotherProcess(const std::string& path, Between change, std::vector<std::string>& want) {
  ASSERT_TRUE(inChildProcess([&](CODE4 other) {
    DATA4 p = d4open(other, path.c_str());
    bool ok = p != 0;
    switch (change) {
      case Between::Rewrite:
        ok = ok && d4go(p, 1) == 0 && f4assign(d4field(p, "B"), "zzzzz") == 0 && d4flush(p) == 0;
        break;
      case Between::Append:
        ok = ok && d4appendStart(p, 0) == 0 && d4blank(p) == 0 && f4assign(d4field(p, "B"), "k0300x") == 0 &&
             d4append(p) == 0;
        break;
      case Between::Pack:
        ok = ok && d4lockAll(p) == 0;
        for (long rec = 1; ok && rec <= kReopenRows; rec += 2) ok = d4go(p, rec) == 0 && d4delete(p) == 0;
        ok = ok && d4pack(p) == 0;
        break;
      case Between::Zap:
        ok = ok && d4lockAll(p) == 0 && d4zap(p, 1, 1000000) == 0;
        break;
      case Between::Reindex:
        ok = ok && d4lockAll(p) == 0 && d4reindex(p) == 0;
        break;
    }
    return ok && d4unlock(p) == 0;
  }));
  switch (change) {
    case Between::Rewrite:
      want.erase(want.begin());
      want.push_back("zzzzz");
      break;
    case Between::Append:
      want.insert(want.begin() + 301, "k0300");  // the key is cut to the field
      break;
    case Between::Pack: {
      std::vector<std::string> kept;
      for (int i = 1; i < kReopenRows; i += 2) kept.push_back(keyOf(i));
      want = kept;
      break;
    }
    case Between::Zap:
      want.clear();
      break;
    case Between::Reindex:
      break;
  }
}

void expectReopenedSees(CODE4 c4, const std::string& path, Between change, const std::vector<std::string>& want) {
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  EXPECT_EQ(walkB(d), want);
  EXPECT_EQ(seekIn(d, "BY_B", keyOf(kReopenRows / 2 + 1).c_str()), change != Between::Zap);
  EXPECT_EQ(seekIn(d, "BY_B", keyOf(kReopenRows / 2).c_str()), change != Between::Zap && change != Between::Pack);
  d4close(d);
}

TEST_P(ReopenedIndexes, AnotherProcesssChangeWhileClosedIsSeen) {
  TempDir dir;
  const std::string path = dir.file("PAIRS.DBF");
  std::vector<std::string> want = makeKeyedPairs(path);
  Context c4;
  setShared(c4);
  for (int round = 0; round < 2; ++round) {  // the second open takes what the first left
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u);
    EXPECT_EQ(walkB(d), want);
    EXPECT_TRUE(seekIn(d, "BY_B", keyOf(kReopenRows / 2).c_str()));
    d4close(d);
  }
  changeInAnotherProcess(path, GetParam(), want);
  expectReopenedSees(c4, path, GetParam(), want);
}

// The change comes while the table is open and read no more: what its close
// keeps for the next open was read before the change.
TEST_P(ReopenedIndexes, AnotherProcesssChangeBeforeTheCloseIsSeenAfterTheReopen) {
  TempDir dir;
  const std::string path = dir.file("PAIRS.DBF");
  std::vector<std::string> want = makeKeyedPairs(path);
  Context c4;
  setShared(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  EXPECT_EQ(walkB(d), want);
  d4close(d);  // the open below takes what this one left
  d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  EXPECT_EQ(walkB(d), want);
  changeInAnotherProcess(path, GetParam(), want);
  d4close(d);
  expectReopenedSees(c4, path, GetParam(), want);
}

INSTANTIATE_TEST_SUITE_P(Changes, ReopenedIndexes,
                         ::testing::Values(Between::Rewrite, Between::Append, Between::Pack, Between::Zap,
                                           Between::Reindex));

TEST(ReopenCaches, AnIndexDamagedInPlaceAfterAGoodCloseIsNotOpenedFromMemory) {
  TempDir dir;
  const std::string path = makePairs(dir);
  Context c4;
  setShared(c4);
  openAndFindFirstRow(c4, path);
  // The same size and header, every tag page overwritten.
  std::string mdx = readFile(dir.file("PAIRS.MDX"));
  for (std::size_t i = 512; i < mdx.size(); ++i) mdx[i] = static_cast<char>(0xA5);
  writeFile(dir.file("PAIRS.MDX"), mdx);
  EXPECT_EQ(d4open(c4, path.c_str()), 0u);
  EXPECT_EQ(code4errorCode(c4, 0), e4index);
}

// A reopen takes the table's header from the mapping a read left, and the
// index from what the close left when its mapped header shows no change,
// without the index lock. Files changed in place behind the engine's back
// (same inode, so every cache still has them) must open as a copy of the
// same bytes does, which no cache knows.
namespace {

struct OpenSeen {
  int code = 0;
  long count = -1;
  bool found = false;
  bool operator==(const OpenSeen&) const = default;
};

OpenSeen openAndLook(const std::string& path) {
  Context c4;
  setShared(c4);
  OpenSeen seen;
  DATA4 d = d4open(c4, path.c_str());
  seen.code = code4errorCode(c4, 0);
  if (!d) return seen;
  seen.count = d4recCount(d);
  seen.found = seekIn(d, "BY_B", "bbbbb");
  d4close(d);
  return seen;
}

void writeAt(const std::string& path, long offset, const std::string& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offset);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(ReopenCaches, AFileChangedInPlaceAfterACloseOpensAsACopyOfItDoes) {
  const std::string kCount5 = std::string("\x05\0\0\0", 4);
  const struct Case {
    const char* what;
    std::function<void(const TempDir&)> change;
  } cases[] = {
      {"data file cut inside its record",
       [](const TempDir& d) { ASSERT_EQ(::truncate(d.file("PAIRS.DBF").c_str(), 100), 0); }},
      {"count raised past the records", [&](const TempDir& d) { writeAt(d.file("PAIRS.DBF"), 4, kCount5); }},
      {"header length made impossible",
       [](const TempDir& d) { writeAt(d.file("PAIRS.DBF"), 8, std::string("\x01\x00", 2)); }},
      {"index left marked by a writer that stopped",
       [](const TempDir& d) { writeAt(d.file("PAIRS.MDX"), 52, "WRIT"); }},
      {"index counter moved, its tags damaged",
       [](const TempDir& d) {
         writeAt(d.file("PAIRS.MDX"), 48, std::string("\x7F\0\0\0", 4));
         writeAt(d.file("PAIRS.MDX"), 1024, std::string(512, '\xA5'));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = makePairs(dir);
    {
      Context c4;
      setShared(c4);
      for (int round = 0; round < 2; ++round) {  // the first read maps the file; the second close keeps the index
        DATA4 d = d4open(c4, path.c_str());
        ASSERT_NE(d, 0u);
        ASSERT_TRUE(seekIn(d, "BY_B", "bbbbb"));
        EXPECT_EQ(text(d, "A"), "aaaaa");
        d4close(d);
      }
    }
    c.change(dir);
    for (const char* ext : {".DBF", ".MDX"})
      writeFile(dir.file(std::string("COPY") + ext), readFile(dir.file(std::string("PAIRS") + ext)));
    const OpenSeen warm = openAndLook(path);
    const OpenSeen cold = openAndLook(dir.file("COPY.DBF"));
    EXPECT_EQ(warm, cold) << "warm " << warm.code << '/' << warm.count << '/' << warm.found << ", cold " << cold.code
                          << '/' << cold.count << '/' << cold.found;
  }
}
