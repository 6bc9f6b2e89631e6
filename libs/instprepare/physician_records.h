// The physician record 80 (the attending, operating and other physicians;
// with ANSI output the long names of six claim-level providers) and the
// claim-level provider ID records 81.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "libs/instprepare/record_context.h"
#include "libs/prepcore/rec_id_list.h"

namespace instprepare {

// What the physician records read besides the claim row.
struct PhysicianSources {
  bool recIdTableOpen = false;
  // The claim's BCRECID rows of claim-level roles (4th character "C"),
  // type in OwnerType and ID_SEQC in Sequence; an "XX" row only with a
  // valid NPI.
  prepcore::RecIdList claimIds;
  // The supplemental name of the type and sequence; false for none.
  std::function<bool(std::string_view type, int sequence, prepcore::TRecNameInfoLiteRecord& name)> name;
};

// The claim's provider IDs in key order (role, then sequence); a second
// entry of the same key is ignored.
class ClaimProviderIdList {
 public:
  void Add(prepcore::TRecIDInfoRecord entry);
  // A tax ID (sequence 1, "34" for type "S", else "24") and the ID after it.
  void AddClaimProviderIds(std::string_view role, std::string_view taxId, std::string_view taxType,
                           std::string_view qualifier, std::string_view id);
  std::string FindPrimaryLegacyId(std::string_view role) const;
  // In key order, in place: what the caller changes, the list holds.
  prepcore::RecIdList& Entries() { return entries_; }

 private:
  std::vector<std::string> keys_;  // each entry's key, in the same order
  prepcore::RecIdList entries_;
};

// The qualifier of record 80's physician numbers: `stored` itself or a
// literal.
std::string_view PhysicianNumberQualifier(std::string_view stored, std::string_view intermediary,
                                          std::string_view attendingId);

void WritePhysicianRecord(const ClaimRecordContext& ctx, const PhysicianSources& sources);
void WriteClaimProviderIdRecords(const ClaimRecordContext& ctx, std::string_view sequence, prepcore::RecIdList& ids);

}  // namespace instprepare
