// A document form without widgets: a HeadlessFormView and a headless
// master panel over the form's control table under the form logic, for
// tests and runs without a screen. The form's constructor takes the view
// and the panel last; takesEvents says which controls get focus handlers.
#pragma once

#include <string>
#include <utility>

#include "claims/framework/claim_form_context.h"
#include "claims/framework/control_table.h"
#include "claims/framework/header_panel.h"
#include "claims/framework/headless_form_view.h"

namespace claims::framework {

namespace detail {
template <class Panel>
struct HeadlessDocumentParts {
  explicit HeadlessDocumentParts(const ControlTable& table) : formView(table), headerPanel(formView, table) {}
  HeadlessFormView formView;
  Panel headerPanel;
};
}  // namespace detail

template <class Form, class Panel = HeadlessHeaderPanel>
class HeadlessDocumentForm : private detail::HeadlessDocumentParts<Panel>, public Form {
  using Parts = detail::HeadlessDocumentParts<Panel>;

 public:
  template <class... Args>
  HeadlessDocumentForm(const ControlTable& table, bool (*takesEvents)(const ControlSpec&), Args&&... args)
      : Parts(table), Form(std::forward<Args>(args)..., Parts::formView, Parts::headerPanel) {
    for (const ControlSpec& spec : table.controls()) {
      if (!takesEvents(spec)) continue;
      const std::string name = spec.name;
      Parts::formView.setHandlers(
          name, [this, name] { this->ControlEvent(name, ::claims::framework::ControlEvent::Enter); },
          [this, name] { this->ControlEvent(name, ::claims::framework::ControlEvent::Exit); });
    }
  }
  HeadlessFormView& headlessView() { return Parts::formView; }
  Panel& headlessPanel() { return Parts::headerPanel; }
  void click(const char* button) { this->ControlEvent(button, ::claims::framework::ControlEvent::Click); }
  // The user types text into a control: focus, text (a change), and on to
  // the next control (the exit).
  void type(const std::string& control, const std::string& text) {
    headlessView().setFocus(control);
    headlessView().setValue(control, text);
    this->ControlEvent(control, ::claims::framework::ControlEvent::Change);
    this->ControlEvent(control, ::claims::framework::ControlEvent::Exit);
  }
};

}  // namespace claims::framework
