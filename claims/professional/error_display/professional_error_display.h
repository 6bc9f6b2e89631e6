// The professional claim form's error display: the screen position of its
// controls, the one way entries enter its error list (surrogates moved to
// their group's control), which control shows an entry now, going to an
// entry's place, and the set-up of the form's error presenter.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "claims/error_display/error_entries.h"
#include "claims/error_display/error_list_button.h"
#include "claims/error_display/shown_rows.h"
#include "claims/framework/control_positions.h"
#include "claims/framework/control_table.h"
#include "claims/framework/error_presenter.h"
#include "claims/framework/form_guards.h"
#include "claims/framework/form_view.h"
#include "claims/professional/document/working_copy.h"
#include "edits/validation_list.h"

namespace claims::professional::error_display {

using claims::error_display::ErrorOutcome;
using claims::error_display::ErrorTarget;

// What the form supplies. Every hook may be empty; the display then does
// without it (no paging, no frames in use).
struct ProfessionalErrorHooks {
  // The rows shown now, by the group names of shown_rows.h.
  claims::error_display::ShownRows rows;
  // The embedded frame of a control (framework::kCobPayerFrame1 ...; default the form).
  std::function<int(const framework::ControlSpec&)> frameOf;
  std::function<bool()> cobActive;  // C_COBIND is "Y" now
  std::function<bool()> cobSeen;    // COB mode was on at some time since the form opened
  std::function<bool()> dmeMade;    // the DME frame exists
  // The container the layout and the row rules know a control by (default:
  // its parent), for a table that hangs controls on the pages of their panels.
  std::function<std::string(const framework::ControlSpec&)> containerOf;
  // Paging: the group's window moved to start at top (lines, LineMiscRefs,
  // Svd, SvdCas, Tooth, PayerCas/Moa/Refs), a row made current or shown
  // (lines, Svd, SvdCas, the ID, PWK and note groups), of the current line
  // for the line-level groups.
  std::function<void(std::string_view group, int top)> page;
  std::function<void(std::string_view group, int row)> select;
  // A page control switched to a page ("" none). Default: the view shows
  // the page with the page-change flag set.
  std::function<void(std::string_view pageControl, std::string_view page)> showPage;
  // The grid control the line commands return to.
  std::function<void(std::string_view control)> setLastLineControl;
  // An attachment or certificate page of the control: whether it applies
  // to the line (a line of the claim, flagged "L" there or "C" on line 1),
  // and its tab (and certificate page) shown for that line.
  std::function<bool(std::string_view control, int line)> attachmentApplies;
  std::function<void(std::string_view control, int line)> showAttachmentPage;
  // The exit check of the row Tab-to-error leaves, by handler name
  // (RecRefIDExit, LineItemOnExit, LineSvdCasItemExit, PayerCasLineExit ...),
  // run with the navigation flag set; it may change the list.
  std::function<void(std::string_view handler, std::string_view control)> runExit;
  // Where the focus goes after leaving a COB line adjudication row, so that
  // the grid's own exit work is done before the search.
  std::string svdDownButton = "BtnLineSvdDown";
};

class ProfessionalErrorDisplay {
 public:
  ProfessionalErrorDisplay(framework::FormView& view, const framework::ControlTable& table,
                           edits::TEditValidationList& list,
                           framework::ErrorPresenter& presenter, framework::FormGuards& guards);
  ProfessionalErrorDisplay(const ProfessionalErrorDisplay&) = delete;
  ProfessionalErrorDisplay& operator=(const ProfessionalErrorDisplay&) = delete;

  ProfessionalErrorHooks hooks;
  // The error list button: the window (the Qt form's) and, by default,
  // ShowErrorEntryControl to the chosen entry's place.
  claims::error_display::ErrorListButton errorListButton;
  edits::TEditValidationList& list() { return list_; }
  framework::ErrorPresenter& presenter() { return presenter_; }
  // The claim's rows, for the first empty row of a surrogate.
  const document::WorkingCopy* copy = nullptr;

  // GetControlScreenPosition: the control's key for outer row R and inner row S.
  std::int64_t GetControlScreenPosition(std::string_view control, int outer, int inner) const;

  // MapSurrogateErrorTarget, then the entry set, replaced or removed.
  void AddEditErrorEntry(ErrorTarget target, const ErrorOutcome& outcome);
  bool MapSurrogateErrorTarget(ErrorTarget& target) const;

  // The control that shows the entry now ("" none).
  std::string ShowingControl(const edits::TEditValidationRecord& entry, std::string_view control) const;

  // ShowErrorEntryControl: the entry's page opened, its rows paged into
  // view and made current. The control that shows it then ("" when the
  // visible copy is not found); nullopt when the place cannot be shown
  // (the error flash is stopped then).
  std::optional<std::string> ShowErrorEntryControl(const edits::TEditValidationRecord& entry);

  // The presenter set up for this form: its paged rows, its frames, the
  // fatal entries Save With does not offer (C_LOB, C_PCN), and the stop
  // that acts only while the flash runs. The go-to-error of Tab-to-error.
  void Attach();

  // Where Tab-to-error starts from the active edit: its position for the
  // rows it stands for, once the exit check of the row it leaves has run;
  // nullopt when the Tab stays inside a recurring row.
  std::optional<std::int64_t> TabPosition(std::string_view active, bool forward);
  // Tab-to-error's hooks: TabPosition and ShowErrorEntryControl.
  framework::ErrorPresenter::TabToErrorHooks TabHooks();

 private:
  int FrameOf(const framework::ControlSpec& spec) const;
  std::string ContainerOf(const framework::ControlSpec& spec) const;
  bool FrameSeen(int frame) const;
  claims::error_display::ShownContext Shown() const;
  int First(std::string_view group) const;
  int CurrentRow(std::string_view group) const;
  void ShowPage(std::string_view pageControl, std::string_view page);
  // The row paged into a window of n when it is not on it; the window's first row.
  int PageInto(std::string_view group, int row, int n, int newTop);
  void LineIntoView(int line);
  void SelectShown(std::string_view group, int row);
  std::string Copy(std::string_view control, int row, int first, int n) const;

  framework::FormView& view_;
  const framework::ControlTable& table_;
  edits::TEditValidationList& list_;
  framework::ErrorPresenter& presenter_;
  framework::FormGuards& guards_;
  framework::ControlPositions positions_;
};

}  // namespace claims::professional::error_display
