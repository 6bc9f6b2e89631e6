// The claim status request dialogs TfrmUB92RequestAnsi276 and
// Tfrm1500RequestAnsi276 over the dialog's state, and the entry points the
// claim menus call (under the claim status lock the menu holds).
#pragma once

#include <QDialog>

#include <functional>

#include "responses/status_request/request_dialog_state.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace responses::status_request::qt {

class TfrmRequestAnsi276 : public QDialog, private ClaimStatusRunWindow {
 public:
  TfrmRequestAnsi276(const StatusRequestFamily& family, QWidget* parent = nullptr);

  ClaimStatusRequestDialogState State;

  QGroupBox* grpInclude;
  QComboBox* cbLOB;
  QComboBox* cbPayer;
  QGroupBox* grpSubmitStatus;
  QRadioButton* rbSubmitStatusProduction;
  QRadioButton* rbSubmitStatusTest;
  QLabel* lblRequestMessage;
  QProgressBar* RequestProgressBar;
  QPushButton* BtnCancel;
  QPushButton* BtnViewResults;
  QPushButton* BtnViewErrors;
  QPushButton* BtnPrepareStatus;
  QTimer* KickOffTimer;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void showState();
  // View Results / View Errors: the run's report over the process table.
  void ViewReport(bool errors);
  void ShowProgress(std::string_view text) override;
  void UpdateRequestProgress(const TClaimStatusPrepareStatus& status) override;
  void ProcessMessages() override;
  void ResetProgressBar() override;
  void DisableCancel() override;
  void EnablePrepare() override;
};

class TfrmUB92RequestAnsi276 : public TfrmRequestAnsi276 {
 public:
  explicit TfrmUB92RequestAnsi276(QWidget* parent = nullptr);
};
class Tfrm1500RequestAnsi276 : public TfrmRequestAnsi276 {
 public:
  explicit Tfrm1500RequestAnsi276(QWidget* parent = nullptr);
};

// Tests replace how the dialog is shown; empty: exec().
std::function<int(QDialog&)>& RequestDialogExec();

// Shows the kind's dialog modally and frees it on every way out.
void RunUB92ClaimStatusRequestPrepare();
void Run1500ClaimStatusRequestPrepare();

}  // namespace responses::status_request::qt
