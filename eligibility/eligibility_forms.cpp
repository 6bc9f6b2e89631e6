#include "eligibility/eligibility_forms.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace eligibility {

namespace {
std::function<void(bool)>& prepareRunner() {
  static std::function<void(bool)> runner;
  return runner;
}

std::function<void(const EligibilityReportSetup&)>& reportPreview() {
  static std::function<void(const EligibilityReportSetup&)> preview;
  return preview;
}

void notAvailable(const std::string& what) {
  platform::currentInteraction().message(core::NotAvailableText(what), platform::MessageKind::information);
}
}  // namespace

void InstallAnsi270PrepareRunner(std::function<void(bool)> runner) { prepareRunner() = std::move(runner); }

void RunAnsi270EligibilityPrepare(bool isInstitutional) {
  if (prepareRunner())
    prepareRunner()(isInstitutional);
  else
    notAvailable("The eligibility benefit request run");
}
std::function<void(bool)>& requestList() {
  static std::function<void(bool)> list;
  return list;
}

void InstallEligibilityRequestList(std::function<void(bool)> list) { requestList() = std::move(list); }

void ShowEligibilityRequestList(bool isInstitutional) {
  if (requestList())
    requestList()(isInstitutional);
  else
    notAvailable("The eligibility benefit request list");
}
void InstallEligibilityReportPreview(std::function<void(const EligibilityReportSetup&)> preview) {
  reportPreview() = std::move(preview);
}

void PreviewEligibilityRequestReport(const EligibilityReportSetup& setup) {
  if (reportPreview())
    reportPreview()(setup);
  else
    notAvailable("The eligibility benefit request report");
}

}  // namespace eligibility
