/*
 * Answers the eligibility run, the request list and the report preview with an information message
 * that the function is not available, ignoring their arguments; freeing the quick form does
 * nothing.
 */
#include "eligibility/eligibility_forms.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace eligibility {

namespace {
void notAvailable(const std::string& what) {
  platform::currentInteraction().message(core::NotAvailableText(what), platform::MessageKind::information);
}
}  // namespace

void FreeEligReqEntryLiteForm() {}  // no quick form is kept yet

void RunAnsi270EligibilityPrepare(bool) { notAvailable("The eligibility benefit request run"); }
void ShowEligibilityRequestList(bool) { notAvailable("The eligibility benefit request list"); }
void PreviewEligibilityRequestReport(const EligibilityReportSetup&) {
  notAvailable("The eligibility benefit request report");
}

}  // namespace eligibility
