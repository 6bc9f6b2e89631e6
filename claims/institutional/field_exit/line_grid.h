// The service line grid of the institutional claim form and the rows of its
// COB line frame: entering a row makes its line (SVD row, CAS row) current,
// leaving a control keeps the working copy in step, fills rate, units and
// total charges from the revenue code table for a typed code, works the
// total out again when units or rate change, deletes a line marked "*DEL*",
// and follows a Tab that left the last visible row. A row that holds no data
// is stored without appending, so an empty row never becomes a table row.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "claims/institutional/field_exit/institutional_field_exit.h"
#include "reference/codes/lookups/code_records.h"

namespace claims::institutional::field_exit {

class LineGrid {
 public:
  explicit LineGrid(InstitutionalFieldExit& exit);

  bool enableTotalChargesAutoCalculations = true;
  void LoadSettings(const core::Core& core);

  // The form's revenue code selection: Found while the code came from the
  // lookup (which fills the charge itself).
  reference::codes::TRevCodeSelection revCodeSelection;

  // The other units' parts (each may be empty). selectCurrentLine: the
  // current-line selection (positions the line's row, shows its details);
  // without it the line only becomes current. recalculateClaimTotals: the
  // totals, withCharges false for the total units only. pageLines: the line
  // page buttons, one line down or up. retrieveRevenueCode and
  // isAccommodation: the code table (default: the reference lookups).
  std::function<void(int line)> selectCurrentLine;
  std::function<void(bool withCharges)> recalculateClaimTotals;
  std::function<void(bool down)> pageLines;
  std::function<bool(const std::string& code, reference::codes::TRevCodeSelection& found)> retrieveRevenueCode;
  std::function<bool(const std::string& code, const std::string& lob, const std::string& tob)> isAccommodation;
  // The claim's LOB and TOB controls.
  std::string lobControl = "LOB", tobControl = "TOB";

  void LineControlEnter(std::string_view control);
  void LineItemOnExit(std::string_view control);
  void ExtLineItemOnExit(std::string_view control);

  // The COB line frame's rows.
  void EnterSvdRow(std::string_view control);
  void EnterSvdDetail(std::string_view control);
  void EnterLineCasRow(std::string_view control);
  void LeaveSvdRow(std::string_view control);
  void LeaveSvdDetail(std::string_view control);
  void LeaveLineCasRow(std::string_view control);
  // One row down (down) or up.
  void PageSvdRows(bool down);
  void PageLineCasRows(bool down);

 private:
  bool Loading() const;
  bool RevenueCode(const std::string& code, reference::codes::TRevCodeSelection& found);
  void ChargeFill(int line, int visibleRow);
  // Shows text in the row's control under the load counter and stores it.
  // Shows a number the program worked out, whole, and stores it.
  void ShowAndStore(std::string_view stem, int visibleRow, double value);
  // The store and edits of a row that holds data, the plain store of one that does not.
  void StoreRow(std::string_view control, bool holdsData);
  void FollowPendingTab(std::string& target, std::string_view control,
                        const std::function<void(const std::string& target)>& page);
  int LineForCob() const;
  int SvdForDetail(int line) const;
  void PositionRow(std::string_view control);

  InstitutionalFieldExit& exit_;
  bool pagingSvd_ = false, pagingCas_ = false;
};

// The visible row a control's name ends in (1-9), 0 for none.
int VisibleRowOf(std::string_view control);
// A revenue code as stored and shown: trimmed, cut to 4, left-padded with "0".
std::string PaddedRevenueCode(std::string_view text, std::size_t width = 4);

}  // namespace claims::institutional::field_exit
