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
#include <fstream>
#include <string>
#include <vector>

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
  EXPECT_EQ(RecoverDeadRequestFileRun(journal, recording()), DeadRunRecovery::live);
  EXPECT_TRUE(undone.empty());
  EXPECT_EQ(read(file), "THIS RUN");
  (void)!::write(go[1], "x", 1);
  waitpid(child, nullptr, 0);

  EXPECT_EQ(RecoverDeadRequestFileRun(journal, recording()), DeadRunRecovery::rolledBack);
  EXPECT_EQ(undone, (std::vector<std::string>{"row 1", "row 2"}));
  EXPECT_FALSE(fs::exists(file));  // the run's file goes
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_EQ(RecoverDeadRequestFileRun(journal, recording()), DeadRunRecovery::none);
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
  EXPECT_EQ(RecoverDeadRequestFileRun(journal, recording()), DeadRunRecovery::failed);
  EXPECT_TRUE(fs::exists(journal));
  undoWorks = true;
  EXPECT_EQ(RecoverDeadRequestFileRun(journal, recording()), DeadRunRecovery::rolledBack);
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
    EXPECT_EQ(RecoverDeadRequestFileRun(journal, recording()), DeadRunRecovery::rolledBack);
    EXPECT_EQ(undone, c.notes);
    EXPECT_EQ(fs::exists(file), !c.fileRemoved);
    EXPECT_FALSE(fs::exists(journal));
  }
  RequestFileJournal j;
  ASSERT_TRUE(j.Begin(journal, file));
  ASSERT_TRUE(j.Note("row 1"));
  ASSERT_TRUE(j.Commit());
  EXPECT_EQ(RecoverDeadRequestFileRun(journal, recording()), DeadRunRecovery::none);
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace common
