// The eligibility request service types (ELSRVTP): the list window and edit dialog, and the entry routines
// other forms call.
#pragma once

#include <string>

#include "reference/codes/frame/code_list_window.h"

namespace reference::codes::ansi {

class TfrmEligServTypeUp : public frame::CodeUpDialog {
 public:
  explicit TfrmEligServTypeUp(QWidget* parent = nullptr);
};

class TfrmEligServTypeSelect : public frame::CodeListWindow {
 public:
  explicit TfrmEligServTypeSelect(QWidget* parent = nullptr);

 protected:
  std::unique_ptr<frame::CodeUpDialog> MakeEditDialog() override { return std::make_unique<TfrmEligServTypeUp>(this); }
};

struct TEligServTypeSelectionOptions {
  bool AllowMaintenance = true;  // false: picking only, no New or Delete, "&View"
  std::string StartCode;         // the code the list opens on; empty: the top
};

// Opens the list for upkeep.
void MaintainEligServiceTypes();
// Opens the list for picking: Code receives the chosen code without
// surrounding blanks, or is empty when the user cancels.
void SelectEligServiceType(const TEligServTypeSelectionOptions& Options, std::string& Code);

}  // namespace reference::codes::ansi
