// Shared helpers of the data-entry forms that need no widget: the
// read-only switch and edit-menu rules as data, size-constraint scaling,
// the default-printer check and two text helpers.
#pragma once

#include <string>
#include <string_view>

#include "core/forms/control_kind.h"

namespace core {
class Core;
}

namespace core::forms {

// What switching a form's data controls to read-only (or back) does to one
// control.
enum class ReadOnlyAction {
  Untouched,
  SetReadOnly,  // the control's ReadOnly property takes the new state
  SetEnabled,   // the control is disabled when read-only, enabled otherwise
};

struct ReadOnlySwitch {
  ReadOnlyAction action = ReadOnlyAction::Untouched;
  bool value = false;  // the ReadOnly or Enabled value to assign
};

ReadOnlySwitch ReadOnlySwitchFor(ControlKind kind, bool readOnly);

// Whether the shared empty edit menu is put on a control of this kind
// (bound edits, plain and masked edits).
bool TakesEditPopupMenu(ControlKind kind);

// A minimum size scaled from 96 pixels per inch, rounded to nearest with
// halves to even; at 96 or below the value is unchanged.
int ScaleFormConstraint(int value, int pixelsPerInch);

// The printers as the application's printer object sees them.
class PrinterSelection {
 public:
  virtual ~PrinterSelection() = default;
  // The selected printer's index (-1 = the system default).
  virtual int selectedIndex() const = 0;
  virtual void select(int index) = 0;
  // The device name of the selected printer; "" when there is none. May
  // throw; a failure counts as no name.
  virtual std::string selectedDeviceName() const = 0;
};

inline constexpr std::string_view kNoDefaultPrinterMessage =
    "This system has no default printer assigned. Reports cannot be previewed or printed without a default "
    "printer assignment.";

// True when a default printer is assigned (or the site bypasses the check).
// The previous selection is put back afterwards. With showError the missing
// printer is reported through the current user interaction.
bool CheckDefaultPrinter(PrinterSelection& printers, bool showError, bool bypassCheck);
bool CheckDefaultPrinter(const Core& core, PrinterSelection& printers, bool showError);

// "(" + 3 + ") " + 3 + "-" + 4 of the first ten characters, padded on the
// left with blanks to ten.
std::string FormatPhoneNumber(std::string_view digits);
inline constexpr std::string_view kBlankPhoneNumber = "(   )    -    ";

std::string ExtractDigits(std::string_view text);

}  // namespace core::forms
