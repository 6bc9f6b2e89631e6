/*
 * Paints the edit error list onto a form view through flashing colours, a message label and two
 * list buttons. The presenter holds the flash state and hands it, with the settings, to the shared
 * steps in edits, which reach the controls through a Surface made for the call. Timer changes are
 * only announced through TimersChanged; the caller has to run the tick methods. BeginValidationRun
 * makes the list current and EndValidationRun undoes that, while TabToError works only as long as
 * the error flash is on.
 */
#include "claims/framework/error_presenter.h"

#include "core/core_state.h"

namespace claims::framework {

namespace {

bool IsEdit(ControlClass cls) {
  return cls == ControlClass::Edit || cls == ControlClass::DateEdit || cls == ControlClass::NumEdit ||
         cls == ControlClass::PhoneEdit;
}

}  // namespace

// With entry control edtCode1, row 7, firstVisible 5 and count 4, the position is 7 - 5 + 1 = 3
// and the result edtCode3; row 9 is just outside and gives an empty name. Exactly one character is
// cut, so the given name must end in a one-digit position.
std::string PagedRowControl(std::string_view entryControl, int row, int firstVisible, int count) {
  if (entryControl.empty() || row < firstVisible || row >= firstVisible + count) return {};
  std::string name(entryControl.substr(0, entryControl.size() - 1));
  name += std::to_string(row - firstVisible + 1);
  return name;
}

// The edits and memos of the control table, painted through the view.
class ErrorPresenter::Surface : public edits::FlashSurface {
 public:
  explicit Surface(ErrorPresenter& p) : p_(p) {}

  void VisitErrorEdits(const Visit& visit) override {
    const bool combos = p_.FlashComboBoxes;
    Each([combos](const ControlSpec& c) {
      return IsEdit(c.cls) || c.cls == ControlClass::Memo || (combos && c.cls == ControlClass::ComboBox);
    }, visit);
  }
  void VisitLookupEdits(const Visit& visit) override {
    const auto& own = p_.HasLookup;
    Each([&own](const ControlSpec& c) {
      return IsEdit(c.cls) && (own ? own(c) : (c.handlers & hrLookup) != 0);
    }, visit);
  }
  edits::ControlRef Showing(const edits::TEditValidationRecord& entry) override {
    if (!p_.ShowingControl) return entry.Control;
    const std::string shown = p_.ShowingControl(entry, p_.refs_.Name(entry.Control));
    return shown.empty() ? edits::ControlRef() : p_.refs_.Ref(shown);
  }

 private:
  template <class Pred>
  void Each(Pred painted, const Visit& visit) {
    for (const ControlSpec& c : p_.table_.controls()) {
      if (!painted(c) || (p_.InUse && !p_.InUse(c))) continue;
      Colour colour = p_.view_.colour(c.name);
      const Colour before = colour;
      visit(p_.refs_.Ref(c.name), colour);
      // The visitor changes the colour in place; it is written back only if it differs, so
      // unchanged controls are not set again.
      if (colour != before) p_.view_.setColour(c.name, colour);
    }
  }
  ErrorPresenter& p_;
};

ErrorPresenter::ErrorPresenter(FormView& view, const ControlTable& table, ControlRefs& refs,
                               edits::TEditValidationList& list)
    : view_(view), table_(table), refs_(refs), list_(list) {}

void ErrorPresenter::LoadSettings(const core::Core& core) {
  Settings = edits::FlashSettings::FromCore(core);
  TabToErrorControls = core.settings.TabToErrorControls;
}

void ErrorPresenter::Timers() {
  if (TimersChanged) TimersChanged();
}

void ErrorPresenter::StartErrorFlash() {
  state_.ErrorTimerEnabled = true;
  Timers();
}

void ErrorPresenter::FlashErrorTimerTimer() {
  Surface surface(*this);
  const bool was = state_.ErrorTimerEnabled;
  edits::FlashErrorStep(state_, Settings, list_, surface);
  if (was != state_.ErrorTimerEnabled) Timers();
}

void ErrorPresenter::StopErrorFlash() {
  if (!state_.ErrorTimerEnabled && !StopWhenIdle) return;
  // The flag and the timers go off before LetPaint, so pending painting finds the flash already
  // stopped.
  state_.ErrorTimerEnabled = false;
  Timers();
  if (LetPaint) LetPaint();
  Surface surface(*this);
  edits::StopErrorFlash(state_, Settings, list_, surface);
  view_.setValue(Names.MessageLabel, "");
}

void ErrorPresenter::ToggleLookupFlash() {
  if (state_.PopupTimerEnabled) {
    StopPopupFlash();
    return;
  }
  state_.PopupTimerEnabled = true;
  Timers();
}

void ErrorPresenter::FlashPopupTimerTimer() {
  Surface surface(*this);
  edits::FlashPopupStep(state_, Settings, surface);
}

void ErrorPresenter::StopPopupFlash() {
  if (!state_.PopupTimerEnabled) return;
  Surface surface(*this);
  edits::StopPopupFlash(state_, Settings, surface);
  Timers();
}

void ErrorPresenter::BeginValidationRun() {
  listCurrent_ = true;
  UpdateButtons();
}

void ErrorPresenter::EndValidationRun() {
  listCurrent_ = false;
  // The stop is handed the list, so it comes before the list is emptied; the buttons are updated
  // last, when the flag is down and the list cleared.
  StopErrorFlash();
  edits::ClearEditValidationList(list_);
  UpdateButtons();
}

void ErrorPresenter::UpdateSaveWithErrorsButton() {
  const edits::SaveWithButton b = edits::SaveWithErrorsButton(list_, listCurrent_, SaveWith);
  if (!b.Caption.empty()) view_.setValue(Names.SaveWithButton, b.Caption);
  view_.setVisible(Names.SaveWithButton, b.Visible);
}

void ErrorPresenter::UpdateErrorListButton() {
  // One finding of each kind still reads Error List; Info List needs informational entries and no
  // errors.
  const bool infoOnly = edits::EditValidationListHasInfo(list_) && !edits::EditValidationListHasErrors(list_);
  view_.setValue(Names.ErrorListButton, infoOnly ? "Info List" : "Error List");
  view_.setVisible(Names.ErrorListButton,
                   listCurrent_ && !list_.empty() && (ErrorListForInfo || edits::EditValidationListHasErrors(list_)));
}

bool ErrorPresenter::BtnSaveWithErrorsClick(const LoadCounter& load, const std::function<bool()>& save) {
  if (load.loading() || !save) return false;
  FlagScope flag(savingWithErrors_);
  return save();
}

bool ErrorPresenter::TabToError(bool forward, const TabToErrorHooks& hooks) {
  if (!TabToErrorControls || !state_.ErrorTimerEnabled || list_.empty()) return false;
  const std::string noted = LastErrorControl;
  // Counted before Position, whose exit check may change the list; the loop below then sees the
  // difference and searches again.
  std::size_t count = list_.size();
  const std::string active = view_.activeControl();
  const ControlSpec* spec = active.empty() ? nullptr : table_.find(active);
  const bool inEdit = spec && (IsEdit(spec->cls) || spec->cls == ControlClass::Memo);
  std::optional<std::int64_t> q = 0;
  if (inEdit) q = hooks.Position ? hooks.Position(active, forward) : std::optional<std::int64_t>(0);
  // A field exit run by Position may overwrite LastErrorControl, so the earlier value is put back.
  LastErrorControl = noted;
  // Outside an edit or memo q is 0; an empty q skips the search and leaves the key to the normal
  // Tab.
  int found = q ? edits::FindNextEditValidationEntry(list_, *q, forward) : -1;
  if (found < 0) {
    view_.setValue(Names.MessageLabel, "");
    return false;
  }
  const auto show = [&](int entry) {
    const auto i = static_cast<std::size_t>(entry);
    return hooks.ShowEntry ? hooks.ShowEntry(i) : std::string(refs_.Name(list_[i].Control));
  };
  std::string control = show(found);
  if (control.empty()) return true;
  // Bringing a row into view may check fields again: search again until
  // the list stays as it is.
  while (list_.size() != count) {
    // If 3 entries drop to 2 while one is shown, count becomes 2 and the search repeats from the
    // same q; it ends once showing leaves the size alone.
    count = list_.size();
    found = edits::FindNextEditValidationEntry(list_, *q, forward);
    control = found < 0 ? std::string() : show(found);
    if (control.empty()) return true;
  }
  // Showing the entry may have stopped the flash; the key still counts as handled, but the focus
  // is not moved.
  if (!state_.ErrorTimerEnabled) return true;
  if (view_.activeControl() != active) LastErrorControl = view_.activeControl();
  view_.setVisible(control, true);
  if (view_.activeControl() == control) {
    if (hooks.EnterAgain) hooks.EnterAgain(control);
  } else {
    view_.setFocus(control);
  }
  // Read back because setFocus may fail or land elsewhere; the message appears only if the
  // intended control has the focus.
  LastErrorControl = view_.activeControl();
  if (view_.activeControl() == control)
    view_.setValue(Names.MessageLabel, list_[static_cast<std::size_t>(found)].Messages);
  const ControlSpec* now = table_.find(view_.activeControl());
  if (now && IsEdit(now->cls) && hooks.SelectAll) hooks.SelectAll(view_.activeControl());
  return true;
}

}  // namespace claims::framework
