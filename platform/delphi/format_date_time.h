// Dates and times as text, by the original run time's pattern letters
// (case does not matter):
//   d dd ddd dddd   day, two-digit day, short and long day name
//   ddddd dddddd    ShortDateFormat, LongDateFormat
//   m mm mmm mmmm   month, two-digit month, short and long month name; m and
//                   mm mean minutes right after an hour (h, hh) or right
//                   before seconds (s, ss), so "hh:mm" and "mm:ss" are times
//   yy yyyy         two- and four-digit year
//   h hh n nn s ss  hour, minute, second (hours 1-12 when an am/pm follows)
//   z zzz           milliseconds
//   t tt            ShortTimeFormat, LongTimeFormat
//   am/pm a/p ampm  the half-day marker (the pattern's own case; ampm uses
//                   TimeAMString/TimePMString)
//   c               ShortDateFormat, and LongTimeFormat when there is a time
//   / :             DateSeparator, TimeSeparator
//   "x" 'x'         literal text; any other character stands for itself
#pragma once

#include <string>
#include <string_view>

#include "platform/delphi/date_time.h"
#include "platform/delphi/format_settings.h"

namespace platform::delphi {

// Throws EConvertError for a value outside years 1..9999 (or NaN).
// An empty pattern formats as "c".
std::string FormatDateTime(std::string_view pattern, TDateTime value,
                           const FormatSettings& settings = DefaultFormatSettings());

std::string DateToStr(TDateTime value, const FormatSettings& settings = DefaultFormatSettings());
std::string TimeToStr(TDateTime value, const FormatSettings& settings = DefaultFormatSettings());
std::string DateTimeToStr(TDateTime value, const FormatSettings& settings = DefaultFormatSettings());

}  // namespace platform::delphi
