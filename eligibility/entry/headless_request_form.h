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
};

}  // namespace eligibility::entry
