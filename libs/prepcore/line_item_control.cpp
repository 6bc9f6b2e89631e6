#include "libs/prepcore/line_item_control.h"

#include <cstdio>

namespace prepcore {

std::string BuildLineItemControlNumber(int line, char letter, double claim, platform::delphi::TDateTime runDate) {
  const auto date = platform::delphi::TryDecodeDate(runDate);
  char text[64];
  std::snprintf(text, sizeof text, "%-3.3d%c%-10.10lld%02d%02d%04d", line, letter, static_cast<long long>(claim),
                date ? date->month : 0, date ? date->day : 0, date ? date->year : 0);
  return text;
}

}  // namespace prepcore
