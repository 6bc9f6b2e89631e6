/*
 * Checks sign-on against a real SEC table: which ID and password pairs pass at security levels 1,
 * 2 and 3, which session rights follow, and when an old-form password is rewritten as a hash. A
 * test appends rows, sets the level in the settings, signs on, and then reads the session fields
 * or the stored row. The session outlives a single sign-on, so a case that inspects it after an
 * earlier success needs ClearSignOn first. The last tests cover the built-in credentials, which
 * come from the settings and the site file instead of the table.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/legacy_text.h"
#include "common/rwt_ini_file.h"
#include "core/session_rights.h"
#include "shell/security/password_hash.h"
#include "shell/security/security_rights.h"
#include "shell/security/sign_on.h"
#include "shell/security/sign_on_check.h"
#include "shell/security/tests/security_fixture.h"

namespace shell {
namespace {

using testing::SecurityFixture;

// Returns the indexes of the granted rights in ascending order, so a whole set can be compared at
// once and a failure prints the numbers.
std::vector<int> onRights(const core::Core& c) {
  std::vector<int> on;
  for (int i = 0; i < core::kSessionRightCount; ++i)
    if (c.SessionRights[static_cast<std::size_t>(i)]) on.push_back(i);
  return on;
}

// Rights 0 to 28. Because onRights scans up to kSessionRightCount, a granted right beyond 28 would
// also break the comparison.
std::vector<int> allOfferedByDefault() {
  std::vector<int> all;
  for (int i = 0; i < 29; ++i) all.push_back(i);
  return all;
}

class ShellSecuritySignOn : public SecurityFixture {
 protected:
  void SetUp() override {
    SecurityFixture::SetUp();
    CreateSec();
  }
  SignOnDecision signOn(const std::string& id, const std::string& pw, bool admin = false) {
    return CheckSignOn(*c, admin, id, pw, dbName);
  }
  // The key follows the BY_SFUSER tag: one flag character, then the ID padded to ten. A plain
  // ALICE is a blank, the five letters and five blanks, eleven characters in all. The "<missing>"
  // result keeps a row that was not found apart from one with an empty password.
  std::string storedPassOf(const std::string& key) {
    auto t = SecTable();
    t->Open();
    t->SetTag("BY_SFUSER");
    std::string pass = t->Seek(key) ? t->FieldAsString("SEC_PASS") : "<missing>";
    t->Close();
    return pass;
  }
  void recreateSec(int passWidth = 80) {
    // Table, index and memo files all go, so the next case starts without rows and with the
    // requested field width.
    for (const char* ext : {".DBF", ".MDX", ".DBT"}) std::filesystem::remove(data + "ISEC" + ext);
    CreateSec(passWidth);
  }
};

TEST_F(ShellSecuritySignOn, EachLevelGivesTheRightsOfTheTable) {
  // 129 is 1 + 128, two bits of SEC_FLAGS0, and at level 1 it yields rights 0 and 16; a bit's
  // position is therefore not the number of its right. Level 2 still checks the password but
  // grants everything whatever the row holds. Level 3 also accepts a wrong password and leaves
  // SessionPassword empty.
  AddRow("ALICE", "PW", "", 129, 0, "alice@example.com");
  struct Case {
    const char* level;
    const char* typedPassword;
    std::vector<int> rights;
    const char* sessionPassword;
  } cases[] = {
      {"1", "PW", {0, 16}, "PW"},
      {"2", "PW", allOfferedByDefault(), "PW"},
      {"3", "ANYTHING", allOfferedByDefault(), ""},
      {"X", "PW", {0, 16}, "PW"},  // an unknown level checks as fully as level 1
  };
  for (const auto& k : cases) {
    ClearSignOn(*c);
    c->settings.SecurityLevel = k.level;
    const SignOnDecision d = signOn("ALICE", k.typedPassword);
    ASSERT_TRUE(d.signedOn) << k.level << ": " << d.message;
    EXPECT_EQ(c->SessionUserID, "ALICE");
    EXPECT_EQ(c->SessionPassword, k.sessionPassword);
    EXPECT_EQ(c->SessionUserEmail, "alice@example.com");
    EXPECT_EQ(onRights(*c), k.rights) << k.level;
  }
}

TEST_F(ShellSecuritySignOn, ArchivingSettingsLimitTheGrantedRights) {
  AddRow("ALICE", "PW", "", 0, 0);
  c->settings.SecurityLevel = "2";
  c->settings.EnableUB92ClaimArchiving = false;
  ASSERT_TRUE(signOn("ALICE", "PW").signedOn);
  // The right to maintain archives needs only one of the two archiving settings, so it stays on
  // here and goes once both are off.
  EXPECT_FALSE(c->SessionRights[core::kRightArchiveInstitutionalClaims]);
  EXPECT_TRUE(c->SessionRights[core::kRightArchiveProfessionalClaims]);
  EXPECT_TRUE(c->SessionRights[core::kRightMaintainClaimsArchives]);
  c->settings.Enable1500ClaimArchiving = false;
  c->settings.EnableSoftwareUpdates = false;
  // Called on a session that already holds these rights: the grant has to clear a right that is no
  // longer offered, not merely refrain from setting it.
  GrantAllSessionRights(*c);
  EXPECT_FALSE(c->SessionRights[core::kRightMaintainClaimsArchives]);
  EXPECT_FALSE(c->SessionRights[core::kRightPerformOnlineSoftwareUpdates]);
  EXPECT_TRUE(c->SessionRights[core::kRightUpdateExistingUsers]);
}

TEST_F(ShellSecuritySignOn, AdministratorSignsOnAtEveryLevelWithAnEmptyTable) {
  for (const char* level : {"1", "2", "3"}) {
    for (bool admin : {true, false}) {
      ClearSignOn(*c);
      // Seeded after ClearSignOn to tell the two modes apart: a sign-on in administrator mode
      // leaves the address alone, while an ordinary one empties it.
      c->SessionUserEmail = "left@over";
      c->settings.SecurityLevel = level;
      const SignOnDecision d = signOn("KORVELTU", "QUIBRENT", admin);
      ASSERT_TRUE(d.signedOn) << level << admin << d.message;
      EXPECT_EQ(c->SessionUserID, "KORVELTU");
      EXPECT_EQ(c->SessionPassword, "QUIBRENT");
      EXPECT_EQ(c->SessionUserEmail, admin ? "left@over" : "");
      EXPECT_EQ(onRights(*c), allOfferedByDefault());
      EXPECT_TRUE(SignOnAlreadySatisfied(*c, true));
    }
  }
  std::filesystem::remove(SecFile());  // no table at all
  EXPECT_TRUE(signOn("KORVELTU", "QUIBRENT").signedOn);
}

// An ID of blanks counts as empty. In administrator mode ALICE is refused even with her right
// password, and the administrator's password is checked even at level 3. Outside that mode the
// text at levels 1 and 2 does not say whether the ID or the password was wrong; at level 3 it
// names the ID alone, as no password takes part.
TEST_F(ShellSecuritySignOn, RefusalsInTheirOrderWithTheirTexts) {
  AddRow("ALICE", "PW", "", 1, 0);
  struct Case {
    const char* level;
    bool admin;
    const char* id;
    const char* pw;
    const char* message;
  } cases[] = {
      {"1", false, "", "PW", kMsgEnterValidUserID},
      {"1", true, "  ", "", kMsgEnterValidUserID},
      {"1", true, "ALICE", "PW", kMsgAdministratorRequired},
      {"3", true, "KORVELTU", "WRONG", kMsgAdministratorRequired},
      {"1", false, "NOBODY", "PW", kMsgInvalidUserIDOrPassword},
      {"2", false, "NOBODY", "PW", kMsgInvalidUserIDOrPassword},
      {"3", false, "NOBODY", "", kMsgInvalidUserID},
      {"1", false, "ALICE", "WRONG", kMsgInvalidUserIDOrPassword},
      {"2", false, "ALICE", "", kMsgInvalidUserIDOrPassword},
      {"1", false, "KORVELTU", "WRONG", kMsgInvalidUserIDOrPassword},
  };
  for (const auto& k : cases) {
    ClearSignOn(*c);
    c->settings.SecurityLevel = k.level;
    const SignOnDecision d = signOn(k.id, k.pw, k.admin);
    EXPECT_FALSE(d.signedOn) << k.id;
    EXPECT_EQ(d.message, k.message) << k.level << " " << k.id << "/" << k.pw;
    EXPECT_EQ(c->SessionUserID, "");
    EXPECT_EQ(onRights(*c), std::vector<int>{});
  }
  EXPECT_EQ(storedPassOf(" ALICE     "), "PW");  // a refusal upgrades nothing
}

// A refusal costs the same key derivation whether the ID is unknown, holds
// a hash form or an old form, so its time tells no ID from another.
TEST_F(ShellSecuritySignOn, EveryRefusedPasswordCostsOneKeyDerivation) {
  AddRow("ALICE", HashPassword("PW", 1000), "", 1, 0);
  AddRow("BOB", "PW", "", 1, 0);
  // A blank password and a level 3 sign-on cost no derivation. The blank case appears with a known
  // and an unknown ID, so the cheap path must not tell them apart either.
  struct Case {
    const char* level;
    const char* id;
    const char* pw;
    std::uint64_t derivations;
  } cases[] = {
      {"1", "NOBODY", "WRONG", 1}, {"1", "ALICE", "WRONG", 1}, {"1", "BOB", "WRONG", 1},
      {"2", "NOBODY", "WRONG", 1}, {"2", "ALICE", "WRONG", 1}, {"2", "BOB", "WRONG", 1},
      {"1", "NOBODY", " ", 0},     {"1", "ALICE", " ", 0},     {"3", "NOBODY", "", 0},
  };
  for (const auto& k : cases) {
    ClearSignOn(*c);
    c->settings.SecurityLevel = k.level;
    // The counter runs on across sign-ons, so only the difference around one call is meaningful.
    const std::uint64_t before = PasswordDerivationCount();
    EXPECT_FALSE(signOn(k.id, k.pw).signedOn);
    EXPECT_EQ(PasswordDerivationCount() - before, k.derivations) << k.level << " " << k.id << "/" << k.pw;
  }
}

// The missing password is stored in three ways: as a hash of the empty string, as an empty field,
// and as an empty field in a scrambled row. None may match an empty or blank entry, not even the
// hash that would verify against it.
TEST_F(ShellSecuritySignOn, AUserStoredWithoutAPasswordCannotSignOnWithAnEmptyOne) {
  AddRow("NOPASS", HashPassword("", 1000), "", 1, 0);
  AddRow("BLANK", "", "", 1, 0);
  AddRow(common::LegacyShiftAndReverseSeekKey("SCRAM"), "", "Y", 1, 0);
  for (const char* level : {"1", "2"}) {
    c->settings.SecurityLevel = level;
    for (const char* id : {"NOPASS", "BLANK", "SCRAM"}) {
      for (const char* typed : {"", "  "}) {
        ClearSignOn(*c);
        const SignOnDecision d = signOn(id, typed);
        EXPECT_FALSE(d.signedOn) << level << " " << id << "/" << typed;
        EXPECT_EQ(d.message, kMsgInvalidUserIDOrPassword);
        EXPECT_EQ(c->SessionUserID, "");
      }
    }
  }
  // At level 3 no password is asked at all.
  c->settings.SecurityLevel = "3";
  ClearSignOn(*c);
  EXPECT_TRUE(signOn("BLANK", "").signedOn);
}

TEST_F(ShellSecuritySignOn, ScrambledAndPlainRowsSignOnAlike) {
  // The key is built from the stored ID, not the typed one: the flag, three characters for BOB and
  // seven blanks. It still finds the row after the upgrade because only the password changes form.
  struct Form {
    std::string user, pass, flag, key;
  } forms[] = {
      {common::LegacyShiftAndReverseSeekKey("BOB"), common::LegacyShiftAndReverseSeekKey("SECRET"), "Y",
       "Y" + common::LegacyShiftAndReverseSeekKey("BOB") + "       "},
      {"BOB", "SECRET", "", " BOB       "},
  };
  for (const auto& f : forms) {
    recreateSec();
    AddRow(f.user, f.pass, f.flag, 129, 0);
    ClearSignOn(*c);
    // The wrong password is tried before the right one, while the row still holds the old form.
    // The same pair is repeated below against the hash, so both comparisons are exercised.
    EXPECT_FALSE(signOn("BOB", "SECRETX").signedOn) << f.flag;
    const SignOnDecision d = signOn("BOB", "SECRET");
    ASSERT_TRUE(d.signedOn) << f.flag << d.message;
    EXPECT_EQ(c->SessionUserID, "BOB");
    EXPECT_EQ(onRights(*c), (std::vector<int>{0, 16}));
    // The old form became the hash form; the ID keeps its stored form.
    const std::string stored = storedPassOf(f.key);
    EXPECT_TRUE(IsPasswordHash(stored)) << stored;
    EXPECT_TRUE(VerifyPasswordHash(stored, "SECRET"));
    ClearSignOn(*c);
    EXPECT_TRUE(signOn("BOB", "SECRET").signedOn);
    EXPECT_FALSE(signOn("BOB", "SECRETX").signedOn);
  }
}

// The flag describes how the ID is stored and has no say over a hashed password. The typed text is
// checked against the hash directly, so typing the scrambled form of EVE's password must fail.
TEST_F(ShellSecuritySignOn, HashFormCountsWhateverTheFlagSays) {
  AddRow("DAN", HashPassword("PW", 1000), "", 1, 0);
  AddRow(common::LegacyShiftAndReverseSeekKey("EVE"), HashPassword("PW2", 1000), "Y", 1, 0);
  EXPECT_TRUE(signOn("DAN", "PW").signedOn);
  EXPECT_TRUE(signOn("EVE", "PW2").signedOn);
  EXPECT_FALSE(signOn("EVE", common::LegacyShiftAndReverseSeekKey("PW2")).signedOn);
}

TEST_F(ShellSecuritySignOn, NarrowPasswordFieldKeepsTheOldForm) {
  // Ten characters cannot hold a hash. The sign-on must still succeed and leave the row as it was,
  // and the second sign-on shows that the password remains usable.
  recreateSec(10);
  AddRow("ALICE", "PW", "", 1, 0);
  ASSERT_TRUE(signOn("ALICE", "PW").signedOn);
  EXPECT_EQ(storedPassOf(" ALICE     "), "PW");  // never a truncated hash
  EXPECT_TRUE(signOn("ALICE", "PW").signedOn);
}

TEST_F(ShellSecuritySignOn, CorruptRowsAreInvalidIDsNotCrashes) {
  AddRow("ALICE", "PW", "", 1, 0);
  AddRow("MALLORY", "PW", "", 1, 0);
  // Garbage over MALLORY's fields (the index still finds the row).
  {
    // The inner block closes the stream, so the garbage has reached the file before the sign-ons
    // below read it.
    std::fstream f(SecFile(), std::ios::in | std::ios::out | std::ios::binary);
    unsigned char h[12];
    f.read(reinterpret_cast<char*>(h), 12);
    // The dBase header stores the header length in bytes 8 and 9 and the record length in bytes 10
    // and 11, low byte first. Bytes 0x41 and 0x02, for instance, give 65 + 512 = 577.
    const int headerLen = h[8] | (h[9] << 8);
    const int recordLen = h[10] | (h[11] << 8);
    // Skips the header, ALICE's record and the deletion mark that opens MALLORY's. The garbage is
    // one byte shorter than a record for the same reason, so the row still counts as present.
    f.seekp(headerLen + recordLen + 1);
    std::string garbage(static_cast<std::size_t>(recordLen - 1), '\0');
    // A fixed pattern keeps the test repeatable: the first bytes are 200, 237 and 18, the last
    // being 274 cut to eight bits.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 37 + 200) & 0xFF);
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  for (const char* level : {"1", "2"}) {
    c->settings.SecurityLevel = level;
    EXPECT_EQ(signOn("MALLORY", "PW").message, kMsgInvalidUserIDOrPassword);
  }
  EXPECT_TRUE(signOn("ALICE", "PW").signedOn);
  // A short last record.
  std::filesystem::resize_file(SecFile(), std::filesystem::file_size(SecFile()) - 60);
  ClearSignOn(*c);
  const SignOnDecision d = signOn("MALLORY", "PW");
  EXPECT_FALSE(d.signedOn);
  EXPECT_EQ(d.message, kMsgInvalidUserIDOrPassword);
  // A data file that is not a table at all.
  core::test_support::writeFile(SecFile(), "not a table");
  // Level 3 asks for nothing but a known ID, so this refusal can come only from the unreadable
  // table.
  c->settings.SecurityLevel = "3";
  EXPECT_EQ(signOn("ALICE", "").message, kMsgInvalidUserID);
  EXPECT_EQ(c->SessionUserID, "");
}

// Outside administrator mode ALICE's sign-on is enough; administrator mode also needs the
// administrator's. When the ID is overwritten by hand, the rest of the session still stems from
// ALICE, and the check must notice.
TEST_F(ShellSecuritySignOn, AdministratorModePassesAtOnceOnlyAfterAnAdministratorSignOn) {
  AddRow("ALICE", "PW", "", 1, 0);
  EXPECT_FALSE(SignOnAlreadySatisfied(*c, false));
  EXPECT_FALSE(SignOnAlreadySatisfied(*c, true));
  ASSERT_TRUE(signOn("ALICE", "PW").signedOn);
  EXPECT_TRUE(SignOnAlreadySatisfied(*c, false));
  EXPECT_FALSE(SignOnAlreadySatisfied(*c, true));
  c->SessionUserID = "KORVELTU";  // the ID alone is not enough
  EXPECT_FALSE(SignOnAlreadySatisfied(*c, true));
  ASSERT_TRUE(signOn("KORVELTU", "QUIBRENT", true).signedOn);
  EXPECT_TRUE(SignOnAlreadySatisfied(*c, true));
  ClearSignOn(*c);
  EXPECT_FALSE(SignOnAlreadySatisfied(*c, false));
  EXPECT_EQ(onRights(*c), std::vector<int>{});
}

// Administrator mode keeps the box at level 3 because the administrator's password is checked at
// that level too.
TEST_F(ShellSecuritySignOn, PasswordBoxHiddenOnlyAtLevelThreeOutsideAdministratorMode) {
  for (const char* level : {"1", "2", "3"}) {
    c->settings.SecurityLevel = level;
    EXPECT_TRUE(SignOnAsksPassword(c->settings, true));
    EXPECT_EQ(SignOnAsksPassword(c->settings, false), std::string(level) != "3");
  }
}

// The built-in passwords are held as hashes; old plain ones a site file
// still holds become hashes there at their first use.
TEST_F(ShellSecuritySignOn, BuiltInCredentialsAreHashesAndOldPlainOnesBecomeHashesInTheSiteFile) {
  // A fresh Settings object shows the built-in values themselves, untouched by anything the
  // installation loaded into c->settings.
  const core::Settings defaults;
  for (const auto& [stored, plain] : {std::pair{defaults.AdministratorPassword, "QUIBRENT"},
                                      std::pair{defaults.SuperuserPassword, "KOVAMBERT"}}) {
    EXPECT_TRUE(IsPasswordHash(stored)) << plain;
    EXPECT_TRUE(VerifyPasswordHash(stored, plain)) << plain;
  }
  ASSERT_TRUE(signOn("KORVELTU", "QUIBRENT", true).signedOn) << "the built-in default";
  ClearSignOn(*c);
  // The site file has to exist before the sign-on, since an upgrade does not create one. The plain
  // passwords are then set in memory only, so any hash found in the file was put there by the
  // upgrade.
  writeSite("[General]\nProductName=KESTRA\n");
  c->settings.AdministratorPassword = "QUIBRENT";
  c->settings.SuperuserPassword = "KOVAMBERT";
  ASSERT_TRUE(signOn("KORVELTU", "QUIBRENT", true).signedOn);
  // This local hides the fixture's folder member of the same name, hence the this-> in its own
  // initializer.
  common::TRwtIniFile server(this->server + "KESTR32.INI");
  const std::string stored = server.ReadString("General", "AdministratorPassword", "");
  EXPECT_TRUE(IsPasswordHash(stored));
  EXPECT_EQ(c->settings.AdministratorPassword, stored);
  // Writing the hash must leave the other entries of the section in place.
  EXPECT_EQ(server.ReadString("General", "ProductName", ""), "KESTRA");
  ClearSignOn(*c);
  EXPECT_TRUE(signOn("KORVELTU", "QUIBRENT", true).signedOn);
  EXPECT_FALSE(signOn("KORVELTU", "QUIBRENTX", true).signedOn);

  // Superuser: without regard to case; a wrong password changes nothing.
  EXPECT_FALSE(AuthorizeSuperuser(*c, "KOVAMBERX"));
  EXPECT_FALSE(AuthorizeSuperuser(*c, ""));
  EXPECT_FALSE(c->IsSuperUser);
  EXPECT_FALSE(c->settings.IsSuperUser);
  EXPECT_TRUE(AuthorizeSuperuser(*c, "kovAmbert"));
  EXPECT_TRUE(c->IsSuperUser);
  EXPECT_TRUE(c->settings.IsSuperUser) << "the mark the Preferences read";
  server.UpdateFile();
  const std::string su = server.ReadString("General", "SuperuserPassword", "");
  EXPECT_TRUE(IsPasswordHash(su));
  // The password was typed in mixed case, yet the stored hash verifies against the capitals, so
  // case is folded before hashing.
  EXPECT_TRUE(VerifyPasswordHash(su, "KOVAMBERT"));
  // Both marks are reset so that the next call has to authorize again, this time against the hash
  // and with another mix of case.
  c->IsSuperUser = c->settings.IsSuperUser = false;
  EXPECT_TRUE(AuthorizeSuperuser(*c, "Kovambert"));
}

// With no file to write to, the upgrade is dropped as a whole: the sign-on succeeds, no file
// appears and the setting in memory stays plain.
TEST_F(ShellSecuritySignOn, NoServerSiteFileIsNotCreatedByAnUpgrade) {
  c->settings.AdministratorPassword = "QUIBRENT";  // as an older site file holds it
  ASSERT_TRUE(signOn("KORVELTU", "QUIBRENT", true).signedOn);
  EXPECT_FALSE(std::filesystem::exists(server + "KESTR32.INI"));
  EXPECT_EQ(c->settings.AdministratorPassword, "QUIBRENT");
}

}  // namespace
}  // namespace shell
