// Opening tables whose files were copied from elsewhere under other cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

// Each case builds a one-row table, closes it, renames its three files to the case's spelling and
// opens it again. The seek needs the index file and the memo read needs the memo file, so a case
// passes only when all three are found.
TEST(Open, FilesNamedInAnotherCaseAreFound) {
  const FIELD4INFO fields[] = {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}, {nullptr, 0, 0, 0}};
  const TAG4INFO tags[] = {{"BY_NAME", "NAME", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  struct Case {
    const char* dbf;
    const char* dbt;
    const char* mdx;
    const char* opened;  // the name d4open is given
  } cases[] = {
      {"T.DBF", "T.DBT", "T.MDX", "T"},     {"t.dbf", "t.dbt", "t.mdx", "T"},
      {"T.DBF", "t.dbt", "t.Mdx", "T.DBF"}, {"t.dbf", "T.DBT", "T.MDX", "t"},
      {"t.Dbf", "t.dbt", "T.MDX", "t.dbf"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.dbf) + " " + c.dbt + " " + c.mdx + " opened as " + c.opened;
    TempDir dir;
    {
      Context c4;
      DATA4 d = d4create(c4, dir.file("T").c_str(), fields, tags);
      ASSERT_NE(d, 0u);
      ASSERT_EQ(d4appendStart(d, 0), 0);
      ASSERT_EQ(d4blank(d), 0);
      f4assign(d4field(d, "NAME"), "ONE");
      f4memoAssign(d4field(d, "NOTE"), "the memo");
      ASSERT_EQ(d4append(d), 0);
      d4close(d);
    }
    // Creating under "T" leaves upper-case names on disk, which these renames start from, so the
    // table must be closed first. Spelling out std::pair once lets the list's element type be
    // deduced for the other two entries.
    for (auto [from, to] : {std::pair{"T.DBF", c.dbf}, {"T.DBT", c.dbt}, {"T.MDX", c.mdx}})
      ASSERT_EQ(std::rename(dir.file(from).c_str(), dir.file(to).c_str()), 0);
    Context c4;
    DATA4 d = d4open(c4, dir.file(c.opened).c_str());
    ASSERT_NE(d, 0u) << what;
    ASSERT_EQ(d4tagSelect(d, d4tag(d, "BY_NAME")), 0) << what;
    EXPECT_EQ(d4seek(d, "ONE"), 0) << what;
    EXPECT_STREQ(f4memoStr(d4field(d, "NOTE")), "the memo") << what;
    d4close(d);
  }
}

TEST(Open, AMissingMemoFileFailsTheOpen) {
  TempDir dir;
  {
    Context c4;
    DATA4 d = createSample(c4, dir.file("t"), true);
    ASSERT_NE(d, 0u);
    d4close(d);
  }
  // The table was created as "t", yet its memo file is T.DBT; a zero result proves the file was
  // there to remove.
  ASSERT_EQ(std::remove(dir.file("T.DBT").c_str()), 0);
  Context c4;
  EXPECT_EQ(d4open(c4, dir.file("T").c_str()), 0u);
  EXPECT_EQ(code4errorCode(c4, 0), e4memoFile);
}

TEST(Open, EveryOpenTableOfTheProcessIsListedWithItsFile) {
  auto list = [] {
    std::vector<std::string> paths;
    // The lambda captures nothing, so it can pass as a plain function pointer; the vector travels
    // through the user pointer instead.
    code4openTables([](const char* path, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(path); },
                    &paths);
    return paths;
  };
  // Counts are compared with this starting value, since the list covers the whole process.
  const int before = code4openTables(nullptr, nullptr);
  TempDir dir;
  Context one, two;
  DATA4 a = createSample(one, dir.file("A"), false);
  DATA4 b = createSample(two, dir.file("B"), true);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  DATA4 clone = d4openClone(a);
  ASSERT_NE(clone, 0u);
  // Handles are counted, not files: a, b and the clone make 3, and A.DBF is listed twice.
  EXPECT_EQ(code4openTables(nullptr, nullptr), before + 3);
  const std::vector<std::string> paths = list();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), dir.file("A.DBF")), 2);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), dir.file("B.DBF")), 1);
  d4close(clone);
  d4close(a);
  EXPECT_EQ(code4openTables(nullptr, nullptr), before + 1);
  // Closing the context also closes b, which has no d4close of its own.
  code4close(two);
  EXPECT_EQ(code4openTables(nullptr, nullptr), before);
}
