// The claim processing run: selects the waiting claims that pass the run's
// filters, hands each to the claim form's silent validation, counts the
// outcomes, and reports through the activity log and, with its dialog, in
// message boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "claims/operations/processing/process_run_info.h"
#include "platform/interaction/interaction.h"

namespace core {
class Core;
}

namespace claims::operations::processing {

// What the dialog offers the run; absent for an unattended run.
class ProcessRunView {
 public:
  virtual ~ProcessRunView() = default;
  // The progress text and, WithTotals, the bar and the totals.
  virtual void ShowProcessProgress(const std::string& text, bool withTotals) = 0;
  // The dialog's Cancel was pressed.
  virtual bool CancelRequested() const = 0;
  virtual void SetCancelRequested() = 0;
};

struct ProcessRunEnvironment {
  core::Core* core = nullptr;  // settings, folders, the claim form's cancel flag
  platform::UserInteraction* interaction = nullptr;
  ProcessRunView* view = nullptr;
  // Whether the run shows its dialog: final messages then also go to a box.
  bool showDialog = false;
  // The claim form's silent validation and its clean-up after the run.
  std::function<std::uint8_t(long claimNo, bool interactive, edits::TEditValidationList* runList)> processClaim;
  std::function<void()> processRunCleanup;
  // Automatic printing after a run with selected claims (the report layer).
  std::function<void(const TProcessClaimsInfo&)> autoPrintReports;
};

class ProcessClaimsRun {
 public:
  ProcessClaimsRun(const ProcessingKind& kind, ProcessRunEnvironment environment);

  // True when the run went through to its end (also with no claims
  // selected); False when it was cancelled or broken off.
  bool Run(TProcessClaimsInfo& info, bool interactive, bool includeErrorDetails);

  void WriteProcessLog(std::string_view text) const;
  // Logs the text; with the dialog also shows it and returns the answer,
  // else 1 (OK).
  int ReportProcessMessage(std::string_view text, platform::MessageKind kind) const;

 private:
  void showProgress(const std::string& text, bool withTotals) const;
  bool cancelRequested() const;
  void selectClaims(TProcessClaimsInfo& info, std::vector<long>& claims) const;
  bool processClaims(TProcessClaimsInfo& info, const std::vector<long>& claims, bool interactive,
                     bool includeErrorDetails);
  void logTotals(const TProcessClaimsInfo& info, bool includeErrorDetails) const;
  void finalMessage(const TProcessClaimsInfo& info, bool complete) const;
  // The results file and the automatic printing of a run with selected claims.
  void produceResults(const TProcessClaimsInfo& info) const;

  const ProcessingKind& kind_;
  ProcessRunEnvironment env_;
};

// The runs by claim kind; the environment's missing pieces are the program's
// own (the program's core and interaction, the claim forms' entry points).
bool ProcessUB92Claims(TProcessClaimsInfo& info, bool interactive, bool includeErrorDetails,
                       ProcessRunEnvironment environment = {});
bool Process1500Claims(TProcessClaimsInfo& info, bool interactive, bool includeErrorDetails,
                       ProcessRunEnvironment environment = {});

}  // namespace claims::operations::processing
