// The quick form without widgets, for tests and runs without a screen.
#pragma once

#include "claims/framework/document_form/headless_document_form.h"
#include "eligibility/quick/form/quick_controls.h"
#include "eligibility/quick/form/quick_form.h"

namespace eligibility::quick {

class HeadlessLiteForm : public claims::framework::HeadlessDocumentForm<LiteForm> {
 public:
  static bool TakesEvents(const claims::framework::ControlSpec& s) { return s.tabOrder >= 0; }
  HeadlessLiteForm(const document::RequestKind& kind, core::Core& core, platform::UserInteraction& ui,
                   EligibilityParties& parties)
      : HeadlessDocumentForm(EligReqEntryLiteControls(), TakesEvents, kind, core, ui, parties) {}

  // The user types text into a control and leaves it for the next one.
  void type(const std::string& control, const std::string& text) {
    headlessView().setFocus(control);
    headlessView().setValue(control, text);
    ControlEvent(control, claims::framework::ControlEvent::Change);
    headlessView().setFocus("PatSubEligDateFrom1" == control ? "PatSubEligDateThru1" : "PatSubEligDateFrom1");
  }
};

}  // namespace eligibility::quick
