#include "platform/fileswap/file_set_swap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Crash {};

class FileSetSwap : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestr-swap-XXXXXX";
    dir = std::string(mkdtemp(pattern)) + "/";
    for (const char* ext : {"DBF", "DBT", "MDX"}) {
      write(std::string("T.") + ext, std::string("old ") + ext);
      write(std::string("_$000001.") + ext, std::string("new set ") + ext);
      entries.push_back({dir + "_$000001." + ext, dir + "T." + ext});
    }
    journal = platform::FileSetSwapJournalPath(dir + "t.dbf");
  }
  void TearDown() override {
    platform::SetFileSetSwapStepHook({});
    fs::remove_all(dir);
  }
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
  for (int crashAt = 0; crashAt <= 3; ++crashAt) {
    SCOPED_TRACE(crashAt);
    if (crashAt > 0) {
      fs::remove_all(dir);
      entries.clear();
      SetUp();
    }
    platform::SetFileSetSwapStepHook([crashAt](int step) {
      if (step == crashAt) throw Crash{};
    });
    EXPECT_THROW(platform::SwapFileSet(journal, entries), Crash);
    platform::SetFileSetSwapStepHook({});
    EXPECT_TRUE(platform::FileSetSwapPending(journal));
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
  EXPECT_EQ(files, 3u);
}

TEST_F(FileSetSwap, ARunningSwapIsLeftAlone) {
  // The recovery attempted while the swapper holds its journal.
  platform::SetFileSetSwapStepHook([this](int step) {
    if (step == 1) {
      EXPECT_EQ(platform::FinishFileSetSwap(journal), platform::SwapRecovery::InProgress);
      EXPECT_EQ(liveSet(), "mixed");
    }
  });
  platform::SwapFileSet(journal, entries);
  EXPECT_EQ(liveSet(), "new");
}

TEST_F(FileSetSwap, AMissingStagedFileStopsTheSwapBeforeAnyRename) {
  fs::remove(dir + "_$000001.DBT");
  EXPECT_THROW(platform::SwapFileSet(journal, entries), platform::FileSetSwapError);
  EXPECT_EQ(liveSet(), "old");
  EXPECT_FALSE(platform::FileSetSwapPending(journal));
}

TEST_F(FileSetSwap, AJournalThatCannotBeFinishedIsReported) {
  write("T.SWP", "KESTR32 FILE SET SWAP 1\n5\t_$GONE.DBF\tGONE.DBF\nEND\n");
  EXPECT_THROW(platform::FinishFileSetSwap(journal), platform::FileSetSwapError);
  write("T.SWP", "garbage");
  EXPECT_THROW(platform::FinishFileSetSwap(journal), platform::FileSetSwapError);
}

}  // namespace
