// Loading and numbering the line rows of a request over the real lines
// table.
#include "eligibility/document/request_lines.h"

#include <gtest/gtest.h>

#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_values.h"

namespace eligibility::document {
namespace {

// Runs the code on a real table through two engine sessions: lines is the form's side, and other
// is a second session that plays another workstation. A row locked by one is refused to the other,
// which is how the tests see that a lock is held.
class RequestLines : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Institutional Eligibility Request Lines"});
    other = code4initP();
    // With a single attempt a probe of a held row returns at once instead of retrying.
    code4lockAttempts(other, 1);
    lines.DataBaseName = core::kMainDataBaseName;
    lines.SetFileAlias("BCELGRQL");
  }
  void TearDown() override {
    if (lines.IsOpen()) lines.Close();
    code4initUndo(other);
    MainDatabase::TearDown();
  }
  // Works through a table object of its own and closes it, so the row is complete before the test
  // opens lines. Record numbers follow the order of the calls, starting at 1 in a new table.
  void addLine(long request, long line, const char* field = "EL_SVTYPE", const char* value = "30") {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCELGRQL");
    t.Open();
    t.AppendStart();
    t.ReplaceInteger("EL_REQNUM", static_cast<std::int32_t>(request));
    t.ReplaceInteger("EL_LINE", static_cast<std::int32_t>(line));
    if (t.FieldType(field) == 'N') t.ReplaceFloat(field, std::stod(value));
    else t.ReplaceString(field, value);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
  // EL_LINE of the live rows of request, read by another workstation, in table order.
  std::vector<int> storedLines(long request) {
    const DATA4 d = d4open(other, (data + "BCELGRQL").c_str());
    std::vector<int> out;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
      if (!d4deleted(d) && f4long(d4field(d, "EL_REQNUM")) == request)
        out.push_back(static_cast<int>(f4long(d4field(d, "EL_LINE"))));
    d4close(d);
    return out;
  }
  // A nonzero result means that the row could not be locked. When the probe does get the lock,
  // closing the table gives it back, and the error code is reset for the next use of the session.
  bool lockedElsewhere(long recNo) {
    const DATA4 d = d4open(other, (data + "BCELGRQL").c_str());
    const bool held = d4lock(d, recNo) != 0;
    d4close(d);
    code4errorCode(other, 0);
    return held;
  }

  dbaccess::TCBTable lines;
  CODE4 other = 0;
  std::vector<std::string> reports;
  DatabaseErrorReport report = [this](const std::string& m) { reports.push_back(m); };
};

TEST_F(RequestLines, LoadPutsEachRowInItsSlotLockedAndLeavesOtherRequestsAlone) {
  addLine(7, 1);
  addLine(8, 1);
  addLine(7, 5, "EL_PRSVID", "99213");
  addLine(7, 2, "EL_SPNDDN", "4.5");
  lines.Open();
  LineBuffer buffer;
  ASSERT_TRUE(LoadRequestLineRows(lines, 7, buffer, report));
  EXPECT_TRUE(reports.empty());
  ASSERT_EQ(buffer.size(), 8u);  // blocks of four
  EXPECT_EQ(buffer[0].get("EL_SVTYPE"), "30");
  EXPECT_EQ(buffer[1].get("EL_SPNDDN"), "4.50");
  EXPECT_EQ(buffer[4].get("EL_PRSVID"), "99213");
  EXPECT_EQ(buffer[2].recNo, 0);
  for (std::size_t i : {0u, 1u, 4u}) EXPECT_TRUE(lockedElsewhere(buffer[i].recNo)) << i;
  EXPECT_FALSE(lockedElsewhere(2));  // request 8's row
}

TEST_F(RequestLines, ALineNumberOutsideTheRangeStopsTheLoad) {
  for (long bad : {0L, 501L}) {
    SCOPED_TRACE(bad);
    reports.clear();
    // The table is closed, removed and made anew in each round; otherwise the row numbered 0 would
    // still be there when 501 is tried.
    lines.Close();
    std::filesystem::remove(data + "BCELGRQL.DBF");
    std::filesystem::remove(data + "BCELGRQL.MDX");
    CreateTables({"Institutional Eligibility Request Lines"});
    addLine(7, 1);
    addLine(7, bad);
    lines.Open();
    LineBuffer buffer;
    EXPECT_FALSE(LoadRequestLineRows(lines, 7, buffer, report));
    EXPECT_EQ(reports, std::vector<std::string>{InvalidLineNumberMessage(7, bad)});
  }
}

TEST_F(RequestLines, ARowLockedElsewhereStopsTheLoad) {
  addLine(7, 1);
  // The lock lasts while d is open, so d is closed only after the load has been refused.
  const DATA4 d = d4open(other, (data + "BCELGRQL").c_str());
  ASSERT_EQ(d4lock(d, 1), 0);
  lines.Open();
  LineBuffer buffer;
  EXPECT_FALSE(LoadRequestLineRows(lines, 7, buffer, report));
  ASSERT_EQ(reports.size(), 1u);
  // Only the fixed start is compared, since the code and text after it come from the engine.
  EXPECT_EQ(reports[0].rfind("Eligibility Request Lines lock failed (update) ... rc = ", 0), 0u) << reports[0];
  d4close(d);
}

TEST_F(RequestLines, SavedLinesOneTwoFiveBecomeOneTwoThreeAndInactiveRowsGo) {
  addLine(7, 1);
  addLine(7, 2, "EL_PRSVID", "99213");
  addLine(7, 5, "EL_ELDTQ", "472");
  addLine(7, 6, "EL_SPNDDN", "4");  // only a spend-down amount
  lines.Open();
  LineBuffer buffer;
  ASSERT_TRUE(LoadRequestLineRows(lines, 7, buffer, report));
  ASSERT_TRUE(NumberRequestLineRows(lines, buffer));
  // Writes the changes out before the other session reads the table.
  lines.Flush();
  EXPECT_EQ(storedLines(7), (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(buffer.size(), 3u);
  EXPECT_EQ(buffer[2].get("EL_ELDTQ"), "472");
}

}  // namespace
}  // namespace eligibility::document
