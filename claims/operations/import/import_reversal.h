// The claim import reversal without its forms: the recorded run and the
// choice of what to reverse, the list's source (the process table of the run
// or the unprocessed claims of a date range), its check marks, and the loop
// that marks the checked claims deleted. The loop writes the checked claims
// as a journal before its first change; a reversal killed half way is
// finished by the next one, or by the next opening of the claim menu.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/delphi/date_time.h"

namespace core {
class Core;
}
namespace dbaccess {
class TCBTable;
}
namespace platform {
class UserInteraction;
}

namespace claims::operations::import {

struct ClaimImportKind;

// The most recent run of a kind as KESTR32.INI of the server folder records it.
struct RecordedImportRun {
  platform::delphi::TDateTime date = 0;
  long firstClaim = -1, lastClaim = -1;
  bool usable = false;
};
RecordedImportRun ReadRecordedImportRun(const core::Core& core, const ClaimImportKind& kind);

// What the first dialog hands to the list.
struct ReversalParameters {
  bool institutional = true;
  platform::delphi::TDateTime startDate = 0, endDate = 0;
  long firstClaim = -1, lastClaim = -1;
};

enum class ReversalOption { none, mostRecent, dateRange };

// The choice of the first dialog: Continue's enabling and the parameters.
class ReversalChoice {
 public:
  ReversalChoice(bool institutional, const RecordedImportRun& run) : institutional_(institutional), run_(run) {}
  const RecordedImportRun& Run() const { return run_; }
  // The "(Imported: mm/dd/yyyy)" label; empty when the run is not usable.
  std::string RunLabel() const;
  // Dates as typed in the MM/DD/YYYY boxes.
  bool ContinueEnabled(ReversalOption option, const std::string& from, const std::string& thru) const;
  ReversalParameters Parameters(ReversalOption option, const std::string& from, const std::string& thru) const;

 private:
  bool institutional_;
  RecordedImportRun run_;
};

// One row of the list's grid.
struct ReversalRow {
  long claim = 0;
  platform::delphi::TDateTime importDate = 0, servFrom = 0, servThru = 0;
  std::string lob, provider, pcn, patient;
  double charges = 0;
};

class ClaimImportReversal {
 public:
  ClaimImportReversal(const core::Core& core, const ReversalParameters& parameters,
                      platform::UserInteraction& interaction);
  ~ClaimImportReversal();
  ClaimImportReversal(const ClaimImportReversal&) = delete;
  ClaimImportReversal& operator=(const ClaimImportReversal&) = delete;

  bool FromProcessTable() const { return fromProcessTable_; }
  // The claim table's filter when it is the source.
  const std::string& ClaimFilter() const { return claimFilter_; }
  // The rows of the source, in its order.
  std::vector<ReversalRow> Rows();

  void Toggle(long claim);
  void CheckAll();
  void UncheckAll() { checked_.clear(); }
  bool Checked(long claim) const { return checked_.contains(claim); }
  bool DeleteEnabled() const { return !checked_.empty(); }

  // After "Ready to delete the selected claims?": each checked claim still
  // unprocessed in the claim list becomes "DEL" under its own lock; every
  // other one is warned about (a missing one from a date range silently
  // skipped). False when cancelled or the journal cannot be written.
  bool DeleteChecked();

 private:
  ReversalRow rowOf(dbaccess::TCBTable& t) const;
  std::string description(long claim, dbaccess::TCBTable& claims);

  const core::Core& core_;
  const ClaimImportKind& kind_;
  ReversalParameters parameters_;
  platform::UserInteraction& ui_;
  std::unique_ptr<dbaccess::TCBTable> claims_, process_;
  bool fromProcessTable_ = false;
  std::string claimFilter_;
  std::set<long> checked_;
};

// Finishes a reversal of the kind that was killed: the claims of its journal
// still unprocessed in the claim list become "DEL", then the journal goes.
// True when there was none or it is finished.
bool FinishInterruptedReversal(const core::Core& core, const ClaimImportKind& kind);
bool ReversalJournalExists(const core::Core& core, const ClaimImportKind& kind);

}  // namespace claims::operations::import
