// The plan of care and medical attachment forms, as the program shell and
// the claim menu see them.
#pragma once

namespace attachments {

// Frees the kept plan of care form (program close, after Preferences).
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

// A new institutional medical attachment of the type: its number when
// saved, else 0. The medical attachment form's entry points (defined with
// the form).
int EnterMedicalAttachment(int attachmentType);
// True when no medical attachment form shows; otherwise asks it to close,
// once, abandoning unsaved changes, and gives False until it has closed.
bool ForceCloseMedicalAttachmentForm();

}  // namespace attachments
