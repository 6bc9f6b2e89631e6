// The rules both prepare libraries share for legacy identifiers next to an
// NPI: whether a tax ID counts as a legacy ID for the claim's payer, and the
// masking of one identifier list against the handling list of the NPI rule
// in force. The roles, loops and qualifiers of each claim type are the
// caller's.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "libs/prepcore/rec_id_list.h"

namespace prepcore {

// The legacy qualifiers of each claim type, between bars.
inline constexpr std::string_view kProfessionalLegacyQualifiers = "|1A|1B|1C|1D|1E|1H|G2|";
inline constexpr std::string_view kInstitutionalLegacyQualifiers = "|1A|1B|1C|1D|1H|G2|";

// Is the trimmed qualifier in the list? Only when `level5010` (ANSI output
// at version level 2 or more).
bool IsLegacyIdQualifier(std::string_view qualifier, bool level5010,
                         std::string_view list = kProfessionalLegacyQualifiers);

struct TaxIdLegacyQuery {
  std::string_view Qualifier, Lob, Payer, IntermediaryCode;
  bool TaxIdsAreLegacy = false;
  std::string_view HandlingList;
  std::string_view LoopId;
  bool Primary = false, Secondary = false;
  // The options that name LOB/payer pairs whose tax IDs are (not) legacy.
  std::string_view LegacyList, NotLegacyList;
};
bool IsTaxIdLegacyForPayer(const TaxIdLegacyQuery& query);

struct LegacyMaskQuery {
  std::string_view Owner;
  std::string_view HandlingList, LoopId;
  bool Primary = false;
  bool Level5010 = false;
  // The payer slots' default qualifiers; empty ones count for nothing.
  std::span<const std::string> PayerQualifiers;
  std::string_view LegacyQualifiers = kProfessionalLegacyQualifiers;
};
// Every non-tax identifier of the owner: dropped when the handling list
// forces it out, or, unless the list forces it in, when its qualifier is a
// payer's, "1G" or a 5010 legacy qualifier.
void MaskLegacyIds(RecIdList& ids, const LegacyMaskQuery& query);

// Is the qualifier one of the tax ID qualifiers ("24", "34", "EI", "SY", "E", "S")?
bool IsTaxIdQualifier(std::string_view qualifier);

}  // namespace prepcore
