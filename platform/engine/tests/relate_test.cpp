// relate4...: queries with and without a usable tag range, sorts, and
// moving both ways through the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "engine4.h"
#include "engine4_counts.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

// Holds one appended record in plain C++ form, so that each test can work out the expected answer
// without the engine. A test gives the engine a query and an order, and states the same condition
// and order as lambdas over Row. The two lists of record numbers must then agree, walked forwards
// and backwards.
struct Row {
  std::string key, name;
  double amount;
  bool deleted;
};

// GoogleTest builds a fresh fixture for each test, so tags, queries and sorts set in one test
// don't reach the next. Within a test the cases share d and r, so each case has to set again
// whatever the one before it changed.
class EngineQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    code4accessMode(c4, 1);
    d = createClaims(c4, dir.file("claims"));
    ASSERT_NE(d, 0u);
    // The all-null entry ends the list. BY_KEY, BY_AMT, LIVE and BIG, which the tests also name,
    // are not made here and have to come with the table from createClaims.
    const TAG4INFO extra[] = {{"NAMEKEY", "NAME+KEY", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    ASSERT_NE(i4create(d, dir.file("extra").c_str(), extra), 0u);
    // The fixed seed gives the same 1500 rows on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    const char* names[] = {"Adams", "Baker", "Clark"};
    for (int i = 0; i < 1500; ++i) {
      // Keys run from K1000 to K9999 and may repeat; names are one of three, amounts are whole
      // numbers from 0 to 999, and about one row in five is deleted. The braces fix the order of
      // the draws as key, name, amount, deleted, so adding or moving a draw changes the rows that
      // follow.
      Row r{"K" + std::to_string(1000 + rng() % 9000), names[rng() % 3], static_cast<double>(rng() % 1000),
            rng() % 5 == 0};
      appendClaim(d, r.key, r.name, r.amount, "", true);
      // Marks the record just appended, so appendClaim must leave it current. A deleted row is
      // still pushed to rows and keeps its record number, which lets expected() count positions
      // straight through.
      if (r.deleted) d4delete(d);
      rows.push_back(r);
    }
    ASSERT_EQ(d4flush(d), 0);
    // This r is the fixture's relation handle; the Row r inside the loop hid it.
    r = relate4init(d);
    ASSERT_NE(r, 0u);
  }
  // The 0 leaves the table open, where the 1 in BadExpressionsAreRefused closes it as well.
  void TearDown() override { relate4free(r, 0); }

  // Reads the record number from d, because moving the relation moves the table under it. A
  // nonzero code ends the loop whether it means the end or an error, so a failed move shows up as
  // a list that is too short.
  std::vector<long> results() {
    std::vector<long> out;
    for (int rc = relate4top(r); rc == 0; rc = relate4skip(r, 1)) out.push_back(d4recNo(d));
    return out;
  }
  // Collects from the last row to the first and then reverses, so the outcome can be compared with
  // the same list as results().
  std::vector<long> resultsBack() {
    std::vector<long> out;
    for (int rc = relate4bottom(r); rc == 0; rc = relate4skip(r, -1)) {
      out.push_back(d4recNo(d));
      // Stops a backward walk that never reports the start. It breaks after 1501 entries for 1500
      // rows, a list longer than any expected one, so the comparison fails instead of the test
      // hanging.
      if (out.size() > rows.size()) break;
    }
    std::reverse(out.begin(), out.end());
    return out;
  }
  // Matching records, ordered by `less` (record number breaks ties).
  std::vector<long> expected(const std::function<bool(const Row&)>& keep,
                             const std::function<bool(const Row&, const Row&)>& less = nullptr) {
    std::vector<long> out;
    // Record numbers start at 1, so rows[0] is record 1.
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (keep(rows[i])) out.push_back(static_cast<long>(i + 1));
    // An empty function means record order, which the loop has already produced. Otherwise the
    // stable sort keeps equal rows in that order, which is how the record number breaks ties.
    if (less)
      std::stable_sort(out.begin(), out.end(), [&](long a, long b) {
        return less(rows[static_cast<std::size_t>(a - 1)], rows[static_cast<std::size_t>(b - 1)]);
      });
    return out;
  }
  // Fills with blanks to a fixed width, 10 for KEY and 20 for NAME in these tests, so that joined
  // keys compare field by field. A string longer than n would be cut.
  static std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
  }

  // Declared ahead of c4 because members are destroyed in reverse order: the directory has to
  // outlive the context whose table files lie in it.
  TempDir dir;
  Context c4;
  DATA4 d = 0;
  RELATE4 r = 0;
  // rows[i] mirrors record i + 1; expected() depends on nothing being appended to the table
  // without being pushed here.
  std::vector<Row> rows;
};

TEST_F(EngineQuery, FiltersInTheTablesOrderWithAndWithoutATagRange) {
  auto byKey = [](const Row& a, const Row& b) { return pad(a.key, 10) < pad(b.key, 10); };
  auto byNameKey = [](const Row& a, const Row& b) {
    return pad(a.name, 20) + pad(a.key, 10) < pad(b.name, 20) + pad(b.key, 10);
  };
  struct Case {
    const char* tag;  // selected tag, nullptr for record order
    const char* query;
    std::function<bool(const Row&)> keep;
    std::function<bool(const Row&, const Row&)> less;
  };
  // Upper bounds such as 'K5ZZZ' take in a whole prefix, since 'Z' sorts after the digits: K5999
  // is inside and K6000 is outside. In the BIG case the kept rows are all Adams, so the comparison
  // always ties and the expected order is plain record order.
  const std::vector<Case> cases = {
      {nullptr, "AMOUNT > 500 .AND. .NOT. DELETED()", [](const Row& x) { return x.amount > 500 && !x.deleted; },
       nullptr},
      {"BY_KEY", "(KEY >= 'K3') .AND. (KEY <= 'K5ZZZ')",
       [](const Row& x) { return x.key >= "K3" && pad(x.key, 10) <= "K5ZZZ     "; }, byKey},
      {"BY_KEY", "(KEY>=\"K2\").AND.(KEY<=\"K2ZZZ\").AND. AMOUNT < 300",
       [](const Row& x) { return x.key >= "K2" && x.key < "K3" && x.amount < 300; }, byKey},
      {"BY_KEY", "KEY = 'K1500'", [](const Row& x) { return x.key == "K1500"; }, byKey},
      {"BY_KEY", "'K9000' < KEY", [](const Row& x) { return x.key > "K9000"; }, byKey},
      {"BY_KEY", "KEY = 'none'", [](const Row&) { return false; }, byKey},
      {"NAMEKEY", "(NAME = 'Baker') .AND. .NOT. DELETED()",
       [](const Row& x) { return x.name == "Baker" && !x.deleted; }, byNameKey},
      {"NAMEKEY", "NAME >= 'Baker' .AND. KEY > 'K5'", [](const Row& x) { return x.name >= "Baker" && x.key > "K5"; },
       byNameKey},
      {"BY_AMT", "AMOUNT >= 100 .AND. AMOUNT <= 110",
       [](const Row& x) { return x.amount >= 100 && x.amount <= 110; },
       [](const Row& a, const Row& b) { return a.amount < b.amount; }},
      {"BY_AMT", "AMOUNT = 7", [](const Row& x) { return x.amount == 7; },
       [](const Row& a, const Row& b) { return a.amount < b.amount; }},
      {"LIVE", "KEY >= 'K5' .AND. .NOT. DELETED()", [](const Row& x) { return x.key >= "K5" && !x.deleted; }, byKey},
      {"BIG", "AMOUNT > 500 .AND. NAME = 'Adams'", [](const Row& x) { return x.amount > 500 && x.name == "Adams"; },
       [](const Row& a, const Row& b) { return pad(a.name, 20) < pad(b.name, 20); }},
      {"BY_AMT", "NAME = 'Clark' .OR. AMOUNT = 7", [](const Row& x) { return x.name == "Clark" || x.amount == 7; },
       [](const Row& a, const Row& b) { return a.amount < b.amount; }},
  };
  for (const Case& c : cases) {
    // No sort is set in this test, so the selected tag decides the order. Passing 0 goes back to
    // record order.
    ASSERT_EQ(d4tagSelect(d, c.tag ? d4tag(d, c.tag) : 0), 0);
    ASSERT_EQ(relate4querySet(r, c.query), 0) << c.query;
    // Asked for before the walks because resultsBack() moves backwards with no sort set. The tests
    // that set a sort move back without this call.
    ASSERT_EQ(relate4skipEnable(r, 1), 0);
    const auto want = expected(c.keep, c.less);
    EXPECT_EQ(results(), want) << c.query;
    EXPECT_EQ(resultsBack(), want) << c.query;
    // With nothing to stand on, the top itself must report the end and leave the table at its end,
    // as for KEY = 'none'.
    if (want.empty()) {
      EXPECT_EQ(relate4top(r), r4eof);
      EXPECT_EQ(d4eof(d), 1);
    }
  }
}

TEST_F(EngineQuery, SortsOnceAndMovesBothWays) {
  ASSERT_EQ(relate4querySet(r, ".NOT. DELETED()"), 0);
  // Three names over 1500 rows give long runs of ties, so this mostly checks that ties come in
  // record order.
  ASSERT_EQ(relate4sortSet(r, "NAME"), 0);
  const auto want = expected([](const Row& x) { return !x.deleted; },
                             [](const Row& a, const Row& b) { return a.name < b.name; });
  EXPECT_EQ(results(), want);
  EXPECT_EQ(resultsBack(), want);
  // Changes the sort but keeps the query; the next relate4top, made by results(), must use the new
  // order.
  ASSERT_EQ(relate4sortSet(r, "AMOUNT"), 0);
  const auto byAmount = expected([](const Row& x) { return !x.deleted; },
                                 [](const Row& a, const Row& b) { return a.amount < b.amount; });
  EXPECT_EQ(results(), byAmount);

  // Skips past either end: r4bof stays on the first row, r4eof leaves the table at its end.
  ASSERT_EQ(relate4top(r), 0);
  EXPECT_EQ(relate4skip(r, -1), r4bof);
  EXPECT_EQ(d4recNo(d), byAmount.front());
  // Landing on index 5 shows that the failed move back left the position on index 0 and not before
  // it.
  EXPECT_EQ(relate4skip(r, 5), 0);
  EXPECT_EQ(d4recNo(d), byAmount[5]);
  EXPECT_EQ(relate4skip(r, static_cast<long>(byAmount.size())), r4eof);
  EXPECT_EQ(d4eof(d), 1);
  // One step back from the end lands on the last row, not the one before it.
  EXPECT_EQ(relate4skip(r, -1), 0);
  EXPECT_EQ(d4recNo(d), byAmount.back());
  // No query and no sort: every row in record order.
  relate4querySet(r, nullptr);
  relate4sortSet(r, "");
  // Deleted rows count too: they drop out only when a query tests DELETED().
  EXPECT_EQ(results().size(), rows.size());
}

// A sort that a tag's order gives walks that tag (the whole key, or the key
// after a leading field the query holds to one value, or a filtered tag
// whose filter is one of the query's terms); the rows are those a collected
// sort gives, ties in record order, both ways.
TEST_F(EngineQuery, SortsThatATagGivesComeInTheSameOrder) {
  auto byKey = [](const Row& a, const Row& b) { return pad(a.key, 10) < pad(b.key, 10); };
  struct Case {
    const char* query;
    const char* sort;
    std::function<bool(const Row&)> keep;
    std::function<bool(const Row&, const Row&)> less;
  };
  // With the name held to 'Baker', the NAMEKEY entries for Baker run in KEY order, so the tag can
  // give the sort. With NAME >= 'Baker' it can't, because Baker with K9000 comes before Clark with
  // K1000. The lower-case sort "key" must mean the same field as "KEY".
  const std::vector<Case> cases = {
      {".NOT. DELETED()", "KEY", [](const Row& x) { return !x.deleted; }, byKey},
      {"'Baker' = NAME .AND. AMOUNT > 200", "KEY", [](const Row& x) { return x.name == "Baker" && x.amount > 200; },
       byKey},
      {"(NAME = 'Clark') .AND. .NOT. DELETED()", "key", [](const Row& x) { return x.name == "Clark" && !x.deleted; },
       byKey},
      {"NAME >= 'Baker'", "KEY", [](const Row& x) { return x.name >= "Baker"; }, byKey},  // not pinned: collected
      {"AMOUNT > 500", "NAME", [](const Row& x) { return x.amount > 500; },
       [](const Row& a, const Row& b) { return pad(a.name, 20) < pad(b.name, 20); }},
      {"NAME = 'Adams'", "AMOUNT", [](const Row& x) { return x.name == "Adams"; },
       [](const Row& a, const Row& b) { return a.amount < b.amount; }},
      {"NAME = 'nobody'", "KEY", [](const Row&) { return false; }, byKey},
      // NAMEKEY after the name, leading a longer sort: each run of equal keys sorted.
      {"NAME = 'Baker'", "KEY+STR(AMOUNT,10)", [](const Row& x) { return x.name == "Baker"; },
       [](const Row& a, const Row& b) {
         // Comparing amounts as numbers matches the text order of STR(AMOUNT,10) because they are
         // right-aligned whole numbers from 0 to 999.
         return pad(a.key, 10) < pad(b.key, 10) || (pad(a.key, 10) == pad(b.key, 10) && a.amount < b.amount);
       }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(relate4querySet(r, c.query), 0) << c.query;
    ASSERT_EQ(relate4sortSet(r, c.sort), 0) << c.sort;
    const auto want = expected(c.keep, c.less);
    EXPECT_EQ(results(), want) << c.query << " by " << c.sort;
    EXPECT_EQ(resultsBack(), want) << c.query << " by " << c.sort;
    // The moves below need want[2], so cases with fewer than three rows stop here.
    if (want.size() < 3) continue;
    ASSERT_EQ(relate4top(r), 0);
    EXPECT_EQ(relate4skip(r, -1), r4bof);
    EXPECT_EQ(d4recNo(d), want.front());
    EXPECT_EQ(relate4skip(r, 2), 0);
    EXPECT_EQ(d4recNo(d), want[2]);
    EXPECT_EQ(relate4skip(r, static_cast<long>(want.size())), r4eof);
    EXPECT_EQ(relate4skip(r, -1), 0);
    EXPECT_EQ(d4recNo(d), want.back());
  }
}

// A filtered tag serves a sort only where the query keeps no row the
// filter leaves out; every answer is the rows the query names.
TEST_F(EngineQuery, FilteredTagsServeOnlyQueriesThatImplyTheirFilter) {
  // NOTADAMS holds the live rows of Baker and Clark in KEY order, and BAKCLA holds the same rows
  // by name and key. Using either for a query that also keeps Adams or deleted rows would lose
  // those rows from the result.
  const TAG4INFO filtered[] = {
      {"NOTADAMS", "KEY", "NAME<>\"Adams\" .AND. .NOT.DELETED()", 0, 0},
      {"BAKCLA", "NAME+KEY", "(NAME=\"Baker\" .OR. NAME=\"Clark\") .AND. .NOT.DELETED()", 0, 0},
      {nullptr, nullptr, nullptr, 0, 0}};
  ASSERT_NE(i4create(d, dir.file("filtered").c_str(), filtered), 0u);
  auto byKey = [](const Row& a, const Row& b) { return pad(a.key, 10) < pad(b.key, 10); };
  auto byNameKey = [](const Row& a, const Row& b) { return pad(a.name, 20) + pad(a.key, 10) < pad(b.name, 20) + pad(b.key, 10); };
  struct Case {
    const char* query;
    const char* sort;
    std::function<bool(const Row&)> keep;
    std::function<bool(const Row&, const Row&)> less;
  };
  // NAME<>'Adams' alone still keeps deleted rows, so neither filter covers it. Some lambdas write
  // "Baker or Clark" as not Adams, which holds only while SetUp draws from exactly three names; a
  // fourth name would make those expectations wrong.
  const std::vector<Case> cases = {
      {"NAME='Baker' .AND. .NOT. DELETED()", "KEY", [](const Row& x) { return x.name == "Baker" && !x.deleted; }, byKey},
      // The rows the tag leaves out.
      {"NAME='Adams' .AND. .NOT. DELETED()", "KEY", [](const Row& x) { return x.name == "Adams" && !x.deleted; }, byKey},
      {".NOT. DELETED()", "KEY", [](const Row& x) { return !x.deleted; }, byKey},
      {"(.NOT. NAME='Adams') .AND. .NOT. DELETED()", "KEY", [](const Row& x) { return x.name != "Adams" && !x.deleted; },
       byKey},
      {"NAME#'Adams' .AND. .NOT. DELETED()", "KEY", [](const Row& x) { return x.name != "Adams" && !x.deleted; }, byKey},
      {"NAME<>'Adams'", "KEY", [](const Row& x) { return x.name != "Adams"; }, byKey},
      {"NAME=\"Clark\" .AND. .NOT. DELETED()", "NAME+KEY", [](const Row& x) { return x.name == "Clark" && !x.deleted; },
       byNameKey},
      {"((NAME='Baker').OR.(NAME='Clark')) .AND. .NOT. DELETED()", "NAME+KEY",
       [](const Row& x) { return x.name != "Adams" && !x.deleted; }, byNameKey},
      {"(NAME='Baker' .OR. NAME='Adams') .AND. .NOT. DELETED()", "NAME+KEY",
       [](const Row& x) { return x.name != "Clark" && !x.deleted; }, byNameKey},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(relate4querySet(r, c.query), 0) << c.query;
    ASSERT_EQ(relate4sortSet(r, c.sort), 0) << c.sort;
    const auto want = expected(c.keep, c.less);
    EXPECT_EQ(results(), want) << c.query << " by " << c.sort;
    EXPECT_EQ(resultsBack(), want) << c.query << " by " << c.sort;
  }
}

// A tag whose key leads the sort walks a key at a time, each run of equal
// keys in the sort's order; moves cross the runs both ways.
TEST_F(EngineQuery, ATagLeadingTheSortWalksItsKeysInOrder) {
  const TAG4INFO leading[] = {{"NAMELIVE", "NAME", ".NOT.DELETED()", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  ASSERT_NE(i4create(d, dir.file("leading").c_str(), leading), 0u);
  // Both calls in byNameAmount share this buffer. That works because sortText returns a new string
  // holding a copy of the text before the next call overwrites it.
  char buf[32];
  auto sortText = [&](const Row& x) {
    // Mirrors STR(AMOUNT,10), right-aligned in ten places. A blank sorts before a digit, so 7
    // comes before 120 as text too.
    std::snprintf(buf, sizeof buf, "%10.0f", x.amount);
    return pad(x.name, 20) + buf;
  };
  auto byNameAmount = [&](const Row& a, const Row& b) { return sortText(a) < sortText(b); };
  struct Case {
    const char* query;
    std::function<bool(const Row&)> keep;
  };
  const std::vector<Case> cases = {
      {".NOT. DELETED()", [](const Row& x) { return !x.deleted; }},
      {"NAME >= 'Baker' .AND. .NOT. DELETED()", [](const Row& x) { return x.name >= "Baker" && !x.deleted; }},
      {"NAME <= 'Baker' .AND. AMOUNT < 300 .AND. .NOT. DELETED()",
       [](const Row& x) { return x.name <= "Baker" && x.amount < 300 && !x.deleted; }},
      {"NAME = 'nobody' .AND. .NOT. DELETED()", [](const Row&) { return false; }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(relate4querySet(r, c.query), 0) << c.query;
    ASSERT_EQ(relate4sortSet(r, "NAME+STR(AMOUNT,10)"), 0);
    const auto want = expected(c.keep, byNameAmount);
    EXPECT_EQ(results(), want) << c.query;
    EXPECT_EQ(resultsBack(), want) << c.query;
    if (want.size() < 3) continue;
    // Long moves across the runs, and back onto the first row.
    ASSERT_EQ(relate4top(r), 0);
    // With ten rows, far is 8: the moves go to want[8], back 7 to want[1], then 5 more back, past
    // the start, which must stop on want[0]. With three rows, far is 1 and the move back is a skip
    // of 0 that must stay on want[1].
    const long far = static_cast<long>(want.size()) - 2;
    EXPECT_EQ(relate4skip(r, far), 0);
    EXPECT_EQ(d4recNo(d), want[static_cast<std::size_t>(far)]);
    EXPECT_EQ(relate4skip(r, -(far - 1)), 0);
    EXPECT_EQ(d4recNo(d), want[1]);
    EXPECT_EQ(relate4skip(r, -5), r4bof);
    EXPECT_EQ(d4recNo(d), want.front());
    EXPECT_EQ(relate4skip(r, 5 + static_cast<long>(want.size())), r4eof);
    EXPECT_EQ(relate4skip(r, -1), 0);
    EXPECT_EQ(d4recNo(d), want.back());
  }
}

// A key cut by LEFT on its last term leads the sort on the whole field.
TEST_F(EngineQuery, ATagCutShortByLeftLeadsTheSort) {
  // The tag's keys are "Ad", "Ba" and "Cl", shorter than the NAME that leads the sort. Equal keys
  // say nothing about the rest of the name or the amount, so each run still has to be put in the
  // full sort order.
  const TAG4INFO cut[] = {{"NAMECUT", "LEFT(NAME,2)", ".NOT.DELETED()", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  ASSERT_NE(i4create(d, dir.file("cut").c_str(), cut), 0u);
  char buf[32];
  auto sortText = [&](const Row& x) {
    std::snprintf(buf, sizeof buf, "%10.0f", x.amount);
    return pad(x.name, 20) + buf;
  };
  ASSERT_EQ(relate4querySet(r, ".NOT. DELETED()"), 0);
  ASSERT_EQ(relate4sortSet(r, "NAME+STR(AMOUNT,10)"), 0);
  const auto want = expected([](const Row& x) { return !x.deleted; },
                             [&](const Row& a, const Row& b) { return sortText(a) < sortText(b); });
  EXPECT_EQ(results(), want);
  EXPECT_EQ(resultsBack(), want);
}

// A query whose few rows lie in another tag's range (one key prefix) is
// sorted from that range rather than by walking the whole sort tag; either
// way the rows are the same, and the collected ones are counted.
TEST_F(EngineQuery, FewRowsOfAnotherTagsRangeAreSortedByTheSortsTag) {
  auto byNameKey = [](const Row& a, const Row& b) {
    return pad(a.name, 20) + pad(a.key, 10) < pad(b.name, 20) + pad(b.key, 10);
  };
  struct Case {
    const char* query;
    std::function<bool(const Row&)> keep;
    bool counted;  // few: collected from the key's range
  };
  // K15 to K15ZZ spans 100 of the 9000 possible keys, or about 17 of the 1500 rows, while KEY >=
  // 'K2' spans 8000 of them. KEY = 'K0' matches nothing because keys start at K1000.
  const std::vector<Case> cases = {
      {"KEY >= 'K15' .AND. KEY <= 'K15ZZ' .AND. .NOT. DELETED()",
       [](const Row& x) { return x.key.rfind("K15", 0) == 0 && !x.deleted; }, true},
      {"KEY = 'K4242'", [](const Row& x) { return x.key == "K4242"; }, true},
      {"KEY >= 'K42' .AND. KEY <= 'K43ZZ' .AND. AMOUNT < 600",
       [](const Row& x) { return x.key >= "K42" && x.key < "K44" && x.amount < 600; }, true},
      {"KEY = 'K0'", [](const Row&) { return false; }, false},
      {"KEY >= 'K2'", [](const Row& x) { return x.key >= "K2"; }, false},  // most rows: the sort's tag walked
  };
  for (const Case& c : cases) {
    ASSERT_EQ(relate4querySet(r, c.query), 0) << c.query;
    ASSERT_EQ(relate4sortSet(r, "NAME+KEY"), 0);
    const auto want = expected(c.keep, byNameKey);
    EXPECT_EQ(results(), want) << c.query;
    EXPECT_EQ(resultsBack(), want) << c.query;
    if (want.size() < 3) continue;
    ASSERT_EQ(relate4top(r), 0);
    // The count is checked only where the rows are expected to be collected; the other cases
    // assert nothing about it. It must also leave the position on the first row, since the skip of
    // 2 below has to reach want[2].
    if (c.counted) {
      EXPECT_EQ(relate4count(r), static_cast<long>(want.size())) << c.query;
    }
    EXPECT_EQ(relate4skip(r, 2), 0);
    EXPECT_EQ(d4recNo(d), want[2]);
    EXPECT_EQ(relate4skip(r, -5), r4bof);
    EXPECT_EQ(d4recNo(d), want.front());
    EXPECT_EQ(relate4skip(r, static_cast<long>(want.size())), r4eof);
    EXPECT_EQ(relate4skip(r, -1), 0);
    EXPECT_EQ(d4recNo(d), want.back());
  }
}

TEST_F(EngineQuery, BadExpressionsAreRefused) {
  // This parses, but gives a number where a query needs a true or false value. The next two fail
  // earlier, on an unknown field and on a missing operand, and each has its own code.
  EXPECT_EQ(relate4querySet(r, "AMOUNT + 1"), -412);
  EXPECT_EQ(relate4querySet(r, "NOSUCH = 1"), -401);
  EXPECT_EQ(relate4sortSet(r, "NAME +"), -400);
  EXPECT_EQ(relate4skip(r, 1), e4param);  // not yet at the top
  EXPECT_EQ(relate4data(r), d);
  EXPECT_EQ(relate4free(r, 1), 0);  // closes the table too
  // d still holds the old handle value, and using it after the close must give an error code, not
  // a record count.
  EXPECT_EQ(d4recCount(d), -300);
  // TearDown still runs after this, so the handle is cleared to keep it from being freed a second
  // time.
  r = 0;
}

}  // namespace
