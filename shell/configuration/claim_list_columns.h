// The "Claim List" page of the Preferences dialog: the catalogue of columns
// each claim kind offers, and the column editor that works on the six
// working layouts (institutional and professional, each for the
// Pre-Transmit, Transmitted and Paid/History views).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/forms/claim_field_list.h"

namespace shell::configuration {

using core::forms::TClaimFieldList;
using core::forms::TClaimFieldListRecord;

// Views, in tab order (the claim list kinds of the layouts).
inline constexpr int kPreTransmitView = 0;
inline constexpr int kTransmittedView = 1;
inline constexpr int kPaidView = 2;
inline constexpr int kClaimListViewCount = 3;

struct ClaimListColumn {
  const char* FieldName;
  const char* Description;
  int Width;
  const char* Heading;
  unsigned ViewMask;  // 2 Pre-Transmit, 4 Transmitted, 8 Paid/History (bit 1 unused)
};

// The 58 columns of a claim kind, in catalogue order.
const std::vector<ClaimListColumn>& ClaimListColumnCatalogue(bool institutional);
// 2, 4 or 8; 0 for another view.
unsigned ClaimListViewBit(int view);
// "Pre-Transmit (CL)", "Transmitted (TR)", "Paid/History (PD)".
std::string_view ClaimListTabCaption(int view);
// " Claims List Field Selection && Order (Pre-Transmit Claims View) " and its kin.
std::string ClaimListGroupCaption(int view);

// A new layout column from a catalogue entry (Reserved 0).
TClaimFieldListRecord ColumnRecord(const ClaimListColumn& column);

// The editor of one shown view: the available list (catalogue entries of
// the view, sorted by description) and the selected columns in order.
class ClaimListColumnEditor {
 public:
  static constexpr int kNone = -1;

  // Fills both lists; a layout column whose description is already listed is
  // skipped. No line is current afterwards.
  void Load(bool institutional, int view, const TClaimFieldList& layout);
  // The selected columns as a layout (copies, in list order).
  TClaimFieldList Save() const { return selected_; }

  const std::vector<const ClaimListColumn*>& available() const { return available_; }
  const TClaimFieldList& selected() const { return selected_; }
  int current() const { return current_; }
  void Select(int line);  // kNone or out of range: no line

  // ">": appends a copy of available entry `index` unless a line with its
  // description exists, which then becomes current. Returns the current line.
  int Add(std::size_t availableIndex);
  // "<": removes the current line; the line now at that place (or the new
  // last one) becomes current.
  void Remove();
  void MoveUp();
  void MoveDown();
  // Leaving the width or heading edit: both go into the current line. A
  // width that is not an integer from 0 to 400 gives the catalogue width of
  // the field (10 when the view does not offer it).
  void StoreWidthAndHeading(std::string_view widthText, std::string_view heading);

  // The width and heading edits show these for the current line.
  std::string CurrentWidthText() const;
  std::string CurrentHeading() const;

  bool CanAdd(int availableIndex) const;
  bool CanRemove() const { return current_ != kNone; }
  bool CanMoveUp() const { return current_ > 0; }
  bool CanMoveDown() const { return current_ != kNone && current_ + 1 < static_cast<int>(selected_.size()); }

 private:
  int findDescription(std::string_view description) const;

  std::vector<const ClaimListColumn*> available_;
  TClaimFieldList selected_;
  int current_ = kNone;
};

// The six working layouts: [0] institutional, [1] professional; by view.
using ClaimListLayouts = std::array<std::array<TClaimFieldList, kClaimListViewCount>, 2>;

// The page as a whole: which kind and view are shown, and the switching
// rules (the shown view is saved into its layout before another is loaded).
class ClaimListPage {
 public:
  explicit ClaimListPage(ClaimListLayouts& layouts) : layouts_(layouts) {}

  // The first activation: loads the institutional Pre-Transmit view and
  // makes its first line (if any) current.
  void Activate();
  bool activated() const { return activated_; }
  bool institutional() const { return institutional_; }
  int view() const { return view_; }
  ClaimListColumnEditor& editor() { return editor_; }

  // Before switching the caller applies a width/heading edit that has the
  // focus (StoreWidthAndHeading). Does nothing before the first activation.
  void ChangeView(int view);
  void ChangeKind(bool institutional);
  // The dialog closes: the shown view goes into its layout.
  void SaveShown();

 private:
  void load();

  ClaimListLayouts& layouts_;
  ClaimListColumnEditor editor_;
  bool activated_ = false;
  bool institutional_ = true;
  int view_ = kPreTransmitView;
};

}  // namespace shell::configuration
