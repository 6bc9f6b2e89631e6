/*
 * Checks the claim menu logic without a window: commands go to the controller by button, item name
 * or key, and a fake host records the calls it gets as text. The parameterized tests run once for
 * each claim type, with the flag choosing that type's own settings. Usually a test sets settings
 * and host answers, and its first menu() call then builds the controller and clears the calls made
 * by creation, so that what is compared comes from the command. What creation decides changes only
 * with a new controller, hence the resets in several loops. Two plain tests at the end build their
 * own controllers for attachments and rosters.
 */
#include "menus/claim_menu_controller.h"
#include "menus/tests/fake_menu_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/prepare_records.h"
#include "core/core_state.h"
#include "core/session_rights.h"
#include "core/settings_catalogue.h"
#include "core/settings_io.h"
#include "core/sharedtables/shared_tables.h"
#include "eligibility/medicare_hets.h"
#include "platform/interaction/recording_interaction.h"
#include "prepare/run/process_table.h"

namespace claims::operations::menus {
namespace {

using platform::ModalResult;
using testing::defaultSettings;
using testing::FakeHost;

// Also called with the flag reversed, to reach the other claim type's rights.
const ClaimMenuKind& kindOf(bool institutional) {
  return institutional ? InstitutionalClaimMenu() : ProfessionalClaimMenu();
}

// The program state here is a member and not the global one, and each test gets a fresh fixture,
// so there is nothing to restore afterwards.
class ClaimMenu : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    program.settings = defaultSettings();
    // InstallDir ends in a slash and ProgramDir does not: expected paths such as
    // /opt/kestr/RPTVIEWR.EXE start with the first, while the second is expected whole as a
    // working folder.
    program.folders.InstallDir = "/opt/kestr/";
    program.folders.ProgramDir = "/opt/kestr/bin";
    program.SessionRights.fill(true);
  }
  bool institutional() const { return GetParam(); }
  const ClaimMenuKind& kind() const { return kindOf(institutional()); }
  // Builds the controller on first use, so a test can still change settings before creation. Only
  // the calls made by creation are cleared here; later ones pile up until the test clears them.
  ClaimMenuController& menu() {
    if (!controller) {
      controller = std::make_unique<ClaimMenuController>(kind(), program, ui, host);
      controller->FormCreate();
      host.calls.clear();
    }
    return *controller;
  }
  // Looks for the text anywhere within a message, so a caller may pass just a part of it.
  bool said(const std::string& text) const {
    const auto texts = ui.texts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(text) != t.npos; });
  }
  core::Core program;
  platform::RecordingInteraction ui;
  FakeHost host;
  // Declared last and so destroyed first: its destructor still closes tables through the host.
  std::unique_ptr<ClaimMenuController> controller;
};

// The function turns the flag into the test's suffix, so a failure names the menu instead of 0 or
// 1.
INSTANTIATE_TEST_SUITE_P(BothMenus, ClaimMenu, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Institutional" : "Professional"; });

// Returns a reference, because the test writes the caption into the setting through it.
std::string& captionSetting(core::Settings& s, bool institutional) {
  return institutional ? s.ImportCaption : s._1500ImportCaption;
}

TEST_P(ClaimMenu, TheButtonCaptionsGiveTheirAcceleratorsAndHints) {
  struct Case {
    const char* setting;
    const char* label;
    char accelerator;
    const char* hint;
  };
  // A letter counts only when it follows an ampersand: "&Get Claims" gives G, and "get c&laims"
  // gives L, in upper case. An ampersand with nothing behind it gives 0 and stays in the label.
  // With no text after the bar, or no bar, the hint falls back to the standard one.
  const Case cases[] = {
      {"&Get Claims|Pull them in", "&Get Claims", 'G', "Pull them in"},
      {"get c&laims|", "get c&laims", 'L', "Import claims from another program"},
      {"Get Claims", "Get Claims", 0, "Import claims from another program"},
      {"Get Claims&", "Get Claims&", 0, "Import claims from another program"},
      {"&", "&", 0, "Import claims from another program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // Labels and hints are settled at creation, so each row needs a new controller.
    controller.reset();
    std::string& caption = captionSetting(program.settings, institutional());
    std::string& hint = institutional() ? program.settings.ImportHint : program.settings._1500ImportHint;
    // Fills both settings through the references: the text before the bar becomes the caption, the
    // text after it the hint.
    core::SplitCaptionHint(c.setting, caption, hint);
    menu();
    EXPECT_EQ(menu().item("lblImportClaims").caption, c.label);
    EXPECT_EQ(menu().accelerator(MenuButton::Import), c.accelerator);
    EXPECT_EQ(menu().item("cmdImport").hint, c.hint);
  }
}

TEST_P(ClaimMenu, AltAndAButtonLetterRunsItOnlyWhenEnabledAndIsConsumedEitherWay) {
  (institutional() ? program.settings.ProcessEnabled : program.settings._1500ProcessEnabled) = false;
  // With the set-up answered by false, Alt+A ends after RunPrepareSetup and never reaches the
  // prepare run.
  host.setupOk = false;
  struct Case {
    bool alt;
    char key;
    bool consumed;
    const char* runs;  // "" nothing
  };
  const Case cases[] = {
      {true, 'i', true, "ImportClaims"},
      {true, 'L', true, "ShowClaimList"},
      {true, 'N', true, "EnterClaim"},
      {true, 'R', true, ""},  // P&rocess, disabled
      {true, 'A', true, "RunPrepareSetup"},
      {false, 'I', false, ""},
      {true, 'Q', false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + (c.alt ? " with Alt" : ""));
    host.calls.clear();
    EXPECT_EQ(menu().ShortcutKey(c.alt, c.key), c.consumed);
    const std::vector<std::string> expected =
        *c.runs ? std::vector<std::string>{c.runs} : std::vector<std::string>{};
    std::vector<std::string> ran;
    // Lock calls are left out, since only the work is compared: Prepare would otherwise add its
    // acquire+warn and release.
    for (const std::string& call : host.calls)
      if (call.rfind("acquire", 0) != 0 && call != "release") ran.push_back(call);
    EXPECT_EQ(ran, expected);
  }
  EXPECT_TRUE(menu().item("cmdProcess").visible) << "a disabled button stays visible";
  EXPECT_FALSE(menu().item("cmdProcess").enabled);
}

TEST_P(ClaimMenu, TheStatusItemsFollowThe276And277AndProductionSwitches) {
  struct Case {
    bool s276, s277, production;
    bool prepareItem, lastReport, logItem;
    const char* logCaption;
  };
  // In these rows the prepare item and the last report follow 276. The log item shows when 277 is
  // on together with 276 or production. Its caption tells which: 277 with production gives the
  // acknowledgment log, 277 with 276 the response log, and all three the combined name.
  const Case cases[] = {
      {false, true, true, false, false, true, "&Claim Acknowledgment Log"},
      {true, true, true, true, true, true, "&Claim Status Response && Acknowledgment Log"},
      {true, true, false, true, true, true, "&Claim Status Response Log"},
      {false, true, false, false, false, false, "&Claim Status Response Log"},
      {false, false, true, false, false, false, "&Claim Status Response Log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.s276) + std::to_string(c.s277) + std::to_string(c.production));
    controller.reset();
    core::Settings& s = program.settings;
    s.EnableAnsi276ClaimStatusSupport = c.s276;
    s.EnableAnsi277ClaimAcknowledgmentSupport = c.s277;
    // Only the claim type's own production switch counts.
    s.AllowUB92Ansi5010Production = institutional() ? c.production : !c.production;
    // The other claim type's switch gets the opposite value in each row, so reading the wrong one
    // would turn the result around.
    s.Allow1500Ansi5010Production = institutional() ? !c.production : c.production;
    EXPECT_EQ(menu().item("PrepareClaimStatusRequestFile1").visible, c.prepareItem);
    EXPECT_EQ(menu().item("LastClaimStatusRequestReport1").visible, c.lastReport);
    EXPECT_EQ(menu().item("ClaimStatusResponseLog1").visible, c.logItem);
    EXPECT_EQ(menu().item("ClaimStatusMenuSeparator").visible, c.logItem);
    EXPECT_EQ(menu().item("ClaimStatusResponseLog1").caption, c.logCaption);
  }
}

TEST_P(ClaimMenu, CreationShowsWhatTheSettingsSwitchOn) {
  core::Settings& s = program.settings;
  s.EnableAnsi997FileArchiveSupport = s.EnableAnsi824FileArchiveSupport = false;
  s.EnableUB92Ansi270EligibilitySupport = s.Enable1500Ansi270EligibilitySupport = false;
  s.ShowMedicareHETSFeature = true;
  s.EnableMedicareHETSSupport = false;
  s.EnableUB92PlanOfCare = true;
  s.EnableUB92MedicalAttachments = false;
  s.Enable1500RosterBilling = false;
  // Builds the controller from the switches above, which therefore have to be set before this
  // call.
  menu();
  EXPECT_FALSE(menu().item("AcknowledgmentFileLog1").visible);
  for (const char* name : {"EligibilityRequestMenuSeparator", "MaintainEligibilityBenefitRequests1",
                           "PrepareEligibilityBenefitRequestFile1", "EligibilityBenefitResponseLog1",
                           "LastEligibilityBenefitRequestReport1"})
    EXPECT_FALSE(menu().item(name).visible) << name;
  // Two switches work together: the feature switch shows the submenu, and the support switch
  // decides whether its item can be used.
  EXPECT_TRUE(menu().item("HETS1").visible);
  EXPECT_FALSE(menu().item(kind().hetsItem).enabled) << "shown but off";
  if (institutional()) {
    // One of the two groups is enough to keep the submenu. With plans of care on and medical
    // attachments off, only the second group and the divider disappear.
    EXPECT_TRUE(menu().item("Attachments1").visible);
    EXPECT_TRUE(menu().item("NewHHPlanofCare1").visible);
    EXPECT_FALSE(menu().item("NewMedicalAttachment1").visible);
    EXPECT_FALSE(menu().item("MedAttMenuDivider").visible) << "only between both groups";
  } else {
    EXPECT_FALSE(menu().item("Roster1").visible);
  }
}

TEST_P(ClaimMenu, DestructionClosesExactlyTheSharedTablesCreationOpened) {
  core::Settings& s = program.settings;
  s.EnableUB92PlanOfCare = s.EnableUB92MedicalAttachments = true;
  s.EnableUB92Ansi270EligibilitySupport = s.Enable1500Ansi270EligibilitySupport = true;
  // The claim table counts as open before the menu exists. Creation still asks for it, as open:0
  // or open:1, but no close for it may follow.
  host.alreadyOpen = {kind().claimSlot};  // the caller's, left open for it
  {
    // Built directly and not through menu(), which would clear the creation calls; the block's end
    // runs the destructor before the list is compared.
    ClaimMenuController created(kind(), program, ui, host);
    created.FormCreate();
  }
  // The tables the menu opened itself are closed in reverse: 9, 10, 11 open and 11, 10, 9 close.
  // The claim table, 0, is missing from the closes.
  const std::vector<std::string> institutionalCalls{"open:0",  "open:9",  "open:10", "open:11",
                                                    "endInterrupted", "close:11", "close:10", "close:9"};
  const std::vector<std::string> professionalCalls{"open:1", "open:12", "endInterrupted", "close:12"};
  EXPECT_EQ(host.calls, institutional() ? institutionalCalls : professionalCalls);
}

TEST_P(ClaimMenu, EveryButtonAndItemAsksItsRight) {
  struct Case {
    std::string command;  // a button name or an item name
    int right;
    const char* function;
    const char* work;
  };
  // Rows that exist for one claim type only are chosen by this flag. For the professional menu the
  // last row repeats the roster row, so both lists have the same length.
  const bool inst = institutional();
  const std::vector<Case> cases{
      {"cmdImport", kind().importRight, "Import Claims", "ImportClaims"},
      {"cmdEntry", kind().enterRight, "Enter Claims", "EnterClaim"},
      {"cmdProcess", kind().processRight, "Process Claims", "ProcessClaims:00"},
      {"cmdPrepare", kind().prepareRight, "Claims Prepare", "RunPrepareSetup"},
      {"ReverseClaimImport1", inst ? core::kRightDeleteInstitutionalClaims : core::kRightDeleteProfessionalClaims,
       "Reverse Claim Import", "ReverseClaimImport"},
      {"PrepareEligibilityBenefitRequestFile1", kind().viewRight, "Eligibility/Benefit Request",
       "RunEligibilityPrepare"},
      {"PrepareClaimStatusRequestFile1", kind().viewRight, "Claim Status Request", "RunClaimStatusRequestPrepare"},
      {kind().hetsItem, core::kRightRequestMedicareEligibility, "Request Medicare Eligibility Data (HETS)",
       "EnterHETS:"},
      inst ? Case{"NewHHPlanofCare1", 1, "Enter Plans of Care", "EnterPlanOfCare"}
           : Case{"NewRosterBilling1", 9, "Enter Roster Claims", "EnterNewRoster"},
      inst ? Case{"NewMedicalAttachment1", 1, "Enter Institutional Medical Attachments", "SelectMedicalAttachmentType"}
           : Case{"NewRosterBilling1", 9, "Enter Roster Claims", "EnterNewRoster"},
  };
  // A command that equals a button's name is clicked as that button and the lambda returns; any
  // other goes on to the menu items.
  const auto run = [this](const std::string& command) {
    for (const MenuButton b : kMenuButtons)
      if (command == ButtonName(b)) return menu().ClickButton(b);
    menu().ClickItem(command);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    program.SessionRights.fill(true);
    // All rights but this one are granted, so the refusal can come only from the right the row
    // names. The right's number is its index in the array.
    program.SessionRights[static_cast<std::size_t>(c.right)] = false;
    host.calls.clear();
    ui.clear();
    run(c.command);
    // The whole list is compared, so a second message would fail as well; the space after the full
    // stop is part of the text.
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"You are not authorized to perform the '" +
                                                   std::string(c.function) + "' function. "});
    EXPECT_FALSE(host.has(c.work));
    // A refused command must not leave a lock behind, whether or not it would have taken one.
    EXPECT_FALSE(host.anyLockHeld());
    program.SessionRights.fill(true);
    ui.clear();
    run(c.command);
    EXPECT_TRUE(host.has(c.work)) << "granted, the work starts";
  }
}

TEST_P(ClaimMenu, TheReversalNeedsTheDeleteRightNotJustTheImportLock) {
  // Only the delete right is missing, so neither the import right nor a busy lock can explain the
  // refusal.
  program.SessionRights[static_cast<std::size_t>(kind().deleteRight)] = false;
  menu().ClickItem("ReverseClaimImport1");
  EXPECT_FALSE(host.has("acquire+warn")) << "the right comes before the lock";
  EXPECT_FALSE(host.has("ReverseClaimImport"));
  // The other claim type's Delete right does not stand in for it.
  program.SessionRights.fill(false);
  program.SessionRights[static_cast<std::size_t>(kindOf(!institutional()).deleteRight)] = true;
  menu().ClickItem("ReverseClaimImport1");
  EXPECT_FALSE(host.has("ReverseClaimImport"));
}

TEST_P(ClaimMenu, AnActionStartedWhileAnotherRunsDoesNothing) {
  // Runs while the import is under way. The claim list and the eligibility list are guarded by the
  // busy flag and ignored, but the transmission log opens all the same.
  host.during = [this] {
    menu().ClickButton(MenuButton::List);
    menu().ClickItem("MaintainEligibilityBenefitRequests1");
    menu().ClickItem("TransmissionLog1");  // not guarded: runs meanwhile
  };
  menu().ClickButton(MenuButton::Import);
  EXPECT_FALSE(host.has("ShowClaimList"));
  EXPECT_FALSE(host.has("ShowEligibilityRequestList"));
  EXPECT_TRUE(host.has("ShowTransmitLog"));
  EXPECT_FALSE(menu().busy());
  menu().ClickButton(MenuButton::List);
  EXPECT_TRUE(host.has("ShowClaimList")) << "the flag was cleared afterwards";
}

TEST_P(ClaimMenu, TheCloseRequestIsRefusedWhileAReportShows) {
  // Stays empty if the hook never runs, which the ASSERT below tells apart from a refused close.
  std::optional<bool> closableDuring;
  host.during = [&] {
    closableDuring = menu().CloseQuery();
    menu().ClickItem("RejectedClaims1");  // a second report does not start
  };
  menu().ViewMenuOpening();
  menu().ClickItem("AcceptedClaims1");
  ASSERT_TRUE(closableDuring.has_value());
  EXPECT_FALSE(*closableDuring);
  // The nested RejectedClaims1 click must add no report, although both commands are available from
  // the same menu.
  EXPECT_EQ(host.reports.size(), 1u);
  EXPECT_TRUE(menu().CloseQuery());
}

TEST_P(ClaimMenu, EnterOpensTheNextClaimUntilOneIsCancelled) {
  // Each number answers one EnterClaim call. The 0 ends the loop, so three answers give exactly
  // three calls.
  host.claimsEntered = {101, 102, 0};
  menu().ClickButton(MenuButton::Entry);
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "EnterClaim"), 3);
}

TEST_P(ClaimMenu, PrepareRunsTheSetUpAndTheRunUnderExclusiveAccess) {
  // The refusal text quotes this name, so it is fixed here for the comparison below.
  program.settings.ProductName = "Kestr32 Claims Processing System";
  struct Case {
    bool refused, setupOk;
    std::vector<std::string> calls;
  };
  // A false set-up skips the run but still releases the lock. A refused lock shows no release,
  // because nothing was taken.
  const Case cases[] = {
      {false, true, {"acquire+warn", "RunPrepareSetup", "ExecutePrepare:SETUP", "release"}},
      {false, false, {"acquire+warn", "RunPrepareSetup", "release"}},
      {true, true, {"acquire+warn"}},
  };
  for (const Case& c : cases) {
    host.calls.clear();
    ui.clear();
    host.refused = c.refused ? std::set<MenuLock>{MenuLock::ExclusiveAccess} : std::set<MenuLock>{};
    host.setupOk = c.setupOk;
    menu().ClickButton(MenuButton::Prepare);
    EXPECT_EQ(host.calls, c.calls);
    // Compared with the refused flag and not just expected, so the message must also be absent
    // when the lock is granted.
    EXPECT_EQ(said("Claim preparation operations require exclusive access to the Kestr32 Claims Processing System "
                   "system. Instruct all other users to exit this program before performing a claim prepare run."),
              c.refused);
  }
}

TEST_P(ClaimMenu, ProcessingTakesTheUsersProcessingSettings) {
  program.settings.InteractiveClaimProcessing = true;
  (institutional() ? program.settings.IncludeProcessErrorReportDetails
                   : program.settings.IncludeProcessErrorReportDetails1500) = true;
  menu().ClickButton(MenuButton::Process);
  // The two digits show both switches on; with the default settings the same call is recorded as
  // 00.
  EXPECT_TRUE(host.has("ProcessClaims:11"));
}

// Each lock-holding action, with its work failing: the failure goes on to
// the window, and nothing stays held.
TEST_P(ClaimMenu, EveryLockAndFlagIsReleasedWhenTheWorkFails) {
  // Makes the eligibility list run the report archive first, which the RunSilentReportArchive row
  // needs in order to fail there.
  program.settings.RunReportManagerSilentAnsi271 = true;
  struct Case {
    const char* command;
    const char* failing;
  };
  // Prepare comes twice because its lock covers two steps: the first row fails in the set-up, the
  // second in the run after a good set-up.
  const Case cases[] = {
      {"cmdPrepare", "RunPrepareSetup"},
      {"cmdPrepare", "ExecutePrepare:SETUP"},
      {"ReverseClaimImport1", "ReverseClaimImport"},
      {"PrepareEligibilityBenefitRequestFile1", "RunEligibilityPrepare"},
      {"PrepareClaimStatusRequestFile1", "RunClaimStatusRequestPrepare"},
      {"MaintainEligibilityBenefitRequests1", "RunSilentReportArchive:RPTVIEWR.EXE+mailbox"},
      {"MaintainEligibilityBenefitRequests1", "LoadEligibilityResponseArchive"},
      {"AcceptedClaims1", "PreviewLastRunReport"},
      {"ClaimsWithErrors1", "PreviewLastRunReport"},
      {"RequestedInquiries1", "PreviewLastRunReport"},
      {"cmdImport", "ImportClaims"},
  };
  program.settings.EnableUB92Ansi270EligibilitySupport = program.settings.Enable1500Ansi270EligibilitySupport = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " / " + c.failing);
    // The fake throws from the named call only; earlier steps of the same command succeed.
    host.failing = {c.failing};
    host.calls.clear();
    // The name is a plain character pointer, so it is wrapped in a string to compare the text and
    // not the address.
    if (std::string(c.command) == "cmdPrepare")
      EXPECT_THROW(menu().ClickButton(MenuButton::Prepare), std::runtime_error);
    else if (std::string(c.command) == "cmdImport")
      EXPECT_THROW(menu().ClickButton(MenuButton::Import), std::runtime_error);
    else
      EXPECT_THROW(menu().ClickItem(c.command), std::runtime_error);
    // Shows that the named step was reached, so the failure did not come from something before it.
    EXPECT_TRUE(host.has(c.failing));
    EXPECT_FALSE(host.anyLockHeld());
    EXPECT_FALSE(menu().busy());
    EXPECT_FALSE(menu().reportShowing());
  }
}

TEST_P(ClaimMenu, ARefusedLockShowsItsTextAndStartsNothing) {
  struct Case {
    const char* item;
    MenuLock lock;
    const char* text;
  };
  const Case cases[] = {
      {"ReverseClaimImport1", MenuLock::ClaimImport,
       "Another user is currently importing claims or performing some other activity that requires exclusive claim "
       "import control. Please perform this reversal operation at a later time."},
      {"PrepareEligibilityBenefitRequestFile1", MenuLock::Eligibility,
       "Another user is currently preparing an eligibility/benefit request file or performing some other activity "
       "that requires exclusive eligibility/benefit request/response control. Please perform this operation at a "
       "later time."},
      {"PrepareClaimStatusRequestFile1", MenuLock::ClaimStatus,
       "Another user is currently preparing a claim status request file or performing some other activity that "
       "requires exclusive claim status request/response control. Please perform this operation at a later time."},
      {"AcceptedClaims1", MenuLock::ClaimImport,
       "Another user is currently importing claims or performing some other activity that requires exclusive claim "
       "import control. Please try viewing this report at a later time."},
      {"RequestedClaims1", MenuLock::ClaimStatus,
       "Another user is currently preparing a claim status request file or performing some other activity that "
       "requires exclusive claim status request/response control. Please try viewing this report at a later time."},
      {kind().inquiriesWithErrorsItem, MenuLock::Eligibility,
       "Another user is currently preparing an eligibility/benefit request file or performing some other activity "
       "that requires exclusive eligibility/benefit request/response control. Please try viewing this report at a "
       "later time."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // Just one lock is refused per row. A command that asked for a different lock would get it and
    // show no text.
    host.refused = {c.lock};
    host.calls.clear();
    host.reports.clear();
    ui.clear();
    menu().ClickItem(c.item);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{c.text});
    // Only the attempt is on record: the work has not started, and there is no release since
    // nothing was taken.
    EXPECT_EQ(host.calls, std::vector<std::string>{"acquire+warn"});
    EXPECT_FALSE(menu().reportShowing());
  }
}

TEST_P(ClaimMenu, TheEligibilityListOpensWithoutNewResponsesWhileTheLockIsHeldElsewhere) {
  program.settings.RunReportManagerSilentAnsi271 = true;
  // With this switch off the archive call is recorded without the +mailbox ending that the failure
  // test above expects.
  program.settings.SkipRunReportManagerSilentEmptyMailboxAnsi271 = false;
  (institutional() ? program.settings.ReportManagerLaunchPathUB92 : program.settings.ReportManagerLaunchPath1500) =
      "rptviewr.exe";
  host.refused = {MenuLock::Eligibility};
  menu().ClickItem("MaintainEligibilityBenefitRequests1");
  // The lock is asked for without +warn here. A refusal only skips the archive run and the loading
  // of responses, and the list opens without a message.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"acquire", "ShowEligibilityRequestList"}));
  EXPECT_TRUE(ui.texts().empty());

  // The same click with the lock free. The archive run and the loading happen under the lock,
  // which is released before the list opens, so a user looking at the list does not hold it.
  host.refused.clear();
  host.calls.clear();
  menu().ClickItem("MaintainEligibilityBenefitRequests1");
  // The configured command as it stands: the archive run adds the folder itself.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"acquire", "RunSilentReportArchive:rptviewr.exe",
                                                  "LoadEligibilityResponseArchive", "release",
                                                  "ShowEligibilityRequestList"}));
}

TEST_P(ClaimMenu, TheEmptyQueueTextNamesTheClaimTypesListForm) {
  host.queueEmpty = true;
  menu().ClickItem("PrepareClaimStatusRequestFile1");
  const std::string list = institutional() ? "Institutional" : "Professional";
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"The claim status request queue is currently empty. Claim status "
                                                 "may be requested from the " +
                                                 list + " Claim List form."});
  // The queue is looked at before the lock is asked for, so an empty queue never disturbs another
  // user's work.
  EXPECT_FALSE(host.has("acquire+warn"));
}

TEST_P(ClaimMenu, TheLastRunReportsTakeTheirTableTagFilterDateAndPrinter) {
  core::Settings& s = program.settings;
  // Four different names, so a report that took another report's or the other claim type's printer
  // would be seen.
  s.ImportReportPrinter = "IMPORT-UB";
  s.ImportReportPrinter1500 = "IMPORT-HCFA";
  s.PrepareReportPrinter = "PREPARE-UB";
  s.PrepareReportPrinter1500 = "PREPARE-HCFA";
  s.EnableUB92Ansi270EligibilitySupport = s.Enable1500Ansi270EligibilitySupport = true;
  const bool inst = institutional();
  struct Case {
    std::string item, alias, tag, filter;
    TDateTime date;
    std::string printer;
  };
  const std::string p = inst ? "BC" : "BS";
  // Each table serves two reports that differ by opposite filters, such as IMPORTED and
  // .NOT.IMPORTED. The date belongs to the table, so a pair shares it. Both claim types expect
  // PREPARE-UB for the inquiry reports, unlike the other two pairs, which have a printer for each
  // type.
  const std::vector<Case> cases{
      {"AcceptedClaims1", p + "IMPPR", "C_CLAIM", "IMPORTED", 46000, inst ? "IMPORT-UB" : "IMPORT-HCFA"},
      {"RejectedClaims1", p + "IMPPR", "", ".NOT.IMPORTED", 46000, inst ? "IMPORT-UB" : "IMPORT-HCFA"},
      {"RequestedClaims1", p + "STATPR", "CLIST", "REQUESTED", 46002, inst ? "PREPARE-UB" : "PREPARE-HCFA"},
      {"ClaimsWithErrors1", p + "STATPR", "CLIST", ".NOT.REQUESTED", 46002, inst ? "PREPARE-UB" : "PREPARE-HCFA"},
      {"RequestedInquiries1", p + "ELIGPR", "ELIST", "REQUESTED", 46001, "PREPARE-UB"},
      {kind().inquiriesWithErrorsItem, p + "ELIGPR", "ELIST", ".NOT.REQUESTED", 46001, "PREPARE-UB"},
  };
  menu().ViewMenuOpening();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    host.reports.clear();
    host.calls.clear();
    menu().ClickItem(c.item);
    // Fatal on purpose, since the next line reads the first element.
    ASSERT_EQ(host.reports.size(), 1u);
    const LastRunReport& r = host.reports[0];
    EXPECT_EQ(r.alias, c.alias);
    EXPECT_EQ(r.tag, c.tag);
    EXPECT_EQ(r.filter, c.filter);
    EXPECT_EQ(r.runDate, c.date);
    EXPECT_EQ(r.printerSetting, c.printer);
    // The lock is held for the whole preview and released after it, on the path without failures
    // too.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"acquire+warn", "PreviewLastRunReport", "release"}));
  }
  host.printerReady = false;
  host.calls.clear();
  menu().ClickItem("AcceptedClaims1");
  EXPECT_TRUE(host.calls.empty()) << "no printer: no lock, no report";
}

TEST_P(ClaimMenu, TheViewProbeDisablesTheReportsWhoseTableCannotBeRead) {
  program.settings.EnableUB92Ansi270EligibilitySupport = program.settings.Enable1500Ansi270EligibilitySupport = true;
  // Only the status table is missing, so the other two reports must stay enabled.
  host.missingTables = {kind().statusTable};
  host.files = {"/opt/kestr/" + std::string(kind().activityLog)};
  menu().ViewMenuOpening();
  EXPECT_TRUE(menu().item("LastClaimImportReport1").enabled);
  EXPECT_TRUE(menu().item("LastEligibilityBenefitRequestReport1").enabled);
  EXPECT_FALSE(menu().item("LastClaimStatusRequestReport1").enabled);
  EXPECT_TRUE(menu().item("ClaimActivityLog1").enabled);
  // The second opening swaps the missing table. The status report has to be enabled again, which
  // shows that the probe sets the items in both directions and does not merely switch them off.
  host.missingTables = {kind().importTable};
  host.files.clear();
  menu().ViewMenuOpening();
  EXPECT_FALSE(menu().item("LastClaimImportReport1").enabled);
  EXPECT_TRUE(menu().item("LastClaimStatusRequestReport1").enabled) << "found again";
  EXPECT_FALSE(menu().item("ClaimActivityLog1").enabled);
}

TEST_P(ClaimMenu, TheReportManagerStartsWithEachOptionOnce) {
  struct Case {
    std::string path;
    bool exclusive, claimTypeOnly;
    std::string program;
    std::vector<std::string> arguments;
  };
  const std::string only = kind().claimTypeOption;
  // A bare file name is placed in the install folder, while a path with a folder is kept. Options
  // already in the setting stay in front and are not added again, whatever their case:
  // "/srv/viewer -a /exclusive" in an exclusive session keeps both and gains only /ZENTA.
  const std::vector<Case> cases{
      {"RPTVIEWR.EXE", false, false, "/opt/kestr/RPTVIEWR.EXE", {"/ZENTA"}},
      {"rptviewr.exe", true, true, "/opt/kestr/rptviewr.exe", {"/ZENTA", "/EXCLUSIVE", only}},
      {"/srv/reports/RPTVIEWR.EXE", false, false, "/srv/reports/RPTVIEWR.EXE", {"/ZENTA"}},
      {"/srv/viewer -a /exclusive", true, false, "/srv/viewer", {"-a", "/exclusive", "/ZENTA"}},
      {"/srv/viewer /zenta " + only, false, true, "/srv/viewer", {"/zenta", only}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    (institutional() ? program.settings.ReportManagerLaunchPathUB92 : program.settings.ReportManagerLaunchPath1500) =
        c.path;
    program.modes.ExclusiveSession = c.exclusive;
    program.settings.ReportManagerClaimTypeSpecific = c.claimTypeOnly;
    host.started.clear();
    menu().ClickItem("LaunchReportManager1");
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0].program, c.program);
    EXPECT_EQ(host.started[0].arguments, c.arguments);
    EXPECT_EQ(host.started[0].workingFolder, "/opt/kestr/bin");
    EXPECT_EQ(host.started[0].showCmd, 3) << "the command's show macro";
  }
  // When the program cannot be found, the click must end without starting anything.
  host.programFound = false;
  host.started.clear();
  menu().ClickItem("LaunchReportManager1");
  EXPECT_TRUE(host.started.empty());
}

TEST_P(ClaimMenu, TheReportManagerItemNeedsItsSwitchCaptionAndProgram) {
  struct Case {
    bool enabled;
    const char* caption;
    bool found, visible;
  };
  // The first row meets all three conditions, and each of the others takes away one.
  const Case cases[] = {{true, "&Reports", true, true},
                        {false, "&Reports", true, false},
                        {true, "", true, false},
                        {true, "&Reports", false, false}};
  for (const Case& c : cases) {
    // Whether the item shows is decided at creation, so the old controller goes before the
    // switches change.
    controller.reset();
    core::Settings& s = program.settings;
    (institutional() ? s.EnableReportManagerLaunchUB92 : s.EnableReportManagerLaunch1500) = c.enabled;
    (institutional() ? s.ReportManagerLaunchCaptionUB92 : s.ReportManagerLaunchCaption1500) = c.caption;
    host.programFound = c.found;
    EXPECT_EQ(menu().item("LaunchReportManager1").visible, c.visible);
    EXPECT_EQ(menu().item("ReportManagerMenuSeparator").visible, c.visible);
    // The caption matters only for a shown item, so hidden rows are not compared.
    if (c.visible) {
      EXPECT_EQ(menu().item("LaunchReportManager1").caption, c.caption);
    }
  }
}

TEST_P(ClaimMenu, TheActivityLogIsShownAndPurgedOnlyWhenItExists) {
  const std::string log = "/opt/kestr/" + std::string(kind().activityLog);
  menu().ClickItem("ClaimActivityLog1");
  EXPECT_EQ(host.calls, std::vector<std::string>{"open:" + log});
  struct Case {
    bool exists;
    ModalResult answer;
    bool deleted;
  };
  // The file is deleted only when it exists and the user confirms; the first two rows each lack
  // one of these.
  for (const Case& c : {Case{false, ModalResult::ok, false}, Case{true, ModalResult::cancel, false},
                        Case{true, ModalResult::ok, true}}) {
    host.calls.clear();
    host.files = c.exists ? std::set<std::string>{log} : std::set<std::string>{};
    ui.answerNext(c.answer);
    menu().ClickItem("PurgeClaimActivityLog1");
    EXPECT_EQ(host.has("delete:" + log), c.deleted);
  }
  EXPECT_EQ(ui.texts().back(), "Ready to purge the claim activity log file?");
}

TEST_P(ClaimMenu, TheHetsLoopResubmitsUntilTheResponseIsAccepted) {
  struct Case {
    bool signedOn;
    // Answers are used in order, one for each EnterHETS and one for each ShowHETS call.
    std::vector<bool> entries, responses;
    std::vector<std::string> calls;
    bool testMode = false;  // the loop starts at the response
  };
  // In the third row the first response is turned down, so the entry opens again, now with KEPT,
  // and the second response ends the loop. In test mode the response comes first: the last row
  // reaches an entry only after a refusal, and that entry has nothing kept yet.
  const Case cases[] = {
      {false, {}, {}, {"SignOnUser"}},
      {true, {false}, {}, {"SignOnUser", "EnterHETS:"}},
      {true,
       {true, true},
       {false, true},
       {"SignOnUser", "EnterHETS:", "ShowHETS", "EnterHETS:KEPT", "ShowHETS"}},
      {true, {}, {true}, {"SignOnUser", "ShowHETS"}, true},
      {true, {true}, {false, true}, {"SignOnUser", "ShowHETS", "EnterHETS:", "ShowHETS"}, true},
  };
  for (const Case& c : cases) {
    host.calls.clear();
    program.settings.EnableMedicareHETSTestMode = c.testMode;
    host.signedOn = c.signedOn;
    host.hetsEntries = c.entries;
    host.hetsResponses = c.responses;
    // The item's name differs between the two menus, so it is taken from the kind.
    menu().ClickItem(kind().hetsItem);
    EXPECT_EQ(host.calls, c.calls);
  }
}

TEST(ClaimMenuAttachments, ACancelledTypeDialogCreatesNothing) {
  core::Core program;
  program.settings = defaultSettings();
  program.SessionRights.fill(true);
  platform::RecordingInteraction ui;
  FakeHost host;
  ClaimMenuController menu(InstitutionalClaimMenu(), program, ui, host);
  menu.FormCreate();
  struct Case {
    std::optional<int> chosen;
    const char* entered;  // "" none
  };
  // An empty choice stops after the dialog, whereas 0 is a real type and must be passed on like 3.
  for (const Case& c : {Case{std::nullopt, ""}, Case{3, "EnterMedicalAttachment:3"}, Case{0, "EnterMedicalAttachment:0"}}) {
    host.calls.clear();
    host.attachmentType = c.chosen;
    menu.ClickItem("NewMedicalAttachment1");
    // The dialog is asked in each row; the entry call is added only where a type was chosen.
    std::vector<std::string> expected{"SelectMedicalAttachmentType"};
    if (*c.entered) expected.push_back(c.entered);
    EXPECT_EQ(host.calls, expected);
  }
}

TEST(ClaimMenuRoster, ASavedRosterAsksOrWarnsByItsStatus) {
  core::Core program;
  program.settings = defaultSettings();
  program.SessionRights.fill(true);
  struct Case {
    int roster;
    bool generateAfterCreate;
    std::optional<std::string> status;
    ModalResult answer;
    std::vector<std::string> calls;
    std::string text;  // "" none
  };
  const std::string ask =
      "The roster has been saved. You may generate the claims for this roster now if desired. Alternatively, you "
      "may generate the claims later from the Roster Billing List form. Do you want to generate the claims now?";
  // Roster 0, or the switch turned off, ends the work after EnterNewRoster. Otherwise the status
  // decides: CLN asks and generates on yes, ERR and ERF only warn, and UNP or no status says
  // nothing. Each row that reaches LockRoster ends with UnlockRoster.
  const std::vector<Case> cases{
      {0, true, "CLN", ModalResult::yes, {"EnterNewRoster"}, ""},
      {7, false, "CLN", ModalResult::yes, {"EnterNewRoster"}, ""},
      {7, true, "CLN", ModalResult::yes, {"EnterNewRoster", "LockRoster:7", "GenerateRosterClaims:7", "UnlockRoster"}, ask},
      {7, true, "CLN", ModalResult::no, {"EnterNewRoster", "LockRoster:7", "UnlockRoster"}, ask},
      {7, true, "ERR", ModalResult::none, {"EnterNewRoster", "LockRoster:7", "UnlockRoster"},
       "The roster has been saved with non-fatal errors. You may access this roster for editing from the Roster "
       "Billing List form. It is recommended that all errors be corrected before generating claims for this roster."},
      {7, true, "ERF", ModalResult::none, {"EnterNewRoster", "LockRoster:7", "UnlockRoster"},
       "The roster has been saved with fatal errors. You may access this roster for editing from the Roster Billing "
       "List form. All fatal errors must be corrected before claims can be generated for this roster."},
      {7, true, "UNP", ModalResult::none, {"EnterNewRoster", "LockRoster:7", "UnlockRoster"}, ""},
      {7, true, std::nullopt, ModalResult::none, {"EnterNewRoster", "LockRoster:7", "UnlockRoster"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.roster) + " " + c.status.value_or("not locked"));
    // A new recorder and host for each row keep texts, answers and calls from leaking into the
    // next one.
    platform::RecordingInteraction ui;
    FakeHost host;
    ClaimMenuController menu(ProfessionalClaimMenu(), program, ui, host);
    program.settings.RosterGenerateAfterCreate = c.generateAfterCreate;
    menu.FormCreate();
    host.calls.clear();
    host.newRoster = c.roster;
    host.rosterStatus = c.status;
    // None marks rows without a queued answer. The first two rows queue a yes although nothing may
    // ask, so a needless question would show in the texts.
    if (c.answer != ModalResult::none) ui.answerNext(c.answer);
    menu.ClickItem("NewRosterBilling1");
    EXPECT_EQ(host.calls, c.calls);
    EXPECT_EQ(ui.texts(), c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text});
  }
  // A generation that fails still unlocks the roster.
  platform::RecordingInteraction ui;
  FakeHost host;
  program.settings.RosterGenerateAfterCreate = true;
  ClaimMenuController menu(ProfessionalClaimMenu(), program, ui, host);
  menu.FormCreate();
  host.newRoster = 8;
  // The failure comes after the lock and the yes, at the point where the roster is held.
  host.failing = {"GenerateRosterClaims:8"};
  ui.answerNext(ModalResult::yes);
  EXPECT_THROW(menu.ClickItem("NewRosterBilling1"), std::runtime_error);
  // The unlock must be the last call, made while the failure is already on its way to the caller.
  EXPECT_EQ(host.calls.back(), "UnlockRoster");
}

}  // namespace
}  // namespace claims::operations::menus
