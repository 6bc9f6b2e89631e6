/*
 * Checks how import file names become backup names, list entries and full paths. The first test
 * works on strings alone; the others put real files into the fixture's import folder and ask for
 * the lists, for the print file a map names and for a path. A refused name comes back as an empty
 * string or an empty optional, so a caller has something to test before it opens a file.
 */
#include "claims/operations/import/import_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "claims/operations/import/import_kind.h"
#include "claims/operations/import/tests/import_fixture.h"

namespace claims::operations::import {
namespace {

TEST(ImportFolderNames, BackupNamesAndListItems) {
  const std::pair<const char*, const char*> backups[] = {
      {"PRINT.TXT", "PRINT.BAK"}, {"PRINT", "PRINT.BAK"}, {"A.B.DAT", "A.B.BAK"}, {"EMC192.DAT", "EMC192.BAK"}};
  // Just the last extension gives way, so A.B.DAT becomes A.B.BAK, and a name without one gets
  // .BAK appended.
  for (const auto& [name, backup] : backups) EXPECT_EQ(BackupFileName(name), backup) << name;
  EXPECT_EQ(FileOfListItem("UB92.MAP (PRINT.TXT)"), "UB92.MAP");
  EXPECT_EQ(FileOfListItem("EMC192.DAT"), "EMC192.DAT");
}

using ImportFolderFiles = testing::ImportTest;

// Names from settings, lists and maps never reach outside the import folder.
TEST_F(ImportFolderFiles, ListsAndMapsKeepToTheFolder) {
  writeImportFile("ub92.map", "print.txt rest of line\r\n");
  writeImportFile("EMPTY.MAP", "\r\nFIELD PCN 1 10\r\n");
  writeImportFile("ESCAPE.MAP", "../../KESTR32.INI\r\n");
  writeImportFile("b.dat", "EMC|\r\n");
  writeImportFile("A.DAT", "EMC|\r\n");
  std::filesystem::create_directories(folder() + "SUB.DAT");
  EXPECT_EQ(ListImportFiles(folder(), kMethodPrintImage), std::vector<std::string>{"UB92.MAP (PRINT.TXT)"});
  // b.dat was written first and in lower case, yet it is listed second and as B.DAT; the directory
  // SUB.DAT is left out.
  EXPECT_EQ(ListImportFiles(folder(), kMethodEmc), (std::vector<std::string>{"A.DAT", "B.DAT"}));
  EXPECT_TRUE(ListImportFiles(folder(), kMethodIntermediate).empty());
  EXPECT_EQ(PrintFileOfMap(folder(), "UB92.MAP"), "PRINT.TXT");
  EXPECT_EQ(PrintFileOfMap(folder(), "ESCAPE.MAP"), "");
  for (const char* name : {"../KESTR32.INI", "..", "", "SUB.DAT", "/etc/passwd"})
    EXPECT_FALSE(ImportFilePath(folder(), name).has_value()) << name;
  EXPECT_TRUE(ImportFilePath(folder(), "B.DAT").has_value());
}

TEST_F(ImportFolderFiles, RenameToBackupReplacesAnOldBackup) {
  writeImportFile("PRINT.TXT", "new");
  writeImportFile("PRINT.BAK", "old");
  ASSERT_TRUE(RenameToBackup(folder(), "PRINT.TXT"));
  EXPECT_FALSE(exists("PRINT.TXT"));
  EXPECT_EQ(core::test_support::readFile(folder() + "PRINT.BAK"), "new");
}

}  // namespace
}  // namespace claims::operations::import
