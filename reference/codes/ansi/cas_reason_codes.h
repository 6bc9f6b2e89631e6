// The claim adjustment reason codes (CAREASON): the list window and edit dialog, and the entry routines
// other forms call.
#pragma once

#include <string>

#include "reference/codes/frame/code_list_window.h"

namespace reference::codes::ansi {

class TfrmCasReasonUp : public frame::CodeUpDialog {
 public:
  explicit TfrmCasReasonUp(QWidget* parent = nullptr);
};

class TfrmCasReasonSelect : public frame::CodeListWindow {
 public:
  explicit TfrmCasReasonSelect(QWidget* parent = nullptr);

 protected:
  std::unique_ptr<frame::CodeUpDialog> MakeEditDialog() override { return std::make_unique<TfrmCasReasonUp>(this); }
};

struct TCasReasonSelectionOptions {
  bool AllowMaintenance = true;  // false: picking only, no New or Delete, "&View"
  std::string StartCode;         // the code the list opens on; empty: the top
};

// Opens the list for upkeep.
void MaintainCasReasonCodes();
// Opens the list for picking: Code receives the chosen code without
// surrounding blanks, or is empty when the user cancels.
void SelectCasReasonCode(const TCasReasonSelectionOptions& Options, std::string& Code);

}  // namespace reference::codes::ansi
