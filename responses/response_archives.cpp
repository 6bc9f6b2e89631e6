#include "responses/response_archives.h"

// No response programs stage files in this version, so every archive is
// empty: loading and purging succeed without work.
namespace responses {

bool LoadAnsi997AcknowledgmentArchive(bool) { return true; }
bool LoadAnsi824AcknowledgmentArchive(bool) { return true; }
bool LoadEligibilityResponseArchive(bool) { return true; }
bool LoadClaimStatusResponseArchive(bool, bool) { return true; }

bool PurgeAnsi997AcknowledgmentArchive(bool) { return true; }
bool PurgeAnsi824AcknowledgmentArchive(bool) { return true; }
bool PurgeClaimStatusResponseArchive(bool) { return true; }
bool PurgeEligibilityResponseArchive(bool) { return true; }

}  // namespace responses
