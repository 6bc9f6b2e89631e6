/*
 * Checks the empty table copy against a real engine and real files in the scratch installation.
 * One test builds a source with five field types and two tags, copies it, opens the copy and
 * compares the two; the other makes the copy fail and then succeed with the same engine. Each test
 * has its own engine handle, made after the folders and released before they are deleted.
 */
#include "core/table_copy.h"

#include "core/test_support.h"

namespace core {
namespace {

using test_support::Installation;
using test_support::writeFile;

class CoreTableCopy : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    engine = code4initP();
    ASSERT_NE(engine, 0u);
  }
  void TearDown() override {
    // The engine goes first, while the folders that hold its open tables still exist.
    code4initUndo(engine);
    Installation::TearDown();
  }
  CODE4 engine = 0;
};

TEST_F(CoreTableCopy, EmptyCopyHasTheFieldsAndTags) {
  const FIELD4INFO fields[] = {{"CLAIM", 'C', 10, 0}, {"AMOUNT", 'N', 12, 2}, {"DOS", 'D', 8, 0},
                               {"PAID", 'L', 1, 0},   {"NOTES", 'M', 10, 0},  {nullptr, 0, 0, 0}};
  const TAG4INFO tags[] = {{"CLAIM", "CLAIM", nullptr, r4unique, 0},
                           {"BY_DOS", "DTOS(DOS)+CLAIM", ".NOT. DELETED()", 0, 1},
                           {nullptr, nullptr, nullptr, 0, 0}};
  const DATA4 source = d4create(engine, (data + "SOURCE").c_str(), fields, tags);
  ASSERT_NE(source, 0u);
  // The source has a row, so a count of 0 in the copy shows that only the structure was taken.
  ASSERT_EQ(d4appendBlank(source), 0);
  // A left-over memo file at the target, since the NOTES field makes the copy need its own.
  writeFile(data + "copy.dbt", "stale memo file");

  ASSERT_TRUE(CreateEmptyTableCopy(engine, source, data + "copy.dbf"));
  const DATA4 copy = d4open(engine, (data + "COPY").c_str());
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(d4recCount(copy), 0);
  ASSERT_EQ(d4numFields(copy), 5);
  for (int j = 1; j <= 5; ++j) {
    const FIELD4 a = d4fieldJ(source, j), b = d4fieldJ(copy, j);
    EXPECT_STREQ(f4name(a), f4name(b));
    EXPECT_EQ(f4type(a), f4type(b));
    EXPECT_EQ(f4len(a), f4len(b));
    EXPECT_EQ(f4decimals(a), f4decimals(b));
  }
  const TAG4 byDos = d4tag(copy, "BY_DOS");
  ASSERT_NE(byDos, 0u);
  EXPECT_STREQ(t4exprCB(byDos), "DTOS(DOS)+CLAIM");
  EXPECT_STREQ(t4filterCB(byDos), ".NOT. DELETED()");
  EXPECT_EQ(t4descending(byDos), 1);
  EXPECT_NE(t4unique(d4tag(copy, "CLAIM")), 0);  // the file keeps "unique"; its mode is the engine's
  EXPECT_EQ(t4unique(byDos), 0);
  EXPECT_EQ(code4errorCode(engine, -5), 0);
}

TEST_F(CoreTableCopy, FailuresAreResults) {
  EXPECT_FALSE(CreateEmptyTableCopy(engine, 0, data + "X.DBF"));
  const FIELD4INFO fields[] = {{"A", 'C', 1, 0}, {nullptr, 0, 0, 0}};
  const DATA4 source = d4create(engine, (data + "PLAIN").c_str(), fields, nullptr);
  ASSERT_NE(source, 0u);
  EXPECT_FALSE(CreateEmptyTableCopy(engine, source, root + "/missing/X.DBF"));
  EXPECT_EQ(code4errorCode(engine, -5), 0);
  // The same engine and source work again after the failure.
  EXPECT_TRUE(CreateEmptyTableCopy(engine, source, data + "X.DBF"));
}

}  // namespace
}  // namespace core
