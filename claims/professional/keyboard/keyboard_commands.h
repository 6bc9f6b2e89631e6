// The professional claim form's keyboard commands: one ordered shortcut
// table that sees every key before the focused control does. Every key
// first clears the pending Tab targets of the paged groups; then the first
// entry whose key and condition match runs.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "claims/framework/shortcut_table.h"
#include "claims/professional/keyboard/arrow_navigation.h"
#include "claims/professional/keyboard/keyboard_ports.h"
#include "claims/professional/keyboard/row_copy.h"
#include "claims/professional/keyboard/row_delete.h"
#include "claims/professional/keyboard/tab_navigation.h"

namespace claims::professional::keyboard {

class ProfessionalKeyboard {
 public:
  ProfessionalKeyboard(form::ProfessionalFormContext& context, const framework::ControlTable& table,
                       form::RowPaging& paging, core::Core& core, platform::UserInteraction& ui);
  ProfessionalKeyboard(const ProfessionalKeyboard&) = delete;
  ProfessionalKeyboard& operator=(const ProfessionalKeyboard&) = delete;

  KeyboardPorts ports;
  RowCopy copy{ports};
  RowDelete remove{ports};
  TabNavigation tab{ports};
  ArrowNavigation arrows{ports};

  // FormShortCut: true when the key goes no further.
  bool FormShortCut(framework::FormKey key);
  const framework::ShortcutTable& shortcuts() const { return table_; }

  // The edits that lost their own lookup menu to the shared edit menu.
  bool LostLookup(std::string_view control) const { return sharedMenu_.count(std::string(control)) != 0; }

  // The commands (each also reachable through the table).
  void ClearPendingTargets();
  void LookupMenu(std::string_view control);
  void NextServiceLine(std::string_view control);
  void FieldReferenceToClipboard(std::string_view control);
  void PayerIds(bool primary);
  void LineNote(std::string_view control);
  bool ModifyTransmittedAllowed() const;
  void ModifyTransmittedClaim();

 private:
  void Build();
  std::string Focused() const { return ports.ctx.view.activeControl(); }
  bool InLineGrid(std::string_view control) const;

  framework::ShortcutTable table_;
  framework::FormKey key_;
  std::optional<bool> consumed_;  // a command that decides as it runs
  std::set<std::string> sharedMenu_;
};

}  // namespace claims::professional::keyboard
