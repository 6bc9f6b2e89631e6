/*
 * Covers two things that outlast a run: the option flags in the control files and the marks that
 * ask for a reindex. The control file tests mostly place raw text and check what loading makes of
 * it, then what a save leaves in place. The mark tests write with one function and read with its
 * partner. For the error mark these two use different folders, so whether a mark is seen depends
 * on InstallDir and ServerDir being the same.
 */
#include "common/rwt_ini_file.h"
#include "core/control_file_options.h"
#include "core/reindex_marks.h"
#include "core/test_support.h"

namespace core {
namespace {

using test_support::Installation;
using test_support::readFile;
using test_support::writeFile;

class CoreControlFiles : public Installation {};

TEST_F(CoreControlFiles, DefaultsWhenNoFileExists) {
  ControlFileFlags flags;
  // Starts with all flags off, so those that are on by default (5 and 11 to 16) can only come from
  // the load.
  flags.fill(false);
  LoadControlFileFlags(data, flags);
  for (int i = 0; i < kControlFileFlagCount; ++i) {
    const bool on = i == 5 || (i >= 11 && i <= 16);
    EXPECT_EQ(flags[i], on) << i;
  }
}

TEST_F(CoreControlFiles, ValuesAreReadLikeTheOutsidePrograms) {
  // Option 5 is on by default; an empty value read as "not YES" would turn it off and be noticed.
  writeFile(data + "BCPRINT.CTL", "[PRINT]\r\nEnable_Ansi_Patient_Relationship=\r\n");
  writeFile(data + "BCIMPRT.CTL",
            "[IMPORT]\r\nexpectansipatientrelationship=yes\r\nExpectEmcAnsiPatientRelationship= YES\r\n"
            "EnableAnsi837Import=Y\r\n[OTHER]\r\nRequireExactProviderMatch=YES\r\n"
            "ForceUnsupportedReleaseOfInfoCodes=NO\r\n");
  writeFile(data + "bsimprt.ctl", "[IMPORT]\r\nEnableAnsi837Import=YES\r\n");
  ControlFileFlags flags;
  LoadControlFileFlags(data, flags);
  EXPECT_TRUE(flags[5]);    // empty value keeps the default
  EXPECT_TRUE(flags[1]);    // lower case is upper-cased
  EXPECT_FALSE(flags[2]);   // a blank before YES
  EXPECT_FALSE(flags[6]);   // Y is not YES
  EXPECT_TRUE(flags[9]);    // found under another section
  EXPECT_FALSE(flags[15]);
  EXPECT_TRUE(flags[7]);    // file name in another letter case
}

// The file already holds RequireExactProviderMatch=YES under [OTHER]. Saving flag 9 as off must
// add NO under [IMPORT] and leave that line alone.
TEST_F(CoreControlFiles, SaveWritesEveryFlagUnderItsSectionAndKeepsOtherLines) {
  writeFile(data + "BCIMPRT.CTL", "; maker's note\r\n[OTHER]\r\nRequireExactProviderMatch=YES\r\nKeep=1\r\n");
  ControlFileFlags flags;
  SetDefaultControlFileFlags(flags);
  flags[0] = true;
  flags[9] = false;
  ASSERT_TRUE(SaveControlFileFlags(data, flags));
  common::TRwtIniFile prep(data + "BCPREP.CTL");
  EXPECT_EQ(prep.ReadString("PREPARE", "Skip_0001_Service_Line_For_Ansi_Output", ""), "YES");
  EXPECT_EQ(prep.ReadString("PREPARE", "Auto_Generate_Line_Control_Numbers", ""), "NO");
  common::TRwtIniFile import(data + "BCIMPRT.CTL");
  EXPECT_EQ(import.ReadString("IMPORT", "RequireExactProviderMatch", ""), "NO");
  EXPECT_EQ(import.ReadString("OTHER", "Keep", ""), "1");
  EXPECT_NE(readFile(data + "BCIMPRT.CTL").find("; maker's note"), std::string::npos);
  ControlFileFlags back;
  LoadControlFileFlags(data, back);
  // The hand-written line under [OTHER] is found first on loading.
  EXPECT_TRUE(back[9]);
  // Flag 9 is set by hand to the saved value, so that the comparison can cover the other
  // seventeen.
  back[9] = false;
  EXPECT_EQ(back, flags);
  // The save does not create a missing data folder but reports failure.
  EXPECT_FALSE(SaveControlFileFlags(root + "/missing/", flags));
}

class CoreReindexMarks : public Installation {};

TEST_F(CoreReindexMarks, ErrorMarkIsWrittenToTheServerAndReadFromTheInstallCopy) {
  useFolders();
  writeSite("[General]\r\n");
  EXPECT_FALSE(ReadForceReindexOnError(*c));
  ASSERT_TRUE(WriteForceReindexOnError(*c, true));
  EXPECT_FALSE(ReadForceReindexOnError(*c));  // the install copy until the next refresh
  EXPECT_TRUE(common::TRwtIniFile(server + "KESTR32.INI").ReadBool("General", "ForceReindexOnError", false));
  // With both folders the same, the write above and this read meet in one file, and the mark
  // becomes visible.
  c->folders.InstallDir = server;  // a workstation that is its own server
  EXPECT_TRUE(ReadForceReindexOnError(*c));
}

// The option blocks only the setting of the mark. Clearing must still work, or a mark left from
// before the option was turned off would stay for good. Setting it while disabled counts as
// success although nothing is stored.
TEST_F(CoreReindexMarks, DisabledMarkIsNotSetButAnOldOneIsCleared) {
  useFolders();
  c->folders.InstallDir = server;
  writeSite("[General]\r\nForceReindexOnError=1\r\n");
  c->settings.EnableForcedReindexOnError = false;
  ASSERT_TRUE(WriteForceReindexOnError(*c, false));  // after the reindex it asked for
  EXPECT_FALSE(ReadForceReindexOnError(*c));
  ASSERT_TRUE(WriteForceReindexOnError(*c, true));
  EXPECT_FALSE(ReadForceReindexOnError(*c));
}

// The same rule for the abend mark: with the option off it can be cleared but not set. This mark
// lives in the per-user store, so no server folder is needed.
TEST_F(CoreReindexMarks, AbendMarkFollowsItsOption) {
  EXPECT_FALSE(ReadProgramAbendFlag(*c));
  ASSERT_TRUE(WriteProgramAbendFlag(*c, true));
  EXPECT_TRUE(ReadProgramAbendFlag(*c));
  c->settings.EnableForcedReindexOnProgramAbend = false;
  ASSERT_TRUE(WriteProgramAbendFlag(*c, false));
  EXPECT_FALSE(ReadProgramAbendFlag(*c));
  ASSERT_TRUE(WriteProgramAbendFlag(*c, true));
  EXPECT_FALSE(ReadProgramAbendFlag(*c));
  // A value that is not a valid flag must read as off rather than force a reindex.
  user().writeString("General", "ProgramAbendOnPreviousExecution", "garbage");
  EXPECT_FALSE(ReadProgramAbendFlag(*c));
}

// The caller has to learn that the mark was not stored, since the reindex would otherwise be
// silently lost.
TEST_F(CoreReindexMarks, MissingServerFolderReportsTheFailedWrite) {
  c->folders.ServerDir = root + "/nowhere/";
  EXPECT_FALSE(WriteForceReindexOnError(*c, true));
}

}  // namespace
}  // namespace core
