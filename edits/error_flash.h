// How an entry form shows its edit error list on its edits, for every form
// that keeps one (the party forms, the claim forms): the error flash, which
// paints the controls of field-level entries in one colour and those of
// record-level entries in another, blinking or steady; the lookup flash of
// the edits that offer a lookup list; and the Save With button's rule.
// The form supplies its edits and, for paged rows, the control that shows
// an entry now; the timers are the form's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "edits/validation_list.h"

namespace core {
class Core;
}

namespace edits {

// Colours as the settings store them ($00BBGGRR), and the two system colours.
using Colour = std::uint32_t;
inline constexpr Colour clWindow = 0x80000005u;
inline constexpr Colour clBtnFace = 0x8000000Fu;

struct FlashSettings {
  bool FlashEditErrors = true;  // false: the error colours stay on
  Colour PopupBlinkColor = 0xFFFF00;
  Colour EditFieldErrorBlinkColor = 255;
  Colour EditFileErrorBlinkColor = 0xFF00FF;
  static FlashSettings FromCore(const core::Core& core);
};

// One form's flash state: whether each timer runs and the colours of its
// current phase.
struct FlashState {
  bool ErrorTimerEnabled = false;
  bool PopupTimerEnabled = false;
  Colour FieldErrorColor = clWindow;
  Colour RecordErrorColor = clWindow;
  Colour PopupFlashColor = clWindow;
};

// The edits of one form as the flashes see them. A visit may change the
// colour it is handed; the surface shows what it ends as.
class FlashSurface {
 public:
  using Visit = std::function<void(ControlRef control, Colour& colour)>;
  virtual ~FlashSurface() = default;
  // Every edit and memo the error flash paints.
  virtual void VisitErrorEdits(const Visit& visit) = 0;
  // Every edit that offers a lookup list.
  virtual void VisitLookupEdits(const Visit& visit) = 0;
  // The control that shows the entry now; none when its row or page is not
  // on screen.
  virtual ControlRef Showing(const TEditValidationRecord& entry) { return entry.Control; }
};

// One step of the error flash timer. With the timer off (a stop) or in the
// off half of a blink, or with an empty list, every painted edit gets the
// window colour back; otherwise the controls showing entries get the
// field-level colour (it wins over the record-level one). An edit that
// looks read-only (button face) is never reset, only painted while in error.
// An empty list stops the timer.
void FlashErrorStep(FlashState& state, const FlashSettings& settings, const TEditValidationList& list,
                    FlashSurface& surface);
// Stops the timer and runs the step that resets the colours.
void StopErrorFlash(FlashState& state, const FlashSettings& settings, const TEditValidationList& list,
                    FlashSurface& surface);

// One step of the lookup flash: its colour toggles between the window
// colour and PopupBlinkColor, and every lookup edit takes it.
void FlashPopupStep(FlashState& state, const FlashSettings& settings, FlashSurface& surface);
// Stops the timer and paints the lookup edits the window colour.
void StopPopupFlash(FlashState& state, const FlashSettings& settings, FlashSurface& surface);

// Which entries a form lets the user save over.
struct SaveWithPolicy {
  bool OffersFatal = true;  // "Sav&e With Fatal"
  bool OffersInfo = true;   // "Save With &Info"
  // A fatal entry on one of these linked names withholds the button.
  std::vector<std::string> ProtectedNames;
};

struct SaveWithButton {
  bool Visible = false;
  std::string Caption;  // empty: leave the caption as it is
};

// The Save With button after a check: only while the list is the current
// one (a save attempt made it), by the worst entry it holds.
SaveWithButton SaveWithErrorsButton(const TEditValidationList& list, bool listCurrent, const SaveWithPolicy& policy);

}  // namespace edits
