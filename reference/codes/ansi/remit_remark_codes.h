// The remittance remark codes (REMITREM): the list window and edit dialog, and the entry routines
// other forms call.
#pragma once

#include <string>

#include "reference/codes/frame/code_list_window.h"

namespace reference::codes::ansi {

class TfrmRemitRemarkUp : public frame::CodeUpDialog {
 public:
  explicit TfrmRemitRemarkUp(QWidget* parent = nullptr);
};

class TfrmRemitRemarkSelect : public frame::CodeListWindow {
 public:
  explicit TfrmRemitRemarkSelect(QWidget* parent = nullptr);

 protected:
  std::unique_ptr<frame::CodeUpDialog> MakeEditDialog() override { return std::make_unique<TfrmRemitRemarkUp>(this); }
};

struct TRemitRemarkSelectionOptions {
  bool AllowMaintenance = true;  // false: picking only, no New or Delete, "&View"
  std::string StartCode;         // the code the list opens on; empty: the top
};

// Opens the list for upkeep.
void MaintainRemitRemarkCodes();
// Opens the list for picking: Code receives the chosen code without
// surrounding blanks, or is empty when the user cancels.
void SelectRemitRemarkCode(const TRemitRemarkSelectionOptions& Options, std::string& Code);

}  // namespace reference::codes::ansi
