// The service facilities (FACILITY): the list window "Facility Setup", its
// edit dialog, and the entry routines the reference hub, the claim, plan
// of care, attachment, eligibility and roster forms call. RetrieveFacility
// reads one facility by ID without a window.
#pragma once

#include <memory>

#include "reference/codes/frame/code_list_window.h"
#include "reference/codes/lookups/code_lookups.h"
#include "reference/codes/lookups/code_records.h"

class QMenu;

namespace reference::codes::facilities {

using codes::RetrieveFacility;
using codes::TFacilitySelection;
using codes::TFacilitySelectionOptions;

class TfrmFacilityUp : public frame::CodeUpDialog {
 public:
  explicit TfrmFacilityUp(QWidget* parent = nullptr);
  ~TfrmFacilityUp() override;

  QPushButton* BtnSave;  // the frame's OK button, "&Save"

  // The lookup menu of an edit (nullptr: none).
  QMenu* LookupMenuOf(QWidget* edit) const;
  // A chosen lookup item: only while BtnSave shows, the edit takes the
  // focus and the item's text up to its first blank.
  void LookupItemClick(QWidget* edit, const std::string& caption);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TfrmFacilityList : public frame::CodeListWindow {
 public:
  explicit TfrmFacilityList(QWidget* parent = nullptr);

  QRadioButton* rbSortByID;
  QRadioButton* rbSortByName;

 protected:
  std::unique_ptr<frame::CodeUpDialog> MakeEditDialog() override { return std::make_unique<TfrmFacilityUp>(this); }
};

// Opens the list for upkeep, sorted by ID.
void MaintainFacilities();
// Opens the list for picking, in the options' order on their start row:
// true with Facility filled when a row was chosen; false on cancel, with
// Found false.
bool SelectFacility(const TFacilitySelectionOptions& Options, TFacilitySelection& Facility);

}  // namespace reference::codes::facilities
