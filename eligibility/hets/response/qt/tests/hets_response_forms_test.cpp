// The program's services: the folders of the run, both claim activity logs
// before a box, Yes/No for the questions, and a missing report program said
// so rather than taken as a report.
#include <gtest/gtest.h>

#include "core/core_state.h"
#include "core/test_support.h"
#include "eligibility/hets/response/qt/hets_response_forms.h"
#include "platform/interaction/recording_interaction.h"

namespace eligibility::hets::qt {
namespace {

class HETSResponseProgram : public core::test_support::Installation {};

TEST_F(HETSResponseProgram, ServicesOfTheRun) {
  useFolders();
  c->SessionUserID = "JSMITH";
  const HETSResponseServices s = ProgramHETSResponseServices(*c);
  EXPECT_EQ(s.InstallDir, install);
  EXPECT_EQ(s.ResponseFileName, "HETS271.DAT");
  EXPECT_EQ(s.SignedOnUserID, "JSMITH");

  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope{ui};
  ui.answerNext(platform::ModalResult::yes);
  ui.answerNext(platform::ModalResult::no);
  EXPECT_TRUE(s.Show("Resubmit?", true));
  EXPECT_FALSE(s.Show("Resubmit?", true));
  EXPECT_FALSE(s.Show("Failed.", false));
  ASSERT_EQ(ui.calls().size(), 3u);
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::confirmation);
  EXPECT_TRUE(ui.calls()[0].buttons.has(platform::Button::no));
  EXPECT_EQ(ui.calls()[2].kind, platform::MessageKind::error);

  // No response file and no report program here: the report operation says so and fails.
  EXPECT_FALSE(s.ReportMedicareHETSResponseFile(install + "private/HETS271.DAT"));
  EXPECT_GT(ui.calls().size(), 3u);

  s.Log("Logged line.");
  EXPECT_NE(core::test_support::readFile(install + "BCCLMACT.LOG").find("Logged line."), std::string::npos);
  EXPECT_NE(core::test_support::readFile(install + "BSCLMACT.LOG").find("Logged line."), std::string::npos);
}

}  // namespace
}  // namespace eligibility::hets::qt
