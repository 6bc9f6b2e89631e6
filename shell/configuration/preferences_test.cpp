/*
 * Runs the widget-free logic of the Preferences dialog and its system pages as a sequence of plain
 * calls. Most dialog tests fill core::Settings, load a PreferencesState from it, edit the buffers
 * as a user would, then validate or apply and compare the settings, lists or notices that result.
 * Edits to a state reach the settings through ApplyPreferences, so a check on settings has to come
 * after that call. Tests of the printing and picker helpers, the reveal gestures and the switch
 * table need no state. The last group runs against a recorded installation, since layouts, rights
 * and exclusive access belong to a core.
 */
#include "shell/configuration/preferences.h"

#include <gtest/gtest.h>

#include "core/access_lock.h"
#include "core/session_rights.h"
#include "core/sharedtables/global_lists.h"
#include "platform/delphi/date_time.h"
#include "shell/configuration/recorded_installation_test.h"
#include "shell/configuration/system_pages.h"

namespace shell::configuration {
namespace {

// Opens the dialog without a core: the control file flags are value-initialised and the claim list
// layouts are empty. The settings are taken by const reference, so a test can compare them later
// with what it changed in the returned state.
PreferencesState loaded(const core::Settings& s) {
  PreferencesState state;
  core::ControlFileFlags flags{};
  LoadPreferencesState(s, flags, ClaimListLayouts{}, state);
  return state;
}

// The first half turns off the settings that bring in optional pages, so that the pages left are
// those shown at any site. Permissions are then added one at a time to find which one makes a page
// appear.
TEST(ShellConfigurationPreferences, PagesShownAndHelpContexts) {
  core::Settings s;
  s.PermitClaimListColumnConfig = false;
  s.PermitAnsi835Config = false;
  s.IsSuperUser = false;
  s.DataCommAllowCaptionChange = s.DataCommAllowPathChange = s.DataCommAllowUnusedConfig = false;
  // Puts the slots back to their defaults, so that the slot changed further down is the one that
  // can give Data Comm a tab to show.
  for (auto& slot : s.DataCommSlots) slot = core::DataCommSlot{};
  std::vector<int> shown;
  for (int p = 0; p < kPreferencesPageCount; ++p) {
    if (PreferencesPageShown(p, s, false)) shown.push_back(p);
  }
  EXPECT_EQ(shown, (std::vector<int>{kPageGeneral, kPageClaimImport, kPagePrinting, kPageMisc}));

  // Data Comm needs a permission and a shown option tab.
  s.DataCommAllowCaptionChange = true;
  EXPECT_FALSE(PreferencesPageShown(kPageDataComm, s, false));
  s.DataCommSlots[4].Usage = 'H';
  EXPECT_FALSE(PreferencesPageShown(kPageDataComm, s, false));  // neither configured nor unused config allowed
  s.DataCommSlots[4].Configured = true;
  EXPECT_TRUE(PreferencesPageShown(kPageDataComm, s, false));
  // Tabs count from 1 while the settings array counts from 0, so tab 5 is DataCommSlots[4]. Its
  // path stays locked because the slot is configured and path changes are not permitted.
  EXPECT_TRUE(DataCommCaptionEditable(s, 5));
  EXPECT_FALSE(DataCommPathEditable(s, 5));
  s.DataCommAllowUnusedConfig = true;
  // Permission to configure unused slots opens the edits of an unconfigured slot. Tab 1 is still
  // hidden through its usage, so editable does not imply shown.
  EXPECT_TRUE(DataCommPathEditable(s, 1));  // not configured
  EXPECT_FALSE(DataCommSheetShown(s, 1));   // usage N

  // The reveal flag brings in System (2) but not the super user page, which follows IsSuperUser
  // and appears even when the system pages are hidden.
  EXPECT_TRUE(PreferencesPageShown(kPageSystem2, s, true));
  EXPECT_FALSE(PreferencesPageShown(kPageSuperUser, s, true));
  s.IsSuperUser = true;
  EXPECT_TRUE(PreferencesPageShown(kPageSuperUser, s, false));

  // ANSI 835 and System share context 49, so a help context cannot be turned back into a page
  // number.
  const std::vector<std::pair<int, int>> help = {{kPageGeneral, 14},  {kPageClaimList, 53}, {kPageClaimImport, 44},
                                                 {kPagePrinting, 45}, {kPageDataComm, 46},  {kPageAnsi835, 49},
                                                 {kPageMisc, 48},     {kPageSystem, 49}};
  for (const auto& [page, context] : help) EXPECT_EQ(PreferencesHelpContext(page), context) << page;
}

// Each row changes a state that would otherwise pass and names the expected message and the
// control to focus; nullopt means that OK is accepted. Several rows use values just outside a
// range, so a shifted limit shows up here.
TEST(ShellConfigurationPreferences, ValidationOnOkInOrder) {
  core::Settings s;
  s.EnableAnsi997FileArchiveSupport = false;
  s.LimitTransmitClaimsFeatureEnabled = true;
  s.AcrobatAllowVersion301 = false;
  struct Case {
    const char* name;
    std::function<void(PreferencesState&, core::Settings&)> change;
    std::optional<std::string> message;
    std::string control;
  };
  const std::vector<Case> cases = {
      {"defaults pass", [](PreferencesState&, core::Settings&) {}, std::nullopt, ""},
      {"transmission purge days 0",
       [](PreferencesState& st, core::Settings&) {
         // Zero is one below the range 1 to 9999. The row counts because its box is checked.
         st.misc.purge[kPurgeXmit] = {true, "0"};
       },
       "The archived EMC transmission file purge days must be a number between 1 and 9999.", "PurgeXmitArchiveDays"},
      {"an unchecked purge row is not checked",
       [](PreferencesState& st, core::Settings&) {
         st.misc.purge[kPurgeXmit] = {false, "abc"};
       },
       std::nullopt, ""},
      {"a 997 row without archive support is not checked",
       [](PreferencesState& st, core::Settings&) {
         // The box is checked and the text is no number, yet the row passes because the site has
         // 997 archive support turned off.
         st.misc.purge[kPurge997] = {true, "x"};
       },
       std::nullopt, ""},
      {"a 997 row with archive support",
       [](PreferencesState& st, core::Settings& ss) {
         ss.EnableAnsi997FileArchiveSupport = true;
         // One above the upper limit of 9999. Support is turned on in the settings given to
         // validation, which looks at them again and not just at the loaded state.
         st.misc.purge[kPurge997] = {true, "10000"};
       },
       "The archived ANSI-997/999 acknowledgment file purge days must be a number between 1 and 9999.",
       "PurgeAnsi997ArchiveDays"},
      {"activity log days over 365",
       [](PreferencesState& st, core::Settings&) {
         // The activity log has a smaller limit than the archive rows: 366 fails here but would
         // pass as transmission days.
         st.misc.purge[kPurgeActivityLog] = {true, "366"};
       },
       "The claim activity log purge days must be a number between 1 and 365.", "PurgeClaimActivityLogDays"},
      {"months checked even when the box is off",
       [](PreferencesState& st, core::Settings&) {
         // The site feature, not the user's box, decides whether the months are checked. 25 is one
         // above the range 1 to 24.
         st.misc.LimitTransmitClaimsDisplayed = false;
         st.misc.LimitTransmitMonthsText = "25";
       },
       "The initial claim list display of transmitted/paid claims must be set to a number between 1 and 24 months.",
       "LimitTransmitClaimsDisplayMonths"},
      {"an empty months box passes with the feature off",
       [](PreferencesState& st, core::Settings& ss) {
         // With the feature off the edit is empty, and reading it as a number would block OK for a
         // field that is not in use.
         ss.LimitTransmitClaimsFeatureEnabled = false;
         st.misc.LimitTransmitMonthsText.clear();
       },
       std::nullopt, ""},
      {"professional process errors",
       [](PreferencesState& st, core::Settings&) { st.printing[1].MaxProcessErrorsText = "1000"; },
       "The maximum number of process errors reported per claim must be a number between 1 and 999.",
       "MaxProcessErrorsEdit"},
      {"a missing Acrobat Reader",
       [](PreferencesState& st, core::Settings&) { st.misc.AcrobatExePath = "/no/such/AcroRd32"; },
       "The specified Adobe Acrobat Reader does not exist. Select a valid Acrobat Reader (version 4.0 or later) or "
       "cancel the operation.",
       "AcrobatReader"},
      {"the first failure wins",
       [](PreferencesState& st, core::Settings&) {
         // Both values are bad. The reader path is set first but the purge days are reported, so
         // the result follows the order of the checks.
         st.misc.AcrobatExePath = "/no/such/AcroRd32";
         st.misc.purge[kPurgeActivityLog] = {true, "0"};
       },
       "The claim activity log purge days must be a number between 1 and 365.", "PurgeClaimActivityLogDays"},
  };
  for (const auto& c : cases) {
    // A fresh copy per row keeps one row's settings from leaking into the next.
    core::Settings ss = s;
    // Three lies within 1 to 24, so the months check passes in the rows that are about something
    // else.
    ss.LimitTransmitClaimsDisplayMonths = 3;
    // Loading comes before the change, so settings altered by a row do not refresh the buffers.
    // That is why the row with the feature off clears the months text itself.
    PreferencesState st = loaded(ss);
    c.change(st, ss);
    // Stands in for the file system and knows a single path, so the result does not depend on what
    // is installed on the machine.
    const auto p = ValidatePreferences(st, ss, [](const std::string& path) { return path == "/opt/AcroRd32"; });
    // Must be an ASSERT: a row that expects a message and gets none would otherwise go on with the
    // two sides out of step. The found message is added to the failure text.
    ASSERT_EQ(p.has_value(), c.message.has_value()) << c.name << (p ? ": " + p->message : "");
    if (p) {
      EXPECT_EQ(p->message, *c.message) << c.name;
      EXPECT_EQ(p->control, c.control) << c.name;
    }
  }
}

// Checks how stage dates are read from the rule lists and that their validation waits for the
// system pages to be revealed.
TEST(ShellConfigurationPreferences, StageDatesAreTheLastCheckOnlyWhenRevealed) {
  core::Settings s;
  s.AllowMandateNPIControlConfiguration = true;
  // Both claim kinds get the same three consecutive rules. The second starts on 20070523 and the
  // third on 20080523, which load as stage 3 "05/23/2007" and stage 4 "05/23/2008".
  s.MasterUB92MandateNPIControlSettings = s.Master1500MandateNPIControlSettings =
      "|::20060101:20070522:0:|::20070523:20080522:4096:|::20080523::61440:|";
  PreferencesState st = loaded(s);
  ASSERT_TRUE(st.npiStageFieldsEnabled);
  EXPECT_EQ(st.stage3Text, "05/23/2007");
  EXPECT_EQ(st.stage4Text, "05/23/2008");
  // Equal dates leave stage 3 no days of its own. This passes while the pages are hidden and is
  // reported at the stage 4 field once they are revealed.
  st.stage4Text = st.stage3Text;
  EXPECT_FALSE(ValidatePreferences(st, s));
  st.systemPagesRevealed = true;
  const auto p = ValidatePreferences(st, s);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->page, kPageSystem2);
  EXPECT_EQ(p->control, "NpiStage4Date");

  // Dates that pass the field checks but would end the pre-stage rule
  // before it starts keep the dialog open too.
  st.stage3Text = "06/01/2005";
  // Stage 4 returns to a valid later date, leaving stage 3 as the cause of the next failure.
  st.stage4Text = "05/23/2008";
  // A fixed date is passed because the default 0 means the current date, which would tie the
  // result to the day of the run.
  const auto broken = ValidatePreferences(st, s, {}, platform::delphi::EncodeDate(2024, 3, 15));
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->page, kPageSystem2);
  EXPECT_EQ(broken->control, "NpiStage3Date");
  // The first rule starts on 01/01/2006, and stage 3 on 06/01/2005 would make it end before that.
  // The text comes from the rule's own check, not from a date field check.
  EXPECT_EQ(broken->message, "The rule's End Date must not precede the Start Date when specified.");
}

// Edits a mixture of values the dialog may write and values it must leave alone, then applies them
// all at once.
TEST(ShellConfigurationPreferences, CopyBackOnlyWhatTheDialogOwns) {
  core::Settings s;
  // With the feature off the stored 6 is not loaded into the edit, and the "9" typed below must
  // not replace it.
  s.LimitTransmitClaimsFeatureEnabled = false;
  s.LimitTransmitClaimsDisplayMonths = 6;
  s.EnableUB92NcciEdits = false;
  s.DataCommSlots[2].Caption = "Send";
  // The dialog edits a slot's caption and path but not its hint, so the hint has to survive the
  // copy back.
  s.DataCommSlots[2].Hint = "Sends claims";
  PreferencesState st = loaded(s);
  EXPECT_TRUE(st.misc.LimitTransmitMonthsText.empty());
  EXPECT_EQ(st.dataCommCaption[2], "Send");

  // Index 0 is institutional and goes to the setting without a suffix; index 1 goes to the one
  // ending in 1500. Setting one side at a time reveals a mix-up of the two.
  st.printing[0].AutoPrintImportReport = true;
  st.printing[1].ClaimPrintPrinter = "Laser";
  // Held as text in the buffer and turned into the number 12 when applied.
  st.printing[1].MaxProcessErrorsText = "12";
  st.claimImport[1].Preprocessor = "\"/opt/pre proc\" -x";
  st.dataCommCaption[2] = "Transmit";
  st.misc.purge[kPurgeXmit] = {true, "30"};
  st.misc.LimitTransmitMonthsText = "9";
  st.system.site[kEnableUB92NcciEdits] = true;  // not revealed: ignored
  st.claimLists[1][kPaidView] = {{"C_PCN", "PCN", 13, "PCN", 0}};

  core::GlobalLists lists;
  ClaimListLayouts layouts;
  const auto result = ApplyPreferences(st, s, lists, layouts);
  EXPECT_FALSE(result.freeKeptForms);
  EXPECT_TRUE(s.AutoPrintImportReport);
  EXPECT_FALSE(s.AutoPrintImportReport1500);
  EXPECT_EQ(s.ClaimPrintPrinter1500, "Laser");
  EXPECT_EQ(s.ClaimPrintPrinter, "");
  EXPECT_EQ(s.MaxProcessErrorsReported1500, 12);
  EXPECT_EQ(s.ClaimImport1500Preprocessor, "\"/opt/pre proc\" -x");
  EXPECT_EQ(s.DataCommSlots[2].Caption, "Transmit");
  EXPECT_EQ(s.DataCommSlots[2].Hint, "Sends claims");
  EXPECT_EQ(s.PurgeXmitArchiveDays, 30);
  // Still the stored 6: the empty or typed months text is not copied while the feature is off.
  EXPECT_EQ(s.LimitTransmitClaimsDisplayMonths, 6);
  EXPECT_FALSE(s.EnableUB92NcciEdits);
  ASSERT_EQ(layouts[1][kPaidView].size(), 1u);
  EXPECT_EQ(layouts[1][kPaidView][0].FieldName, "C_PCN");
}

// Freed forms must be built again, so the result should be true just when a setting they depend on
// has really changed.
TEST(ShellConfigurationPreferences, KeptFormsAreFreedOnlyForTheSettingsTheyRead) {
  const int enterKey = 6;
  // The index is written out by hand. If the option table is reordered, the test stops here
  // instead of toggling another option.
  ASSERT_STREQ(GeneralOptions()[enterKey].control, "chkEnterKeySavesClaim");
  struct Case {
    bool changeEnterKey, changeNonZip, revealed, expected;
  };
  // A changed postal code switch counts when the pages are revealed, because otherwise it is not
  // copied back. Revealing the pages without a change frees nothing.
  const std::vector<Case> cases = {{false, false, false, false},
                                   {true, false, false, true},
                                   {false, true, false, false},
                                   {false, true, true, true},
                                   {false, false, true, false}};
  for (const auto& c : cases) {
    core::Settings s;
    PreferencesState st = loaded(s);
    // Flipping the loaded value makes a real change whatever the default is.
    if (c.changeEnterKey) st.general[enterKey] = !st.general[enterKey];
    if (c.changeNonZip) st.system.site[kEnable1500NonZipPostalCodes] = !st.system.site[kEnable1500NonZipPostalCodes];
    st.systemPagesRevealed = c.revealed;
    core::GlobalLists lists;
    ClaimListLayouts layouts;
    EXPECT_EQ(ApplyPreferences(st, s, lists, layouts).freeKeptForms, c.expected);
  }
}

// Goes through cancel, an unchanged OK and a changed OK with one state, since the notices compare
// what was loaded with what the settings hold afterwards.
TEST(ShellConfigurationPreferences, RevealedPagesReachTheProgramRuleListsAndTheNotices) {
  core::Settings s;
  s.ProductName = "Kestr32";
  s.MasterUB92IcdVersionControlSettings = "|MCR::20151001::0:0|";
  PreferencesState st = loaded(s);
  ASSERT_EQ(st.system.icd[0].size(), 1u);
  core::GlobalLists lists;
  ClaimListLayouts layouts;

  // Cancel (nothing copied back): no notice.
  EXPECT_TRUE(RestartNotices(st, s).empty());
  // OK with the pages revealed but nothing changed: no notice either.
  st.systemPagesRevealed = true;
  ApplyPreferences(st, s, lists, layouts);
  EXPECT_TRUE(RestartNotices(st, s).empty());
  EXPECT_FALSE(s.MandateNPIRulesChanged);
  // Even an unchanged OK fills the program's lists when the pages are revealed: the one rule
  // parsed from the settings text arrives here.
  ASSERT_EQ(lists.MasterUB92IcdVersionControlList.size(), 1u);

  common::TMandatedNPIControlInfo rule;
  rule.StartDate = 40000;
  // Index 1 is professional, so the rule must turn up in the 1500 list.
  st.system.npi[1].Add(rule);
  // No 005010 rule is touched; changing this switch is enough to bring the prepare notice.
  st.system.site[kAnsi5010PrepareSeparateFileProf] = !st.system.site[kAnsi5010PrepareSeparateFileProf];
  // Removing the last rule counts as a change, and the program's list must become empty instead of
  // keeping the old rule.
  st.system.icd[0].Clear();
  ApplyPreferences(st, s, lists, layouts);
  EXPECT_EQ(lists.Master1500MandateNPIControlList.size(), 1u);
  EXPECT_TRUE(lists.MasterUB92IcdVersionControlList.empty());
  const auto notices = RestartNotices(st, s);
  EXPECT_EQ(notices,
            (std::vector<std::string>{
                "You must close and re-execute Kestr32 in order to correctly register the National Provider ID (NPI) "
                "mandate control settings changes.",
                "You must close and re-execute Kestr32 in order to correctly register the ANSI version 005010 claim "
                "prepare control settings changes.",
                "You must close and re-execute Kestr32 in order to correctly register the ICD version control settings "
                "changes."}));
  // It was still false after the unchanged OK; the changed NPI rules set it while the notices were
  // collected.
  EXPECT_TRUE(s.MandateNPIRulesChanged);
}

// Covers the conversions between stored values and list positions, including values that have no
// position.
TEST(ShellConfigurationPreferences, PrintingHelpers) {
  const auto choices = PrinterChoices({"Laser", "Ink"});
  EXPECT_EQ(choices[0], "<< Use System Default Printer >>");
  // The system default line takes position 0, which moves the installed printers up by one:
  // "Laser" is 1 and "Ink" is 2. An unknown name falls back to 0.
  EXPECT_EQ(PrinterChoiceIndex(choices, "Ink"), 2);
  EXPECT_EQ(PrinterChoiceIndex(choices, "Gone"), 0);
  EXPECT_EQ(PrinterChoiceToStore(choices, 0), "");
  EXPECT_EQ(PrinterChoiceToStore(choices, 1), "Laser");
  EXPECT_EQ(FormVersionIndex(false, 3), 1);
  EXPECT_EQ(FormVersionIndex(false, 1), 0);
  EXPECT_EQ(FormVersionToStore(true, -1), 1);
  // Position 7 is past the end. The professional fallback is 3, which sits at position 1, so it is
  // not simply the first entry.
  EXPECT_EQ(FormVersionToStore(false, 7), 3);
  EXPECT_EQ(SignatureDateCaption(true, 2), "Print today's date as line 23 creation date (can be overridden)");
  EXPECT_EQ(SignatureDateCaption(true, 1), "Print the signature block date by default (can be overridden)");
  core::Settings s;
  s.AcrobatAllowVersion301 = true;
  EXPECT_EQ(AcrobatReaderLabel(s), "PDF reader program ACRORD32 (must be version 3.01 or later):");
  EXPECT_EQ(PickedReaderTooOldWarning(s),
            "The selected application does not appear to be version 3.01 or later of the Adobe Acrobat Reader. "
            "Features that make use of this reader may function incorrectly.");
}

TEST(ShellConfigurationPreferences, ProgramPickers) {
  struct Case {
    const char* command;
    const char* folder;
    const char* name;
  };
  // Arguments after the closing quote are dropped, and an unclosed quote gives neither folder nor
  // name. Backslashes also separate folders, and the folder comes back with forward slashes.
  const std::vector<Case> cases = {
      {"\"/opt/my tools/pre.sh\" -x", "/opt/my tools", "pre.sh"},
      {"/usr/bin/pre", "/usr/bin", "pre"},
      {"\"/unclosed", "", ""},
      {"", "", ""},
      {"C:\\ORB\\PRE.EXE", "C:/ORB", "PRE.EXE"},
  };
  for (const auto& c : cases) {
    const auto start = PickerStartForCommand(c.command);
    EXPECT_EQ(start.folder, c.folder) << c.command;
    EXPECT_EQ(start.fileName, c.name) << c.command;
  }
  EXPECT_EQ(CommandForPickedFile("/opt/my tools/pre.sh"), "\"/opt/my tools/pre.sh\"");
  EXPECT_EQ(CommandForPickedFile("/usr/bin/pre"), "/usr/bin/pre");
  EXPECT_EQ(PickerStartForAcrobat("").fileName, "AcroRd32.exe");
}

TEST(ShellConfigurationSystemPages, RevealGestures) {
  struct Case {
    RevealKey key;
    bool shift, ctrl, alt, dataComm, revealed, expected;
  };
  // F9 needs Ctrl and Alt together and works even with the pages already revealed. Shift+7 is
  // refused on the Data Comm page and once the pages are revealed.
  const std::vector<Case> cases = {
      {RevealKey::F9, false, true, true, false, false, true},
      {RevealKey::F9, false, true, true, true, true, true},
      {RevealKey::F9, false, true, false, false, false, false},
      {RevealKey::Digit7, true, false, false, false, false, true},
      {RevealKey::Digit7, true, false, false, true, false, false},
      {RevealKey::Digit7, true, false, false, false, true, false},
      {RevealKey::Digit7, false, false, false, false, false, false},
      {RevealKey::Other, true, true, true, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSystemPagesRevealGesture(c.key, c.shift, c.ctrl, c.alt, c.dataComm, c.revealed), c.expected);
  }
}

// Guards the table that links each switch to its storage: a forgotten entry leaves a count of 0
// and a duplicate gives 2, and both fail.
TEST(ShellConfigurationSystemPages, SwitchTableCoversEveryValueOnce) {
  std::array<int, core::kControlFileFlagCount> controlUses{};
  std::array<int, kSystemSiteSwitchCount> siteUses{};
  for (const auto& sw : SystemSwitches()) {
    // Comparing the two conditions with != demands exactly one target: a control file flag or a
    // site setting, not both and not neither.
    EXPECT_TRUE((sw.controlFileIndex >= 0) != (sw.siteIndex >= 0)) << sw.control;
    if (sw.controlFileIndex >= 0) ++controlUses[static_cast<std::size_t>(sw.controlFileIndex)];
    if (sw.siteIndex >= 0) ++siteUses[static_cast<std::size_t>(sw.siteIndex)];
  }
  for (int n : controlUses) EXPECT_EQ(n, 1);
  for (int n : siteUses) EXPECT_EQ(n, 1);
  core::Settings s;
  // The call returns a reference into the settings, so assigning to it changes the named member.
  SiteSwitchSetting(s, kHideClaimActivitySchedulingButton) = true;
  EXPECT_TRUE(s.HideClaimActivitySchedulingButton);
  EXPECT_TRUE(AddendaBoxEnabled(true, true, true));
  EXPECT_FALSE(AddendaBoxEnabled(false, true, true));
  EXPECT_FALSE(NcciInformationalEnabled(true, false));
}

// Adds nothing to the base, which supplies the core c and the recorded ui messages. The separate
// name groups these tests.
class ShellConfigurationRuleButtons : public test_support::RecordedInstallation {};

TEST_F(ShellConfigurationRuleButtons, ClaimListLayoutsRoundTripThroughTheUserStore) {
  ClaimListLayouts layouts;
  LoadClaimListLayouts(*c, layouts);
  EXPECT_FALSE(layouts[0][kPreTransmitView].empty());  // the built-in default
  layouts[1][kPaidView] = {{"C_PCN", "PCN", 33, "Patient No.", 0}};
  ASSERT_TRUE(SaveClaimListLayouts(*c, layouts));
  // Reading into a new object proves that the values come from the store and not from the edited
  // copy.
  ClaimListLayouts again;
  LoadClaimListLayouts(*c, again);
  ASSERT_EQ(again[1][kPaidView].size(), 1u);
  EXPECT_EQ(again[1][kPaidView][0].Width, 33);
  EXPECT_EQ(again[1][kPaidView][0].Heading, "Patient No.");
  EXPECT_EQ(again[0][kPreTransmitView].size(), layouts[0][kPreTransmitView].size());
}

TEST_F(ShellConfigurationRuleButtons, SystemPagesNeedTheSystemUtilitiesRight) {
  EXPECT_FALSE(SystemPagesMayBeRevealed(*c));
  // Having a user ID is not enough; the answer stays false until the right itself is granted.
  c->SessionUserID = "CLERK";
  EXPECT_FALSE(SystemPagesMayBeRevealed(*c));
  c->SessionRights[static_cast<std::size_t>(core::kRightAccessSystemUtilities)] = true;
  EXPECT_TRUE(SystemPagesMayBeRevealed(*c));
}

// Follows one rule edit through cancel, accept, a refused exclusive access and a form that throws.
TEST_F(ShellConfigurationRuleButtons, ConfigureRulesUnderExclusiveAccess) {
  core::UserAccessControl self(*c);
  ASSERT_TRUE(self.RegisterUserSession());
  SystemPageValues values;
  core::Settings s;
  s.Master1500Prepare5010ControlSettings = "|BCB::20110101::5:0|";
  LoadSystemPageValues(s, core::ControlFileFlags{}, values);
  // This switch should reach the form as its default for separate files, checked through seen.
  values.site[kAnsi5010PrepareSeparateFileProf] = true;

  RuleListFormRequest seen;
  // Builds a form that ends with OK or Cancel. The parameter ok is captured by value because it is
  // gone by the time the inner lambda runs.
  auto form = [&seen](bool ok) {
    return [&seen, ok](RuleListFormRequest& r) {
      // Copied before the texts are overwritten, so seen holds the request as the form received
      // it.
      seen = r;
      // Written on Cancel as well, which shows that ConfigureRules ignores the texts unless the
      // form returns true. On OK the two rules replace the single one.
      r.texts[1] = "|BCB::20110101:20111231:5:0|BCB::20120101::5A1:0|";
      return ok;
    };
  };
  EXPECT_FALSE(ConfigureRules(self, RuleFamily::Prepare5010, true, values, form(false)));
  EXPECT_EQ(values.prepare5010[1].size(), 1u);  // cancelled: unchanged
  EXPECT_TRUE(seen.professional);
  EXPECT_TRUE(seen.defaultSeparateFile);
  EXPECT_EQ(seen.texts[1], common::BuildPrepare5010ControlSettings(values.prepare5010[1]));

  EXPECT_TRUE(ConfigureRules(self, RuleFamily::Prepare5010, true, values, form(true)));
  EXPECT_EQ(values.prepare5010[1].size(), 2u);

  {
    // A second session blocks exclusive access. The inner block ends it, so that the next call
    // gets as far as its form.
    core::UserAccessControl other(*c);
    ASSERT_TRUE(other.RegisterUserSession());
    bool shown = false;
    EXPECT_FALSE(ConfigureRules(self, RuleFamily::IcdVersion, false, values, [&](RuleListFormRequest&) {
      shown = true;
      return true;
    }));
    // Access is requested before the form opens, so the user does not edit rules that could not be
    // accepted.
    EXPECT_FALSE(shown);
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_EQ(ui.texts()[0],
              "Configuring the ICD-10 rules requires exclusive system access. Instruct all other users to exit this "
              "program before performing this operation.");
  }
  // A form that throws still gives the access back.
  EXPECT_THROW(ConfigureRules(self, RuleFamily::Npi, false, values,
                              [](RuleListFormRequest&) -> bool { throw std::runtime_error("form failed"); }),
               std::runtime_error);
  // A new session could not register while exclusive access was still held, so success shows that
  // it was released despite the exception.
  core::UserAccessControl later(*c);
  EXPECT_TRUE(later.RegisterUserSession());
}

}  // namespace
}  // namespace shell::configuration
