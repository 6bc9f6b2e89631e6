// The four picker dialogs (TfrmRevCodeSelect, TfrmModSelect,
// TfrmCodeSelect, TfrmPosSelect) and their Select routines. Each routine
// builds its list in a fresh private work table, shows the dialog modally
// and frees it, whose destruction deletes the work table.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "reference/codes/pickers/pick_lists.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace reference::codes::assignments {
class DataGrid;
struct GridColumnSpec;
}  // namespace reference::codes::assignments

namespace reference::codes::pickers {

class CodePickerDialog : public QDialog {
 public:
  CodePickerDialog(const char* name, const char* caption, bool withNotice, QWidget* parent = nullptr);
  ~CodePickerDialog() override;

  DynaWorkTable& Work() { return work_; }
  // Shows the built list in the grid.
  void ShowList(const std::vector<assignments::GridColumnSpec>& columns);
  bool HasRow();

  assignments::DataGrid* Grid;
  QLabel* lblNotice = nullptr;
  QPushButton *BtnSelect, *BtnCancel;
  void BtnSelectClick();

 protected:
  void changeEvent(QEvent* event) override;
  // Keys the grid does not take itself; true when consumed.
  virtual bool KeyDown(QKeyEvent& event);
  // Tab in the grid, or from the code edit: one row down while that stays
  // on screen; false where Tab leaves the grid.
  bool TabDown();
  bool firstActivation_ = true;

 private:
  DynaWorkTable work_;
};

class TfrmRevCodeSelect : public CodePickerDialog {
 public:
  explicit TfrmRevCodeSelect(QWidget* parent = nullptr);
  RevenueFilterPanel& Filter() { return filter_; }
  QGroupBox* grpFilter;
  QRadioButton *rbShowAllCodes, *rbShowStartingCodes, *rbShowContainingDesc;
  QLineEdit *txtCode, *txtDescriptAll;
  QPushButton* BtnApplySearch;

 protected:
  bool KeyDown(QKeyEvent& event) override;

 private:
  void Choose(RevenueFilter option);
  void ApplyContaining();
  void After();
  RevenueFilterPanel filter_;
  bool applying_ = false;
};

// Process-wide stand-in for the modal show (tests answer it); empty: exec().
void SetPickerExec(std::function<int(CodePickerDialog&)> exec);

bool SelectRevenueCode(TRevCodeSelectionOptions Options, TRevCodeSelection& RevCode);
void SelectModifier(const TModifierSelectionOptions& Options, std::string& Modifier);
void SelectCode(const TCodeSelectionOptions& Options, std::string& Code);
void SelectPOSCode(const TPosSelectionOptions& Options, std::string& Code);

}  // namespace reference::codes::pickers
