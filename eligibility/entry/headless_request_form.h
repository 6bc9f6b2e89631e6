// The request form without widgets: a HeadlessFormView and a headless master
// panel under the form logic, for tests and runs without a screen.
#pragma once

#include "claims/framework/header_panel.h"
#include "claims/framework/headless_form_view.h"
#include "eligibility/entry/entry_controls.h"
#include "eligibility/entry/request_form.h"

namespace eligibility::entry {

namespace detail {
struct HeadlessParts {
  HeadlessParts() : formView(EligReqEntryControls()), headerPanel(formView, EligReqEntryControls()) {}
  claims::framework::HeadlessFormView formView;
  claims::framework::HeadlessHeaderPanel headerPanel;
};
}  // namespace detail

class HeadlessRequestForm : private detail::HeadlessParts, public RequestForm {
 public:
  HeadlessRequestForm(const document::RequestKind& kind, core::Core& core, platform::UserInteraction& ui)
      : HeadlessParts(), RequestForm(kind, core, ui, HeadlessParts::formView, HeadlessParts::headerPanel) {
    for (const claims::framework::ControlSpec& spec : controls().controls()) {
      if (!claims::framework::IsDataClass(spec.cls)) continue;
      const std::string name = spec.name;
      HeadlessParts::formView.setHandlers(
          name, [this, name] { ControlEvent(name, claims::framework::ControlEvent::Enter); },
          [this, name] { ControlEvent(name, claims::framework::ControlEvent::Exit); });
    }
  }
  claims::framework::HeadlessFormView& headlessView() { return HeadlessParts::formView; }
  claims::framework::HeadlessHeaderPanel& headlessPanel() { return HeadlessParts::headerPanel; }

  // The user types text into a control: focus, text (a change), and on to
  // the next control (the exit).
  void type(const std::string& control, const std::string& text) {
    headlessView().setFocus(control);
    headlessView().setValue(control, text);
    ControlEvent(control, claims::framework::ControlEvent::Change);
    ControlEvent(control, claims::framework::ControlEvent::Exit);
  }
  void click(const char* button) { ControlEvent(button, claims::framework::ControlEvent::Click); }
};

}  // namespace eligibility::entry
