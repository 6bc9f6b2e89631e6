/*
 * Checks the table and dataset locks against a record that a second handle really holds. The
 * fixture's holder keeps the first of two claims locked, so the first record must be refused with
 * one message and the second must lock.
 */
#include "core/record_lock.h"

#include <gtest/gtest.h>

#include "dbaccess/cb_engine.h"
#include "dbaccess/datasets/cb_tableset.h"
#include "dbaccess/tests/fixture.h"

namespace core {
namespace {

// A record held by another handle is refused with the lock message, and the
// engine's lock attempts are back as they were afterwards.
class CoreDataLayerRecordLock : public dbaccess::testing::DbFixture {
 protected:
  void SetUp() override {
    DbFixture::SetUp();
    CreateTables({"Claims"});
    holder = MakeTable("CLAIMS");
    holder->Open();
    AddClaim(*holder, 1, "HELD");
    AddClaim(*holder, 2, "FREE");
    // Locks left from adding the rows are dropped first, so that only the first record is held
    // afterwards.
    holder->Unlock();
    holder->GoTop();
    ASSERT_TRUE(holder->RecordLock());
    // Differs from the engine's own 1, so the tests can see whether the old value came back.
    core().settings.CheckRecordLockAttempts = 2;
  }
  void TearDown() override {
    // The table has to go before the base fixture takes down what it was opened on.
    holder.reset();
    DbFixture::TearDown();
  }
  std::unique_ptr<dbaccess::TCBTable> holder;
};

TEST_F(CoreDataLayerRecordLock, TableLockRefusesAHeldRecordAndRestoresTheAttempts) {
  auto other = MakeTable("CLAIMS");
  other->Open();
  other->GoTop();
  EXPECT_FALSE(LockTableRecord(*other, "Claims"));
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0].rfind("Unable to lock the Claims table record. This record may be locked by another user. ", 0),
            0u);
  EXPECT_EQ(engine->LockAttempts(), 1);

  other->Skip(1);
  EXPECT_TRUE(LockTableRecord(*other, "Claims"));
}

TEST_F(CoreDataLayerRecordLock, DataSetLockEditsOrRefuses) {
  dbaccess::TCBTableSet set;
  set.SetDataBaseName("cdbTest");
  set.SetFileAlias("CLAIMS");
  set.Open();
  set.First();
  EXPECT_FALSE(LockDataSetRecord(set, "Claims"));
  EXPECT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(engine->LockAttempts(), 1);
  set.Next();
  EXPECT_TRUE(LockDataSetRecord(set, "Claims"));
  EXPECT_EQ(set.State(), dbaccess::TDataSetState::dsEdit);
  set.Cancel();
}

}  // namespace
}  // namespace core
