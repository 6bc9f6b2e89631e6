// The 276 claim status request run of one claim kind below its dialog: the
// process table build, the checks, the request library call, the 276
// translation, the update of the requested claims with their history rows
// and queue entries, and the removal of the table's locks. Requested claims
// are marked all or none: a failure part-way puts back what the run wrote
// and deletes the request file, so that nothing is sent that the claims do
// not show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/request_file_journal.h"
#include "responses/status_request/status_process_table.h"
#include "responses/status_request/status_request_records.h"

namespace core {
class Core;
}
namespace prepare::run {
class PrepareMessageSink;
}

namespace responses::status_request {

// What the run changes on its window.
class ClaimStatusRunWindow {
 public:
  virtual ~ClaimStatusRunWindow() = default;
  // The progress label (ShowClaimStatusRequestProgress); pending messages run after.
  virtual void ShowProgress(std::string_view text) = 0;
  // The library's progress record (UpdateRequestProgress).
  virtual void UpdateRequestProgress(const TClaimStatusPrepareStatus& status) = 0;
  virtual void ProcessMessages() = 0;
  virtual void ResetProgressBar() = 0;
  virtual void DisableCancel() = 0;
  virtual void EnablePrepare() = 0;
};

// The journal of the kind's run in the data folder: while it is there, the
// request file, the claims' marks and their history rows are one change not
// yet committed.
std::string ClaimStatusRequestJournalPath(const core::Core& core, const StatusRequestFamily& family);

// Rolls back a run of the kind that died after it began to write its
// request file: the marks go back as they were, its history rows go, and so
// does its file. The kind's shared claim table must be open. A run still
// going elsewhere is left alone. What is put back goes to the activity log.
common::DeadRunRecovery RecoverInterruptedClaimStatusRequest(core::Core& core, const StatusRequestFamily& family);

// Library results of the call besides the library's own.
inline constexpr int kLibraryMissing = 5;

class ClaimStatusRequestRun {
 public:
  // programFolder: where the request library is looked for (then its
  // fixed subfolder), never the working folder.
  ClaimStatusRequestRun(core::Core& core, const StatusRequestFamily& family,
                        prepare::run::PrepareMessageSink& messages, ClaimStatusRunWindow& window,
                        std::string programFolder);

  // RunUB92ClaimStatusRequest: True at its normal end (also when nothing
  // qualified); False when refused, cancelled or failed.
  bool Run(TClaimStatusPrepareRequest& request);

  // The Cancel button while the run is running.
  void RequestCancel();
  bool Running() const { return running_; }
  bool InLibraryCall() const { return inLibraryCall_; }
  bool Cancelled() const { return cancelled_; }

  // The steps, each as the run calls it.
  int CallLibrary(TClaimStatusPrepareRequest& request);
  bool ConvertRequestFile(TClaimStatusPrepareRequest& request);
  bool UpdateRequestDetails(TClaimStatusPrepareRequest& request);
  bool RemoveProcessTable(TClaimStatusPrepareRequest& request, bool keep);

 private:
  void Progress(std::string_view text);
  std::string RequestFilePath(const TClaimStatusPrepareRequest& request) const;
  void DeleteRequestFile(const TClaimStatusPrepareRequest& request);
  // Puts back the claims the run marked, and removes their history rows and its file.
  void rollBackRun();
  static void LibraryProgress(void* user, TClaimStatusPrepareStatus* status);

  core::Core& core_;
  const StatusRequestFamily& family_;
  prepare::run::PrepareMessageSink& messages_;
  ClaimStatusRunWindow& window_;
  std::string programFolder_;
  bool running_ = false, inLibraryCall_ = false, cancelled_ = false;
  void (*cancelExport_)() = nullptr;
  bool openedClaims_ = false;
  std::string savedTag_;
  // Open from before the library writes the file until the update commits.
  common::RequestFileJournal journal_;
};

// The activity log line of the kind's run (an empty text: the time stamp alone).
void LogClaimStatusActivity(const core::Core& core, const StatusRequestFamily& family, std::string_view text);

}  // namespace responses::status_request
