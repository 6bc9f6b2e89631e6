/*
 * Turns an edit error list into control colours and the state of the Save With button. The form
 * hands its FlashState, settings and surface to each call. A step moves the phase kept in
 * FlashState and pushes it out through the surface's visits, while the two stop functions prepare
 * that state so that one more step ends on the window colour. SaveWithErrorsButton keeps no state
 * and reads only the list and the policy.
 */
#include "edits/error_flash.h"

#include <unordered_set>

#include "core/core_state.h"

namespace edits {

FlashSettings FlashSettings::FromCore(const core::Core& core) {
  FlashSettings s;
  const core::Settings& k = core.settings;
  s.FlashEditErrors = k.FlashEditErrors;
  s.PopupBlinkColor = static_cast<Colour>(k.PopupBlinkColor);
  s.EditFieldErrorBlinkColor = static_cast<Colour>(k.EditFieldErrorBlinkColor);
  s.EditFileErrorBlinkColor = static_cast<Colour>(k.EditFileErrorBlinkColor);
  return s;
}

void FlashErrorStep(FlashState& state, const FlashSettings& settings, const TEditValidationList& list,
                    FlashSurface& surface) {
  // The colour of the last step doubles as the blink phase: anything but clWindow means the last
  // step was lit, so this one goes dark. With FlashEditErrors false that term never holds and the
  // colours stay steady.
  const bool dark = !state.ErrorTimerEnabled || (state.FieldErrorColor != clWindow && settings.FlashEditErrors) ||
                    list.empty();
  state.FieldErrorColor = dark ? clWindow : settings.EditFieldErrorBlinkColor;
  state.RecordErrorColor = dark ? clWindow : settings.EditFileErrorBlinkColor;
  if (dark) {
    surface.VisitErrorEdits([](ControlRef, Colour& colour) {
      if (colour != clWindow && colour != clBtnFace) colour = clWindow;
    });
  } else {
    // Sets, not a search per edit: a long claim lists thousands of entries.
    std::unordered_set<void*> fieldLevel, recordLevel;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const ControlRef shown = surface.Showing(list[i]);
      if (shown) (list[i].FieldLevel ? fieldLevel : recordLevel).insert(shown.get());
    }
    // The last branch also matters in steady mode: a control whose entry has left the list gets
    // its window colour back here, without a dark step in between.
    surface.VisitErrorEdits([&](ControlRef control, Colour& colour) {
      if (fieldLevel.count(control.get()))
        colour = state.FieldErrorColor;
      else if (recordLevel.count(control.get()))
        colour = state.RecordErrorColor;
      else if (colour != clWindow && colour != clBtnFace)
        colour = clWindow;
    });
  }
  // Tested after the painting, so the step that finds the list empty still resets the colours
  // before the timer goes off.
  if (list.empty()) state.ErrorTimerEnabled = false;
}

void StopErrorFlash(FlashState& state, const FlashSettings& settings, const TEditValidationList& list,
                    FlashSurface& surface) {
  // Must precede the step: a disabled timer forces the dark branch whatever the phase was.
  state.ErrorTimerEnabled = false;
  FlashErrorStep(state, settings, list, surface);
}

void FlashPopupStep(FlashState& state, const FlashSettings& settings, FlashSurface& surface) {
  state.PopupFlashColor = state.PopupFlashColor == clWindow ? settings.PopupBlinkColor : clWindow;
  const Colour now = state.PopupFlashColor;
  surface.VisitLookupEdits([now](ControlRef, Colour& colour) { colour = now; });
}

void StopPopupFlash(FlashState& state, const FlashSettings& settings, FlashSurface& surface) {
  state.PopupTimerEnabled = false;
  // The step toggles, so the phase is set to lit first and the toggle then lands on clWindow.
  state.PopupFlashColor = settings.PopupBlinkColor;
  FlashPopupStep(state, settings, surface);
}

SaveWithButton SaveWithErrorsButton(const TEditValidationList& list, bool listCurrent, const SaveWithPolicy& policy) {
  SaveWithButton b;
  // Tested from worst to mildest, so a list with fatal and informational entries follows the fatal
  // rule alone. A list with none of the three leaves the button hidden and its caption empty.
  if (EditValidationListHasFatal(list)) {
    b.Caption = "Sav&e With Fatal";
    bool withheld = !policy.OffersFatal;
    for (const std::string& name : policy.ProtectedNames)
      withheld = withheld || EditValidationListHasFatalFor(list, name);
    b.Visible = listCurrent && !withheld;
  } else if (EditValidationListHasErrors(list)) {
    b.Caption = "Save With &Errors";
    b.Visible = listCurrent;
  } else if (EditValidationListHasInfo(list)) {
    b.Caption = "Save With &Info";
    b.Visible = listCurrent && policy.OffersInfo;
  }
  return b;
}

}  // namespace edits
