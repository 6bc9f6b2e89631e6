// The plan of care form without widgets, for tests and runs without a screen.
#pragma once

#include "attachments/plan_of_care/form/poc_controls.h"
#include "attachments/plan_of_care/form/poc_form.h"
#include "claims/framework/document_form/headless_document_form.h"

namespace attachments::plan_of_care::form {

class HeadlessPocForm : public claims::framework::HeadlessDocumentForm<PlanOfCareForm> {
 public:
  static bool TakesEvents(const claims::framework::ControlSpec& s) { return claims::framework::IsDataClass(s.cls); }
  HeadlessPocForm(core::Core& core, platform::UserInteraction& ui)
      : HeadlessDocumentForm(PlanOfCareControls(), TakesEvents, core, ui) {}
};

}  // namespace attachments::plan_of_care::form
