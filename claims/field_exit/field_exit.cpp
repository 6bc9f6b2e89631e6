/*
 * Stores a control's value when the focus leaves it and, if the settings ask for it, checks it at
 * once. FieldExit decides whether the exit counts and whether it may pull the focus back, Choose
 * picks between validating and storing alone, and ValidateFieldOnExit stores first, then runs the
 * kind's checks and records the result. Two remembered strings limit how often the user is stopped
 * or told: the last control in error and the last refused text.
 */
#include "claims/field_exit/field_exit.h"

#include <algorithm>
#include <cstdlib>

#include "claims/framework/error_presenter.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "edits/edit_runs.h"
#include "platform/interaction/interaction.h"

namespace claims::field_exit {

using framework::ControlClass;

bool IsFormButton(std::string_view control) {
  return std::find(kFormButtons.begin(), kFormButtons.end(), control) != kFormButtons.end();
}

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A number edit's text as a value; what does not read counts as 0.
double NumberOf(std::string_view text) {
  // Commas and dollar signs are dropped and an opening bracket becomes a minus, so "($1,250.00)"
  // turns into "-1250.00)" and gives -1250, as reading may stop at a closing bracket. "12x" stops
  // at the x and gives 0.
  std::string clean;
  for (char c : Trimmed(text))
    if (c != ',' && c != '$') clean.push_back(c == '(' ? '-' : c);
  if (clean.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(clean.c_str(), &end);
  return end && *end != '\0' && *end != ')' ? 0 : v;
}

}  // namespace

bool IsControlEmpty(ControlClass cls, std::string_view text) {
  switch (cls) {
    case ControlClass::Edit:
    case ControlClass::DateEdit:
      return Trimmed(text).empty();
    case ControlClass::NumEdit:
      return NumberOf(text) == 0;
    default:
      return true;
  }
}

void FieldExitSettings::Load(const core::Core& core) {
  performFieldExitEdits = core.settings.PerformFieldExitEdits;
  beepOnEditError = core.settings.BeepOnEditError;
}

FieldExitProcessor::FieldExitProcessor(framework::ClaimFormContext& form, const framework::ControlTable& table,
                                       FieldExitKind& kind, platform::UserInteraction* interaction)
    : form_(form), table_(table), kind_(kind), interaction_(interaction) {}

// With a presenter, this is the same field that ErrorListButtonClick sets. A control reached from
// the error list through that presenter thus counts as already held once, and leaving it still in
// error does not pull the focus back.
std::string& FieldExitProcessor::lastError() { return form_.errors ? form_.errors->LastErrorControl : lastError_; }

const std::string& FieldExitProcessor::LastErrorControl() const {
  return form_.errors ? form_.errors->LastErrorControl : lastError_;
}

void FieldExitProcessor::ForgetLastErrorControl() { lastError().clear(); }

const std::string& FieldExitProcessor::messageLabel() const {
  static const std::string kLabel = "lblErrorMessage";
  return form_.errors ? form_.errors->Names.MessageLabel : kLabel;
}

bool FieldExitProcessor::IsFocusLeavingToButton() const {
  return IsFormButton(focusTarget ? focusTarget() : form_.view.activeControl());
}

bool FieldExitProcessor::IsControlEmpty(std::string_view control) const {
  const framework::ControlSpec* spec = table_.find(control);
  return !spec || field_exit::IsControlEmpty(spec->cls, form_.view.value(control));
}

void FieldExitProcessor::FieldExit(std::string_view control) {
  const bool toButton = IsFocusLeavingToButton();
  if (!kind_.Suspended() && !toButton) {
    Choose(control, true);
  } else if (toButton || kind_.FormMovesFocus()) {
    Choose(control, false);
  }
}

void FieldExitProcessor::Choose(std::string_view control, bool interactive) {
  const framework::ClaimWriteGate& gate = form_.gate;
  const bool granted = gate.ModifyTransmittedGranted() || kind_.ModifyTransmittedGranted();
  // A grant to modify a transmitted claim turns validation off even when the form is not
  // read-only, leaving a plain store. A read-only form without the grant falls through and stores
  // nothing.
  if (settings.performFieldExitEdits && !form_.readOnly && !granted) {
    std::string message;
    ValidateFieldOnExit(control, message, interactive);
    return;
  }
  bool store = !form_.readOnly;
  if (!store && granted) {
    // Only what the user could type into: an edit that is not read-only.
    const framework::ControlSpec* spec = table_.find(control);
    store = spec && spec->cls != ControlClass::Memo && spec->cls != ControlClass::ComboBox &&
            spec->cls != ControlClass::CheckBox && spec->cls != ControlClass::Anchor &&
            framework::IsDataClass(spec->cls) && !form_.view.readOnly(control);
  }
  if (store) StoreControlValue(control, true);
}

bool FieldExitProcessor::StoreControlValue(std::string_view control, bool allowAppend) {
  const framework::ControlSpec* spec = table_.find(control);
  if (!spec || !framework::IsDataClass(spec->cls)) return false;
  if (kind_.Store(control, allowAppend)) {
    lastRefusal_.clear();
    return true;
  }
  // Store also returns false when it merely wrote nothing. An empty StoreProblem tells the two
  // apart, and the older refusal is then forgotten so that LastStoreRefused does not report it for
  // this control.
  if (!KeepRefusedText(control)) lastRefusal_.clear();
  return false;
}

bool FieldExitProcessor::KeepRefusedText(std::string_view control) {
  const std::string problem = kind_.StoreProblem();
  if (problem.empty()) return false;
  kind_.MakeVisible(control);
  form_.view.setVisible(control, true);
  form_.view.setFocus(control);
  form_.view.setValue(messageLabel(), problem);
  // The box once per refusal: a button click leaves the field twice (the
  // click, then the button's own focus move).
  const std::string refusal = std::string(control) + "|" + problem;
  if (interaction_ && refusal != lastRefusal_) interaction_->message(problem, platform::MessageKind::error);
  lastRefusal_ = refusal;
  return true;
}

std::uint8_t FieldExitProcessor::ValidateFieldOnExit(std::string_view control, std::string& message,
                                                     bool interactive) {
  message.clear();
  if (kind_.ChecksSuppressed()) return edits::kEditResultClean;
  const framework::ControlSpec* spec = table_.find(control);
  if (!spec) return edits::kEditResultClean;
  const ExitIdentity identity = kind_.Identify(control);
  // A group member left empty is neither validated nor given a row.
  const bool validate = !(core::forms::ControlTagHas(spec->tag, core::forms::tsEditOnlyWhenFilled) &&
                          IsControlEmpty(control));
  // The flag doubles as allowAppend: an empty group member may still write into a row that exists
  // but cannot add one. A Store that returns false without a problem to report goes on to the
  // checks.
  if (kind_.Store(control, validate)) {
    lastRefusal_.clear();
  } else if (KeepRefusedText(control)) {
    // Leaving before the checks keeps the control's list entry as it was; the field still holds
    // its old value, so a run now would judge that and not the text on screen.
    return edits::kEditResultFatal;
  }

  std::uint8_t result = edits::kEditResultClean;
  if (validate) {
    std::string fatalList;
    const int count = kind_.LocalChecks(control, identity, message, fatalList);
    result = kind_.FieldEdits(control, count, message, fatalList);
    // A clean result is recorded too, because code 0 is what removes the entry left by an earlier
    // exit.
    kind_.Record(control, identity, kind_.PositionKey(control, identity), result, message, fatalList);
    if (form_.errors) form_.errors->UpdateErrorListButton();
  }

  const bool error = result >= edits::kEditResultInformational && result <= edits::kEditResultFatal;
  // The remembered name makes the hold last for one exit. The first interactive exit in error
  // stores the name and takes the focus back; the next finds its own name, clears it and lets the
  // user go. Since it is cleared, a third exit still in error holds again.
  if (error && interactive && lastError() != control) {
    lastError() = std::string(control);
    kind_.MakeVisible(control);
    form_.view.setVisible(control, true);
    form_.view.setFocus(control);
    form_.view.setValue(messageLabel(), message);
    if (settings.beepOnEditError && interaction_) interaction_->beep(platform::Sound::warning);
  } else {
    lastError().clear();
    // On an exit that lets the user go with the error still there, the message stays in the label;
    // a clean result empties it.
    if (result == edits::kEditResultClean) form_.view.setValue(messageLabel(), "");
    if (result == edits::kEditResultFailure && interactive) FocusNext(control);
  }
  if (form_.errors) form_.errors->UpdateSaveWithErrorsButton();
  return result;
}

void FieldExitProcessor::FocusNext(std::string_view control) {
  const framework::ControlSpec* from = table_.find(control);
  if (!from) return;
  // The tab stops after the control, in tab order, then round from the start.
  std::vector<const framework::ControlSpec*> stops;
  for (const framework::ControlSpec& c : table_.controls())
    if (c.tabOrder >= 0 && c.name != from->name && c.cls != ControlClass::Label) stops.push_back(&c);
  std::stable_sort(stops.begin(), stops.end(),
                   [](const framework::ControlSpec* a, const framework::ControlSpec* b) {
                     return a->tabOrder < b->tabOrder;
                   });
  auto after = std::find_if(stops.begin(), stops.end(),
                            [&](const framework::ControlSpec* c) { return c->tabOrder > from->tabOrder; });
  // Leaving tab order 20 with stops at 10, 30 and 40 gives 30, 40, 10. After the highest tab order
  // nothing follows, so the rotation changes nothing and the search starts at 10.
  std::rotate(stops.begin(), after, stops.end());
  // A stop whose setFocus returns false is passed over for the next one; when they all refuse, the
  // loop simply ends.
  for (const framework::ControlSpec* c : stops)
    if (form_.view.setFocus(c->name)) return;
}

}  // namespace claims::field_exit
