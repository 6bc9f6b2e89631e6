/*
 * Turns a dollar amount into Currency units, 1.5 becoming 15,000.
 */
#include "common/prepare_records.h"

#include <limits>

#include "platform/delphi/currency.h"

namespace common {

std::int64_t CurrencyUnits(double dollars) {
  if (const auto c = platform::delphi::Currency::TryFromDouble(dollars)) return c->Units();
  // Only NaN differs from itself; neither limit fits it.
  if (dollars != dollars) return 0;
  return dollars < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

}  // namespace common
