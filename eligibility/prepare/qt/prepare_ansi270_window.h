// TfrmPrepareAnsi270: the modal set-up window of the 270 prepare run, which
// takes the choices, runs the work with its progress, and offers the
// result and error reports.
#pragma once

#include <QDialog>
#include <memory>

#include "eligibility/prepare/eligibility_prepare_run.h"
#include "eligibility/prepare/prepare_setup.h"
#include "libs/prepcore/prepare_table.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace core {
class Core;
}

namespace eligibility::qt {

class TfrmPrepareAnsi270 : public QDialog, public EligibilityPrepareHost {
 public:
  TfrmPrepareAnsi270(core::Core& core, bool institutional, QWidget* parent = nullptr);
  ~TfrmPrepareAnsi270() override;

  // EligibilityPrepareHost
  void Log(std::string_view text) override;
  void Show(std::string_view text, platform::MessageKind kind) override;
  bool AskYesNo(std::string_view text) override;
  void Status(std::string_view text) override;
  void Progress(const TEligibilityPrepareStatus& status) override;
  void Breathe() override;
  void ArmLibraryCancel(bool armed) override;
  void MarkDatabaseError() override;

  const TEligibilityPrepareRequest& Request() const { return request_; }
  // The first activation's checks, also run by showEvent.
  void Activate();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void lobChanged(int index);
  void payerChanged(int index);
  void applySubmitterDefaults();
  void BtnPrepareClick();
  void StartTimerTimer();
  void BtnCancelClick();
  void showReport(bool errors);
  void fillPayerBox();

  core::Core& core_;
  const EligibilityPrepareKind& kind_;
  EligibilityPrepareSettings settings_;
  prepcore::PrepareTableSet tables_;
  std::unique_ptr<Ansi270PrepareSetup> setup_;
  std::unique_ptr<EligibilityPrepareRun> run_;
  TEligibilityPrepareRequest request_{};

  QComboBox* cbLOB_ = nullptr;
  QComboBox* cbPayer_ = nullptr;
  QRadioButton* rbProduction_ = nullptr;
  QRadioButton* rbTest_ = nullptr;
  QRadioButton* rbErrorsYes_ = nullptr;
  QRadioButton* rbErrorsNo_ = nullptr;
  QLabel* lblProgress_ = nullptr;
  QProgressBar* ProgressBar_ = nullptr;
  QPushButton* BtnPrepare_ = nullptr;
  QPushButton* BtnCancel_ = nullptr;
  QPushButton* BtnViewResults_ = nullptr;
  QPushButton* BtnViewErrors_ = nullptr;

  bool activated_ = false;
  bool running_ = false;
  bool busy_ = false;
  bool reportShowing_ = false;
  bool libraryArmed_ = false;
  bool filling_ = false;
  std::string fileName_;
};

// The 270 request run window of the claim type, modal; the caller holds the
// eligibility lock.
void RunAnsi270PrepareWindow(bool institutional);

}  // namespace eligibility::qt
