/*
 * Runs the shared slots against real table files and counts, through a replaced service hook, how
 * often closing a slot frees the parsed edit expressions. The slot tests share a fixture that
 * creates a file for each usable slot, while the open failure test uses the bare main database so
 * that opening must fail. The last test covers the program-wide lists: their start values, the
 * composed advice texts and the return to the start values on reset.
 */
#include "core/sharedtables/shared_tables.h"

#include <gtest/gtest.h>

#include "core/neighbour_services.h"
#include "core/settings.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"

namespace core {
namespace {

// Every slot's table in place: the dictionary's tables, and one-field
// stand-ins for the reference tables the dictionary does not hold yet.
class SharedTablesSlots : public testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Institutional Claims", "Professional Claims", "Professional Rosters", "Submitters",
                  "Institutional Plans of Care", "Institutional Medical Attachments",
                  "Institutional Eligibility Requests", "Professional Eligibility Requests"});
    for (const char* alias : {"PATIENT", "PAYER", "BCPROV", "BSPROV"}) {
      dbaccess::TCBTable t;
      t.DataBaseName = kMainDataBaseName;
      t.SetFileAlias(alias);
      t.AddFieldDef("ID", 'C', 10, 0);
      t.CreateFile();
      t.Close();
    }
    // Counts the frees instead of doing them, so a test can tell one free from two.
    neighbourServices().FreeParsedEditExpressions = [this] { ++freed; };
  }
  // Only for slots that have a table, because the pointer is used unchecked and is null for slot 6
  // and above 12. Asking also creates the object when the slot has none yet.
  bool isOpen(std::uint8_t index) { return SharedTable(index)->IsOpen(); }

  int freed = 0;
};

TEST_F(SharedTablesSlots, EachSlotOpensOnceAndClosesOnceFreeingEditExpressionsForClaimsAndRequests) {
  struct Case {
    std::uint8_t slot;
    const char* table;
    bool freesExpressions;
  };
  const Case cases[] = {
      {0, "BCCLAIM", true},   {1, "BSCLAIM", true},   {2, "PATIENT", false}, {3, "PAYER", false},
      {4, "BCPROV", false},   {5, "BSPROV", false},   {7, "BSROSTER", false}, {8, "SUBMIT", false},
      {9, "BCPOC", false},    {10, "BCMEDAT", false}, {11, "BCELGRQ", true},  {12, "BSELGRQ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    ASSERT_STREQ(SharedTableName(c.slot), c.table);
    EXPECT_EQ(SharedTable(c.slot)->FileAlias(), c.table);
    // Restarted for each slot, so the expected count is 0 or 1 and not a running sum.
    freed = 0;
    EXPECT_TRUE(OpenSharedTable(c.slot));
    EXPECT_FALSE(OpenSharedTable(c.slot));  // nested user: neither reopens nor closes
    EXPECT_TRUE(isOpen(c.slot));
    CloseSharedTable(c.slot);
    EXPECT_FALSE(isOpen(c.slot));
    EXPECT_EQ(freed, c.freesExpressions ? 1 : 0);
    CloseSharedTable(c.slot);  // already closed: nothing
    EXPECT_EQ(freed, c.freesExpressions ? 1 : 0);
  }
}

TEST_F(SharedTablesSlots, HighBitIsIgnoredAndUnusedOrOutOfRangeSlotsDoNothing) {
  // 131 without its high bit is 3, so both spellings must reach the same object and the same open
  // state.
  EXPECT_TRUE(OpenSharedTable(128 + 3));
  EXPECT_TRUE(isOpen(3));
  EXPECT_EQ(SharedTable(128 + 3), SharedTable(3));
  EXPECT_FALSE(OpenSharedTable(3));
  CloseSharedTable(128 + 3);
  EXPECT_FALSE(isOpen(3));

  // The flagged values reduce to 6, 13 and 127, so each is refused for the same reason as its
  // plain form.
  for (std::uint8_t index : {6, 128 + 6, 13, 127, 128 + 13, 255}) {
    SCOPED_TRACE(int(index));
    EXPECT_EQ(SharedTableName(index), nullptr);
    EXPECT_EQ(SharedTable(index), nullptr);
    EXPECT_FALSE(OpenSharedTable(index));
    CloseSharedTable(index);
  }
  EXPECT_EQ(freed, 0);
  // 139 reduces to 11, a slot that frees expressions, but only when a close really happens.
  CloseSharedTable(128 + 11);  // closed: no free either
  EXPECT_EQ(freed, 0);
  ASSERT_TRUE(OpenSharedTable(128 + 11));
  CloseSharedTable(128 + 11);
  EXPECT_EQ(freed, 1);
}

TEST_F(SharedTablesSlots, ScopedUseClosesOnlyWhatItOpened) {
  {
    const SharedTableUse outer(kSharedSubmit);
    EXPECT_TRUE(outer.Opened());
    {
      // Finds the table open, so the end of this inner scope must leave it open for the outer one.
      const SharedTableUse inner(kSharedSubmit);
      EXPECT_FALSE(inner.Opened());
    }
    EXPECT_TRUE(isOpen(kSharedSubmit));
  }
  EXPECT_FALSE(isOpen(kSharedSubmit));

  ASSERT_TRUE(OpenSharedTable(kSharedBCClaim));
  // Slot 0 is still open here, so freeing has to close it first, which accounts for the one
  // expression free.
  FreeSharedTables();
  EXPECT_EQ(freed, 1);
  EXPECT_FALSE(isOpen(kSharedBCClaim));  // a new object after the free
}

using SharedTablesMissing = testing::MainDatabase;

// No claim table exists in this fixture. The table object is created before Open throws, so the
// slot keeps a closed object and a second attempt tries the file again.
TEST_F(SharedTablesMissing, OpenFailureRaisesAndLeavesTheSlotClosed) {
  EXPECT_ANY_THROW(OpenSharedTable(kSharedBCClaim));
  EXPECT_FALSE(SharedTable(kSharedBCClaim)->IsOpen());
  EXPECT_ANY_THROW(OpenSharedTable(kSharedBCClaim));  // not taken as "already open"
}

TEST(SharedTablesGlobalLists, StartValuesAdviceTextsAndReset) {
  ResetGlobalLists();
  // The reference is taken once and read again after the later reset, so the reset has to work on
  // this same object.
  GlobalLists& lists = globalLists();
  EXPECT_EQ(lists.UB92ClaimListCaption, "Institutional Claim List");
  EXPECT_EQ(lists.P1500ClaimListCaption, "Professional Claim List");
  EXPECT_EQ(lists.SupportContactText, "");
  EXPECT_EQ(lists.DatabaseErrorAdviceText, "");
  EXPECT_FALSE(ClaimStatusRequestsQueued(lists));

  Settings s;
  s.ContactName = "Acme";
  s.ContactPhone = "555-0100";
  FillAdviceTexts(lists, s);
  EXPECT_EQ(lists.SupportContactText, "Contact Acme at 555-0100 for assistance.");
  EXPECT_EQ(lists.SupportPersistText,
            "If this problem persists after several attempts, contact Acme at 555-0100 for assistance.");
  EXPECT_EQ(lists.DatabaseConsistencyText, "This indicates possible database consistency problems.");
  EXPECT_EQ(lists.DatabaseErrorAdviceText, ComposeDatabaseErrorAdviceText(s));

  lists.P1500ClaimStatusRequestQueue.push_back("12345");
  EXPECT_TRUE(ClaimStatusRequestsQueued(lists));
  // Changes a caption that starts with text, so the reset must restore the start value and not
  // just empty the field.
  lists.UB92ClaimListCaption += " - Archive: OLD";
  common::TMandatedNPIControlInfo rule;
  rule.LOB = "MCR";
  lists.MasterUB92MandateNPIControlList.Add(rule);
  ResetGlobalLists();
  EXPECT_FALSE(ClaimStatusRequestsQueued(lists));
  EXPECT_EQ(lists.UB92ClaimListCaption, "Institutional Claim List");
  EXPECT_TRUE(lists.MasterUB92MandateNPIControlList.empty());
  EXPECT_EQ(lists.SupportContactText, "");
}

}  // namespace
}  // namespace core
