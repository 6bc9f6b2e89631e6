/*
 * Pins down the rights table and what is derived from it: flag words to rights and back, the
 * offered rights under each mix of settings, and the row order of the permission list. Rights
 * appear as plain indexes into kRightTable, so a reordered table fails here.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/session_rights.h"
#include "core/settings.h"
#include "shell/security/security_rights.h"

namespace shell {
namespace {

TEST(ShellSecurityRights, TableBitsAreDistinctAndMatchTheCoreIndexes) {
  // Pairs, because the same bit may serve once in each field: 128 is right 16 in field 0 and right
  // 7 in field 1.
  std::set<std::pair<int, int>> bits;
  for (const auto& r : kRightTable) {
    EXPECT_TRUE(bits.insert({r.flagField, r.bit}).second) << r.text;
    EXPECT_EQ(r.bit & (r.bit - 1), 0) << r.text;  // one bit each
  }
  // The core constants index the same table, so a moved row would make them ask for a different
  // right.
  EXPECT_EQ(kRightTable[core::kRightArchiveInstitutionalClaims].text, "Archive Institutional Claims");
  EXPECT_EQ(kRightTable[core::kRightRequestMedicareEligibility].text, "Request Medicare Eligibility Data (HETS)");
  EXPECT_EQ(kRightTable[core::kRightUpdateExistingUsers].text, "Update Existing Users");
}

// The first two cases use the same number in different fields: 129 = 128 + 1 gives rights 16 and 0
// from the first word, but 7 and 8 from the second.
TEST(ShellSecurityRights, FlagsGiveExactlyTheirRights) {
  struct Case {
    int flags0, flags1;
    std::vector<int> rights;
  } cases[] = {
      {129, 0, {0, 16}},
      {0, 129, {8, 7}},
      {32768, 0, {21}},
      {0, 4096 | 1024 | 512 | 256, {15, 18, 25, 26}},
      {0x10000 | 1, 0, {0}},  // beyond 16 bits: ignored
      {0, 0, {}},
  };
  for (const auto& c : cases) {
    const RightSet got = RightsFromFlags(c.flags0, c.flags1);
    RightSet want{};
    for (int r : c.rights) want[static_cast<std::size_t>(r)] = true;
    EXPECT_EQ(got, want) << c.flags0 << "/" << c.flags1;
  }
}

TEST(ShellSecurityRights, StoringRightsKeepsUnusedBits) {
  RightSet rights{};
  rights[0] = rights[16] = rights[7] = true;
  // Every bit of the low half of field 0 belongs to a right, so 0xFFFF shrinks to the two that are
  // on, 1 | 128. In field 1, bit 1 (right 8) is cleared, 128 (right 7) is set and 0x8000 stays.
  std::int32_t f0 = 0xFFFF, f1 = 0x8000 | 1;  // 0x8000 of SEC_FLAGS1 belongs to no right
  StoreRightsInFlags(rights, f0, f1);
  EXPECT_EQ(f0, 1 | 128);
  EXPECT_EQ(f1, 0x8000 | 128);
  EXPECT_EQ(RightsFromFlags(f0, f1), rights);
}

// Right 25 has group 12 = 4 | 8, so either archiving setting is enough for it; it goes off only in
// the fourth case, where both are off.
TEST(ShellSecurityRights, OfferedRightsFollowTheSettings) {
  struct Case {
    bool ub92, p1500, updates;
    bool r7, r15, r25, r26;
  } cases[] = {
      {true, true, true, true, true, true, true},
      {false, true, true, false, true, true, true},
      {true, false, true, true, false, true, true},
      {false, false, true, false, false, false, true},
      {true, true, false, true, true, true, false},
  };
  for (const auto& c : cases) {
    core::Settings s;
    s.EnableUB92ClaimArchiving = c.ub92;
    s.Enable1500ClaimArchiving = c.p1500;
    s.EnableSoftwareUpdates = c.updates;
    const RightSet r = OfferedRights(s);
    EXPECT_EQ(r[7], c.r7);
    EXPECT_EQ(r[15], c.r15);
    EXPECT_EQ(r[25], c.r25);
    EXPECT_EQ(r[26], c.r26);
    // Samples from groups 1, 2 and 3, which no setting can switch off.
    for (int i : {0, 6, 8, 14, 16, 24, 27, 28}) EXPECT_TRUE(r[static_cast<std::size_t>(i)]) << i;
  }
}

TEST(ShellSecurityRights, PermissionListRowsInDisplayOrder) {
  const PermissionList list = MakePermissionList();
  // Each header's row is the previous one plus its rights plus one: 0 + 8 + 1 = 9, then 18, 21 and
  // 31. The last two rights take rows 32 and 33.
  const std::vector<std::pair<int, std::string_view>> headers = {{0, "Institutional Claim Activities"},
                                                                 {9, "Professional Claim Activities"},
                                                                 {18, "Reference File Activities"},
                                                                 {21, "Miscellaneous Activities"},
                                                                 {31, "Security Maintenance Activities"}};
  for (const auto& [row, text] : headers) {
    EXPECT_TRUE(list[static_cast<std::size_t>(row)].header);
    EXPECT_EQ(list[static_cast<std::size_t>(row)].text, text);
    EXPECT_EQ(list[static_cast<std::size_t>(row)].bit, 0);
  }
  std::vector<int> order;
  for (const auto& r : list)
    if (!r.header) order.push_back(r.right);
  std::vector<int> all(29);
  for (int i = 0; i < 29; ++i) all[static_cast<std::size_t>(i)] = i;
  // Equality with 0 to 28 shows that no right is missing, repeated or out of order.
  EXPECT_EQ(order, all);
}

}  // namespace
}  // namespace shell
