// The recovery options dialog of an interrupted prepare run
// (TfrmPrepareRecovery, professional TfrmPrepareRecovery1500): it shows the
// choices of PrepareRecoveryOptions and can only be left through its buttons.
#pragma once

#include <QDialog>

#include <string>

#include "prepare/recovery/recovery_options.h"

class QLabel;
class QPushButton;
class QGridLayout;

namespace prepare::qt {

class TfrmPrepareRecovery : public QDialog {
 public:
  TfrmPrepareRecovery(PrepareRecoveryOptions& options, QWidget* parent = nullptr);

  void FormShow();
  void BtnRecoveryClick();
  void BtnIgnoreClick();
  void BtnCancelClick();
  PrepareRecoveryChoice Choice() const { return options_.Choice(); }

  QLabel* lblTop;
  QLabel* lblDetails;
  QLabel* lblBottom;
  QPushButton* BtnRecovery;
  QPushButton* BtnIgnore;
  QPushButton* BtnCancel;

 protected:
  TfrmPrepareRecovery(PrepareRecoveryOptions& options, bool institutional, QWidget* parent);
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void CloseWhen(bool close);

  PrepareRecoveryOptions& options_;
  QGridLayout* buttons_;
  bool closing_ = false;
};

class TfrmPrepareRecovery1500 : public TfrmPrepareRecovery {
 public:
  TfrmPrepareRecovery1500(PrepareRecoveryOptions& options, QWidget* parent = nullptr);
};

// Creates the dialog, shows it modally and frees it; the choice.
PrepareRecoveryChoice ShowPrepareRecoveryOptions(PrepareRecoveryMode mode, const std::string& userID,
                                                 const std::string& details, PrepareRecoverySignOn& signOn);
PrepareRecoveryChoice ShowPrepareRecoveryOptions1500(PrepareRecoveryMode mode, const std::string& userID,
                                                     const std::string& details, PrepareRecoverySignOn& signOn);

}  // namespace prepare::qt
