// The fixed table of the 29 session rights: permission-list text, flag field
// and bit of the SEC record, and the group that says when a right is offered;
// and the 34-row permission list of the user dialog.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace core {
struct Settings;
}

namespace shell {

inline constexpr int kRightCount = 29;
using RightSet = std::array<bool, kRightCount>;

// Group bits: 1 institutional claims, 2 professional claims (both always
// offered), 4 / 8 institutional / professional claim archiving, 16 online
// software updates. A right is offered when any bit of its group is.
inline constexpr std::uint8_t kGroupInstitutional = 1;
inline constexpr std::uint8_t kGroupProfessional = 2;
inline constexpr std::uint8_t kGroupUB92Archiving = 4;
inline constexpr std::uint8_t kGroup1500Archiving = 8;
inline constexpr std::uint8_t kGroupSoftwareUpdates = 16;

struct RightDefinition {
  std::string_view text;
  int flagField;  // 0: SEC_FLAGS0, 1: SEC_FLAGS1
  std::uint16_t bit;
  std::uint8_t group;
};

extern const std::array<RightDefinition, kRightCount> kRightTable;

// The groups the site offers now.
std::uint8_t OfferedGroups(const core::Settings& settings);
inline bool GroupOffered(std::uint8_t group, std::uint8_t offered) { return (group & offered) != 0; }
bool RightOffered(int right, std::uint8_t offered);

// Each right from its bit of SEC_FLAGS0 / SEC_FLAGS1 (16 bits used).
RightSet RightsFromFlags(std::int32_t flags0, std::int32_t flags1);
// Sets or clears each right's bit; bits no right uses are kept as they are.
void StoreRightsInFlags(const RightSet& rights, std::int32_t& flags0, std::int32_t& flags1);
// Every offered right on, the others off.
RightSet OfferedRights(const core::Settings& settings);

// One row of the permission list.
struct SecListRecord {
  std::string_view text;
  bool header = false;
  int flagField = 0;
  std::uint16_t bit = 0;
  std::uint8_t group = 0;
  int right = -1;  // index into the rights; -1 for a header row
  bool checked = false;
};

inline constexpr int kPermissionRowCount = 34;
using PermissionList = std::array<SecListRecord, kPermissionRowCount>;

// The rows in display order, all unchecked.
PermissionList MakePermissionList();

}  // namespace shell
