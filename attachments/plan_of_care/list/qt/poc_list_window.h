// TfrmPocList: "Home Health Plan of Care List", the shared document list
// window with the plan of care's sort buttons, and the commands of
// PocListCommands behind its buttons and menus.
#pragma once

#include <functional>
#include <string>

#include "attachments/document_list/qt/document_list_window.h"
#include "attachments/plan_of_care/list/poc_list_commands.h"

class QAction;
class QRadioButton;

namespace attachments::plan_of_care::list::qt {

class TfrmPocList : public document_list::qt::DocumentListWindow {
 public:
  TfrmPocList(bool readOnly, const std::string& pcn, QWidget* parent = nullptr);

  // Process-wide stand-in for what the commands call (tests script the
  // entry form through it); empty: the program's.
  static void SetRoutines(std::function<PocListRoutines()> make);

  void UpdateActions() override;

  // Commands.
  void NewClick() override;
  void ViewUpdateClick(bool shiftDown) override;
  void CopyClick() override;
  void DeleteClick() override;
  void DeleteCheckedClick() override;
  void ClearFiltersClick() override;
  // Print Selected Plan of Care, or (allChecked) Print All Checked Plans of Care.
  void PrintSelectedPOC1Click(bool allChecked);

  dbaccess::grids::TwwDBMessageGrid* PocListGrid = nullptr;
  QRadioButton *rbPatNameSeq = nullptr, *rbEntryDateSeq = nullptr, *rbSocDateSeq = nullptr, *rbPCNSeq = nullptr;
  QAction *PrintSelectedPOC1 = nullptr, *PrintAllCheckedPOC1 = nullptr;

 protected:
  std::string BuildFilter() const override;
  std::string BuildSort() const override;
  document_list::qt::ListPlacementSettings Placement() override;
  void FirstActivation() override;

 private:
  PocListSort SelectedSort() const;
  PocListCommands Commands(dbaccess::TCBTable& table) const;
  void Run(const std::function<PocCommandOutcome(PocListCommands&)>& command);

  bool readOnly_;
  std::string pcn_;
};

// "Home Health Plan of Care List", modal, filtered on the PCN when one is
// given; read-only offers no add, change or delete.
void ShowPlanOfCareList(bool readOnly, const std::string& pcn);

}  // namespace attachments::plan_of_care::list::qt
