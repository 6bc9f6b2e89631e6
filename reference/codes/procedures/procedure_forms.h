// The procedure code list window, its edit dialog and the routines through
// which the reference hub keeps the codes and the claim forms pick one
// (RetrieveHCPCSCode is the lookups').
#pragma once

#include <string>

#include "reference/codes/frame/code_list_window.h"
#include "reference/codes/procedures/procedure_codes.h"

class QLabel;
class QRadioButton;

namespace reference::codes {

class TfrmBCHCPCSEdit : public frame::CodeUpDialog {
 public:
  explicit TfrmBCHCPCSEdit(const frame::CodeMember& member, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
};

namespace detail {
// The member lives before the window that reads it.
struct HCPCSMemberHolder {
  frame::CodeMember HcpcsMember = MakeHCPCSMember();
};
}  // namespace detail

class TfrmBCHCPCS : private detail::HCPCSMemberHolder, public frame::CodeListWindow {
 public:
  explicit TfrmBCHCPCS(QWidget* parent = nullptr);

  HCPCSList& List() { return list_; }
  void PrepareSelect(const THCPCSSelectionOptions& Options);
  void OpenList();

  QWidget* PanelGlobalLocal;
  QRadioButton* rbGlobal;
  QRadioButton* rbLocal;
  QWidget* MessagePanel;
  QLabel* lblNotice;

  void rbGlobalClick();
  void rbLocalClick();

 protected:
  std::unique_ptr<frame::CodeUpDialog> MakeEditDialog() override;

 private:
  void ShowTable();
  HCPCSList list_;
};

void MaintainHCPCSCodes();
bool SelectHCPCSCode(const THCPCSSelectionOptions& Options, THCPCSSelection& HCPCS);

}  // namespace reference::codes
