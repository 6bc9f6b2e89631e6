// The journal of an import run in the data folder: written (and held under a
// lock) before the process table is created, it names the run and the first
// claim number the counters could give it. A run whose process died leaves
// it unlocked; the next import, or the claim menu, ends that run as a failed
// run ends: the claims it began are taken back (those still as it left them),
// the process table removed and the recorded run invalidated.
#pragma once

#include <string>

#include "platform/delphi/date_time.h"

namespace claims::operations::import {

struct ImportEnvironment;

class ImportJournal {
 public:
  ImportJournal() = default;
  ~ImportJournal();
  ImportJournal(const ImportJournal&) = delete;
  ImportJournal& operator=(const ImportJournal&) = delete;

  // Creates and locks the journal; false when it cannot be written.
  bool Begin(const std::string& dataDir, const char* name, platform::delphi::TDateTime runStart, long firstClaim);
  // Removes the journal: the run has ended, either way.
  void End();
  bool Active() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
};

struct InterruptedImportRun {
  platform::delphi::TDateTime runStart = 0;
  long firstClaim = 0;
};

// Parses a journal's text; false when it is not a whole journal.
bool ParseImportJournal(const std::string& text, InterruptedImportRun& run);

// Ends a run of the kind whose process died. True when there was none or it
// has been ended; false when its claims could not all be taken back (the
// journal stays, and a later call tries again). A live run is left alone.
bool EndInterruptedImportRun(const ImportEnvironment& env);

}  // namespace claims::operations::import
