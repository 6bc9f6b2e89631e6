// The provider batch header record 10 and, for ANSI output, the billing
// provider name record 11. The run has closed the open batch and numbered
// the new one; the claim that opens it is loaded.
#pragma once

#include <string_view>

#include "libs/instprepare/record_context.h"

namespace instprepare {

void WriteProviderBatchHeaderRecord(const ClaimRecordContext& ctx);
void WriteBillingProviderNameRecord(const ClaimRecordContext& ctx);

// One of the claim's payers has this LOB and a provider number.
bool IsOtherPayerLob(const LoadedClaim& claim, std::string_view lob);

// The mandated-NPI rule's drop of a secondary ID of an ANSI loop (at-sign
// markers of the handling list).
struct SecondaryIdDrop {
  const InstitutionalRunState& run;
  bool Dropped(std::string_view qualifier, std::string_view loop) const;
};

}  // namespace instprepare
