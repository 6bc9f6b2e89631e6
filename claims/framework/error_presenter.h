// How a claim form shows its edit error list: the error flash over the
// edits that show an entry now, the lookup flash, the error list and Save
// With buttons, the stops, and Save With Errors itself. The rules are the
// ones every entry form shares (edits/error_flash.h); this puts them on a
// FormView over a control table. Which control shows an entry of a paged
// row is the form's own (ShowingControl); the timers belong to the Qt part
// (qt/error_flash_timers.h), or to the test driving a headless view.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "claims/framework/control_refs.h"
#include "claims/framework/control_table.h"
#include "claims/framework/form_guards.h"
#include "claims/framework/form_view.h"
#include "edits/error_flash.h"
#include "edits/validation_list.h"

namespace core {
class Core;
}

namespace claims::framework {

struct ErrorDisplayNames {
  std::string ErrorListButton = "BtnErrorList";
  std::string SaveWithButton = "BtnSaveWithErrors";
  std::string MessageLabel = "lblErrorMessage";
};

// The control of visible row (row − first + 1) of a paged group, named as
// the entry's control with its last character replaced by that position;
// "" when the row is outside the window of count rows.
std::string PagedRowControl(std::string_view entryControl, int row, int firstVisible, int count);

class ErrorPresenter {
 public:
  ErrorPresenter(FormView& view, const ControlTable& table, ControlRefs& refs, edits::TEditValidationList& list);
  ErrorPresenter(const ErrorPresenter&) = delete;
  ErrorPresenter& operator=(const ErrorPresenter&) = delete;

  edits::FlashSettings Settings;
  // The user's colours, FlashEditErrors and TabToErrorControls.
  void LoadSettings(const core::Core& core);
  edits::SaveWithPolicy SaveWith;  // the form's protected linked names
  ErrorDisplayNames Names;
  // The institutional form's stop clears the message and colours even when
  // the flash is not running; the professional one's only while it runs.
  bool StopWhenIdle = false;
  // A form whose combo boxes show entries (of the hidden edits they fill)
  // paints them with the edits.
  bool FlashComboBoxes = false;
  // Whether the error list button shows for informational findings alone.
  bool ErrorListForInfo = true;

  // The form's hooks. ShowingControl: the control that shows the entry now,
  // "" for none (default: the entry's own control). InUse: a control of an
  // embedded frame counts only while the frame is in use (default: all).
  // LetPaint: pending painting before a stop's last step. TimersChanged:
  // a timer was started or stopped.
  std::function<std::string(const edits::TEditValidationRecord& entry, std::string_view control)> ShowingControl;
  std::function<bool(const ControlSpec&)> InUse;
  // HasLookup: an edit that opens a lookup or a pop-up list of its own
  // (default: the edits with a lookup handler).
  std::function<bool(const ControlSpec&)> HasLookup;
  std::function<void()> LetPaint;
  std::function<void()> TimersChanged;

  edits::ControlRef Ref(std::string_view control) { return refs_.Ref(control); }
  std::string_view Name(edits::ControlRef ref) const { return refs_.Name(ref); }
  const edits::FlashState& State() const { return state_; }
  bool ErrorFlashRunning() const { return state_.ErrorTimerEnabled; }
  bool HasEntries() const { return !list_.empty(); }
  bool LookupFlashRunning() const { return state_.PopupTimerEnabled; }

  // After a refused save has shown the list.
  void StartErrorFlash();
  void FlashErrorTimerTimer();
  void StopErrorFlash();
  void StopErrorFlashing() { StopErrorFlash(); }

  // Alt+F2: starts the lookup flash, or stops it when it runs.
  void ToggleLookupFlash();
  void FlashPopupTimerTimer();
  void StopPopupFlash();
  void StopPopupFlashing() { StopPopupFlash(); }

  // The validation-run flag: a save attempt makes the list current; the
  // list buttons show only while it is.
  bool ListCurrent() const { return listCurrent_; }
  void BeginValidationRun();
  // The edit ended (saved or cancelled): the flag goes, the flash stops, the
  // list empties.
  void EndValidationRun();
  void UpdateSaveWithErrorsButton();
  void UpdateErrorListButton();
  void UpdateButtons() {
    UpdateSaveWithErrorsButton();
    UpdateErrorListButton();
  }

  // Save With Errors: ignored while the form loads; runs the save with the
  // flag set and clears it on every way out. True when saved (the form
  // closes then).
  bool SavingWithErrors() const { return savingWithErrors_; }
  bool BtnSaveWithErrorsClick(const LoadCounter& load, const std::function<bool()>& save);

  // Tab to the next error control, Shift+Tab to the one before, while the
  // error flash runs. The form's parts: Position, where Tab starts from:
  // the active edit's key for its row once the row's exit check has run,
  // none when the Tab stays inside a recurring row; ShowEntry, the
  // go-to-error: brings the entry's place into view and names the control
  // that shows it, "" when it cannot; EnterAgain runs the enter handling of
  // a control that keeps the focus; SelectAll selects an edit's text.
  struct TabToErrorHooks {
    std::function<std::optional<std::int64_t>(std::string_view active, bool forward)> Position;
    std::function<std::string(std::size_t entry)> ShowEntry;
    std::function<void(std::string_view control)> EnterAgain;
    std::function<void(std::string_view control)> SelectAll;
  };
  bool TabToErrorControls = true;
  // The control a field exit sent the focus back to, or Tab-to-error last focused.
  std::string LastErrorControl;
  // True when the key was handled; false leaves it to the normal Tab.
  bool TabToError(bool forward, const TabToErrorHooks& hooks);

 private:
  class Surface;
  void Timers();

  FormView& view_;
  const ControlTable& table_;
  ControlRefs& refs_;
  edits::TEditValidationList& list_;
  edits::FlashState state_;
  bool listCurrent_ = false;
  bool savingWithErrors_ = false;
};

}  // namespace claims::framework
