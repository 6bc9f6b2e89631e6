// The preferred HETS provider list on arbitrary text: what reads is written
// back and reads again to the same entries. Never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "eligibility/hets/hets_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace eligibility::hets;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const PreferredProviderList items = ParsePreferredHETSProviders(text);
  const std::string written = FormatPreferredHETSProviders(items);
  if (FormatPreferredHETSProviders(ParsePreferredHETSProviders(written)) != written) std::abort();
  return 0;
}
