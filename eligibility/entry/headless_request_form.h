// The request form without widgets, for tests and runs without a screen.
#pragma once

#include "claims/framework/document_form/headless_document_form.h"
#include "eligibility/entry/entry_controls.h"
#include "eligibility/entry/request_form.h"

namespace eligibility::entry {

class HeadlessRequestForm : public claims::framework::HeadlessDocumentForm<RequestForm> {
 public:
  static bool TakesEvents(const claims::framework::ControlSpec& s) { return claims::framework::IsDataClass(s.cls); }
  HeadlessRequestForm(const document::RequestKind& kind, core::Core& core, platform::UserInteraction& ui)
      : HeadlessDocumentForm(EligReqEntryControls(), TakesEvents, kind, core, ui) {}

  // The user types text into a control: focus, text (a change), and on to
  // the next control (the exit).
  void type(const std::string& control, const std::string& text) {
    headlessView().setFocus(control);
    headlessView().setValue(control, text);
    ControlEvent(control, claims::framework::ControlEvent::Change);
    ControlEvent(control, claims::framework::ControlEvent::Exit);
  }
};

}  // namespace eligibility::entry
