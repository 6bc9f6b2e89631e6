/*
 * Opens, creates and closes the institutional medical attachment form through a claim edit cycle,
 * which learns the document's tables, texts and record set functions from one description. The
 * free functions forward to a single object built at the first call. That object keeps a plain
 * pointer to the form's logic beside the cycle, to hand over the attachment type before set-up and
 * to see afterwards whether set-up failed. A form factory has to be registered before a form is
 * needed, or the cycle gets none.
 */
#include "attachments/medical/forms/med_entry_points.h"

#include "attachments/attachment_forms.h"

#include <utility>

#include "attachments/medical/forms/med_form.h"
#include "claims/framework/cycle/program_cycle.h"
#include "core/error_reporting.h"
#include "core/recordsets/document_record_sets.h"

namespace attachments::medical {

namespace fw = claims::framework;
namespace rs = core::recordsets;

namespace {

// Shared by the preserve, discard, clean-up, restore and delete functions below, which have to
// work on the same document kind.
constexpr auto kKind = rs::DocumentKind::MedicalAttachUB92;

// NotFound and NewRemovedHead end in an open bracket that their tails close, so each pair has to
// be changed together.
constexpr fw::CycleTexts kTexts{
    .NotFound = "Unable to locate the Institutional Medical Attachment record (",
    .NotFoundTail = "). This Institutional Medical Attachment may have been deleted by another user. ",
    .LockFailed = "Unable to lock the requested Institutional Medical Attachment record. This Institutional Medical "
                  "Attachment may be locked by another user. ",
    .PreserveFailed = "Unable to preserve the Institutional Medical Attachment table record.",
    .DiscardFailed = "Unable to save the Institutional Medical Attachment table record changes.",
    .PurgeCleanupFailed = "Unable to perform Institutional Medical Attachment table record cleanup.",
    .PurgeFailed = "Unable to purge the Institutional Medical Attachment table record during cleanup.",
    .RestoreFailed = "Unable to restore the original Institutional Medical Attachment table record.",
    .CleanupFailed = "Unable to cleanup temporary Institutional Medical Attachment table record.",
    .NewPurgeFailed = "Unable to purge the cancelled Institutional Medical Attachment table record during cleanup.",
    .UnlockedTail = "(): Institutional Medical Attachment was unlocked unexpectedly.",
    .EnterUnlockedTail = "(): Institutional Medical Attachment record was unlocked unexpectedly.",
    .ShowRoutine = "ShowMedicalAttachment",
    .EnterRoutine = "EnterMedicalAttachment",
    .Document = "Institutional Medical Attachment",
    .NewRemovedHead = "The new Institutional Medical Attachment (",
    .NewRemovedTail = ") could not be prepared; its rows were removed.",
    .ShowNewRemoved = true,
};

// A static inside the function exists from the first call on, so a factory can be registered
// during static initialisation in whatever order the files run.
MedFormFactory& Factory() {
  static MedFormFactory make;
  return make;
}

}  // namespace

// Built once and then shared by reference; the texts it points to are static and live as long as
// the program.
const fw::ClaimKindDescription& MedicalAttachmentCycleKind() {
  static const fw::ClaimKindDescription kind = [] {
    fw::ClaimKindDescription k;
    k.Institutional = true;
    k.HeaderTable = "BCMEDAT";
    k.SharedSlot = 10;
    k.ClaimTag = "M_MEDNUM";
    // The same counter from which the form's nextNumber service draws.
    k.ClaimCounter = kMedicalAttachmentCounter;
    k.ActivityLog = "BCCLMACT.LOG";
    k.Preserve = [](const rs::RecordSetContext& ctx, long n) { return rs::PreserveDocument(ctx, kKind, n); };
    k.Discard = [](const rs::RecordSetContext& ctx, long n) { return rs::DiscardPreservedDocument(ctx, kKind, n); };
    k.Cleanup = [](const rs::RecordSetContext& ctx, long n) { return rs::CleanupPreservedDocument(ctx, kKind, n); };
    k.Restore = [](const rs::RecordSetContext& ctx, long n, DATA4 header) {
      return rs::RestorePreservedDocument(ctx, kKind, n, header);
    };
    k.Remove = [](const rs::RecordSetContext& ctx, long n, DATA4 header, bool checkExists) {
      return rs::DeleteDocument(ctx, kKind, n, header, checkExists);
    };
    // The settings are not consulted: the answer is no for this document.
    k.AllowProcessSaveWithERR = [](const core::Settings&) { return false; };
    k.Texts = &kTexts;
    return k;
  }();
  return kind;
}

// env_ keeps the environment as given, for the purge in ShowMedicalAttachment, while the cycle
// gets a copy with its own createForm. That function holds this, so the object must stay at its
// address while the cycle lives.
MedicalAttachmentEntryPoints::MedicalAttachmentEntryPoints(fw::ClaimCycleEnvironment environment,
                                                           MedFormFactory makeForm)
    : env_(std::move(environment)), makeForm_(std::move(makeForm)) {
  fw::ClaimCycleEnvironment env = env_;
  env.createForm = [this]() -> std::unique_ptr<fw::ClaimHostForm> {
    if (!makeForm_) return nullptr;
    MedFormHost made = makeForm_();
    // The pointer is taken and the type handed over before the host moves to the cycle, so the
    // set-up that follows finds the type in place.
    logic_ = made.logic;
    if (logic_) logic_->PrepareSession(pendingType_);
    return std::move(made.host);
  };
  cycle_ = std::make_unique<fw::ClaimEditCycle>(MedicalAttachmentCycleKind(), std::move(env));
}

// Returns the cycle's answer unless the form kept by the cycle reports that its own set-up failed
// for this number.
bool MedicalAttachmentEntryPoints::ShowMedicalAttachment(long number, bool readOnly, bool purgeOnCancel,
                                                         edits::TEditValidationList* errorListOut, bool saveOnOpen) {
  const bool result = cycle_->ShowClaim(number, readOnly, false, purgeOnCancel, saveOnOpen, false, errorListOut);
  // The number is compared so that a failure left from another document does not turn this call's
  // result.
  if (!logic_ || !cycle_->KeptForm() || !logic_->session().setupFailed || logic_->session().attachNumber != number)
    return result;
  // The window never showed: the caller must not take the document as
  // opened, and a fresh copy goes as a cancel would take it.
  if (purgeOnCancel) {
    rs::RecordSetContext ctx = env_.recordSets();
    const fw::ClaimHeaderHandle header = env_.sharedHeader();
    if (!MedicalAttachmentCycleKind().Remove(ctx, number, header.data, false))
      core::LogAndShowDatabaseError(env_.core(), env_.interaction(), kTexts.PurgeFailed);
    // Gives up the locks on the header table whether or not the delete worked.
    if (header) d4unlock(header.data);
  }
  return false;
}

long MedicalAttachmentEntryPoints::EnterMedicalAttachment(AttachType type) {
  // The type reaches the form before its set-up, also a form made for this call.
  pendingType_ = type;
  // A kept form does not pass through createForm again, so it is told here; a new one reads
  // pendingType_ there.
  if (logic_ && cycle_->KeptForm()) logic_->PrepareSession(type);
  return cycle_->EnterClaim();
}

// The pointer is cleared along with the form, so KeptForm and the next EnterMedicalAttachment
// cannot reach the old logic.
void MedicalAttachmentEntryPoints::FreeMedicalAttachmentForm() {
  cycle_->FreeClaim();
  logic_ = nullptr;
}

bool MedicalAttachmentEntryPoints::ForceCloseMedicalAttachmentForm() { return cycle_->ForceCloseClaimForm(); }

MedicalAttachmentEntryPoints& ProgramMedicalAttachmentEntryPoints() {
  // The environment is asked for with an empty form factory because the constructor replaces
  // createForm anyway. The registered factory is looked up each time a form is made, so it may be
  // set after this object exists; until then the empty MedFormHost gives the cycle no form.
  static MedicalAttachmentEntryPoints points(
      [] {
        fw::ClaimCycleEnvironment env = fw::ProgramCycleEnvironment(MedicalAttachmentCycleKind(), []() -> const fw::ClaimFormFactory& {
          static const fw::ClaimFormFactory none;
          return none;
        });
        env.listHeader = [] { return fw::ClaimHeaderHandle{}; };
        return env;
      }(),
      [] { return Factory() ? Factory()() : MedFormHost{}; });
  return points;
}

// Affects forms made from now on; one the cycle already keeps stays as it is.
void SetMedicalAttachmentFormFactory(MedFormFactory factory) { Factory() = std::move(factory); }

bool ShowMedicalAttachment(long number, bool readOnly, bool purgeOnCancel, edits::TEditValidationList* errorListOut,
                           bool saveOnOpen) {
  return ProgramMedicalAttachmentEntryPoints().ShowMedicalAttachment(number, readOnly, purgeOnCancel, errorListOut,
                                                                     saveOnOpen);
}
long EnterMedicalAttachment(AttachType type) { return ProgramMedicalAttachmentEntryPoints().EnterMedicalAttachment(type); }
void FreeMedicalAttachmentForm() { ProgramMedicalAttachmentEntryPoints().FreeMedicalAttachmentForm(); }
bool ForceCloseMedicalAttachmentForm() { return ProgramMedicalAttachmentEntryPoints().ForceCloseMedicalAttachmentForm(); }

}  // namespace attachments::medical

namespace attachments {

// Takes the type as a plain number and answers 0 for one out of range, such as -1, without opening
// anything. Esrd has to stay the highest AttachType, since the range ends there.
int EnterMedicalAttachment(int attachmentType) {
  if (attachmentType < 0 || attachmentType > static_cast<int>(medical::AttachType::Esrd)) return 0;
  return static_cast<int>(medical::EnterMedicalAttachment(static_cast<medical::AttachType>(attachmentType)));
}
void FreeMedicalAttachmentForm() { medical::FreeMedicalAttachmentForm(); }
bool ForceCloseMedicalAttachmentForm() { return medical::ForceCloseMedicalAttachmentForm(); }

}  // namespace attachments
