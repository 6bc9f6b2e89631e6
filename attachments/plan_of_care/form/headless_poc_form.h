// The plan of care form without widgets: a HeadlessFormView and a headless
// master panel under the form logic, for tests and runs without a screen.
#pragma once

#include "attachments/plan_of_care/form/poc_controls.h"
#include "attachments/plan_of_care/form/poc_form.h"
#include "claims/framework/header_panel.h"
#include "claims/framework/headless_form_view.h"

namespace attachments::plan_of_care::form {

namespace detail {
struct HeadlessPocParts {
  HeadlessPocParts() : formView(PlanOfCareControls()), headerPanel(formView, PlanOfCareControls()) {}
  claims::framework::HeadlessFormView formView;
  claims::framework::HeadlessHeaderPanel headerPanel;
};
}  // namespace detail

class HeadlessPocForm : private detail::HeadlessPocParts, public PlanOfCareForm {
 public:
  HeadlessPocForm(core::Core& core, platform::UserInteraction& ui)
      : HeadlessPocParts(), PlanOfCareForm(core, ui, HeadlessPocParts::formView, HeadlessPocParts::headerPanel) {
    for (const claims::framework::ControlSpec& spec : controls().controls()) {
      if (!claims::framework::IsDataClass(spec.cls)) continue;
      const std::string name = spec.name;
      HeadlessPocParts::formView.setHandlers(
          name, [this, name] { ControlEvent(name, claims::framework::ControlEvent::Enter); },
          [this, name] { ControlEvent(name, claims::framework::ControlEvent::Exit); });
    }
  }
  claims::framework::HeadlessFormView& headlessView() { return HeadlessPocParts::formView; }
  claims::framework::HeadlessHeaderPanel& headlessPanel() { return HeadlessPocParts::headerPanel; }

  // The user types into a control and leaves it for the next one.
  void type(const std::string& control, const std::string& text) {
    headlessView().setFocus(control);
    headlessView().setValue(control, text);
    ControlEvent(control, claims::framework::ControlEvent::Change);
    ControlEvent(control, claims::framework::ControlEvent::Exit);
  }
  void click(const char* button) { ControlEvent(button, claims::framework::ControlEvent::Click); }
};

}  // namespace attachments::plan_of_care::form
