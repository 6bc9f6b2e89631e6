// What recovering an interrupted prepare run does to the data once the user
// (or the silent setting) has chosen to recover: a run whose transmission
// log row exists had committed and is finished; any other run is reversed,
// its claims and attachments put back at CL, its output and split files set
// aside under a name that is never sent, its archive and detail copies
// removed and the submitter's serial and file sequence put back. Every step
// can be done again, so a recovery that dies part way and starts over ends
// the same.
#pragma once

#include <string>

namespace core {
class Core;
}
namespace dbaccess {
class TCBTable;
}

namespace prepare {

namespace run {
struct PrepareFamily;
}
struct InterruptedRunMarker;

// The suffix of an output or split file that was never sent.
inline constexpr const char* kUnsentFileSuffix = ".UNSENT";

enum class InterruptedRunCase { committed, reversed };

struct InterruptedRunRepair {
  InterruptedRunCase Case = InterruptedRunCase::reversed;
  std::string LogFileName;          // the run's log row (committed)
  int ClaimsReset = 0, AttachmentsReset = 0, RowsPassedOver = 0;
  int FilesSetAside = 0;            // output and split files renamed to kUnsentFileSuffix
  bool SubmitterPutBack = false;
};

// True when the kind's transmission log holds the run's row: by the log
// file name the marker carries, else by the run's date, time and output file.
bool InterruptedRunWasLogged(const run::PrepareFamily& family, const InterruptedRunMarker& marker,
                             std::string& logFileName);

// Empty when every name the marker carries is one its run can have made: an
// output file directly in the server folder, split files directly in the
// split folder of the settings (not a folder of the program's own files),
// none of them a link or one of the program's own files. Else what was
// found ("Its output file: The name ... leads out of its folder."), and the
// marker is damaged: nothing it names may be touched.
std::string InterruptedRunMarkerDamage(const core::Core& core, const run::PrepareFamily& family,
                                       const InterruptedRunMarker& marker);

// Does the repair over the run's process table, open. Throws on any
// failure of the tables or files (a record locked elsewhere included); what
// was done stays done. The marker and the process table are the caller's.
InterruptedRunRepair RepairInterruptedRun(core::Core& core, const run::PrepareFamily& family,
                                          const InterruptedRunMarker& marker, dbaccess::TCBTable& processTable);

// The process table's data file and index in the data folder.
std::string ProcessTableFile(const core::Core& core, const run::PrepareFamily& family, const char* extension);

}  // namespace prepare
