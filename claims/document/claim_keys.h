// Key texts of a claim's record set, the same for both claim kinds.
#pragma once

#include <cstdint>
#include <string>

namespace claims::document {

// The claim number as the record sets key it: right-aligned in ten
// characters ("%10.10s"); a backup copy keys under the negated number.
std::string ClaimKeyText(std::int32_t claim);
// Two-digit sequences of payer and code rows: "%.2d".
std::string TwoDigitSeq(int seq);

}  // namespace claims::document
