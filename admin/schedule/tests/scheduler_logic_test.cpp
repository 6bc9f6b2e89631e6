/*
 * Exercises the logic behind the scheduler dialog without any window. Each test arranges the live
 * schedule, settings and rights, and then calls make(), because the logic fills its views from
 * them when it is built. Edits go into the views or through the Click methods,
 * RefreshControlStates works out what is enabled and shown, and Apply writes the result to the
 * live schedule. Arming is the exception: it reaches the live schedule without Apply.
 */
#include "admin/schedule/scheduler_logic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/session_rights.h"
#include "core/settings.h"
#include "platform/delphi/date_time.h"

namespace admin {
namespace {

using platform::delphi::EncodeTime;

// Gives the item captions in list order, so a comparison checks the sorting too; with checkedOnly
// it leaves out the unchecked ones.
std::vector<std::string> texts(const std::vector<SchedulerCheckItem>& items, bool checkedOnly = false) {
  std::vector<std::string> t;
  for (const auto& i : items) {
    if (!checkedOnly || i.Checked) t.push_back(i.Text);
  }
  return t;
}

class SchedulerLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder, and
    // the removal clears what an aborted run with the same id left behind.
    root = std::filesystem::temp_directory_path() / ("scheduler_logic_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    // The institutional folder spelled in lower case: found all the same.
    write("impub92/ub92.map", "UB92PRT.TXT demo print image\r\nFIELD PCN 1 10\r\n");
    // The empty first line names no print file, so this map must stay out of the list.
    write("impub92/OTHER.MAP", "\r\nno word on the first line\r\n");
    write("impub92/B.MAP", "bprint.txt\r\n");
    // A .DAT file in a folder whose import method lists maps; it must not be offered.
    write("impub92/SKIP.DAT", "");
    write("IMP1500/C.DAT", "");
    write("IMP1500/B.DAT", "");
    write("IMP1500/X.MAP", "XPRINT\r\n");
    // The tests rely on these values: 0 offers map files, 2 offers EMC files, and 1 offers no
    // list.
    settings.ClaimImportUB92Method = 0;
    settings.ClaimImport1500Method = 2;
    settings.DataCommTab1Caption = "&Claims";
    slot(1, 'A', "&Send Claims", "send", 1);
    slot(2, 'H', "Professional Only", "send", 2);
    slot(3, 'U', "Institutional Only", "send", 1);
    // Slots 4 to 6 must each be left out for a different reason: a command that is not accepted, a
    // usage that fits neither claim type, and an empty caption.
    slot(4, 'A', "Gone Program", "missing", 1);
    slot(5, 'N', "Not Used", "send", 1);
    slot(6, 'A', "", "send", 1);
    lobs[0] = {{"MCR", "", "Medicare", "", 23}, {"COM", "", "Commercial", "", 23}, {"BC", "", "Blue Cross", "", 23}};
    lobs[1] = {{"MCR", "", "Medicare", "", 23}, {"GRP", "", "Group", "", 23}};
    rights = {core::kRightImportInstitutionalClaims,  core::kRightProcessInstitutionalClaims,
              core::kRightImportProfessionalClaims,   core::kRightProcessProfessionalClaims,
              core::kRightAccessDataCommunications};
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  void write(const std::string& name, const std::string& text) {
    // The name may hold a folder, which is created first; binary mode keeps the \r\n line ends as
    // given.
    const auto path = root / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  void slot(int number, char usage, const char* caption, const char* path, int tab) {
    // Slot numbers count from 1 as in TransmitFunctionIndex, while the array counts from 0.
    auto& s = settings.DataCommSlots[static_cast<std::size_t>(number - 1)];
    s.Usage = usage;
    s.Caption = caption;
    s.Path = path;
    s.TabIndex = tab;
  }
  SchedulerLogic make() {
    SchedulerSources s;
    s.settings = &settings;
    s.serverDir = root.string() + "/";
    s.lobs = lobs;
    s.commandAccepted = [](const std::string& command) { return command == "send"; };
    // Looks into the fixture's set at the time of the call, so the logic must not outlive the
    // fixture.
    s.hasRight = [this](int right) { return rights.count(right) > 0; };
    return SchedulerLogic(live, std::move(s));
  }

  std::filesystem::path root;
  core::Settings settings;
  std::array<common::TSystemLOBInfoList, 2> lobs;
  std::set<int> rights;
  ScheduleState live;
};

TEST_F(SchedulerLogicTest, MapFilesAreOfferedWithTheirPrintFileAndAMapWithoutOneIsNot) {
  // GONE.MAP has no file, so it is not offered, and the later Apply drops it from the stored list.
  live.claimType(true).ScheduledMapFiles = "|UB92.MAP|GONE.MAP|";
  SchedulerLogic logic = make();
  const auto& v = logic.view(true);
  EXPECT_EQ(texts(v.ImportFiles), (std::vector<std::string>{"B.MAP (BPRINT.TXT)", "UB92.MAP (UB92PRT.TXT)"}));
  EXPECT_EQ(texts(v.ImportFiles, true), std::vector<std::string>{"UB92.MAP (UB92PRT.TXT)"});
  EXPECT_TRUE(logic.states(true).ImportListVisible);
  EXPECT_EQ(logic.states(true).ImportListLabel, kMapListLabel);

  // A click flips one item; the result is the checked names.
  logic.view(true).ImportRadio = kRadioDaily;
  EXPECT_FALSE(logic.ClickImportFile(true, 0));
  logic.Apply(46000, EncodeTime(12, 0, 0, 0));
  // The names are stored in list order, not in the order of the clicks: B.MAP was checked last but
  // comes first.
  EXPECT_EQ(live.claimType(true).ScheduledMapFiles, "|B.MAP|UB92.MAP|");
  EXPECT_EQ(live.claimType(true).ScheduledEmcFiles, "");
}

TEST_F(SchedulerLogicTest, AStoredEmcFileThatIsGoneIsStillOfferedChecked) {
  live.claimType(false).ScheduledEmcFiles = "|GONE.DAT|C.DAT|";
  live.claimType(false).ScheduledMapFiles = "|X.MAP|";
  SchedulerLogic logic = make();
  const auto& v = logic.view(false);
  EXPECT_EQ(texts(v.ImportFiles), (std::vector<std::string>{"B.DAT", "C.DAT", "GONE.DAT"}));
  EXPECT_EQ(texts(v.ImportFiles, true), (std::vector<std::string>{"C.DAT", "GONE.DAT"}));
  EXPECT_EQ(logic.states(false).ImportListLabel, kEmcListLabel);
  // Row 0 checks B.DAT and row 2 unchecks GONE.DAT, which leaves B.DAT and C.DAT.
  logic.ClickImportFile(false, 0);
  logic.ClickImportFile(false, 2);
  logic.Apply(46000, 0.5);
  EXPECT_EQ(live.claimType(false).ScheduledEmcFiles, "|B.DAT|C.DAT|");
  EXPECT_EQ(live.claimType(false).ScheduledMapFiles, "");  // the other method's list is emptied
}

TEST_F(SchedulerLogicTest, WithTheIntermediateFileMethodTheListIsHiddenAndBothStoredListsAreEmptied) {
  settings.ClaimImportUB92Method = 1;
  // The values are the map files, the EMC files, the lines of business and the transmit function,
  // in that order.
  live.claimType(true) = {"|UB92.MAP|", "|A.DAT|", "|MCR|", 0};
  SchedulerLogic logic = make();
  EXPECT_TRUE(logic.view(true).ImportFiles.empty());
  logic.view(true).ImportRadio = kRadioDaily;
  // Import is set to daily first, so the hidden and disabled list follows from the import method
  // and not from a switched-off import.
  logic.RefreshControlStates();
  EXPECT_FALSE(logic.states(true).ImportListVisible);
  EXPECT_FALSE(logic.states(true).ImportListEnabled);
  logic.Apply(46000, 0.5);
  EXPECT_EQ(live.claimType(true).ScheduledMapFiles, "");
  EXPECT_EQ(live.claimType(true).ScheduledEmcFiles, "");
  EXPECT_EQ(live.claimType(true).ScheduledLOBs, "|MCR|");
}

TEST_F(SchedulerLogicTest, LinesOfBusinessToggleAroundProcessAllAndNoneCheckedMeansAll) {
  live.claimType(true).ScheduledLOBs = "|COM|";
  SchedulerLogic logic = make();
  // A reference into the view, so the later checks see the effect of each click. Row 0 is the
  // "all" item and the lines of business start at row 1.
  const auto& l = logic.view(true).Lobs;
  // Codes are padded to three characters, which is why BC is followed by two spaces.
  ASSERT_EQ(texts(l), (std::vector<std::string>{kAllLobsItem, "MCR - Medicare", "COM - Commercial", "BC  - Blue Cross"}));
  EXPECT_EQ(texts(l, true), std::vector<std::string>{"COM - Commercial"});
  EXPECT_EQ(logic.LobPicture(true, 2), CheckPicture::On);
  EXPECT_FALSE(logic.LobTextGray(true, 2));

  // Unchecking the last one leaves none: all lines of business.
  EXPECT_TRUE(logic.ClickLob(true, 2));
  EXPECT_TRUE(texts(l, true).empty());
  EXPECT_EQ(logic.Results(true).Lobs, "");

  // "all" checks everything, greys the rest; unchecked again it goes alone.
  EXPECT_TRUE(logic.ClickLob(true, 0));
  EXPECT_EQ(texts(l, true).size(), 4u);
  EXPECT_EQ(logic.LobPicture(true, 1), CheckPicture::OnGray);
  EXPECT_TRUE(logic.LobTextGray(true, 3));
  EXPECT_EQ(logic.LobPicture(true, 0), CheckPicture::On);
  // With "all" checked the result is empty, the same as with nothing checked, although the four
  // rows are checked.
  EXPECT_EQ(logic.Results(true).Lobs, "");
  EXPECT_TRUE(logic.ClickLob(true, 0));
  EXPECT_EQ(texts(l, true).size(), 3u);
  // Once "all" is off, the lines are stored by name even though each of them is checked.
  EXPECT_EQ(logic.Results(true).Lobs, "|MCR|COM|BC|");

  // A checked one unchecks "all" too; an unchecked one checks only itself.
  logic.ClickLob(true, 0);
  EXPECT_TRUE(logic.ClickLob(true, 1));
  EXPECT_EQ(texts(l, true), (std::vector<std::string>{"COM - Commercial", "BC  - Blue Cross"}));
  // Checking MCR again does not bring "all" back, so the result names the three lines and is not
  // empty.
  EXPECT_FALSE(logic.ClickLob(true, 1));
  EXPECT_EQ(logic.Results(true).Lobs, "|MCR|COM|BC|");

  // Stored empty: "all" and every line checked.
  SchedulerLogic fresh = make();
  // The professional list has two lines of business, and "all" makes three.
  EXPECT_EQ(texts(fresh.view(false).Lobs, true).size(), 3u);
}

TEST_F(SchedulerLogicTest, LaunchSlotsAreOfferedByCaptionUsageAndProgramAndAGoneSlotIsNotSelected) {
  // The stored value is a slot number from 1, while SelectedFunction is a row of the offered list
  // from 0. Slot 3 is the second institutional row, so row 1 is expected, and -1 means no
  // selection.
  live.claimType(true).TransmitFunctionIndex = 3;
  live.claimType(false).TransmitFunctionIndex = 4;  // its program is gone
  live.Activities[kInstTransmit].Mode = 2;
  live.Activities[kProfTransmit].Mode = 2;
  SchedulerLogic logic = make();
  const auto items = [](const SchedulerClaimTypeView& v) {
    std::vector<std::string> t;
    for (const auto& f : v.Functions) t.push_back(f.Text + " #" + std::to_string(f.Slot));
    return t;
  };
  // Usage A fits both claim types, U institutional and H professional. The tab caption goes in
  // front without its ampersand; slot 2 lies on a tab that has no caption here and shows its own
  // text alone.
  EXPECT_EQ(items(logic.view(true)),
            (std::vector<std::string>{"Claims - Send Claims #1", "Claims - Institutional Only #3"}));
  EXPECT_EQ(items(logic.view(false)), (std::vector<std::string>{"Claims - Send Claims #1", "Professional Only #2"}));
  EXPECT_EQ(logic.view(true).SelectedFunction, 1);
  EXPECT_EQ(logic.view(false).SelectedFunction, -1);

  logic.RefreshControlStates();
  EXPECT_TRUE(logic.states(true).TransmitNoticeVisible);
  EXPECT_FALSE(logic.states(false).TransmitNoticeVisible);  // daily, but nothing to start
  // Professional transmission is daily but has no function selected, so its activity is reported;
  // -1 means that nothing is missing.
  EXPECT_EQ(logic.FirstMissingTransmitFunction(), kProfTransmit);
  logic.view(false).SelectedFunction = 0;
  EXPECT_EQ(logic.FirstMissingTransmitFunction(), -1);
  logic.view(true).SelectedFunction = -1;
  EXPECT_EQ(logic.FirstMissingTransmitFunction(), kInstTransmit);  // institutional is checked first

  // Switched off, the list loses its selection and the index becomes 0.
  logic.view(true).TransmitRadio = kRadioNone;
  logic.view(true).SelectedFunction = 0;
  // The refresh clears the row that was just selected, because the radio says none.
  logic.RefreshControlStates();
  EXPECT_EQ(logic.view(true).SelectedFunction, -1);
  EXPECT_FALSE(logic.states(true).FunctionListEnabled);
  logic.view(true).SelectedFunction = 0;  // a selection without transmission is not kept
  logic.Apply(46000, 0.5);
  EXPECT_EQ(live.claimType(true).TransmitFunctionIndex, 0);
  // Professional transmission is still daily with row 0 selected, which is slot 1.
  EXPECT_EQ(live.claimType(false).TransmitFunctionIndex, 1);
}

TEST_F(SchedulerLogicTest, InitiateArmsTheLiveScheduleAndAnotherRadioDisarmsItAtOnce) {
  live.Activities[kInstImport].Mode = 1;
  live.Activities[kProfProcess].Mode = 1;
  {
    SchedulerLogic logic = make();
    logic.RefreshControlStates();
    EXPECT_TRUE(logic.states(true).InitiateImportEnabled);
    EXPECT_FALSE(logic.states(true).ImportNoticeVisible);
    // Initiate writes to the live schedule and brings the notices up to date itself; no refresh
    // follows before they are checked.
    logic.Initiate(kInstImport);
    logic.Initiate(kProfProcess);
    EXPECT_TRUE(live.Activities[kInstImport].Armed);
    EXPECT_TRUE(logic.states(true).ImportNoticeVisible);
    EXPECT_TRUE(logic.states(false).ProcessNoticeVisible);
  }  // cancelled: nothing applied
  EXPECT_TRUE(live.Activities[kInstImport].Armed);
  EXPECT_TRUE(live.Activities[kProfProcess].Armed);

  SchedulerLogic logic = make();
  logic.view(false).ProcessRadio = kRadioDaily;
  // Setting the radio is a mere assignment; this refresh is what disarms the live activity.
  logic.RefreshControlStates();
  EXPECT_FALSE(live.Activities[kProfProcess].Armed);  // at once, before any OK
  EXPECT_TRUE(live.Activities[kInstImport].Armed);
}

TEST_F(SchedulerLogicTest, ApplyingAtOrAfterAStartTimeMeansNotBeforeTomorrow) {
  live.Activities[kInstImport].Mode = 1;
  live.Activities[kInstImport].Armed = true;
  live.Activities[kProfImport].Armed = true;  // not one-time: cleared
  SchedulerLogic logic = make();
  auto& v = logic.view(true);
  v.ImportTime = EncodeTime(14, 0, 0, 0);
  v.ProcessRadio = kRadioDaily;
  v.ProcessTime = EncodeTime(14, 0, 1, 0);
  v.IncludeErrors = true;
  logic.view(false).TransmitRadio = kRadioOneTime;
  logic.view(false).SelectedFunction = 1;
  // Now is 14:00:00. The import start is equal to it and counts as passed, giving 46000; the
  // processing start is one second later and gives 45999, so it can still run today.
  logic.Apply(46000, EncodeTime(14, 0, 0, 0));
  const auto& a = live.Activities;
  EXPECT_EQ(a[kInstImport].Mode, 1);
  EXPECT_TRUE(a[kInstImport].Armed);
  EXPECT_EQ(a[kInstImport].LastRunDate, 46000);  // at the start time: already today's
  EXPECT_EQ(a[kInstProcess].Mode, 2);
  // For processing, Option holds the include-errors choice; for import it holds
  // import-and-process.
  EXPECT_TRUE(a[kInstProcess].Option);
  EXPECT_EQ(a[kInstProcess].LastRunDate, 45999);
  EXPECT_FALSE(a[kProfImport].Armed);
  EXPECT_EQ(a[kProfTransmit].Mode, 1);
  // Row 1 of the professional list is slot 2.
  EXPECT_EQ(live.claimType(false).TransmitFunctionIndex, 2);
}

TEST_F(SchedulerLogicTest, ImportAndProcessControlsTheProcessingRadios) {
  live.Activities[kInstProcess].Mode = 2;
  live.Activities[kInstImport].Mode = 2;
  live.Activities[kInstImport].Option = true;
  SchedulerLogic logic = make();
  logic.RefreshControlStates();
  // A reference, so the checks after the second refresh see the new states without another call.
  const auto& st = logic.states(true);
  EXPECT_TRUE(st.ProcessControlledByImport);
  EXPECT_EQ(st.FirstProcessRadioCaption, kProcessControlledCaption);
  // The stored daily mode gives way to none, since the import now starts the processing.
  EXPECT_EQ(logic.view(true).ProcessRadio, kRadioNone);
  EXPECT_FALSE(st.ProcessOneTimeEnabled);
  EXPECT_FALSE(st.ProcessDailyEnabled);
  EXPECT_FALSE(st.ProcessTimeEnabled);
  // Processing still takes place after the import, so its error option and its lines of business
  // stay open to change.
  EXPECT_TRUE(st.IncludeErrorsEnabled);
  EXPECT_TRUE(st.LobListEnabled);

  logic.view(true).ImportAndProcess = false;
  logic.RefreshControlStates();
  EXPECT_EQ(st.FirstProcessRadioCaption, kNoProcessCaption);
  EXPECT_TRUE(st.ProcessDailyEnabled);
  EXPECT_FALSE(st.LobListEnabled);  // none, and not controlled
}

TEST_F(SchedulerLogicTest, PagesAndImportAndProcessFollowTheRights) {
  struct Case {
    std::set<int> rights;
    std::array<bool, kScheduledActivityCount> pages;
    bool instImportAndProcess, profImportAndProcess;
  } cases[] = {
      {{4, 12, 19}, {true, false, true, true, false, true}, false, false},
      {{4, 5, 12}, {true, true, false, true, false, false}, true, false},
      {{5, 13}, {false, true, false, false, true, false}, true, true},  // no import right: nothing forced
  };
  // In the first row the missing process rights switch the stored import-and-process off on both
  // sides. The second row has both institutional rights and keeps it there, but loses it on the
  // professional side.
  for (const auto& k : cases) {
    // Rights and live activities are set before make(), and each case gets a logic of its own, so
    // nothing carries over from the case before.
    rights = k.rights;
    live.Activities[kInstImport] = {2, kDefaultScheduleStartTime, true, false, 0};
    live.Activities[kProfImport] = {2, kDefaultScheduleStartTime, true, false, 0};
    SchedulerLogic logic = make();
    for (int i = 0; i < kScheduledActivityCount; ++i) EXPECT_EQ(logic.PageVisible(i), k.pages[static_cast<std::size_t>(i)]);
    logic.RefreshControlStates();
    EXPECT_EQ(logic.view(true).ImportAndProcess, k.instImportAndProcess);
    EXPECT_EQ(logic.states(true).ImportAndProcessEnabled, k.instImportAndProcess);
    EXPECT_EQ(logic.view(false).ImportAndProcess, k.profImportAndProcess);
  }
}

}  // namespace
}  // namespace admin
