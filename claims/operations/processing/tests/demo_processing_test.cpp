// The demo's professional claims through a processing run with the claim
// form's real validation (headless) and the demo's rule base: what a new
// user sees in the processing dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "claims/framework/headless_form_view.h"
#include "claims/operations/processing/process_run.h"
#include "claims/operations/processing/tests/demo_processing_fixture.h"
#include "claims/professional/claim_entry_services.h"
#include "claims/professional/form/claim_form_1500.h"
#include "claims/professional/form/form_controls.h"
#include "edits/edit_runs.h"
#include "edits/ncci_state.h"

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

// A run over a claim it only validates writes the claim's header once, its
// status and the totals its load worked out again together, and so needs no
// backup copy of it (a copy's header stays behind as a deleted row at the
// negated number). Claim 3's run writes its COB rows too: that claim is
// copied first.
TEST_F(DemoProcessing, ARunThatOnlyValidatesAClaimWritesItsHeaderOnceAndCopiesNothing) {
  const DATA4 header = core::SharedTable(core::kSharedBSClaim)->DataHandle();
  const auto claimRow = [&](long claim) {
    d4tagSelect(header, 0);
    for (int rc = d4top(header); rc == 0; rc = d4skip(header, 1))
      if (std::atol(f4str(d4field(header, "CLAIM"))) == claim) return true;
    return false;
  };
  // Claim 7's stored total units no longer match its lines.
  ASSERT_TRUE(claimRow(7));
  ASSERT_EQ(d4lock(header, d4recNo(header)), 0);
  ASSERT_EQ(f4assignDouble(d4field(header, "C_TOTUNITS"), 99), 0);
  ASSERT_EQ(d4flush(header), 0);
  d4unlock(header);

  ProcessRunEnvironment env;
  env.interaction = &ui;
  TProcessClaimsInfo info;
  ASSERT_TRUE(Process1500Claims(info, false, true, env));
  ASSERT_TRUE(claimRow(7));
  EXPECT_EQ(std::string(f4str(d4field(header, "STATUS"))).substr(0, 3), "CLN");
  EXPECT_NE(f4double(d4field(header, "C_TOTUNITS")), 99);
  ASSERT_TRUE(claimRow(8));
  EXPECT_EQ(std::string(f4str(d4field(header, "STATUS"))).substr(0, 3), "ERF");
  EXPECT_FALSE(claimRow(-7));
  EXPECT_FALSE(claimRow(-8));
  EXPECT_TRUE(claimRow(-3));
}

// A run looks for the NCCI pairs' archive once, not at every claim: one put
// in place after a run that found none is found by the next run.
TEST_F(DemoProcessing, AnNcciArchiveMissingFromOneRunIsFoundByTheNext) {
  core::settings().Enable1500NcciEdits = true;
  edits::ResetNcciLoaderState();  // the fixture's open may have started one
  const std::string archive = data + "EXTREDIT.DAT", aside = data + "EXTREDIT.OFF";
  std::filesystem::rename(archive, aside);
  ProcessRunEnvironment env;
  env.interaction = &ui;
  TProcessClaimsInfo first;
  ASSERT_TRUE(Process1500Claims(first, false, true, env));
  ASSERT_FALSE(first.Claims.empty());
  EXPECT_FALSE(edits::ncciLoader().NcciLoadStarted);

  std::filesystem::rename(aside, archive);
  // The run's claims wait again.
  const DATA4 header = core::SharedTable(core::kSharedBSClaim)->DataHandle();
  d4tagSelect(header, 0);
  for (int rc = d4top(header); rc == 0; rc = d4skip(header, 1)) {
    ASSERT_EQ(d4lock(header, d4recNo(header)), 0);
    f4assign(d4field(header, "STATUS"), "UNP");
    ASSERT_EQ(d4flush(header), 0);
    d4unlock(header);
  }
  TProcessClaimsInfo second;
  ASSERT_TRUE(Process1500Claims(second, false, true, env));
  ASSERT_FALSE(second.Claims.empty());
  EXPECT_TRUE(edits::ncciLoader().NcciLoadStarted);
  EXPECT_TRUE(edits::NcciWait(false, 10000));
  edits::ResetNcciLoaderState();
}

}  // namespace
}  // namespace claims::operations::processing
