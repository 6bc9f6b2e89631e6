// The type-of-bill window (TfrmTobList) in its two uses and its add dialog
// (TfrmTobUp): MaintainTOBCodes and SelectTOB.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "reference/codes/assignments/tob_list.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace reference::codes::assignments {

class DataGrid;

class TfrmTobUp : public QDialog {
 public:
  explicit TfrmTobUp(QWidget* parent = nullptr);
  void Load(const TobRequest& request);
  void Store(TobRequest& request) const;
  void done(int result) override;
  QComboBox* cbeLOB;
  QLineEdit* cbeTOB;
  QGroupBox* rgPatientType;
  QRadioButton *rbInpatient, *rbOutpatient;
  QPushButton *BtnAudit, *BtnOK, *BtnCancel;
};

class TfrmTobList : public QDialog, public TobDialog {
 public:
  explicit TfrmTobList(core::Core& core, QWidget* parent = nullptr);
  ~TfrmTobList() override;

  TobList& List() { return *list_; }
  std::function<int(QDialog&)> ExecDialog;
  // The entry routines' preparation before the modal show.
  void Prepare();

  QWidget* PanelLobSelection;
  QComboBox* cbLOB;
  DataGrid* TobGrid;
  QLabel* lblNotice;
  QPushButton *BtnNew, *BtnDelete, *BtnSelect, *BtnClose;

  bool Execute(TobRequest& request) override;
  void BtnSelectClick();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ApplyButtonRule();
  std::unique_ptr<TobList> list_;
  bool firstActivation_ = true;
};

// Process-wide stand-in for the modal show of the entry routines (tests
// answer it); empty: exec().
void SetTobListExec(std::function<int(TfrmTobList&)> exec);

void MaintainTOBCodes();
// The chosen TOB in tob; empty when cancelled.
void SelectTOB(const TTobSelectionOptions& options, std::string& tob);

}  // namespace reference::codes::assignments
