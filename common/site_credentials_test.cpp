/*
 * Runs the sealing and opening of credentials against a real key file in a folder made for each
 * test: round trips, older stored forms, creation of the key, refusals and special files at the
 * key's name. Where a test needs the key read from disk it makes a new SiteCredentials, because an
 * object keeps the key once it has read it. Some failure cases also look at the error text.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/legacy_text.h"
#include "common/site_credentials.h"
#include "platform/testing/planted_files.h"

namespace {

using namespace common;
namespace fs = std::filesystem;

class SiteCredentialsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kscredXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    server_ = pattern + "/";
  }
  void TearDown() override { fs::remove_all(server_); }
  std::string KeyFile() const { return server_ + std::string(kSiteKeyFileName); }
  std::string server_;
};

TEST_F(SiteCredentialsTest, ProtectedValuesRevealAsTypedAndShowNothingOfThem) {
  EnsureSiteKey(server_);
  const SiteCredentials site(server_);
  // One character, the full 20 and blanks around the text cover the limits of what Protect
  // accepts.
  for (const std::string plain : {"A", "HOST01", "MixedCase pw!", "12345678901234567890", "  padded  "}) {
    const std::string stored = site.Protect(plain);
    EXPECT_EQ(stored.size(), kProtectedCredentialLength) << plain;
    EXPECT_TRUE(IsProtectedCredential(stored + "    ")) << plain;
    // A fresh nonce each time: the same value never stores the same twice.
    EXPECT_NE(site.Protect(plain), stored) << plain;
    // Strips the outer blanks as Protect does, so "  padded  " is expected back as "padded".
    std::string expected = plain;
    expected.erase(0, expected.find_first_not_of(' '));
    expected.erase(expected.find_last_not_of(' ') + 1);
    // A shorter text such as A may turn up in 64 base64 characters by chance, so only longer ones
    // are searched for.
    if (expected.size() >= 6) {
      EXPECT_EQ(stored.find(expected), std::string::npos) << plain;
    }
    EXPECT_EQ(SiteCredentials(server_).Reveal(stored + "        "), expected) << plain;
    EXPECT_EQ(site.RevealStored("Y", stored), expected) << plain;
    EXPECT_EQ(site.RevealSealedOrTyped(stored + "  "), expected) << plain;
  }
  EXPECT_EQ(site.Protect(""), "");
  EXPECT_EQ(site.Protect("   "), "");
  // 21 characters, one over the limit.
  EXPECT_THROW(site.Protect("123456789012345678901"), CredentialError);
}

TEST_F(SiteCredentialsTest, OldAndTypedFormsReadWithoutAKey) {
  const SiteCredentials site(server_);  // no key file at all
  const std::string old = LegacyShiftAndReverseSeekKey("Secret9");
  EXPECT_FALSE(IsProtectedCredential(old));
  EXPECT_EQ(site.Reveal(old + "     "), "Secret9");
  EXPECT_EQ(site.RevealStored("Y", old), "Secret9");
  EXPECT_EQ(site.RevealStored(" ", "AS TYPED   "), "AS TYPED");
  EXPECT_EQ(site.RevealStored("", ""), "");
  // A table without a flag: what is not protected was kept as typed.
  EXPECT_EQ(site.RevealSealedOrTyped("PW123     "), "PW123");
}

TEST_F(SiteCredentialsTest, KeyFileIsCreatedOnceForOwnerAndGroup) {
  EnsureSiteKey(server_);
  struct stat st{};
  ASSERT_EQ(::stat(KeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_size, 32);
  const std::string stored = SiteCredentials(server_).Protect("KEEP");
  EnsureSiteKey(server_);  // a second creation keeps the first key
  EXPECT_EQ(SiteCredentials(server_).Reveal(stored), "KEEP");
  // The loop allows only the key in the folder, so a temporary file left by either creation fails
  // the test.
  for (const auto& entry : fs::directory_iterator(server_))
    EXPECT_EQ(entry.path().filename().string(), std::string(kSiteKeyFileName)) << "temporary file left behind";
}

TEST_F(SiteCredentialsTest, MissingWrongOrDamagedKeysAndValuesAreRefused) {
  EnsureSiteKey(server_);
  const std::string stored = SiteCredentials(server_).Protect("HOSTID");

  // The arrange steps share one folder and run in order, so each starts from the key file the one
  // before left.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string value;
  };
  std::string altered = stored;
  // Index 10 lies past the 4-character prefix, and swapping in A or B keeps the text valid base64,
  // so it still counts as protected.
  altered[10] = altered[10] == 'A' ? 'B' : 'A';
  const std::vector<Case> cases = {
      {"missing key", [&] { fs::remove(KeyFile()); }, stored},
      {"short key", [&] { std::ofstream(KeyFile(), std::ios::trunc) << "short"; }, stored},
      {"another site's key", [&] { fs::remove(KeyFile()); EnsureSiteKey(server_); }, stored},
      {"altered value", [] {}, altered},
  };
  for (const Case& c : cases) {
    c.arrange();
    const SiteCredentials site(server_);
    EXPECT_THROW(site.Reveal(c.value), CredentialError) << c.what;
    // Opens the value once more to look at the message, which must not give away the credential.
    try {
      site.Reveal(c.value);
    } catch (const CredentialError& e) {
      EXPECT_EQ(std::string(e.what()).find("HOSTID"), std::string::npos) << c.what;
    }
  }
  // Without a key Protect throws instead of returning the value unsealed; an empty folder name is
  // refused as well.
  fs::remove(KeyFile());
  EXPECT_THROW(SiteCredentials(server_).Protect("NEW"), CredentialError);
  EXPECT_THROW(SiteCredentials("").Protect("NEW"), CredentialError);
  EXPECT_THROW(EnsureSiteKey(""), CredentialError);
}

// The key lies in the shared server folder: a FIFO, or a link to one or to
// /dev/zero, at its name refuses the credentials at once.
TEST_F(SiteCredentialsTest, APlantAtTheKeysNameIsRefusedAndNeverWaitedOn) {
  using platform::testing::Plant;
  EnsureSiteKey(server_);
  // Sealed while the real key is still there, since the plants take its place.
  const std::string stored = SiteCredentials(server_).Protect("HOSTID");
  const platform::testing::Outside outside(server_ + "outside");
  for (const Plant plant : {Plant::fifo, Plant::linkToFifo, Plant::linkToDevZero}) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(KeyFile(), plant, outside);
    // 0 means a refusal that names the key file, 2 a refusal that does not, 1 no refusal; no value
    // at all means the read did not end.
    const auto code = platform::testing::RunWithDeadline([&] {
      try {
        SiteCredentials(server_).Reveal(stored);
      } catch (const CredentialError& e) {
        return std::string(e.what()).find(kSiteKeyFileName) != std::string::npos ? 0 : 2;
      }
      return 1;
    });
    ASSERT_TRUE(code.has_value()) << "the key read did not end";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(outside.Unchanged());
  }
}

}  // namespace
