// The columns of the transmission log grid and the texts they show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/delphi/date_time.h"

namespace prepare::log {

enum class LogTitleAlignment { Left, Centre, Right };

// How a column turns the stored field text into what the grid shows.
enum class LogCellKind {
  DateTime,     // the date "mm/dd/yyyy", a blank and XLTIME
  AllWhenEmpty, // the value, "<< All >>" when it is empty
  Plain,        // the value as stored (numbers keep their stored decimals)
  Format,       // "NSF", "ANSI (...)" or nothing
};

struct TransmitLogColumn {
  const char* title;
  const char* field;
  int width;  // in characters
  LogTitleAlignment alignment;
  LogCellKind kind;
};

// The visible columns in their order.
const std::vector<TransmitLogColumn>& TransmitLogColumns();
// The hidden field the date column adds to each row.
inline constexpr const char* kTransmitLogTimeField = "XLTIME";

std::string TransmitLogDateText(platform::delphi::TDateTime date, std::string_view time);
std::string TransmitLogAllText(std::string_view value);
// "NSF" for "E"; for a value beginning with "A", "ANSI (" + the rest trimmed + ")"; else "".
std::string TransmitLogFormatText(std::string_view value);

// The cell of a column from the stored texts of its field and of XLTIME
// (dates stored as "yyyymmdd").
std::string TransmitLogCellText(const TransmitLogColumn& column, std::string_view stored, std::string_view storedTime);

}  // namespace prepare::log
