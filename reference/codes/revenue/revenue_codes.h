// The revenue code list without its widgets: the code-table member over
// REVCODE, four-digit codes, the dialog's checks in their order, the delete
// that takes the code's REVL assignments with it, and the detail flag the
// TOB Detail button recomputes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reference/codes/frame/code_list_controller.h"
#include "reference/codes/frame/code_member.h"

namespace core {
class Core;
}

namespace reference::codes {

// The dialog's field order.
enum RevCodeField { kRevCode, kRevDesc, kRevCharges, kRevEffDt, kRevTerDt, kRevFieldCount };

frame::CodeMember MakeRevenueCodeMember();

inline constexpr const char* kNumericRevenueCodeMessage = "You must specify a numeric revenue code.";

// The code read as an integer, as four digits with leading zeros; nullopt
// when the text is not an integer.
std::optional<std::string> FourDigitCode(std::string_view text);
// Leaving the code edit: four digits when the text is an integer, else the
// text as it is.
std::string CodeOnLeaving(std::string_view text);
// The close query: the code (refused when not a non-negative integer, else
// made four digits in values), then the frame's checks.
std::optional<frame::EntryProblem> CheckRevenueEntries(const frame::CodeMember& member,
                                                       std::vector<frame::FieldValue>& values);

// The list's rules over the frame's controller. As the controller's dialog
// it shows the real one until its entries pass the close query.
class RevenueCodeList : public frame::CodeEditDialog {
 public:
  RevenueCodeList(const frame::CodeMember& member, core::Core& core, frame::CodeEditDialog& dialog);

  void Attach(frame::CodeListController& controller);
  frame::CodeListController& Controller() { return *controller_; }

  // The notice under the grid: the site's institutional code-set notice.
  std::string Notice;
  bool TOBDetailEnabled();

  // Delete: the code row locked first; its assignments deleted one by one;
  // the code only once none of them remains.
  void DeleteCode();
  // TOB Detail: the assignment list for the code as stored, then the
  // detail flag from what remains in REVL.
  void TOBDetail(const std::function<void(const std::string& code, const std::string& description)>& showAssignments);
  bool HasAssignments(const std::string& storedCode);

  bool Execute(frame::EditRequest& request) override;

 private:
  const frame::CodeMember& member_;
  core::Core& core_;
  frame::CodeEditDialog& dialog_;
  frame::CodeListController* controller_ = nullptr;
};

// The grid's "Detail?" column text of a stored logical value.
std::string DetailText(std::string_view stored);

}  // namespace reference::codes
