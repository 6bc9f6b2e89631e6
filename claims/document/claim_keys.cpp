/*
 * Builds the fixed-width key texts and turns a payer sequence back into its slot.
 */
#include "claims/document/claim_keys.h"

#include <cstdio>

namespace claims::document {

std::string ClaimKeyText(std::int32_t claim) {
  char buffer[24];
  // Claim 123 gives seven blanks and 123; the precision cuts longer texts to ten characters.
  std::snprintf(buffer, sizeof buffer, "%10.10s", std::to_string(claim).c_str());
  return buffer;
}

std::string TwoDigitSeq(int seq) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.2d", seq);
  return buffer;
}

int PayerSlotOfSeq(std::string_view seq) {
  for (int i = 0; i < kPayerSlots; ++i)
    if (seq == kPayerSeqs[static_cast<std::size_t>(i)]) return i;
  return -1;
}

}  // namespace claims::document
