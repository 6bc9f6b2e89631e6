// TfrmPrepareHETS, the modal progress window of one HETS exchange, and
// TfrmCiscoVPNCredentials, the prompt for the VPN account. They only wire
// HETSTransfer to widgets.
#pragma once

#include <QDialog>

#include "eligibility/hets/exchange/hets_exchange.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace eligibility::hets::qt {

class TfrmCiscoVPNCredentials : public QDialog {
 public:
  TfrmCiscoVPNCredentials(const std::string& user, const std::string& password, QWidget* parent = nullptr);
  std::string Username() const;
  std::string Password() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void btnOKClick();

  QLineEdit* editUsername_ = nullptr;
  QLineEdit* editPassword_ = nullptr;
  QPushButton* btnOK_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
  bool activated_ = false;
};

class TfrmPrepareHETS : public QDialog, public HETSExchangeView {
 public:
  TfrmPrepareHETS(HETSExchangeSettings settings, HETSExchangeServices services, QWidget* parent = nullptr);
  ~TfrmPrepareHETS() override;

  HETSTransfer& Transfer() { return transfer_; }

  // HETSExchangeView
  void Status(std::string_view text) override;
  void SetCancelEnabled(bool enabled) override;
  void ProcessMessages() override;
  bool AskCredentials(std::string& user, std::string& password) override;

  // The credentials prompt the transfer shows; tests replace it.
  std::function<bool(std::string& user, std::string& password)> CredentialsPrompt;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void KickOffTimerTimer();
  void BtnCancelClick();

  HETSExchangeSettings settings_;
  HETSTransfer transfer_;
  QLabel* lblRequestMessage_ = nullptr;
  QPushButton* BtnCancel_ = nullptr;
  QTimer* KickOffTimer_ = nullptr;
  bool activationPending_ = true;
  bool hourglass_ = false;
};

// The exchange in its progress window: prepares the request file, sends it
// and receives the answer; true when a response was received. It shows its
// own failures.
bool RunMedicareHETSExchangeWindow(TMedicareHETSRequestInfo& Info);

}  // namespace eligibility::hets::qt
