#include "attachments/attachment_forms.h"

namespace attachments {

void FreePlanOfCareForm() {}  // no form is kept yet
void FreeMedicalAttachmentForm() {}

}  // namespace attachments
