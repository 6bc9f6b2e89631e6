/*
 * Runs the quick form through two claim edit cycles, the institutional one in slot 0 and the other
 * in slot 1. The free functions at the end go to one program-wide LiteEntryPoints, which drops the
 * other kind's form before it enters a claim. The cycle gets its form from the registered factory,
 * so SetLiteFormFactory has to run before the first entry.
 */
#include "eligibility/quick/form/quick_entry.h"

#include <utility>

#include "claims/framework/cycle/program_cycle.h"
#include "eligibility/eligibility_forms.h"
#include "eligibility/entry/entry_points.h"

namespace eligibility::quick {

namespace fw = claims::framework;

namespace {

// Works on copies of the regular entry's texts, so that entry keeps its own routine name. The
// array is static because the returned description points into it.
fw::ClaimKindDescription Describe(bool institutional) {
  static const fw::CycleTexts texts[2] = {
      [] {
        fw::CycleTexts t = *entry::CycleKind(true).Texts;
        t.EnterRoutine = "EnterEligibilityRequestLite";
        return t;
      }(),
      [] {
        fw::CycleTexts t = *entry::CycleKind(false).Texts;
        t.EnterRoutine = "EnterEligibilityRequestLite";
        return t;
      }()};
  fw::ClaimKindDescription k = entry::CycleKind(institutional);
  k.Texts = &texts[institutional ? 0 : 1];
  return k;
}

LiteFormFactory& Factory() {
  static LiteFormFactory make;
  return make;
}

}  // namespace

const fw::ClaimKindDescription& LiteCycleKind(bool institutional) {
  static const fw::ClaimKindDescription inst = Describe(true);
  static const fw::ClaimKindDescription prof = Describe(false);
  return institutional ? inst : prof;
}

// The slot numbers must match those in Cycle().
LiteEntryPoints::LiteEntryPoints(std::function<fw::ClaimCycleEnvironment(bool)> environment) {
  for (const bool institutional : {true, false})
    cycles_[institutional ? 0 : 1] =
        std::make_unique<fw::ClaimEditCycle>(LiteCycleKind(institutional), environment(institutional));
}

long LiteEntryPoints::EnterEligibilityRequestLite(bool institutional) {
  // The kept form is built for one kind: the other kind's goes first.
  Cycle(!institutional).FreeClaim();
  return Cycle(institutional).EnterClaim();
}

void LiteEntryPoints::FreeForm() {
  for (auto& c : cycles_) c->FreeClaim();
}

// Do not hold the pointer across FreeForm or an entry of the other kind: both call FreeClaim on
// its cycle.
fw::ClaimHostForm* LiteEntryPoints::KeptForm() const {
  for (const auto& c : cycles_)
    if (c->KeptForm()) return c->KeptForm();
  return nullptr;
}

LiteEntryPoints& ProgramLiteEntryPoints() {
  static LiteEntryPoints points([](bool institutional) {
    fw::ClaimCycleEnvironment env = fw::ProgramCycleEnvironment(LiteCycleKind(institutional),
                                                                []() -> const fw::ClaimFormFactory& {
                                                                  // Static because it is returned by reference;
                                                                  // createForm below supplies the real form.
                                                                  static const fw::ClaimFormFactory none;
                                                                  return none;
                                                                });
    env.listHeader = [] { return fw::ClaimHeaderHandle{}; };
    // The factory is looked up when a form is wanted, so one registered after the cycles were
    // built still counts. With none registered the result is null.
    env.createForm = [institutional]() -> std::unique_ptr<fw::ClaimHostForm> {
      return Factory() ? Factory()(institutional) : nullptr;
    };
    return env;
  });
  return points;
}

void SetLiteFormFactory(LiteFormFactory factory) { Factory() = std::move(factory); }

}  // namespace eligibility::quick

namespace eligibility {

int EnterEligibilityRequestLite(bool isInstitutional) {
  return static_cast<int>(quick::ProgramLiteEntryPoints().EnterEligibilityRequestLite(isInstitutional));
}

void FreeEligReqEntryLiteForm() { quick::ProgramLiteEntryPoints().FreeForm(); }

}  // namespace eligibility
