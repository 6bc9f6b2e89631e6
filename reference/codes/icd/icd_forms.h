// The ICD code list window, its edit dialog and the four public routines
// through which the reference hub and the claim forms keep, pick and
// validate ICD codes (FindICDCode is the lookups').
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "reference/codes/frame/code_list_window.h"
#include "reference/codes/icd/icd_list.h"

class QAction;
class QLabel;
class QMenu;
class QTabBar;

namespace reference::codes {

class TfrmICD9Edit : public frame::CodeUpDialog {
 public:
  TfrmICD9Edit(const frame::CodeMember& member, bool diagnosis, QWidget* parent = nullptr);

  QLabel* lblExemptPOA = nullptr;
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool diagnosis_;
};

namespace detail {
// The member lives before the window that reads it.
struct ICDMemberHolder {
  frame::CodeMember IcdMember = MakeICDMember();
};
}  // namespace detail

class TfrmICD9 : private detail::ICDMemberHolder, public frame::CodeListWindow {
 public:
  explicit TfrmICD9(QWidget* parent = nullptr);
  ~TfrmICD9() override;

  ICDList& List() { return list_; }
  // The mapping chooser (tests answer it); SelectGEMEquivalentCodes unless set.
  GEMChooser Chooser;

  void PrepareSelect(const TICDSelectionOptions& Options);
  void OpenList(bool icd9);

  QTabBar* tabIcdSelector;
  QWidget* pnlIcdTypeSeparator;
  QPushButton* BtnGEMSelect;
  QMenu* PopupMenu1;
  QAction* SelectICD10GEMCodes;

  void BtnGEMSelectClick();
  void TabChanged(int index);

  bool Execute(frame::EditRequest& request) override;

 protected:
  std::unique_ptr<frame::CodeUpDialog> MakeEditDialog() override;

 private:
  void SetIcdButtons();
  ICDList list_;
};

void MaintainICDCodes();
void SelectICDCodeWithGEM(const TICDSelectionOptions& Options, std::uint8_t& Version, TICDGEMSelectionResults& GEM,
                          std::string& Code);
void SelectICDCode(const TICDSelectionOptions& Options, std::uint8_t& Version, std::string& Code);

}  // namespace reference::codes
