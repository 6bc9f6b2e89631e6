// The journal of a claim run in the data folder: the roster, the run date
// and each claim number, recorded before the claim's rows are written. The
// file is held under a lock while its run lives, so a run whose process died
// is told from one still going; the next run takes the dead run's claims back.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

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
  // Written before the roster header is marked generated: a run that dies
  // after it is judged by the header itself.
  bool MarkGenerated();
  // The run's own reversal failed and the user has been told to check the
  // claims: from here on they are the user's, and no later run takes them back.
  void MarkReversalFailed();
  // Closes the journal; it is removed unless keep is set.
  void End(bool keep);

 private:
  bool append(const std::string& line);
  int fd_ = -1;
  std::string path_;
};

// What a journal left by a run that is gone says.
struct AbandonedRun {
  int roster = 0;
  platform::delphi::TDateTime runDate = 0;
  std::vector<long> claims;     // in the order the run took them
  bool generated = false;       // the run got as far as marking its roster
  bool reversalFailed = false;  // the run ended telling the user to check its claims
  int attempts = 0;             // earlier recoveries that could not finish
  bool reported = false;        // the claims it left have been named to the user
};

enum class ClaimReversal {
  removed,  // gone, or never written
  kept,     // moved on by a user: it stays, and never will be taken back
  failed,   // not now (a lock, a table): a later run tries again
};

struct RunRecovery {
  // Whether the roster header shows the run's mark; nullopt when it cannot
  // be read now.
  std::function<std::optional<bool>(const AbandonedRun&)> rosterMarked;
  // Takes one claim back; headerToo is false when only rows that no claim
  // header names may go.
  std::function<ClaimReversal(long number, platform::delphi::TDateTime runDate, bool headerToo)> reverse;
  // Claims of a dead run that stay, at every recovery that finds them;
  // firstTime the first of those. The journal stays with them, so that no
  // later run of its roster bills their lines again.
  std::function<void(const AbandonedRun&, const std::vector<long>& left, bool firstTime)> report;
  // A journal that stays for a later run, its claims not all taken back yet.
  std::function<void(const AbandonedRun&)> held;
};

// Goes through the journals of runs that are gone (journals of live runs
// are left alone): the claims of a run that did not mark its roster are
// taken back, newest first, and the journal removed. Claims that cannot be
// taken back now are tried again by later runs; once kRecoveryAttempts have
// failed, or a claim was moved on, they are reported, and the journal stays
// until none of them is left on file. False when any journal stays.
bool RecoverAbandonedRuns(const std::string& dataDir, const RunRecovery& recovery);

// Parses a journal's text; lines cut short by a crash are passed over.
AbandonedRun ParseRunJournal(const std::string& text);

inline constexpr const char* kRunJournalPrefix = "BSRSTRUN";
inline constexpr const char* kRunJournalExtension = ".JNL";
inline constexpr int kRecoveryAttempts = 3;

}  // namespace roster
