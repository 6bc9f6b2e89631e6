// Monthly counters of the usage statistics table STATDATA: one row per
// counter type, claim kind and month, added to by every workstation.
#pragma once

#include <string_view>

#include "platform/delphi/date_time.h"

namespace core {

// The first and the last day of the month of date (times dropped).
platform::delphi::TDateTime FirstDayOfMonth(platform::delphi::TDateTime date);
platform::delphi::TDateTime LastDayOfMonth(platform::delphi::TDateTime date);

// Adds count to the row of type (three characters, "GEM", "AAK" ...),
// claimType ('I' institutional, 'P' professional) and the month of date,
// appending the row when the month has none. The table is file-locked with
// five attempts, so that counts from several workstations add up. True when
// the row is written, and when advanced statistics are off (nothing is
// written); a table that cannot be opened, locked or written gives False.
// Nothing is shown to the user.
bool AddMonthlyUsageStatistic(std::string_view type, char claimType, int count, platform::delphi::TDateTime date);

}  // namespace core
