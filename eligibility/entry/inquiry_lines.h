// The inquiry lines of the full request form: the line buffer of the
// opening over the form's lines table (limit, positioning with and without
// a row, delete, compaction), the four visible rows and the detail group,
// the row and detail exits, the line commands and the key moves between
// rows. Line rows are reached by their record number, never by a seek.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "claims/framework/form_view.h"
#include "eligibility/entry/request_form.h"

namespace eligibility::entry {

inline constexpr int kDetailFieldCount = 24;

class InquiryLines {
 public:
  // Hooks itself into the form.
  explicit InquiryLines(RequestForm& form);

  // Store and field rules of a control whose line counts (the validation's
  // field exit processing); by default the value is only stored.
  std::function<void(std::string_view control)> fieldExitProcessing;

  void ApplyLineLimit();
  void ShowRequestLines(int first);
  void BtnLinesClick(std::string_view button);
  void SetCurrentDetailLine(int index);  // -1: none
  void LineControlEnter(std::string_view control);
  void LineItemOnExit(std::string_view control);
  void AdditionalLineItemOnExit(std::string_view control);
  void DeleteRequestLine(int index);
  // Goes to the line's row; with create, makes the row when it has none
  // (never in a read-only opening). False when the line has no row after.
  bool PositionOnLine(int index, bool create);
  // The save: rows of lines that no longer count go, the rest are numbered.
  bool CompactAtSave();
  // A close without an edit: the numbering only.
  bool NumberOnClose();
  // F4, F5, F7, F8 on a row control; true when handled.
  bool LineCommand(claims::framework::FormKey key);
  // Tab, Shift+Tab, Up and Down where the lines move the focus; true when handled.
  bool Navigate(claims::framework::FormKey key);

  int first() const { return first_; }
  int scrollLimit() const { return scrollLimit_; }
  // The line index a row or detail control stands for (-1 for none).
  int LineOfControl(std::string_view control) const;
  // The row (1-4) of a line row control, 0 for others.
  static int RowOfControl(std::string_view control);
  static bool IsDetailControl(std::string_view control);

 private:
  std::string FieldOf(std::string_view control) const;
  std::string ControlOf(std::string_view field, int row) const;  // "" for none
  void TakeIntoSlot(std::string_view control, int index);
  bool StoreIntoRow(std::string_view control, int index);
  void FillDetail();
  void ClearSlot(int index);
  void Scroll(int by);
  bool Warn(const std::string& text);
  bool Writable() const;

  RequestForm& form_;
  claims::framework::FormView& view_;
  OpeningState& state_;
  int first_ = 0;
  int scrollLimit_ = 4;
  std::string lastRowControl_;  // the last row control the user left
  std::string pendingFocus_;
};

}  // namespace eligibility::entry
