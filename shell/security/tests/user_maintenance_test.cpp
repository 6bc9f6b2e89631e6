/*
 * Checks user maintenance: the form's field checks, the permission list at levels 1 and 2, the
 * adding, updating and deleting of SEC rows, and the saving of the security level. The first two
 * need no database. The row tests share one open table whose current row matters: SeekSecUser
 * places it, and ReadSecRow, UpdateSecUser and DeleteSecUser then act on it. Where a test must
 * prove that a written row is usable, it closes that table, signs on through CheckSignOn and opens
 * the table again for TearDown.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/legacy_text.h"
#include "common/rwt_ini_file.h"
#include "platform/delphi/clock.h"
#include "shell/security/password_hash.h"
#include "shell/security/sec_table.h"
#include "shell/security/sign_on.h"
#include "shell/security/sign_on_check.h"
#include "shell/security/tests/security_fixture.h"
#include "shell/security/user_maintenance_logic.h"

namespace shell {
namespace {

using testing::SecurityFixture;

// The first failing field is the one reported: the first case has all three wrong and names the
// user ID. An address may be empty or end in blanks, but a blank inside it or a missing @ is
// refused.
TEST(ShellSecurityUserForm, OkChecksInTheirOrder) {
  struct Case {
    const char *id, *name, *email;
    UserFormField field;
  } cases[] = {
      {"", "", "bad", UserFormField::UserID},
      {"ANN", " ", "bad", UserFormField::Name},
      {"ANN", "ANN SMITH", "ann smith@x.org", UserFormField::Email},
      {"ANN", "ANN SMITH", "ann.example.org", UserFormField::Email},
      {"ANN", "ANN SMITH", "ann@example.org   ", UserFormField::None},
      {"ANN", "ANN SMITH", "", UserFormField::None},
  };
  for (const auto& k : cases) EXPECT_EQ(CheckUserForm(k.id, k.name, k.email).field, k.field) << k.email;
  EXPECT_STREQ(CheckUserForm("", "", "").message, "You must specify a unique User ID Code.");
  EXPECT_STREQ(CheckUserForm("A", "", "").message, "You must specify a User Name.");
  EXPECT_STREQ(CheckUserForm("A", "B", "x").message, "Invalid E-Mail Address format.");
}

TEST(ShellSecurityUserForm, PermissionListAtEachLevel) {
  // The offer bits add up to 31. The level 1 list below omits 4, which makes 27 and withholds
  // right 7.
  const std::uint8_t allOffered = 1 | 2 | 4 | 8 | 16;
  RightSet stored{};
  stored[0] = stored[27] = true;
  // Level 1: the stored values, toggles, Check All over offered rows only.
  PermissionListState one('1', 1 | 2 | 8 | 16);  // institutional archiving off
  one.Load(stored);
  EXPECT_TRUE(one.CheckAllEnabled());
  // Row 0 is a header, so row 1 shows right 0, row 2 right 1 and row 8 right 7.
  EXPECT_TRUE(one.rows()[1].checked);
  EXPECT_FALSE(one.Toggle(0));  // a header
  EXPECT_FALSE(one.Toggle(8));  // right 7, not offered
  EXPECT_TRUE(one.Greyed(8));
  EXPECT_TRUE(one.Toggle(2));   // right 1 on
  EXPECT_TRUE(one.Toggle(1));   // right 0 off
  RightSet r = one.Result();
  EXPECT_FALSE(r[0]);
  EXPECT_TRUE(r[1]);
  EXPECT_TRUE(r[27]);
  one.SetAll(true);
  r = one.Result();
  // Check All passes over a row that is not offered, so right 7 stays off.
  EXPECT_FALSE(r[7]);
  EXPECT_TRUE(r[15] && r[25] && r[26] && r[28]);
  one.SetAll(false);
  EXPECT_EQ(one.Result(), RightSet{});

  // Level 2: every offered row checked and grey; the stored bits come back unchanged.
  PermissionListState two('2', allOffered);
  two.Load(stored);
  for (const auto& row : two.rows())
    if (!row.header) {
      EXPECT_TRUE(row.checked) << row.text;
    }
  for (int i = 0; i < kPermissionRowCount; ++i) EXPECT_TRUE(two.Greyed(i));
  EXPECT_FALSE(two.Toggle(1));
  // The rows show everything checked, but Result returns what was loaded, not what is shown.
  // Saving a user at level 2 therefore cannot overwrite the rights that level 1 relies on.
  two.SetAll(false);
  EXPECT_FALSE(two.CheckAllEnabled());
  EXPECT_EQ(two.Result(), stored);
}

class ShellSecurityUsers : public SecurityFixture {
 protected:
  void SetUp() override {
    SecurityFixture::SetUp();
    CreateSec();
    c->SessionUserID = "ADMINX";
    // Opened only after CreateSec has built the file, and held open for the whole test.
    table = SecTable();
    table->Open();
  }
  void TearDown() override {
    // The table goes before the base class destroys the database and engine it works through.
    table->Close();
    table.reset();
    SecurityFixture::TearDown();
  }
  // Rights 0 and 16 are the pair that a row stores as flags value 129.
  SecUserValues values(const std::string& id, const std::string& pw) {
    SecUserValues v;
    v.userID = id;
    v.password = pw;
    v.name = id + " NAME";
    v.email = id + "@example.org";
    v.rights[0] = v.rights[16] = true;
    return v;
  }
  std::unique_ptr<dbaccess::TCBTable> table;
  // Fixes today's date, so the added and changed stamps can be compared exactly.
  platform::delphi::ScopedFixedClock clock{platform::delphi::EncodeDate(2026, 3, 4)};
};

TEST_F(ShellSecurityUsers, AddedUsersSignOnAndDuplicatesAreRefused) {
  for (bool encrypt : {true, false}) {
    c->settings.EnableSecurityEncryption = encrypt;
    const std::string id = encrypt ? "ANN" : "BEN";
    ASSERT_EQ(AddSecUser(*c, *table, values(id, "PW")), SecWriteResult::Written);
    ASSERT_TRUE(SeekSecUser(*table, id));
    const SecRow row = ReadSecRow(*table);
    EXPECT_EQ(row.userID, id);
    EXPECT_EQ(row.secFlag, encrypt ? "Y" : "");
    EXPECT_EQ(table->FieldAsString("SEC_USER"), encrypt ? common::LegacyShiftAndReverseSeekKey(id) : id);
    EXPECT_TRUE(VerifyPasswordHash(row.storedPassword, "PW"));
    // Right 0 gives 1 and right 16 gives 128, together 129.
    EXPECT_EQ(row.flags0, 129);
    EXPECT_EQ(row.changedBy, "ADMINX");
    EXPECT_EQ(row.added, platform::delphi::EncodeDate(2026, 3, 4));
    EXPECT_EQ(row.changed, 0);
  }
  // The ID exists in one stored form or the other: refused in both settings.
  for (bool encrypt : {true, false}) {
    // ANN is stored scrambled and BEN plain, so under either setting one of them is in the other
    // form. An add that looked only for the current form would let a second row through.
    c->settings.EnableSecurityEncryption = encrypt;
    EXPECT_EQ(AddSecUser(*c, *table, values("ANN", "X")), SecWriteResult::Duplicate);
    EXPECT_EQ(AddSecUser(*c, *table, values("BEN", "X")), SecWriteResult::Duplicate);
  }
  EXPECT_EQ(table->RecCount(), 2);
  // CheckSignOn is given just the database name and reaches the table on its own, so the shared
  // one is closed meanwhile.
  table->Close();
  for (const char* id : {"ANN", "BEN"}) {
    ClearSignOn(*c);
    EXPECT_TRUE(CheckSignOn(*c, false, id, "PW", dbName).signedOn) << id;
    EXPECT_EQ(c->SessionUserEmail, std::string(id) + "@example.org");
    EXPECT_TRUE(c->SessionRights[0] && c->SessionRights[16] && !c->SessionRights[1]);
  }
  table->Open();
}

TEST_F(ShellSecurityUsers, UpdateWithoutPasswordKeepsItAndMovesTheIdForm) {
  c->settings.EnableSecurityEncryption = false;
  ASSERT_EQ(AddSecUser(*c, *table, values("ANN", "PW")), SecWriteResult::Written);
  ASSERT_TRUE(SeekSecUser(*table, "ANN"));
  const std::string hash = ReadSecRow(*table).storedPassword;
  c->settings.EnableSecurityEncryption = true;
  // An empty password means keep the stored one, and the hash must come back identical. With
  // encryption now on, the same update rewrites the plain ID in scrambled form and sets the flag
  // to Y.
  SecUserValues v = values("ANN", "");
  v.name = "ANN JONES";
  c->SessionUserID = "CLERK";
  ASSERT_EQ(UpdateSecUser(*c, *table, v), SecWriteResult::Written);
  ASSERT_TRUE(SeekSecUser(*table, "ANN"));
  SecRow row = ReadSecRow(*table);
  EXPECT_EQ(row.storedPassword, hash);
  EXPECT_EQ(row.name, "ANN JONES");
  EXPECT_EQ(row.secFlag, "Y");
  EXPECT_EQ(row.changedBy, "CLERK");
  EXPECT_EQ(row.changed, platform::delphi::EncodeDate(2026, 3, 4));
  // One row shows that the change of form rewrote the row in place and did not append a second.
  EXPECT_EQ(table->RecCount(), 1);
  // A new password replaces it.
  v.password = "NEWPW";
  ASSERT_EQ(UpdateSecUser(*c, *table, v), SecWriteResult::Written);
  // This seek also chooses the row for the delete below, which takes no ID.
  ASSERT_TRUE(SeekSecUser(*table, "ANN"));
  EXPECT_TRUE(VerifyPasswordHash(ReadSecRow(*table).storedPassword, "NEWPW"));
  // Delete.
  EXPECT_EQ(DeleteSecUser(*table), SecWriteResult::Written);
  EXPECT_FALSE(SeekSecUser(*table, "ANN"));
}

TEST_F(ShellSecurityUsers, UpdateAfterAnAppendWritesTheSoughtRow) {
  ASSERT_EQ(AddSecUser(*c, *table, values("ANN", "PW")), SecWriteResult::Written);
  ASSERT_EQ(AddSecUser(*c, *table, values("BOB", "PW")), SecWriteResult::Written);
  // The last append was BOB's, so the update must follow this seek and not the appended row. BOB's
  // name is read back first to show that his row was left alone.
  ASSERT_TRUE(SeekSecUser(*table, "ANN"));
  EXPECT_EQ(ReadSecRow(*table).userID, "ANN");
  SecUserValues v = values("ANN", "");
  v.name = "ANN CHANGED";
  ASSERT_EQ(UpdateSecUser(*c, *table, v), SecWriteResult::Written);
  ASSERT_TRUE(SeekSecUser(*table, "BOB"));
  EXPECT_EQ(ReadSecRow(*table).name, "BOB NAME");
  ASSERT_TRUE(SeekSecUser(*table, "ANN"));
  EXPECT_EQ(ReadSecRow(*table).name, "ANN CHANGED");
}

// The flag governs how an old-form password is read as well as the ID. Changing the flag alone
// would leave OLDPW unreadable, so the update must bring the password along. Width 10 covers the
// field with no room for a hash, and the last case keeps the same form throughout.
TEST_F(ShellSecurityUsers, OldFormPasswordSurvivesAChangeOfTheIdForm) {
  struct Case {
    int passWidth;
    bool encryptBefore, encryptAfter;
  } cases[] = {{80, false, true}, {80, true, false}, {10, false, true}, {10, true, false}, {80, true, true}};
  for (const auto& k : cases) {
    table->Close();
    for (const char* ext : {".DBF", ".MDX"}) std::filesystem::remove(data + "ISEC" + ext);
    CreateSec(k.passWidth);
    if (k.encryptBefore) {
      AddRow(common::LegacyShiftAndReverseSeekKey("ANN"), common::LegacyShiftAndReverseSeekKey("OLDPW"), "Y", 1, 0);
    } else {
      AddRow("ANN", "OLDPW", "", 1, 0);
    }
    table->Open();
    c->settings.EnableSecurityEncryption = k.encryptAfter;
    ASSERT_TRUE(SeekSecUser(*table, "ANN"));
    SecUserValues v = values("ANN", "");
    ASSERT_EQ(UpdateSecUser(*c, *table, v), SecWriteResult::Written);
    table->Close();
    EXPECT_TRUE(CheckSignOn(*c, false, "ANN", "OLDPW", dbName).signedOn) << k.passWidth << k.encryptAfter;
    EXPECT_FALSE(CheckSignOn(*c, false, "ANN", "OTHER", dbName).signedOn);
    table->Open();
  }
}

TEST_F(ShellSecurityUsers, LockedRowIsNotChanged) {
  ASSERT_EQ(AddSecUser(*c, *table, values("ANN", "PW")), SecWriteResult::Written);
  // A second table object holds the lock, so the shared one meets it as another user would.
  auto other = SecTable();
  other->Open();
  ASSERT_TRUE(SeekSecUser(*other, "ANN"));
  ASSERT_TRUE(other->RecordLock());
  ASSERT_TRUE(SeekSecUser(*table, "ANN"));
  SecUserValues v = values("ANN", "");
  v.name = "CHANGED";
  EXPECT_EQ(UpdateSecUser(*c, *table, v), SecWriteResult::NotLocked);
  EXPECT_EQ(DeleteSecUser(*table), SecWriteResult::NotLocked);
  EXPECT_FALSE(ui.calls().empty());  // the lock routine said so
  other->Unlock();
  other->Close();
  ASSERT_TRUE(SeekSecUser(*table, "ANN"));
  EXPECT_EQ(ReadSecRow(*table).name, "ANN NAME");
}

// A sign-on tolerates a narrow field by keeping the old form, but storing a new password there is
// refused. The error names the field, and the count of 0 shows that no partial row is left behind.
TEST_F(ShellSecurityUsers, NarrowPasswordFieldRefusesToStoreAPassword) {
  table->Close();
  for (const char* ext : {".DBF", ".MDX"}) std::filesystem::remove(data + "ISEC" + ext);
  CreateSec(10);
  table->Open();
  std::string error;
  EXPECT_EQ(AddSecUser(*c, *table, values("ANN", "PW"), &error), SecWriteResult::Failed);
  EXPECT_NE(error.find("SEC_PASS"), std::string::npos);
  EXPECT_EQ(table->RecCount(), 0);
}

// The item is the level less one: level 1 is item 0 and item 2 saves "3". Level "7" matches no
// item and gives -1.
TEST_F(ShellSecurityUsers, SecurityLevelSaveAndFallback) {
  writeSite("[General]\nSecurityLevel=1\n");
  c->settings.SecurityLevel = "1";
  EXPECT_EQ(SecurityLevelItem(c->settings), 0);
  ASSERT_TRUE(SaveSecurityLevel(*c, 2));
  EXPECT_EQ(c->settings.SecurityLevel, "3");
  EXPECT_EQ(SecurityLevelItem(c->settings), 2);
  EXPECT_EQ(common::TRwtIniFile(server + "KESTR32.INI").ReadString("General", "SecurityLevel", ""), "3");
  ASSERT_TRUE(SaveSecurityLevel(*c, -1));  // nothing selected: unchanged
  EXPECT_EQ(c->settings.SecurityLevel, "3");
  c->settings.SecurityLevel = "7";
  EXPECT_EQ(SecurityLevelItem(c->settings), -1);
  std::filesystem::remove(server + "KESTR32.INI");
  // Item 1 stands for level 2, but without a site file the save fails and the setting falls back
  // to "1", neither the requested "2" nor the earlier "7".
  EXPECT_FALSE(SaveSecurityLevel(*c, 1));
  EXPECT_EQ(c->settings.SecurityLevel, "1");
  EXPECT_FALSE(std::filesystem::exists(server + "KESTR32.INI"));
}

}  // namespace
}  // namespace shell
