// Roster patient control numbers: computed from the billing provider ID,
// the service date, the roster number and the line number alone.
#pragma once

#include <string>
#include <string_view>

#include "platform/delphi/date_time.h"

namespace roster {

// Empty when the line or roster number is not above 0, the provider ID is
// empty or the service date is 0.
std::string RosterPatientControlNumber(int lineNumber, int rosterNumber, std::string_view providerId,
                                       platform::delphi::TDateTime serviceDate);

}  // namespace roster
