// The quick form without widgets: a HeadlessFormView and a headless master
// panel under the form logic, for tests and runs without a screen.
#pragma once

#include "claims/framework/header_panel.h"
#include "claims/framework/headless_form_view.h"
#include "eligibility/quick/form/quick_controls.h"
#include "eligibility/quick/form/quick_form.h"

namespace eligibility::quick {

namespace detail {
struct HeadlessLiteParts {
  HeadlessLiteParts() : formView(EligReqEntryLiteControls()), headerPanel(formView, EligReqEntryLiteControls()) {}
  claims::framework::HeadlessFormView formView;
  claims::framework::HeadlessHeaderPanel headerPanel;
};
}  // namespace detail

class HeadlessLiteForm : private detail::HeadlessLiteParts, public LiteForm {
 public:
  HeadlessLiteForm(const document::RequestKind& kind, core::Core& core, platform::UserInteraction& ui,
                   EligibilityParties& parties)
      : HeadlessLiteParts(), LiteForm(kind, core, ui, parties, HeadlessLiteParts::formView, HeadlessLiteParts::headerPanel) {
    for (const claims::framework::ControlSpec& spec : controls().controls()) {
      if (spec.tabOrder < 0) continue;
      const std::string name = spec.name;
      HeadlessLiteParts::formView.setHandlers(
          name, [this, name] { ControlEvent(name, claims::framework::ControlEvent::Enter); },
          [this, name] { ControlEvent(name, claims::framework::ControlEvent::Exit); });
    }
  }
  claims::framework::HeadlessFormView& headlessView() { return HeadlessLiteParts::formView; }
  claims::framework::HeadlessHeaderPanel& headlessPanel() { return HeadlessLiteParts::headerPanel; }

  // The user types text into a control and leaves it for the next one.
  void type(const std::string& control, const std::string& text) {
    headlessView().setFocus(control);
    headlessView().setValue(control, text);
    ControlEvent(control, claims::framework::ControlEvent::Change);
    headlessView().setFocus("PatSubEligDateFrom1" == control ? "PatSubEligDateThru1" : "PatSubEligDateFrom1");
  }
  void click(const char* button) { ControlEvent(button, claims::framework::ControlEvent::Click); }
};

}  // namespace eligibility::quick
