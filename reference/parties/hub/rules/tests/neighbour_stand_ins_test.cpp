// What the hub opens of the subsystems not built yet, and the HETS entry
// without its form: each says so, a request is never reported as sent, the
// caller's record keeps what it held and an answer lets the loop end.
#include <gtest/gtest.h>

#include "attachments/plan_of_care_list.h"
#include "eligibility/medicare_hets.h"
#include "platform/interaction/recording_interaction.h"

namespace {

TEST(HubNeighbourStandIns, EachSaysItIsNotAvailable) {
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope{ui};
  eligibility::TMedicareHETSRequestInfo info;
  info.SubscriberID = "1EG4TE5MK73";
  EXPECT_FALSE(eligibility::EnterMedicareHETSRequest("PCN1", info));
  EXPECT_EQ(info.SubscriberID, "1EG4TE5MK73");
  EXPECT_FALSE(info.HasPreviousRequest);
  EXPECT_TRUE(eligibility::ShowMedicareHETSResponse(info));
  ASSERT_EQ(ui.texts().size(), 2u);
  for (const std::string& text : ui.texts()) EXPECT_NE(text.find(" is not available in this version."), std::string::npos);
}

// The plan of care list is the window the program installs, given the hub's
// read-only flag and the patient's PCN.
TEST(HubNeighbourStandIns, PlanOfCareListOpensTheInstalledWindow) {
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope{ui};
  bool opened = false;
  attachments::SetPlanOfCareListWindow([&](bool readOnly, const std::string& pcn) {
    opened = readOnly && pcn == "PCN1";
  });
  attachments::ShowPlanOfCareList(true, "PCN1");
  attachments::SetPlanOfCareListWindow({});
  EXPECT_TRUE(opened);
  EXPECT_TRUE(ui.texts().empty());
}

}  // namespace
