// The program-wide list of Not Otherwise Classified procedure codes: filled
// from NOCCODES.CTL by the shell at start and freed at its end, read by the
// edit engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

// Sorted without regard to case, each code once.
using NocCodeList = std::vector<std::string>;

// The program-wide list (empty until loaded).
NocCodeList& NocCodes();

// Whether the list holds the code (case ignored).
bool IsNocCode(std::string_view code);

}  // namespace core
