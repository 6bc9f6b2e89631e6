// TfrmPocList: "Home Health Plan of Care List", the lazy grid over the plan
// of care query with its check column, the sort buttons, and the commands of
// PocListCommands behind its buttons and menus.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "attachments/plan_of_care/list/poc_list_commands.h"

class QAction;
class QPushButton;
class QRadioButton;

namespace dbaccess {
class TwwCBQSet;
namespace gridmodel {
class TCBGridModel;
}
namespace grids {
class TwwDBMessageGrid;
}
}  // namespace dbaccess

namespace platform {
class WaitCursor;
}

namespace attachments::plan_of_care::list::qt {

class PocListModel;

class TfrmPocList : public QDialog {
 public:
  TfrmPocList(bool readOnly, const std::string& pcn, QWidget* parent = nullptr);
  ~TfrmPocList() override;

  // Process-wide stand-in for what the commands call (tests script the
  // entry form through it); empty: the program's.
  static void SetRoutines(std::function<PocListRoutines()> make);

  // The advanced selection as the dialog would hand it back.
  void ApplyAdvancedValues(const advanced::SelectionValues& values);
  const advanced::SelectionValues& Filter() const { return filter_; }
  const std::string& FilterExpression() const { return handover_.Last(); }
  const PocCheckedSet& Checked() const { return checked_; }
  // The plan of care of the current row; 0 without one.
  long CurrentNumber();
  int RowCount() const;
  bool GoToRow(int row);
  void UpdateActions();
  // Closing keeps the window's place for the next opening.
  void done(int result) override;

  // Commands.
  void NewClick();
  void ViewUpdateClick(bool shiftDown);
  void CopyClick();
  void DeleteClick();
  void DeleteCheckedClick();
  // Print Selected Plan of Care, or (allChecked) Print All Checked Plans of Care.
  void PrintSelectedPOC1Click(bool allChecked);
  void RefreshClick();
  void ClearFiltersClick();
  void AdvancedClick();
  void CheckAllClick();
  void UnCheckAllClick();
  void ToggleCurrent();

  dbaccess::grids::TwwDBMessageGrid* PocListGrid = nullptr;
  QRadioButton *rbPatNameSeq = nullptr, *rbEntryDateSeq = nullptr, *rbSocDateSeq = nullptr, *rbPCNSeq = nullptr;
  QPushButton *BtnNew = nullptr, *BtnUpdate = nullptr, *BtnCopy = nullptr, *BtnDelete = nullptr, *BtnClose = nullptr;
  QAction *CreateNew1 = nullptr, *ViewUpdate1 = nullptr, *Copy1 = nullptr, *Delete1 = nullptr,
          *DeleteAllChecked1 = nullptr, *PrintSelectedPOC1 = nullptr, *PrintAllCheckedPOC1 = nullptr, *Refresh1 = nullptr, *CheckAll1 = nullptr, *UnCheckAll1 = nullptr,
          *ClearFilters1 = nullptr, *AdvancedFilterOptions1 = nullptr, *Close1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceWindow();
  void ApplyFilter(bool force);
  void ResetGrid();
  void Requery(long target, bool clearChecks);
  void AfterDocument(const PocCommandOutcome& outcome);
  PocListSort SelectedSort() const;
  PocListRights Rights() const;
  template <typename Fn>
  void RunCommand(Fn fn);
  // Under the busy flag, with the command's BCPOC table on tag T_POCNUM.
  template <typename Fn>
  void RunWithTable(Fn fn);

  bool readOnly_;
  std::string pcn_;
  advanced::SelectionValues filter_;
  PocQueryHandover handover_;
  PocCheckedSet checked_;
  bool busy_ = false, building_ = false, firstShow_ = true;
  std::unique_ptr<dbaccess::TwwCBQSet> query_;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> gridModel_;
  PocListModel* model_ = nullptr;
  std::unique_ptr<platform::WaitCursor> scrollWait_;
};

// Makes ShowPlanOfCareList open this window.
void InstallPlanOfCareList();

}  // namespace attachments::plan_of_care::list::qt
