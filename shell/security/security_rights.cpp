/*
 * Links each session right to one bit in a user's two flag words and to the group bits that say
 * when a site offers it. kRightTable drives it all: loading and storing flags loop over it, the
 * offered check reads its groups, and the permission list copies its rows. A right is known by its
 * index in that table, so the order of the rows matters as much as their contents.
 */
#include "shell/security/security_rights.h"

#include "core/settings.h"

namespace shell {

// A row's position is the right's number, and neighbours need not share a flag field: right 7 uses
// bit 128 of field 1, while bit 128 of field 0 is right 16. Inserting or moving a row renumbers
// the rights and breaks the fixed ranges in MakePermissionList.
const std::array<RightDefinition, kRightCount> kRightTable{{
    {"View Institutional Claims", 0, 1, 1},
    {"Enter Institutional Claims", 0, 2, 1},
    {"Modify Institutional Claims", 0, 4, 1},
    {"Delete Institutional Claims", 0, 8, 1},
    {"Import Institutional Claims", 0, 16, 1},
    {"Process Institutional Claims", 0, 32, 1},
    {"Prepare Institutional Claims", 0, 64, 1},
    {"Archive Institutional Claims", 1, 128, 4},
    {"View Professional Claims", 1, 1, 2},
    {"Enter Professional Claims", 1, 2, 2},
    {"Modify Professional Claims", 1, 4, 2},
    {"Delete Professional Claims", 1, 8, 2},
    {"Import Professional Claims", 1, 16, 2},
    {"Process Professional Claims", 1, 32, 2},
    {"Prepare Professional Claims", 1, 64, 2},
    {"Archive Professional Claims", 1, 256, 8},
    {"View Reference Files", 0, 128, 3},
    {"Update Reference Files", 0, 256, 3},
    {"Request Medicare Eligibility Data (HETS)", 1, 4096, 3},
    {"Access Data Communications", 0, 512, 3},
    {"Maintain Data Communications", 1, 2048, 3},
    {"Schedule Claim Activities", 0, 32768, 3},
    {"Access System Utilities", 0, 1024, 3},
    {"Perform Database Maintenance", 0, 16384, 3},
    {"Perform System Restores", 0, 2048, 3},
    {"Maintain Claims Archives", 1, 512, 12},
    {"Perform On-Line Software Updates", 1, 1024, 16},
    {"Add New Users", 0, 4096, 3},
    {"Update Existing Users", 0, 8192, 3},
}};

// With only UB92 archiving on, the result is 1|2|4 = 7. Group 12 (right 25) is then offered, since
// 12 & 7 = 4, but group 8 (right 15) is not.
std::uint8_t OfferedGroups(const core::Settings& s) {
  std::uint8_t offered = kGroupInstitutional | kGroupProfessional;
  if (s.EnableUB92ClaimArchiving) offered |= kGroupUB92Archiving;
  if (s.Enable1500ClaimArchiving) offered |= kGroup1500Archiving;
  if (s.EnableSoftwareUpdates) offered |= kGroupSoftwareUpdates;
  return offered;
}

bool RightOffered(int right, std::uint8_t offered) {
  // Must come before the cast below, which would turn -1 into a huge index.
  if (right < 0 || right >= kRightCount) return false;
  return GroupOffered(kRightTable[static_cast<std::size_t>(right)].group, offered);
}

RightSet RightsFromFlags(std::int32_t flags0, std::int32_t flags1) {
  RightSet rights{};
  for (std::size_t i = 0; i < kRightTable.size(); ++i) {
    const auto& r = kRightTable[i];
    const std::int32_t flags = r.flagField == 0 ? flags0 : flags1;
    rights[i] = (flags & r.bit) != 0;
  }
  return rights;
}

void StoreRightsInFlags(const RightSet& rights, std::int32_t& flags0, std::int32_t& flags1) {
  for (std::size_t i = 0; i < kRightTable.size(); ++i) {
    const auto& r = kRightTable[i];
    std::int32_t& flags = r.flagField == 0 ? flags0 : flags1;
    if (rights[i]) {
      flags |= r.bit;
    } else {
      // The complement is 32 bits wide with its upper half all ones, so bits 16 to 31 of the flag
      // word survive.
      flags &= ~static_cast<std::int32_t>(r.bit);
    }
  }
}

RightSet OfferedRights(const core::Settings& settings) {
  const std::uint8_t offered = OfferedGroups(settings);
  RightSet rights{};
  for (int i = 0; i < kRightCount; ++i) rights[static_cast<std::size_t>(i)] = RightOffered(i, offered);
  return rights;
}

PermissionList MakePermissionList() {
  PermissionList list{};
  std::size_t row = 0;
  // Both lambdas append through the shared row counter. Five headers and 29 rights fill the 34
  // records exactly; one more would write past the array.
  auto header = [&](std::string_view text, std::uint8_t group) {
    SecListRecord& r = list[row++];
    r.text = text;
    r.header = true;
    r.group = group;
  };
  auto rights = [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      const auto& d = kRightTable[static_cast<std::size_t>(i)];
      SecListRecord& r = list[row++];
      r.text = d.text;
      r.flagField = d.flagField;
      r.bit = d.bit;
      r.group = d.group;
      r.right = i;
    }
  };
  header("Institutional Claim Activities", 1);
  rights(0, 7);
  header("Professional Claim Activities", 2);
  rights(8, 15);
  header("Reference File Activities", 3);
  rights(16, 17);
  header("Miscellaneous Activities", 3);
  rights(18, 26);
  header("Security Maintenance Activities", 3);
  rights(27, 28);
  return list;
}

}  // namespace shell
