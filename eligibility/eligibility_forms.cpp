#include "eligibility/eligibility_forms.h"

namespace eligibility {

void FreeEligReqEntryForm() {}      // no form is kept yet
void FreeEligReqEntryLiteForm() {}

}  // namespace eligibility
