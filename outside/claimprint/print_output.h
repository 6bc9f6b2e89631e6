// What both print runs of the stand-ins share: field texts read through the
// caller's session, stored dates shown, and the finished PDF put into the
// install folder's private/print/ with its line in PRINTRUN.LOG and, on
// preview, opened with the request's reader.
#pragma once

#include <string>

#include "platform/engine/include/engine4.h"

namespace outside::claimprint {

// The field's text trimmed; memo fields give their memo.
std::string FieldText(CODE4 code, DATA4 data, const char* name);
// "yyyymmdd" as MM/DD/YYYY; blank stays blank.
std::string StoredDateText(const std::string& stored);

struct PrintedFile {
  std::string installDir;  // the request's
  std::string name;        // plain file name
  std::string logLine;     // after the name
  bool preview = false;
  std::string reader;      // the request's reader program
};

// False when the file could not be written. The file goes in beside the old
// one and is renamed over it; a reader that will not start leaves it there.
bool PublishPrintedFile(const PrintedFile& file, const std::string& bytes, std::string* path = nullptr);

}  // namespace outside::claimprint
