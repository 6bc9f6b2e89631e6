/*
 * Checks how distributed edit, kill and NPI files are chosen, applied and renamed in the server
 * folder. The first test covers the pure name functions. The others run ApplyDistributedFiles on a
 * temporary folder, with callbacks that record file names and return results set by the test. They
 * then compare the order of application, the files left on disk, the outcome flags and the balance
 * of exclusive access taken and given back.
 */
#include "shell/mainwindow/distributed_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace shell {
namespace {

// The plain file comes first whatever its case, then the files with exactly three digits in rising
// order. AB1, 1234, BAK and B01 do not fit that pattern and are left out.
TEST(ShellMainWindowDistribution, FileOrderAndBackupNames) {
  const std::vector<std::string> names{"EDITDIST.010", "EDITDIST.AB1", "EDITDIST.1234", "EDITDIST.002",
                                       "editdist.txt", "OTHER.001",     "EDITDIST.BAK",  "EDITDIST.B01"};
  EXPECT_EQ(EditDistributionFiles(names, "EDITDIST.TXT"),
            (std::vector<std::string>{"editdist.txt", "EDITDIST.002", "EDITDIST.010"}));
  // Numbered files count even when the plain file is absent.
  EXPECT_EQ(EditDistributionFiles({"EDITDIST.003"}, "EDITDIST.TXT"), std::vector<std::string>{"EDITDIST.003"});
  // A backup such as B02 must not be picked up again, or an edit file already applied would be
  // applied once more.
  EXPECT_TRUE(EditDistributionFiles({"EDITDIST.B02"}, "EDITDIST.TXT").empty());

  EXPECT_EQ(EditDistributionBackupName("EDITDIST.TXT", "EDITDIST.TXT"), "EDITDIST.BAK");
  // The B takes the place of the first digit and the other two stay: 002 becomes B02 and 010
  // becomes B10.
  EXPECT_EQ(EditDistributionBackupName("EDITDIST.002", "EDITDIST.TXT"), "EDITDIST.B02");
  EXPECT_EQ(EditDistributionBackupName("EDITDIST.010", "EDITDIST.TXT"), "EDITDIST.B10");
  EXPECT_EQ(BakBackupName("EDITKILL.TXT"), "EDITKILL.BAK");
  EXPECT_EQ(BakBackupName("NPIDIST.TXT"), "NPIDIST.BAK");
}

class ShellMainWindowDistributionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/shell_dist_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // File names are appended directly to serverDir, so it needs the closing slash.
    settings.serverDir = std::string(pattern) + "/";
    // Attempts are counted even when access is refused, so acquired and released match only in
    // runs where access was granted.
    svc.acquireExclusiveAccess = [this] {
      ++acquired;
      return access;
    };
    svc.releaseExclusiveAccess = [this] { ++released; };
    // The name is recorded before the result is decided, so a failing file also appears in
    // applied.
    svc.importDistributionEdits = [this](const std::string& p) {
      applied.push_back(name(p));
      return name(p) != failing;
    };
    svc.applyEditKillFile = [this](const std::string& p) {
      applied.push_back(name(p));
      return true;
    };
    svc.importNpiRuleUpdateFile = [this](const std::string& p) {
      applied.push_back(name(p));
      return npiOk;
    };
  }
  void TearDown() override { std::filesystem::remove_all(settings.serverDir); }
  static std::string name(const std::string& p) { return std::filesystem::path(p).filename().string(); }
  void touch(const std::string& n) { std::ofstream(settings.serverDir + n) << "x"; }
  bool has(const std::string& n) { return std::filesystem::exists(settings.serverDir + n); }

  DistributedFileSettings settings;
  DistributedFileServices svc;
  std::vector<std::string> applied;
  std::string failing;
  bool access = true, npiOk = true;
  int acquired = 0, released = 0;
};

// EDITDIST.TXT and 002 succeed and are renamed, 010 fails and stops the run. The B02 already
// present shows that an older backup does not block the rename.
TEST_F(ShellMainWindowDistributionRun, AppliedFilesAreRenamedAndAFailureStopsTheRest) {
  for (const char* n : {"EDITDIST.TXT", "EDITDIST.002", "EDITDIST.010", "EDITDIST.B02", "EDITKILL.TXT"}) touch(n);
  failing = "EDITDIST.010";
  DistributedFileOutcome out = ApplyDistributedFiles(settings, svc);
  EXPECT_EQ(applied, (std::vector<std::string>{"EDITDIST.TXT", "EDITDIST.002", "EDITDIST.010"}));
  EXPECT_TRUE(out.editImportFailed);
  EXPECT_FALSE(out.editImported);
  EXPECT_TRUE(has("EDITDIST.BAK") && has("EDITDIST.B02") && !has("EDITDIST.002"));  // old backup replaced
  EXPECT_TRUE(has("EDITDIST.010"));   // the failed one stays
  EXPECT_TRUE(has("EDITKILL.TXT"));   // no kill file after a failed import
  EXPECT_EQ(acquired, released);

  // Next start: the rest, then the kill file and the NPI file.
  applied.clear();
  // With the failure lifted, only 010 is left of the edit files, since the earlier ones now bear
  // backup names. The kill file, held back before, follows it.
  failing.clear();
  touch("NPIDIST.TXT");
  out = ApplyDistributedFiles(settings, svc);
  EXPECT_EQ(applied, (std::vector<std::string>{"EDITDIST.010", "EDITKILL.TXT", "NPIDIST.TXT"}));
  EXPECT_TRUE(out.editImported && out.npiRulesApplied && !out.editImportFailed);
  EXPECT_TRUE(has("EDITDIST.B10") && has("EDITKILL.BAK") && has("NPIDIST.BAK"));
}

// A file applied that cannot take its backup name would be applied again at
// every start: it counts as failed, and the rest wait.
TEST_F(ShellMainWindowDistributionRun, AFileThatCannotBeRenamedCountsAsFailed) {
  struct Case {
    const char* file;
    const char* backup;
    // A pointer to member lets each row name the outcome flag it expects; the kill file shares the
    // edit import's flag.
    bool DistributedFileOutcome::*failed;
  };
  const Case cases[] = {{"EDITDIST.TXT", "EDITDIST.BAK", &DistributedFileOutcome::editImportFailed},
                        {"EDITKILL.TXT", "EDITKILL.BAK", &DistributedFileOutcome::editImportFailed},
                        {"NPIDIST.TXT", "NPIDIST.BAK", &DistributedFileOutcome::npiImportFailed}};
  for (const Case& c : cases) {
    touch(c.file);
    // A folder with something in it stands at the backup name, so a file cannot be renamed over
    // it.
    std::filesystem::create_directories(settings.serverDir + c.backup + "/in-the-way");
    const DistributedFileOutcome out = ApplyDistributedFiles(settings, svc);
    EXPECT_TRUE(out.*c.failed) << c.file;
    EXPECT_FALSE(out.editImported || out.npiRulesApplied) << c.file;
    EXPECT_TRUE(has(c.file)) << c.file;
    EXPECT_EQ(acquired, released) << c.file;
    // Both the folder and the unrenamed file must go, or the next case would apply this file as
    // well.
    std::filesystem::remove_all(settings.serverDir + c.backup);
    std::filesystem::remove(settings.serverDir + c.file);
  }
}

// An import that throws gives the exclusive access back.
TEST_F(ShellMainWindowDistributionRun, AnImportThatThrowsGivesTheAccessBack) {
  touch("EDITDIST.TXT");
  // The return type is spelled out because a body that only throws would deduce void, which does
  // not convert to a callback returning bool.
  svc.importDistributionEdits = [](const std::string&) -> bool { throw std::runtime_error("broken file"); };
  EXPECT_THROW(ApplyDistributedFiles(settings, svc), std::runtime_error);
  EXPECT_EQ(acquired, 1);
  EXPECT_EQ(released, 1);
}

TEST_F(ShellMainWindowDistributionRun, WithoutExclusiveAccessNothingIsApplied) {
  touch("EDITDIST.TXT");
  touch("EDITKILL.TXT");
  touch("NPIDIST.TXT");
  access = false;
  const DistributedFileOutcome out = ApplyDistributedFiles(settings, svc);
  EXPECT_TRUE(applied.empty());
  EXPECT_TRUE(out.editImportNoAccess && out.npiImportNoAccess);
  // Access that was refused must not be given back.
  EXPECT_EQ(released, 0);
  EXPECT_TRUE(has("EDITDIST.TXT") && has("NPIDIST.TXT"));

  access = true;
  // Now access is granted but the NPI import itself reports failure. The edit files are removed
  // first so that only the NPI file is in play, and it must keep its name for a later start.
  npiOk = false;
  settings.npiAutoImport = true;
  std::filesystem::remove(settings.serverDir + "EDITDIST.TXT");
  std::filesystem::remove(settings.serverDir + "EDITKILL.TXT");
  const DistributedFileOutcome second = ApplyDistributedFiles(settings, svc);
  EXPECT_TRUE(second.npiImportFailed);
  EXPECT_FALSE(second.npiRulesApplied);
  EXPECT_TRUE(has("NPIDIST.TXT"));
}

}  // namespace
}  // namespace shell
