// The edit cycle of a claim kind: the entry points that own the one kept
// claim form and run one session per call in a fixed order (lock, backup
// copy, initialise, modal edit, lock re-check, commit or undo).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "claims/framework/cycle/claim_host_form.h"
#include "claims/framework/cycle/claim_kind.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/interaction/interaction.h"

namespace claims::framework {

// ProcessClaim's result.
enum ProcessClaimResult : std::uint8_t {
  kProcessClean = 0,
  kProcessNonFatal = 1,
  kProcessFatal = 2,
  kProcessCancelled = 3,
  kProcessLockFailed = 4,
  kProcessNotFound = 5,
  kProcessSystemError = 6,
  kProcessAlreadyClean = 7,
  kProcessInappropriateStatus = 8,
};

// Where the cycle finds what it works with; the services of a kind give the
// running program's, tests their own.
struct ClaimCycleEnvironment {
  std::function<core::Core&()> core;
  std::function<platform::UserInteraction&()> interaction;
  std::function<core::recordsets::RecordSetContext()> recordSets;
  // The shared header table, which the callers keep open.
  std::function<ClaimHeaderHandle()> sharedHeader;
  // The table in the kind's claim list slot (empty handle when none).
  std::function<ClaimHeaderHandle()> listHeader;
  // Makes the claim form (nullptr: none can be made).
  std::function<std::unique_ptr<ClaimHostForm>()> createForm;
};


class ClaimEditCycle {
 public:
  ClaimEditCycle(const ClaimKindDescription& kind, ClaimCycleEnvironment environment);
  ~ClaimEditCycle();
  ClaimEditCycle(const ClaimEditCycle&) = delete;
  ClaimEditCycle& operator=(const ClaimEditCycle&) = delete;

  // Opens stored claim claimNo modally. False when it could not be found,
  // locked or backed up, or when the edit ended with Cancel.
  bool ShowClaim(long claimNo, bool readOnly, bool useListTable, bool purgeOnCancel, bool validateOnOpen,
                 bool showCancelRun, edits::TEditValidationList* runList);
  // Makes a new claim and opens it modally; its number when saved, else 0.
  long EnterClaim();
  // Validates and saves claimNo without showing the form; in an interactive
  // run a claim left with errors is then shown for correction.
  std::uint8_t ProcessClaim(long claimNo, bool interactive, edits::TEditValidationList* runList);
  // After a processing run: what ProcessClaim kept open between claims.
  void ProcessRunCleanup();
  // Frees the kept form (and its frames with it).
  void FreeClaim();
  // True when no form is shown; otherwise asks it to close, once, and gives
  // False until it has closed.
  bool ForceCloseClaimForm();

  ClaimHostForm* KeptForm() const { return form_.get(); }
  // The session under way (nullptr between calls).
  ClaimSession* ActiveSession() const { return active_; }
  const ClaimKindDescription& Kind() const { return kind_; }
  const ClaimCycleEnvironment& Environment() const { return env_; }
  // The last ShowClaim found and locked its claim, but the form could not be
  // prepared and was never shown.
  bool PreparationFailed() const { return preparationFailed_; }

 private:
  struct Call;
  class ExitUndo;
  class RunWrites;

  enum class Found { locked, notFound, lockFailed };
  Found seekAndLock(Call& call) const;
  bool ensureForm();
  void trace(const std::string& line) const;
  void errorBox(const std::string& text, bool silent) const;
  void databaseError(const std::string& text) const;
  void logLine(const std::string& text) const;
  void recheckLock(const Call& call, const char* routine, bool silent, const char* tail = nullptr) const;
  // What Cancel would do to the session's claim, for an abandoned session.
  bool undoAsCancel(const Call& call) const;
  // Before the call takes the locked claim: an earlier edit of it that did
  // not end is rolled back from its copy (or its settling completed).
  enum class Earlier { none, rolledBack, purged, failed };
  Earlier rollBackInterrupted(const Call& call) const;
  // The journal and the backup copy of the locked claim, before any row of
  // the call is written. False: none was made.
  bool beginBackup(Call& call) const;
  // The edit stands from here on: the header on disk, then the journal.
  bool keep(Call& call) const;
  void abandon(Call& call, const std::string& why);
  void settleShown(Call& call);
  void writeStatus(const Call& call, const char* status) const;
  // The status a processing run stores for its findings over the status the
  // claim had (nullptr: the save's own stands).
  const char* runStatus(std::uint8_t result, const std::string& before, bool interactive) const;

  const ClaimKindDescription& kind_;
  ClaimCycleEnvironment env_;
  std::unique_ptr<ClaimHostForm> form_;
  ClaimSession session_;
  ClaimSession* active_ = nullptr;
  bool preparationFailed_ = false;
};

}  // namespace claims::framework
