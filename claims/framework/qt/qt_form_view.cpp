/*
 * Reads and changes a built form's controls by name, turning strings, numbers, colours and keys of
 * the form's own terms into Qt calls. A name is looked up through widget(), and the type of the
 * widget found decides which branch handles it; where no branch fits, reads give a default and
 * setters mostly do nothing. Two things are remembered beside the widgets: a label's unprocessed
 * caption, kept as a property of the label, and the colours set so far, kept in colours_. Page
 * calls rely on QTabWidget's nesting, where a page's parent is an internal stack and the stack's
 * parent is the tab widget. The key functions at the end translate in both directions and share
 * one table.
 */
#include "claims/framework/qt/qt_form_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <utility>
#include <vector>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "dbaccess/controls/cb_checkbox.h"
#include "dbaccess/controls/cb_combobox.h"
#include "dbaccess/controls/cb_memo.h"
#include "dbaccess/controls/cb_typed_edits.h"

namespace claims::framework::qt {

namespace {

// Works in one pass: "A && B" gives "A & B" and "&Name" gives "Name". A lone "&" at the very end
// is dropped as well.
QString LabelShownText(std::string_view caption) {
  std::string shown;
  shown.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        shown += '&';
        ++i;
      }
      continue;
    }
    // Only the CR of a CR LF pair goes; the LF that follows is copied on the next turn and breaks
    // the line. A CR on its own stays.
    if (c == '\r' && i + 1 < caption.size() && caption[i + 1] == '\n') continue;
    shown += c;
  }
  return QString::fromStdString(shown);
}
constexpr const char* kCaptionProperty = "kestrCaption";

}  // namespace

// The property must be set along with the text, since the shown text has lost its markers and
// value() could not rebuild the caption from it.
void SetLabelCaption(QLabel& label, std::string_view caption) {
  label.setProperty(kCaptionProperty, QString::fromStdString(std::string(caption)));
  label.setText(LabelShownText(caption));
}

namespace {

// System colours of the settings ($80xxxxxx) as the palette has them.
QColor toQColor(Colour c, const QWidget& w) {
  // The two system colours are compared first, because the byte split below would take their codes
  // for plain colours. Other values hold red in the lowest byte: 0x0000FF is red, 0xFF0000 is
  // blue.
  if (c == kClWindow) return w.palette().color(QPalette::Base);
  if (c == kClBtnFace) return w.palette().color(QPalette::Button);
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace

// The form is held by reference and must outlive the view.
QtFormView::QtFormView(QWidget& form, BuiltForm built) : form_(form), built_(std::move(built)) {}

bool QtFormView::hasControl(std::string_view control) const { return widget(control) != nullptr; }

// An unknown control and an empty one both read as ""; hasControl() tells them apart.
std::string QtFormView::value(std::string_view control) const {
  QWidget* w = widget(control);
  if (auto* e = dynamic_cast<dbaccess::TCBEdit*>(w)) return e->Text();
  if (auto* m = dynamic_cast<dbaccess::TCBMemo*>(w)) return m->Text();
  if (auto* c = dynamic_cast<dbaccess::TCBComboBox*>(w)) return c->Text();
  if (auto* c = dynamic_cast<dbaccess::TCBCheckBox*>(w)) return c->isChecked() ? "T" : "F";
  if (auto* l = qobject_cast<QLabel*>(w)) {
    // The caption as it was set; the label shows it its own way.
    const QVariant caption = l->property(kCaptionProperty);
    return caption.isValid() ? caption.toString().toStdString() : l->text().toStdString();
  }
  if (auto* b = qobject_cast<QPushButton*>(w)) return b->text().toStdString();
  return {};
}

// The number edit is tried before TCBEdit, so that one which is also a TCBEdit still goes through
// ShowText. A check box is ticked by a text starting with T or Y in either case; anything else, ""
// included, clears it, and value() reads it back as "T" or "F".
void QtFormView::setValue(std::string_view control, std::string_view text) {
  QWidget* w = widget(control);
  const std::string s(text);
  if (auto* n = dynamic_cast<dbaccess::TCBNumEdit*>(w))
    n->ShowText(s);  // a stored value wider than its edit is shown whole
  else if (auto* e = dynamic_cast<dbaccess::TCBEdit*>(w)) {
    e->SetText(s);
    // A value wider than its box shows its start, as one keyed and left does.
    if (!e->hasFocus()) e->setCursorPosition(0);
  } else if (auto* m = dynamic_cast<dbaccess::TCBMemo*>(w))
    m->SetText(s);
  else if (auto* c = dynamic_cast<dbaccess::TCBComboBox*>(w))
    c->setCurrentText(QString::fromStdString(s));
  else if (auto* c = dynamic_cast<dbaccess::TCBCheckBox*>(w))
    c->setChecked(!s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y'));
  else if (auto* l = qobject_cast<QLabel*>(w))
    SetLabelCaption(*l, s);
  else if (auto* b = qobject_cast<QPushButton*>(w))
    b->setText(QString::fromStdString(s));
}

// A number edit gets the value itself and decimals is not used; other controls are left to the
// base class.
void QtFormView::setNumber(std::string_view control, double value, int decimals) {
  if (auto* e = dynamic_cast<dbaccess::TCBNumEdit*>(widget(control)))
    e->SetNumericValue(value);
  else
    FormView::setNumber(control, value, decimals);
}

// Asks for the control's own hidden state, so a control that was not hidden itself counts as
// visible even while its page is not the current one.
bool QtFormView::visible(std::string_view control) const {
  QWidget* w = widget(control);
  return w && !w->isHidden();
}

void QtFormView::setVisible(std::string_view control, bool on) {
  if (QWidget* w = widget(control)) w->setVisible(on);
}

// Qt counts disabled parents too, so this can be false right after setEnabled(control, true).
bool QtFormView::enabled(std::string_view control) const {
  QWidget* w = widget(control);
  return w && w->isEnabled();
}

void QtFormView::setEnabled(std::string_view control, bool on) {
  if (QWidget* w = widget(control)) w->setEnabled(on);
}

bool QtFormView::readOnly(std::string_view control) const {
  QWidget* w = widget(control);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly();
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->isReadOnly();
  return w && w->property("ReadOnly").toBool();
}

// Widgets that are neither line nor plain text edits carry the flag in a "ReadOnly" property,
// which readOnly() reads back; one never set reads as false.
void QtFormView::setReadOnly(std::string_view control, bool on) {
  QWidget* w = widget(control);
  if (auto* e = qobject_cast<QLineEdit*>(w))
    e->setReadOnly(on);
  else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
    m->setReadOnly(on);
  else if (w)
    w->setProperty("ReadOnly", on);
}

Colour QtFormView::colour(std::string_view control) const {
  const auto set = colours_.find(control);
  return set == colours_.end() ? kClWindow : set->second;
}

// maxLength applies only when there is no mask, and zero or less leaves the edit's limit as it is.
void QtFormView::setEditMask(std::string_view control, std::string_view mask, int maxLength) {
  auto* e = dynamic_cast<dbaccess::TCBEdit*>(widget(control));
  if (!e) return;
  e->SetEditMask(std::string(mask));
  if (mask.empty() && maxLength > 0) e->setMaxLength(maxLength);
}

void QtFormView::selectAll(std::string_view control) {
  QWidget* w = widget(control);
  if (auto* e = qobject_cast<QLineEdit*>(w))
    e->selectAll();
  else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
    m->selectAll();
}

void QtFormView::setColour(std::string_view control, Colour colour) {
  QWidget* w = widget(control);
  if (!w) return;
  w->setProperty("Colour", static_cast<uint>(colour));
  colours_.insert_or_assign(std::string(control), colour);
  QPalette p = w->palette();
  // The system colours come from the form's palette, not the control's: the control's Base may
  // still hold an earlier colour, and setting kClWindow would then not bring back the normal
  // background.
  p.setColor(QPalette::Base, toQColor(colour, form_));
  w->setPalette(p);
}

void QtFormView::setCaret(std::string_view control, int position) {
  if (auto* e = qobject_cast<QLineEdit*>(widget(control)))
    e->setCursorPosition(std::min(position, static_cast<int>(e->text().size())));
}

int QtFormView::caret(std::string_view control) const {
  const auto* e = qobject_cast<const QLineEdit*>(widget(control));
  return e ? e->cursorPosition() : 0;
}

bool QtFormView::setFocus(std::string_view control) {
  QWidget* w = widget(control);
  if (!w || !w->isVisibleTo(&form_) || !w->isEnabled()) return false;
  // Refuses a control lying on a page that is not current, at any depth of nested tab widgets;
  // nothing is switched to make it reachable.
  for (QWidget* p = w->parentWidget(); p && p != &form_; p = p->parentWidget()) {
    if (auto* pages = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
        pages && pages->indexOf(p) >= 0 && pages->currentWidget() != p)
      return false;
  }
  w->setFocus(Qt::OtherFocusReason);
  return true;
}

std::string QtFormView::activeControl() const {
  // Focus may sit on an inner widget, such as the edit inside a combo box, so the search climbs to
  // the nearest parent that the form knows by name.
  for (QWidget* w = form_.focusWidget(); w && w != &form_; w = w->parentWidget())
    if (!w->objectName().isEmpty() && built_.controls.count(w->objectName().toStdString()))
      return w->objectName().toStdString();
  return {};
}

bool QtFormView::windowActive() const { return form_.isActiveWindow(); }

void QtFormView::activateWindow() {
  form_.activateWindow();
  form_.raise();
}

// The events are queued, so the key acts only once the event loop runs, on the widget that had the
// focus at the time of the call. They carry no text, so a letter posted this way is not typed into
// a line edit.
void QtFormView::postKey(FormKey key) {
  QWidget* target = form_.focusWidget() ? form_.focusWidget() : &form_;
  Qt::KeyboardModifiers mods;
  if (key.shift & ssShift) mods |= Qt::ShiftModifier;
  if (key.shift & ssCtrl) mods |= Qt::ControlModifier;
  if (key.shift & ssAlt) mods |= Qt::AltModifier;
  // Qt reports Shift+Tab as a key of its own, Key_Backtab.
  const int qtKey = key.key == vkTab && (key.shift & ssShift) ? Qt::Key_Backtab : QtKeyOf(key.key);
  QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, qtKey, mods));
  QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, qtKey, mods));
}

void QtFormView::showPage(std::string_view page) {
  // The outer pages first: showing a page may show its page control's
  // first page, which the inner page then replaces.
  std::vector<std::pair<QTabWidget*, QWidget*>> chain;
  // Climbs from the page outwards, collecting inner pages first, which is why the list is then
  // walked backwards.
  for (QWidget* w = widget(page); w && w != &form_; w = w->parentWidget()) {
    QWidget* stack = w->parentWidget();
    auto* pages = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr);
    if (pages && pages->indexOf(w) >= 0) chain.emplace_back(pages, w);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->first->setCurrentWidget(it->second);
}

// Switches only the tab widget directly holding the page; unlike showPage(), it leaves the outer
// ones alone.
void QtFormView::selectPage(std::string_view page) {
  QWidget* w = widget(page);
  QWidget* stack = w ? w->parentWidget() : nullptr;
  auto* pages = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr);
  if (pages && pages->indexOf(w) >= 0) pages->setCurrentWidget(w);
}

std::string QtFormView::currentPage(std::string_view pageControl) const {
  auto* pages = qobject_cast<QTabWidget*>(widget(pageControl));
  return pages && pages->currentWidget() ? pages->currentWidget()->objectName().toStdString() : std::string();
}

namespace {

struct KeyPair {
  int form;
  int qt;
};

// Searched by either column, so each code should appear once per column; Backtab and the keypad's
// Enter, which share a form key with another entry, are handled in FormKeyOf instead.
constexpr KeyPair kKeys[] = {
    {vkBack, Qt::Key_Backspace}, {vkTab, Qt::Key_Tab},       {vkReturn, Qt::Key_Return}, {vkEscape, Qt::Key_Escape},
    {vkSpace, Qt::Key_Space},    {vkPrior, Qt::Key_PageUp},  {vkNext, Qt::Key_PageDown}, {vkEnd, Qt::Key_End},
    {vkHome, Qt::Key_Home},      {vkLeft, Qt::Key_Left},     {vkUp, Qt::Key_Up},         {vkRight, Qt::Key_Right},
    {vkDown, Qt::Key_Down},      {vkInsert, Qt::Key_Insert}, {vkDelete, Qt::Key_Delete},
};

}  // namespace

FormKey FormKeyOf(const QKeyEvent& event) {
  FormKey k;
  const Qt::KeyboardModifiers m = event.modifiers();
  if (m & Qt::ShiftModifier) k.shift |= ssShift;
  if (m & Qt::ControlModifier) k.shift |= ssCtrl;
  if (m & Qt::AltModifier) k.shift |= ssAlt;
  const int key = event.key();
  if (key == Qt::Key_Backtab) {
    k.key = vkTab;
    k.shift |= ssShift;
  } else if (key == Qt::Key_Enter) {
    k.key = vkReturn;
  } else if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    // The function keys run consecutively on both sides: F5 is Key_F1 + 4 and becomes vkF1 + 4.
    k.key = vkF1 + (key - Qt::Key_F1);
  } else if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
    k.key = key;  // the same codes
  } else {
    for (const KeyPair& p : kKeys)
      if (p.qt == key) k.key = p.form;
  }
  return k;
}

// Not an exact inverse of FormKeyOf: the keypad's Enter comes back as Key_Return, and Backtab as
// Key_Tab unless the caller looks at the shift state, as postKey() does. A key without a
// counterpart gives 0.
int QtKeyOf(int formKey) {
  if (formKey >= vkF1 && formKey <= vkF12) return Qt::Key_F1 + (formKey - vkF1);
  if ((formKey >= '0' && formKey <= '9') || (formKey >= 'A' && formKey <= 'Z')) return formKey;
  for (const KeyPair& p : kKeys)
    if (p.form == formKey) return p.qt;
  return 0;
}

}  // namespace claims::framework::qt
