/*
 * Checks how settings are loaded and saved across the per-user store, the install copy of
 * KESTR32.INI and the server copy. The loading tests put text into the stores first, then call
 * LoadSettings on a Core and compare its fields. The saving tests change fields after a load, call
 * SaveUserSettings, and then read the stores directly or load a second Core that shares the
 * environment and folders. The sweeping tests take their expected values from the catalogue rows,
 * so a new row is covered without a new test. The tests at the end need no store at all.
 */
#include "core/settings_io.h"

#include <cmath>
#include <map>
#include <set>

#include "common/rwt_ini_file.h"
#include "core/settings_catalogue.h"
#include "core/test_support.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"

namespace core {
namespace {

using test_support::Installation;
using test_support::readFile;
using test_support::writeFile;

// The value a row's default stands for, in the stored form.
std::string canonicalDefault(const SettingEntry& e, const std::string& serverDir) {
  // One object serves all calls. The row's member is set and then read straight back, so values
  // left by earlier rows do not matter. Passing through the member gives the default the same
  // spelling as a loaded value, which lets the two be compared as text.
  static Settings scratch;
  applySettingDefault(e, scratch, serverDir);
  return formatSettingText(e, scratch);
}

// A value other than the default, in the stored form.
std::string otherValue(const SettingEntry& e) {
  switch (e.type) {
    case SettingType::Bool:
      return e.defaultText == "1" ? "0" : "1";
    case SettingType::Int:
      // A default of 60 gives "53". std::stoi throws on text that is not a number, so an Int row
      // used here needs a numeric default.
      return std::to_string(std::stoi(e.defaultText) - 7);
    default:
      // The member name makes the text different for each member, so a value loaded into the wrong
      // one shows up. A type that cannot hold such text needs a case of its own.
      return "site-" + e.member;
  }
}

TEST(CoreSettingsCatalogue, RowsAreConsistent) {
  std::set<std::string> seen;
  std::map<OverrideGroup, int> testKeys, siteRows;
  Settings scratch;  // every default converts
  for (const auto& e : settingsCatalogue()) {
    std::string upperKey;
    // Keys are compared in upper case because INI names ignore case. The cast to unsigned char is
    // needed because std::toupper is undefined for negative char values. The U or S prefix added
    // below lets both stores have the same section and key.
    for (char ch : e.section + "|" + e.key) upperKey += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(seen.insert((e.store == SettingStore::User ? "U|" : "S|") + upperKey).second)
        << "duplicate key " << e.section << " " << e.key;
    if (e.has(TestKey)) ++testKeys[e.group];
    if (e.group != OverrideGroup::None && e.store == SettingStore::Site) ++siteRows[e.group];
    if (e.has(TestKey)) {
      // The test key decides whether a group comes from the per-user store, so it has to be a
      // per-user row itself.
      EXPECT_EQ(e.store, SettingStore::User) << e.key;
    }
    // Clearing the flags on a copy leaves the type and the text to decide whether the default
    // converts.
    SettingEntry plain = e;
    plain.flags = 0;
    EXPECT_TRUE(e.defaultText.empty() || parseSettingText(plain, e.defaultText, scratch)) << e.key;
  }
  // The cast from a running number needs the enumerators to be consecutive up to Count. A group
  // without rows is still caught, because the map's operator[] gives 0 for a missing entry.
  for (int g = 1; g < static_cast<int>(OverrideGroup::Count); ++g) {
    const auto group = static_cast<OverrideGroup>(g);
    EXPECT_EQ(testKeys[group], 1) << "group " << g;
    // The transmit-limit group's site side is the Local/Network pair.
    if (group != OverrideGroup::LimitTransmit) {
      EXPECT_GT(siteRows[group], 0) << "group " << g;
    }
  }
  int longKeys = 0;
  for (const auto& e : settingsCatalogue()) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (e.type == SettingType::Long && e.key.rfind("Master", 0) == 0) ++longKeys;
  }
  EXPECT_EQ(longKeys, 12);  // the twelve rule-list keys take the long read
}

class CoreSettingsLoad : public Installation {};

TEST_F(CoreSettingsLoad, EveryKeyGivesItsDefaultWhenTheStoresAreEmpty) {
  useFolders();
  LoadSettings(*c);
  // These members do not end up with their row's default. The paths are built on the server
  // folder, and the two 270 rule texts take over the text of the matching key without 270, which
  // is empty here.
  const std::map<std::string, std::string> derived = {
      {"AnsiUB92Path", server + "RMTXUB92/RMTX.BAT"},
      {"Ansi1500Path", server + "RMTX1500/RMTX1500.BAT"},
      {"AnsiCommonPath", server + "RMTXUB92/RMTX.BAT"},
      {"MasterUB92MandateNPIControlSettings270", ""},
      {"Master1500MandateNPIControlSettings270", ""},
  };
  int checked = 0;
  for (const auto& e : settingsCatalogue()) {
    if (e.has(Single)) continue;
    if (e.store == SettingStore::User && e.group != OverrideGroup::None) continue;  // the site side applies
    const auto it = derived.find(e.member);
    const std::string expected = it != derived.end() ? it->second : canonicalDefault(e, server);
    EXPECT_EQ(formatSettingText(e, c->settings), expected) << e.section << " " << e.key;
    ++checked;
  }
  // Without this floor the test would still pass if the two skip conditions above swallowed nearly
  // all rows.
  EXPECT_GT(checked, 600);
  const auto& s = c->settings;
  EXPECT_TRUE(s.LimitTransmitClaimsDisplayed);  // server and install differ: the network pair
  EXPECT_EQ(s.LimitTransmitClaimsDisplayMonths, 3);
  EXPECT_EQ(s.CopyrightNotice, "");
  // The array counts from 0 and the key names from 1, so index 6 is the seventh slot and index 1
  // the second.
  EXPECT_FALSE(s.DataCommSlots[6].Configured);
  EXPECT_EQ(s.DataCommSlots[6].Usage, 'N');
  EXPECT_EQ(s.DataCommSlots[1].Usage, 'A');
  EXPECT_TRUE(s.DataCommSlotsAvailable);  // unused configuration allowed by default
  EXPECT_EQ(c->folders.ProgramDir, install);
}

// Loads twice over the same site file, which gives the group rows values other than their
// defaults. The first load must show those values. The second, with the test keys present in the
// per-user store, must show none of them, even for keys the user never stored.
TEST_F(CoreSettingsLoad, OverrideGroupsComeWholeFromOneStore) {
  useFolders();
  std::string site = "[General]\r\n[Claim]\r\n";
  std::string general, claim;
  for (const auto& e : settingsCatalogue()) {
    if (e.group == OverrideGroup::None || e.store != SettingStore::Site) continue;
    (e.section == "General" ? general : claim) += e.key + "=" + otherValue(e) + "\r\n";
  }
  writeSite("[General]\r\n" + general + "[Claim]\r\n" + claim);

  LoadSettings(*c);  // no per-user choice: the site values
  for (const auto& e : settingsCatalogue()) {
    if (e.group == OverrideGroup::None || e.store != SettingStore::Site) continue;
    // The load edits the payer lists instead of taking them as written; the next test shows
    // |00123|00456| losing its leading bar.
    if (e.member.find("ServiceTypePayers") != std::string::npos) continue;
    EXPECT_EQ(formatSettingText(e, c->settings), otherValue(e)) << e.key;
  }

  for (const auto& e : settingsCatalogue()) {  // every test key set to its per-user default
    // Only the default text is stored, so it is the presence of the test key, not a changed value,
    // that has to move the group to the per-user side.
    if (e.has(TestKey)) user().writeString(e.section, e.key, e.defaultText);
  }
  // A new Core keeps the results of the first load from hiding a member that the second load fails
  // to set.
  Core fresh;
  fresh.environment = c->environment;
  fresh.folders = c->folders;
  LoadSettings(fresh);
  for (const auto& e : settingsCatalogue()) {
    if (e.group == OverrideGroup::None || e.store != SettingStore::User) continue;
    EXPECT_EQ(formatSettingText(e, fresh.settings), canonicalDefault(e, server)) << e.key;
  }
}

// One load of a mixed file covers many separate rules. The checks follow roughly the order of the
// keys in the text, so a new case needs its key above and its check below.
TEST_F(CoreSettingsLoad, PartRulesForReadValues) {
  useFolders();
  // The first line has neither a section nor an equals sign, and the values after it must still be
  // read.
  writeSite(
      "this line is garbage\r\n"
      "[General]\r\n"
      "ProductName=Kestr\r\nCopyright=COPYRIGHT 2020 X\r\n"
      "FlyOverFieldHintLineLength=10\r\n"
      "StatKeepLog=00\r\n"
      "EnableSaveButtonAlways=5\r\nSkipAncientDateCheck=yes\r\n"
      "CodebaseLockAttempts=abc\r\nMaxWaitACKRPT97=-5\r\nMaxWaitDirACKRPT97=45000\r\n"
      "SkipRunReportManagerSilentEmptyMailboxAnsi271 =0\r\n"
      "EnableSoftwareUpdates=0\r\nIncludeAutoUpdateFilesInBackup=1\r\n"
      "EnableMedicareHETSSupport=1\r\nShowMedicareHETSFeature=0\r\n"
      "EnablePromptForClaimAckRejectsOnlyReport=0\r\n"
      "[Software Update]\r\nSoftwareUpdateFtpBase=  ftp.example  \r\n"
      "[Claim]\r\n"
      "TransmitClaimsFromDateIncrementMonths=-3\r\n"
      "MaxPayerCasLineCountUB92=40\r\nMaxPayerCasLineCount1500=10\r\n"
      "Master1500MandateNPIControlSettings=|RULE1500|\r\n"
      "MasterUB92MandateNPIControlSettings=|RULEUB|\r\nMasterUB92MandateNPIControlSettings270=\r\n"
      "PrepareUB92Divide37CommandOptions=NO_INI_ENTRY\r\nPrepare1500Divide37CommandOptions=\r\n"
      "EditDistributionImportFile=MYEDITS\r\nNpiRuleDistributionImportFile=MYNPI.DAT\r\n"
      "PredefinedUB92ServiceTypePayers=|00123|00456|\r\n"
      "ImportCaption=&Import Claims|Bring claims in\r\n1500ListCaption=&List\r\n"
      "ProperServiceFromOrAdmitDateRuleActivationDate=not a date\r\n"
      "ClaimImportUB92Preprocessor=\"\"\"C:\\PRE.EXE\"\" /X\"\r\n"
      "ClaimPrintFormVersion=2\r\n"
      "PurgeXmitArchiveFiles=0\r\nPurgeXmitArchiveDays=45\r\n"
      "PurgeAnsi997ArchiveFiles=0\r\nPurgeAnsi997ArchiveDays=45\r\n");
  user().writeString("Claim", "PurgeXmitArchiveDays", "30");
  user().writeString("Claim", "PurgeAnsi997ArchiveDays", "-1");
  user().writeString("Schedule", "ClaimImportStartTime", "xx");
  user().writeString("Schedule", "ClaimProcessStartTime", "19:30:00");
  user().writeString("General", "PromptForClaimAckRejectsOnlyReport", "1");

  LoadSettings(*c);
  const auto& s = c->settings;
  EXPECT_EQ(s.ProductName, "Kestr");
  EXPECT_EQ(s.CopyrightNotice, "\xA9 2020 X");
  EXPECT_EQ(s.FlyOverFieldHintLineLength, 40);
  // The text 00 leaves this flag on although its number is zero, and any change to the flag
  // conversion has to keep that.
  EXPECT_TRUE(s.StatKeepLog);
  EXPECT_TRUE(s.EnableSaveButtonAlways);
  EXPECT_FALSE(s.SkipAncientDateCheck);  // not a number: the default
  EXPECT_EQ(s.CodebaseLockAttempts, 60);
  EXPECT_EQ(s.MaxWaitACKRPT97, 30000u);  // negative is out of range
  EXPECT_EQ(s.MaxWaitDirACKRPT97, 45000u);
  EXPECT_FALSE(s.SkipRunReportManagerSilentEmptyMailboxAnsi271);
  // One setting can overrule another. The stored 1 is dropped because EnableSoftwareUpdates is 0,
  // and on the next line the stored 0 gives way because EnableMedicareHETSSupport is 1.
  EXPECT_FALSE(s.IncludeAutoUpdateFilesInBackup);
  EXPECT_TRUE(s.ShowMedicareHETSFeature);
  // The user stored 1, but the site's EnablePromptForClaimAckRejectsOnlyReport is 0 and wins.
  EXPECT_FALSE(s.PromptForClaimAckRejectsOnlyReport);
  EXPECT_EQ(s.SoftwareUpdateFtpBase, "ftp.example");
  // Numbers outside the accepted range do not survive: -3 comes back as 0 and 40 as 30, while the
  // 10 for the 1500 form is kept.
  EXPECT_EQ(s.TransmitClaimsFromDateIncrementMonths, 0);
  EXPECT_EQ(s.MaxPayerCasLineCountUB92, 30);
  EXPECT_EQ(s.MaxPayerCasLineCount1500, 10);
  // A missing 270 key copies the text of the key without 270. A 270 key that is present but empty
  // stays empty, so the load has to tell absent from empty.
  EXPECT_EQ(s.Master1500MandateNPIControlSettings270, "|RULE1500|");
  EXPECT_EQ(s.MasterUB92MandateNPIControlSettings270, "");
  // The text NO_INI_ENTRY is not taken literally and gives /CLEARINST, whereas an empty value is
  // respected as a choice of no options.
  EXPECT_EQ(s.PrepareUB92Divide37CommandOptions, "/CLEARINST");
  EXPECT_EQ(s.Prepare1500Divide37CommandOptions, "");
  // A name without an extension gets .txt; one that has an extension is left alone.
  EXPECT_EQ(s.EditDistributionImportFile, "MYEDITS.txt");
  EXPECT_EQ(s.NpiRuleDistributionImportFile, "MYNPI.DAT");
  EXPECT_EQ(s.PredefinedUB92ServiceTypePayers, "00123|00456|");
  // The file has no preferred list, so the predefined one is used, already without its leading
  // bar.
  EXPECT_EQ(s.PreferredUB92ServiceTypePayers, "00123|00456|");
  EXPECT_EQ(s.ImportCaption, "&Import Claims");
  EXPECT_EQ(s.ImportHint, "Bring claims in");
  EXPECT_EQ(s._1500ListCaption, "&List");
  EXPECT_EQ(s._1500ListHint, "");
  EXPECT_EQ(s.ProperServiceFromOrAdmitDateRuleActivationDate, 0);
  // The outer quotes go first, leaving ""C:\PRE.EXE"" /X, and then each run of quotes shrinks to
  // one. In the other order the outer quotes could no longer be told from those around the path.
  EXPECT_EQ(s.ClaimImportUB92Preprocessor, "\"C:\\PRE.EXE\" /X");
  EXPECT_EQ(s.ClaimPrintFormVersion, 2);
  // A per-user days value wins with the per-user default for the files flag.
  EXPECT_EQ(s.PurgeXmitArchiveDays, 30);
  EXPECT_TRUE(s.PurgeXmitArchiveFiles);
  // -1 counts as absent.
  EXPECT_EQ(s.PurgeAnsi997ArchiveDays, 45);
  EXPECT_FALSE(s.PurgeAnsi997ArchiveFiles);
  // Times are fractions of a day: the unreadable xx gives 19:00, or 19/24, and 19:30 is 19.5/24.
  EXPECT_NEAR(s.ClaimImportStartTime, 19.0 / 24, 1e-9);
  EXPECT_NEAR(s.ClaimProcessStartTime, 19.5 / 24, 1e-9);
}

TEST_F(CoreSettingsLoad, PerUserValueAndItsRules) {
  useFolders();
  writeSite(
      "[General]\r\nPermitAnsi835Config=1\r\nEnableNonUniqueForcedLookup=0\r\n"
      "UpdateReminderDate=03/01/2024\r\n"
      "[Data Comm]\r\nDataCommAllowCaptionChange=0\r\nDataCommAllowPathChange=1\r\n"
      "DataComm1Path=\"\"\"site.sh\"\" -x\"\r\nDataComm1Caption=Site One|Site hint\r\n"
      "DataComm2Usage=A\r\nDataComm3Usage=H\r\nDataComm3Path=three\r\nDataComm3TabIndex=2\r\n"
      "[ANSI]\r\nAnsi1500Path=/site/rmtx1500\r\n"
      "[Claim]\r\nClaimPrintFormVersion=2\r\n");
  user().writeString("General", "EnableNonUniqueForcedLookup", "1");
  user().writeString("ANSI", "AnsiUB92Path", "/mine/rmtx");
  user().writeString("Data Comm", "DataComm1Caption", "Mine");
  user().writeString("Data Comm", "DataComm3Path", "mine3");
  user().writeString("Claim", "ClaimPrintFormVersion", "abc");
  user().writeString("General", "UpdateReminderDate", "45370");  // 20 March 2024
  user().writeString("General", "AutoTabInForms", "0");
  user().writeString("General", "FlashEditErrors", "7");
  user().writeString("General", "EnterKeySavesClaim", "yes");
  user().writeString("Claim", "MaxProcessErrorsReported", "12");
  user().writeString("General", "DatabaseBackupPath", "\\\\nas\\backups");
  user().writeString("Claim", "ClaimPrintFontSize", "big");

  // Today is fixed after the site's reminder date and before the date the user postponed it to, so
  // the result does not depend on the day the test runs. The object has to live until LoadSettings
  // returns.
  platform::delphi::ScopedFixedClock clock(platform::delphi::EncodeDate(2024, 3, 10));
  LoadSettings(*c);
  const auto& s = c->settings;
  EXPECT_TRUE(s.EnableNonUniqueForcedLookup);
  EXPECT_FALSE(s.AutoTabInForms);
  EXPECT_TRUE(s.FlashEditErrors);
  EXPECT_FALSE(s.EnterKeySavesClaim);  // not a number: the default
  EXPECT_EQ(s.MaxProcessErrorsReported, 12);
  // Backslashes turn into slashes and a closing slash is added. The empty restore path on the next
  // line must stay empty, since a lone slash would name the root folder.
  EXPECT_EQ(s.DatabaseBackupPath, "//nas/backups/");
  EXPECT_EQ(s.DatabaseRestorePath, "");
  EXPECT_EQ(s.ClaimPrintFontSize, 12);
  EXPECT_EQ(s.ClaimPrintFormVersion, 1);  // the test key exists: the per-user default
  EXPECT_EQ(s.AnsiUB92Path, "/mine/rmtx");
  EXPECT_EQ(s.Ansi1500Path, "/site/rmtx1500");
  // The common path does not follow the user's own AnsiUB92Path.
  EXPECT_EQ(s.AnsiCommonPath, server + "RMTXUB92/RMTX.BAT");
  EXPECT_EQ(s.UpdateReminderDate, 45370);  // the postponed date
  const auto& slot1 = s.DataCommSlots[0];
  EXPECT_TRUE(slot1.Configured);
  EXPECT_EQ(slot1.Caption, "Site One");  // caption changes not allowed
  EXPECT_EQ(slot1.Hint, "Site hint");
  EXPECT_EQ(slot1.Path, "\"site.sh\" -x");
  // DataCommAllowPathChange is 1, so the user's path replaces the site's; usage and tab index
  // still come from the site.
  EXPECT_EQ(s.DataCommSlots[2].Path, "mine3");
  EXPECT_EQ(s.DataCommSlots[2].Usage, 'H');
  EXPECT_EQ(s.DataCommSlots[2].TabIndex, 2);

  // The slots are written as they stand, the site's values too; remittance
  // paths that repeat the site's are stored empty.
  ASSERT_TRUE(SaveUserSettings(*c));
  EXPECT_EQ(user().readString("Data Comm", "DataComm1Path", "absent"), "\"site.sh\" -x");
  EXPECT_EQ(user().readString("Data Comm", "DataComm3Path"), "mine3");
  EXPECT_EQ(user().readString("ANSI", "Ansi1500Path", "absent"), "");
  EXPECT_EQ(user().readString("ANSI", "AnsiUB92Path"), "/mine/rmtx");
  // The site's values change after the save, in the install copy that LoadSettings reads. The slot
  // path was saved in full and so hides the new site value, while the remittance path was saved
  // empty and follows it.
  common::TRwtIniFile(install + "KESTR32.INI").WriteString("ANSI", "Ansi1500Path", "/site/new1500");
  common::TRwtIniFile(install + "KESTR32.INI").WriteString("Data Comm", "DataComm1Path", "new.sh");
  Core next;
  next.environment = c->environment;
  next.folders = c->folders;
  LoadSettings(next);
  EXPECT_EQ(next.settings.DataCommSlots[0].Path, "\"site.sh\" -x");
  EXPECT_EQ(next.settings.Ansi1500Path, "/site/new1500");
}

TEST_F(CoreSettingsLoad, LongRuleStringsAreReadWhole) {
  useFolders();
  const std::string rules(40000, 'R');
  const std::string medium(5000, 'M');
  writeSite("[General]\r\nWarningMessageWindowsXP=" + medium + "\r\nMailAddress=" + medium +
            "\r\n[Claim]\r\nMasterUB92IcdVersionControlSettings=" + rules + "\r\n");
  LoadSettings(*c);
  // Long reads stop at 32767 characters and ordinary ones at 2047. The 5000-character warning
  // comes back complete because its key takes the long read, but the mail address of the same
  // length is cut.
  EXPECT_EQ(c->settings.MasterUB92IcdVersionControlSettings.size(), 32767u);
  EXPECT_EQ(c->settings.WarningMessageWindowsXP, medium);
  EXPECT_EQ(c->settings.MailAddress.size(), 2047u);
}

TEST_F(CoreSettingsLoad, SaveWritesUserValuesAndTheyComeBack) {
  useFolders();
  // Caption changes have to be allowed here, or the reload would ignore the caption saved for the
  // fifth slot.
  writeSite("[General]\r\n[Data Comm]\r\nDataCommAllowCaptionChange=1\r\n");
  LoadSettings(*c);
  auto& s = c->settings;
  s.AutoTabInForms = false;
  s.ClaimImportStartTime = 20.0 / 24;
  s.Allow1500ServiceTypeFullPayerSelection = false;
  s.PurgeXmitArchiveDays = 17;
  s.DataCommSlots[4].Caption = "Five";
  s.DataCommSlots[4].Hint = "fifth";
  s.MedicareHETSCiscoVPNPassword = "s3cret";
  s.MaxWaitRLE = 5;  // not saved back
  s.UpdateReminderDate = 45000.75;
  // Plants a readable password under the old key to prove that saving removes it.
  user().writeString("HETS", "MedicareHETSCiscoVPNPassword", "old clear text");
  ASSERT_TRUE(SaveUserSettings(*c));

  EXPECT_EQ(user().readString("General", "AutoTabInForms"), "0");
  EXPECT_EQ(user().readString("Schedule", "ClaimImportStartTime"), "8:00:00 PM");
  EXPECT_EQ(user().readString("Data Comm", "DataComm5Caption"), "Five|fifth");
  EXPECT_FALSE(user().valueExists("Claim", "MaxWaitRLE"));
  EXPECT_FALSE(user().valueExists("HETS", "MedicareHETSCiscoVPNPassword"));
  // The fraction of the day is dropped: 45000.75 is stored as 45000.
  EXPECT_EQ(user().readString("General", "UpdateReminderDate"), "45000");
  // Searches the raw file, so the password would be found under whatever key it was written. The
  // reload below must still return it, which means it is stored in another form.
  EXPECT_EQ(readFile(user().filePath()).find("s3cret"), std::string::npos);

  Core next;
  next.environment = c->environment;
  next.folders = c->folders;
  LoadSettings(next);
  EXPECT_FALSE(next.settings.AutoTabInForms);
  EXPECT_NEAR(next.settings.ClaimImportStartTime, 20.0 / 24, 1e-9);
  EXPECT_FALSE(next.settings.Allow1500ServiceTypeFullPayerSelection);
  EXPECT_EQ(next.settings.PurgeXmitArchiveDays, 17);
  EXPECT_EQ(next.settings.DataCommSlots[4].Caption, "Five");
  EXPECT_EQ(next.settings.MedicareHETSCiscoVPNPassword, "s3cret");
  EXPECT_EQ(next.settings.MaxWaitRLE, 180000u);
}

// The per-user store refuses a value holding a line break: the save says so
// and still writes the other values.
TEST_F(CoreSettingsLoad, AValueTheUserStoreRefusesFailsTheSave) {
  useFolders();
  writeSite("[General]\r\n");
  LoadSettings(*c);
  const std::string before = c->settings.DatabaseBackupPath;
  c->settings.DatabaseBackupPath = "/backup\r\n/second";
  c->settings.AutoTabInForms = false;
  EXPECT_FALSE(SaveUserSettings(*c));
  Core next;
  next.environment = c->environment;
  next.folders = c->folders;
  LoadSettings(next);
  EXPECT_EQ(next.settings.DatabaseBackupPath, before);
  EXPECT_FALSE(next.settings.AutoTabInForms);
}

TEST_F(CoreSettingsLoad, ClosingWorkstationDoesNotRevertAnotherWorkstationsSiteChange) {
  useFolders();
  writeSite("[General]\r\nEnableIcd10CodeSupport=1\r\n[Claim]\r\nEnableUB92NcciEdits=0\r\n"
            "MasterUB92IcdVersionControlSettings=|OLD|\r\n");
  // Both workstations load before either one saves, and the test depends on that order.
  // Workstation a still holds 0 for EnableUB92NcciEdits when b writes 1. Because a saves only
  // values that differ from what it loaded, its stale 0 is not written and b's 1 stays.
  Core a, b;
  for (Core* w : {&a, &b}) {
    w->environment = c->environment;
    w->folders = c->folders;
    LoadSettings(*w);
  }
  b.settings.EnableUB92NcciEdits = true;
  b.settings.MasterUB92IcdVersionControlSettings = "|NEW|";
  ASSERT_TRUE(SaveUserSettings(b));
  a.settings.EnableIcd10CodeSupport = false;  // a's own change still goes through
  ASSERT_TRUE(SaveUserSettings(a));

  common::TRwtIniFile ini(server + "KESTR32.INI");
  EXPECT_TRUE(ini.ReadBool("Claim", "EnableUB92NcciEdits", false));
  EXPECT_EQ(ini.ReadLongString("Claim", "MasterUB92IcdVersionControlSettings", ""), "|NEW|");
  EXPECT_FALSE(ini.ReadBool("General", "EnableIcd10CodeSupport", true));
  EXPECT_FALSE(ini.ValueExists("General", "PackDatabaseBeforeBackup"));  // unchanged: not written
}

TEST_F(CoreSettingsLoad, MandatedNpiRulesAreWrittenOnlyWhenChangedAndAllowed) {
  useFolders();
  writeSite("[Claim]\r\nMasterUB92MandateNPIControlSettings=|A|\r\n");
  LoadSettings(*c);
  // A changed text alone is not written: MandateNPIRulesChanged is still false, so the file keeps
  // |A|.
  c->settings.MasterUB92MandateNPIControlSettings = "|B|";
  ASSERT_TRUE(SaveUserSettings(*c));
  common::TRwtIniFile ini(server + "KESTR32.INI");
  EXPECT_EQ(ini.ReadLongString("Claim", "MasterUB92MandateNPIControlSettings", ""), "|A|");

  int rebuilt = 0;
  // With the flag set, the save calls this function once and writes the text it leaves, so |C|
  // reaches the file instead of |B|. The flag is then cleared, so later saves do not repeat the
  // work.
  c->environment.rebuildMandateNPIRuleTexts = [&](Settings& s) {
    ++rebuilt;
    s.MasterUB92MandateNPIControlSettings = "|C|";
  };
  c->settings.MandateNPIRulesChanged = true;
  ASSERT_TRUE(SaveUserSettings(*c));
  ini.UpdateFile();
  EXPECT_EQ(rebuilt, 1);
  EXPECT_EQ(ini.ReadLongString("Claim", "MasterUB92MandateNPIControlSettings", ""), "|C|");
  EXPECT_FALSE(c->settings.MandateNPIRulesChanged);
}

TEST_F(CoreSettingsLoad, MissingServerFolderGivesDefaultsAndAFailedSave) {
  c->folders.InstallDir = root + "/nowhere/";
  c->folders.ServerDir = root + "/nowhere/";
  LoadSettings(*c);
  EXPECT_EQ(c->settings.ContactName, "your software distributor");
  EXPECT_TRUE(SaveUserSettings(*c));  // nothing of the site changed: nothing to write
  // A changed site value has to go to the server copy, whose folder does not exist, so the same
  // save that succeeded before now returns false.
  c->settings.EnableUB92NcciEdits = true;
  EXPECT_FALSE(SaveUserSettings(*c));
}

TEST(CoreUndoubleQuotes, CollapsesRunsOfDoubleQuotes) {
  // Three or four quotes both shrink to one, so whole runs are collapsed rather than pairs halved.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"abc", "abc"}, {"a\"\"b", "a\"b"}, {"\"\"\"\"", "\""}, {"\"x\"", "\"x\""}, {"\"\"\"", "\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(UndoubleQuotes(in), out) << in;
}

}  // namespace
}  // namespace core

namespace core {
namespace {

TEST(CoreAdviceTexts, ComposedFromTheContactSettings) {
  Settings s;
  EXPECT_EQ(ComposeSupportContactText(s),
            "Contact your software distributor at the support number provided for assistance.");
  s.ContactName = "Acme";
  s.ContactPhone = "555-0100";
  EXPECT_EQ(ComposeSupportPersistText(s),
            "If this problem persists after several attempts, contact Acme at 555-0100 for assistance.");
  EXPECT_EQ(ComposeDatabaseErrorAdviceText(s),
            "All users should exit the program immediately. An automatic reindex operation will be performed on all "
            "database files the next time the program is started.");
  // This flag swaps only the second sentence, from the promised reindex to advice to check the
  // databases by hand.
  s.EnableForcedReindexOnError = false;
  EXPECT_EQ(ComposeDatabaseErrorAdviceText(s),
            "All users should exit the program immediately. Check claim databases for possible corruption before "
            "using the program again.");
}

}  // namespace
}  // namespace core
