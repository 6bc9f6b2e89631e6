// The demo's institutional claims through a processing run with the claim
// form's real validation on its window (offscreen) and the demo's rule base.
#include <gtest/gtest.h>

#include <map>

#include "claims/institutional/claim_entry_services.h"
#include "claims/institutional/form/qt/claim_entry_ub92_form.h"
#include "claims/operations/processing/process_run.h"
#include "claims/operations/processing/tests/demo_processing_fixture.h"
#include "claims/operations/processing/qt/process_progress_dialog.h"
#include "core/neighbour_services.h"
#include "dbaccess/cb_table.h"
#include "platform/qtgui/test_app.h"

namespace claims::operations::processing {
namespace {

class DemoProcessingUB92 : public testing::DemoInstallation {
 protected:
  DemoProcessingUB92() : DemoInstallation(core::kSharedBCClaim) {}
  void SetUp() override {
    platform::testing::testApp();
    DemoInstallation::SetUp();
    institutional::form::qt::InstallInstitutionalClaimForm();
    qt::InstallClaimProcessing();
  }
  std::map<long, std::string> Statuses() {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCCLAIM");
    t.Open();
    std::map<long, std::string> all;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) all[t.FieldAsInteger("CLAIM")] = t.FieldAsString("STATUS");
    t.Close();
    return all;
  }
  void TearDown() override {
    institutional::ClaimEntry::FreeClaim();
    institutional::ClaimEntry::SetClaimFormFactory({});
    DemoInstallation::TearDown();
  }
};

TEST_F(DemoProcessingUB92, TheUnattendedRunShowsNoBoxAndLeavesTheWaitingClaimsValidated) {
  // As the scheduler calls it: all lines of business, no dialog.
  ASSERT_TRUE(core::ExecuteUB92ClaimProcessing("", false, true, false, false));
  std::map<long, std::string> statuses = Statuses();
  EXPECT_EQ(statuses[1007], "CLN");
  EXPECT_EQ(statuses[1008], "ERF");
  EXPECT_EQ(statuses[1002], "ERR") << "without reprocessing the error claims stay as they were";
  EXPECT_TRUE(ui.texts().empty()) << "whatever the validation says goes to the log";
}

}  // namespace
}  // namespace claims::operations::processing
