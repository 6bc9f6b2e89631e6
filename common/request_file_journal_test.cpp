// The journal of a request file run on its own: a run still going is left
// alone, a dead run's rows are put back and its file removed (an earlier
// file under the name stays), and a journal cut short by a kill counts only
// its whole lines.
#include "common/request_file_journal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/planted_files.h"

namespace common {
namespace {

namespace fs = std::filesystem;

class RequestFileJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestr-journal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = std::string(pattern) + "/";
    journal = dir + "RUN.JNL";
    file = dir + "REQUEST.DAT";
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Records what an undo is given.
  RowUndo recording() {
    return [this](const RequestFileRun& run) {
      undone = run.notes;
      return undoWorks;
    };
  }

  std::string dir, journal, file;
  std::vector<std::string> undone;
  bool undoWorks = true;
};

TEST_F(RequestFileJournalTest, ALiveRunIsLeftAloneAndADeadOneRolledBack) {
  write(file, "EARLIER");
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  if (child == 0) {
    RequestFileJournal j;
    if (!j.Begin(journal, file)) _exit(2);
    // The run writes its own file over the earlier one and notes two rows.
    write(file + ".new", "THIS RUN");
    fs::rename(file + ".new", file);
    j.Note("row 1");
    j.Note("row 2");
    (void)!::write(ready[1], "x", 1);
    char byte;
    (void)!::read(go[0], &byte, 1);
    _exit(0);  // dies without committing
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(RecoverDeadRequestFileRun(journal, dir, recording()), DeadRunRecovery::live);
  EXPECT_TRUE(undone.empty());
  EXPECT_EQ(read(file), "THIS RUN");
  (void)!::write(go[1], "x", 1);
  waitpid(child, nullptr, 0);

  EXPECT_EQ(RecoverDeadRequestFileRun(journal, dir, recording()), DeadRunRecovery::rolledBack);
  EXPECT_EQ(undone, (std::vector<std::string>{"row 1", "row 2"}));
  EXPECT_FALSE(fs::exists(file));  // the run's file goes
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_EQ(RecoverDeadRequestFileRun(journal, dir, recording()), DeadRunRecovery::none);
}

TEST_F(RequestFileJournalTest, TheFileThatStoodBeforeTheRunStaysAndAFailedUndoKeepsTheJournal) {
  write(file, "EARLIER");
  {
    RequestFileJournal j;
    ASSERT_TRUE(j.Begin(journal, file));
    ASSERT_TRUE(j.Note("row 1"));
    // A second run cannot begin while the journal is there.
    RequestFileJournal other;
    EXPECT_FALSE(other.Begin(journal, file));
  }
  undoWorks = false;
  EXPECT_EQ(RecoverDeadRequestFileRun(journal, dir, recording()), DeadRunRecovery::failed);
  EXPECT_TRUE(fs::exists(journal));
  undoWorks = true;
  EXPECT_EQ(RecoverDeadRequestFileRun(journal, dir, recording()), DeadRunRecovery::rolledBack);
  EXPECT_EQ(read(file), "EARLIER");
}

TEST_F(RequestFileJournalTest, OnlyWholeLinesCountAndACommitLeavesNothingToRecover) {
  write(file, "THIS RUN");
  const std::string head = "FILE=" + file + "\nBEFORE=NONE\n";
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> notes;
    bool fileRemoved;
  } cases[] = {
      {"a note cut short", head + "NOTE=row 1\nNOTE=ro", {"row 1"}, true},
      {"the head cut short", "FILE=" + file + "\nBEFO", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(file, "THIS RUN");
    write(journal, c.text);
    undone.clear();
    EXPECT_EQ(RecoverDeadRequestFileRun(journal, dir, recording()), DeadRunRecovery::rolledBack);
    EXPECT_EQ(undone, c.notes);
    EXPECT_EQ(fs::exists(file), !c.fileRemoved);
    EXPECT_FALSE(fs::exists(journal));
  }
  RequestFileJournal j;
  ASSERT_TRUE(j.Begin(journal, file));
  ASSERT_TRUE(j.Note("row 1"));
  ASSERT_TRUE(j.Commit());
  EXPECT_EQ(RecoverDeadRequestFileRun(journal, dir, recording()), DeadRunRecovery::none);
  EXPECT_TRUE(fs::exists(file));
}

// A journal is outside input: another user of the folder may plant one, or
// plant something at its name. What it names is removed only when it is a
// request file directly in the run's folder; anything else sets the journal
// aside, removes nothing, puts no row back and says what it found.
TEST_F(RequestFileJournalTest, APlantedOrForeignJournalIsSetAsideAndNothingRemoved) {
  using platform::testing::Plant;
  const platform::testing::Outside outside(dir + "../" + fs::path(dir).parent_path().filename().string() + "-outside");
  const std::string outsideFolder = outside.folder();
  write(dir + "BCELGRQ.DBF", "TABLE");
  write(dir + "KESTR32.INI", "[SETTINGS]");
  const struct Case {
    std::string name;
    std::optional<Plant> plantAtJournal;
    std::string named;                   // the request file the journal names
    std::optional<Plant> plantAtNamed;   // planted at the named file
  } cases[] = {
      {"a link out at the journal", Plant::linkOut, "", {}},
      {"a FIFO at the journal", Plant::fifo, "", {}},
      {"a link to a FIFO at the journal", Plant::linkToFifo, "", {}},
      {"a link to /dev/zero at the journal", Plant::linkToDevZero, "", {}},
      {"a file outside, by its whole name", {}, outside.file(), {}},
      {"a file outside, by a name leading out", {}, dir + "../" + fs::path(outsideFolder).parent_path().filename().string() + "/OUTSIDE.DAT", {}},
      {"the request table", {}, dir + "BCELGRQ.DBF", {}},
      {"the settings file", {}, dir + "KESTR32.INI", {}},
      {"a link out at the request file's name", {}, file, Plant::linkOut},
      {"a FIFO at the request file's name", {}, file, Plant::fifo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(journal);
    fs::remove(journal + ".DAMAGED");
    fs::remove(file);
    if (c.plantAtJournal)
      platform::testing::PlantAt(journal, *c.plantAtJournal, outside);
    else
      write(journal, "FILE=" + c.named + "\nBEFORE=NONE\nNOTE=row 1\n");
    if (c.plantAtNamed) platform::testing::PlantAt(c.named, *c.plantAtNamed, outside);
    undone.clear();
    const auto code = platform::testing::RunWithDeadline([&] {
      std::string found;
      const auto result = RecoverDeadRequestFileRun(journal, dir, recording(), &found);
      if (result != DeadRunRecovery::damaged) return 1;
      if (found.find("set aside") == std::string::npos) return 2;
      return undone.empty() ? 0 : 3;
    });
    ASSERT_TRUE(code.has_value()) << "the recovery did not end";
    EXPECT_EQ(*code, 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(journal)));
    EXPECT_TRUE(fs::exists(fs::symlink_status(journal + ".DAMAGED")));
    EXPECT_TRUE(outside.Unchanged());
    EXPECT_EQ(read(dir + "BCELGRQ.DBF"), "TABLE");
    EXPECT_EQ(read(dir + "KESTR32.INI"), "[SETTINGS]");
    if (c.plantAtNamed) EXPECT_TRUE(fs::exists(fs::symlink_status(c.named)));
  }
  // A journal of the run's own making still rolls back.
  fs::remove_all(outsideFolder);
  fs::remove(file);
  write(file, "THIS RUN");
  write(journal, "FILE=" + file + "\nBEFORE=NONE\nNOTE=row 1\n");
  EXPECT_EQ(RecoverDeadRequestFileRun(journal, dir, recording()), DeadRunRecovery::rolledBack);
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace common
