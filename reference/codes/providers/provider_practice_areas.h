// The professional providers' specialty codes (BSPRSPEC): the list window
// and edit dialog, and the entry routines the reference hub and the
// professional provider form call.
#pragma once

#include <string>

#include "reference/codes/frame/code_list_window.h"

namespace reference::codes::providers {

class TfrmProvSpecialtyUp : public frame::CodeUpDialog {
 public:
  explicit TfrmProvSpecialtyUp(QWidget* parent = nullptr);
};

class TfrmProvSpecialtyList : public frame::CodeListWindow {
 public:
  explicit TfrmProvSpecialtyList(QWidget* parent = nullptr);

 protected:
  std::unique_ptr<frame::CodeUpDialog> MakeEditDialog() override { return std::make_unique<TfrmProvSpecialtyUp>(this); }
};

struct TProvSpecialtySelectionOptions {
  bool AllowMaintenance = true;  // false: picking only, no New or Delete, "&View"
  std::string StartCode;         // the list opens on this code, else on its first row
};

// The chosen row, without trailing blanks.
struct TProvSpecialtySelection {
  bool Found = false;
  std::string Code;         // SP_CODE
  std::string Description;  // SP_DESC
};

// Opens the list for upkeep.
void MaintainProviderSpecialties();
// Opens the list for picking: true with Specialty filled when a row was
// chosen; false on cancel, with Found false.
bool SelectProviderSpecialty(const TProvSpecialtySelectionOptions& Options, TProvSpecialtySelection& Specialty);

}  // namespace reference::codes::providers
