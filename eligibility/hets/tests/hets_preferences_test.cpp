// The preferred HETS providers dialog's list and its NPI dialog's checks.
#include "eligibility/hets/hets_preferences.h"

#include <gtest/gtest.h>

#include "platform/interaction/recording_interaction.h"

namespace eligibility::hets {
namespace {

using platform::ModalResult;

// Nothing is selected at first, so every button is off. Selecting index 1, the last of two, allows
// moving up and removing but not moving down.
TEST(HetsPreferredProviderList, ButtonsMovesAddAndRemove) {
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope{ui};
  PreferredHETSProviderList list("1234567893,1P,N|1245319599,80,Y|");
  EXPECT_FALSE(list.CanMoveUp() || list.CanMoveDown() || list.CanRemove());
  list.Select(1);
  EXPECT_TRUE(list.CanMoveUp() && list.CanRemove());
  EXPECT_FALSE(list.CanMoveDown());
  // The selection follows the moved entry, from index 1 to 0, so repeated moves act on the same
  // provider.
  list.MoveUp();
  EXPECT_EQ(list.Selected(), 0);
  EXPECT_EQ(list.Text(), "1245319599,80,Y|1234567893,1P,N|");
  EXPECT_TRUE(list.CanMoveDown());

  // A duplicate NPI (any case) is ignored with its text.
  EXPECT_FALSE(list.Add("1234567893", "FA", false));
  EXPECT_EQ(ui.texts().back(), "This Provider NPI will be ignored since it is already present in the list.");
  // A new entry goes to the end and becomes the selected one.
  EXPECT_TRUE(list.Add("1679576722", ProviderTypeCode(false, true), true));
  EXPECT_EQ(list.Selected(), 2);
  EXPECT_EQ(list.Text(), "1245319599,80,Y|1234567893,1P,N|1679576722,FA,Y|");

  // The answer has to be queued before the call, because Remove asks for confirmation before it
  // returns.
  ui.answerNext(ModalResult::cancel);
  EXPECT_FALSE(list.Remove());
  EXPECT_EQ(ui.texts().back(), "Ready to remove the selected provider entry?");
  EXPECT_EQ(list.Items().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The remaining entries shift down after each removal, so index 0 is valid until the list is
    // empty.
    list.Select(0);
    ui.answerNext(ModalResult::ok);
    EXPECT_TRUE(list.Remove());
  }
  EXPECT_EQ(list.Text(), "");  // removing the last entry stores ""
}

TEST(HetsProviderEntry, InvalidNpiAndUnconfirmedPsychiatricRequestStayOpen) {
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope{ui};
  // This number and the accepted one below differ just in the last digit, which is the NPI's check
  // digit, so ten digits alone are not enough.
  EXPECT_EQ(CheckProviderEntry("1234567890", false), ProviderEntryRefusal::NPI);
  EXPECT_EQ(ui.texts().back(), "You must enter a valid 10-digit National Provider Identifier (NPI).");
  EXPECT_EQ(CheckProviderEntry("1234567893", false), ProviderEntryRefusal::None);
  // The question belongs to the psychiatric flag: No refuses the entry, Yes lets the same values
  // through.
  ui.answerNext(ModalResult::no);
  EXPECT_EQ(CheckProviderEntry("1234567893", true), ProviderEntryRefusal::Psychiatric);
  EXPECT_NE(ui.texts().back().find("Do you wish to contine?"), std::string::npos);
  ui.answerNext(ModalResult::yes);
  EXPECT_EQ(CheckProviderEntry("1234567893", true), ProviderEntryRefusal::None);
  EXPECT_EQ(ProviderTypeCode(true, false), "80");
  EXPECT_EQ(ProviderTypeCode(false, false), "1P");
}

}  // namespace
}  // namespace eligibility::hets
