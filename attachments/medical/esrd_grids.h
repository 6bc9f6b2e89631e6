// The two ESRD line grids of the medical attachment form over its FormView:
// four lab test rows and three medication columns of unbound edits that
// scroll over the document's line buffers. Shows, scroll buttons, the exits
// of the grid edits with their line wraps, the arrow-key walk of the form's
// edits, Alt+PgUp / Alt+PgDn, and F7 line deletion. The form hands its keys
// and the grid edits' exits to it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "attachments/medical/esrd_grid_controls.h"
#include "attachments/medical/med_document.h"
#include "claims/framework/control_table.h"
#include "claims/framework/form_guards.h"
#include "claims/framework/form_view.h"
#include "claims/framework/position_search.h"

namespace attachments::medical {

inline constexpr int kLastLabTop = kMaxEsrdLines - 4;  // 96: lines 97-100
inline constexpr int kLastMedTop = kMaxEsrdLines - 3;  // 97: lines 98-100

enum class GridStep { Up, PageUp, PageDown, Down };  // the medication grid's Left, PageLeft, PageRight, Right

struct EsrdGridHooks {
  // The form's common exit handler (store, creating the row, and the
  // field-exit edit); without one the value is stored.
  std::function<void(const std::string& control)> commonExit;
  // The OK/Cancel confirmation of a deletion; without one the program's.
  std::function<bool(std::string_view text)> confirm;
  // The master's edit mode.
  std::function<void()> enterEditMode;
  // A control's place on screen; without one its grid place.
  std::function<claims::framework::ControlBox(const claims::framework::ControlSpec&)> box;
  std::function<bool()> readOnly;
};

// The grid a control belongs to, its 1-based visible row and its field
// ("ML_CURLB(3)" is row 3 of field ML_CURLB); row 0 for other controls.
struct GridField {
  EsrdLineKind kind = EsrdLineKind::LabTest;
  int row = 0;
  std::string field;
};

class EsrdLineGrids {
 public:
  EsrdLineGrids(claims::framework::FormView& view, const claims::framework::ControlTable& table,
                claims::framework::FormGuards& guards, MedicalAttachmentDocument& document, EsrdGridHooks hooks = {});

  int LabTop = 0;
  int MedTop = 0;
  std::string LastLabControl, LastMedControl;
  std::string PendingLabTarget, PendingMedTarget;

  // Set-up of a session: tops 0, memories and pending wraps forgotten.
  void Reset();
  GridField FieldOf(std::string_view control) const;
  // The line index a grid control shows (-1 for none).
  int LineIndexOf(std::string_view control) const;

  void ShowLabTestLines(int top);
  void ShowMedDocLines(int top);
  // The master's scatter: both grids from line 1.
  void Scatter();
  void BtnLabTestLinesClick(GridStep step);
  void BtnMedDocLinesClick(GridStep step);

  void EsrdLabTestOnExit(const std::string& control);
  void EsrdMedDocOnExit(const std::string& control);
  // The value of a grid edit into its line's row (the default common exit).
  bool StoreGridValue(const std::string& control, bool create);

  // The form's shortcut handling: every key first clears both pending
  // wraps; Tab and Shift+Tab at a grid's end set one. Never consumes.
  void ShortcutKey(const std::string& control, claims::framework::FormKey key);
  // The form's key-down handling of the grid keys: Up and Down (in any data
  // edit or memo), Alt+PgUp / Alt+PgDn, F7. True when consumed.
  bool KeyDown(const std::string& control, claims::framework::FormKey key);

  bool ArrowMove(const std::string& control, bool down);
  bool DeleteGridLine(const std::string& control);
  void DeleteLabTestLine(int index);
  void DeleteMedDocLine(int index);
  void UpdateLineCounts();

 private:
  void click(EsrdLineKind kind, GridStep step);
  void afterExit(const std::string& control, EsrdLineKind kind);
  bool focusable(const claims::framework::ControlSpec& spec) const;

  claims::framework::FormView& view_;
  const claims::framework::ControlTable& table_;
  claims::framework::FormGuards& guards_;
  MedicalAttachmentDocument& doc_;
  EsrdGridHooks hooks_;
};

// The arrow-key walk over a container's focusable edits in tab order, from
// start (backwards for Up, forwards for Down), among the controls lying
// above or below it; "" when none lies that way.
std::string FindArrowTarget(const std::vector<claims::framework::PositionedControl>& list, std::size_t start,
                            bool down);

}  // namespace attachments::medical
