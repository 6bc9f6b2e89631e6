// The hub window's rules: placement, the button table, the column texts,
// and the action guard.
#include "reference/parties/hub/rules/hub_rules.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/core_state.h"

namespace reference::parties::hub {
namespace {

// The work area is lower than the 1024 pixel screen passed in the tests, so centring on the screen
// and fitting into the work area give different numbers.
const HubRect kWork{0, 0, 1280, 1000};  // a task bar of 24 pixels below
// The position 7, 9 is unlike the centred one, so a result shows which of the two was chosen.
const HubRect kDesign{7, 9, 900, 560};

// Centred on 1280 by 1024 the design size lands at 190, 232. The cases stay just inside and just
// on the limit of 10 pixels: 600 + 689 = 1289 is accepted, 600 + 690 = 1290 is not, and 500 + 510
// = 1010 fails against the bottom of 1000.
TEST(HubPlacementTest, SavedValuesAreUsedOnlyInsideTheWidenedWorkArea) {
  const HubRect centred{(1280 - 900) / 2, (1024 - 560) / 2, 900, 560};
  struct Case {
    HubPlacementValues saved;
    HubRect rect;
    bool maximised, keepDesign;
  } cases[] = {
      {{-1, 100, 500, 400, 0}, centred, false, false},  // never saved
      {{100, 50, 800, 600, 0}, {100, 50, 800, 600}, false, false},
      {{100, 50, 800, 600, -1}, {100, 50, 800, 600}, false, false},
      {{-9, -9, 800, 600, 0}, {-9, -9, 800, 600}, false, false},  // within 10 pixels
      {{-10, 50, 800, 600, 0}, centred, false, false},            // 10 off: strict
      {{600, 50, 689, 600, 0}, {600, 50, 689, 600}, false, false},
      {{600, 50, 690, 600, 0}, centred, false, false},   // right edge + 10
      {{100, 500, 800, 510, 0}, centred, false, false},  // bottom edge + 10
      {{100, 50, 800, 600, 1}, centred, true, false},    // maximised
      {{100, 50, 800, 600, 2}, kDesign, false, true},    // unknown state
  };
  for (const Case& c : cases) {
    const HubPlacement p = ChooseHubPlacement(c.saved, kWork, 1280, 1024, kDesign);
    // The table has no case names, so the message gives the saved left, width and state to find
    // the failing one.
    EXPECT_EQ(p.Rect, c.rect) << c.saved.Left << "," << c.saved.Width << " state " << c.saved.State;
    EXPECT_EQ(p.Maximised, c.maximised);
    EXPECT_EQ(p.KeepDesign, c.keepDesign);
  }
}

// Three modes are saved before any is read back, so a mode that wrote into the fields of another
// would show up.
TEST(HubPlacementTest, EachProviderSelectionAndMaintenanceKeepsItsOwnValues) {
  core::Settings& s = core::settings();
  // The settings are shared by the whole process. The copy is put back at the end so that later
  // tests see the earlier values.
  const core::Settings before = s;
  SaveHubPlacement(HubMode::Maintenance, {1, 2, 600, 400}, false);
  SaveHubPlacement(HubMode::ProviderUB92Selection, {3, 4, 610, 410}, true);
  SaveHubPlacement(HubMode::Provider1500Selection, {5, 6, 620, 420}, false);
  SaveHubPlacement(HubMode::PatientSelection, {7, 8, 630, 430}, false);  // keeps none
  EXPECT_EQ(ReadHubPlacement(HubMode::Maintenance), (HubPlacementValues{1, 2, 600, 400, 0}));
  EXPECT_EQ(ReadHubPlacement(HubMode::ProviderUB92Selection), (HubPlacementValues{3, 4, 610, 410, 1}));
  // Reads the settings member directly, which also proves the field behind the mode; a round trip
  // alone would pass with a swapped mapping.
  EXPECT_EQ(s.Provider1500LookupDialogWidth, 620);
  // Nothing was stored by the save above, so the default of -1 comes back.
  EXPECT_EQ(ReadHubPlacement(HubMode::PatientSelection).Left, -1);
  EXPECT_EQ(ReadHubPlacement(HubMode::PayerSelection).Left, -1);
  s = before;
}

// New needs both permissions, Update and Select need only a valid row, and Delete and Copy need
// all three. The caption depends on the permissions and not on the row.
TEST(HubButtonStatesTest, RightsMaintenanceAndValidRowsDecideEachButton) {
  struct Case {
    bool allow, right, valid;
    bool newOn, updateOn;
    const char* caption;
    bool deleteOn, copyOn;
  } cases[] = {
      {true, true, true, true, true, "&View/Update", true, true},
      {true, true, false, true, false, "&View/Update", false, false},
      {true, false, true, false, true, "&View", false, false},  // no right 17, caller allows
      {false, true, true, false, true, "&View", false, false},  // caller forbids
  };
  for (const Case& c : cases) {
    HubButtonInputs in;
    in.AllowMaintenance = c.allow;
    in.UpdateRight = c.right;
    // All four lists get the same validity, so one row of the table can be checked against each of
    // them.
    in.PatientValid = in.PayerValid = in.ProviderValid = in.Provider1500Valid = c.valid;
    const HubButtonStates st = ComputeHubButtonStates(in);
    for (const HubListButtons* b : {&st.Patient, &st.Payer, &st.ProviderUB92, &st.Provider1500}) {
      EXPECT_EQ(b->NewEnabled, c.newOn);
      EXPECT_EQ(b->UpdateEnabled, c.updateOn);
      EXPECT_EQ(b->UpdateCaption, c.caption);
      EXPECT_EQ(b->DeleteEnabled, c.deleteOn);
      EXPECT_EQ(b->SelectEnabled, c.valid);
    }
    EXPECT_EQ(st.PayerCopyEnabled, c.copyOn);
  }
}

// One set of inputs is changed step by step, so each block builds on the values left by the block
// before it.
TEST(HubButtonStatesTest, PlanOfCareAndEligibilityItemsFollowSettingsModeAndPage) {
  HubButtonInputs in;
  // The defaults already give maintenance, both permissions, the patient page and the plan of
  // care, so only these three values are needed to turn every item on.
  in.PatientValid = true;
  in.ShowMedicareHETSFeature = true;
  in.EnableMedicareHETSSupport = true;
  HubButtonStates st = ComputeHubButtonStates(in);
  EXPECT_TRUE(st.PlanOfCareVisible && st.PlanOfCareEnabled);
  EXPECT_TRUE(st.HetsMenuVisible && st.HetsMenuEnabled && st.KeepPopupMenu && st.PopupItemEnabled);

  // Leaving the patient page hides the eligibility item and disables the plan of care, but the
  // popup menu must be kept for the return to that page.
  in.ActivePage = ReferencePage::Payer;
  st = ComputeHubButtonStates(in);
  EXPECT_FALSE(st.HetsMenuVisible);
  EXPECT_FALSE(st.PlanOfCareEnabled);
  EXPECT_TRUE(st.KeepPopupMenu);

  in.ActivePage = ReferencePage::Patient;
  // The feature is still shown but not supported, so the menu item stays visible and is disabled.
  in.EnableMedicareHETSSupport = false;
  st = ComputeHubButtonStates(in);
  EXPECT_TRUE(st.HetsMenuVisible);
  EXPECT_FALSE(st.HetsMenuEnabled || st.PopupItemEnabled);

  // Outside maintenance the eligibility item and the popup menu both go, although the page is the
  // patient page again.
  in.Maintenance = false;
  in.OfferPlanOfCare = false;
  st = ComputeHubButtonStates(in);
  EXPECT_FALSE(st.HetsMenuVisible || st.KeepPopupMenu || st.PlanOfCareVisible);
}

// After the accepted call, each refused one changes a single argument: the type, the right, the
// caller's permission, the row or the page.
TEST(HubButtonStatesTest, ReuniteOnlyOnAGroupRowOfTheProfessionalPage) {
  EXPECT_TRUE(ReuniteOffered(ReferencePage::Provider1500, true, true, true, "G"));
  EXPECT_FALSE(ReuniteOffered(ReferencePage::Provider1500, true, true, true, "I"));
  EXPECT_FALSE(ReuniteOffered(ReferencePage::Provider1500, true, false, true, "G"));
  EXPECT_FALSE(ReuniteOffered(ReferencePage::Provider1500, false, true, true, "G"));
  EXPECT_FALSE(ReuniteOffered(ReferencePage::Provider1500, true, true, false, "G"));
  EXPECT_FALSE(ReuniteOffered(ReferencePage::ProviderUB92, true, true, true, "G"));
}

// Dates of the wrong length or without a real day give blank and do not throw.
TEST(HubColumnTextsTest, DobAndPatientLob) {
  EXPECT_EQ(PatientDobText("19620314"), "03/14/1962");
  EXPECT_EQ(PatientDobText(""), "");
  EXPECT_EQ(PatientDobText("20230230"), "");  // no such day
  EXPECT_EQ(PatientDobText("1962031"), "");

  // The first five cases are the maintenance column with its two halves, the last three the single
  // LOB of a selection. The last one shows that a caller who is not professional gets the primary
  // even with the flag set.
  struct Case {
    bool maintenance, professional;
    const char *pri, *alt, *flag, *shown;
  } cases[] = {
      {true, false, "MCA", "MCB", "Y", "MCA/MCB"},
      {true, false, "MCA", "MCB", "N", "MCA/MCA"},
      {true, false, "", "MCB", "Y", "----/MCB"},
      {true, false, "", "MCB", "N", ""},
      {true, false, "MCA", "", "Y", "MCA/----"},
      {false, true, "MCA", "MCB", "Y", "MCB"},
      {false, true, "MCA", "MCB", "N", "MCA"},
      {false, false, "MCA", "MCB", "Y", "MCA"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PatientLobText(c.maintenance, c.professional, c.pri, c.alt, c.flag), c.shown)
        << c.pri << "/" << c.alt << " " << c.flag;
}

// The inner call is made while the outer action runs, so it must be refused and leave the count at
// 1.
TEST(ActionGuardTest, ASecondActionMeanwhileDoesNothingAndAThrowClearsTheGuard) {
  ActionGuard guard;
  int runs = 0;
  EXPECT_TRUE(guard.Run([&] {
    ++runs;
    EXPECT_FALSE(guard.Run([&] { ++runs; }));
    // Still busy after the refused call: only the end of the outer action may clear the flag.
    EXPECT_TRUE(guard.Busy());
  }));
  EXPECT_EQ(runs, 1);
  // The exception must reach the caller and still leave the guard free, which the next run
  // confirms.
  EXPECT_THROW(guard.Run([] { throw std::runtime_error("x"); }), std::runtime_error);
  EXPECT_FALSE(guard.Busy());
  EXPECT_TRUE(guard.Run([&] { ++runs; }));
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace reference::parties::hub
