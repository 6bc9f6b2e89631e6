// The archives of staged ANSI responses (997 and 824 acknowledgments, 277
// claim status, 271 eligibility) that start-up housekeeping loads and purges.
#pragma once

namespace responses {

bool LoadAnsi997AcknowledgmentArchive(bool isInstitutional);
bool LoadAnsi824AcknowledgmentArchive(bool isInstitutional);
bool LoadEligibilityResponseArchive(bool isInstitutional);
bool LoadClaimStatusResponseArchive(bool isInstitutional, bool autoPost);

bool PurgeAnsi997AcknowledgmentArchive(bool isInstitutional);
bool PurgeAnsi824AcknowledgmentArchive(bool isInstitutional);
bool PurgeClaimStatusResponseArchive(bool isInstitutional);
bool PurgeEligibilityResponseArchive(bool isInstitutional);

}  // namespace responses
