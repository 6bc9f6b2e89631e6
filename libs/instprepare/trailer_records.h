// The trailers of the UB-92 file: 90 closes a claim or attachment with its
// record counts, charge sums and the start of its remarks, 91 carries the
// rest of the remarks, 95 closes a provider batch and 99 a file group.
#pragma once

#include <string>

#include "libs/instprepare/record_context.h"

namespace instprepare {

// How many characters of the remarks record 90 shows for the claim.
std::size_t RemarksShownInClaimTrailer(const InstitutionalRunState& run);
// Where record 91 takes the remarks up: after this many characters.
std::size_t RemarksBeforeRecord91(const InstitutionalRunState& run);

void WriteClaimTrailerRecord(const ClaimRecordContext& ctx);
void WriteRemarksRecord(const ClaimRecordContext& ctx);
void WriteBatchTrailerRecord(const ClaimRecordContext& ctx);
void WriteFileGroupTrailerRecord(const ClaimRecordContext& ctx);

}  // namespace instprepare
