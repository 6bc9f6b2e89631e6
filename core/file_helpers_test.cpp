/*
 * Checks the file, folder and text helpers on small files that the tests write into the folders of
 * a test installation. Tables of cases pair an input with its expected result, and file ages are
 * set by hand so that the 90-day limit can be tried from both sides. The deletion failure is
 * provoked with folder permissions.
 */
#include "core/file_helpers.h"

#include <sys/stat.h>
#include <utime.h>

#include <ctime>

#include "core/test_support.h"
#include "platform/delphi/clock.h"
#include "platform/testing/unprivileged.h"

namespace core {
namespace {

using test_support::Installation;
using test_support::readFile;
using test_support::writeFile;
namespace fs = std::filesystem;

class CoreFileHelpers : public Installation {
 protected:
  // Sets the file's change time to noon of the local day `daysAgo` days before today.
  void age(const std::string& path, int daysAgo) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The day may fall to zero or below; mktime brings it back into range, so the 5th less 91 days
    // is valid. Noon and tm_isdst = -1 keep a daylight saving change from shifting the file to
    // another day.
    local.tm_mday -= daysAgo;
    local.tm_hour = 12;
    local.tm_min = local.tm_sec = 0;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    struct utimbuf times{when, when};
    ::utime(path.c_str(), &times);
  }
};

TEST_F(CoreFileHelpers, FirstWordOfAStatusFile) {
  const struct {
    const char* content;
    const char* word;
  } cases[] = {
      {"  success  with notes\r\nsecond line\r\n", "SUCCESS"},
      {"Error\n", "ERROR"},
      {"", ""},
      {"\r\nlater", ""},
      {"ok", "OK"},
  };
  for (const auto& c : cases) {
    writeFile(data + "PMRPH.STA", c.content);
    // The junk must be gone afterwards, even when the file is empty or missing.
    std::string word = "junk";
    ReadFirstWordOfFile(data + "PMRPH.STA", word);
    EXPECT_EQ(word, c.word) << c.content;
  }
  std::string word = "junk";
  ReadFirstWordOfFile(data + "MISSING.STA", word);
  EXPECT_EQ(word, "");
}

TEST_F(CoreFileHelpers, FolderTests) {
  const std::string folder = root + "/box/";
  EXPECT_TRUE(IsDirectoryEmpty(""));
  // The folder has not been created yet, and a missing one counts as empty in both tests.
  EXPECT_TRUE(IsDirectoryEmpty(folder));
  EXPECT_TRUE(FolderHasNoFiles(folder));
  fs::create_directories(folder + "sub");
  EXPECT_FALSE(IsDirectoryEmpty(folder));
  // A subfolder is an entry but not a file, so the two tests now differ.
  EXPECT_TRUE(FolderHasNoFiles(folder));
  writeFile(folder + "a.txt", "x");
  EXPECT_FALSE(FolderHasNoFiles(folder));
}

TEST_F(CoreFileHelpers, DeleteFolderFilesByMask) {
  const std::string folder = root + "/work/";
  // A folder whose name fits the mask, to show that only plain files are deleted.
  fs::create_directories(folder + "keep.tmp");
  for (const char* name : {"A.TMP", "b.tmp", "c.dat", ".hidden.tmp"}) writeFile(folder + name, "x");
  EXPECT_TRUE(DeleteFolderFiles(folder, "*.tmp"));
  EXPECT_FALSE(fs::exists(folder + "A.TMP"));
  EXPECT_FALSE(fs::exists(folder + "b.tmp"));
  EXPECT_TRUE(fs::exists(folder + "c.dat"));
  EXPECT_TRUE(fs::exists(folder + ".hidden.tmp"));
  EXPECT_TRUE(fs::is_directory(folder + "keep.tmp"));
  // Blanks around the folder name are trimmed, and an empty mask means all files.
  EXPECT_TRUE(DeleteFolderFiles("  " + folder + "  ", ""));
  EXPECT_FALSE(fs::exists(folder + "c.dat"));
  EXPECT_TRUE(DeleteFolderFiles(root + "/absent", "*.*"));
  // Deleting an entry needs write permission on its folder, which mode 0555 takes away. The call
  // runs unprivileged because root would pass over that mode.
  writeFile(folder + "locked.dat", "x");
  ::chmod(root.c_str(), 0755);
  ::chmod(folder.c_str(), 0555);
  EXPECT_TRUE(platform::testing::runUnprivileged([&] { return !DeleteFolderFiles(folder, "*.*"); }));
  ::chmod(folder.c_str(), 0755);
  EXPECT_TRUE(fs::exists(folder + "locked.dat"));
}

TEST_F(CoreFileHelpers, CleanUpDeletesOldTemporaryFilesOnly) {
  const std::string folder = root + "/temp/";
  fs::create_directories(folder);
  // The names kept at 200 days each break one rule: too short, letters for digits, a wrong
  // extension, or too long. The ages 91 and 89 lie on either side of the limit.
  const struct {
    const char* name;
    int daysAgo;
    bool deleted;
  } cases[] = {
      {"temp0001.tmp", 91, true},  {"temp0002.005", 91, true},  {"TEMP0003.TMP", 91, true},
      {"temp0004.tmp", 89, false}, {"temp001.tmp", 200, false}, {"tempabcd.tmp", 200, false},
      {"temp0005.txt", 200, false}, {"temp0006.tmpx", 200, false},
  };
  for (const auto& c : cases) {
    writeFile(folder + c.name, "x");
    age(folder + c.name, c.daysAgo);
  }
  CleanUpTempFiles(folder, "");
  for (const auto& c : cases) EXPECT_EQ(!fs::exists(folder + c.name), c.deleted) << c.name;
}

TEST_F(CoreFileHelpers, CleanUpMovesTmpFilesUnderAFreeName) {
  const std::string folder = root + "/temp/";
  const std::string target = root + "/moved/deep/";
  fs::create_directories(folder);
  fs::create_directories(target);
  writeFile(folder + "temp0001.tmp", "new");
  writeFile(folder + "temp0002.tmp", "other");
  writeFile(folder + "temp0001.005", "digits");
  writeFile(target + "temp0001.tmp", "old");
  writeFile(target + "temp0001.001", "old1");
  CleanUpTempFiles(folder, target);
  // Both temp0001.tmp and temp0001.001 were taken in the target, so the file gets 002 and the old
  // ones keep their content.
  EXPECT_EQ(readFile(target + "temp0001.002"), "new");
  EXPECT_EQ(readFile(target + "temp0001.tmp"), "old");
  EXPECT_EQ(readFile(target + "temp0002.tmp"), "other");
  EXPECT_TRUE(fs::exists(folder + "temp0001.005"));  // only .tmp files move
  EXPECT_FALSE(fs::exists(folder + "temp0001.tmp"));

  // No .tmp file is left to move; the target is created before the folder is read.
  CleanUpTempFiles(folder, root + "/fresh/a/b");  // created with its parents
  EXPECT_TRUE(fs::is_directory(root + "/fresh/a/b"));
}

TEST_F(CoreFileHelpers, FreeDynaTableNameSkipsTakenNumbersAndDropsLeftoverIndexes) {
  writeFile(data + "DYNA0001.DBF", "");
  writeFile(data + "dyna0003.dbf", "");
  writeFile(data + "DYNA0002.MDX", "");
  std::string name;
  GetFreeDynaTableName(data, name);
  // Number 1 is taken by a table in upper case. Number 2 has only an index, so it is free and the
  // index is deleted; 3 is never reached.
  EXPECT_EQ(name, "dyna0002");
  EXPECT_FALSE(fs::exists(data + "DYNA0002.MDX"));
  GetFreeDynaTableName(root + "/empty/", name);
  EXPECT_EQ(name, "dyna0001");
}

TEST(CoreTextHelpers, StripAmpersandsAndCompactDates) {
  // "&&&&" holds two pairs and gives two; the '&' that ends "a&" has no partner and vanishes.
  const struct {
    const char* text;
    const char* result;
  } cases[] = {{"&Print && Save", "Print & Save"}, {"&&&", "&"}, {"a&", "a"}, {"", ""}, {"&&&&", "&&"}};
  for (const auto& c : cases) {
    std::string out;
    StripAmpersands(c.text, out);
    EXPECT_EQ(out, c.result) << c.text;
  }
  std::string text;
  FormatDateYYYYMMDD(text, 0);
  EXPECT_EQ(text, "        ");
  // The added 0.75 is 18:00 on that day and must not change the date.
  FormatDateYYYYMMDD(text, platform::delphi::EncodeDate(2026, 2, 3) + 0.75);
  EXPECT_EQ(text, "20260203");
}

}  // namespace
}  // namespace core
