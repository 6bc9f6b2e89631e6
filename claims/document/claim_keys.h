// Key texts of a claim's record set, the same for both claim kinds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace claims::document {

// The claim number as the record sets key it: right-aligned in ten
// characters ("%10.10s"); a backup copy keys under the negated number.
std::string ClaimKeyText(std::int32_t claim);
// Two-digit sequences of payer and code rows: "%.2d".
std::string TwoDigitSeq(int seq);

// The three payer rows of a claim and their CP_PAYSEQ.
inline constexpr int kPayerSlots = 3;
inline constexpr std::array<std::string_view, kPayerSlots> kPayerSeqs = {"01", "02", "03"};
// The slot of a stored CP_PAYSEQ, or -1 for any other text.
int PayerSlotOfSeq(std::string_view seq);

}  // namespace claims::document
