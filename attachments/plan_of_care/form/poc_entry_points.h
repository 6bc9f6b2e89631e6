// The plan of care's edit cycle over the one kept form: the plan-of-care
// description given to the claim forms' cycle (BCPOC in shared slot 9, tag
// T_POCNUM, counter 11, the plan-of-care record sets and texts), and the
// entry points the list, the claim menu and the main window call (declared
// in attachments/plan_of_care_list.h and attachments/attachment_forms.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "attachments/plan_of_care/form/poc_form.h"
#include "claims/framework/cycle/edit_cycle.h"

namespace attachments::plan_of_care::form {

const claims::framework::ClaimKindDescription& PlanOfCareCycleKind();

// A made form: the host the cycle keeps and the logic behind it.
struct MadePocForm {
  std::unique_ptr<claims::framework::ClaimHostForm> host;
  PlanOfCareForm* logic = nullptr;
};
using PocFormFactory = std::function<MadePocForm()>;

class PocEntryPoints {
 public:
  // environment.createForm is replaced: the factory makes the form.
  PocEntryPoints(claims::framework::ClaimCycleEnvironment environment, PocFormFactory factory);

  bool ShowPlanOfCare(long number, bool readOnly, bool purgeOnCancel, bool quickSave,
                      edits::TEditValidationList* errorList);
  long EnterPlanOfCare(const std::string& pcn);
  void FreePlanOfCareForm();
  claims::framework::ClaimEditCycle& Cycle() { return *cycle_; }
  PlanOfCareForm* KeptForm() const { return cycle_->KeptForm() ? logic_ : nullptr; }

 private:
  void Prepare(PocCallRequest request);
  void Report(const std::string& text) const;

  claims::framework::ClaimCycleEnvironment env_;
  PocFormFactory factory_;
  PlanOfCareForm* logic_ = nullptr;
  PocCallRequest request_;
  std::unique_ptr<claims::framework::ClaimEditCycle> cycle_;
};

// The running program's: core(), the current interaction, the shared BCPOC.
PocEntryPoints& ProgramPocEntryPoints();
// The Qt form registers how it is made.
void SetPlanOfCareFormFactory(PocFormFactory factory);

}  // namespace attachments::plan_of_care::form
