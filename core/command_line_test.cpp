/*
 * Runs the parser on short argument lists and then looks at what it left behind: the flags in
 * c->modes, the values in the per-user and protected stores, and the lines of KESTR32.INI. The
 * tests work on the Core and the temporary folders of the shared fixture. Where several lists are
 * parsed in one test to compare flags, c->modes is reset before the next list, so that a flag from
 * one list cannot satisfy or spoil the check of another.
 */
#include "core/command_line.h"

#include <functional>

#include "common/rwt_ini_file.h"
#include "core/test_support.h"
#include "platform/interaction/recording_interaction.h"

namespace core {
namespace {

using test_support::Installation;
using test_support::writeFile;

using Flag = bool CommandLineModes::*;

// Only upper case passes here, yet "c" and "e:" are accepted after /FORCECRITICAL further down, so
// the parser has to fold the letter before it asks this function. A forward slash after the colon
// is refused; only the backslash form counts.
TEST(CoreDriveArgument, AcceptsALetterAloneOrWithColonAndBackslash) {
  const std::pair<const char*, bool> cases[] = {
      {"C", true},   {"C:", true},  {"C:\\", true}, {"Z", true},   {"", false},   {"CD", false},
      {"1", false},  {"c", false},  {"C:/", false}, {"C:\\x", false}, {"/REINDEX", false}, {":", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidDriveArgument(text), valid) << text;
}

// The result of parse tells only whether the list was accepted. Flags and repairs have to be
// checked separately, because a refused list may already have changed something.
class CoreCommandLine : public Installation {
 protected:
  bool parse(std::vector<std::string> args) { return ParseCommandLine(*c, args); }
};

// Each switch is parsed alone, and every flag is compared, not just the expected ones. For
// "/PACKALLQUIET" that means PackAllRequested and PackQuiet are on while PackRequested stays off.
// The switches with an empty flag list must be accepted and leave all flags off.
TEST_F(CoreCommandLine, EachModeSwitchSetsItsFlagsInAnyLetterCase) {
  struct Case {
    const char* argument;
    std::vector<Flag> flags;
  } cases[] = {
      {"/BACKUP", {&CommandLineModes::BackupMode}},
      {"/backupquiet", {&CommandLineModes::BackupMode, &CommandLineModes::UnattendedFullBackup}},
      {"/BackupLiteQuiet", {&CommandLineModes::BackupMode, &CommandLineModes::UnattendedLiteBackup}},
      {"/RESTORE", {&CommandLineModes::RestoreMode}},
      {"/EXCLUSIVE", {&CommandLineModes::ExclusiveSession}},
      {"/MAINTAIN", {&CommandLineModes::MaintainMode}},
      {"/REINDEX", {&CommandLineModes::ReindexRequested}},
      {"/REINDEXQUIET", {&CommandLineModes::ReindexRequested, &CommandLineModes::ReindexQuiet}},
      {"/PACK", {&CommandLineModes::PackRequested}},
      {"/PACKQUIET", {&CommandLineModes::PackRequested, &CommandLineModes::PackQuiet}},
      {"/PACKALL", {&CommandLineModes::PackAllRequested}},
      {"/PACKALLQUIET", {&CommandLineModes::PackAllRequested, &CommandLineModes::PackQuiet}},
      {"/TECHZN32", {&CommandLineModes::TechReportRequested}},
      {"/TECHZN32QUIET", {&CommandLineModes::TechReportRequested, &CommandLineModes::TechReportQuiet}},
      {"/CLEARLOCKS", {}},
      {"/CLEARDATACOMM", {}},
      {"/CLEARCLAIMLIST", {}},
      {"/CLEARHETSVPN", {}},
      {"/CLEARMISMATCH", {}},
      {"/SETMISMATCH", {}},
      {"/FORCECRITICAL", {}},
  };
  // This list has to name every member of CommandLineModes. A flag added there but not here could
  // be set by the wrong switch without any test failing.
  const Flag all[] = {&CommandLineModes::BackupMode,       &CommandLineModes::UnattendedFullBackup,
                      &CommandLineModes::UnattendedLiteBackup, &CommandLineModes::RestoreMode,
                      &CommandLineModes::MaintainMode,     &CommandLineModes::ExclusiveSession,
                      &CommandLineModes::ReindexRequested, &CommandLineModes::ReindexQuiet,
                      &CommandLineModes::PackRequested,    &CommandLineModes::PackAllRequested,
                      &CommandLineModes::PackQuiet,        &CommandLineModes::TechReportRequested,
                      &CommandLineModes::TechReportQuiet};
  for (const auto& test : cases) {
    c->modes = {};
    EXPECT_TRUE(parse({test.argument})) << test.argument;
    for (Flag flag : all) {
      // A flag missing from the case's list is expected to be off, so this one comparison covers
      // both directions.
      const bool expected = std::find(test.flags.begin(), test.flags.end(), flag) != test.flags.end();
      EXPECT_EQ(c->modes.*flag, expected) << test.argument;
    }
  }
}

// Pins how switches with values use up the arguments after them. /FORCECRITICAL takes up to two
// drives, so in "C", "/XYZ" the unknown text is judged as the second drive and refused, while
// after "C", "D" it is no longer judged. A blank second drive is accepted. After the value of
// /SETMISMATCH a further argument is not judged either, but /CLEARLOCKS takes no value and "/XYZ"
// behind it is refused.
TEST_F(CoreCommandLine, ValidityOfArgumentLists) {
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{}, true},
      {{"/BACK"}, false},
      {{"-BACKUP"}, false},
      {{"BACKUP"}, false},
      {{"/REINDEX", "/XYZ"}, false},
      {{"/FORCECRITICAL", "c"}, true},
      {{"/FORCECRITICAL", "CD"}, false},
      {{"/FORCECRITICAL", "1"}, false},
      {{"/FORCECRITICAL", "C:", "D:\\"}, true},
      {{"/FORCECRITICAL", "/REINDEX"}, false},
      {{"/FORCECRITICAL", "C", "/XYZ"}, false},
      {{"/FORCECRITICAL", "C", "D", "/XYZ"}, true},
      {{"/FORCECRITICAL", "C", "  "}, true},
      {{"/SETMISMATCH", "5.2", "/XYZ"}, true},
      {{"/CLEARLOCKS", "/XYZ"}, false},
  };
  for (const auto& [args, valid] : cases) {
    c->modes = {};
    std::string text;
    for (const auto& a : args) text += a + " ";
    EXPECT_EQ(parse(args), valid) << text;
  }
}

// Backup wins over restore and maintain, and restore wins over maintain, whatever the order of the
// switches. The last list ends in /SETMISMATCH without a value, which is accepted and must not
// keep MaintainMode from being cleared.
TEST_F(CoreCommandLine, ModesAreMadeConsistentAfterTheScan) {
  ASSERT_TRUE(parse({"/BACKUP", "/RESTORE", "/MAINTAIN"}));
  EXPECT_TRUE(c->modes.BackupMode);
  EXPECT_FALSE(c->modes.RestoreMode);
  EXPECT_FALSE(c->modes.MaintainMode);
  c->modes = {};
  ASSERT_TRUE(parse({"/MAINTAIN", "/RESTORE"}));
  EXPECT_TRUE(c->modes.RestoreMode);
  EXPECT_FALSE(c->modes.MaintainMode);
  c->modes = {};
  ASSERT_TRUE(parse({"/RESTORE", "/MAINTAIN", "/SETMISMATCH"}));
  EXPECT_FALSE(c->modes.MaintainMode);
}

// Beside each value to be removed stands a neighbour that must survive, so a repair that clears
// too much fails as well as one that clears too little.
TEST_F(CoreCommandLine, RepairSwitchesActOnTheStores) {
  storeFolderKeys();
  writeFile(server + "KSUSER.CTL", "locks");
  writeFile(server + "KESTR32.INI", "[General]\r\nMismatchedRestoreVersion=4.0\r\nOther=1\r\n");
  auto& u = user();
  u.writeString("Data Comm", "DataComm1Path", "x");
  // A key below the field list key, to show that the whole branch is removed and not only the
  // values directly in it.
  u.writeString("Claim\\Field List UB92\\Pre-Transmit Claims", "Col1", "a");
  u.writeString("Claim\\Field List 1500", "Col1", "b");
  u.writeString("Claim", "PurgeXmitArchiveDays", "30");
  u.writeString("HETS", "MedicareHETSCiscoVPNHost", "h");
  u.writeString("HETS", "MedicareHETSCiscoVPNPassword", "p");
  u.writeString("HETS", "PreferredMedicareHETSProviders", "keep");
  // The password is put in both stores because /CLEARHETSVPN has to remove it from both.
  c->protectedStore().writeString("HETS", "MedicareHETSCiscoVPNPassword", "p");

  // The repair is done even though a later argument makes the line invalid.
  EXPECT_FALSE(parse({"/CLEARLOCKS", "/CLEARDATACOMM", "/CLEARCLAIMLIST", "/CLEARHETSVPN", "/XYZ"}));
  EXPECT_FALSE(platform::fileExists(server + "KSUSER.CTL"));
  EXPECT_FALSE(u.keyExists("Data Comm"));
  EXPECT_FALSE(u.keyExists("Claim\\Field List UB92"));
  EXPECT_FALSE(u.keyExists("Claim\\Field List 1500"));
  EXPECT_EQ(u.readString("Claim", "PurgeXmitArchiveDays"), "30");
  EXPECT_FALSE(u.valueExists("HETS", "MedicareHETSCiscoVPNHost"));
  EXPECT_FALSE(u.valueExists("HETS", "MedicareHETSCiscoVPNPassword"));
  EXPECT_FALSE(c->protectedStore().valueExists("HETS", "MedicareHETSCiscoVPNPassword"));
  EXPECT_EQ(u.readString("HETS", "PreferredMedicareHETSProviders"), "keep");

  common::TRwtIniFile ini(server + "KESTR32.INI");
  ASSERT_TRUE(parse({"/CLEARMISMATCH"}));
  ini.UpdateFile();
  EXPECT_FALSE(ini.ValueExists("General", "MismatchedRestoreVersion"));
  EXPECT_TRUE(ini.ValueExists("General", "Other"));
  // The value is trimmed and upper-cased before it is stored: "  5.2b " becomes "5.2B".
  ASSERT_TRUE(parse({"/setmismatch", "  5.2b "}));
  ini.UpdateFile();
  EXPECT_EQ(ini.ReadString("General", "MismatchedRestoreVersion", ""), "5.2B");
  // A blank value is accepted but writes nothing, so the version from the step before is still
  // there.
  ASSERT_TRUE(parse({"/SETMISMATCH", "   "}));
  ini.UpdateFile();
  EXPECT_EQ(ini.ReadString("General", "MismatchedRestoreVersion", ""), "5.2B");
}

TEST_F(CoreCommandLine, ForceCriticalRewritesTheFolderKeys) {
  const std::string driveE = root + "/E/", driveF = root + "/F/";
  std::filesystem::create_directories(driveE + "winkestr/datazen");
  std::filesystem::create_directories(driveF + "winkestr/datazen");
  // Letters other than E and F lead to a folder that is never created, which is how drive G below
  // comes to have no program folders. The comparison is with capitals, so "e:" must arrive here as
  // 'E'.
  c->environment.driveRoot = [&](char letter) { return letter == 'E' ? driveE : letter == 'F' ? driveF : root + "/none/"; };

  // With one drive, that drive serves for the install, server and data folders.
  ASSERT_TRUE(parse({"/FORCECRITICAL", "e:"}));
  EXPECT_EQ(user().readString("General", "InstallDirectory"), driveE + "winkestr/");
  EXPECT_EQ(user().readString("General", "ServerDirectory"), driveE + "winkestr/");
  EXPECT_EQ(user().readString("General", "DataDirectory"), driveE + "winkestr/datazen/");

  // With two drives the first gives the install folder and the second the server folder; the data
  // folder goes with the server.
  ASSERT_TRUE(parse({"/FORCECRITICAL", "E", "F"}));
  EXPECT_EQ(user().readString("General", "InstallDirectory"), driveE + "winkestr/");
  EXPECT_EQ(user().readString("General", "ServerDirectory"), driveF + "winkestr/");
  EXPECT_EQ(user().readString("General", "DataDirectory"), driveF + "winkestr/datazen/");

  // A drive whose folders do not exist writes nothing.
  ASSERT_TRUE(parse({"/FORCECRITICAL", "G"}));
  EXPECT_EQ(user().readString("General", "InstallDirectory"), driveE + "winkestr/");

  // Without drives, complete keys stay, even when their folders are gone.
  user().writeString("General", "InstallDirectory", root + "/gone/");
  ASSERT_TRUE(parse({"/FORCECRITICAL"}));
  EXPECT_EQ(user().readString("General", "InstallDirectory"), root + "/gone/");
}

// The message is written out in full instead of using the constant, so an accidental change of the
// constant is noticed. The count staying at 1 after the valid list shows that success displays
// nothing.
TEST_F(CoreCommandLine, RefusalShowsThePartsMessage) {
  platform::RecordingInteraction recorder;
  EXPECT_FALSE(ParseCommandLineOrRefuse(*c, {"/NOPE"}, recorder));
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].text,
            "An invalid command line parameter has been specified. This program will now be terminated.");
  EXPECT_EQ(recorder.calls()[0].kind, platform::MessageKind::error);
  EXPECT_TRUE(ParseCommandLineOrRefuse(*c, {"/PACK"}, recorder));
  EXPECT_EQ(recorder.calls().size(), 1u);
}

}  // namespace
}  // namespace core
