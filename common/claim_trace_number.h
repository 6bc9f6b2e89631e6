// The claim trace number: the date "yyyymmdd", the claim number "%-10.10d"
// and the claim-type letter ("U" institutional, "H" professional). The
// prepare commit writes it onto claims; the 277 posting matches by it.
#pragma once

#include <string>

namespace common {

std::string ClaimTraceNumber(double date, long claim, char letter);

}  // namespace common
