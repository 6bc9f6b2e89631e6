// The 270 prepare's restricted LOB and payer list on arbitrary text: every
// ANSI entry read is found again by its LOB and payer. Never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "eligibility/prepare/prepare_restrictions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace eligibility;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<PrepareRestriction> list = ParsePrepareRestrictions(text);
  for (const PrepareRestriction& r : list) {
    const PrepareRestriction* found = FindPrepareRestriction(list, r.lob, r.payer);
    if (r.format == "A" && (!found || found->lob != r.lob || found->payer != r.payer)) std::abort();
  }
  return 0;
}
