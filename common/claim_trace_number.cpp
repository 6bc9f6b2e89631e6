/*
 * Builds the trace number by plain joining; the precision pads with zeros, so claim 123 becomes
 * 0000000123.
 */
#include "common/claim_trace_number.h"

#include "platform/delphi/format_date_time.h"
#include "platform/delphi/format.h"

namespace common {

std::string ClaimTraceNumber(double date, long claim, char letter) {
  return platform::delphi::FormatDateTime("yyyymmdd", date) + platform::delphi::Format("%-10.10d", claim) +
         std::string(1, letter);
}

}  // namespace common
