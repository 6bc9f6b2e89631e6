// The processing dialog (TfrmProcessProgress, TfrmProcess1500Progress):
// filters, the run with its progress and totals, Cancel, and the views of
// the processing reports; and the entry points that show it or run without it.
#pragma once

#include <QDialog>

#include <string>

#include "claims/operations/processing/process_run.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace claims::operations::processing::qt {

// The totals panel of one of the two progress panels.
struct ProgressPanel {
  QWidget* Panel = nullptr;
  QLabel* Label = nullptr;
  QProgressBar* Bar = nullptr;
  std::vector<QLabel*> Counts, Values;  // per row
};

class TfrmProcessProgress : public QDialog, public ProcessRunView {
 public:
  TfrmProcessProgress(const ProcessingKind& kind, bool interactive, bool includeErrorDetails,
                      QWidget* parent = nullptr);
  ~TfrmProcessProgress() override;

  const ProcessingKind& Kind() const { return kind_; }

  // The run record, kept until the dialog is freed.
  TProcessClaimsInfo Info;
  // What the run works with; empty members are the program's own.
  ProcessRunEnvironment RunEnvironment;

  bool Interactive, IncludeErrorDetails;
  bool Running = false;
  bool ReportPreviewOpen = false;

  void FormActivate();
  void BtnProcessClick();
  void BtnCancelClick();
  void BtnViewResultsClick(int mode);
  void chkInteractiveModeClick();
  void chkIncludeErrorDetailsClick();
  void cbeLOBExit();
  // F2: the focused box's own popup menu, under the box.
  bool FormShortCut(int key, Qt::KeyboardModifiers modifiers);

  void ShowProcessProgress(const std::string& text, bool withTotals) override;
  bool CancelRequested() const override { return cancelRequested_; }
  void SetCancelRequested() override { cancelRequested_ = true; }

  QWidget* PanelSelection;
  QGroupBox* grpSelection;
  QLineEdit* cbeLOB;
  QLineEdit* cbeTOB;  // institutional only
  QLineEdit* cbeProvider;
  QLineEdit* cbeUserID;
  QLabel* lblUserID;
  QCheckBox* chkReprocessErrorClaims;
  QCheckBox* chkInteractiveMode;
  QCheckBox* chkIncludeErrorDetails;
  ProgressPanel PanelProgressWithDetails, PanelProgressNoDetails;
  QWidget* PanelButton;
  QPushButton* BtnProcess;
  QPushButton* BtnCancel;
  QPushButton* BtnViewResults;
  QPushButton* BtnViewErrors;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ProgressPanel& panelInUse() { return IncludeErrorDetails ? PanelProgressWithDetails : PanelProgressNoDetails; }
  void fitTo(QWidget* panel);

  const ProcessingKind& kind_;
  bool firstActivation_ = true;
  bool cancelRequested_ = false;
  bool buttonBusy_ = false;
};

class TfrmProcess1500Progress : public TfrmProcessProgress {
 public:
  TfrmProcess1500Progress(bool interactive, bool includeErrorDetails, QWidget* parent = nullptr)
      : TfrmProcessProgress(ProfessionalProcessing(), interactive, includeErrorDetails, parent) {}
};

// Test seam: replaces the dialog's modal loop.
std::function<int(QDialog&)>& ProcessDialogExec();

// The entry points, with their arguments in this order.
bool ExecuteClaimProcessing(const ProcessingKind& kind, const std::string& lobFilter, bool interactive,
                            bool includeErrorDetails, bool showDialog, bool reprocessErrorClaims);
bool ExecuteUB92ClaimProcessing(const std::string& lobFilter, bool interactive, bool includeErrorDetails,
                                bool showDialog, bool reprocessErrorClaims);
bool Execute1500ClaimProcessing(const std::string& lobFilter, bool interactive, bool includeErrorDetails,
                                bool showDialog, bool reprocessErrorClaims);

// Puts the entry points in the core services' slots, where the claims menus
// and the scheduled runs call them.
void InstallClaimProcessing();

}  // namespace claims::operations::processing::qt
