// The claim status request dialog without its widgets: the LOB and payer
// lists, the submitter's test/production default, the payer type-ahead, the
// Prepare checks and the request it fills, the run it starts, the button
// states after it, and the close rules. TfrmUB92RequestAnsi276 and
// Tfrm1500RequestAnsi276 show this state and pass their events to it; its
// messages go through the current interaction.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "responses/status_request/status_process_table.h"
#include "responses/status_request/status_request_records.h"
#include "responses/status_request/status_request_run.h"

namespace core {
class Core;
}

namespace responses::status_request {

class ClaimStatusRequestDialogState {
 public:
  ClaimStatusRequestDialogState(core::Core& core, const StatusRequestFamily& family, ClaimStatusRunWindow& window);
  ~ClaimStatusRequestDialogState();

  core::Core& Core;
  const StatusRequestFamily& Family;
  // Where the request library is looked for; empty: the program's folder.
  std::string ProgramFolder;

  std::vector<std::string> LobEntries;
  int LobIndex = -1;
  std::vector<std::string> PayerEntries;
  int PayerIndex = 0;
  bool PayerEnabled = false;
  bool Production = true;  // rbSubmitStatusProduction, else rbSubmitStatusTest

  bool PrepareEnabled = true, PrepareVisible = true;
  bool CancelEnabled = true;
  std::string CancelCaption = "&Cancel";
  bool ViewResultsVisible = false, ViewErrorsVisible = false;

  bool FirstActivation = true;
  std::string RequestFileName;
  bool Busy = false;
  bool ReportShowing = false;
  int RunResult = 1;
  std::string PayerTypeAhead;
  TClaimStatusPrepareRequest Request;

  void FormCreate();
  void FormActivate();
  void FillLobList();
  void FillPayerList();
  // True only when the first key (the LOB and payer themselves) is found.
  bool ApplySubmitterDefaults(const std::string& lob, const std::string& payerId);
  void cbLOBChange();
  void cbPayerChange();
  // Returns the key the box gets instead (3: none of its own search).
  char cbPayerKeyPress(char key);
  // True when the run is to start (the kick-off timer is enabled).
  bool BtnPrepareStatusClick();
  // The timer: the run, then the buttons.
  void KickOffTimerTimer();
  // True when the dialog closes (with RunResult).
  bool BtnCancelClick();
  bool FormCloseQuery() const { return !ReportShowing; }

  bool Running() const;
  std::string SelectedLob() const;
  std::string SelectedPayerID() const;

 private:
  // The run's window: the buttons are this state's, the rest the form's.
  class RunWindow : public ClaimStatusRunWindow {
   public:
    RunWindow(ClaimStatusRequestDialogState& state, ClaimStatusRunWindow& form) : state_(state), form_(form) {}
    void ShowProgress(std::string_view text) override { form_.ShowProgress(text); }
    void UpdateRequestProgress(const TClaimStatusPrepareStatus& status) override {
      form_.UpdateRequestProgress(status);
    }
    void ProcessMessages() override { form_.ProcessMessages(); }
    void ResetProgressBar() override { form_.ResetProgressBar(); }
    void DisableCancel() override {
      state_.CancelEnabled = false;
      form_.DisableCancel();
    }
    void EnablePrepare() override {
      state_.PrepareEnabled = true;
      form_.EnablePrepare();
    }

   private:
    ClaimStatusRequestDialogState& state_;
    ClaimStatusRunWindow& form_;
  };

  bool SpecificLobSelected() const;
  std::unique_ptr<prepare::run::PrepareMessageSink> messages_;
  std::unique_ptr<ClaimStatusRequestRun> run_;
  RunWindow window_;
};

}  // namespace responses::status_request
