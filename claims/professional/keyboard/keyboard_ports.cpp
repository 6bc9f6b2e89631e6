/*
 * Answers the commands' questions about controls from the control table and the live context, and
 * makes the focus moves and writes they ask for. The tab-order helpers share one sorted list,
 * built on first use and kept.
 */
#include "claims/professional/keyboard/keyboard_ports.h"

#include <algorithm>
#include <cctype>

#include "core/forms/control_tag.h"

namespace claims::professional::keyboard {

using framework::ControlClass;
using framework::ControlSpec;

// A tag in ctx.tags wins over the table's; a control found in neither has code 0.
int KeyboardPorts::rowCode(std::string_view control) const {
  const auto it = ctx.tags.find(control);
  if (it != ctx.tags.end()) return core::forms::GetControlTagValue(it->second, core::forms::tsGroup);
  const ControlSpec* c = spec(control);
  return c ? core::forms::GetControlTagValue(c->tag, core::forms::tsGroup) : 0;
}

// For an all-blank value the first search gives npos, and npos + 1 is 0, so everything is erased.
// With two blanks, A1 and one blank, the last text is at index 3: cutting from 4 and then dropping
// 2 leaves A1.
std::string KeyboardPorts::text(std::string_view control) const {
  std::string s = ctx.view.value(control);
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
  return s;
}

// A date showing __/__/____ holds no letter or digit and is blank; 1_/__/____ is not.
bool KeyboardPorts::blank(std::string_view control) const {
  const std::string s = text(control);
  const ControlSpec* c = spec(control);
  if (!c || (c->cls != ControlClass::DateEdit && c->cls != ControlClass::PhoneEdit)) return s.empty();
  for (char ch : s)
    if (std::isalnum(static_cast<unsigned char>(ch))) return false;
  return true;
}

bool KeyboardPorts::isEdit(std::string_view control) const {
  const ControlSpec* c = spec(control);
  return c && (c->cls == ControlClass::Edit || c->cls == ControlClass::DateEdit || c->cls == ControlClass::NumEdit ||
               c->cls == ControlClass::PhoneEdit);
}

bool KeyboardPorts::isEditOrMemo(std::string_view control) const {
  const ControlSpec* c = spec(control);
  return isEdit(control) || (c && c->cls == ControlClass::Memo);
}

bool KeyboardPorts::editable() const {
  const bool readOnly = form.readOnly ? form.readOnly() : ctx.readOnly;
  return !readOnly || ctx.modifyTransmittedGranted;
}

// The pointers lead into the table, whose controls must stay in place. Equal tab orders keep their
// table order.
const std::vector<const ControlSpec*>& KeyboardPorts::tabOrder() const {
  if (tabOrder_.empty()) {
    for (const ControlSpec& c : table.controls())
      if (c.tabOrder >= 0) tabOrder_.push_back(&c);
    std::stable_sort(tabOrder_.begin(), tabOrder_.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  }
  return tabOrder_;
}

int KeyboardPorts::tabIndex(std::string_view control) const {
  const auto& order = tabOrder();
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i]->name == control) return static_cast<int>(i);
  return -1;
}

// n may be negative: from index 5, -2 gives the name at 3.
std::string KeyboardPorts::after(std::string_view control, int n) const {
  const int i = tabIndex(control);
  const auto& order = tabOrder();
  if (i < 0 || i + n < 0 || i + n >= static_cast<int>(order.size())) return {};
  return order[static_cast<std::size_t>(i + n)]->name;
}

// Climbs to the nearest enclosing page and shows only that one; a hidden page refuses the focus.
bool KeyboardPorts::focus(std::string_view control) {
  if (control.empty() || !ctx.view.hasControl(control)) return false;
  framework::NavigationScope navigating(ctx.guards.navigating);
  for (const ControlSpec* c = spec(control); c; c = c->parent.empty() ? nullptr : spec(c->parent))
    if (c->cls == ControlClass::Page) {
      if (!ctx.view.visible(c->name)) return false;
      ctx.view.showPage(c->name);
      break;
    }
  return ctx.view.setFocus(control);
}

void KeyboardPorts::showAndStore(std::string_view control, std::string_view value) {
  if (!ctx.view.hasControl(control)) return;
  ctx.view.setValue(control, value);
  if (ctx.hooks.storeControlValue) ctx.hooks.storeControlValue(control, true);
}

}  // namespace claims::professional::keyboard
