// The vaccine code lists of the roster types and their overrides.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "libs/roster/control_settings.h"

namespace roster {

// The built-in list of a roster type ("code - description"), empty for an unknown type.
std::vector<std::string_view> BuiltInVaccineCodes(std::string_view rosterType);

// The entries of an override text: parts between "|", trimmed and cut to
// 128, empty parts dropped, at most 40.
std::vector<std::string> ParseRosterCodeOverride(std::string_view overrideText);

// The list the vaccine code pop-up offers: the type's override when it
// holds an entry, else the built-in list.
std::vector<std::string> RosterVaccineCodeList(std::string_view rosterType, const TRosterControlSettings& settings);

// Whether each line of a roster of this type needs its own diagnosis.
inline bool LineDiagnosisRequired(std::string_view rosterType) { return rosterType == "R"; }

}  // namespace roster
