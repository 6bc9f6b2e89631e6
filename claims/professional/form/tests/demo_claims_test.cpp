// The professional claims of the demo data set open in the form as their
// comments say.
#include <gtest/gtest.h>

#include <filesystem>

#include "claims/professional/cobframes/cob_frames.h"
#include "claims/professional/form/tests/form_fixture.h"
#include "core/create_tables.h"
#include "edits/edit_engine.h"
#include "platform/testing/test_paths.h"
#include "shell/startup/demo_data.h"

namespace claims::professional::form {
namespace {

using namespace testing_support;

// Runs each case against the demo claims instead of the fixture's own data: SetUp builds and loads
// the tables, and open() brings one claim into a new form by its number.
class DemoClaims : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    const std::string demo = std::string(kestr::testing::kSourceDir) + "/install/demo";
    // Overwrites any bslob.ctl already in the data directory; the cached line-of-business info is
    // dropped right after, so later reads can't return entries from the replaced file.
    std::filesystem::copy_file(demo + "/data/bslob.ctl", data + "bslob.ctl",
                               std::filesystem::copy_options::overwrite_existing);
    common::ResetLobInfoCaches();
    // The tables must exist before the demo rows are loaded into them. A failed ASSERT here ends
    // SetUp, and gtest then skips the test body but still runs TearDown.
    ASSERT_TRUE(core::CreateTablesFromDictionary(data, kestr::testing::kInstallStru).ok);
    const shell::DemoDataResult r = shell::LoadDemoData(data, kestr::testing::kInstallStru, demo + "/tables");
    ASSERT_TRUE(r.ok) << r.message;
  }
  // The demo's rule base and lines of business stay with the demo: the next
  // case loads its own.
  void TearDown() override {
    FormTest::TearDown();
    edits::ResetEditEngine();
    common::ResetLobInfoCaches();
  }
  // Finds and locks the claim's header record first, then starts the form on a fresh session
  // marked as an existing claim. The checks are EXPECT because ASSERT can't be used in a function
  // returning bool; callers assert the result instead.
  bool open(long claim) {
    make();
    openHeader();
    EXPECT_TRUE(headerTable.Seek(S(claim)));
    EXPECT_TRUE(headerTable.RecordLock());
    session = framework::ClaimSession{};
    session.ExistingClaim = true;
    session.ClaimNumber = claim;
    return form->InitializeForm(session);
  }
};

TEST_F(DemoClaims, TheCleanClaimOpensWithoutEditMode) {
  ASSERT_TRUE(open(1));
  EXPECT_FALSE(panel->Editing());
  EXPECT_EQ(shown("PCN"), "DEMO0001");
  EXPECT_EQ(shown("ProcCode1"), "G0439");
  EXPECT_EQ(shown("PayerID1"), "04412");
  EXPECT_FALSE(form->context().cobActive);
  EXPECT_TRUE(view->visible("Payer1OnImage"));
}

TEST_F(DemoClaims, TheClaimWithErrorsOpensForCorrection) {
  ASSERT_TRUE(open(2));
  EXPECT_TRUE(panel->Editing());
  // The patient control number is blank on this claim, while the patient name below shows that the
  // rest was still filled.
  EXPECT_EQ(shown("PCN"), "");
  EXPECT_EQ(shown("PatLName"), "GARCIA");
  EXPECT_TRUE(view->visible("lblPaperClaim"));
}

TEST_F(DemoClaims, TheClaimWithSeveralLinesHasItsSecondPayerAndCobRows) {
  ASSERT_TRUE(open(3));
  EXPECT_TRUE(form->context().cobActive);
  // ProcCode4 filled and ProcCode5 empty pins the claim at four lines on the first page.
  for (const auto& [control, value] : std::vector<std::pair<std::string, std::string>>{
           {"ProcCode1", "G0008"}, {"ProcCode4", "A4253"}, {"Mod13", "NU"}, {"ProcCode5", ""},
           {"PayerName2", "CIGNA HEALTHCARE - PHYSICIAN CLAIMS"},
           {cobframes::CobPayerControl(1, "ExtMspCasGroup1"), "PR"},
           {cobframes::CobPayerControl(1, "ExtMspMoaAmtCode1"), "AU"},
           {cobframes::CobPayerControl(1, "ExtMspMoaRemark1"), "MA130"},
           {"LineSvdPaidAmount1", "32.00"}, {"LineSvdCasAmount1", "8.00"}, {"LineSvdAmountOwed", "8.00"}})
    EXPECT_EQ(shown(control), value) << control;
  // Line indexes count from 0, so 2 is the third line; selecting it refills the SVD and CAS rows.
  form->paging().SelectServiceLine(2);
  EXPECT_EQ(shown("LineSvdCasReason1"), "50");
}

TEST_F(DemoClaims, TheClaimWithSeveralLinesShowsItsRolesAndRecurringRows) {
  ASSERT_TRUE(open(3));
  for (const auto& [control, value] : std::vector<std::pair<std::string, std::string>>{
           {"RefPhysID", "1588667638"}, {"RefPhysIDType", "XX"}, {"RefPhysLastName", "WILLIAMS"},
           {"ClmPwkType", "OZ"}, {"ClmPwkACN", "DEMO-ACN-3001"}, {"ClmNoteType", "ADD"},
           {"PayerInsRefNo11", "DEMO-REF-0042"}, {"LineOrdProvLastName", "WILLIAMS"},
           {"LineMiscRefNo1", "RX20261115"}})
    EXPECT_EQ(shown(control), value) << control;
  form->paging().SelectServiceLine(1);
  EXPECT_EQ(shown("LineNoteNarrative"), "SECOND BOX OF LANCETS");
  EXPECT_EQ(shown("LineOrdProvLastName"), "");
}

}  // namespace
}  // namespace claims::professional::form
