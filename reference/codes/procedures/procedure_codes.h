// The procedure code list without its widgets: one code-table member over
// the global codes (HCPCS) or the site's local ones (HCPCSL), switched by
// the radio panel; the notice line, the select routine's table and result.
#pragma once

#include <string>

#include "reference/codes/frame/code_list_controller.h"
#include "reference/codes/frame/code_member.h"
#include "reference/codes/lookups/code_records.h"

namespace core {
class Core;
}

namespace reference::codes {

// The dialog's field order.
enum HCPCSField { kHcpcsCode, kHcpcsDesc, kHcpcsEffDate, kHcpcsTerDate, kHcpcsFieldCount };

inline constexpr const char* kGlobalHCPCSTable = "HCPCS";
inline constexpr const char* kLocalHCPCSTable = "HCPCSL";

// The member on the global table; SetHCPCSTable points it at either table
// (the uniqueness check and the containing search follow it).
frame::CodeMember MakeHCPCSMember();
void SetHCPCSTable(frame::CodeMember& member, bool global);

class HCPCSList {
 public:
  HCPCSList(frame::CodeMember& member, const core::Core& core);

  void Attach(frame::CodeListController& controller) { controller_ = &controller; }
  frame::CodeListController& Controller() { return *controller_; }

  // The notice under the grid: the site's procedure-code notice.
  std::string Notice;
  bool PanelGlobalLocalVisible = true;
  bool Global() const;
  std::string CloseCaption = "&Close";

  // The select routine's step 1 (List 0 opens the local table).
  void PrepareSelect(const THCPCSSelectionOptions& Options);
  // The list on the current table at the start code.
  void OpenList();
  // rbGlobalClick / rbLocalClick: the other table at its first row, the
  // filter back to "Show all codes".
  void ChooseTable(bool global);
  // Step 3 of the select routine; ok: the list closed with OK.
  bool SelectResult(bool ok, THCPCSSelection& HCPCS);

 private:
  frame::CodeMember& member_;
  frame::CodeListController* controller_ = nullptr;
};

}  // namespace reference::codes
