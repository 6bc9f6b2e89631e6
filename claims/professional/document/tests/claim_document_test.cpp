/*
 * Checks the claim's detail tables and the rules that number their rows. The ProfessionalTables
 * tests work on real tables that the fixture creates for each test and look at scoping, field
 * widths and published handles. The ProfessionalRowNumbers tests need no database: they run lists
 * of cases through the type lookups, NumberRow and TypeSlot. Owners and rows in those cases count
 * from 1, as in the stored keys.
 */
#include "claims/professional/document/claim_document.h"

#include <gtest/gtest.h>

#include <string>

#include "claims/professional/document/claim_tables.h"
#include "claims/professional/document/working_copy.h"
#include "core/sharedtables/main_database_fixture.h"
#include "edits/document_handles.h"

namespace claims::professional::document {
namespace {

// The base class sets up the database before the tables are created. Opening them is left to each
// test, so a test can look at the state before and after.
class ProfessionalTables : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Professional Claims", "Professional Claim Payers", "Professional Claim Lines",
                  "Professional Claim Line Extensions", "Professional Claim Line Attachments",
                  "Professional Claim Line CMN", "Professional Claim COB Adjustments",
                  "Professional Claim Line Adjudications", "Professional Claim Supplemental Information",
                  "Professional Claim Provider Names", "Professional Claim Provider IDs"});
  }
  void TearDown() override {
    // Closed for good before the base class takes the database down, so no handle outlives it.
    tables.Close(false);
    MainDatabase::TearDown();
  }
  ClaimTables tables;
};

// Each table gets one row for claims -5, 5 and 50, and a scope on 5 must show exactly one of them.
// The negative number stands for the backup copy, and 50 would show up if the key were compared by
// its leading digit alone.
TEST_F(ProfessionalTables, EveryDetailTableScopesOneClaimWithoutItsBackupCopy) {
  tables.Open();
  const auto all = tables.All();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Pairs tables and keys by index, so All() and kFormChildTables have to list the tables in the
    // same order.
    const ChildTableKey& key = kFormChildTables[i];
    dbaccess::TCBTable& t = *all[i];
    for (long claim : {-5L, 5L, 50L}) {
      t.AppendStart();
      t.ReplaceFloat(std::string(key.claimField), claim);
      ASSERT_TRUE(t.AppendEnd()) << key.table;
    }
    t.SetTag(std::string(key.claimTag));
    t.SetScope("5", "5");
    t.GoTop();
    // Ends the test here if the scope is empty, because the field read below needs a current row.
    ASSERT_FALSE(t.Eof()) << key.table;
    EXPECT_EQ(t.FieldAsInteger(std::string(key.claimField)), 5) << key.table;
    // The scope must end after the one row; a second row would belong to another claim.
    t.Skip(1);
    EXPECT_TRUE(t.Eof()) << key.table;
    t.ClearScope();
  }
}

// The widths are lower limits, so a wider field passes while a narrower one, which could not hold
// all that was typed, fails.
TEST_F(ProfessionalTables, FieldsAreAtLeastAsWideAsTheFormLetsTheUserType) {
  struct Case {
    const char* field;
    int width;
  };
  struct TableCase {
    // A pointer to member, so the case list can name the tables before they are opened.
    dbaccess::TCBTable ClaimTables::*table;
    std::initializer_list<Case> fields;
  };
  const TableCase cases[] = {
      {&ClaimTables::lineExt, {{"LA_PROCDSC", 80}, {"LA_NDCODE", 48}, {"LA_SCRPTNO", 50}, {"LA_LOCAL7", 40}}},
      {&ClaimTables::attach, {{"A_CHIRDSC", 160}, {"A_AMBDOLOC", 60}, {"A_ANSICVT", 1}, {"A_DEN_FLG2", 1}}},
      {&ClaimTables::cmn, {{"D_CMNTYPE", 6}, {"D_RAL60N01", 60}, {"D_OOXIENTY", 33}, {"D_CMN_FLG1", 1}}},
      {&ClaimTables::cob, {{"CO_TYPE", 2}, {"CO_RSNCD", 5}, {"CO_AMTCD", 3}}},
      {&ClaimTables::lineCob, {{"LC_PROC", 48}, {"LC_PROCDES", 80}, {"LC_LNREF", 6}}},
      {&ClaimTables::recurring, {{"RE_TYPE", 3}, {"RE_NRTVA", 80}, {"RE_NTTYP", 3}, {"RE_TSTNM", 2}}},
      {&ClaimTables::names, {{"NM_TYPE", 4}, {"NM_LNAME", 60}, {"NM_QUAL", 2}, {"NM_ENTCD", 1}}},
      {&ClaimTables::refIds, {{"ID_TYPE", 4}, {"ID_ID", 50}, {"ID_IDTP", 3}, {"ID_PAYID", 30}}},
  };
  tables.Open();
  for (const TableCase& tc : cases)
    for (const Case& c : tc.fields) EXPECT_GE((tables.*tc.table).FieldLength(c.field), c.width) << c.field;
}

// Follows the handles through both ways of closing: Close(true) leaves them published,
// Close(false) withdraws them, after which each alias gives 0. The aliases are matched to All() by
// index, so their order counts too.
TEST_F(ProfessionalTables, OpenTablesArePublishedUntilClosed) {
  tables.Open();
  const auto all = tables.All();
  for (std::size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(edits::DocumentTableHandle(edits::kClaim1500DetailAliases[i]), all[i]->DataHandle())
        << edits::kClaim1500DetailAliases[i];
  tables.Close(true);  // kept open between claims: still published
  EXPECT_EQ(edits::DocumentTableHandle("BSATTCHD"), tables.cmn.DataHandle());
  tables.Close(false);
  for (std::string_view alias : edits::kClaim1500DetailAliases) EXPECT_EQ(edits::DocumentTableHandle(alias), 0u) << alias;
}

// Tries types at their highest row and just past it: CL takes row 594 and refuses 595, and PWC
// takes 10 and refuses 11. Owners are limited as well, as with payer 4 for MSCP, and a line type
// with owner 0 gets no number.
TEST(ProfessionalRowNumbers, RowsAreNumberedByTheirTypesOwner) {
  struct Case {
    std::string_view table, type;
    long owner, svd, row;
    std::optional<RowSeqs> seqs;
  };
  const Case cases[] = {
      {kCobTable, "CP", 0, 0, 30, RowSeqs{0, 0, 30}},
      {kCobTable, "CS", 0, 0, 31, std::nullopt},
      {kCobTable, "MP", 0, 0, 50, RowSeqs{0, 0, 50}},
      {kCobTable, "MS", 0, 0, 51, std::nullopt},
      {kCobTable, "CL", 7, 25, 594, RowSeqs{7, 25, 594}},
      {kCobTable, "CL", 7, 25, 595, std::nullopt},
      {kCobTable, "CL", 7, 26, 1, std::nullopt},
      {kCobTable, "CL", 2501, 1, 1, std::nullopt},
      {kRecurringTable, "PWC", 0, 0, 10, RowSeqs{0, 0, 10}},
      {kRecurringTable, "PWC", 0, 0, 11, std::nullopt},
      {kRecurringTable, "PWL", 4, 0, 15, RowSeqs{0, 4, 15}},
      {kRecurringTable, "NKL", 4, 0, 21, std::nullopt},
      {kRecurringTable, "TSC", 0, 0, 35, RowSeqs{0, 0, 35}},
      {kRecurringTable, "TSC", 0, 0, 0, std::nullopt},
      {kNameTable, "REFC", 0, 0, 1, RowSeqs{0, 0, 0}},
      {kNameTable, "ORDL", 9, 0, 1, RowSeqs{0, 9, 0}},
      {kNameTable, "ORDL", 0, 0, 1, std::nullopt},
      {kRefIdTable, "REFC", 0, 0, 7, RowSeqs{0, 0, 7}},
      {kRefIdTable, "FACC", 0, 0, 8, std::nullopt},
      {kRefIdTable, "RNDL", 3, 0, 21, RowSeqs{0, 3, 21}},
      {kRefIdTable, "MSCL", 3, 0, 16, std::nullopt},
      {kRefIdTable, "MSCP", 3, 0, 15, RowSeqs{0, 3, 15}},
      {kRefIdTable, "MSCP", 4, 0, 1, std::nullopt},
      {kRefIdTable, "OPRL", 1, 0, 1, std::nullopt},  // an institutional type
  };
  for (const Case& c : cases) {
    const RowType* type = FindRowType(c.table, c.type);
    // A type missing from the table counts as refused too, so an unknown code and a row out of
    // range give the same result.
    const std::optional<RowSeqs> got = type ? NumberRow(*type, c.owner, c.svd, c.row) : std::nullopt;
    EXPECT_EQ(got, c.seqs) << c.table << " " << c.type << " " << c.row;
  }
  EXPECT_EQ(FindRefIdType("ASTL")->maxRow, kLineRefIdRows);
  EXPECT_EQ(FindRowType(kNameTable, "FACC"), nullptr);  // facilities have no name row
}

// A type's slot is its place among the types of its table and level.
TEST(ProfessionalRowNumbers, EachTypeHasItsSlotAmongItsLevel) {
  // Slots are counted per level, so a claim type and a line type of one table can share a number:
  // NKC and NKL are both 1. MSCP has slot 0 because payer types are counted apart from line types.
  struct Case {
    std::string_view table, type;
    int slot;
  };
  const Case cases[] = {
      {kCobTable, "CP", 0},      {kCobTable, "MS", 3},      {kCobTable, "CL", 0},      {kRecurringTable, "PWC", 0},
      {kRecurringTable, "NKC", 1}, {kRecurringTable, "TSC", 2}, {kRecurringTable, "NKL", 1}, {kNameTable, "REFC", 0},
      {kNameTable, "ASTC", 3},   {kNameTable, "PSSL", 0},   {kNameTable, "ASTL", 5},   {kRefIdTable, "FACC", 2},
      {kRefIdTable, "RNDL", 0},  {kRefIdTable, "ASTL", 7},  {kRefIdTable, "MSCL", 8},  {kRefIdTable, "MSCP", 0},
  };
  for (const Case& c : cases) {
    const RowType* type = FindRowType(c.table, c.type);
    ASSERT_NE(type, nullptr) << c.table << " " << c.type;
    EXPECT_EQ(TypeSlot(*type), c.slot) << c.table << " " << c.type;
  }
  // The slot comes from where the entry lies in its table, not from its code. An equal copy
  // therefore gives -1, and callers must pass the entry that the lookup returned.
  const RowType copy = *FindRefIdType("REFC");  // not one of the table's own
  EXPECT_EQ(TypeSlot(copy), -1);
}

// These codes are written into the keys of each new name row, so a change here would alter what is
// stored in NM_QUAL and NM_ENTCD.
TEST(ProfessionalRowNumbers, NameTypesCarryTheirEntityCodes) {
  struct Case {
    std::string_view code, qual, entcd;
    RowOwner owner;
  };
  const Case cases[] = {
      {"REFC", "DN", "1", RowOwner::Claim}, {"RF2C", "P3", "1", RowOwner::Claim},
      {"SUPC", "DQ", "1", RowOwner::Claim}, {"ASTC", "DD", "1", RowOwner::Claim},
      {"PSSL", "QB", "2", RowOwner::Line},  {"SUPL", "DQ", "1", RowOwner::Line},
      {"ORDL", "DK", "1", RowOwner::Line},  {"REFL", "DN", "1", RowOwner::Line},
      {"RF2L", "P3", "1", RowOwner::Line},  {"ASTL", "DD", "1", RowOwner::Line},
  };
  for (const Case& c : cases) {
    const NameType* t = FindNameType(c.code);
    ASSERT_NE(t, nullptr) << c.code;
    EXPECT_EQ(t->entityCode, c.qual) << c.code;
    EXPECT_EQ(t->entityType, c.entcd) << c.code;
    EXPECT_EQ(t->owner, c.owner) << c.code;
    // Every name type has its row type of the same level.
    EXPECT_EQ(FindRowType(kNameTable, c.code)->owner, c.owner) << c.code;
  }
  // RNDL has ID rows but no name row.
  EXPECT_EQ(FindNameType("RNDL"), nullptr);
}

}  // namespace
}  // namespace claims::professional::document
