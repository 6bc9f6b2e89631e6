// The demo's professional claims through a processing run with the claim
// form's real validation (headless) and the demo's rule base: what a new
// user sees in the processing dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "claims/framework/headless_form_view.h"
#include "claims/operations/processing/process_run.h"
#include "claims/professional/claim_entry_services.h"
#include "claims/professional/form/claim_form_1500.h"
#include "claims/professional/form/form_controls.h"
#include "common/lob_lists.h"
#include "core/sharedtables/main_database_fixture.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "platform/testing/test_paths.h"
#include "shell/startup/create_tables.h"
#include "shell/startup/demo_data.h"

namespace claims::operations::processing {
namespace {

namespace pf = claims::professional::form;

class DemoProcessing : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    const std::string demo = std::string(kestr::testing::kSourceDir) + "/install/demo";
    std::filesystem::copy_file(demo + "/data/bslob.ctl", data + "bslob.ctl",
                               std::filesystem::copy_options::overwrite_existing);
    common::ResetLobInfoCaches();
    ASSERT_TRUE(shell::CreateTablesFromDictionary(data, kestr::testing::kInstallStru).ok);
    const shell::DemoDataResult loaded = shell::LoadDemoData(data, kestr::testing::kInstallStru, demo + "/tables");
    ASSERT_TRUE(loaded.ok) << loaded.message;
    const std::string rules = std::string(kestr::testing::kBinFolder) + "kestr_demo_rules " + data + " " +
                              kestr::testing::kInstallStru + " " + demo + "/edit_rules.txt > /dev/null";
    ASSERT_EQ(std::system(rules.c_str()), 0);
    core::core().folders = c->folders;
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBSClaim));
    core::core().CodeBaseSession = core::SharedTable(core::kSharedBSClaim)->EngineHandle();
    edits::ResetEditEngine();
    edits::OpenEditEngine("");
    professional::SetClaimFormFactory([this] {
      return std::make_unique<pf::ProfessionalClaimForm>(core::core(), ui, view, panel);
    });
  }
  void TearDown() override {
    professional::FreeClaim();
    professional::SetClaimFormFactory({});
    edits::CloseEditEngine();
    core::core().CodeBaseSession = 0;
    core::core().folders = {};
    MainDatabase::TearDown();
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
  ASSERT_TRUE(outcomes.count(4) && outcomes.count(5));
  EXPECT_EQ(outcomes[5], kOutcomeClean);
  EXPECT_NE(outcomes[4], kOutcomeClean);
  EXPECT_LE(outcomes[4], kOutcomeFatal) << "validated, not refused";
  for (const TProcessClaimRecord& claim : info.Claims)
    if (claim.ClaimNumber == 4) {
      EXPECT_FALSE(claim.Errors.empty());
    }
}

}  // namespace
}  // namespace claims::operations::processing
