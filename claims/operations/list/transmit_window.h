// The transmit-date window of the claim list: transmitted and paid claims
// show from a limit date on by default, the window widens as the user
// scrolls above the first row, and a one-time notice explains it.
#pragma once

#include <string>

#include "platform/delphi/date_time.h"

namespace claims::operations::list {

using platform::delphi::TDateTime;

// today moved back by months (the day kept, or the target month's last day);
// 0 (no limit) when the limit is off or months is not above 0.
TDateTime TransmitDateLimit(TDateTime today, bool limitOn, int months);

// The transmit-from bound after a scroll above the first row; the same bound
// when nothing widens it (no bound, or an increment of 0).
TDateTime WidenedTransmitFrom(TDateTime transmitFrom, int incrementMonths);

// The notice shown once per user when a transmitted location is first chosen.
std::string TransmitWindowNotice(int months, const std::string& productName);

}  // namespace claims::operations::list
