// The output file name of the prepare set-up after the submitter search:
// the custom name of the prepare library when the site asks for one, the
// default name when it is empty, and the default name again, with a warning
// in the activity log, when it is not a plain file name: the name becomes a
// path in the server folder, and a name from a submitter row or a library
// must not lead out of it.
#pragma once

#include <string>

#include "platform/delphi/date_time.h"

namespace core {
class Core;
}

namespace prepare::gui {

struct PrepareSetupKind;

struct OutputFileNameRequest {
  std::string lob;      // empty for all
  std::string payerID;  // empty for all
  std::string current;  // the name so far (the submitter's)
  platform::delphi::TDateTime now = 0;
  std::string programFolder;  // where the library is looked for first
};

// The library's name, or the current one after a failure (each logged).
std::string CustomOutputFileName(core::Core& core, const PrepareSetupKind& kind, const OutputFileNameRequest& request);

// The whole rule: custom name when enabled, then the default and plain-name fallbacks.
std::string PrepareOutputFileName(core::Core& core, const PrepareSetupKind& kind, const OutputFileNameRequest& request);

// The site's default name, or the built-in one when that is no plain file name.
std::string DefaultPrepareOutputFileName(const core::Core& core, const PrepareSetupKind& kind);

}  // namespace prepare::gui
