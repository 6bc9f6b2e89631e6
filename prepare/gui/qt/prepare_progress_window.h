// The prepare progress windows TfrmPrepareProgress and
// TfrmPrepareProgress1500: the run started 100 ms after the window first
// shows, its progress and totals, Cancel during it and Close after it, the
// views of the prepared-claims and error reports, and the automatic printing
// of both; and the installation behind ExecuteUB92ClaimPrepare and
// Execute1500ClaimPrepare.
#pragma once

#include <QDialog>

#include <functional>

#include "prepare/gui/prepare_progress_state.h"
#include "prepare/run/prepare_library_call.h"
#include "prepare/run/prepare_run.h"
#include "prepare/reports/prepare_report_preview.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace prepare::gui::qt {

class TfrmPrepareProgress : public QDialog, public run::PrepareProgress {
 public:
  TfrmPrepareProgress(const run::PrepareFamily& family, common::TPrepareClaimsRequest& request,
                      run::TLocalPrepareClaimsInfo& info, QWidget* parent = nullptr);
  ~TfrmPrepareProgress() override;

  PrepareProgressState State;
  // The run; empty: the prepare run of the window's claim type (tests replace it).
  std::function<bool(run::PrepareRunServices&, common::TPrepareClaimsRequest&, run::TLocalPrepareClaimsInfo&)>
      Perform;

  QLabel* lblPrepareMessage;
  QProgressBar* PrepareProgressBar;
  QGroupBox* GroupBox1;
  QLabel* Label1;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLineEdit* ReadyClaims;
  QLineEdit* ReadyDollars;
  QLineEdit* UnprocessedClaims;
  QLineEdit* UnprocessedDollars;
  QPushButton* BtnCancel;
  QPushButton* BtnViewResults;
  QPushButton* BtnViewErrors;
  QTimer* KickOffTimer;

  void FormActivate();
  void KickOffTimerTimer();
  void BtnCancelClick();
  void BtnViewResultsClick(bool errors);
  // Both reports on the report printer, as the run's end asks.
  void AutoPrintPrepareReports();
  // The run values the reports of this run show.
  reports::PrepareReportRun ReportRun() const;

  void UpdatePrepareStatus(const common::TPrepareStatusInfo& status) override;
  bool Visible() const override { return isVisible(); }
  void ShowStatus(std::string_view text) override;
  void ProcessMessages() override;
  void DisableCancel() override;
  void ResetTotals() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  const run::PrepareFamily& family_;
  common::TPrepareClaimsRequest& request_;
  run::TLocalPrepareClaimsInfo& info_;
};

class TfrmPrepareProgress1500 : public TfrmPrepareProgress {
 public:
  TfrmPrepareProgress1500(common::TPrepareClaimsRequest& request, run::TLocalPrepareClaimsInfo& info,
                          QWidget* parent = nullptr);
};

// Test seam: replaces the window's modal loop.
std::function<int(QDialog&)>& PrepareProgressExec();

// ExecuteUB92ClaimPrepare and Execute1500ClaimPrepare show the window from now on.
void InstallPrepareProgressWindow();

}  // namespace prepare::gui::qt
