/*
 * Exercises the file layer against things planted at the names it uses, such as links out of the
 * folder, FIFOs and links to /dev/zero. Each test works in a folder of its own, with a second
 * folder beside it standing for the files that must not be touched. Calls that might hang run
 * under RunWithDeadline: a missing result means the call did not end, and the code 0 means the
 * check inside held. After a plant has been dealt with, the tests ask outside_ whether anything
 * there changed.
 */
#include "platform/safefile/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"
#include "platform/testing/planted_files.h"

namespace {

using platform::testing::kAllPlants;
using platform::testing::Outside;
using platform::testing::Plant;
using platform::testing::PlantAt;
using platform::testing::PlantName;
using platform::testing::PlainFileBytes;
using platform::testing::RunWithDeadline;

// Gives each test a fresh root holding "data" and "outside" side by side. That layout matters: the
// carried-name test climbs to "../outside/", and the hard link test needs both on one filesystem.
class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test's name keep tests that run at the same time, in one process or several,
    // out of each other's folders.
    root_ = std::filesystem::temp_directory_path() /
            ("kestr_safefile_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left the same folder behind, since pids are reused.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "data");
    // Ends in a slash on purpose: the tests append file names directly and cut the folder off
    // again with substr(data_.size()).
    data_ = (root_ / "data").string() + "/";
    outside_ = std::make_unique<Outside>((root_ / "outside").string());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  static void writeText(const std::string& path, const std::string& text) {
    // A failed ASSERT leaves this helper but not the test that called it, which goes on after
    // recording the failure.
    ASSERT_TRUE(platform::WriteFileDurably(path, text));
  }

  std::filesystem::path root_;
  std::string data_;
  std::unique_ptr<Outside> outside_;
};

TEST_F(SafeFileTest, ReadRefusesEveryPlantAndEndsInTime) {
  for (const Plant plant : kAllPlants) {
    SCOPED_TRACE(std::string(PlantName(plant)));
    const std::string path = data_ + "BCELGRQ.JNL";
    // The path is not cleared between rounds, so this relies on PlantAt to put its plant in place
    // of the one before.
    PlantAt(path, plant, *outside_);
    const auto code = RunWithDeadline([&] {
      const auto read = platform::ReadRegularFile(path, 1 << 20);
      // The check is made inside the deadline and passed out as a number. Both parts count: the
      // right status, and a reason the user can be shown.
      return read.status == platform::ReadStatus::notRegular && !read.reason.empty() ? 0 : 1;
    });
    ASSERT_TRUE(code.has_value()) << "the read did not end";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(outside_->Unchanged());
  }
}

// A header read follows a link as the engine does, but only to a regular
// file: a FIFO, a link to one and /dev/zero are refused at once.
TEST_F(SafeFileTest, HeadReadFollowsALinkToAFileButRefusesEveryOtherPlant) {
  for (const Plant plant : kAllPlants) {
    SCOPED_TRACE(std::string(PlantName(plant)));
    const std::string path = data_ + "BCCLAIM.DBF";
    PlantAt(path, plant, *outside_);
    const auto code = RunWithDeadline([&] {
      const auto head = platform::ReadHeadFollowingLinks(path, 7);
      // The link to an ordinary outside file is the one plant that must be read, and its bytes
      // prove that the link was followed. The others must be refused as not regular.
      if (plant == Plant::linkOut) return head.ok() && head.bytes == Outside::kBytes.substr(0, 7) ? 0 : 1;
      return head.status == platform::ReadStatus::notRegular && !head.reason.empty() ? 0 : 1;
    });
    ASSERT_TRUE(code.has_value()) << "the read did not end";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(outside_->Unchanged());
    // Removes the link itself and not its target, so the outside file is there for the next round.
    std::filesystem::remove(path);
  }
  writeText(data_ + "SHORT.DBF", "PK");
  // A file shorter than the count is no error: 29 bytes are asked for and the 2 that exist come
  // back.
  EXPECT_EQ(platform::ReadHeadFollowingLinks(data_ + "SHORT.DBF", 29).bytes, "PK");
  EXPECT_EQ(platform::ReadHeadFollowingLinks(data_ + "NONE.DBF", 29).status, platform::ReadStatus::missing);
}

TEST_F(SafeFileTest, ReadTakesARegularFileUpToItsCap) {
  const std::string path = data_ + "UPDATE.JNL";
  writeText(path, "STAGE=1\n");
  // The text is exactly 8 bytes long, so a cap of 8 is the smallest that lets it through and the
  // cap of 7 below is the largest that refuses it.
  const auto read = platform::ReadRegularFile(path, 8);
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(read.bytes, "STAGE=1\n");
  const auto over = platform::ReadRegularFile(path, 7);
  EXPECT_EQ(over.status, platform::ReadStatus::tooLarge);
  EXPECT_NE(over.reason.find("UPDATE.JNL"), std::string::npos);
  EXPECT_EQ(platform::ReadRegularFile(data_ + "NONE.JNL", 10).status, platform::ReadStatus::missing);
}

TEST_F(SafeFileTest, WriteInPlaceRefusesEveryPlantAndAHardLinkOut) {
  const platform::OpenForWrite kinds[] = {platform::OpenForWrite::append, platform::OpenForWrite::appendExisting,
                                          platform::OpenForWrite::rewrite,
                                          platform::OpenForWrite::rewriteExisting};
  const std::string path = data_ + "BCCLMACT.LOG";
  for (const Plant plant : kAllPlants) {
    for (const auto kind : kinds) {
      SCOPED_TRACE(std::string(PlantName(plant)) + " kind " + std::to_string(static_cast<int>(kind)));
      // Planted anew for each kind of open, so that one kind's effect on the plant cannot hide
      // what the next one does.
      PlantAt(path, plant, *outside_);
      const auto code = RunWithDeadline([&] {
        std::string reason;
        const int fd = platform::OpenRegularForWrite(path, kind, platform::kSharedFileMode, &reason);
        // If the open is wrongly allowed, the write gives Unchanged something to find, and the
        // code 1 tells this case from a refusal with the wrong words, which gives 2.
        if (fd >= 0) {
          (void)!::write(fd, "claim data\n", 11);
          ::close(fd);
          return 1;
        }
        // This wording shows that the plant was recognised for what it is. A bare errno text, such
        // as that of ENXIO for a FIFO without a reader, would not contain it.
        return reason.find("not the program's file") != std::string::npos ? 0 : 2;
      });
      ASSERT_TRUE(code.has_value()) << "the open did not end";
      EXPECT_EQ(*code, 0);
      EXPECT_TRUE(outside_->Unchanged());
    }
  }
  // The last plant has to go first, because link fails when its new name is taken.
  std::filesystem::remove(path);
  // A hard link passes the tests for links and for regular files, so the link count is all that
  // can give it away.
  ASSERT_EQ(::link(outside_->file().c_str(), path.c_str()), 0);
  std::string reason;
  EXPECT_LT(platform::OpenRegularForWrite(path, platform::OpenForWrite::append, 0660, &reason), 0);
  EXPECT_NE(reason.find("more than one name"), std::string::npos) << reason;
  EXPECT_TRUE(outside_->Unchanged());
}

TEST_F(SafeFileTest, AppendMakesAndExtendsTheProgramsOwnFile) {
  const std::string path = data_ + "BCCLMACT.LOG";
  // The first round creates the file and the second must add to it, so a truncating open would
  // leave just "two". Both lines are 4 bytes long, as the write expects.
  for (const char* line : {"one\n", "two\n"}) {
    const int fd = platform::OpenRegularForWrite(path, platform::OpenForWrite::append);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, line, 4), 4);
    ::close(fd);
  }
  EXPECT_EQ(PlainFileBytes(path), "one\ntwo\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Others get no rights at all: the default mode 0660 has none, and the umask can only take bits
  // away.
  EXPECT_EQ(st.st_mode & 0007, 0u);
  EXPECT_LT(platform::OpenRegularForWrite(data_ + "NONE.LOG", platform::OpenForWrite::appendExisting), 0);
  // The caller's way to tell a file that is absent from one that was refused, which gives EPERM or
  // the open's own error.
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(SafeFileTest, DurableWriteReplacesAPlantAtItsNameNeverWritesThroughIt) {
  for (const Plant plant : kAllPlants) {
    SCOPED_TRACE(std::string(PlantName(plant)));
    const std::string path = data_ + "UPDATE.JNL";
    PlantAt(path, plant, *outside_);
    const auto code = RunWithDeadline([&] { return platform::WriteFileDurably(path, "STAGE=2\n") ? 0 : 1; });
    ASSERT_TRUE(code.has_value()) << "the write did not end";
    EXPECT_EQ(*code, 0);
    // The helper reads back a plain file with the new bytes, so the plant's name was taken over
    // and not written through.
    EXPECT_EQ(PlainFileBytes(path), "STAGE=2\n");
    EXPECT_TRUE(outside_->Unchanged());
    // Nothing but the file itself is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data_), std::filesystem::directory_iterator()), 1);
  }
}

// A copy into a shared folder replaces a plant at its name and never writes
// through it; a source that is no regular file fails the copy at once and
// leaves the target as it stood.
TEST_F(SafeFileTest, CopyReplacesAPlantAtItsTargetAndRefusesOneAtItsSource) {
  const std::string source = (root_ / "source.bin").string();
  writeText(source, "copied bytes");
  // WriteFileDurably makes files with 0660 at most, so the execute bit has to be added here for
  // the copy to have one to keep.
  ASSERT_EQ(::chmod(source.c_str(), 0750), 0);
  const std::string target = data_ + "BCA277PR.DBF";
  for (const Plant plant : kAllPlants) {
    SCOPED_TRACE(std::string("target ") + std::string(PlantName(plant)));
    PlantAt(target, plant, *outside_);
    const auto code = RunWithDeadline([&] { return platform::CopyRegularFile(source, target) ? 0 : 1; });
    ASSERT_TRUE(code.has_value()) << "the copy did not end";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(PlainFileBytes(target), "copied bytes");
    EXPECT_TRUE(outside_->Unchanged());
    // One entry means that the copy left no temporary beside its target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data_), std::filesystem::directory_iterator()), 1);
  }
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0100, 0100u) << "the copy of a program keeps its execute bit";
  const std::string planted = data_ + "PLANTED.DBF";
  // Plant::linkOut is left out because a link to a regular file is a valid source, which the copy
  // follows.
  for (const Plant plant : {Plant::fifo, Plant::linkToFifo, Plant::linkToDevZero}) {
    SCOPED_TRACE(std::string("source ") + std::string(PlantName(plant)));
    PlantAt(planted, plant, *outside_);
    const auto code = RunWithDeadline([&] {
      std::string reason;
      return !platform::CopyRegularFile(planted, target, &reason) && !reason.empty() ? 0 : 1;
    });
    ASSERT_TRUE(code.has_value()) << "the copy did not end";
    EXPECT_EQ(*code, 0);
    // The target still holds the bytes of the earlier good copies, so a refused source did not
    // empty or replace it.
    EXPECT_EQ(PlainFileBytes(target), "copied bytes");
    EXPECT_TRUE(outside_->Unchanged());
  }
}

TEST_F(SafeFileTest, TemporaryIsExclusiveOfItsPatternAndGoesUnlessCommitted) {
  const std::string final = data_ + "BCCLAIM.SWP";
  std::string left;
  {
    platform::SafeTemporary temp;
    ASSERT_TRUE(temp.Create(final));
    left = temp.path();
    const std::string name = left.substr(data_.size());
    EXPECT_TRUE(platform::IsTemporaryNameFor(name, "BCCLAIM.SWP")) << name;
    // rfind with position 0 matches at the start alone, so this checks that the name begins with
    // the final name and this process's pid.
    EXPECT_EQ(name.rfind("BCCLAIM.SWP." + std::to_string(::getpid()) + ".", 0), 0u) << name;
    struct stat st {};
    ASSERT_EQ(::lstat(left.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0007, 0u);
    ASSERT_TRUE(temp.Write("half"));
  }
  // The block ended without a commit, so the destructor must have removed the half-written file,
  // and the final name was never made.
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_FALSE(std::filesystem::exists(final));

  platform::SafeTemporary first;
  ASSERT_TRUE(first.Create(final));
  ASSERT_TRUE(first.Write("first"));
  ASSERT_TRUE(first.CommitNoReplace());
  platform::SafeTemporary second;
  ASSERT_TRUE(second.Create(final));
  // Creating the second temporary succeeds although the final name exists. It is the rename that
  // must refuse, leaving the first writer's bytes.
  EXPECT_FALSE(second.CommitNoReplace());
  EXPECT_EQ(PlainFileBytes(final), "first");

  for (const char* name : {"BCCLAIM.SWP.12.AB.tmp"}) EXPECT_TRUE(platform::IsTemporaryNameFor(name, "BCCLAIM.SWP"));
  // Near misses, each failing at another step: "BCCLAIM.SWP.x.AB.tmp" has a letter for its pid,
  // "BCCLAIM.SWP.12..tmp" has an empty random part, and in "BCCLAIM.SWPX.12.AB.tmp" an X stands
  // where the dot must follow the final name.
  for (const char* name : {"BCCLAIM.SWP", "BCCLAIM.SWP.tmp", "BCCLAIM.SWP.x.AB.tmp", "BCCLAIM.SWP.12.AB",
                           "BCCLAIM.SWP.12..tmp", "BCCLAIM.SWPX.12.AB.tmp", "BCCLAIM.DBF"})
    EXPECT_FALSE(platform::IsTemporaryNameFor(name, "BCCLAIM.SWP")) << name;
}

TEST_F(SafeFileTest, DeadWritersTemporariesGoLiveOnesAndOthersStay) {
  const std::string final = data_ + "BSCLAIM.SWP";
  // A writer that is gone: its process made the temporary and died.
  const pid_t dead = ::fork();
  if (dead == 0) {
    platform::SafeTemporary temp;
    // Runs in the child, so the name carries the child's pid. Release then closes the file and
    // with it drops the lock, as the death of the writer would.
    temp.Create(final);
    temp.Release();
    ::_exit(0);
  }
  int status = 0;
  // The wait is needed for the test to hold: until it is reaped, a dead child still answers kill
  // with signal 0, and its temporary would count as in use.
  ASSERT_EQ(::waitpid(dead, &status, 0), dead);
  // A writer still at work: this process.
  platform::SafeTemporary live;
  ASSERT_TRUE(live.Create(final));
  // A link of the pattern, planted, with a pid that runs no more.
  const std::string planted = data_ + "BSCLAIM.SWP." + std::to_string(dead) + ".DEAD.tmp";
  // "DEAD" consists of hex letters, so the planted name fits the pattern and must be removed as a
  // link, with its target left alone.
  ASSERT_EQ(::symlink(outside_->file().c_str(), planted.c_str()), 0);
  // Files of other names.
  writeText(data_ + "BSCLAIM.DBF", "table");
  // After the final name and its dot just "bak" remains, too short to hold a pid and the ".tmp"
  // tail, so the file is not taken for a temporary.
  writeText(data_ + "BSCLAIM.SWP.bak", "other");

  const auto removed = platform::ClearDeadTemporaries(final);
  // The two are the dead child's temporary and the planted link. The live one stays because this
  // process, whose pid it carries, is running.
  EXPECT_EQ(removed.size(), 2u);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(data_)) left.push_back(entry.path().filename());
  // A folder is listed in no set order, so both lists are sorted before they are compared.
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = {"BSCLAIM.DBF", "BSCLAIM.SWP.bak", live.path().substr(data_.size())};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  EXPECT_TRUE(outside_->Unchanged());
}

TEST_F(SafeFileTest, CarriedNamesOnlyOfTheRunsPatternDirectlyInTheFolder) {
  const auto ofRun = [](std::string_view name) {
    // Asking for more than 4 characters keeps a bare ".ELG" from passing as a name of the run.
    return name.size() > 4 && name.substr(name.size() - 4) == ".ELG";
  };
  writeText(data_ + "REQ00001.ELG", "request");
  // This file really exists, so its refusal below comes from the pattern and not from a missing
  // file.
  writeText(data_ + "BCELGRQ.DBF", "table");
  ::mkdir((data_ + "sub").c_str(), 0770);
  writeText(data_ + "sub/REQ00003.ELG", "below");
  // These three names fit the run's pattern, so the text checks let them through and the look at
  // what stands there has to refuse them.
  PlantAt(data_ + "LINK.ELG", Plant::linkOut, *outside_);
  PlantAt(data_ + "FIFO.ELG", Plant::fifo, *outside_);
  PlantAt(data_ + "ZERO.ELG", Plant::linkToDevZero, *outside_);
  const std::string outsideFolder = outside_->folder();
  // One name as a file might carry it, with the answer expected. A good name with no file behind
  // it is ok with exists false, as REQ00002.ELG shows.
  struct Case {
    std::string carried;
    bool ok;
    bool exists;
  };
  const std::vector<Case> cases = {
      {"REQ00001.ELG", true, true},
      {data_ + "REQ00001.ELG", true, true},
      {data_ + "REQ00002.ELG", true, false},
      {data_ + "./REQ00001.ELG", true, true},
      {"BCELGRQ.DBF", false, false},                  // a table of the folder
      {data_ + "BCELGRQ.DBF", false, false},
      {"../outside/OUTSIDE.ELG", false, false},       // leading out
      {data_ + "../data/REQ00001.ELG", false, false}, // climbing, even back in
      {outsideFolder + "OUTSIDE.ELG", false, false},  // absolute, elsewhere
      {"sub/REQ00003.ELG", false, false},             // below the folder
      {"..", false, false},
      {"", false, false},
      {"REQ\\00001.ELG", false, false},
      {"REQ0000\n1.ELG", false, false},
      {"LINK.ELG", false, false},
      {"FIFO.ELG", false, false},
      {"ZERO.ELG", false, false},
      {data_, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.carried);
    const auto checked = platform::CheckCarriedName(data_, c.carried, ofRun);
    EXPECT_EQ(checked.ok, c.ok) << checked.reason;
    EXPECT_EQ(checked.exists, c.exists);
    // Holds in both directions: a refusal must give its reason, and an accepted name must not
    // carry one.
    EXPECT_EQ(checked.reason.empty(), c.ok);
    // The path is built from the folder and the bare name, so the spelling with "./" comes back
    // without it.
    if (c.ok) EXPECT_EQ(checked.path, data_ + platform::fileNameOf(c.carried));
  }
}

}  // namespace
