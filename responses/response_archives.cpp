#include "responses/response_archives.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace responses {

namespace {
void notAvailable(const std::string& what) {
  platform::currentInteraction().message(core::NotAvailableText(what), platform::MessageKind::information);
}
}  // namespace

void RunUB92ClaimStatusRequestPrepare() { notAvailable("The institutional claim status request run"); }
void Run1500ClaimStatusRequestPrepare() { notAvailable("The professional claim status request run"); }

void PreviewClaimStatusRequestReport(const RequestReportSetup&) {
  notAvailable("The claim status request report");
}

}  // namespace responses
