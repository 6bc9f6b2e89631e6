// The plan of care and medical attachment forms, as the program shell sees them.
#pragma once

namespace attachments {

void FreePlanOfCareForm();
void FreeMedicalAttachmentForm();

}  // namespace attachments
