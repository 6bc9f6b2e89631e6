// The institutional claim form's keyboard commands: the function keys and
// Alt / Ctrl+Alt chords that copy, delete and walk the rows of the line
// grid, the command keys (lookup flash, lookup menu, field name, plan of
// care, payer IDs, remarks, stop the run, modify a transmitted claim), and
// Tab: the error walk, paging of the line grid and the skipping of empty
// code groups. Every command goes through the framework's shortcut table;
// values change through the controls and are stored as if keyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "claims/framework/shortcut_table.h"
#include "claims/institutional/form/institutional_form_context.h"

namespace platform {
class UserInteraction;
}

namespace claims::institutional::keyboard {

// What the form lends the commands; each may be empty (the command then
// does without it).
struct KeyboardServices {
  std::function<void(const std::string& text)> setClipboardText;
  // The plan of care list of a patient (default: the program's window,
  // planOfCareListWindow()).
  std::function<void(bool readOnly, const std::string& pcn)> showPlanOfCareList;
  std::function<void()> closeForm;                      // the Close button
  std::function<void(std::string_view button)> click;   // the form's buttons (line paging)
  std::function<void()> recalculateTotalUnits;
  // The Ctrl+Alt+F7 unlock of the form's own controls and frames.
  std::function<void()> makeDataControlsEditable;
  std::function<bool()> listTable;
  std::function<void(int top)> showLines;
  std::function<void(int line)> selectCurrentLine;  // current with its details and line frame
  // The screen position of a control for the row it shows now (its group's
  // row, as the field exit records entries).
  std::function<std::int64_t(std::string_view control)> positionOfShownRow;  // the line window from a first line  // the claim is open over the claim list's table
  // The screen position key of a control for its row (the error walk's start).
  std::function<std::int64_t(std::string_view control, int row, int subRow)> positionKey;
};

class KeyboardCommands {
 public:
  KeyboardCommands(form::InstitutionalFormContext& context, platform::UserInteraction& interaction,
                   KeyboardServices services);
  KeyboardCommands(const KeyboardCommands&) = delete;
  KeyboardCommands& operator=(const KeyboardCommands&) = delete;

  // The form's key preview: true when the key was consumed.
  bool KeyDown(framework::FormKey key);
  const framework::ShortcutTable& table() const { return table_; }

  // Brings an error entry's control into view: its tabs, its line, and its
  // row of a paged group (rows a, b, c as the entry holds them). The control
  // of the visible row it is shown on, "" when it cannot be shown.
  std::string RevealErrorControl(std::string_view control, int rowA, int rowB = 0, int rowC = 0);

  // The settings the commands read (the form loads them at show).
  struct Settings {
    bool tabToErrorControls = true;
    bool enableTabControlGroups = true;
    bool enablePlanOfCare = true;
    bool allowForcedUpdates = true;
    bool showRecalcButton = true;
    bool copyLineReposition = false;
  } settings;
  void LoadSettings();

  bool forcedUpdate() const;
  bool listTable() const;
  // Set while a command moves the focus.
  bool movingFocus() const { return movingFocus_; }
  bool editable() const;

 private:
  void build();
  bool moveFocus(std::string_view control);
  std::string active() const;
  // F4 (one column) and F5 (the row) in the line grid.
  void copyFromPreviousLine(bool wholeRow);
  void copyLineExtras(int from, int to);
  // F4 and F5 in the COB frames' rows; false for a control outside them.
  bool copyCobRow(bool wholeRow);
  void deleteCurrentRow();
  bool deleteRecurringRow(std::string_view control);
  bool deleteCobRow(const framework::ControlSpec& spec);
  void nextServiceLine();
  void fieldNameToClipboard();
  void planOfCare();
  void stopRun();
  void payerId(int slot);
  void remarks();
  void modifyTransmittedClaim();
  bool tab(bool forward);
  bool tabPaging(bool forward);
  bool groupSkip();
  bool svdCasSkip(const std::string& here);
  bool restEmpty(std::string_view from, std::string_view last) const;
  bool controlsEmpty(std::string_view first, std::string_view last) const;
  bool controlEmpty(std::string_view control) const;
  std::string tabNeighbour(std::string_view control, int offset) const;
  bool returnToSavedPlace();
  void setMessage(const std::string& text);

  form::InstitutionalFormContext& ctx_;
  platform::UserInteraction& ui_;
  KeyboardServices services_;
  framework::ShortcutTable table_;
  bool movingFocus_ = false;
  bool planOfCareOpening_ = false;
};

// The commands the form attaches to its context (the form's key preview
// calls KeyDown); they live as long as the form.
std::unique_ptr<KeyboardCommands> RegisterKeyboardCommands(form::InstitutionalFormContext& context,
                                                           platform::UserInteraction& interaction,
                                                           KeyboardServices services = {});

// What Tab out of the last line says when the claim holds as many lines as
// its LOB allows.
std::string LineLimitReachedText(int limit);
// The confirmation of an F7 row delete (n the 1-based row).
std::string LineDeleteQuestion(int n, bool withAdjudication);

}  // namespace claims::institutional::keyboard
