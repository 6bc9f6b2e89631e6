// The provider roles of a professional claim as the form shows them: the
// 13 reference-ID groups (5 of the claim with 7 identifier slots, 8 of each
// line with 21) and the 10 name groups, with their controls, tag groups,
// role texts and the codes written into a new name row.
#pragma once

#include <array>
#include <string_view>

namespace claims::professional::recurring {

// Lookup kinds of the ID edits.
inline constexpr int kPhysicianLookup = 17;
inline constexpr int kFacilityLookup = 35;
inline constexpr int kPayerLookup = 5;

struct RefIdGroupInfo {
  int number;  // 1..13
  std::string_view type;
  bool lineLevel;
  int tagGroup;
  std::string_view roleText;
  bool opensUpward;
  std::string_view idEdit, qualifierEdit, payerIdEdit;  // payer ID: line groups only
  std::string_view pickList, listButton;
  std::string_view nameEdit;  // the name the ID fills when empty; "" none
  int lookupKind;            // of the ID edit; 0 none (set at run time for the purchased service)
  std::string_view page, parent;  // where the edits sit on the form
};

struct NameGroupInfo {
  int number;  // 1..10
  std::string_view type;
  bool lineLevel;
  std::string_view qualifier, entityType;  // NM_QUAL, NM_ENTCD
  std::string_view last, first, middle, suffix;
  std::string_view idEdit;
};

const std::array<RefIdGroupInfo, 13>& RefIdGroups();
const std::array<NameGroupInfo, 10>& NameGroups();

// Group numbers (1-based), -1 for none.
int FindRefIDGroupByType(std::string_view type);
int FindRefIDGroupByTag(int tagGroup);
int FindNameGroupByType(std::string_view type);
// The reference-ID group one of whose three edits is control, -1 for none.
int FindRefIDGroupByControl(std::string_view control);
const RefIdGroupInfo& RefIdGroup(int number);
const NameGroupInfo& NameGroup(int number);

inline constexpr int kClaimIdSlots = 7, kLineIdSlots = 21;

}  // namespace claims::professional::recurring
