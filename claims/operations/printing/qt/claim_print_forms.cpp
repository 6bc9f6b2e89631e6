/*
 * Lets one dialog class serve the print run twice: as a modal form whose choices are read back,
 * and as a window kept up while claims print. Each call builds a fresh form; a progress window
 * belongs to the caller and is hidden when its wrapper is destroyed. Two process-wide callbacks
 * can replace the modal loop or look at a progress window.
 */
#include "claims/operations/printing/qt/claim_print_forms.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "claims/operations/printing/qt/print_claim_dialog.h"
#include "core/core_state.h"
#include "platform/qttext/qttext.h"

namespace claims::operations::printing::qt {
namespace {

std::function<int(TfrmPrintClaim&)>& optionsExec() {
  static std::function<int(TfrmPrintClaim&)> exec;
  return exec;
}
std::function<void(TfrmPrintClaim&)>& progressShown() {
  static std::function<void(TfrmPrintClaim&)> shown;
  return shown;
}

// While it is shown no other window of the program takes input.
class ProgressWindow : public ClaimPrintProgress {
 public:
  ProgressWindow(QWidget* parent, TClaimPrintOptionsMode mode, bool institutional) : form_(parent) {
    // Flag and mode go in before show(), because the first show event sets up the controls from
    // them.
    form_.State.institutional = institutional;
    form_.ApplyPrintDialogMode(mode);
    form_.setWindowModality(Qt::ApplicationModal);
    form_.show();
    if (progressShown()) progressShown()(form_);
  }
  ~ProgressWindow() override { Close(); }
  void SetOpsLabel(const std::string& text) override { form_.OpsLabel->setText(platform::fromAnsi(text)); }
  void SetProgressText(const std::string& text) override {
    form_.lblProgress->setText(platform::fromAnsi(text));
    // Repaints the text and lets a click on Cancel arrive while the caller stays in its own loop.
    QApplication::processEvents();
  }
  void EnableCancel(bool enabled) override { form_.BtnCancel->setEnabled(enabled); }
  bool CancelRequested() const override { return form_.CancelRequested(); }
  void ClearCancel() override { form_.ClearCancelRequest(); }
  // Hides instead of closing, since the form's closeEvent can ignore a close request during
  // progress.
  void Close() override { form_.hide(); }

 private:
  TfrmPrintClaim form_;
};

}  // namespace

void QtClaimPrintForms::SetOptionsExec(std::function<int(TfrmPrintClaim&)> exec) { optionsExec() = std::move(exec); }
void QtClaimPrintForms::SetProgressShown(std::function<void(TfrmPrintClaim&)> shown) {
  progressShown() = std::move(shown);
}

bool QtClaimPrintForms::ShowOptions(TClaimPrintOptionsMode mode, common::TClaimPrintRequest& request,
                                    ClaimPrintDialogState& state) {
  TfrmPrintClaim form(parent_);
  form.State = state;
  // The form writes straight into the caller's request, while the state is a copy handed back only
  // on acceptance.
  form.Request = &request;
  form.ApplyPrintDialogMode(mode);
  const int result = optionsExec() ? optionsExec()(form) : form.exec();
  if (result != QDialog::Accepted) return false;
  state = form.State;
  return true;
}

std::unique_ptr<ClaimPrintProgress> QtClaimPrintForms::ShowProgress(TClaimPrintOptionsMode mode, bool institutional) {
  return std::make_unique<ProgressWindow>(parent_, mode, institutional);
}

void PrintFromClaimList(list::ClaimListActionHost& host, ClaimPrintListView view, ClaimPrintEntry entry,
                        QWidget* parent) {
  QtClaimPrintForms forms(parent);
  ClaimPrintRun(core::core(), host, std::move(view), forms).Run(entry);
}

}  // namespace claims::operations::printing::qt
