// The plan of care and medical attachment forms, as the program shell and
// the claim menu see them.
#pragma once

namespace attachments {

void FreePlanOfCareForm();
void FreeMedicalAttachmentForm();
// True when no medical attachment form is shown; otherwise asks it to close
// once and answers False.
bool ForceCloseMedicalAttachmentForm();

// The medical attachment types of EnterMedicalAttachment.
enum MedicalAttachmentType : int {
  kTherapyPlanOfTreatment = 0,  // Form 700
  kPlanOfTreatmentUpdate = 1,   // Form 701
  kAmbulanceAttachment = 2,
  kEsrdAttachment = 3,
};

// A new institutional medical attachment of the type.
void EnterMedicalAttachment(int attachmentType);
// The institutional medical attachment list, modal.
void ShowMedicalAttachmentList();

}  // namespace attachments
