// The line item control number of a service line: the line number "%-3.3d",
// the claim type's letter, the claim number "%-10.10d" and the run's start
// date "mmddyyyy".
#pragma once

#include <string>

#include "platform/delphi/date_time.h"

namespace prepcore {

std::string BuildLineItemControlNumber(int line, char letter, double claim, platform::delphi::TDateTime runDate);

}  // namespace prepcore
