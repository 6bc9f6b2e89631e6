// Which control shows an error entry now. An entry of a paged row names
// the control of the group's first visible row together with the entry's
// row numbers; on screen that row is shown by another copy of the control,
// or not at all. Each claim form describes its rules as a table (first
// match wins); one resolver works them out against the rows the form shows.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/control_table.h"
#include "claims/framework/screen_position.h"
#include "edits/validation_list.h"

namespace claims::error_display {

// The entry's three row numbers, most significant first (all 0-based):
// A the line or the row of a claim-level group, B the row inside the
// line's group (SVD row, ID row, paperwork row), C the row inside that
// (a CAS row of an SVD row).
enum class EntryRow { A, B, C };
int RowOf(const edits::TEditValidationRecord& entry, EntryRow which);

// The rows a form shows now, by the names its tables use: the first
// visible row of a paged group, and the current (or displayed) row of a
// group, -1 for none.
struct ShownRows {
  std::function<int(std::string_view group)> first;
  std::function<int(std::string_view group)> current;
};

struct RowTest {
  enum Kind {
    IsCurrent,  // the entry's row is the group's current row
    InWindow,   // the row lies in the window of Count rows from the group's first
  };
  Kind kind = IsCurrent;
  std::string group;
  EntryRow row = EntryRow::A;
  int count = 0;      // InWindow: rows on the page
  bool copy = false;  // InWindow: the visible copy stands for the control
};

inline RowTest Current(std::string group, EntryRow row) {
  return {RowTest::IsCurrent, std::move(group), row, 0, false};
}
inline RowTest Window(std::string group, EntryRow row, int count, bool copy = true) {
  return {RowTest::InWindow, std::move(group), row, count, copy};
}

// Group names both forms answer for.
inline constexpr std::string_view kLines = "Lines";      // first visible line row; current line
inline constexpr std::string_view kSvd = "Svd";          // first visible SVD row; current SVD row
inline constexpr std::string_view kSvdCas = "SvdCas";    // first visible CAS row of the current SVD row
inline constexpr std::string_view kClmPwk = "ClmPwk";    // displayed claim paperwork row
inline constexpr std::string_view kClmNote = "ClmNote";  // displayed claim note row
// "PayerCas1", "PayerMoa2": first visible CAS / amount row of a COB payer frame.
std::string PayerCasGroup(int payer);
std::string PayerMoaGroup(int payer);
// "RefId:REFC": the displayed (current) row of a reference-ID role's group,
// of the current line for the line roles.
std::string RefIdGroup(std::string_view type);

inline constexpr int kAnyFrame = -1;

// One rule: the controls it is for and the tests their entries must pass
// (in order; the first that fails means the entry is not on screen).
struct ShownRule {
  std::string parent;         // "" any parent (of the frame)
  int frame = framework::kFormFrame;  // kAnyFrame: any
  int groupLow = framework::kAnyGroup, groupHigh = framework::kAnyGroup;
  std::vector<RowTest> tests;
};

// The form's side of a resolution.
struct ShownContext {
  const framework::ControlTable* table = nullptr;
  ShownRows rows;
  // The frame a control belongs to (default: the form) and whether the
  // frame's rules count now (default: always); a frame's rows count while
  // it is in use or has been since the claim was opened.
  std::function<int(const framework::ControlSpec&)> frameOf;
  std::function<bool(int frame)> frameSeen;
  // The container a rule's parent names (default: the control's parent).
  std::function<std::string(const framework::ControlSpec&)> containerOf;
};

// The name of the control showing the entry now; "" when its row is not
// on the page, or when the visible copy is not a control of the table.
// A control the table lacks, or one no rule is for, shows itself.
std::string ShowingControl(const std::vector<ShownRule>& rules, const ShownContext& context,
                           const edits::TEditValidationRecord& entry, std::string_view control);

// The rule the named control falls under; nullptr when none.
const ShownRule* RuleFor(const std::vector<ShownRule>& rules, const ShownContext& context,
                         const framework::ControlSpec& spec);

}  // namespace claims::error_display
