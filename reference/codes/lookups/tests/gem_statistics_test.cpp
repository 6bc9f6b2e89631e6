// The GEM usage statistic: one STATDATA row per claim kind and month.
#include "reference/codes/lookups/gem_statistics.h"

#include <gtest/gtest.h>

#include "core/core_state.h"
#include "platform/delphi/clock.h"
#include "reference/tests/reference_fixture.h"

namespace reference::codes {
namespace {

using platform::delphi::EncodeDate;

// Runs the statistic switched on and with the clock held at 20 February 2026, so that the dates
// written to a row can be compared exactly.
class GemStatistic : public reference::testing::ReferenceDatabase {
 protected:
  void SetUp() override {
    reference::testing::ReferenceDatabase::SetUp();
    CreateTables({"Usage Statistics"});
    core::settings().EnableAdvancedStatistics = true;
  }

  // The setting lives outside the fixture, so it is switched off again here to keep it from
  // reaching later tests.
  void TearDown() override {
    core::settings().EnableAdvancedStatistics = false;
    reference::testing::ReferenceDatabase::TearDown();
  }

  // The tag orders the rows by type, claim kind and first day of the month, which is the key the
  // tests seek: "GEMP20260201".
  void Open(dbaccess::TCBTable& t) {
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("STATDATA");
    t.Open();
    t.SetTag("BY_TYCLFRD");
  }

  std::int32_t Rows() {
    dbaccess::TCBTable t;
    Open(t);
    return t.RecCount();
  }

  platform::delphi::ScopedFixedClock clock{EncodeDate(2026, 2, 20)};
};

TEST_F(GemStatistic, SwitchedOffItWritesNothing) {
  core::settings().EnableAdvancedStatistics = false;
  EXPECT_TRUE(AddGEMUsageStatistic('I', 2, EncodeDate(2026, 2, 10)));
  EXPECT_EQ(Rows(), 0);
}

TEST_F(GemStatistic, CountsOfOneMonthAddUpInOneRowSpanningIt) {
  EXPECT_TRUE(AddGEMUsageStatistic('P', 2, EncodeDate(2026, 2, 3)));
  EXPECT_TRUE(AddGEMUsageStatistic('P', 3, EncodeDate(2026, 2, 28)));
  EXPECT_TRUE(AddGEMUsageStatistic('I', 1, EncodeDate(2026, 2, 28)));   // the other claim kind
  EXPECT_TRUE(AddGEMUsageStatistic('P', 7, EncodeDate(2026, 3, 1)));    // the next month
  EXPECT_EQ(Rows(), 3);
  dbaccess::TCBTable t;
  Open(t);
  ASSERT_TRUE(t.Seek("GEMP20260201"));
  EXPECT_EQ(t.FieldAsInteger("SD_COUNT1"), 5);
  EXPECT_EQ(t.FieldAsDate("SD_FRDATE"), EncodeDate(2026, 2, 1));
  EXPECT_EQ(t.FieldAsDate("SD_TODATE"), EncodeDate(2026, 2, 28));
  // The add and change dates come from the fixed clock, not from the date passed in.
  EXPECT_EQ(t.FieldAsDate("SD_ADDDATE"), EncodeDate(2026, 2, 20));
  EXPECT_EQ(t.FieldAsDate("SD_CHGDATE"), EncodeDate(2026, 2, 20));
  EXPECT_EQ(t.FieldAsString("SD_CLMTYP"), "P");
  ASSERT_TRUE(t.Seek("GEMI20260201"));
  EXPECT_EQ(t.FieldAsInteger("SD_COUNT1"), 1);
  // This row was written once and not added to since, so its change date is still empty.
  EXPECT_EQ(t.FieldAsDate("SD_CHGDATE"), 0);
}

TEST_F(GemStatistic, FalseUnlessTheRowIsWritten) {
  // A count the field cannot hold: the change fails and nothing is reported.
  AddTypedRow("STATDATA", {{"SD_TYPE", "GEM"}, {"SD_CLMTYP", "I"}, {"SD_FRDATE", "20260201"},
                           {"SD_COUNT1", "9999999999"}});
  EXPECT_FALSE(AddGEMUsageStatistic('I', 1, EncodeDate(2026, 2, 5)));
  {
    dbaccess::TCBTable t;
    Open(t);
    ASSERT_TRUE(t.Seek("GEMI20260201"));
    // The value is beyond a 32-bit integer, hence the read as a float. It must be the old count,
    // not a partly made change.
    EXPECT_DOUBLE_EQ(t.FieldAsFloat("SD_COUNT1"), 9999999999.0);
  }
  // Another workstation holds the file: no lock, no count.
  dbaccess::TCBEngine other{"cbeOtherWorkstation"};
  // A second engine and database on the same data path act as the other workstation, so the lock
  // is held by a different session.
  dbaccess::TCBDataBase otherDb{"cdbOtherWorkstation"};
  otherDb.SetCBEngine(&other);
  otherDb.SetDataPath(data);
  other.Start();
  {
    dbaccess::TCBTable held;
    held.DataBaseName = "cdbOtherWorkstation";
    held.SetFileAlias("STATDATA");
    held.Open();
    ASSERT_TRUE(held.FileLock());
    EXPECT_FALSE(AddGEMUsageStatistic('P', 1, EncodeDate(2026, 2, 5)));
    held.Unlock();
  }
  otherDb.CloseAll();
  otherDb.SetCBEngine(nullptr);
  // The refused count left no row behind; the same call succeeds once the lock is gone.
  EXPECT_EQ(Rows(), 1);
  EXPECT_TRUE(AddGEMUsageStatistic('P', 1, EncodeDate(2026, 2, 5)));
  EXPECT_EQ(Rows(), 2);
}

}  // namespace
}  // namespace reference::codes
