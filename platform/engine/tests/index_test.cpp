// Tags through the C interface: creation, upkeep on every write, order,
// seeks, unique handling, rebuilds and bad index input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <tuple>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

// Runs the engine's tag calls against real tables in a temporary folder and compares the record
// order they give with an order worked out in memory. In the fixture tests each record has a Row,
// the one at index i standing for record i + 1. expectedOrder filters and sorts these rows for one
// tag, and expectAllTagsMatch holds the result against walks in both directions. A test that
// changes the table must therefore make the same change in the rows. The later tests build their
// own tables and compare with short lists written out by hand.
struct Row {
  std::string key, name;
  double amount;
  std::string born;
  bool ok;
  bool deleted = false;
};

// The result has exactly n characters, as a stored C field has: a shorter text gets blanks, a
// longer one is cut.
std::string rightPad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// Changes ASCII letters only, 32 being the distance between the two cases. The names used with it
// hold nothing else, so it can stand in for UPPER() in the tag's key.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Expected order of each tag of createClaims, from the rows as written.
std::vector<long> expectedOrder(const std::vector<Row>& rows, const std::string& tag) {
  std::vector<long> recs;
  // Records are collected in record order and sorted stably below, so rows with equal keys stay in
  // record order, the order expected of the tags.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    // Only LIVE leaves deleted rows out. Deleting just marks a row, so the other tags keep its
    // entry until a pack.
    if (tag == "LIVE" && r.deleted) continue;
    if (tag == "BIG" && !(r.amount > 500)) continue;
    recs.push_back(static_cast<long>(i + 1));
  }
  // Builds the key as text of fixed width. The padding matters in BY_NAME: "SMITH" and its blanks
  // sort before "SMITHSON", whereas unpadded the row's KEY would be compared with "SON".
  auto key = [&](long rec) {
    const Row& r = rows[static_cast<std::size_t>(rec - 1)];
    if (tag == "BY_NAME") return upper(rightPad(r.name, 20)) + rightPad(r.key, 10);
    // BIG is on the name as stored, without UPPER, so capitals sort before small letters:
    // "Smithson" comes before "brown".
    if (tag == "BIG") return rightPad(r.name, 20);
    // Dates as YYYYMMDD sort by time as text, and the empty string of a blank date comes before
    // them all.
    if (tag == "BY_BORN") return r.born;
    if (tag == "BY_OK") return std::string(r.ok ? "T" : "F");
    return rightPad(r.key, 10);
  };
  // Amounts are compared as numbers, since as text "1000" would come before "5".
  if (tag == "BY_AMT") {
    std::stable_sort(recs.begin(), recs.end(), [&](long a, long b) {
      return rows[static_cast<std::size_t>(a - 1)].amount < rows[static_cast<std::size_t>(b - 1)].amount;
    });
  } else if (tag == "DESC_KEY") {
    // The comparison is turned round, not the list, so equal keys still run in rising record
    // order. With B, A, B in records 1 to 3 this gives 1 3 2, while BY_KEY read backwards would
    // give 3 1 2.
    std::stable_sort(recs.begin(), recs.end(), [&](long a, long b) { return key(a) > key(b); });
  } else {
    std::stable_sort(recs.begin(), recs.end(), [&](long a, long b) { return key(a) < key(b); });
  }
  return recs;
}

// In the order in which createClaims defines the tags; the first test compares this list with the
// one d4tagNext gives.
const char* const kTags[] = {"BY_KEY", "BY_NAME", "BY_AMT", "BY_BORN", "BY_OK", "LIVE", "BIG", "DESC_KEY"};

class EngineTags : public ::testing::Test {
 protected:
  void SetUp() override {
    code4accessMode(c4, 1);
    d = createClaims(c4, dir.file("claims"));
    ASSERT_NE(d, 0u);
  }
  // Appends to the model and the table together. A row appended in another way would shift the
  // record numbers expectedOrder derives from positions.
  void add(const Row& r) {
    rows.push_back(r);
    appendClaim(d, r.key, r.name, r.amount, r.born, r.ok);
  }
  // A fixed seed repeats the same rows on each run. Days stop at 28 so that the date exists in
  // every month, about one date in seven is blank, and amounts run from 0.00 to 999.99, on both
  // sides of BIG's limit.
  void addRandom(int n, unsigned seed) {
    std::mt19937 rng(seed);
    const char* names[] = {"smith", "Smithson", "JONES", "brown", "Adams", "zane"};
    for (int i = 0; i < n; ++i) {
      char key[16], born[16];
      std::snprintf(key, sizeof key, "K%07u", static_cast<unsigned>(rng() % 10000000));
      std::snprintf(born, sizeof born, "%04u%02u%02u", 1950 + static_cast<unsigned>(rng() % 60),
                    1 + static_cast<unsigned>(rng() % 12), 1 + static_cast<unsigned>(rng() % 28));
      add({key, names[rng() % 6], static_cast<double>(rng() % 100000) / 100.0, rng() % 7 ? born : "",
           rng() % 2 == 0});
    }
  }
  // walkBack is held against the same list as walk, so it has to hand its records over in forward
  // order although it moves from the end.
  void expectAllTagsMatch(const char* when) {
    for (const char* tag : kTags) {
      EXPECT_EQ(walk(d, tag), expectedOrder(rows, tag)) << tag << " " << when;
      EXPECT_EQ(walkBack(d, tag), expectedOrder(rows, tag)) << tag << " backwards " << when;
    }
    d4tagSelect(d, 0);
  }
  // Declared before c4 and so destroyed after it: the folder object outlives the engine context
  // whose files lie in it.
  TempDir dir;
  Context c4;
  DATA4 d = 0;
  std::vector<Row> rows;
};

TEST_F(EngineTags, CreatedTagsAreDescribedAndOpenWithTheTable) {
  const std::string dbf = readFile(dir.file("CLAIMS.DBF"));
  // Byte 28 of a DBF header tells whether the table has a production MDX. The size check makes
  // sure that the byte is there to read.
  ASSERT_GT(dbf.size(), 32u);
  EXPECT_EQ(dbf[28], 1);
  EXPECT_GT(fileSize(dir.file("CLAIMS.MDX")), 0);
  // Asked for in small letters: tag names are found whatever their case.
  TAG4 big = d4tag(d, "big");
  ASSERT_NE(big, 0u);
  EXPECT_STREQ(t4alias(big), "BIG");
  EXPECT_STREQ(t4exprCB(big), "NAME");
  EXPECT_STREQ(t4filterCB(big), "AMOUNT > 500");
  EXPECT_EQ(t4descending(d4tag(d, "DESC_KEY")), 1);
  EXPECT_EQ(t4descending(big), 0);
  EXPECT_EQ(t4unique(big), 0);
  std::vector<std::string> names;
  // Passing 0 asks for the first tag, and 0 comes back after the last.
  for (TAG4 t = d4tagNext(d, 0); t; t = d4tagNext(d, t)) names.push_back(t4alias(t));
  EXPECT_EQ(names, std::vector<std::string>(std::begin(kTags), std::end(kTags)));
  EXPECT_EQ(d4tag(d, "NOPE"), 0u);
  // The second argument becomes the new code, so this reads the error of the failed lookup and
  // clears it before the next calls.
  EXPECT_EQ(code4errorCode(c4, 0), e4tagName);

  addRandom(50, 1);
  ASSERT_EQ(d4close(d), 0);
  d = d4open(c4, dir.file("claims").c_str());
  ASSERT_NE(d, 0u);
  ASSERT_NE(d4index(d, nullptr), 0u);
  EXPECT_EQ(d4index(d, "claims"), d4index(d, nullptr));
  expectAllTagsMatch("after reopen");

  // Without auto-open the index waits for i4open, which finds the same file once.
  d4close(d);
  code4autoOpen(c4, 0);
  d = d4open(c4, dir.file("claims").c_str());
  ASSERT_NE(d, 0u);
  EXPECT_EQ(d4tag(d, "BY_KEY"), 0u);
  code4errorCode(c4, 0);
  INDEX4 i = i4open(d, dir.file("claims.mdx").c_str());
  ASSERT_NE(i, 0u);
  // With no name given, i4open returns the index already open instead of opening it a second time.
  EXPECT_EQ(i4open(d, nullptr), i);
  EXPECT_NE(i4tag(i, "BY_BORN"), 0u);
  d4tagSelect(d, i4tag(i, "BY_KEY"));
  EXPECT_EQ(i4close(i), 0);
  EXPECT_EQ(d4tagSelected(d), 0u);  // back to record order
  EXPECT_EQ(d4top(d), 0);
  EXPECT_EQ(d4recNo(d), 1);
}

TEST_F(EngineTags, EveryWriteKeepsEveryTagInOrder) {
  addRandom(400, 2);
  expectAllTagsMatch("after appends");

  // Key changes, filter changes both ways, deletions and recalls.
  std::mt19937 rng(3);
  for (int i = 0; i < 300; ++i) {
    const long rec = 1 + static_cast<long>(rng() % rows.size());
    // A reference, so each case below changes the model's row along with the record.
    Row& r = rows[static_cast<std::size_t>(rec - 1)];
    ASSERT_EQ(d4go(d, rec), 0);
    switch (rng() % 4) {
      case 0:
        // M sorts after every K key, so the entry moves far from its old place instead of being
        // rewritten where it stood.
        r.key = "M" + std::to_string(rng() % 1000);
        f4assign(d4field(d, "KEY"), r.key.c_str());
        break;
      case 1:
        // Whole amounts from 0 to 999 carry rows into BIG and out of it.
        r.amount = static_cast<double>(rng() % 1000);
        f4assignDouble(d4field(d, "AMOUNT"), r.amount);
        break;
      case 2:
        r.deleted = !r.deleted;
        r.deleted ? d4delete(d) : d4recall(d);
        break;
      case 3:
        r.name = rng() % 2 ? "ADAMS" : "yates";
        f4assign(d4field(d, "NAME"), r.name.c_str());
        break;
    }
    // The last change, at i = 299, is not flushed here, so it is the walk after the loop that has
    // to write it.
    if (i % 3 == 0) {
      ASSERT_EQ(d4flush(d), 0);  // the others are written by the next move
    }
  }
  expectAllTagsMatch("after changes");

  // A rebuild by sorting gives the same trees.
  const auto before = walkAll(d);
  ASSERT_EQ(d4reindex(d), 0);
  EXPECT_EQ(walkAll(d), before);

  // Pack drops the deleted rows and rebuilds; zap removes a range.
  std::vector<Row> kept;
  // Packing renumbers the records without gaps, and a row's place in kept is its new number.
  for (const Row& r : rows)
    if (!r.deleted) kept.push_back(r);
  ASSERT_EQ(d4pack(d), 0);
  rows = kept;
  expectAllTagsMatch("after pack");
  ASSERT_EQ(d4zap(d, 10, 100), 0);
  // d4zap takes both ends of its range, records 10 to 100, which are indexes 9 to 99; erase stops
  // before its second position, hence + 100. 91 rows go.
  rows.erase(rows.begin() + 9, rows.begin() + 100);
  expectAllTagsMatch("after zap");
  ASSERT_EQ(d4zap(d, 1, 1000000), 0);
  rows.clear();
  EXPECT_EQ(d4tagSelect(d, d4tag(d, "BY_KEY")), 0);
  // An empty table is at both ends at once: d4top reports end of file and the beginning is flagged
  // too.
  EXPECT_EQ(d4top(d), r4eof);
  EXPECT_EQ(d4bof(d), 1);
}

TEST_F(EngineTags, SeeksFollowTheKeyTypes) {
  add({"B100", "Smithson", 5.0, "20200105", true});
  add({"A200", "smith", 12.5, "19991231", false});
  add({"B100", "Jones", 5.25, "", true});
  add({"C300", "Brown", 700, "20200105", false});

  struct Case {
    const char* tag;
    const char* key;
    int result;
    long rec;  // 0: end of file
  };
  // Text matches on the length given, so "B1" finds B100 and "" the first entry. Numbers are
  // compared by value: 5.1 lies between 5.0 and 5.25 and stops on record 3. In DESC_KEY the order
  // is C300, B100, B100, A200, so the entry after the missing B050 is A200, record 2. BIG holds
  // only "Brown", and "BROWN" sorts before it.
  const Case cases[] = {
      {"BY_KEY", "B100", 0, 1},     {"BY_KEY", "B1", 0, 1},        {"BY_KEY", "B2", r4after, 4},
      {"BY_KEY", "D", r4eof, 0},    {"BY_KEY", "", 0, 2},          {"BY_NAME", "SMITH", 0, 2},
      {"BY_NAME", "SMITHS", 0, 1},  {"BY_AMT", "5", 0, 1},         {"BY_AMT", "5.00", 0, 1},
      {"BY_AMT", "5.1", r4after, 3}, {"BY_AMT", "1000", r4eof, 0}, {"BY_BORN", "20200105", 0, 1},
      {"BY_BORN", "20000101", r4after, 1}, {"BY_BORN", "        ", 0, 3}, {"BY_OK", "T", 0, 1},
      {"DESC_KEY", "B100", 0, 1},   {"DESC_KEY", "B050", r4after, 2}, {"BIG", "BROWN", r4after, 4},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(d4tagSelect(d, d4tag(d, c.tag)), 0);
    EXPECT_EQ(d4seek(d, c.key), c.result) << c.tag << " '" << c.key << "'";
    if (c.rec) {
      EXPECT_EQ(d4recNo(d), c.rec) << c.tag << " '" << c.key << "'";
    } else {
      EXPECT_EQ(d4eof(d), 1) << c.tag << " '" << c.key << "'";
    }
  }
  d4tagSelect(d, d4tag(d, "BIG"));
  EXPECT_EQ(d4seek(d, "Brown"), 0);  // the key is the name as stored
  EXPECT_EQ(d4recNo(d), 4);

  d4tagSelect(d, d4tag(d, "BY_AMT"));
  EXPECT_EQ(d4seekDouble(d, 12.5), 0);
  EXPECT_EQ(d4recNo(d), 2);
  d4tagSelect(d, d4tag(d, "BY_BORN"));
  // A date tag is sought by day number, which date4long makes from the YYYYMMDD text.
  EXPECT_EQ(d4seekDouble(d, static_cast<double>(date4long("19991231"))), 0);
  EXPECT_EQ(d4recNo(d), 2);
  d4tagSelect(d, d4tag(d, "BY_KEY"));
  // Only the first two characters count: "C3" finds C300, which "C3XX" as a whole would not match.
  EXPECT_EQ(d4seekN(d, "C3XX", 2), 0);
  EXPECT_EQ(d4recNo(d), 4);

  // seekNext walks the rows of one key, then reports the next key.
  ASSERT_EQ(d4seek(d, "B100"), 0);
  EXPECT_EQ(d4recNo(d), 1);
  EXPECT_EQ(d4seekNext(d, "B100"), 0);
  EXPECT_EQ(d4recNo(d), 3);
  EXPECT_EQ(d4seekNext(d, "B100"), r4after);
  EXPECT_EQ(d4recNo(d), 4);
  // From a row that does not match, seekNext is a seek.
  EXPECT_EQ(d4seekNext(d, "A200"), 0);
  EXPECT_EQ(d4recNo(d), 2);

  // Without a selected tag a seek uses the first tag and leaves record order on.
  d4tagSelect(d, 0);
  EXPECT_EQ(d4seek(d, "C300"), 0);
  EXPECT_EQ(d4recNo(d), 4);
  EXPECT_EQ(d4tagSelected(d), 0u);
}

TEST_F(EngineTags, GoAndSkipKeepTheTagPosition) {
  add({"C", "x", 1, "", true});
  add({"A", "x", 2, "", true});
  add({"D", "x", 3, "", true});
  add({"B", "x", 4, "", true});
  d4tagSelect(d, d4tag(d, "BY_KEY"));  // order 2 4 1 3
  ASSERT_EQ(d4go(d, 4), 0);
  EXPECT_EQ(d4skip(d, 1), 0);
  EXPECT_EQ(d4recNo(d), 1);
  EXPECT_EQ(d4skip(d, -2), 0);
  EXPECT_EQ(d4recNo(d), 2);
  EXPECT_EQ(d4skip(d, -1), r4bof);
  EXPECT_EQ(d4bof(d), 1);
  EXPECT_EQ(d4recNo(d), 2);
  EXPECT_EQ(d4skip(d, 3), 0);
  EXPECT_EQ(d4recNo(d), 3);
  EXPECT_EQ(d4skip(d, 1), r4eof);
  EXPECT_EQ(d4eof(d), 1);
  // End of file lies one step past the last entry, so one step back lands on D, record 3.
  EXPECT_EQ(d4skip(d, -1), 0);
  EXPECT_EQ(d4recNo(d), 3);

  // Changing the current row's key: the next skip starts from its new place.
  ASSERT_EQ(d4go(d, 3), 0);  // D
  f4assign(d4field(d, "KEY"), "AA");
  // The change is still unwritten here. The skip must first store it and move the entry from the
  // end to between A and B, then step on to B, record 4.
  EXPECT_EQ(d4skip(d, 1), 0);  // A AA B C
  EXPECT_EQ(d4recNo(d), 4);
  // A row outside a filtered tag: skips go to its neighbours.
  d4tagSelect(d, d4tag(d, "LIVE"));
  ASSERT_EQ(d4go(d, 4), 0);
  d4delete(d);
  ASSERT_EQ(d4flush(d), 0);
  // LIVE now holds A, AA and C. Record 4, with key B, has no entry, so the skip starts from where
  // B would stand: forward to C, record 1, and below back to AA, record 3.
  EXPECT_EQ(d4skip(d, 1), 0);
  EXPECT_EQ(d4recNo(d), 1);
  ASSERT_EQ(d4go(d, 4), 0);
  EXPECT_EQ(d4skip(d, -1), 0);
  EXPECT_EQ(d4recNo(d), 3);
}

TEST(EngineUnique, RefuseOrKeepWithoutTheKey) {
  for (const int mode : {r4unique, r4uniqueContinue}) {
    TempDir dir;
    Context c4;
    DATA4 d = createClaims(c4, dir.file("u"), mode);
    ASSERT_NE(d, 0u);
    EXPECT_EQ(t4unique(d4tag(d, "BY_KEY")), mode);
    appendClaim(d, "A", "one", 1, "", true);
    appendClaim(d, "B", "two", 2, "", true);
    d4appendStart(d, 0);
    f4assign(d4field(d, "KEY"), "A");
    const int rc = d4append(d);
    if (mode == r4unique) {
      EXPECT_EQ(rc, r4unique);
      EXPECT_EQ(d4recCount(d), 2);
      // A key change onto another row's key fails and leaves the row as it was.
      ASSERT_EQ(d4go(d, 2), 0);
      f4assign(d4field(d, "KEY"), "A");
      f4assign(d4field(d, "NAME"), "changed");
      EXPECT_EQ(d4flush(d), r4unique);
      // The refused values are still in the record buffer; reading the record again drops them.
      d4refreshRecord(d);
      EXPECT_EQ(field(d, "KEY"), "B         ");
      // Had the new name reached this tag, "CHANGED" would sort before "ONE" and the order would
      // be 2, 1.
      EXPECT_EQ(walk(d, "BY_NAME"), (std::vector<long>{1, 2}));
    } else {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(d4recCount(d), 3);
      EXPECT_EQ(walk(d, "BY_KEY"), (std::vector<long>{1, 2}));
      EXPECT_EQ(walk(d, "BY_NAME").size(), 3u);  // the other tags have the row
      ASSERT_EQ(d4go(d, 2), 0);
      f4assign(d4field(d, "KEY"), "A");
      EXPECT_EQ(d4flush(d), r4uniqueContinue);
      // Row 2 has lost its entry for B and gets none for A, which row 1 holds, so it is in the
      // table but not in this tag.
      EXPECT_EQ(walk(d, "BY_KEY"), (std::vector<long>{1}));
      // The reindex keeps the first row of each key.
      ASSERT_EQ(d4reindex(d), 0);
      EXPECT_EQ(walk(d, "BY_KEY"), (std::vector<long>{1}));
    }
    d4close(d);
  }
}

TEST(EngineIndexes, SecondaryIndexFileIsKeptAndClosed) {
  TempDir dir;
  Context c4;
  DATA4 d = createSample(c4, dir.file("t"), false);
  ASSERT_NE(d, 0u);
  for (const char* name : {"b", "c", "a"}) {
    d4appendStart(d, 0);
    f4assign(d4field(d, "NAME"), name);
    d4append(d);
  }
  // Tags made on an existing table are built from its rows.
  const TAG4INFO tags[] = {{"NAMES", "NAME", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  INDEX4 i = i4create(d, dir.file("extra").c_str(), tags);
  ASSERT_NE(i, 0u);
  EXPECT_EQ(readFile(dir.file("T.DBF"))[28], 0);  // not the production index
  EXPECT_EQ(d4index(d, "EXTRA"), i);
  EXPECT_EQ(walk(d, "NAMES"), (std::vector<long>{3, 1, 2}));
  d4appendStart(d, 0);
  f4assign(d4field(d, "NAME"), "0");
  d4append(d);
  // The new row reaches the added index as well, and "0" sorts before the letters.
  EXPECT_EQ(walk(d, "NAMES"), (std::vector<long>{4, 3, 1, 2}));
  EXPECT_EQ(i4close(i), 0);
  EXPECT_EQ(d4tag(d, "NAMES"), 0u);
  code4errorCode(c4, 0);
  d4close(d);
  d = d4open(c4, dir.file("t").c_str());
  // Opening the table brings in only its production index, so this one has to be opened by name
  // each time.
  i = i4open(d, dir.file("EXTRA.MDX").c_str());
  ASSERT_NE(i, 0u);
  EXPECT_EQ(walk(d, "NAMES"), (std::vector<long>{4, 3, 1, 2}));
  d4close(d);
}

TEST(EngineIndexes, BadDefinitionsAndDamagedFilesGiveClearCodes) {
  TempDir dir;
  Context c4;
  const FIELD4INFO fields[] = {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}, {"NOTE", 'M', 10, 0}, {nullptr, 0, 0, 0}};
  struct Case {
    TAG4INFO tag;
    int code;
  };
  // Eleven names of 10 characters make a key of 110, over dBASE's limit of 100, and TOOLONGNAME
  // has 11 letters where a tag name may have 10. The last expression ends without its second
  // operand.
  const Case cases[] = {
      {{"T", "NOSUCH", nullptr, 0, 0}, -401},        // key names a missing field
      {{"T", "NAME", "NOSUCH > 1", 0, 0}, -401},     // so does the filter
      {{"T", "NAME", "N + 1", 0, 0}, -412},          // filter not logical
      {{"T", "NOTE", nullptr, 0, 0}, e4tagDef},      // memo: no fixed length
      {{"T", "NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME", nullptr, 0, 0}, e4tagDef},
      {{"TOOLONGNAME", "NAME", nullptr, 0, 0}, e4tagDef},
      {{"T", "NAME +", nullptr, 0, 0}, -400},
  };
  for (const Case& c : cases) {
    const TAG4INFO tags[] = {c.tag, {nullptr, nullptr, nullptr, 0, 0}};
    EXPECT_EQ(d4create(c4, dir.file("bad").c_str(), fields, tags), 0u) << c.tag.expression;
    EXPECT_EQ(code4errorCode(c4, 0), c.code) << c.tag.expression;
    // A negative size means there is no file. A refused create must leave neither table nor index
    // behind, and the next case uses the same name again.
    EXPECT_LT(fileSize(dir.file("BAD.DBF")), 0) << c.tag.expression;
    EXPECT_LT(fileSize(dir.file("BAD.MDX")), 0) << c.tag.expression;
  }
  EXPECT_NE(std::string(error4text(c4, e4tagDef)), std::string(error4text(c4, -999)));

  // A damaged MDX: the table does not open with it; without auto-open the
  // index open reports the damage.
  const TAG4INFO tags[] = {{"NAMES", "NAME", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  DATA4 d = d4create(c4, dir.file("good").c_str(), fields, tags);
  ASSERT_NE(d, 0u);
  d4close(d);
  std::string mdx = readFile(dir.file("GOOD.MDX"));
  // The first 512 bytes stay as written, so the damage has to be noticed in what follows them.
  for (std::size_t i = 512; i < mdx.size(); ++i) mdx[i] = static_cast<char>(0xA5);
  writeFile(dir.file("GOOD.MDX"), mdx);
  EXPECT_EQ(d4open(c4, dir.file("good").c_str()), 0u);
  const int openCode = code4errorCode(c4, 0);
  EXPECT_TRUE(openCode == e4index) << openCode;
  code4autoOpen(c4, 0);
  d = d4open(c4, dir.file("good").c_str());
  ASSERT_NE(d, 0u);
  EXPECT_EQ(i4open(d, nullptr), 0u);
  EXPECT_EQ(code4errorCode(c4, 0), e4index);
  d4close(d);
  // A missing production index fails the open too.
  std::remove(dir.file("GOOD.MDX").c_str());
  code4autoOpen(c4, 1);
  EXPECT_EQ(d4open(c4, dir.file("good").c_str()), 0u);
  EXPECT_EQ(code4errorCode(c4, 0), e4open);
}

TEST(EngineIndexes, DamagedTreePagesAreReportedAndReindexRepairs) {
  TempDir dir;
  Context c4;
  code4accessMode(c4, 1);
  DATA4 d = createClaims(c4, dir.file("dmg"));
  ASSERT_NE(d, 0u);
  // 7919 and 3000 share no factor, so each key from 100000 to 102999 comes up once, in scattered
  // order: 100000, 101919, 100838 and so on. The entries thus go in all over the tree, not just at
  // its end.
  for (int i = 0; i < 3000; ++i) appendClaim(d, std::to_string(100000 + i * 7919 % 3000), "n", i, "", true);
  const auto good = walk(d, "BY_KEY");
  ASSERT_EQ(d4close(d), 0);
  // Garbage over the second half of the file: tree pages, not the tag headers.
  std::string mdx = readFile(dir.file("DMG.MDX"));
  for (std::size_t i = mdx.size() / 2; i < mdx.size(); ++i) mdx[i] = static_cast<char>(i * 131);
  writeFile(dir.file("DMG.MDX"), mdx);
  d = d4open(c4, dir.file("dmg").c_str());
  if (d == 0) {
    EXPECT_EQ(code4errorCode(c4, 0), e4index);  // found already while opening
    return;
  }
  int worst = 0;
  for (const char* tag : {"BY_KEY", "BY_NAME", "BY_AMT", "BY_BORN", "DESC_KEY"}) {
    d4tagSelect(d, d4tag(d, tag));
    int rc = d4top(d);
    // The limit is well above the 3000 rows. If damaged pages led in a circle, the walk would stop
    // with rc still 0 and fail the check below instead of running forever.
    for (int steps = 0; rc == 0 && steps < 10000; ++steps) rc = d4skip(d, 1);
    EXPECT_TRUE(rc == r4eof || rc == e4index) << tag << " " << rc;
    if (rc == e4index) worst = rc;
  }
  // A tag whose pages lie in the untouched half may walk to its end, but at least one must report
  // the damage.
  EXPECT_EQ(worst, e4index);
  code4errorCode(c4, 0);
  // The trees are built again from the table's records, which were not damaged, so the order saved
  // before must come back.
  ASSERT_EQ(d4reindex(d), 0);
  EXPECT_EQ(walk(d, "BY_KEY"), good);
  d4close(d);
}

TEST(EngineIndexes, SharedHandlesSeeEachOthersIndexChanges) {
  // Two contexts are two index caches, as two processes would be.
  TempDir dir;
  Context a, b;
  DATA4 da = createClaims(a, dir.file("s"));
  ASSERT_NE(da, 0u);
  appendClaim(da, "M", "m", 1, "", true);
  d4unlock(da);
  DATA4 db = d4open(b, dir.file("s").c_str());
  ASSERT_NE(db, 0u);
  d4tagSelect(db, d4tag(db, "BY_KEY"));
  // This seek makes b read the tag before a adds its row, so the d4top below must notice that what
  // b has read is out of date.
  ASSERT_EQ(d4seek(db, "M"), 0);
  appendClaim(da, "A", "a", 2, "", true);
  d4unlock(da);
  EXPECT_EQ(d4top(db), 0);
  EXPECT_EQ(field(db, "KEY"), "A         ");
  // A key change and a deletion through the other handle.
  ASSERT_EQ(d4lock(db, 2), 0);
  ASSERT_EQ(d4go(db, 2), 0);
  f4assign(d4field(db, "KEY"), "Z");
  d4delete(db);
  ASSERT_EQ(d4flush(db), 0);
  d4unlock(db);
  // Record 1 has key M and record 2 went from A to Z, so the order turns from 2, 1 to 1, 2. Though
  // deleted, record 2 stays in BY_KEY and leaves only LIVE.
  EXPECT_EQ(walk(da, "BY_KEY"), (std::vector<long>{1, 2}));
  EXPECT_EQ(walk(da, "LIVE"), (std::vector<long>{1}));
  d4tagSelect(da, d4tag(da, "BY_KEY"));
  EXPECT_EQ(d4seek(da, "Z"), 0);
  EXPECT_EQ(d4recNo(da), 2);
  d4close(db);
  d4close(da);
}

TEST(EngineIndexes, ReindexNeedsExclusiveUse) {
  TempDir dir;
  Context c4;
  DATA4 d = createClaims(c4, dir.file("s"));
  ASSERT_NE(d, 0u);
  appendClaim(d, "A", "n", 1, "", true);
  d4unlock(d);
  Context other;
  DATA4 o = d4open(other, dir.file("s").c_str());
  ASSERT_NE(o, 0u);
  // The lock is what stands in the way, not the second open handle: once it is released, the
  // reindex below succeeds with o still open.
  ASSERT_EQ(d4lock(o, 1), 0);
  EXPECT_EQ(d4reindex(d), e4needExclusive);
  EXPECT_EQ(d4pack(d), e4needExclusive);
  d4unlock(o);
  EXPECT_EQ(d4reindex(d), 0);
  d4close(o);
  d4close(d);
}

}  // namespace
