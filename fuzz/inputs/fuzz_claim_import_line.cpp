// The claim import line format on arbitrary text: a line that reads is
// written back to the same claim, and its reject reason is given for both
// kinds. Never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "outside/claimimport/claim_file_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace outside::claimimport;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  SplitFields(line);
  IsDateText(line);
  ParseCharges(line);
  const auto claim = ParseClaimLine(line);
  if (!claim) return 0;
  RejectReason(*claim, true);
  RejectReason(*claim, false);
  const auto again = ParseClaimLine(FormatClaimLine(*claim));
  if (!again || FormatClaimLine(*again) != FormatClaimLine(*claim)) std::abort();
  return 0;
}
