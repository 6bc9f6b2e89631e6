// The countdown of the scheduled activity notice: the time left, lowered by
// one second each second, shown as minutes and seconds until 15 seconds are
// left, then as a fixed text.
#pragma once

#include <string>

#include "platform/delphi/date_time.h"

namespace admin {

inline constexpr const char* kScheduleTime1Text = "Scheduled to begin in ";
inline constexpr const char* kScheduleSoonText = "Scheduled to begin in less than 15 seconds";

class ScheduleNoticeCountdown {
 public:
  explicit ScheduleNoticeCountdown(platform::delphi::TDateTime remaining) : remaining_(remaining) {}

  // One second has passed.
  void Second();
  platform::delphi::TDateTime Remaining() const { return remaining_; }
  bool Soon() const { return soon_; }
  // "nn:ss" of the time left.
  std::string RemainingText() const;

 private:
  platform::delphi::TDateTime remaining_;
  bool soon_ = false;
};

}  // namespace admin
