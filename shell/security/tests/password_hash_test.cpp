/*
 * Checks the stored hash form of passwords: that it matches its own password, differs on each run,
 * and never matches once damaged. The last test covers credential settings, which may hold either
 * clear text or a hash.
 */
#include <gtest/gtest.h>

#include <set>

#include "shell/security/password_hash.h"

namespace shell {
namespace {

TEST(ShellSecurityPasswordHash, HashVerifiesOnlyItsOwnPassword) {
  const std::string h = HashPassword("QUIBRENT", 1000);
  EXPECT_TRUE(IsPasswordHash(h));
  EXPECT_LE(h.size(), kPasswordHashMaxLength);
  EXPECT_EQ(h.find("QUIBRENT"), std::string::npos);
  EXPECT_TRUE(VerifyPasswordHash(h, "QUIBRENT"));
  EXPECT_TRUE(VerifyPasswordHash(h + "   ", "QUIBRENT"));  // padded as a fixed-width field gives it
  // Padding is ignored on the stored side only; in the typed text both case and a trailing blank
  // count.
  EXPECT_FALSE(VerifyPasswordHash(h, "quibrent"));
  EXPECT_FALSE(VerifyPasswordHash(h, "QUIBRENT "));
  EXPECT_FALSE(VerifyPasswordHash(h, ""));
}

TEST(ShellSecurityPasswordHash, EverySaltIsFresh) {
  std::set<std::string> seen;
  // The set drops duplicates, so five entries mean that five hashes of the same text all differ.
  for (int i = 0; i < 5; ++i) seen.insert(HashPassword("SAME", 1000));
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(HashPassword("X").size(), 78u);  // the width the SEC table must hold
}

TEST(ShellSecurityPasswordHash, MalformedHashFormsNeverMatch) {
  const std::string good = HashPassword("PW", 1000);
  // What follows the marker. The cases below cut it after its first '$' and put another number in
  // front, so only that number is wrong.
  const std::string rest = good.substr(kPasswordHashMarker.size());
  const std::vector<std::string> bad = {
      std::string(kPasswordHashMarker),
      std::string(kPasswordHashMarker) + "1000$",
      good.substr(0, good.size() - 1),                   // truncated hash
      good.substr(0, good.size() - 1) + "*",             // not base64
      std::string(kPasswordHashMarker) + "0$" + rest.substr(rest.find('$') + 1),
      std::string(kPasswordHashMarker) + "99999999$" + rest.substr(rest.find('$') + 1),
      std::string(kPasswordHashMarker) + "x1000$" + rest.substr(rest.find('$') + 1),
      std::string(kPasswordHashMarker) + "\xff\xfe garbage",
  };
  for (const auto& b : bad) {
    // A damaged form must still count as a hash, or storedPasswordMatches would compare it as an
    // old-form password.
    EXPECT_TRUE(IsPasswordHash(b)) << b;
    EXPECT_FALSE(VerifyPasswordHash(b, "PW")) << b;
  }
}

TEST(ShellSecurityPasswordHash, CredentialSettingsTakeBothForms) {
  struct Case {
    std::string stored, typed;
    bool match;
  } cases[] = {
      {"QUIBRENT", "QUIBRENT", true},  // the built-in default, in clear
      {"QUIBRENT", "quibrent", false},
      {"QUIBRENT", "QUIBREN", false},
      {HashPassword("QUIBRENT", 1000), "QUIBRENT", true},
      {HashPassword("QUIBRENT", 1000), "OTHER", false},
      {"", "", false},  // an empty setting lets nobody in
  };
  // Case matters here, unlike in AuthorizeSuperuser, which upper-cases the entry before comparing.
  for (const auto& c : cases) EXPECT_EQ(CredentialMatches(c.stored, c.typed), c.match) << c.stored << "/" << c.typed;
}

}  // namespace
}  // namespace shell
