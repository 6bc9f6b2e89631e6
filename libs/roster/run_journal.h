// The journal of a claim run in the data folder: the roster, the run date
// and each claim number, recorded before the claim's rows are written. The
// file is held under a lock while its run lives, so a run whose process died
// is told from one still going; the next run takes the dead run's claims back.
#pragma once

#include <functional>
#include <string>

#include "platform/delphi/date_time.h"

namespace roster {

class RunJournal {
 public:
  RunJournal() = default;
  ~RunJournal() { End(true); }
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;

  // Creates and locks the journal; false when it cannot be written.
  bool Begin(const std::string& dataDir, int roster, platform::delphi::TDateTime runDate);
  // Records a claim number on disk before its rows are written.
  bool Record(long claimNumber);
  // The roster is marked generated: its claims stay.
  void MarkGenerated();
  // Closes the journal; it is removed unless keep is set (claims of the run
  // may remain, so a later run takes them back).
  void End(bool keep);

 private:
  bool append(const std::string& line);
  int fd_ = -1;
  std::string path_;
};

// Takes back the claims of every journal whose run is gone and that had not
// marked its roster generated, newest claim first, and removes the journal.
// reverse(number, runDate) removes one claim; false keeps the journal for a
// later run. Journals of live runs are left alone. False when any failed.
bool RecoverAbandonedRuns(const std::string& dataDir,
                          const std::function<bool(long, platform::delphi::TDateTime)>& reverse);

inline constexpr const char* kRunJournalPrefix = "BSRSTRUN";
inline constexpr const char* kRunJournalExtension = ".JNL";

}  // namespace roster
