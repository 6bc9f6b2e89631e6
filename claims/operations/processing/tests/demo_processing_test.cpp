// The demo's professional claims through a processing run with the claim
// form's real validation (headless) and the demo's rule base: what a new
// user sees in the processing dialog.
#include <gtest/gtest.h>

#include <map>

#include "claims/framework/headless_form_view.h"
#include "claims/operations/processing/process_run.h"
#include "claims/operations/processing/tests/demo_processing_fixture.h"
#include "claims/professional/claim_entry_services.h"
#include "claims/professional/form/claim_form_1500.h"
#include "claims/professional/form/form_controls.h"

namespace claims::operations::processing {
namespace {

namespace pf = claims::professional::form;

class DemoProcessing : public testing::DemoInstallation {
 protected:
  DemoProcessing() : DemoInstallation(core::kSharedBSClaim) {}
  void SetUp() override {
    DemoInstallation::SetUp();
    professional::ClaimEntry::SetClaimFormFactory([this] {
      return std::make_unique<pf::ProfessionalClaimForm>(core::core(), ui, view, panel);
    });
  }
  void TearDown() override {
    professional::ClaimEntry::FreeClaim();
    professional::ClaimEntry::SetClaimFormFactory({});
    DemoInstallation::TearDown();
  }

  claims::framework::HeadlessFormView view{pf::ClaimForm1500Controls()};
  pf::HeadlessHeaderPanel panel{view, pf::ClaimForm1500Controls()};
};

TEST_F(DemoProcessing, OneWaitingClaimComesOutCleanAndOneWithItsErrors) {
  ProcessRunEnvironment env;
  env.interaction = &ui;
  TProcessClaimsInfo info;
  ASSERT_TRUE(Process1500Claims(info, false, true, env));
  std::map<long, std::uint8_t> outcomes;
  for (const TProcessClaimRecord& claim : info.Claims) outcomes[claim.ClaimNumber] = claim.Outcome;
  ASSERT_TRUE(outcomes.count(8) && outcomes.count(7));
  EXPECT_EQ(outcomes[7], kOutcomeClean);
  EXPECT_NE(outcomes[8], kOutcomeClean);
  EXPECT_LE(outcomes[8], kOutcomeFatal) << "validated, not refused";
  for (const TProcessClaimRecord& claim : info.Claims)
    if (claim.ClaimNumber == 8) {
      EXPECT_FALSE(claim.Errors.empty());
    }
}

}  // namespace
}  // namespace claims::operations::processing
