/*
 * Puts the plan of care print run's options and progress on the screen through
 * TfrmPrintPlanOfCare. ShowOptions builds a fresh form from the request and the remembered Include
 * flags, and copies the flags back only after an accepted result. ShowProgress hands out a window
 * that owns its form and pumps Qt events inside the calls the run makes. Two process-wide hooks
 * let tests replace the modal show or look at each progress window.
 */
#include "attachments/printing/qt/poc_print_forms.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "attachments/printing/qt/poc_print_dialog.h"
#include "core/core_state.h"
#include "platform/interaction/interaction.h"
#include "platform/qttext/qttext.h"

namespace attachments::printing::qt {
namespace {

std::function<int(TfrmPrintPlanOfCare&)>& optionsExec() {
  static std::function<int(TfrmPrintPlanOfCare&)> exec;
  return exec;
}
std::function<void(TfrmPrintPlanOfCare&)>& progressShown() {
  static std::function<void(TfrmPrintPlanOfCare&)> shown;
  return shown;
}

// While it is shown no other window of the program takes input.
class ProgressWindow : public PocPrintProgress {
 public:
  // The mode is set before show(), so the window first appears in its final layout. The pump then
  // paints it, because control goes back to the run and not to an event loop.
  ProgressWindow(QWidget* parent, TPocPrintOptionsMode mode) : form_(parent) {
    form_.SetPocPrintOptionsMode(mode);
    form_.setWindowModality(Qt::ApplicationModal);
    form_.show();
    QApplication::processEvents();
    if (progressShown()) progressShown()(form_);
  }
  ~ProgressWindow() override { Close(); }
  void SetProgressText(const std::string& text) override {
    form_.lblProgress->setText(platform::fromAnsi(text));
    QApplication::processEvents();
    if (progressShown()) progressShown()(form_);
  }
  void EnableCancel(bool enabled) override { form_.BtnCancel->setEnabled(enabled); }
  bool CancelRequested() const override { return form_.CancelRequested(); }
  void ClearCancel() override { form_.ClearCancelRequest(); }
  // Without this pump a click on Cancel would stay queued while the run keeps the thread busy.
  void ProcessMessages() override { QApplication::processEvents(); }
  void Close() override { form_.hide(); }

 private:
  TfrmPrintPlanOfCare form_;
};

}  // namespace

void QtPocPrintForms::SetOptionsExec(std::function<int(TfrmPrintPlanOfCare&)> exec) { optionsExec() = std::move(exec); }
void QtPocPrintForms::SetProgressShown(std::function<void(TfrmPrintPlanOfCare&)> shown) {
  progressShown() = std::move(shown);
}

bool QtPocPrintForms::ShowOptions(common::TPocPrintRequest& request, PocPrintOptionsState& state) {
  TfrmPrintPlanOfCare form(parent_);
  form.Request = &request;
  form.Include485 = state.include485;
  form.Include486 = state.include486;
  // With a hook set no modal loop runs, and its return value counts as the dialog's result.
  const int result = optionsExec() ? optionsExec()(form) : form.exec();
  if (result != QDialog::Accepted) return false;
  state.include485 = form.Include485;
  state.include486 = form.Include486;
  return true;
}

std::unique_ptr<PocPrintProgress> QtPocPrintForms::ShowProgress(TPocPrintOptionsMode mode) {
  return std::make_unique<ProgressWindow>(parent_, mode);
}

plan_of_care::list::PocCommandOutcome PrintPlanOfCareFromList(PocPrintEntry entry, const PocPrintListView& view,
                                                              dbaccess::TCBTable& table, QWidget* parent) {
  QtPocPrintForms forms(parent);
  return PocPrintRun(core::core(), platform::currentInteraction(), forms, table).Run(entry, view);
}

}  // namespace attachments::printing::qt
