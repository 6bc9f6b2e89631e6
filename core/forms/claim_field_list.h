// The claim-list column layouts: per claim type (institutional "UB92",
// professional "1500") and list kind (pre-transmit, transmitted, paid), the
// columns in order with width and heading. Kept in the per-user store under
// "Claim\Field List <type>\<kind name>", one subkey per column; the local
// site file may supply a default for users without a stored layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {
class Core;
}

namespace core::forms {

struct TClaimFieldListRecord {
  std::string FieldName;
  std::string Description;
  std::int32_t Width = 10;
  std::string Heading;
  std::uint32_t Reserved = 0;
};

// Position = column order.
using TClaimFieldList = std::vector<TClaimFieldListRecord>;

inline constexpr int kClaimListKindCount = 3;
inline constexpr std::string_view kInvalidClaimField = "<< INVALID FIELD >>";

// "Pre-Transmit Claims", "Transmitted Claims", "Paid Claims"; "" for
// another kind.
std::string_view ClaimListKindName(int kind);
// "Claim\Field List UB92\Pre-Transmit Claims" and its kin; "" for a bad kind.
std::string ClaimFieldListKey(bool institutional, int kind);
// "Claim Field List UB92 - Pre-Transmit Claims" and its kin.
std::string ClaimFieldListSiteSection(bool institutional, int kind);

// Replaces the list with the stored layout: the user's when the user's key
// exists (even empty), else the site default of the install copy of the
// site file, else the built-in default. A bad kind gives an empty list.
void LoadClaimFieldList(Core& core, bool institutional, TClaimFieldList& list, int kind);
// Replaces the user's layout with the list. False when the kind is bad or
// the store refused the write. Columns whose field name cannot name a key
// (empty, or holding "\", "]" or a line break) are left out.
bool SaveClaimFieldList(Core& core, bool institutional, const TClaimFieldList& list, int kind);
void ClearClaimFieldList(TClaimFieldList& list);
void CopyClaimFieldListRecord(const TClaimFieldListRecord& source, TClaimFieldListRecord& dest);

// The layout used when neither store has one.
TClaimFieldList DefaultClaimFieldList(bool institutional, int kind);

}  // namespace core::forms
