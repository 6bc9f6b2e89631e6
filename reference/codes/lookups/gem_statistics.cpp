/*
 * Adds to the monthly usage count under the fixed type "GEM", passing the result through.
 */
#include "reference/codes/lookups/gem_statistics.h"

#include "core/usage_statistics.h"

namespace reference::codes {

bool AddGEMUsageStatistic(char ClaimType, int Count, platform::delphi::TDateTime Date) {
  return core::AddMonthlyUsageStatistic("GEM", ClaimType, Count, Date);
}

}  // namespace reference::codes
