// The logic of the import dialog (TfrmClaimImport / TfrmClaimImport1500)
// without widgets: set-up by method, the file list, the Import and Cancel
// buttons with their checks and locks, the result buttons, and the progress
// method the library calls back. The Qt form implements the view and wires
// its buttons here; tests drive it with a recording view.
#pragma once

#include <string>
#include <vector>

#include "claims/operations/import/import_environment.h"
#include "claims/operations/import/import_report.h"
#include "core/scheduled/scheduled_runs.h"

namespace claims::operations::import {

class ClaimImportDialogView {
 public:
  virtual ~ClaimImportDialogView() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetSelectLabel(const std::string& text) = 0;
  // selected -1: nothing selected.
  virtual void SetFileList(const std::vector<std::string>& items, int selected) = 0;
  virtual void SetSelectPanelVisible(bool visible) = 0;
  virtual int SelectedIndex() const = 0;
  virtual bool IsShown() const = 0;
  virtual void SetImportVisible(bool visible) = 0;
  virtual void SetCancelButton(const std::string& caption, bool enabled) = 0;
  virtual void SetResultButtons(bool results, bool rejects) = 0;
  virtual void ShowStatus(const std::string& text) = 0;
  virtual void ShowProgress(int maximum, int position) = 0;
  virtual void ShowTotals(int imported, double importedDollars, int rejected, double rejectedDollars) = 0;
  virtual void ProcessPendingMessages() = 0;
  virtual void CloseWithResult(int modalResult) = 0;
};

class ClaimImportDialog : public ImportRunHost {
 public:
  static constexpr int kCloseResult = 1;

  ClaimImportDialog(core::Core& core, const ClaimImportKind& kind, platform::UserInteraction& ui,
                    ClaimImportDialogView& view, core::ScheduledRunLocks locks);

  // The caller's request, filled by the Import button.
  common::TClaimImportRequest* Request = nullptr;
  // Handed to the run (tests shorten the translator's limit).
  int TranslatorStallSeconds = 30;
  std::function<bool()> CheckDefaultPrinter;

  void FormCreate();
  void FormActivate() { firstActivation_ = false; }
  bool FormCloseQuery() const { return !previewing_; }
  void BtnImportClick();
  void BtnCancelClick();
  void BtnViewResultsClick(bool rejects);

  const std::vector<std::string>& Items() const { return items_; }
  bool Running() const { return running_; }
  const ClaimImportKind& Kind() const { return kind_; }
  int Method() const { return settings_.Method; }

  // ImportRunHost
  bool Visible() const override { return view_.IsShown(); }
  void ShowStatus(const std::string& text) override { view_.ShowStatus(text); }
  void ShowProgress(int maximum, int position) override { view_.ShowProgress(maximum, position); }
  void ShowLibraryStatus(const common::TClaimImportStatusInfo& status) override;
  void DisableCancel() override { view_.SetCancelButton("&Close", false); }
  void ProcessPendingMessages() override { view_.ProcessPendingMessages(); }

 private:
  std::string chosenFile(bool& panelWithItems) const;
  bool inputChecksPass(const std::string& file) const;
  void runImport(const std::string& file);

  core::Core& core_;
  const ClaimImportKind& kind_;
  platform::UserInteraction& ui_;
  ClaimImportDialogView& view_;
  core::ScheduledRunLocks locks_;
  ImportSettings settings_;
  std::vector<std::string> items_;
  bool panelVisible_ = false;
  bool running_ = false;
  bool previewing_ = false;
  bool busy_ = false;
  bool firstActivation_ = true;
  ImportReportRun lastRun_;  // what the result buttons show
};

}  // namespace claims::operations::import
