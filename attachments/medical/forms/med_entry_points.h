// The medical attachment form's edit cycle: the attachment's description
// for the claim forms' cycle (slot 10, tag M_MEDNUM, counter 12, its record
// sets and texts) and the entry points the list, the claim menu and the
// main window call.
#pragma once

#include <functional>
#include <memory>

#include "attachments/medical/med_attachment.h"
#include "claims/framework/cycle/edit_cycle.h"

namespace edits {
class TEditValidationList;
}

namespace attachments::medical {

class MedicalAttachmentForm;

const claims::framework::ClaimKindDescription& MedicalAttachmentCycleKind();

// The form the cycle keeps: its host and the logic inside it.
struct MedFormHost {
  std::unique_ptr<claims::framework::ClaimHostForm> host;
  MedicalAttachmentForm* logic = nullptr;
};
using MedFormFactory = std::function<MedFormHost()>;

class MedicalAttachmentEntryPoints {
 public:
  // environment.createForm is replaced: forms come from makeForm.
  MedicalAttachmentEntryPoints(claims::framework::ClaimCycleEnvironment environment, MedFormFactory makeForm);

  bool ShowMedicalAttachment(long number, bool readOnly, bool purgeOnCancel, edits::TEditValidationList* errorListOut,
                             bool saveOnOpen);
  long EnterMedicalAttachment(AttachType type);
  void FreeMedicalAttachmentForm();
  bool ForceCloseMedicalAttachmentForm();

  claims::framework::ClaimEditCycle& Cycle() { return *cycle_; }
  MedicalAttachmentForm* KeptForm() const { return cycle_->KeptForm() ? logic_ : nullptr; }

 private:
  claims::framework::ClaimCycleEnvironment env_;
  MedFormFactory makeForm_;
  MedicalAttachmentForm* logic_ = nullptr;
  AttachType pendingType_ = AttachType::Esrd;
  std::unique_ptr<claims::framework::ClaimEditCycle> cycle_;
};

// The running program's; the Qt form registers how it is made.
MedicalAttachmentEntryPoints& ProgramMedicalAttachmentEntryPoints();
void SetMedicalAttachmentFormFactory(MedFormFactory factory);

// The entry points as the rest of the program calls them.
bool ShowMedicalAttachment(long number, bool readOnly, bool purgeOnCancel, edits::TEditValidationList* errorListOut,
                           bool saveOnOpen);
long EnterMedicalAttachment(AttachType type);
void FreeMedicalAttachmentForm();
bool ForceCloseMedicalAttachmentForm();

}  // namespace attachments::medical
