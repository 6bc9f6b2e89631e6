/*
 * Runs the shared claim edit cycle for eligibility requests of both kinds. Each kind gets one
 * description, whose callbacks carry that kind's record-set operations, and one ClaimEditCycle
 * held in cycles_. The free functions at the end go through the single ProgramEntryPoints object,
 * which frees the other kind's form before it shows or enters a request. The form comes from a
 * factory set through SetRequestFormFactory; until one is registered, createForm yields null.
 */
#include "eligibility/entry/entry_points.h"

#include <utility>

#include "claims/framework/cycle/program_cycle.h"
#include "core/error_reporting.h"
#include "eligibility/eligibility_forms.h"

namespace eligibility::entry {

namespace fw = claims::framework;
namespace rs = core::recordsets;

namespace {

constexpr fw::CycleTexts kTexts{
    .NotFound = "Unable to locate eligibility request record (",
    .NotFoundTail = "). This request may have been deleted by another user. ",
    .LockFailed = "Unable to lock the requested eligibility request. This request may be locked by another user. ",
    .PreserveFailed = "Unable to preserve the eligibility request table record.",
    .DiscardFailed = "Unable to save the eligibility request table record changes.",
    .PurgeCleanupFailed = "Unable to perform eligibility request table record cleanup.",
    .PurgeFailed = "Unable to purge the eligibility request table record during cleanup.",
    .RestoreFailed = "Unable to restore the original eligibility request table record.",
    .CleanupFailed = "Unable to cleanup temporary eligibility request table record.",
    .NewPurgeFailed = "Unable to purge the cancelled eligibility request table record during cleanup.",
    .UnlockedTail = "(): Eligibility request was unlocked unexpectedly.",
    .ShowRoutine = "ShowEligibilityRequest",
    .EnterRoutine = "EnterEligibilityRequest",
    .Document = "Eligibility request",
    .NewRemovedHead = "The new eligibility request (",
    .NewRemovedTail = ") could not be prepared; its rows were removed.",
    // The preparation's own message is what the user gets.
    .ShowNewRemoved = false,
};

// K is a template argument, so the callbacks below need no captures and each instance is tied to
// one document kind at compile time.
template <rs::DocumentKind K>
fw::ClaimKindDescription Describe(const document::RequestKind& request) {
  fw::ClaimKindDescription k;
  k.Institutional = request.Institutional;
  k.HeaderTable = request.HeaderTable;
  k.SharedSlot = request.SharedSlot;
  k.ClaimTag = "E_REQNUM";
  k.ClaimCounter = request.Counter;
  k.ActivityLog = request.ActivityLog;
  k.Preserve = [](const rs::RecordSetContext& ctx, long n) { return rs::PreserveDocument(ctx, K, n); };
  k.Discard = [](const rs::RecordSetContext& ctx, long n) { return rs::DiscardPreservedDocument(ctx, K, n); };
  k.Cleanup = [](const rs::RecordSetContext& ctx, long n) { return rs::CleanupPreservedDocument(ctx, K, n); };
  k.Restore = [](const rs::RecordSetContext& ctx, long n, DATA4 header) {
    return rs::RestorePreservedDocument(ctx, K, n, header);
  };
  k.Remove = [](const rs::RecordSetContext& ctx, long n, DATA4 header, bool checkExists) {
    return rs::DeleteDocument(ctx, K, n, header, checkExists);
  };
  // Answers false whatever the settings hold.
  k.AllowProcessSaveWithERR = [](const core::Settings&) { return false; };
  // kTexts has static storage, so this pointer stays good for as long as any description is used.
  k.Texts = &kTexts;
  return k;
}

// Built on first use, so a registration made during static initialisation elsewhere cannot run
// ahead of it.
RequestFormFactory& Factory() {
  static RequestFormFactory make;
  return make;
}

}  // namespace

const fw::ClaimKindDescription& CycleKind(bool institutional) {
  // Both descriptions are built once and handed out by reference, so a cycle may hold on to its
  // own for the rest of the run.
  static const fw::ClaimKindDescription inst =
      Describe<rs::DocumentKind::EligRequestUB92>(document::InstitutionalRequests());
  static const fw::ClaimKindDescription prof =
      Describe<rs::DocumentKind::EligRequest1500>(document::ProfessionalRequests());
  return institutional ? inst : prof;
}

EntryPoints::EntryPoints(std::function<fw::ClaimCycleEnvironment(bool)> environment) {
  // Slot 0 is institutional and slot 1 professional; Cycle() in the header uses the same mapping,
  // so the two must change together.
  for (const bool institutional : {true, false})
    cycles_[institutional ? 0 : 1] = std::make_unique<fw::ClaimEditCycle>(CycleKind(institutional), environment(institutional));
}

fw::ClaimEditCycle& EntryPoints::Take(bool institutional) {
  // One form at a time: the one made for the other kind goes first.
  Cycle(!institutional).FreeClaim();
  // Asking again for the same kind frees nothing here, so a form this cycle keeps is left alone.
  return Cycle(institutional);
}

bool EntryPoints::ShowEligibilityRequest(bool institutional, long requestNumber, bool readOnly,
                                         bool purgeWhenCancelled, bool saveAndClose) {
  fw::ClaimEditCycle& cycle = Take(institutional);
  const bool shown =
      cycle.ShowClaim(requestNumber, readOnly, false, purgeWhenCancelled, saveAndClose, false, nullptr);
  // Must be asked after ShowClaim, whose outcome it qualifies: on a failed preparation the result
  // is false, whatever ShowClaim returned.
  if (!cycle.PreparationFailed()) return shown;
  // Never opened, so never to be taken as shown. The cycle has put the
  // request back from its copy; a fresh copy goes, as a cancel takes it.
  if (purgeWhenCancelled) {
    const fw::ClaimCycleEnvironment& env = cycle.Environment();
    const fw::ClaimHeaderHandle header = env.sharedHeader();
    // A failed removal is logged and shown, but the function still goes on to the unlock and
    // returns false.
    if (!cycle.Kind().Remove(env.recordSets(), requestNumber, header.data, false))
      core::LogAndShowDatabaseError(env.core(), env.interaction(), cycle.Kind().Texts->PurgeFailed);
    if (header) d4unlock(header.data);
  }
  return false;
}

long EntryPoints::EnterEligibilityRequest(bool institutional) { return Take(institutional).EnterClaim(); }

void EntryPoints::FreeForm() {
  for (auto& c : cycles_) c->FreeClaim();
}

fw::ClaimHostForm* EntryPoints::KeptForm() const {
  // At most one cycle should hold a form, since Take frees the other first; null means neither
  // does.
  for (const auto& c : cycles_)
    if (c->KeptForm()) return c->KeptForm();
  return nullptr;
}

EntryPoints& ProgramEntryPoints() {
  static EntryPoints points([](bool institutional) {
    // createForm below captures this by reference, so the kind object has to outlive the cycles.
    const document::RequestKind& kind = document::RequestKindOf(institutional);
    // The claim form factory handed over is empty, because createForm is replaced below with one
    // that makes request forms.
    fw::ClaimCycleEnvironment env = fw::ProgramCycleEnvironment(
        CycleKind(institutional), []() -> const fw::ClaimFormFactory& {
          static const fw::ClaimFormFactory none;
          return none;
        });
    env.listHeader = [] { return fw::ClaimHeaderHandle{}; };
    env.createForm = [&kind]() -> std::unique_ptr<fw::ClaimHostForm> {
      // The factory is looked up at each call, so it may be registered after the cycles have been
      // built.
      return Factory() ? Factory()(kind) : nullptr;
    };
    return env;
  });
  return points;
}

// A later registration replaces the earlier one and applies from the next form made.
void SetRequestFormFactory(RequestFormFactory factory) { Factory() = std::move(factory); }

}  // namespace eligibility::entry

namespace eligibility {

bool ShowEligibilityRequest(bool isInstitutional, int requestNumber, bool readOnly, bool purgeWhenCancelled,
                            bool saveAndClose) {
  return entry::ProgramEntryPoints().ShowEligibilityRequest(isInstitutional, requestNumber, readOnly,
                                                            purgeWhenCancelled, saveAndClose);
}

int EnterEligibilityRequest(bool isInstitutional) {
  // The cycle counts in long while the public interface uses int, hence the cast.
  return static_cast<int>(entry::ProgramEntryPoints().EnterEligibilityRequest(isInstitutional));
}

void FreeEligReqEntryForm() { entry::ProgramEntryPoints().FreeForm(); }

}  // namespace eligibility
