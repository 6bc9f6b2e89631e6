// The revenue code list window (maintenance only), its edit dialog and
// MaintainRevenueCodes, the reference hub's way in.
#pragma once

#include <functional>
#include <string>

#include "reference/codes/frame/code_list_window.h"
#include "reference/codes/revenue/revenue_codes.h"

class QLabel;

namespace reference::codes {

class TfrmRevCodeUp : public frame::CodeUpDialog {
 public:
  explicit TfrmRevCodeUp(const frame::CodeMember& member, QWidget* parent = nullptr);
  void done(int result) override;
  // Leaving the code edit: an integer becomes four digits.
  void CodeExit();

 protected:
  void showEvent(QShowEvent* event) override;
};

namespace detail {
struct RevCodeMemberHolder {
  frame::CodeMember RevCodeMember = MakeRevenueCodeMember();
};
}  // namespace detail

class TfrmRevCDList : private detail::RevCodeMemberHolder, public frame::CodeListWindow {
 public:
  explicit TfrmRevCDList(QWidget* parent = nullptr);
  ~TfrmRevCDList() override;

  RevenueCodeList& List() { return list_; }
  // How the assignment list is shown (tests answer it); unset: TfrmRevLList.
  std::function<void(const std::string& code, const std::string& description)> ShowAssignments;

  QPushButton* BtnTOBDetail;
  QWidget* Panel1;
  QLabel* lblNotice;

  void BtnTOBDetailClick();

 protected:
  std::unique_ptr<frame::CodeUpDialog> MakeEditDialog() override;

 private:
  RevenueCodeList list_;
};

void MaintainRevenueCodes();

}  // namespace reference::codes
