// The prepare set-up dialogs TfrmUB92PrepareSetup and Tfrm1500PrepareSetup:
// the LOB, payer and provider boxes, the user ID, the two option groups and
// the buttons over the dialog's state; and the entry points that show them.
#pragma once

#include <QDialog>

#include <functional>

#include "prepare/gui/prepare_setup_state.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace prepare::gui::qt {

class TfrmPrepareSetup : public QDialog {
 public:
  TfrmPrepareSetup(const PrepareSetupKind& kind, QWidget* parent = nullptr);

  PrepareSetupState State;

  QGroupBox* Panel1;
  QComboBox* cbLOB;
  QComboBox* cbPayer;
  QComboBox* cbProvider;
  QLabel* lblUserID;
  QLineEdit* cbeUserID;
  QWidget* PanelOptions;
  QGroupBox* grpSubmitStatus;
  QRadioButton* rbSubmitStatusProduction;
  QRadioButton* rbSubmitStatusTest;
  QGroupBox* grpIncludeErrorClaims;
  QRadioButton* rbIncludeErrorsYes;
  QRadioButton* rbIncludeErrorsNo;
  QWidget* PanelButton;
  QPushButton* BtnPrepare;
  QPushButton* BtnCancel;

  void BtnPrepareClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The widgets from the state, without change notifications.
  void showState();
  void readOptions();
};

class TfrmUB92PrepareSetup : public TfrmPrepareSetup {
 public:
  explicit TfrmUB92PrepareSetup(QWidget* parent = nullptr);
};
class Tfrm1500PrepareSetup : public TfrmPrepareSetup {
 public:
  explicit Tfrm1500PrepareSetup(QWidget* parent = nullptr);
};

// Test seam: replaces the dialog's modal loop.
std::function<int(QDialog&)>& PrepareSetupExec();

}  // namespace prepare::gui::qt
