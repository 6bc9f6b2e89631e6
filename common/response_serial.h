// The six-digit serial an acknowledgment carries in its listing: made from
// the control number of the functional group it acknowledges, which the
// prepare runs number serial + "001".
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "common/text_util.h"

namespace common {

// At least 4 characters ending in "001": the rest before "001" as a number,
// zero-filled to 6 digits; otherwise, or when the rest is no number,
// "000000".
inline std::string SerialFromGroupControl(std::string_view control) {
  const std::string_view c = TrimView(control);
  if (c.size() < 4 || c.substr(c.size() - 3) != "001") return "000000";
  const std::string_view rest = c.substr(0, c.size() - 3);
  long value = 0;
  for (char ch : rest) {
    if (ch < '0' || ch > '9' || value > 99999999) return "000000";
    value = value * 10 + (ch - '0');
  }
  char buffer[24];  // room for any long: GCC cannot always see the bound above
  std::snprintf(buffer, sizeof buffer, "%06ld", value);
  return buffer;
}

}  // namespace common
