// Upkeep of tags on the paths that skip work: keys and filters kept without
// the expression evaluator, and the entry of a row deleted where the handle's
// cursor stands removed without a descent.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

// Tags walked, then rebuilt from the records and walked again: the upkeep
// must have left what the records say.
// Counts kept in the branches agree with the walks too.
void expectRebuildAgrees(DATA4 d, const std::string& when) {
  const std::vector<std::vector<long>> kept = walkAll(d);
  std::size_t k = 0;
  for (TAG4 t = d4tagNext(d, 0); t && k < kept.size(); t = d4tagNext(d, t), ++k) {
    d4tagSelect(d, t);
    EXPECT_EQ(d4tagCount(d, nullptr, nullptr, 0), static_cast<long>(kept[k].size())) << when << ": " << t4alias(t);
  }
  ASSERT_EQ(d4reindex(d), 0) << when;
  EXPECT_EQ(walkAll(d), kept) << when;
}

// Tags whose key is one numeric field, or whose filter is .NOT.DELETED()
// alone, are checked against a twin tag whose expression says the same in a
// form only the evaluator reads: both must order, seek and refuse
// duplicates alike.
struct Twin {
  const char* direct;
  const char* evaluated;
};
// AMT N10.2 takes the shortcut; WIDE N20.4 is too wide for it, so both of
// its tags go through the evaluator and must still agree.
// A filter with .NOT.DELETED() among the terms its top joins by .AND.
// (ANDED) leaves deleted rows out unevaluated; one where it is not such a
// term (ORED, QUOTED: inside a text) is evaluated.
const Twin kTwins[] = {{"AMT", "AMT_EVAL"},   {"LIVE", "LIVE_EVAL"}, {"U_AMT", "U_AMT_EVAL"}, {"WIDE", "WIDE_EVAL"},
                       {"ANDED", "ANDED_EVAL"}, {"ORED", "ORED_EVAL"}, {"QUOTED", "ALL"}};

DATA4 createShapes(CODE4 c4, const std::string& path) {
  const FIELD4INFO fields[] = {{"AMT", 'N', 10, 2}, {"WIDE", 'N', 20, 4}, {"NAME", 'C', 10, 0}, {nullptr, 0, 0, 0}};
  const TAG4INFO tags[] = {{"AMT", "AMT", ".NOT.DELETED()", 0, 0},
                           {"AMT_EVAL", "AMT+0", ".NOT. DELETED() .AND. .T.", 0, 0},
                           {"LIVE", "NAME", ".not. deleted()", 0, 0},
                           {"LIVE_EVAL", "NAME", "DELETED() = .F.", 0, 0},
                           {"U_AMT", "amt", nullptr, r4uniqueContinue, 0},
                           {"U_AMT_EVAL", "AMT*1", nullptr, r4uniqueContinue, 0},
                           {"WIDE", "WIDE", "!DELETED()", 0, 0},
                           {"WIDE_EVAL", "WIDE-0", "!DELETED()", 0, 0},
                           {"ANDED", "NAME", "NAME <> 'N1' .AND. .NOT. DELETED() .AND. AMT < 5000", 0, 0},
                           {"ANDED_EVAL", "NAME", "NAME <> 'N1' .AND. DELETED() = .F. .AND. AMT < 5000", 0, 0},
                           {"ORED", "NAME", "NAME = \"N3\" .OR. AMT < 5000 .AND. .NOT.DELETED()", 0, 0},
                           {"ORED_EVAL", "NAME", "NAME = \"N3\" .OR. AMT < 5000 .AND. DELETED() = .F.", 0, 0},
                           {"QUOTED", "NAME", "NAME <> \"A .AND. .NOT.DELETED() .AND. B\"", 0, 0},
                           {"ALL", "NAME", nullptr, 0, 0},
                           {nullptr, nullptr, nullptr, 0, 0}};
  return d4create(c4, path.c_str(), fields, tags);
}

void expectTwinsAgree(DATA4 d, const std::string& when) {
  for (const Twin& t : kTwins) {
    EXPECT_EQ(walk(d, t.direct), walk(d, t.evaluated)) << t.direct << " " << when;
    EXPECT_EQ(walkBack(d, t.direct), walkBack(d, t.evaluated)) << t.direct << " " << when;
  }
}

}  // namespace

TEST(TagKeyShapes, ShortcutKeysAndFiltersMatchTheEvaluator) {
  TempDir dir;
  Context c4;
  code4accessMode(c4, 1);
  code4errDefaultUnique(c4, r4uniqueContinue);
  DATA4 d = createShapes(c4, dir.file("shapes"));
  ASSERT_NE(d, 0u);
  // Texts as they reach N fields: signs, zeros of every kind, blanks, equal
  // values written differently, and text the shortcut leaves to the evaluator.
  const char* amounts[] = {"12.50", "12.5",  "-0.00",   "0",      "",       "99999.99", "-99999.99", "0.01",
                           "-0.01", "5",     "5.00",    "+5",     "007",    "1E3",      "12AB",      ".5",
                           "5.",    "-",     "  42.10", "1000",   "999.99", "-12.5",    "3.14",      "0.10"};
  const char* wides[] = {"123456789012345.6789", "123456789012345.6788", "-1", "0", "", "1.0001"};
  long rec = 0;
  for (const char* a : amounts) {
    ++rec;
    ASSERT_EQ(d4appendStart(d, 0), 0);
    d4blank(d);
    f4assign(d4field(d, "AMT"), a);  // a text the field refuses leaves it blank
    f4assign(d4field(d, "WIDE"), wides[rec % std::size(wides)]);
    f4assign(d4field(d, "NAME"), ("N" + std::to_string(rec % 7)).c_str());
    ASSERT_GE(d4append(d), 0) << a;
  }
  expectTwinsAgree(d, "after the appends");

  // Changes that move rows in and out of the filtered tags and between keys.
  for (long r : {2L, 5L, 11L, 17L}) {
    ASSERT_EQ(d4go(d, r), 0);
    ASSERT_EQ(d4delete(d), 0);
    ASSERT_GE(d4write(d, r), 0);
  }
  for (long r : {3L, 8L, 20L}) {
    ASSERT_EQ(d4go(d, r), 0);
    f4assign(d4field(d, "AMT"), r == 8 ? "12.50" : "-7.25");
    ASSERT_GE(d4write(d, r), 0);
  }
  ASSERT_EQ(d4go(d, 5), 0);
  ASSERT_EQ(d4recall(d), 0);
  ASSERT_GE(d4write(d, 5), 0);
  expectTwinsAgree(d, "after the changes");

  // A seek by value finds the same first row through either twin.
  for (double v : {12.5, 5.0, 0.0, -0.01, -7.25, 1000.0, 99999.99, 0.1}) {
    long found[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      d4tagSelect(d, d4tag(d, i == 0 ? "AMT" : "AMT_EVAL"));
      found[i] = d4seekDouble(d, v) == 0 ? d4recNo(d) : -1;
    }
    EXPECT_EQ(found[0], found[1]) << v;
    EXPECT_NE(found[0], -1) << v;
  }

  // A rebuild gives what the upkeep kept (a unique tag's upkeep keeps the
  // first row written of a key, a rebuild the first record: left out here).
  const char* kept[] = {"AMT", "LIVE", "WIDE"};
  std::vector<std::vector<long>> before;
  for (const char* t : kept) before.push_back(walk(d, t));
  ASSERT_EQ(d4reindex(d), 0);
  std::vector<std::vector<long>> after;
  for (const char* t : kept) after.push_back(walk(d, t));
  EXPECT_EQ(after, before);
  expectTwinsAgree(d, "after the rebuild");
  d4close(d);
}

namespace {

// Between a handle's seek and its delete, something else changes the tag;
// or, between a delete and the next seek, the handle moves away and back,
// or appends a row of the key after the last one is gone.
enum class Between {
  Nothing,
  CloneDeletesSameKey,
  CloneAppendsSameKey,
  SkipOnFirst,
  OtherContextDeletes,
  TopAndBackAfterDelete,
  AppendAfterLastDelete,
  OtherProcessSplitsLeaves
};

class TagUpkeepDeleteHere : public ::testing::TestWithParam<Between> {};

constexpr long kClaims = 40;
constexpr int kRowsPerClaim = 6;

}  // namespace

TEST_P(TagUpkeepDeleteHere, DeletesFoundBySeekLeaveTheTagsAsTheRecordsSay) {
  TempDir dir;
  const std::string path = dir.file("LINES.DBF");
  {
    Context c4;
    code4accessMode(c4, 1);
    const FIELD4INFO fields[] = {{"CLAIM", 'N', 10, 0}, {"SEQ", 'N', 3, 0}, {nullptr, 0, 0, 0}};
    const TAG4INFO tags[] = {{"L_CLAIM", "CLAIM", ".NOT.DELETED()", 0, 0},
                             {"BY_SEQ", "STR(CLAIM,10)+STR(SEQ,3)", ".NOT.DELETED()", 0, 0},
                             {"ALL", "CLAIM", nullptr, 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    DATA4 d = d4create(c4, path.c_str(), fields, tags);
    ASSERT_NE(d, 0u);
    // Rows of a claim spread over the file, so that they share leaves with others.
    for (int r = 0; r < kRowsPerClaim; ++r)
      for (long n = 1; n <= kClaims; ++n) {
        d4appendStart(d, 0);
        d4blank(d);
        f4assignLong(d4field(d, "CLAIM"), n);
        f4assignLong(d4field(d, "SEQ"), r);
        ASSERT_EQ(d4append(d), 0);
      }
    d4close(d);
  }
  const Between between = GetParam();
  Context c4;
  code4accessMode(c4, 0);
  code4lockAttempts(c4, 3);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  DATA4 clone = d4openClone(d);
  ASSERT_NE(clone, 0u);
  Context otherC4;
  DATA4 other = d4open(otherC4, path.c_str());
  ASSERT_NE(other, 0u);
  d4tagSelect(d, d4tag(d, "L_CLAIM"));
  d4tagSelect(clone, d4tag(clone, "L_CLAIM"));
  d4tagSelect(other, d4tag(other, "L_CLAIM"));
  // A batch works under the file lock; a clone has locks of its own, so
  // with one at work every row is locked as it goes.
  const bool clones = between == Between::CloneDeletesSameKey || between == Between::CloneAppendsSameKey;
  if (!clones) {
    ASSERT_EQ(d4lockAll(d), 0);
  }
  for (long n = 2; n <= kClaims; n += 3) {
    const std::string key = std::to_string(n);
    for (int r = d4seek(d, key.c_str()); r == 0; r = d4seek(d, key.c_str())) {
      if (between == Between::SkipOnFirst && d4skip(d, 1) == 0 && f4long(d4field(d, "CLAIM")) != n)
        d4skip(d, -1);
      if (between == Between::CloneDeletesSameKey || between == Between::CloneAppendsSameKey) {
        // The clone works on the same key under the same file lock's owner context.
        if (between == Between::CloneDeletesSameKey && d4seek(clone, key.c_str()) == 0 && d4skip(clone, 1) == 0 &&
            f4long(d4field(clone, "CLAIM")) == n) {
          ASSERT_EQ(d4lock(clone, d4recNo(clone)), 0);
          d4delete(clone);
          ASSERT_GE(d4write(clone, d4recNo(clone)), 0);
        }
        if (between == Between::CloneAppendsSameKey && f4long(d4field(d, "SEQ")) == 0) {
          d4appendStart(clone, 0);
          d4blank(clone);
          f4assignLong(d4field(clone, "CLAIM"), n);
          f4assignLong(d4field(clone, "SEQ"), 99);
          ASSERT_EQ(d4append(clone), 0);
        }
        ASSERT_EQ(d4unlock(clone), 0);
        ASSERT_EQ(d4lock(d, d4recNo(d)), 0);
      }
      ASSERT_EQ(d4delete(d), 0);
      const long rec = d4recNo(d);
      ASSERT_GE(d4write(d, rec), 0);
      if (between == Between::TopAndBackAfterDelete) {
        ASSERT_EQ(d4top(d), 0);
        ASSERT_EQ(d4go(d, rec), 0);
      }
      // The last row of the claim in record order, deleted: its tag entry was
      // followed by the next claim's; a new row of the claim goes in before that.
      if (between == Between::AppendAfterLastDelete && f4long(d4field(d, "SEQ")) == kRowsPerClaim - 1) {
        ASSERT_EQ(d4appendStart(d, 0), 0);
        d4blank(d);
        f4assignLong(d4field(d, "CLAIM"), n);
        f4assignLong(d4field(d, "SEQ"), 99);
        ASSERT_EQ(d4append(d), 0);
      }
    }
    if (between == Between::OtherContextDeletes) {
      // Between two keys the lock is given up: this handle goes to the
      // second row of the next key, the other context deletes the first
      // (the entries after it in the leaf move up), then this one deletes
      // the row it stands on.
      ASSERT_EQ(d4unlock(d), 0);
      const std::string next = std::to_string(n + 1);
      ASSERT_EQ(d4seek(d, next.c_str()), 0);
      ASSERT_EQ(d4skip(d, 1), 0);
      ASSERT_EQ(d4seek(other, next.c_str()), 0);
      ASSERT_EQ(d4lock(other, d4recNo(other)), 0);
      d4delete(other);
      ASSERT_GE(d4write(other, d4recNo(other)), 0);
      ASSERT_EQ(d4unlock(other), 0);
      ASSERT_EQ(d4lock(d, d4recNo(d)), 0);
      d4delete(d);
      ASSERT_GE(d4write(d, d4recNo(d)), 0);
      ASSERT_EQ(d4lockAll(d), 0);
    }
    if (between == Between::OtherProcessSplitsLeaves) {
      // Between two keys another process appends rows whose entries come
      // before all others: leaves split at the front, and the leaves the
      // last removals took place in, unchanged themselves, sit at other
      // places in their parents. This handle reads every tag anew (its
      // pages of them cached again) before it deletes on.
      ASSERT_EQ(d4unlock(d), 0);
      const long kept = 0;
      ASSERT_TRUE(inChildProcess([&](CODE4 peer) {
        DATA4 p = d4open(peer, path.c_str());
        if (p == 0 || d4lockAll(p) != 0) return false;
        for (int r = 0; r < 60; ++r) {
          d4appendStart(p, 0);
          d4blank(p);
          f4assignLong(d4field(p, "CLAIM"), kept);
          f4assignLong(d4field(p, "SEQ"), 100 + r);
          if (d4append(p) != 0) return false;
        }
        return d4close(p) == 0;
      }));
      walkAll(d);
      d4tagSelect(d, d4tag(d, "L_CLAIM"));
      ASSERT_EQ(d4lockAll(d), 0);
    }
  }
  ASSERT_EQ(d4unlock(d), 0);
  d4close(other);
  d4close(clone);
  // Every key deleted is gone from the filtered tags; the others keep all their rows.
  d4tagSelect(d, d4tag(d, "L_CLAIM"));
  for (long n = 1; n <= kClaims; ++n) {
    const bool deleted = n % 3 == 2;
    EXPECT_EQ(d4seek(d, std::to_string(n).c_str()) == 0, !deleted) << n;
  }
  // Every row is found by a seek of its key in the tags that hold it (a
  // walk never reads the keys the branches bound their children by).
  const long count = d4recCount(d);
  for (long rec = 1; rec <= count; ++rec) {
    d4tagSelect(d, 0);
    ASSERT_EQ(d4go(d, rec), 0);
    const long claim = f4long(d4field(d, "CLAIM"));
    const bool live = !d4deleted(d);
    char bySeq[32];
    std::snprintf(bySeq, sizeof bySeq, "%10ld%3ld", claim, f4long(d4field(d, "SEQ")));
    for (const auto& [tag, key, holds] : {std::tuple<const char*, std::string, bool>{"BY_SEQ", bySeq, live},
                                          {"ALL", std::to_string(claim), true}}) {
      d4tagSelect(d, d4tag(d, tag));
      int rc = d4seek(d, key.c_str());
      while (rc == 0 && d4recNo(d) != rec) rc = d4seekNext(d, key.c_str());
      EXPECT_EQ(rc == 0, holds) << tag << " record " << rec;
    }
  }
  ASSERT_EQ(d4lockAll(d), 0);
  expectRebuildAgrees(d, "after the deletes");
  d4close(d);
}

INSTANTIATE_TEST_SUITE_P(, TagUpkeepDeleteHere,
                         ::testing::Values(Between::Nothing, Between::CloneDeletesSameKey,
                                           Between::CloneAppendsSameKey, Between::SkipOnFirst,
                                           Between::OtherContextDeletes, Between::TopAndBackAfterDelete,
                                           Between::AppendAfterLastDelete, Between::OtherProcessSplitsLeaves));
