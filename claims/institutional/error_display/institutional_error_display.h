// The institutional claim form's error display: the screen position key of
// its controls, the entry every check makes (through the surrogate hook of
// the recurring groups), which control shows an entry now, and the set-up
// of the form's error presenter.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "claims/error_display/error_entries.h"
#include "claims/error_display/error_list_button.h"
#include "claims/error_display/shown_rows.h"
#include "claims/framework/control_positions.h"
#include "claims/framework/control_table.h"
#include "claims/framework/error_presenter.h"
#include "claims/institutional/document/working_copy.h"
#include "edits/validation_list.h"

namespace claims::institutional::error_display {

using claims::error_display::ErrorOutcome;
using claims::error_display::ErrorTarget;
using claims::error_display::ShownRows;

// What the form supplies; every hook may be empty.
struct InstitutionalErrorHooks {
  // The rows shown now, by the group names of shown_rows.h
  // (WorkingCopyRows answers those the working copy keeps).
  ShownRows rows;
  // The embedded frame of a control (framework::kCobPayerFrame1, 2, kCobLineFrame; default the form).
  std::function<int(const framework::ControlSpec&)> frameOf;
  std::function<bool()> cobActive;  // the COB panels are on
  std::function<bool()> cobSeen;    // they were on at some time since the claim was opened
  // The container the layout and the row rules know a control by; default
  // InstitutionalContainerOf.
  std::function<std::string(const framework::ControlSpec&)> containerOf;
};

// The container of a control of the form's table: the panel of the page
// that holds it (the line grid, the line details, the paperwork and note
// groups ...), or its own parent where that is a container already.
std::string InstitutionalContainerOf(const framework::ControlSpec& control);

// The rows the working copy keeps: the line window and current line, the
// current line's SVD rows and the current SVD row's CAS rows, the COB
// payers' CAS and amount rows. Other groups are asked of rest; without
// it, their first row is the one shown.
ShownRows WorkingCopyRows(const document::WorkingCopy& copy, ShownRows rest = {});

class InstitutionalErrorDisplay {
 public:
  InstitutionalErrorDisplay(const framework::ControlTable& table, edits::TEditValidationList& list, framework::ErrorPresenter& presenter);
  InstitutionalErrorDisplay(const InstitutionalErrorDisplay&) = delete;
  InstitutionalErrorDisplay& operator=(const InstitutionalErrorDisplay&) = delete;

  InstitutionalErrorHooks hooks;
  // The recurring groups' surrogate table: moves a finding of a hidden
  // surrogate control to the control, rows, linked name and key it stands
  // for. Empty: every control stands for itself.
  claims::error_display::SurrogateMap mapSurrogate;
  // The error list button: the window (the Qt form's) and the way to an
  // entry's place (the keyboard commands'); by default the control that
  // shows the entry now, its page brought to the front, and nothing for a
  // row off the page.
  claims::error_display::ErrorListButton errorListButton;

  // GetScreenPositionKey: the control's key for row R and sub-row S.
  std::int64_t GetScreenPositionKey(std::string_view control, int row, int subRow) const;

  // SetSurrogateEditValidationEntry: the surrogate hook, then the entry set,
  // replaced or removed. Rows: A the line or claim-level row, B the SVD row
  // or the row within the line, C the CAS row (all 0-based).
  void SetSurrogateEditValidationEntry(ErrorTarget target, const ErrorOutcome& outcome);

  // The control that shows the entry now ("" none).
  std::string ShowingControl(const edits::TEditValidationRecord& entry, std::string_view control) const;

  // The presenter set up for this form: its paged rows, its frames (painted
  // only while the COB panels are on), the fatal entries Save With does not
  // offer (those of LOB, PCN and TOB), and the stop that always resets.
  void Attach();

 private:
  int FrameOf(const framework::ControlSpec& spec) const;
  std::string ContainerOf(const framework::ControlSpec& spec) const;
  bool CobActive() const { return hooks.cobActive && hooks.cobActive(); }

  const framework::ControlTable& table_;
  edits::TEditValidationList& list_;
  framework::ErrorPresenter& presenter_;
  framework::ControlPositions positions_;
};

}  // namespace claims::institutional::error_display
