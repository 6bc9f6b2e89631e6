/*
 * Sorts Qt widgets into the kinds that core/forms reasons about, collects their state as plain
 * facts, and carries the decisions made there back onto the widgets. The auto-tab check, the
 * read-only switch and the field hints each start from ControlKindOf; only the scaling does
 * without it. The overloads with fewer arguments fill in the program's settings or the form's
 * screen and pass on to the full ones. Nothing is kept here between calls.
 */
#include "core/gui/form_controls.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QWidget>
#include <vector>

#include "core/core_state.h"
#include "core/forms/field_hints.h"
#include "core/forms/form_helpers.h"
#include "core/gui/widget_hint.h"
#include "dbaccess/controls/cb_checkbox.h"
#include "dbaccess/controls/cb_combobox.h"
#include "dbaccess/controls/cb_memo.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/delphi/date_time.h"
#include "platform/qttext/qttext.h"

namespace core::gui {

using forms::ControlKind;

namespace {

bool isFrame(const QWidget* w) { return w->objectName().startsWith(QLatin1String("Frame")); }

// The widgets that belong to owner itself: its descendants outside frames.
void collectOwned(QWidget* owner, std::vector<QWidget*>& out) {
  // children() also lists objects that are not widgets, such as layouts, for which the cast gives
  // null. Skipping a frame leaves out its whole subtree, because the recursion never enters it.
  for (QObject* child : owner->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || isFrame(w)) continue;
    out.push_back(w);
    collectOwned(w, out);
  }
}

// The static casts hold only if kind is the answer of ControlKindOf for this same widget; kinds
// without a branch are left as they are.
void setReadOnly(QWidget* w, ControlKind kind, bool value) {
  if (forms::IsBoundEdit(kind)) {
    static_cast<QLineEdit*>(w)->setReadOnly(value);
  } else if (kind == ControlKind::BoundMemo) {
    static_cast<dbaccess::TCBMemo*>(w)->setReadOnly(value);
  } else if (kind == ControlKind::BoundComboBox) {
    static_cast<dbaccess::TCBComboBox*>(w)->SetReadOnly(value);
  } else if (kind == ControlKind::BoundCheckBox) {
    static_cast<dbaccess::TCBCheckBox*>(w)->SetReadOnly(value);
  }
}

}  // namespace

ControlKind ControlKindOf(const QWidget* w) {
  if (!w) return ControlKind::Other;
  // dynamic_cast also accepts derived classes, so the typed edits are tried before TCBEdit and the
  // bare QLineEdit comes last. Put earlier, the QLineEdit test would claim the bound edits, which
  // are line edits too.
  if (dynamic_cast<const dbaccess::TCBNumEdit*>(w)) return ControlKind::NumEdit;
  if (dynamic_cast<const dbaccess::TCBDateEdit*>(w)) return ControlKind::DateEdit;
  if (dynamic_cast<const dbaccess::TCBPhoneEdit*>(w)) return ControlKind::PhoneEdit;
  if (dynamic_cast<const dbaccess::TCBEdit*>(w)) return ControlKind::BoundEdit;
  if (dynamic_cast<const dbaccess::TCBMemo*>(w)) return ControlKind::BoundMemo;
  if (dynamic_cast<const dbaccess::TCBComboBox*>(w)) return ControlKind::BoundComboBox;
  if (dynamic_cast<const dbaccess::TCBCheckBox*>(w)) return ControlKind::BoundCheckBox;
  if (auto* box = qobject_cast<const QGroupBox*>(w)) {
    // Only direct children count: radio buttons inside a nested container do not make the outer
    // box a radio group.
    if (!box->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
      return ControlKind::RadioGroup;
    return ControlKind::Other;
  }
  if (auto* edit = qobject_cast<const QLineEdit*>(w))
    return edit->inputMask().isEmpty() ? ControlKind::PlainEdit : ControlKind::MaskEdit;
  return ControlKind::Other;
}

forms::AutoTabFacts AutoTabFactsOf(const QWidget* w) {
  forms::AutoTabFacts facts;
  facts.kind = ControlKindOf(w);
  const auto* edit = qobject_cast<const QLineEdit*>(w);
  // Without a line edit, as for a memo or null, only the kind is filled in and the other facts
  // keep their defaults.
  if (!edit) return facts;
  // A date is read without the mask's blanks; the other edits as shown.
  facts.text = platform::toAnsi(facts.kind == ControlKind::DateEdit ? edit->text() : edit->displayText());
  // selectionStart() is -1 when nothing is selected, so the caret position stands in. After typing
  // "12345" the facts hold selStart 5 and selLength 0.
  facts.selStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  facts.selLength = static_cast<int>(edit->selectedText().size());
  facts.maxLength = edit->maxLength();
  if (auto* bound = dynamic_cast<const dbaccess::TCBEdit*>(w)) {
    facts.editMask = bound->EditMask();
    facts.tag = static_cast<std::uint32_t>(bound->Tag);
  }
  if (auto* number = dynamic_cast<const dbaccess::TCBNumEdit*>(w)) {
    facts.numLength = number->Length();
    facts.numDecimals = number->Decimals();
  }
  if (auto* date = dynamic_cast<const dbaccess::TCBDateEdit*>(w)) facts.hasDate = date->GetDateValue() != 0;
  return facts;
}

bool ShouldAutoTab(QWidget* control, const forms::AutoTabOptions& options) {
  const forms::AutoTabDecision decision = forms::ShouldAutoTab(AutoTabFactsOf(control), options);
  if (decision.dateToStore) {
    auto* date = dynamic_cast<dbaccess::TCBDateEdit*>(control);
    const auto& d = *decision.dateToStore;
    const auto value = platform::delphi::TryEncodeDate(d.year, d.month, d.day);
    // The edit is written only when the parts form a real date; 30 February, for example, leaves
    // it as typed and keeps the caret there.
    if (!date || !value) return false;
    date->SetDateValue(*value);
  }
  return decision.advance;
}

bool ShouldAutoTab(QWidget* control) { return ShouldAutoTab(control, forms::AutoTabOptionsFrom(core::core())); }

void SetDataControlsReadOnly(QWidget* owner, bool readOnly) {
  if (!owner) return;
  for (QWidget* w : owner->findChildren<QWidget*>()) {
    const ControlKind kind = ControlKindOf(w);
    const forms::ReadOnlySwitch change = forms::ReadOnlySwitchFor(kind, readOnly);
    if (change.action == forms::ReadOnlyAction::SetReadOnly)
      setReadOnly(w, kind, change.value);
    else if (change.action == forms::ReadOnlyAction::SetEnabled)
      w->setEnabled(change.value);
  }
}

void ScaleFormConstraints(QWidget* form, int pixelsPerInch) {
  if (!form) return;
  // The current minimum is the input, so a second call scales again: at 144 a width of 400 becomes
  // 600, then 900. Call it once for each form.
  form->setMinimumHeight(forms::ScaleFormConstraint(form->minimumHeight(), pixelsPerInch));
  form->setMinimumWidth(forms::ScaleFormConstraint(form->minimumWidth(), pixelsPerInch));
}

void ScaleFormConstraints(QWidget* form) {
  if (!form) return;
  const QScreen* screen = form->screen();
  // Adding 0.5 before the cast rounds to the nearest integer, so 119.6 gives 120. Without a
  // screen, 96 leaves the sizes unchanged.
  ScaleFormConstraints(form, screen ? static_cast<int>(screen->logicalDotsPerInch() + 0.5) : 96);
}

void ApplyFieldHints(QWidget* form, forms::FieldHints& hints, int lineWidth) {
  if (!form) return;
  std::vector<QWidget*> owned;
  collectOwned(form, owned);
  std::vector<QWidget*> controls;
  std::vector<forms::FieldHintTarget> targets;
  for (QWidget* w : owned) {
    const ControlKind kind = ControlKindOf(w);
    if (!forms::IsBoundEdit(kind) && kind != ControlKind::BoundMemo) continue;
    const auto* bound = dynamic_cast<const dbaccess::TCBControl*>(w);
    if (!bound) continue;
    // Both vectors grow together, so controls[i] is the widget described by targets[i]; the loop
    // that sets the hints depends on this.
    controls.push_back(w);
    targets.push_back({bound->LinkedField, kind == ControlKind::BoundMemo, std::nullopt});
  }
  // Fills in the targets' hints before any widget is touched. A target left without one keeps the
  // hint its widget already had.
  hints.ApplyFieldHints(platform::toAnsi(form->objectName()), targets, lineWidth);
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (targets[i].hint) setHint(controls[i], platform::fromAnsi(*targets[i].hint));
}

void ApplyFieldHints(QWidget* form) {
  ApplyFieldHints(form, forms::ProgramFieldHints(),
                  forms::FieldHintLineWidth(core::core().settings.FlyOverFieldHintLineLength));
}

}  // namespace core::gui
