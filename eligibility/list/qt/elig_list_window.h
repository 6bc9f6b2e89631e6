// TfrmEligReqList: the institutional or professional eligibility request
// list: the filter boxes, sort choices and advanced values that make its
// query, the lazy grid with its check column, and the request commands.
#pragma once

#include <QDialog>
#include <QIdentityProxyModel>
#include <QPixmap>

#include <functional>
#include <memory>
#include <string>

#include "eligibility/list/elig_list_actions.h"
#include "eligibility/list/elig_list_filter.h"
#include "eligibility/list/elig_list_rules.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

namespace platform {
class WaitCursor;
}

namespace dbaccess {
class TCBTable;
class TwwCBQSet;
namespace gridmodel {
class TCBGridModel;
}
namespace grids {
class TwwDBMessageGrid;
}
}  // namespace dbaccess

namespace eligibility::list::qt {

// The grid model: the dataset's lazy model with the drawn check column and
// the list's calculated cells.
class EligListModel : public QIdentityProxyModel {
 public:
  EligListModel(const CheckedRequests& checked, QObject* parent = nullptr);
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  const CheckedRequests& checked_;
  QPixmap on_, off_;
};

class TfrmEligReqList : public QDialog {
 public:
  explicit TfrmEligReqList(bool institutional, QWidget* parent = nullptr);
  ~TfrmEligReqList() override;

  // The commands.
  void NewRequest(bool serviceType);
  void ViewUpdateRequest(bool shift);
  void CopyRequest();
  void DeleteRequests(bool checked);
  void HoldRequests(bool checked);
  void ReactivateRequests(bool checked);
  void ViewResponse();
  void RefreshRequestList();
  void CheckAllRequests();
  void UnCheckAllRequests();
  void ToggleCurrentCheck();
  void AdvancedFilterOptions();
  void ClearFilters();
  void Preferences();
  // exec replaces the print dialog's modal loop (tests).
  void PrinterSetup(const std::function<int(QDialog&)>& exec = {});
  void UpdateActions();

  const std::string& FilterExpression() const { return filterExpression_; }
  const CheckedRequests& Checked() const { return checked_; }
  EligListAdvancedValues& Advanced() { return advanced_; }
  dbaccess::gridmodel::TCBGridModel& GridModel() { return *gridModel_; }
  dbaccess::grids::TwwDBMessageGrid* Grid() const { return EligReqListGrid; }
  // The request of the grid's current row (0: none).
  long CurrentRequest();
  bool SyncToGridRow(int row);
  // Escape during a bulk run.
  void RequestAbort() { abortRequested_ = true; }

  QComboBox *cbLocation = nullptr, *cbStatus = nullptr, *cbLOB = nullptr;
  QRadioButton *rbPatName = nullptr, *rbEntryDate = nullptr, *rbPCN = nullptr, *rbSubmitDate = nullptr;
  QPushButton *BtnAdvanced = nullptr, *BtnClearFilters = nullptr, *BtnNew = nullptr, *BtnView = nullptr,
              *BtnDelete = nullptr, *BtnCopy = nullptr, *BtnClose = nullptr;
  QLabel *lblCheckedCount = nullptr, *lblProgress1 = nullptr, *lblProgress2 = nullptr, *lblProgress3 = nullptr;
  dbaccess::grids::TwwDBMessageGrid* EligReqListGrid = nullptr;
  QAction *Preferences1 = nullptr, *PrinterSetup1 = nullptr, *Close1 = nullptr, *ClearFilters1 = nullptr,
          *AdvancedFilterOptions1 = nullptr, *CheckAll1 = nullptr, *UnCheckAll1 = nullptr, *Refresh1 = nullptr,
          *NewServiceType1 = nullptr, *NewComplete1 = nullptr, *ViewUpdate1 = nullptr, *Copy1 = nullptr,
          *Delete1 = nullptr, *Reactivate1 = nullptr, *Hold1 = nullptr, *ViewResponse1 = nullptr,
          *DeleteAllChecked1 = nullptr, *ReactivateAllChecked1 = nullptr, *HoldAllChecked1 = nullptr;
  QMenu *Actions1 = nullptr, *PopupMenu = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWidgets();
  void BuildMenus();
  void PlaceWindow();
  void StoreGeometry();
  void FillFilters();
  void LocationChanged();
  EligListFilterInput FilterInput() const;
  EligListSort SelectedSort() const;
  void ApplyFilter(bool force);
  void ResetGrid();
  bool ShowRecord(long recNo);
  EligRowState CurrentRowState();
  bool ValidRow();
  // After an action: in place when the request still passes, else a
  // re-query moving to the request to find (0: the row as it was).
  void ReturnToPosition(long requestToFind);
  std::unique_ptr<EligRequestActions> OpenActions(dbaccess::TCBTable& table);
  void RunBulkCommand(const std::function<StepResult(EligRequestActions&, long)>& step);
  bool Ask(const std::string& question);
  bool Right(int institutionalRight) const;
  const char* ActivityLog() const;
  // "" while the report printer is the default one.
  static std::string ChosenPrinterName();
  // A long grid move (Home, End, a page) under the hourglass.
  bool GridKeyDown(QKeyEvent* key);

  bool institutional_;
  bool firstActivation_ = true, closing_ = false, busy_ = false, queryBuilding_ = false, syncing_ = false;
  bool responseShowing_ = false, abortRequested_ = false;
  bool printerRemembered_ = false;
  std::string printerBefore_;
  std::unique_ptr<platform::WaitCursor> scrollWait_;  // the hourglass of a grid scroll
  EligListAdvancedValues advanced_;
  CheckedRequests checked_;
  std::string filterExpression_;
  std::unique_ptr<dbaccess::TwwCBQSet> query_;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> gridModel_;
  EligListModel* model_ = nullptr;
};

// Creates the window of the claim type, shows it modally and frees it.
void ShowEligibilityRequestListWindow(bool institutional);

}  // namespace eligibility::list::qt
