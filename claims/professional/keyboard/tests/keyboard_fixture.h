// The professional claim form headless with its keyboard: keys go through
// the form's key preview first, as the window sends them; what the preview
// leaves goes on as the window would (Tab moves to the next tab stop, the
// arrows reach the form's key handling), and posted keys follow.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "claims/professional/form/tests/form_fixture.h"
#include "claims/professional/keyboard/register_keyboard.h"

namespace claims::professional::keyboard::testing_support {

using namespace claims::professional::form::testing_support;
using framework::FormKey;
using namespace framework;  // key codes and shift states

class KeyboardTest : public FormTest {
 protected:
  ProfessionalKeyboard& keys() { return *RegisteredKeyboard(form->context()); }

  // A key pressed on the focused control; true when the preview consumed it.
  bool press(FormKey key) {
    bool consumed = form->context().hooks.formShortCut(key);
    if (!consumed) {
      if (key.key == vkTab) NormalTab((key.shift & ssShift) != 0);
      if (key.key == vkUp || key.key == vkDown) consumed = form->FormKeyDown(key);
    }
    view->deliverPostedKeys([this](const std::string&, FormKey posted) { press(posted); });
    return consumed;
  }
  bool press(int key, unsigned shift = ssNone) { return press(FormKey{key, shift}); }

  // The boxes shown and questions asked.
  std::vector<platform::RecordedCall> boxes() const {
    std::vector<platform::RecordedCall> out;
    for (const auto& call : ui.calls())
      if (call.type == platform::RecordedCall::Type::message || call.type == platform::RecordedCall::Type::confirm)
        out.push_back(call);
    return out;
  }

  // The window's own Tab: the next (previous) control in tab order that takes the focus.
  void NormalTab(bool backward) {
    std::vector<const framework::ControlSpec*> order;
    for (const auto& c : form->controls().controls())
      if (c.tabOrder >= 0) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
    const std::string active = view->activeControl();
    long at = -1;
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i]->name == active) at = static_cast<long>(i);
    const long n = static_cast<long>(order.size());
    for (long step = 1; step < n; ++step) {
      const long i = ((at + (backward ? -step : step)) % n + n) % n;
      if (view->setFocus(order[static_cast<std::size_t>(i)]->name)) return;
    }
  }

  std::string trimmed(const std::string& control) const { return keys_const().ports.text(control); }
  const ProfessionalKeyboard& keys_const() const { return *RegisteredKeyboard(form->context()); }

  // The lines page in front and the focus on a control of the grid.
  void onLines(const std::string& control) {
    view->showPage("tabLines");
    view->showPage("tabLineDetail");
    ASSERT_TRUE(view->setFocus(control)) << control;
  }
  // A stored claim with these lines (HCPCS 99213, charges and units given).
  // The claim's LOB is a defined one, so that leaving it keeps no focus.
  bool openWithLines(int count, FieldValues header = {{"STATUS", "ERR"}}, Rows more = {}) {
    writeLobs({{"MCB", 40}});
    header.push_back({"C_LOB", "MCB"});
    Rows rows;
    for (long n = 1; n <= count; ++n) {
      FieldValues l = Line(n);
      l.push_back({"L_FROM", "20261201"});
      l.push_back({"L_TO", "20261202"});
      l.push_back({"L_CHARGES", std::to_string(100 * n)});
      l.push_back({"L_UNITS", std::to_string(n)});
      l.push_back({"L_MOD3", "2" + std::to_string(n)});
      rows.push_back({"BSLINES", l});
      rows.push_back({"BSLINESA", Keyed(n)});
    }
    for (auto& r : more) rows.push_back(r);
    const bool ok = openExisting(std::move(header), rows);
    form->FormShow();
    form->FormActivate();
    return ok;
  }
};

}  // namespace claims::professional::keyboard::testing_support
