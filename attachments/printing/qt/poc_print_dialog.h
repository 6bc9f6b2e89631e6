// TfrmPrintPlanOfCare: "Home Health Plan of Care Print Options", the printer
// and the forms of a plan of care print, and, created anew, the progress
// window of the running print with its Cancel. Its choices go into the
// run's print request; the rules are those of poc_print_request.h.
#pragma once

#include <QDialog>

#include "attachments/printing/poc_print_request.h"
#include "common/poc_print_records.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace attachments::printing::qt {

class TfrmPrintPlanOfCare : public QDialog {
 public:
  explicit TfrmPrintPlanOfCare(QWidget* parent = nullptr);
  ~TfrmPrintPlanOfCare() override;

  void SetPocPrintOptionsMode(TPocPrintOptionsMode mode);
  TPocPrintOptionsMode PocPrintOptionsMode() const { return mode_; }

  // Set by the caller before the options are shown; read back after OK.
  common::TPocPrintRequest* Request = nullptr;
  bool Include485 = true, Include486 = false;

  // The progress modes.
  bool CancelRequested() const { return cancelRequested_; }
  void ClearCancelRequest() { cancelRequested_ = false; }

  // The handlers.
  void FormActivate();
  void BtnPrintOrPreviewClick(bool preview);
  void BtnCancelClick();

  QWidget *PanelOptions = nullptr, *PanelProgress = nullptr, *PanelButton = nullptr;
  QComboBox* cbReportPrinter = nullptr;
  QRadioButton *rbInclude485 = nullptr, *rbInclude486 = nullptr, *rbIncludeBoth = nullptr;
  QLabel *lblProgress = nullptr, *OpsLabel = nullptr;
  QPushButton *BtnPreview = nullptr, *BtnPrint = nullptr, *BtnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TPocPrintOptionsMode mode_ = TPocPrintOptionsMode::pocpomOptions;
  bool firstActivation_ = true, inButton_ = false, cancelRequested_ = false, hourglass_ = false;
};

}  // namespace attachments::printing::qt
