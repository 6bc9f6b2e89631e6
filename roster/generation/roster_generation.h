// The roster claim generation dialog without widgets: the confirmation, the
// request head, the run of the roster library bound for that run alone, its
// progress, messages and activity log lines, and the dialog's states. Before
// the library is loaded the roster is read again under its header lock and
// refused unless it is still waiting in the roster list, clean or with
// non-fatal errors, so that a roster is never billed twice.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "claims/framework/control_table.h"
#include "claims/framework/form_view.h"
#include "libs/roster/roster_records.h"

namespace rosterbilling {

inline constexpr const char* kGenerationFormName = "frmClaimRosterGenerate1500";
inline constexpr const char* kGenerationCaption = "Professional Roster Claim Generation";
inline constexpr int kGenerationHelpContext = 68;
inline constexpr const char* kRosterMessage = "lblRosterMessage";
inline constexpr const char* kRosterProgressBar = "RosterProgressBar";
inline constexpr const char* kBtnGenerate = "BtnGenerate";
inline constexpr const char* kBtnGenerationClose = "BtnClose";
inline constexpr const char* kBtnViewResults = "BtnViewResults";
inline constexpr const char* kBtnViewErrors = "BtnViewErrors";
inline constexpr const char* kStartQuestion = "Ready to start the roster claim generation process?";
inline constexpr const char* kNoLongerEligible = "The selected roster is no longer eligible for this operation.";

const claims::framework::ControlTable& RosterGenerationControls();

// What one call of the library gave.
struct RosterClaimsCall {
  enum class Bound { ok, notLoaded, missingExports };
  Bound bound = Bound::ok;
  std::int32_t code = 0;
  std::string statusMessage;  // GetRosterStatusMessage(code), asked for a failure
};
// Binds the library, runs Generate1500RosterClaims, asks the status message of
// a failure and frees it again; what the call throws passes on.
using RosterClaimsRunner = std::function<RosterClaimsCall(roster::TRosterClaimsRequest&,
                                                          roster::TRosterStatusCallback, void* user)>;
RosterClaimsRunner LibraryClaimsRunner(std::string programFolder);

// The progress bar and the totals as the callback sets them.
struct RosterGenerationProgress {
  int maximum = 0, position = 0;
  int generated = 0, rejected = 0;
  double generatedDollars = 0, rejectedDollars = 0;
};

class RosterGeneration {
 public:
  RosterGeneration(claims::framework::FormView& view, roster::TRosterClaimsRequest& request);

  RosterClaimsRunner runner;
  // Lets the window repaint during the run.
  std::function<void()> processMessages;
  // The results (true) or reject report of the request's roster.
  std::function<void(bool results)> showReport;

  void GenerateClick();
  void Progress(const roster::TRosterStatusInfo& status);
  // BtnClose: true sets the modal result OK.
  bool CloseClick() const { return !running_; }
  // The close query.
  bool CanClose() const { return !reportRunning_; }
  void ViewClick(bool results);

  bool running() const { return running_; }
  bool successful() const { return successful_; }
  std::int32_t result() const { return result_; }
  const RosterGenerationProgress& progress() const { return progress_; }

 private:
  void run();
  std::int32_t callLibrary();
  void fail(const std::string& text);
  void log(const std::string& text) const;

  claims::framework::FormView& view_;
  roster::TRosterClaimsRequest& request_;
  RosterGenerationProgress progress_;
  bool running_ = false, reportRunning_ = false, busy_ = false, successful_ = false;
  std::int32_t result_ = 0;
};

// The dialog's window, modal over the caller's request: true when it was
// closed with BtnClose. The GUI installs it.
using RosterGenerationDialog = std::function<bool(roster::TRosterClaimsRequest&)>;
RosterGenerationDialog& RosterGenerationDialogs();

}  // namespace rosterbilling
