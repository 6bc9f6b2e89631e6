// TfrmPrintClaim: the claim print options dialog (selected or checked
// claims, paper submission) and, created anew, the progress window of the
// running print action. Its choices go into the action's print request and
// the dialog state; the rules are those of claim_print_options.h.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "claims/operations/printing/claim_print_options.h"
#include "common/claim_print_records.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QWidget;

namespace dbaccess {
class TCBDateEdit;
}
namespace reference::parties {
struct TPayerSelection;
struct TPayerSelectionOptions;
}

namespace claims::operations::printing::qt {

class TfrmPrintClaim : public QDialog {
 public:
  explicit TfrmPrintClaim(QWidget* parent = nullptr);
  ~TfrmPrintClaim() override;

  void ApplyPrintDialogMode(TClaimPrintOptionsMode mode);
  TClaimPrintOptionsMode Mode() const { return mode_; }

  // Set by the caller before an option mode is shown; read back after OK.
  common::TClaimPrintRequest* Request = nullptr;
  ClaimPrintDialogState State;

  // The progress modes.
  bool CancelRequested() const { return cancelRequested_; }
  void ClearCancelRequest() { cancelRequested_ = false; }

  // Stand-ins for tests; empty: the machine's printers and the payer look-ups.
  static void SetPrinterNames(std::function<std::vector<std::string>()> names);
  std::function<bool(const reference::parties::TPayerSelectionOptions&, reference::parties::TPayerSelection&)>
      SelectPayer;
  std::function<bool(const std::string& id, const std::string& lob, reference::parties::TPayerSelection&)>
      RetrievePayer;

  // The handlers.
  void FormActivate();
  void EnableFormControlsOnly();
  void rbClaimPrintMethodOverlayedClick();
  void BtnPrintOrPreviewClick(bool preview);
  void BtnCancelClick();
  void PayerPopupMenuPopup();
  void cbePayerIDChange();
  // Leaving the payer ID box for next (nullptr: nowhere in the dialog).
  void cbePayerIDExit(QWidget* next);

  QWidget *PanelPaperOptions = nullptr, *PanelOptions = nullptr, *PanelProgress = nullptr, *PanelButton = nullptr;
  QLineEdit *cbePayerID = nullptr, *cbePayerLOB = nullptr;
  QCheckBox* chkIncludePaperErrorClaims = nullptr;
  QComboBox *cbReportPrinter = nullptr, *cbClaimFormVersion = nullptr;
  QRadioButton *rbClaimPrintMethodPrePrinted = nullptr, *rbClaimPrintMethodOverlayed = nullptr;
  QCheckBox *chkPayerOptionsSubmission = nullptr, *chkPayerOptionsAltPayer1 = nullptr,
            *chkPayerOptionsAltPayer2 = nullptr;
  QCheckBox *chkSignatureDate = nullptr, *chkIncludeClaimAttachments = nullptr,
            *chkAlwaysPrintLegacyProviderIDs = nullptr;
  dbaccess::TCBDateEdit* cbdSignatureDate = nullptr;
  QLabel *lblProgress = nullptr, *OpsLabel = nullptr;
  QPushButton *BtnPreview = nullptr, *BtnPrint = nullptr, *BtnCancel = nullptr;
  QMenu* PayerPopupMenu = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void lookupPayer();
  bool formVersionChangesAllowed() const;

  TClaimPrintOptionsMode mode_ = TClaimPrintOptionsMode::cpomOptions;
  bool firstActivation_ = true, inButton_ = false, cancelRequested_ = false, activating_ = false;
  double scale_ = 1;
};

}  // namespace claims::operations::printing::qt
