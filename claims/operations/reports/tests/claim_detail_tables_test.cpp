/*
 * Runs ClaimDetailDatabaseTables against real DBF files in the directories of the archive fixture.
 * addRows writes the rows directly through the CodeBase calls and closes the file again; the class
 * under test then finds the tables by database name, or through a table the test has opened. The
 * cases check that rows of another database or another claim stay out of a result.
 */
#include "claims/operations/reports/claim_detail_tables.h"

#include <filesystem>

#include "claims/operations/archives/arcutil.h"
#include "claims/operations/archives/tests/archive_fixture.h"
#include "dbaccess/cb_table.h"

namespace claims::operations::reports {
namespace {

class ClaimDetailTablesTest : public archives::testing::ArchiveTest {
 protected:
  void addRows(const std::string& dir, const char* table, long claim,
               const std::vector<std::vector<std::pair<const char*, const char*>>>& rows) {
    DATA4 d = d4open(code(), (dir + table + ".DBF").c_str());
    ASSERT_NE(d, 0u);
    // With a null name CodeBase opens the index file named like the table. It has to be open
    // during the append so that the new rows enter the tags, among them the CY_CLAIM tag used for
    // the payments.
    ASSERT_NE(i4open(d, nullptr), 0u);
    for (const auto& row : rows) {
      ASSERT_EQ(d4appendStart(d, 0), 0);
      // Clears the record buffer, so that fields a row does not name stay blank and do not carry
      // over values from the row before.
      d4blank(d);
      // The claim number goes in by position, as the first field of the table.
      f4assignLong(d4fieldJ(d, 1), claim);
      for (const auto& [name, value] : row) f4assign(d4field(d, name), value);
      ASSERT_EQ(d4append(d), 0);
    }
    d4close(d);
  }
};

TEST_F(ClaimDetailTablesTest, LinesAreCountedInTheDatasetsOwnDatabase) {
  const std::string archive = data + "archub92/Old/";
  ASSERT_TRUE(archives::CreateClaimArchive(services(), true, archive, archives::TClaimArchiveDetails{1, 1, "1.0.0.0"}));
  // Each inner {} is one row with only its claim number set: claim 5 gets one line here and three
  // in the archive, so a count from the wrong database shows at once.
  addRows(data, "BCLINES", 5, {{}});
  addRows(archive, "BCLINES", 5, {{}, {}, {}});
  addRows(archive, "BCLINES", 6, {{}});
  dbaccess::TCBDataBase archiveDb("cdbArchive");
  archiveDb.SetCBEngine(&engine);
  archiveDb.SetDataPath(archive);
  struct Case {
    const char* database;
    long claim, lines;
  } cases[] = {{"cdbOrb", 5, 1}, {"cdbArchive", 5, 3}, {"cdbArchive", 6, 1}, {"cdbArchive", 4, 0}, {"cdbOrb", 6, 0}};
  for (const Case& k : cases) {
    ClaimDetailDatabaseTables tables(false, k.database, nullptr);
    tables.OpenLineTable();
    EXPECT_EQ(tables.LineCount(k.claim), k.lines) << k.database << " " << k.claim;
    tables.CloseLineTable();
  }
  // The tables are closed while the engine is still attached, and the engine is detached before
  // this local database object goes away.
  archiveDb.CloseAll();
  archiveDb.SetCBEngine(nullptr);
}

TEST_F(ClaimDetailTablesTest, PaymentSumsOfOneClaim) {
  addRows(data, "BCCPYMNT", 5,
          {{{"CY_PAYAMT", "60.00"}, {"CY_DEDUCT", "10.00"}, {"CY_COINS", "5.00"}, {"CY_CONTR", "1.00"},
            {"CY_NONCOV", "2.00"}, {"CY_DISALOW", "3.00"}},
           {{"CY_PAYAMT", "40.00"}, {"CY_CONTR", "4.00"}}});
  addRows(data, "BCCPYMNT", 6, {{{"CY_PAYAMT", "999.00"}}});
  addRows(data, "BSCPYMNT", 5,
          {{{"CY_LINE", "0"}, {"CY_PAYAMT", "500.00"}},
           {{"CY_LINE", "1"}, {"CY_PAYAMT", "30.00"}, {"CY_DISAMT", "7.00"}, {"CY_DISUNIT", "1.5"}},
           {{"CY_LINE", "2"}, {"CY_PAYAMT", "20.00"}, {"CY_DEDUCT", "2.00"}}});
  for (bool professional : {false, true}) {
    dbaccess::TCBTable work;
    work.DataBaseName = "cdbOrb";
    work.SetFileAlias(professional ? "BSCPYMNT" : "BCCPYMNT");
    work.Open();
    // Payments looks up the claim in the table it is handed, so the table is open and ordered by
    // claim number before the call. Opening and closing it stays with the test.
    work.SetTag("CY_CLAIM");
    ClaimDetailDatabaseTables tables(professional, "cdbOrb", &work);
    const ClaimPaymentSums s = tables.Payments(5);
    if (!professional) {
      EXPECT_DOUBLE_EQ(s.paid, 100.00);
      EXPECT_DOUBLE_EQ(s.deductible, 10.00);
      EXPECT_DOUBLE_EQ(s.coinsurance, 5.00);
      EXPECT_DOUBLE_EQ(s.contractual, 5.00);
      EXPECT_DOUBLE_EQ(s.nonCovered, 2.00);
      EXPECT_DOUBLE_EQ(s.disallowed, 3.00);
    } else {
      EXPECT_DOUBLE_EQ(s.paid, 50.00);  // the claim-level row is left out
      EXPECT_DOUBLE_EQ(s.deductible, 2.00);
      EXPECT_DOUBLE_EQ(s.disallowed, 7.00);
      EXPECT_DOUBLE_EQ(s.disallowedUnits, 1.5);
    }
    // Asked after claim 5 on the same table: a claim without rows gives zero sums and nothing left
    // from the earlier lookup.
    EXPECT_DOUBLE_EQ(tables.Payments(7).paid, 0);
    work.Close();
  }
}

}  // namespace
}  // namespace claims::operations::reports
