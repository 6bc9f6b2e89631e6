// The demo's institutional claims through a processing run with the claim
// form's real validation on its window (offscreen) and the demo's rule base.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "claims/institutional/claim_entry_services.h"
#include "claims/institutional/form/qt/claim_entry_ub92_form.h"
#include "claims/operations/processing/process_run.h"
#include "claims/operations/processing/qt/process_progress_dialog.h"
#include "core/neighbour_services.h"
#include "dbaccess/cb_table.h"
#include "common/lob_lists.h"
#include "core/sharedtables/main_database_fixture.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "shell/startup/create_tables.h"
#include "shell/startup/demo_data.h"

namespace claims::operations::processing {
namespace {

class DemoProcessingUB92 : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    const std::string demo = std::string(kestr::testing::kSourceDir) + "/install/demo";
    std::filesystem::copy_file(demo + "/data/bclob.ctl", data + "bclob.ctl",
                               std::filesystem::copy_options::overwrite_existing);
    common::ResetLobInfoCaches();
    ASSERT_TRUE(shell::CreateTablesFromDictionary(data, kestr::testing::kInstallStru).ok);
    const shell::DemoDataResult loaded = shell::LoadDemoData(data, kestr::testing::kInstallStru, demo + "/tables");
    ASSERT_TRUE(loaded.ok) << loaded.message;
    const std::string rules = std::string(kestr::testing::kBinFolder) + "kestr_demo_rules " + data + " " +
                              kestr::testing::kInstallStru + " " + demo + "/edit_rules.txt > /dev/null";
    ASSERT_EQ(std::system(rules.c_str()), 0);
    core::core().folders = c->folders;
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBCClaim));
    core::core().CodeBaseSession = core::SharedTable(core::kSharedBCClaim)->EngineHandle();
    edits::ResetEditEngine();
    edits::OpenEditEngine("");
    institutional::form::qt::InstallInstitutionalClaimForm();
    qt::InstallClaimProcessing();
  }
  bool ExecuteUB92ClaimProcessingForTest() { return core::ExecuteUB92ClaimProcessing("", false, true, false, false); }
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
    institutional::FreeClaim();
    institutional::SetClaimFormFactory({});
    edits::CloseEditEngine();
    core::core().CodeBaseSession = 0;
    core::core().folders = {};
    MainDatabase::TearDown();
  }
};

TEST_F(DemoProcessingUB92, TheUnattendedRunShowsNoBoxAndLeavesTheWaitingClaimsValidated) {
  ASSERT_TRUE(ExecuteUB92ClaimProcessingForTest());
  std::map<long, std::string> statuses = Statuses();
  EXPECT_EQ(statuses[1005], "CLN");
  EXPECT_EQ(statuses[1004], "ERF");
  EXPECT_EQ(statuses[1002], "ERR") << "without reprocessing the error claims stay as they were";
  EXPECT_TRUE(ui.texts().empty()) << "whatever the validation says goes to the log";
}

}  // namespace
}  // namespace claims::operations::processing
