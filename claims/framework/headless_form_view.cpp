/*
 * Keeps the state of a form's widgets in memory and answers the form logic from it. Controls are
 * found by their place in the table, through an address cache or through a name index; reading an
 * unknown name gives a default. Text is stored as set and passes through the mask only when
 * value() or valueOf() reads it. Focus moves run the exit and enter handlers inside setFocus,
 * while posted keys wait in a queue.
 */
#include "claims/framework/headless_form_view.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include "dbaccess/mask_text.h"

namespace claims::framework {

// Every entry of the table gets a place in stateOfSpec_. A second control of the same name shares
// the first one's state, so places in the table and in controls_ can differ. The first page met
// under a page control starts as its current page.
HeadlessFormView::HeadlessFormView(const ControlTable& table) {
  firstSpec_ = table.controls().empty() ? nullptr : table.controls().data();
  for (const ControlSpec& c : table.controls()) {
    State s;
    s.name = c.name;
    s.parent = c.parent;
    s.cls = c.cls;
    s.value = c.cls == ControlClass::Label || c.cls == ControlClass::Button ? c.caption : std::string();
    s.visible = c.cls != ControlClass::Anchor;
    // The masks the built edits start with.
    s.mask = c.mask.empty() && c.cls == ControlClass::PhoneEdit ? std::string(dbaccess::kPhoneEditMask) : c.mask;
    if (c.cls == ControlClass::Page && !c.parent.empty() && !currentPages_.count(c.parent))
      currentPages_[c.parent] = c.name;
    // The first control of a name is the one its name finds.
    const std::size_t at = byName_.add(c.name, controls_.size());
    if (at == controls_.size()) controls_.push_back(std::move(s));
    stateOfSpec_.push_back(at);
  }
}

HeadlessFormView::State* HeadlessFormView::stateOf(const ControlSpec& control) {
  return const_cast<State*>(std::as_const(*this).stateOf(control));
}

// A pointer inside the table's array gives the index directly; std::less orders pointers to
// unrelated objects too, which a plain < need not. A copy of a ControlSpec, or one whose name no
// longer matches, is looked up by name.
const HeadlessFormView::State* HeadlessFormView::stateOf(const ControlSpec& control) const {
  const std::less<const ControlSpec*> before;
  const ControlSpec* c = &control;
  if (firstSpec_ && !before(c, firstSpec_) && before(c, firstSpec_ + stateOfSpec_.size())) {
    const State& s = controls_[stateOfSpec_[static_cast<std::size_t>(c - firstSpec_)]];
    if (s.name == control.name) return &s;
  }
  return find(control.name);
}

HeadlessFormView::State* HeadlessFormView::find(std::string_view name) {
  return const_cast<State*>(std::as_const(*this).find(name));
}

const HeadlessFormView::State* HeadlessFormView::find(std::string_view name) const {
  // Const reads fill this cache as well, so one view must not be read from two threads at once.
  Recent& r = recent_[AddressSlot(name.data(), kRecentBits)];
  // The name is compared too, because the same address may later hold another name; a null address
  // must not match an unused slot.
  if (r.data && r.data == name.data() && controls_[r.at].name == name) return &controls_[r.at];
  const std::size_t at = byName_.find(name);
  if (at == NameIndex::npos) return nullptr;
  r = {name.data(), at};
  return &controls_[at];
}

bool HeadlessFormView::hasControl(std::string_view control) const { return find(control) != nullptr; }

std::string HeadlessFormView::maskedValue(const State& s) {
  return s.mask.empty() ? s.value : dbaccess::MaskedValue(s.mask, s.value);
}

std::string HeadlessFormView::value(std::string_view control) const {
  const State* s = find(control);
  return s ? maskedValue(*s) : std::string();
}

std::string HeadlessFormView::valueOf(const ControlSpec& control) const {
  const State* s = stateOf(control);
  return s ? maskedValue(*s) : std::string();
}

std::string HeadlessFormView::shownText(std::string_view control) const {
  const State* s = find(control);
  return s ? s->value : std::string();
}

void HeadlessFormView::setValue(std::string_view control, std::string_view text) {
  if (State* s = find(control)) assign(*s, text);
  if (control == selectedAll_) selectedAll_.clear();
}

void HeadlessFormView::setValueOf(const ControlSpec& control, std::string_view text) {
  if (State* s = stateOf(control)) assign(*s, text);
  if (control.name == selectedAll_) selectedAll_.clear();
}

void HeadlessFormView::clearValues(std::span<const ControlSpec* const> controls) {
  for (const ControlSpec* c : controls) {
    if (State* s = stateOf(*c)) assign(*s, "");
    if (c->name == selectedAll_) selectedAll_.clear();
  }
}

void HeadlessFormView::setCaret(std::string_view control, int position) {
  // Positions count in the stored text, not the masked one: with "ABC", kCaretAfterText becomes 3
  // and -1 becomes 0.
  if (State* s = find(control)) s->caret = std::clamp(position, 0, static_cast<int>(s->value.size()));
}

int HeadlessFormView::caret(std::string_view control) const {
  const State* s = find(control);
  return s ? s->caret : 0;
}

bool HeadlessFormView::visible(std::string_view control) const {
  const State* s = find(control);
  return s && s->visible;
}

void HeadlessFormView::setVisible(std::string_view control, bool on) {
  if (State* s = find(control)) s->visible = on;
}

bool HeadlessFormView::enabled(std::string_view control) const {
  const State* s = find(control);
  return s && s->enabled;
}

void HeadlessFormView::setEnabled(std::string_view control, bool on) {
  if (State* s = find(control)) s->enabled = on;
}

bool HeadlessFormView::readOnly(std::string_view control) const {
  const State* s = find(control);
  return s && s->readOnly;
}

void HeadlessFormView::setReadOnly(std::string_view control, bool on) {
  if (State* s = find(control)) s->readOnly = on;
}

Colour HeadlessFormView::colour(std::string_view control) const {
  const State* s = find(control);
  return s ? s->colour : kClWindow;
}

// The stored text stays as it is and is read through the new mask from now on; maxLength is only
// recorded, so setValue cuts nothing.
void HeadlessFormView::setEditMask(std::string_view control, std::string_view mask, int maxLength) {
  if (State* c = find(control)) {
    c->mask = std::string(mask);
    c->maxLength = maxLength;
  }
}

std::string HeadlessFormView::editMask(std::string_view control) const {
  const State* c = find(control);
  return c ? c->mask : std::string();
}

int HeadlessFormView::maxLength(std::string_view control) const {
  const State* c = find(control);
  return c ? c->maxLength : 0;
}

void HeadlessFormView::setColour(std::string_view control, Colour colour) {
  if (State* s = find(control)) s->colour = colour;
}

// True means the move was taken, not that the control has the focus at the end, since a handler
// may move it on. active_ is the focus, entered_ the control that is owed an exit, exiting_ the
// one whose exit handler is running.
bool HeadlessFormView::setFocus(std::string_view control) {
  const State* s = find(control);
  if (!s || !s->visible || !s->enabled) return false;
  // A control on a page that is not in front cannot take the focus.
  for (std::string parent = s->parent; !parent.empty();) {
    const State* p = find(parent);
    if (!p) break;
    if (p->cls == ControlClass::Page && currentPage(p->parent) != parent) return false;
    if (!p->visible) return false;
    parent = p->parent;
  }
  if (active_ == control) return true;
  const std::string old = active_;
  active_ = control;
  if (!old.empty() && old == entered_) {
    // Cleared before the handler runs, so a focus move made inside it does not run the same exit
    // again.
    entered_.clear();
    const std::string outer = exiting_;
    exiting_ = old;
    auto h = handlers_.find(old);
    if (h != handlers_.end() && h->second.second) h->second.second();
    exiting_ = outer;
  }
  if (active_ != control) return true;  // the exit moved the focus on; that move ran its own events
  entered_ = active_;
  // Example: on leaving A for B, A's exit focuses A again. The inner call finds entered_ empty, so
  // B gets no exit, and it stops here because A is exiting_. The outer call then sees that active_
  // is not B and runs no enter.
  if (active_ == exiting_) return true;  // pulled back into the control being left
  auto h = handlers_.find(active_);
  if (h != handlers_.end() && h->second.first) h->second.first();
  return true;
}

void HeadlessFormView::setHandlers(const std::string& control, std::function<void()> onEnter,
                                   std::function<void()> onExit) {
  handlers_[control] = {std::move(onEnter), std::move(onExit)};
}

// Walks up from any control, page or not, and puts each page on the way in front; an unknown name
// ends the walk but keeps the steps already made.
void HeadlessFormView::showPage(std::string_view page) {
  for (std::string name(page); !name.empty();) {
    const State* s = find(name);
    if (!s) return;
    if (s->cls == ControlClass::Page && !s->parent.empty()) currentPages_[s->parent] = name;
    name = s->parent;
  }
}

void HeadlessFormView::selectPage(std::string_view page) {
  const State* s = find(page);
  if (s && s->cls == ControlClass::Page && !s->parent.empty()) currentPages_[s->parent] = std::string(page);
}

std::string HeadlessFormView::currentPage(std::string_view pageControl) const {
  auto it = currentPages_.find(pageControl);
  return it == currentPages_.end() ? std::string() : it->second;
}

void HeadlessFormView::deliverPostedKeys(const std::function<void(const std::string&, FormKey)>& handler) {
  while (!posted_.empty()) {
    const FormKey key = posted_.front();
    // Taken off before the handler runs, so a key the handler posts joins the end and is delivered
    // in this same call. Without a handler the keys are dropped.
    posted_.pop_front();
    if (handler) handler(active_, key);
  }
}

}  // namespace claims::framework
