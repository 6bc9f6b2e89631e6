// The import reversal utility's two dialogs: TfrmClaimImportReverse (what
// to reverse) and TfrmClaimImportReversalList (the candidate claims with
// check marks), and RunClaimImportReversal that shows them in turn. The
// logic is in ClaimImportReversal; these forms only show it.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

#include "claims/operations/import/import_reversal.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace claims::operations::import::qt {

class TfrmClaimImportReverse : public QDialog {
 public:
  TfrmClaimImportReverse(bool institutional, QWidget* parent = nullptr);

  QLabel* lblTop;
  QLabel* lblBottom;
  QRadioButton* rbMostRecent;
  QLabel* lblMostRecentDate;
  QRadioButton* rbDateRange;
  QLineEdit* edtFromDate;
  QLineEdit* edtThruDate;
  QPushButton* BtnReverse;
  QPushButton* BtnCancel;

  void FormActivate();
  void EnableFormControlsOnly();
  void BtnReverseClick();
  const ReversalParameters& Parameters() const { return parameters_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ReversalOption option() const;

  bool institutional_;
  bool activated_ = false;
  std::unique_ptr<ReversalChoice> choice_;
  ReversalParameters parameters_;
};

class TfrmClaimImportReversalList : public QDialog {
 public:
  TfrmClaimImportReversalList(const ReversalParameters& parameters, QWidget* parent = nullptr);
  ~TfrmClaimImportReversalList() override;

  QTableWidget* ClaimReversalGrid;
  QPushButton* BtnCheckAll;
  QPushButton* BtnUncheckAll;
  QPushButton* BtnDeleteClaims;
  QPushButton* BtnCancel;

  void BtnCheckAllClick();
  void BtnUncheckAllClick();
  void BtnDeleteClaimsClick();
  // The check mark of the grid's row: a click in its column, or space.
  void ToggleRow(int row);
  ClaimImportReversal& Reversal() { return *reversal_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillGrid();
  void drawCheck(int row);
  void updateDeleteButton();

  std::unique_ptr<ClaimImportReversal> reversal_;
  std::vector<long> claims_;  // the claim of each grid row
  bool activated_ = false;
};

// Test seam: the modal loop of each dialog (empty: exec()).
struct ClaimImportReversalHooks {
  std::function<int(QDialog&)> Exec;
};
ClaimImportReversalHooks& claimImportReversalHooks();

// The claim menus' "&Reverse Claim Import"; the caller holds the claim import lock.
void RunClaimImportReversal(bool isInstitutional, QWidget* parent = nullptr);

}  // namespace claims::operations::import::qt
