/*
 * Answers questions about form controls as plain data, scales sizes for screen density, probes for
 * a default printer and reshapes phone text. Nothing is kept between calls; only the printer check
 * has effects, on the selection it is handed and on the current interaction.
 */
#include "core/forms/form_helpers.h"

#include "core/core_state.h"
#include "platform/interaction/interaction.h"

namespace core::forms {

ReadOnlySwitch ReadOnlySwitchFor(ControlKind kind, bool readOnly) {
  if (IsBoundEdit(kind) || kind == ControlKind::BoundMemo || kind == ControlKind::BoundComboBox ||
      kind == ControlKind::BoundCheckBox) {
    return {ReadOnlyAction::SetReadOnly, readOnly};
  }
  if (kind == ControlKind::RadioGroup) return {ReadOnlyAction::SetEnabled, !readOnly};
  return {};
}

bool TakesEditPopupMenu(ControlKind kind) {
  return IsBoundEdit(kind) || kind == ControlKind::PlainEdit || kind == ControlKind::MaskEdit;
}

int ScaleFormConstraint(int value, int pixelsPerInch) {
  if (pixelsPerInch <= 96) return value;
  const long long product = static_cast<long long>(value) * pixelsPerInch;
  long long q = product / 96;
  long long r = product % 96;
  // Division truncates toward zero, so a negative value is moved to floor form before the tie
  // test: -1 at 144 gives q -1, r -48, then q -2, r 48, an even tie that stays -2.
  if (r < 0) {
    r += 96;
    --q;
  }
  if (2 * r > 96 || (2 * r == 96 && (q & 1) != 0)) ++q;
  return static_cast<int>(q);
}

bool CheckDefaultPrinter(PrinterSelection& printers, bool showError, bool bypassCheck) {
  if (bypassCheck) return true;
  const int previous = printers.selectedIndex();
  std::string name;
  try {
    printers.select(-1);
    name = printers.selectedDeviceName();
  } catch (...) {
    name.clear();
  }
  if (name.empty() && showError) {
    platform::currentInteraction().message(kNoDefaultPrinterMessage, platform::MessageKind::error);
  }
  // An earlier index of -1 is what the probe selected, so nothing needs restoring. A throw while
  // restoring is swallowed and leaves the answer unchanged.
  if (previous >= 0) {
    try {
      if (printers.selectedIndex() != previous) printers.select(previous);
    } catch (...) {
    }
  }
  return !name.empty();
}

bool CheckDefaultPrinter(const Core& core, PrinterSelection& printers, bool showError) {
  return CheckDefaultPrinter(printers, showError, core.settings.BypassDefaultPrinterAssignmentCheck);
}

std::string FormatPhoneNumber(std::string_view digits) {
  std::string ten(digits.substr(0, 10));
  // Padding on the left keeps a seven-digit number out of the area code.
  if (ten.size() < 10) ten.insert(0, 10 - ten.size(), ' ');
  std::string out;
  out.reserve(14);
  out += '(';
  out.append(ten, 0, 3);
  out += ") ";
  out.append(ten, 3, 3);
  out += '-';
  out.append(ten, 6, 4);
  return out;
}

std::string ExtractDigits(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

}  // namespace core::forms
