// The values of one transmission log row that the window's commands use.
#pragma once

#include <cstdint>
#include <string>

#include "platform/delphi/date_time.h"

namespace dbaccess {
class TCBDataSet;
}

namespace prepare::log {

struct TransmitLogRow {
  std::string FileName;  // XLFILENAME, the log name
  std::string XmitFile;  // XLXMITFILE, the flat file's name in the server folder
  std::string Lob, PayerId;
  std::string Format;    // XLFORMAT: "E", or "A" and the ANSI version text
  platform::delphi::TDateTime Date = 0;
  std::int32_t Claims = 0, Errors = 0;
};

// The current row of an open log dataset; texts trimmed.
TransmitLogRow ReadTransmitLogRow(dbaccess::TCBDataSet& log);

}  // namespace prepare::log
