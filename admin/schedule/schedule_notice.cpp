#include "admin/schedule/schedule_notice.h"

#include <cmath>

#include "platform/delphi/format_date_time.h"

namespace admin {

void ScheduleNoticeCountdown::Second() {
  if (soon_) return;
  remaining_ -= 1.0 / 86400.0;
  // Compared in whole seconds: the sum of many small steps is never exact.
  if (std::llround(remaining_ * 86400.0) > 15) return;
  remaining_ = 0;
  soon_ = true;
}

std::string ScheduleNoticeCountdown::RemainingText() const {
  // Rounded to the second first, so 4:59.9996 does not read as 04:59.
  const double seconds = std::round(remaining_ * 86400.0);
  return platform::delphi::FormatDateTime("nn:ss", seconds / 86400.0);
}

}  // namespace admin
