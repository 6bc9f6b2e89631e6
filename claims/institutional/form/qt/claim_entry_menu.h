// A small window of the institutional claims: a new claim, or a stored one
// by its number (read-only when asked), through the claim entry points.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace claims::institutional::form::qt {

class ClaimEntryMenu : public QDialog {
 public:
  explicit ClaimEntryMenu(QWidget* parent = nullptr);

  QLineEdit* claimNumber() const { return number_; }
  QCheckBox* readOnly() const { return readOnly_; }
  void newClaim();
  void openClaim();

 private:
  QLineEdit* number_;
  QCheckBox* readOnly_;
};

void ShowClaimEntryMenu();

}  // namespace claims::institutional::form::qt
