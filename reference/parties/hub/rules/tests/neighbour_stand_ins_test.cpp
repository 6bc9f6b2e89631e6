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
  attachments::ShowPlanOfCareList(true, "PCN1");
  eligibility::TMedicareHETSRequestInfo info;
  info.SubscriberID = "1EG4TE5MK73";
  EXPECT_FALSE(eligibility::EnterMedicareHETSRequest("PCN1", info));
  EXPECT_EQ(info.SubscriberID, "1EG4TE5MK73");
  EXPECT_FALSE(info.HasPreviousRequest);
  EXPECT_TRUE(eligibility::ShowMedicareHETSResponse(info));
  ASSERT_EQ(ui.texts().size(), 3u);
  EXPECT_EQ(ui.texts()[0], "Home Health Plan of Care List is not available in this version.");
  for (const std::string& text : ui.texts()) EXPECT_NE(text.find(" is not available in this version."), std::string::npos);
}

}  // namespace
