// Tags whose key is one numeric field, or whose filter is .NOT.DELETED()
// alone, are kept without the expression evaluator. Each is checked against
// a twin tag whose expression says the same in a form only the evaluator
// reads: both must order, seek and refuse duplicates alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

struct Twin {
  const char* direct;
  const char* evaluated;
};
// AMT N10.2 takes the shortcut; WIDE N20.4 is too wide for it, so both of
// its tags go through the evaluator and must still agree.
const Twin kTwins[] = {{"AMT", "AMT_EVAL"}, {"LIVE", "LIVE_EVAL"}, {"U_AMT", "U_AMT_EVAL"}, {"WIDE", "WIDE_EVAL"}};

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
