// The sign-on dialog TfrmSignOn: user ID and (unless not asked) password,
// checked on OK by CheckSignOn; a refusal beeps, warns and keeps it open.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class Core;
}

namespace shell {

class TfrmSignOn : public QDialog {
 public:
  TfrmSignOn(bool adminMode, const std::string& defaultUserID, core::Core& core, std::string dataBaseName,
             QWidget* parent = nullptr);

  // 0 signed on, 1 cancelled (also while still open).
  int Outcome() const { return outcome_; }

  QLineEdit* edtUserID;
  QLabel* lblPassword;
  QLineEdit* edtPassword;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 protected:
  void accept() override;

 private:
  bool adminMode_;
  core::Core& core_;
  std::string dataBaseName_;
  int outcome_ = 1;
};

}  // namespace shell
