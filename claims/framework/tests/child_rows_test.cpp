/*
 * Checks the appending and renumbering of a claim's child rows against tables that the fixture
 * creates and opens for each test. The fixture's handle plays the form, which owns a position and
 * locks. Rows are seeded through a second handle and mostly read back through another, so a test
 * sees what reached the table and not what the form's handle holds. Expected record numbers count
 * from 1 in the order of the appends.
 */
#include "claims/framework/child_rows.h"

#include <gtest/gtest.h>

#include "core/sharedtables/main_database_fixture.h"

namespace claims::framework {
namespace {

class ChildRows : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Institutional Claim Lines", "Institutional Claim Codes"});
    // Under CodeBase lock enforcement, changing a field of an unlocked record is an error, so a
    // write made without its lock shows up in these tests.
    engine.SetLockEnforce(true);
    lines.DataBaseName = core::kMainDataBaseName;
    lines.SetFileAlias("BCLINES");
    lines.Open();
  }
  void TearDown() override {
    lines.Close();
    MainDatabase::TearDown();
  }

  // Numbers by value, texts as given.
  void addRow(const char* alias, const core::testing::FieldValues& values) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : values) {
      if (t.FieldType(field) == 'N')
        t.ReplaceInteger(field, std::stoi(value));
      else
        t.ReplaceString(field, value);
    }
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }

  // The row as another workstation reads it.
  std::string stored(std::int32_t recNo, const char* field) {
    dbaccess::TCBTable other;
    other.DataBaseName = core::kMainDataBaseName;
    other.SetFileAlias("BCLINES");
    other.Open();
    other.Go(recNo);
    const std::string value = std::to_string(other.FieldAsInteger(field));
    other.Close();
    return value;
  }

  // Makes the callback that fills a new row. A failed first assignment stops the second, and the
  // false result refuses the row. The captures are copies, so the callback may outlive this call.
  static ChildRowKeys lineKeys(int claim, int line) {
    return [=](DATA4 d) {
      return f4assignLong(d4field(d, "CLAIM"), claim) == 0 && f4assignLong(d4field(d, "LINE"), line) == 0;
    };
  }

  dbaccess::TCBTable lines;
};

TEST_F(ChildRows, AppendLeavesTheFormsHandleItsPositionLocksAndAttempts) {
  addRow("BCLINES", {{"CLAIM", "7"}, {"LINE", "1"}});
  lines.Go(1);
  ASSERT_TRUE(lines.RecordLock());
  const CODE4 c4 = lines.EngineHandle();
  code4lockAttempts(c4, 3);
  int attemptsDuring = 0;
  const std::int32_t recNo = AppendClaimChildRow(lines, [&](DATA4 d) {
    // Passing -5 asks for the setting without changing it, so the value in force during the append
    // can be compared with the 3 set above.
    attemptsDuring = code4lockAttempts(c4, -5);
    return lineKeys(7, 2)(d);
  });
  EXPECT_EQ(recNo, 2);
  EXPECT_EQ(attemptsDuring, 15);
  EXPECT_EQ(code4lockAttempts(c4, -5), 3);
  EXPECT_EQ(lines.RecNo(), 1);
  EXPECT_EQ(d4lockTest(lines.DataHandle(), 1), 1);
  EXPECT_EQ(stored(2, "LINE"), "2");

  // A refused row appends nothing and still restores the attempts.
  EXPECT_EQ(AppendClaimChildRow(lines, [](DATA4) { return false; }), 0);
  EXPECT_EQ(code4lockAttempts(c4, -5), 3);
  EXPECT_EQ(d4recCountDo(lines.DataHandle()), 2);
  EXPECT_EQ(code4errorCode(c4, -5), 0);
}

TEST_F(ChildRows, ARowTheFormCannotLockBelongsToNoClaimSoARetryMakesOneLine) {
  // The third argument replaces the record lock with one that fails: the row is in the table by
  // then, but the form has no lock on it.
  const AppendedRow row =
      AppendAndLockClaimChildRow(lines, lineKeys(7, 1), [](DATA4, long) { return e4lock; });
  ASSERT_NE(row.recNo, 0);
  EXPECT_FALSE(row.ok());
  EXPECT_LT(row.lockResult, 0);
  EXPECT_EQ(stored(row.recNo, "CLAIM"), "0");
  EXPECT_EQ(stored(row.recNo, "LINE"), "0");

  // The same line again: one row of the claim holds it, locked by the form.
  const AppendedRow locked = AppendAndLockClaimChildRow(lines, lineKeys(7, 1));
  ASSERT_TRUE(locked.ok());
  EXPECT_EQ(lines.RecNo(), locked.recNo);
  EXPECT_EQ(d4lockTest(lines.DataHandle(), locked.recNo), 1);
  EXPECT_EQ(stored(locked.recNo, "CLAIM"), "7");
  EXPECT_EQ(stored(locked.recNo, "LINE"), "1");
  int rowsOfTheLine = 0;
  // Goes by record number because the leftover row is still among the records; a match adds 1 to
  // the count.
  for (std::int32_t r = 1; r <= d4recCountDo(lines.DataHandle()); ++r)
    rowsOfTheLine += stored(r, "CLAIM") == "7" && stored(r, "LINE") == "1";
  EXPECT_EQ(rowsOfTheLine, 1);
}

TEST_F(ChildRows, RenumberLowersOnlyTheClaimsLaterRows) {
  for (int line = 1; line <= 5; ++line) addRow("BCLINES", {{"CLAIM", "7"}, {"LINE", std::to_string(line)}});
  for (int line = 1; line <= 3; ++line) addRow("BCLINES", {{"CLAIM", "8"}, {"LINE", std::to_string(line)}});
  lines.SetTag("L_CLAIM");
  lines.Go(2);
  // Line numbers above 3 drop by one: records 4 and 5 go from 4 and 5 to 3 and 4. Record 3 keeps
  // its 3, and the number then occurs twice because no row was deleted first.
  ASSERT_TRUE(RenumberClaimRows(lines, "L_CLAIM", 7, "LINE", 3));
  EXPECT_EQ(lines.RecNo(), 2);  // the position is put back
  const char* expected[] = {"1", "2", "3", "3", "4", "1", "2", "3"};
  for (int rec = 1; rec <= 8; ++rec) EXPECT_EQ(stored(rec, "LINE"), expected[rec - 1]) << rec;

  // Character sequences keep their width; a test picks the rows.
  dbaccess::TCBTable codes;
  codes.DataBaseName = core::kMainDataBaseName;
  codes.SetFileAlias("BCCCODES");
  codes.Open();
  // The first letter becomes the type and row + 1 points past it: "C01" is stored as type C,
  // sequence 01.
  for (const char* row : {"C01", "C02", "C03", "O01", "O02", "O03"})
    addRow("BCCCODES", {{"CD_CLAIM", "7"}, {"CD_TYPE", std::string(1, row[0])}, {"CD_SEQ", row + 1}});
  // With type O admitted and 1 as the limit, 02 and 03 become 01 and 02; the C rows of the same
  // claim stay as they are.
  ASSERT_TRUE(RenumberClaimRows(codes, "CD_CLAIM", 7, "CD_SEQ", 1,
                                [](dbaccess::TCBTable& t) { return t.FieldAsString("CD_TYPE") == "O"; }));
  std::vector<std::string> seqs;
  for (int rec = 1; rec <= 6; ++rec) {
    codes.Go(rec);
    seqs.push_back(codes.FieldAsString("CD_TYPE") + codes.FieldAsString("CD_SEQ"));
  }
  EXPECT_EQ(seqs, (std::vector<std::string>{"C01", "C02", "C03", "O01", "O01", "O02"}));
  codes.Close();
}

}  // namespace
}  // namespace claims::framework
