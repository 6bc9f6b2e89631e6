/*
 * Runs SwapFileSet and FinishFileSetSwap against real files in a fresh temporary folder. The
 * fixture lays down three live files whose text starts with "old" and three staged ones starting
 * with "new", so the text under the live names tells which set is in place. Tests stop a swap by
 * throwing from the step hook, or alter the staged files or the journal, then let
 * FinishFileSetSwap act and check its answer, the live set and what remains in the folder.
 */
#include "platform/fileswap/file_set_swap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/testing/planted_files.h"

namespace {

namespace fs = std::filesystem;

// Thrown by the step hook in place of a real crash. It derives from nothing, so a handler for
// FileSetSwapError or std::exception cannot mistake it for a failed rename.
struct Crash {};

class FileSetSwap : public ::testing::Test {
 protected:
  // Also called by a test body to start over. It appends to entries, so a second call needs them
  // cleared first.
  void SetUp() override {
    char pattern[] = "/tmp/kestr-swap-XXXXXX";
    // mkdtemp fills in the X's in place. The slash added here lets names simply be appended to
    // dir.
    dir = std::string(mkdtemp(pattern)) + "/";
    // The order of the entries is the order of the renames: step 0 is the DBF, 1 the DBT, 2 the
    // MDX.
    for (const char* ext : {"DBF", "DBT", "MDX"}) {
      write(std::string("T.") + ext, std::string("old ") + ext);
      write(std::string("_$000001.") + ext, std::string("new set ") + ext);
      entries.push_back({dir + "_$000001." + ext, dir + "T." + ext});
    }
    // Lower case on purpose, although the files are named T.*: the journal's name must come out
    // upper-cased regardless.
    journal = platform::FileSetSwapJournalPath(dir + "t.dbf");
  }
  // The hook is not part of the fixture and would outlive it; a lambda left there could throw into
  // the next test or use a dead this.
  void TearDown() override {
    platform::SetFileSetSwapStepHook({});
    fs::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // next step.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir + name, std::ios::binary) << text; }
  std::string read(const std::string& name) {
    std::ifstream in(dir + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // "old" or "new" when all three live files agree, else "mixed".
  std::string liveSet() {
    int fresh = 0;
    // A missing file reads as empty and counts as not new, so "old" alone does not prove that the
    // old files are still there.
    for (const char* ext : {"DBF", "DBT", "MDX"}) fresh += read(std::string("T.") + ext).rfind("new", 0) == 0;
    return fresh == 0 ? "old" : fresh == 3 ? "new" : "mixed";
  }

  std::string dir, journal;
  std::vector<platform::FileSwapEntry> entries;
};

TEST_F(FileSetSwap, TheJournalLiesBesideTheDataFileUnderTheUpperCasedName) {
  EXPECT_EQ(journal, dir + "T.SWP");
}

TEST_F(FileSetSwap, ASwapInterruptedAtAnyRenameIsFinishedByTheNextOpen) {
  // 0 stops before the first rename, 1 and 2 between renames, 3 after the last one with the
  // journal still in place.
  for (int crashAt = 0; crashAt <= 3; ++crashAt) {
    SCOPED_TRACE(crashAt);
    if (crashAt > 0) {
      // SetUp makes another folder and overwrites dir, so the old folder has to go while its name
      // is still known.
      fs::remove_all(dir);
      entries.clear();
      SetUp();
    }
    platform::SetFileSetSwapStepHook([crashAt](int step) {
      if (step == crashAt) throw Crash{};
    });
    EXPECT_THROW(platform::SwapFileSet(journal, entries), Crash);
    // Cleared before recovery, so the hook cannot throw there.
    platform::SetFileSetSwapStepHook({});
    EXPECT_TRUE(platform::FileSetSwapPending(journal));
    // Finished is expected even for 0, where nothing was renamed yet. Getting it instead of
    // InProgress also shows that the exception released the journal's lock.
    EXPECT_EQ(platform::FinishFileSetSwap(journal), platform::SwapRecovery::Finished);
    EXPECT_EQ(liveSet(), "new");
    EXPECT_FALSE(platform::FileSetSwapPending(journal));
    EXPECT_FALSE(fs::exists(dir + "_$000001.DBF"));
  }
}

TEST_F(FileSetSwap, AnUnbegunSwapWhoseStagedFileChangedIsUndone) {
  platform::SetFileSetSwapStepHook([](int step) {
    if (step == 0) throw Crash{};
  });
  EXPECT_THROW(platform::SwapFileSet(journal, entries), Crash);
  // The staged MDX shrinks from 11 bytes to 9. With no rename done, the old set is still whole and
  // going back is possible; the intact staged DBF is removed too.
  write("_$000001.MDX", "truncated");
  EXPECT_EQ(platform::FinishFileSetSwap(journal), platform::SwapRecovery::Undone);
  EXPECT_EQ(liveSet(), "old");
  EXPECT_FALSE(fs::exists(dir + "_$000001.DBF"));
  EXPECT_FALSE(platform::FileSetSwapPending(journal));
}

TEST_F(FileSetSwap, AFinishedSwapLeavesNothingBehind) {
  platform::SwapFileSet(journal, entries);
  EXPECT_EQ(liveSet(), "new");
  EXPECT_EQ(platform::FinishFileSetSwap(journal), platform::SwapRecovery::NoJournal);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  // Just the three live files: a leftover journal, staged file or temporary of whatever name would
  // raise the count.
  EXPECT_EQ(files, 3u);
}

TEST_F(FileSetSwap, ARunningSwapIsLeftAlone) {
  // The recovery attempted while the swapper holds its journal.
  platform::SetFileSetSwapStepHook([this](int step) {
    // At step 1 the DBF is renamed and the other two are not, hence "mixed". The call comes from
    // the swapping thread itself, which works because an OFD lock belongs to the open file, not to
    // the process.
    if (step == 1) {
      EXPECT_EQ(platform::FinishFileSetSwap(journal), platform::SwapRecovery::InProgress);
      EXPECT_EQ(liveSet(), "mixed");
    }
  });
  platform::SwapFileSet(journal, entries);
  EXPECT_EQ(liveSet(), "new");
}

TEST_F(FileSetSwap, AMissingStagedFileStopsTheSwapBeforeAnyRename) {
  // The second of three entries: were files checked one by one while renaming, the DBF would
  // already be new and the set "mixed".
  fs::remove(dir + "_$000001.DBT");
  EXPECT_THROW(platform::SwapFileSet(journal, entries), platform::FileSetSwapError);
  EXPECT_EQ(liveSet(), "old");
  EXPECT_FALSE(platform::FileSetSwapPending(journal));
}

TEST_F(FileSetSwap, AJournalThatCannotBeFinishedIsReported) {
  // Neither file named here exists, so no set can be made whole.
  write("T.SWP", "KESTR32 FILE SET SWAP 1\n5\t_$GONE.DBF\tGONE.DBF\nEND\n");
  EXPECT_THROW(platform::FinishFileSetSwap(journal), platform::FileSetSwapError);
  write("T.SWP", "garbage");
  EXPECT_THROW(platform::FinishFileSetSwap(journal), platform::FileSetSwapError);
}

// The journal is outside input: a plant at its name, or a journal naming
// files that are not a swap's, sets it aside and moves nothing, and the
// call ends. The next call finds no journal.
TEST_F(FileSetSwap, APlantedOrForeignJournalIsSetAsideAndNothingMoved) {
  using platform::testing::Plant;
  // A sibling of dir, named after it: outside the journal's folder but beside it in /tmp, where a
  // wrongly allowed rename could really succeed.
  const platform::testing::Outside outside(dir + "../" + fs::path(dir).parent_path().filename().string() + "-out");
  const std::string back = "../" + fs::path(outside.folder()).parent_path().filename().string() + "/";
  const std::string head = "KESTR32 FILE SET SWAP 1\n";
  struct Case {
    std::string name;
    // When set, this is planted at the journal's path and text is unused; otherwise text becomes
    // the journal.
    std::optional<Plant> plant;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a link out at the journal", Plant::linkOut, ""},
      {"a FIFO at the journal", Plant::fifo, ""},
      {"a link to a FIFO at the journal", Plant::linkToFifo, ""},
      {"a link to /dev/zero at the journal", Plant::linkToDevZero, ""},
      {"a file from outside moved in as the table", {}, head + "34\t" + outside.file() + "\tT.DBF\nEND\n"},
      {"the table moved out over a file outside", {}, head + "7\tT.DBF\t" + outside.file() + "\nEND\n"},
      {"a name leading out", {}, head + "7\t" + back + "OUTSIDE.DAT\t" + back + "OUTSIDE.NEW\nEND\n"},
      {"a folder of the table's folder reached through a link", {}, head + "34\tOUT/OUTSIDE.DAT\tT.DBF\nEND\n"},
      {"a staged file that is a link out", {}, head + "34\tLINK.$$$\tT.DBF\nEND\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(journal);
    // A leftover from the previous case would satisfy the check for the set-aside journal below.
    fs::remove(journal + ".DAMAGED");
    fs::remove(dir + "LINK.$$$");
    for (const char* ext : {"DBF", "DBT", "MDX"}) write(std::string("T.") + ext, std::string("old ") + ext);
    if (c.plant)
      platform::testing::PlantAt(journal, *c.plant, outside);
    else
      write("T.SWP", c.text);
    platform::testing::PlantAt(dir + "LINK.$$$", Plant::linkOut, outside);
    // Removes the link, not the folder behind it; creating the link again over an existing name
    // would throw.
    fs::remove(dir + "OUT");
    fs::create_directory_symlink(outside.folder(), dir + "OUT");
    // 0 means refused with the expected message, 2 refused with another, 1 not refused. The
    // deadline matters because opening a FIFO can block and /dev/zero has no end.
    const auto code = platform::testing::RunWithDeadline([&] {
      try {
        platform::FinishFileSetSwap(journal);
      } catch (const platform::FileSetSwapError& e) {
        return std::string(e.what()).find("set aside") != std::string::npos ? 0 : 2;
      }
      return 1;
    });
    ASSERT_TRUE(code.has_value()) << "the finishing did not end";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(outside.Unchanged());
    EXPECT_FALSE(fs::exists(outside.folder() + "OUTSIDE.NEW"));
    EXPECT_EQ(liveSet(), "old");
    // Needed beside liveSet: had T.DBF been moved out, it would read as empty and the set would
    // still be called "old".
    EXPECT_EQ(read("T.DBF"), "old DBF");
    // symlink_status looks at the link itself, so even a dangling one left at the name is noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(journal)));
    EXPECT_TRUE(fs::exists(fs::symlink_status(journal + ".DAMAGED")));
    EXPECT_EQ(platform::FinishFileSetSwap(journal), platform::SwapRecovery::NoJournal);
  }
}

// The swap's own journal is written under a fresh name: a link planted at
// the name the temporary once had is not written through.
TEST_F(FileSetSwap, TheJournalsTemporaryNeverFollowsAPlantedLink) {
  const platform::testing::Outside outside(dir + "../" + fs::path(dir).parent_path().filename().string() + "-out");
  platform::testing::PlantAt(journal + ".TMP", platform::testing::Plant::linkOut, outside);
  platform::SwapFileSet(journal, entries);
  EXPECT_EQ(liveSet(), "new");
  EXPECT_TRUE(outside.Unchanged());
  EXPECT_FALSE(platform::FileSetSwapPending(journal));
}

}  // namespace
