// The provider taxonomy codes (TAXONOMY): the list window and edit dialog,
// and the entry routines the provider, physician and eligibility forms call.
#pragma once

#include <string>

#include "reference/codes/frame/code_list_window.h"

namespace reference::codes::providers {

class TfrmProvTaxonomyUp : public frame::CodeUpDialog {
 public:
  explicit TfrmProvTaxonomyUp(QWidget* parent = nullptr);
};

class TfrmProvTaxonomyList : public frame::CodeListWindow {
 public:
  explicit TfrmProvTaxonomyList(QWidget* parent = nullptr);

 protected:
  std::unique_ptr<frame::CodeUpDialog> MakeEditDialog() override { return std::make_unique<TfrmProvTaxonomyUp>(this); }
};

struct TProvTaxonomySelectionOptions {
  bool AllowMaintenance = true;  // false: picking only, no New or Delete, "&View"
  std::string StartCode;         // the list opens on it or the next higher code
};

// The chosen row, without trailing blanks.
struct TProvTaxonomySelection {
  bool Found = false;
  std::string Code;            // TX_CODE
  std::string Classification;  // TX_CLASS
  std::string Specialization;  // TX_SUBCLS
};

// Opens the list for upkeep.
void MaintainProviderTaxonomy();
// Opens the list for picking: true with Taxonomy filled when a row was
// chosen; false on cancel, with Found false.
bool SelectProviderTaxonomy(const TProvTaxonomySelectionOptions& Options, TProvTaxonomySelection& Taxonomy);

}  // namespace reference::codes::providers
