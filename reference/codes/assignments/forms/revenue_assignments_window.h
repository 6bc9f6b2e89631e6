// The revenue code assignment window of one revenue code (TfrmRevLList)
// and its edit dialog (TfrmRevL); the revenue code list's "&TOB Detail"
// opens it through ShowRevenueCodeAssignments.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

#include "reference/codes/assignments/forms/data_grid.h"
#include "reference/codes/assignments/revenue_assignments.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace reference::codes::assignments {

class TfrmRevL : public QDialog {
 public:
  explicit TfrmRevL(bool allowRateAndHcpcs, QWidget* parent = nullptr);
  void Load(const RevlRequest& request);
  void Store(RevlRequest& request) const;
  void done(int result) override;
  // The popup item's text before its first blank goes into the TOB.
  void ChoosePopupItem(int index);

  QLabel* lblRevenue;
  QComboBox* cbeLOB;
  QLineEdit* cbeTOB;
  QMenu* TobPopup;
  std::array<QCheckBox*, 6> Flags{};  // ckValid, ckUnits, ckRate, ckHCPC, ckRemark, ckACCOM
  QPushButton *BtnAudit, *BtnOK, *BtnCancel;

 private:
  bool allow_;
  RevlRequest audit_;
};

class TfrmRevLList : public QDialog, public RevlDialog {
 public:
  explicit TfrmRevLList(core::Core& core, QWidget* parent = nullptr);
  ~TfrmRevLList() override;

  // Set by the opener before showing.
  std::string RevenueCode, RevenueDescription;
  RevenueAssignments& List() { return *list_; }
  std::function<int(QDialog&)> ExecDialog;
  std::function<std::optional<std::string>()> AskSource;  // the copy question

  QComboBox* cbLOB;
  QLabel* lblRevenue;
  DataGrid* RevLGrid;
  QPushButton *BtnNew, *BtnDelete, *BtnUpdate, *BtnCopy, *BtnClose;

  // FormShow: the caption label and the query.
  void Prepare();
  bool Execute(RevlRequest& request) override;
  std::optional<std::string> AskSourceCode() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ApplyButtonRule();
  void After();

  core::Core& core_;
  std::unique_ptr<RevenueAssignments> list_;
  std::vector<GridColumnSpec> columns_;
  bool prepared_ = false, firstActivation_ = true;
};

// Creates the window for the revenue code (as stored) and its
// description, shows it modally and frees it.
void ShowRevenueCodeAssignments(const std::string& revenueCode, const std::string& revenueDescription);

}  // namespace reference::codes::assignments
