// The eligibility request entry forms, as the program shell sees them.
#pragma once

namespace eligibility {

// Free the kept full and quick request forms, when kept.
void FreeEligReqEntryForm();
void FreeEligReqEntryLiteForm();

}  // namespace eligibility
