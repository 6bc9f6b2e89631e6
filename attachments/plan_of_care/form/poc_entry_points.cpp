/*
 * Runs the show, enter and free calls for a plan of care through one shared edit cycle and tidies
 * up what an opening leaves behind. Each call stores its request first. The form reads that
 * request back through callRequest while the cycle runs, and the request is emptied afterwards.
 * The call then inspects the kept form's own state, since a form that failed to prepare, or a new
 * document neither saved nor cancelled, still needs its rows removed here. The free functions at
 * the end hold the shared header in use and pass on to a single program-wide object.
 */
#include "attachments/plan_of_care/form/poc_entry_points.h"

#include <utility>

#include "attachments/attachment_forms.h"
#include "attachments/plan_of_care_list.h"
#include "claims/framework/cycle/program_cycle.h"
#include "core/error_reporting.h"
#include "core/recordsets/document_record_sets.h"
#include "core/sharedtables/shared_tables.h"

namespace attachments::plan_of_care::form {

namespace fw = claims::framework;
namespace rs = core::recordsets;

namespace {

constexpr fw::CycleTexts kTexts{
    .NotFound = "Unable to locate the POC record (",
    .NotFoundTail = "). This POC may have been deleted by another user. ",
    .LockFailed = "Unable to lock the requested POC record. This POC may be locked by another user. ",
    .PreserveFailed = "Unable to preserve the POC table record.",
    .DiscardFailed = "Unable to save the POC table record changes.",
    .PurgeCleanupFailed = "Unable to perform POC table record cleanup.",
    .PurgeFailed = "Unable to purge the POC table record during cleanup.",
    .RestoreFailed = "Unable to restore the original POC table record.",
    .CleanupFailed = "Unable to cleanup temporary POC table record.",
    .NewPurgeFailed = "Unable to purge the cancelled POC table record during cleanup.",
    .UnlockedTail = "(): POC was unlocked unexpectedly.",
    .EnterUnlockedTail = "(): POC record was unlocked unexpectedly.",
    .ShowRoutine = "ShowPlanOfCare",
    .EnterRoutine = "EnterPlanOfCare",
    .Document = "Plan of care",
    .NewRemovedHead = "The new plan of care (",
    .NewRemovedTail = ") could not be prepared; its rows were removed.",
    .ShowNewRemoved = true,
};

constexpr rs::DocumentKind kPoc = rs::DocumentKind::PlanOfCareUB92;

// Held in a function static, so a form may register its factory at any point of program start,
// whatever order static objects are built in.
PocFormFactory& Factory() {
  static PocFormFactory make;
  return make;
}

}  // namespace

// Built once on first use and shared by reference. The hooks capture nothing but use kPoc, and
// Texts points at a constant with static storage, so the description stays valid for the whole
// run.
const fw::ClaimKindDescription& PlanOfCareCycleKind() {
  static const fw::ClaimKindDescription kind = [] {
    fw::ClaimKindDescription k;
    k.Institutional = true;
    k.HeaderTable = "BCPOC";
    k.SharedSlot = core::kSharedBCPoc;
    k.ClaimTag = "T_POCNUM";
    k.ClaimCounter = kPlanOfCareCounter;
    k.ActivityLog = "BCCLMACT.LOG";
    k.Preserve = [](const rs::RecordSetContext& ctx, long n) { return rs::PreserveDocument(ctx, kPoc, n); };
    k.Discard = [](const rs::RecordSetContext& ctx, long n) { return rs::DiscardPreservedDocument(ctx, kPoc, n); };
    k.Cleanup = [](const rs::RecordSetContext& ctx, long n) { return rs::CleanupPreservedDocument(ctx, kPoc, n); };
    k.Restore = [](const rs::RecordSetContext& ctx, long n, DATA4 header) {
      return rs::RestorePreservedDocument(ctx, kPoc, n, header);
    };
    k.Remove = [](const rs::RecordSetContext& ctx, long n, DATA4 header, bool checkExists) {
      return rs::DeleteDocument(ctx, kPoc, n, header, checkExists);
    };
    // The answer is no whatever the settings say.
    k.AllowProcessSaveWithERR = [](const core::Settings&) { return false; };
    k.Texts = &kTexts;
    return k;
  }();
  return kind;
}

PocEntryPoints::PocEntryPoints(fw::ClaimCycleEnvironment environment, PocFormFactory factory)
    : env_(std::move(environment)), factory_(std::move(factory)) {
  fw::ClaimCycleEnvironment env = env_;
  // The lambda captures this, so the object must stay at its address for as long as the cycle can
  // make a form.
  env.createForm = [this]() -> std::unique_ptr<fw::ClaimHostForm> {
    MadePocForm made = factory_ ? factory_() : MadePocForm{};
    // The logic pointer is taken before the host is moved out, and only when there is a host to
    // keep; otherwise KeptForm could hand out logic that no cycle owns.
    logic_ = made.host ? made.logic : nullptr;
    // Reads request_ at the time of the call, so a form kept from an earlier opening still gets
    // the request of the current one.
    if (logic_) logic_->callRequest = [this] { return request_; };
    return std::move(made.host);
  };
  cycle_ = std::make_unique<fw::ClaimEditCycle>(PlanOfCareCycleKind(), std::move(env));
}

// Must run before the cycle is started. Resetting the attempt on a kept form lets the caller tell
// afterwards whether this call reached InitializeForm or an earlier one did.
void PocEntryPoints::Prepare(PocCallRequest request) {
  request_ = std::move(request);
  if (PlanOfCareForm* form = KeptForm()) form->ResetAttempt();
}

void PocEntryPoints::Report(const std::string& text) const {
  core::LogAndShowDatabaseError(env_.core(), env_.interaction(), text);
}

bool PocEntryPoints::ShowPlanOfCare(long number, bool readOnly, bool purgeOnCancel, bool quickSave,
                                    edits::TEditValidationList* errorList) {
  Prepare({quickSave, "", errorList});
  bool result = cycle_->ShowClaim(number, readOnly, false, purgeOnCancel, false, false, nullptr);
  request_ = {};
  if (PlanOfCareForm* form = KeptForm()) {
    // If InitializeForm never ran, attempted stays false and the cycle's own result stands.
    // Attempted without prepared means it ran and returned false.
    if (form->attempted() && !form->prepared()) {
      // The document was never shown: the caller must not take it as opened.
      // The cycle has put it back from its copy; a fresh copy goes, as a
      // cancel would take it.
      result = false;
      if (purgeOnCancel) {
        const fw::ClaimHeaderHandle header = env_.sharedHeader();
        if (!PlanOfCareCycleKind().Remove(env_.recordSets(), number, header.data, false)) Report(kTexts.PurgeFailed);
        // The lock is released whether or not the removal worked.
        if (header) d4unlock(header.data);
      }
    }
  }
  return result;
}

long PocEntryPoints::EnterPlanOfCare(const std::string& pcn) {
  Prepare({false, pcn, nullptr});
  const long result = cycle_->EnterClaim();
  request_ = {};
  PlanOfCareForm* form = KeptForm();
  if (!form) return result;
  // A document that was shown but neither saved nor cancelled (a save that
  // did not go ahead and a close that was not a cancel) is not left at UNP.
  if (result == 0 && form->prepared() && !form->opening().saved && !form->opening().cancelled &&
      form->opening().number > 0) {
    const long n = form->opening().number;
    const fw::ClaimHeaderHandle header = env_.sharedHeader();
    if (PlanOfCareCycleKind().Remove(env_.recordSets(), n, header.data, false)) {
      // For number 412 the text reads "The new plan of care (412) could not be prepared; its rows
      // were removed."
      const std::string text = kTexts.NewRemovedHead + std::to_string(n) + kTexts.NewRemovedTail;
      env_.interaction().message(text, platform::MessageKind::error);
    } else {
      Report(kTexts.NewPurgeFailed);
    }
    if (header) d4unlock(header.data);
  }
  return result;
}

// The cycle frees the host first, then the raw pointer is dropped, as it must not outlive the
// form.
void PocEntryPoints::FreePlanOfCareForm() {
  cycle_->FreeClaim();
  logic_ = nullptr;
}

PocEntryPoints& ProgramPocEntryPoints() {
  // The last argument looks up the registered factory each time a form is made, so registration
  // may come after this object is built. With none registered the host is null.
  static PocEntryPoints points(
      [] {
        fw::ClaimCycleEnvironment env = fw::ProgramCycleEnvironment(PlanOfCareCycleKind(), []() -> const fw::ClaimFormFactory& {
          // Static because a reference to it is returned. It can stay empty, as the constructor
          // puts its own createForm in place.
          static const fw::ClaimFormFactory none;
          return none;
        });
        env.listHeader = [] { return fw::ClaimHeaderHandle{}; };
        return env;
      }(),
      [] { return Factory() ? Factory()() : MadePocForm{}; });
  return points;
}

void SetPlanOfCareFormFactory(PocFormFactory factory) { Factory() = std::move(factory); }

}  // namespace attachments::plan_of_care::form

namespace attachments {

bool ShowPlanOfCare(int Number, bool ReadOnly, bool PurgeOnCancel, bool QuickSave,
                    edits::TEditValidationList* ErrorList) {
  // The list holds the shared header open; the other callers may not.
  core::SharedTableUse header(core::kSharedBCPoc);
  return plan_of_care::form::ProgramPocEntryPoints().ShowPlanOfCare(Number, ReadOnly, PurgeOnCancel, QuickSave,
                                                                     ErrorList);
}

int EnterPlanOfCare(const std::string& PCN) {
  // Held until the function returns, so it also covers the removal that may follow the cycle.
  core::SharedTableUse header(core::kSharedBCPoc);
  return static_cast<int>(plan_of_care::form::ProgramPocEntryPoints().EnterPlanOfCare(PCN));
}

void FreePlanOfCareForm() { plan_of_care::form::ProgramPocEntryPoints().FreePlanOfCareForm(); }

}  // namespace attachments
