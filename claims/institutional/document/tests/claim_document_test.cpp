/*
 * Checks how claims and code rows are keyed, what the role tables hold, how physician IDs turn
 * into rows, and when the document's tables are published by handle. The key and handle tests run
 * against a real database through the document fixture; the role tests need no tables.
 */
#include "claims/institutional/document/claim_document.h"

#include <gtest/gtest.h>

#include "claims/institutional/document/tests/document_fixture.h"

namespace claims::institutional::document {
namespace {

using testing_support::DocumentTest;

class ClaimKeys : public DocumentTest {};

TEST_F(ClaimKeys, ClaimAndItsBackupCopyAreFoundByTheirKeys) {
  EXPECT_EQ(ClaimKeyText(123), "       123");
  EXPECT_EQ(ClaimKeyText(-123), "      -123");
  struct KeyCase {
    std::int32_t claim;
    const char* type;
    int seq;
    const char* key;
  };
  // The claim is right-aligned to ten characters, followed by the type's first letter or a blank,
  // then the sequence padded to two digits. -2147483648 has eleven characters and loses its last
  // digit, while 100 keeps all three digits and -4 becomes -04.
  for (const KeyCase& k : {KeyCase{123, "O", 3, "       123O03"}, KeyCase{-123, "VX", 12, "      -123V12"},
                           KeyCase{2147483647, "", 0, "2147483647 00"}, KeyCase{-2147483647 - 1, "C", 100,
                                                                                  "-214748364C100"},
                           KeyCase{7, "C", -4, "         7C-04"}})
    EXPECT_EQ(CodeRowKey(k.claim, k.type, k.seq), k.key) << k.claim << " " << k.type << " " << k.seq;
  addClaim(-123);
  addClaim(123);
  dbaccess::TCBTable h;
  h.DataBaseName = core::kMainDataBaseName;
  h.SetFileAlias("BCCLAIM");
  h.Open();
  h.SetTag("C_CLAIM");
  ASSERT_TRUE(h.Seek("123"));
  EXPECT_EQ(h.FieldAsInteger("CLAIM"), 123);
  EXPECT_FALSE(h.Seek("-123"));  // a copy is no claim of the list
  // Unlike C_CLAIM, this tag holds the negative copies too, and it is sought with the padded key
  // text.
  h.SetTag("CLM_ALL");
  ASSERT_TRUE(h.Seek(ClaimKeyText(123)));
  EXPECT_EQ(h.FieldAsInteger("CLAIM"), 123);
  ASSERT_TRUE(h.Seek(ClaimKeyText(-123)));
  EXPECT_EQ(h.FieldAsInteger("CLAIM"), -123);
  h.Close();
}

TEST(ClaimRoles, TablesHoldTheRolesWithTheirCodes) {
  ASSERT_EQ(NameRoles().size(), 7u);
  EXPECT_EQ(FindNameRole("ATTC"), nullptr);  // kept on the header
  EXPECT_EQ(FindNameRole("OPRL")->entityCode, "72");
  EXPECT_EQ(FindNameRole("RNDC")->entityCode, "82");
  EXPECT_EQ(FindNameRole("REFL")->level, RoleLevel::Line);
  ASSERT_EQ(RefIdRoles().size(), 10u);
  // ATTC has an ID role although it has no name role.
  EXPECT_EQ(FindRefIdRole("ATTC")->groupCode, 440);
  EXPECT_EQ(FindRefIdRole("REFC")->groupCode, 450);
  EXPECT_EQ(FindRefIdRoleByGroup(494)->code, "RNDL");
  EXPECT_EQ(FindRefIdRole("XXXX"), nullptr);
}

TEST(ClaimRoles, PhysicianIdsBecomeRowsInTheirOrder) {
  const PhysicianIds all{"1234567893", "A1", "0B", "12-345", "E", "207Q00000X"};
  // The second ID brings its own qualifier, 0B. Tax ID type E gives qualifier 24 and S gives 34;
  // the type itself never becomes a row.
  EXPECT_EQ(PhysicianIdRows(all, "ATTC"), (std::vector<RefIdValue>{
                                              {"1234567893", "XX"}, {"A1", "0B"}, {"12-345", "24"}, {"207Q00000X", "PXC"}}));
  // The taxonomy only for the attending physician; "S" tax IDs are social security numbers.
  PhysicianIds ssn = all;
  // An empty NPI leaves no blank row behind, so A1 comes first.
  ssn.npi.clear();
  ssn.taxIdType = "S";
  EXPECT_EQ(PhysicianIdRows(ssn, "OPRC"), (std::vector<RefIdValue>{{"A1", "0B"}, {"12-345", "34"}}));
  EXPECT_TRUE(PhysicianIdRows({}, "ATTC").empty());
}

}  // namespace
}  // namespace claims::institutional::document

#include "edits/document_handles.h"

namespace claims::institutional::document {
namespace {

TEST_F(ClaimKeys, OpenTablesArePublishedUntilClosed) {
  doc->tables.Open();
  EXPECT_EQ(edits::DocumentTableHandle("BCLINES"), doc->tables.lines.DataHandle());
  EXPECT_EQ(edits::DocumentTableHandle("BCRECID"), doc->tables.refIds.DataHandle());
  EXPECT_NE(edits::DocumentTableHandle("BCCCODES"), 0u);
  doc->tables.Close(true);  // kept open between claims: still published
  EXPECT_EQ(edits::DocumentTableHandle("BCCOB"), doc->tables.cob.DataHandle());
  // Closing for good must withdraw every handle, so a lookup by alias gives 0 instead of a handle
  // to a closed table.
  doc->tables.Close(false);
  for (const char* alias : {"BCCPAYER", "BCCCODES", "BCLINES", "BCLINESC", "BCCOB", "BCRECID", "BCRECNM"})
    EXPECT_EQ(edits::DocumentTableHandle(alias), 0u) << alias;
}

}  // namespace
}  // namespace claims::institutional::document
