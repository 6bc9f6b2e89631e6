// The claim status response codes (RESPCODE): the list window and edit dialog, and the entry routines
// other forms call.
#pragma once

#include <string>

#include "reference/codes/frame/code_list_window.h"

namespace reference::codes::ansi {

class TfrmStatusResponseUp : public frame::CodeUpDialog {
 public:
  explicit TfrmStatusResponseUp(QWidget* parent = nullptr);
};

class TfrmStatusResponseSelect : public frame::CodeListWindow {
 public:
  explicit TfrmStatusResponseSelect(QWidget* parent = nullptr);

 protected:
  std::unique_ptr<frame::CodeUpDialog> MakeEditDialog() override { return std::make_unique<TfrmStatusResponseUp>(this); }
};

// Opens the list for upkeep.
void MaintainStatusResponseCodes();

}  // namespace reference::codes::ansi
