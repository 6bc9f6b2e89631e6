// The window "ANSI Code Set Maintenance": a launcher of the maintenance
// lists of the miscellaneous ANSI code sets. The reference hub creates it,
// shows it modally and frees it.
#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;

namespace reference::codes::ansi {

class TfrmMiscAnsiCodes : public QDialog {
 public:
  explicit TfrmMiscAnsiCodes(QWidget* parent = nullptr);

  QGroupBox* grpAnsiCodeSets;
  QPushButton* cmdTaxonomy;
  QPushButton* cmdClaimAdjReason;
  QPushButton* cmdRemitRemark;
  QPushButton* cmdEligServiceType;
  QPushButton* cmdClaimStatusResponse;
  QPushButton* BtnClose;

  void FormCreate();
  void cmdTaxonomyClick();
  void cmdClaimAdjReasonClick();
  void cmdRemitRemarkClick();
  void cmdEligServiceTypeClick();
  void cmdClaimStatusResponseClick();

  bool Busy() const { return busy_; }

  // Close is the Cancel button but closes with OK: so does Esc.
  void reject() override { done(QDialog::Accepted); }

 private:
  // Runs one list while no other runs; busy is cleared on every way out.
  void Run(void (*maintain)());

  bool busy_ = false;
};

}  // namespace reference::codes::ansi
