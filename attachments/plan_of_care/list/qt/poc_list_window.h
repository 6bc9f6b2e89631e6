// TfrmPocList: "Home Health Plan of Care List", the shared document list
// window with the plan of care's sort buttons, and the commands of
// PocListCommands behind its buttons and menus.
#pragma once

#include <functional>
#include <string>

#include "attachments/document_list/qt/document_list_window.h"
#include "attachments/plan_of_care/list/poc_list_commands.h"

class QAction;
class QPushButton;
class QRadioButton;

namespace attachments::plan_of_care::list::qt {

class TfrmPocList : public document_list::qt::DocumentListWindow {
 public:
  TfrmPocList(bool readOnly, const std::string& pcn, QWidget* parent = nullptr);

  // Process-wide stand-in for what the commands call (tests script the
  // entry form through it); empty: the program's.
  static void SetRoutines(std::function<PocListRoutines()> make);

  // The advanced selection as the dialog would hand it back.
  void ApplyAdvancedValues(const advanced::SelectionValues& values);
  const advanced::SelectionValues& Filter() const { return filter_; }
  void UpdateActions() override;

  // Commands.
  void NewClick();
  void ViewUpdateClick(bool shiftDown);
  void CopyClick();
  void DeleteClick();
  void DeleteCheckedClick();
  void ClearFiltersClick();
  void AdvancedClick();

  dbaccess::grids::TwwDBMessageGrid* PocListGrid = nullptr;
  QRadioButton *rbPatNameSeq = nullptr, *rbEntryDateSeq = nullptr, *rbSocDateSeq = nullptr, *rbPCNSeq = nullptr;
  QPushButton *BtnNew = nullptr, *BtnUpdate = nullptr, *BtnCopy = nullptr, *BtnDelete = nullptr, *BtnClose = nullptr;
  QAction *CreateNew1 = nullptr, *ViewUpdate1 = nullptr, *Copy1 = nullptr, *Delete1 = nullptr,
          *DeleteAllChecked1 = nullptr, *Refresh1 = nullptr, *CheckAll1 = nullptr, *UnCheckAll1 = nullptr,
          *ClearFilters1 = nullptr, *AdvancedFilterOptions1 = nullptr, *Close1 = nullptr;

 protected:
  std::string BuildFilter() const override;
  std::string BuildSort() const override;
  void GridView(bool shiftDown) override { ViewUpdateClick(shiftDown); }
  bool GridViewEnabled() const override;
  document_list::qt::ListPlacementSettings Placement() override;
  void FirstActivation() override;

 private:
  PocListSort SelectedSort() const;
  PocListRights Rights() const;
  void Run(const std::function<PocCommandOutcome(PocListCommands&)>& command);

  bool readOnly_;
  std::string pcn_;
  advanced::SelectionValues filter_;
};

// Makes ShowPlanOfCareList open this window.
void InstallPlanOfCareList();

}  // namespace attachments::plan_of_care::list::qt
