// The upkeep of professional provider groups in BSPROV: the group fields
// that follow a saved row to the members of its old group reference and to
// the rows of its provider sequence, the decision whether a group row may
// be deleted, and the repair that reunites a group with its members.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace reference::parties::providers {

// The row as it was before the add or update (zeros for none).
struct ProviderGroupBefore {
  std::int32_t RecSeq = 0, ProvSeq = 0, GroupRef = 0;
};

// Exclusive system access for the member update (>= 0 granted); the
// defaults use the program's access-lock file.
struct ProviderGroupServices {
  std::function<int()> AcquireExclusive;
  std::function<void()> ReleaseExclusive;
};

struct PropagateResult {
  int MembersChanged = 0;
  int SameProviderChanged = 0;
  int LockFailures = 0;
  bool FileLocked = false;
};

// After every add and update of the professional provider page; recNo is
// the saved row's physical record number.
PropagateResult PropagateProviderGroup(const ProviderGroupBefore& before, std::int32_t recNo,
                                       const ProviderGroupServices& services = {});

struct GroupDeleteDecision {
  bool OnlyGroup = false;       // no other group row carries the label
  bool HasMembers = false;      // individuals carry it
  bool HasSameMembers = false;  // ... for the group's own LOB and payer
  bool MayDelete() const { return !(HasMembers && (OnlyGroup || HasSameMembers)); }
};

GroupDeleteDecision DecideGroupDelete(const std::string& groupLabel, const std::string& lob, const std::string& payer);

enum class ReuniteOutcome { Cancelled, NoMember, Stopped, Done };

// "Reunite Group With Members" for the group label of the current row:
// asks, then sets every group and member row of the label to the group
// reference of its first member that has one.
ReuniteOutcome ReuniteGroupWithMembers(const std::string& groupLabel);

}  // namespace reference::parties::providers
