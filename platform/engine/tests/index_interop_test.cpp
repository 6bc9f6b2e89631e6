// Index files the engine keeps must read in an independent dBASE reader:
// Perl's XBase walks every tag of our .MDX in the order our d4skip gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

std::vector<long> perlWalk(const TempDir& dir, const std::string& tag) {
  return perlTagWalk(dir.path(), dir.file("CLAIMS.DBF"), dir.file("CLAIMS.MDX"), tag);
}

TEST(EngineIndexInterop, PerlXBaseWalksEveryTagInOurOrder) {
  if (!havePerlXBaseIndex()) GTEST_SKIP() << "Perl XBase (libdbd-xbase-perl) not installed";
  TempDir dir;
  Context c4;
  DATA4 d = createClaims(c4, dir.file("claims"));
  ASSERT_NE(d, 0u);
  std::mt19937 rng(7);
  const char* names[] = {"Adams", "BAKER", "clark", "Davis", "evans"};
  for (int i = 0; i < 3000; ++i) {
    char key[16], born[16];
    std::snprintf(key, sizeof key, "%09u", static_cast<unsigned>(rng() % 1000000000));
    std::snprintf(born, sizeof born, "%04u%02u%02u", 1900 + static_cast<unsigned>(rng() % 120),
                  1 + static_cast<unsigned>(rng() % 12), 1 + static_cast<unsigned>(rng() % 28));
    appendClaim(d, key, names[rng() % 5], static_cast<double>(rng() % 200000) / 100.0 - 500.0,
                rng() % 10 ? born : "", rng() % 3 == 0);
  }
  // Changes after the build: keys move, rows enter and leave the filter.
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(d4go(d, 1 + static_cast<long>(rng() % 3000)), 0);
    f4assignDouble(d4field(d, "AMOUNT"), static_cast<double>(rng() % 100000) / 100.0);
    f4assign(d4field(d, "KEY"), std::to_string(rng() % 1000000).c_str());
  }
  ASSERT_EQ(d4flush(d), 0);
  std::map<std::string, std::vector<long>> ours;
  for (const char* tag : {"BY_KEY", "BY_NAME", "BY_AMT", "BY_BORN", "BIG", "DESC_KEY"})
    ours[tag] = walk(d, tag);
  ASSERT_EQ(d4close(d), 0);
  for (const auto& [tag, recs] : ours) {
    EXPECT_EQ(recs.size() > 100, true) << tag;
    EXPECT_EQ(perlWalk(dir, tag), recs) << tag;
  }
}

}  // namespace
