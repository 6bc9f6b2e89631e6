// A document form without widgets: a HeadlessFormView and a headless master
// panel over the form's control table under the form logic, for tests and
// runs without a screen. The form's constructor takes the view and the
// panel last; takesEvents says which controls get focus handlers.
#pragma once

#include <string>
#include <utility>

#include "claims/framework/claim_form_context.h"
#include "claims/framework/control_table.h"
#include "claims/framework/header_panel.h"
#include "claims/framework/headless_form_view.h"

namespace claims::framework {

namespace detail {
struct HeadlessDocumentParts {
  explicit HeadlessDocumentParts(const ControlTable& table) : formView(table), headerPanel(formView, table) {}
  HeadlessFormView formView;
  HeadlessHeaderPanel headerPanel;
};
}  // namespace detail

template <class Form>
class HeadlessDocumentForm : private detail::HeadlessDocumentParts, public Form {
 public:
  template <class... Args>
  HeadlessDocumentForm(const ControlTable& table, bool (*takesEvents)(const ControlSpec&), Args&&... args)
      : HeadlessDocumentParts(table), Form(std::forward<Args>(args)..., formView, headerPanel) {
    for (const ControlSpec& spec : table.controls()) {
      if (!takesEvents(spec)) continue;
      const std::string name = spec.name;
      formView.setHandlers(
          name, [this, name] { this->ControlEvent(name, ::claims::framework::ControlEvent::Enter); },
          [this, name] { this->ControlEvent(name, ::claims::framework::ControlEvent::Exit); });
    }
  }
  HeadlessFormView& headlessView() { return formView; }
  HeadlessHeaderPanel& headlessPanel() { return headerPanel; }
  void click(const char* button) { this->ControlEvent(button, ::claims::framework::ControlEvent::Click); }
};

}  // namespace claims::framework
