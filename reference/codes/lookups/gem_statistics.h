// The count of ICD-9 to ICD-10 mapping choices made while claims were
// keyed, one STATDATA row ("GEM") per claim kind and month.
#pragma once

#include "platform/delphi/date_time.h"

namespace reference::codes {

// Adds Count to the month of Date for ClaimType ("I" institutional, "P"
// professional) under a file lock of five attempts, so that counts from
// several workstations add up. True when the row is written, and when
// advanced statistics are off (nothing is written); a table that cannot be
// opened, locked or written gives False. Nothing is shown to the user.
bool AddGEMUsageStatistic(char ClaimType, int Count, platform::delphi::TDateTime Date);

}  // namespace reference::codes
