#include "responses/claim_status_history.h"

#include "platform/interaction/interaction.h"

namespace responses {

namespace {

// Until the status history window is built the command says so and changes
// nothing: the list writes back only what a shown window returned.
bool notAvailable() {
    platform::currentInteraction().message("The claim status history is not available in this version.",
                                           platform::MessageKind::information);
    return false;
}

}  // namespace

bool ShowUB92ClaimStatusHistory(TClaimStatusHistoryInfo&) { return notAvailable(); }
bool Show1500ClaimStatusHistory(TClaimStatusHistoryInfo&) { return notAvailable(); }

}  // namespace responses
