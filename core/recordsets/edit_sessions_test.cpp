#include "core/recordsets/edit_sessions.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fstream>
#include <sstream>

#include "core/recordsets/claim_record_sets.h"
#include "core/recordsets/record_set_fixture.h"
#include "platform/safefile/safe_file.h"
#include "platform/testing/planted_files.h"

namespace core::recordsets {
namespace {

using testing_support::RecordSetTest;

class EditSessions : public RecordSetTest {
 protected:
  void SetUp() override {
    RecordSetTest::SetUp();
    useTables(kClaimTablesUB92);
  }
  bool emptyAt(long number) const {
    for (const auto& [table, rows] : set(kClaimTablesUB92, number))
      if (!rows.empty()) return false;
    return true;
  }
  // The activity log's message that starts with `start`, its pieces joined
  // again (the log writes a long message over several lines).
  std::string loggedMessage(const std::string& start) const {
    std::istringstream lines(activityLog(true));
    std::string line, message;
    bool in = false;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t stamp = line.find("M: ");
      const std::string text = stamp == std::string::npos ? line : line.substr(stamp + 3);
      if (text.rfind(start, 0) == 0) {
        message = text;
        in = true;
      } else if (in && text.rfind("  ", 0) == 0) {
        message += " " + text.substr(2);
      } else {
        in = false;
      }
    }
    return message;
  }
  // An edit of n under its journal: copy made, header and a line changed.
  void editUnder(long n, EditStage stage) {
    ASSERT_TRUE(BeginEditSession(ctx, "BCCLAIM", n));
    ASSERT_TRUE(PreserveClaimUB92(ctx, n));
    ASSERT_TRUE(MarkEditSession(ctx, "BCCLAIM", n, EditStage::Editing));
    openCallerTable("BCCLAIM", "CLM_ALL", n);
    ASSERT_EQ(f4assign(d4field(caller, "STATUS"), "CLN"), 0);
    ASSERT_EQ(d4flush(caller), 0);
    addRow("BCLINES", n, 77);
    ASSERT_TRUE(MarkEditSession(ctx, "BCCLAIM", n, stage));
    d4close(caller);
    caller = 0;
  }
};

TEST_F(EditSessions, EachStageIsSettledAsItsEditWouldHaveEnded) {
  enum class After { original, edited, gone };
  const struct {
    EditStage stage;
    After after;
    const char* logged;
  } cases[] = {
      {EditStage::Editing, After::original, "its edit by TESTER"},
      {EditStage::Keeping, After::edited, "the shadow copy its"},
      {EditStage::Purging, After::gone, "its cancelled edit by"},
  };
  long n = 10;
  for (const auto& k : cases) {
    ++n;
    SCOPED_TRACE(n);
    addSet(kClaimTablesUB92, n, 1);
    const auto original = set(kClaimTablesUB92, n);
    editUnder(n, k.stage);
    const auto edited = set(kClaimTablesUB92, n);
    ASSERT_NE(edited, original);
    EXPECT_EQ(RollBackInterruptedEdits(ctx), 1);
    switch (k.after) {
      case After::original: EXPECT_EQ(set(kClaimTablesUB92, n), original); break;
      case After::edited: EXPECT_EQ(set(kClaimTablesUB92, n), edited); break;
      case After::gone: EXPECT_TRUE(emptyAt(n)); break;
    }
    EXPECT_TRUE(emptyAt(-n));
    EXPECT_TRUE(journals().empty());
    EXPECT_NE(activityLog(true).find("Claim " + std::to_string(n) + ": " + k.logged), std::string::npos)
        << activityLog(true);
  }
  EXPECT_EQ(RollBackInterruptedEdits(ctx), 0);
}

// What writers killed before their rename left goes at the next start: the
// temporaries of the documents' journals (both kinds, of the layer's shape
// and of the fixed name before it) and of a table's pack journal. A
// temporary whose writer is at work and the files of other names stay.
TEST_F(EditSessions, TheNextStartClearsTheTemporariesOfWritersThatAreGone) {
  const pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const std::string of = "." + std::to_string(dead) + ".0a1b2c3d4e5f6a7b.tmp";
  const std::vector<std::string> gone{"BCCLAIM_EDIT_5.JNL" + of, "BSCLAIM_EDIT_6.JNL" + of, "BCCLAIM_COPY_-5.JNL" + of,
                                      "BCCLAIM_EDIT_8.JNL.tmp",  "BSCLAIM_COPY_-9.JNL.tmp",  "BCLINES.PCK" + of};
  const std::vector<std::string> others{"NOTOURS.TXT" + of, "BCCLAIM_EDIT_5.JNL.notes", "OTHER_EDIT_5.JNL" + of};
  for (const auto& names : {gone, others})
    for (const std::string& name : names) std::ofstream(ctx.dataDir + name) << "EDITING\n";
  platform::SafeTemporary live;
  ASSERT_TRUE(live.Create(ctx.dataDir + "BCCLAIM_EDIT_7.JNL")) << live.reason();
  RollBackInterruptedEdits(ctx);
  for (const std::string& name : gone) EXPECT_FALSE(std::filesystem::exists(ctx.dataDir + name)) << name;
  for (const std::string& name : others) EXPECT_TRUE(std::filesystem::exists(ctx.dataDir + name)) << name;
  EXPECT_TRUE(std::filesystem::exists(live.path()));

  // The next settling of a document clears its own, and only its own.
  const std::vector<std::string> ofTwelve{"BCCLAIM_EDIT_12.JNL" + of, "BCCLAIM_COPY_-12.JNL" + of,
                                          "BCCLAIM_RESTORE_12.JNL.tmp"};
  for (const std::string& name : ofTwelve) std::ofstream(ctx.dataDir + name) << "EDITING\n";
  std::ofstream(ctx.dataDir + "BCCLAIM_EDIT_13.JNL" + of) << "EDITING\n";
  ASSERT_TRUE(BeginEditSession(ctx, "BCCLAIM", 12));
  ASSERT_TRUE(EndEditSession(ctx, "BCCLAIM", 12));
  for (const std::string& name : ofTwelve) EXPECT_FALSE(std::filesystem::exists(ctx.dataDir + name)) << name;
  EXPECT_TRUE(std::filesystem::exists(ctx.dataDir + "BCCLAIM_EDIT_13.JNL" + of));
}

// A journal is written through a fresh temporary of its writer's own: a
// link planted at a name a writer once used leads nowhere.
TEST_F(EditSessions, AJournalIsNeverWrittenThroughALinkAtATemporarysName) {
  const std::string outside = ctx.dataDir + "../outside.txt";
  std::ofstream(outside) << "PAYROLL\n";
  std::filesystem::create_symlink(outside, ctx.dataDir + "BCCLAIM_EDIT_5.JNL.tmp");
  ASSERT_TRUE(BeginEditSession(ctx, "BCCLAIM", 5));
  std::ifstream in(outside);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "PAYROLL");
  EXPECT_TRUE(EndEditSession(ctx, "BCCLAIM", 5));
  EXPECT_TRUE(std::filesystem::exists(outside));
  std::filesystem::remove(outside);
}

// Another user of the data folder may put anything at a journal's name: the
// start-up's settling and a claim's open neither wait on a FIFO nor read
// without end, follow no link out, and leave the claim as it stands.
TEST_F(EditSessions, APlantAtAJournalsNameIsNeverFollowedNorWaitedOn) {
  addSet(kClaimTablesUB92, 5, 1);
  const auto original = set(kClaimTablesUB92, 5);
  for (const platform::testing::Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::Outside outside(ctx.dataDir + "../outside/");
    platform::testing::PlantAt(ctx.dataDir + "BCCLAIM_EDIT_5.JNL", plant, outside);
    const auto ended = platform::testing::RunWithDeadline(
        [&] {
          return RollBackInterruptedEdits(ctx) == 0 && !EditUnderWay(ctx, "BCCLAIM", 5) &&
                         RollBackInterruptedEdit(ctx, "BCCLAIM", 5) == EditRollBack::None
                     ? 0
                     : 1;
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(ended.has_value()) << "the settling did not end";
    if (ended) EXPECT_EQ(*ended, 0);
    EXPECT_TRUE(outside.Unchanged());
    EXPECT_EQ(set(kClaimTablesUB92, 5), original);
    std::filesystem::remove_all(outside.folder());
  }
}

TEST_F(EditSessions, ACopyStoppedHalfWayIsDroppedAndTheClaimKept) {
  addSet(kClaimTablesUB92, 5, 1);
  const auto original = set(kClaimTablesUB92, 5);
  ASSERT_TRUE(BeginEditSession(ctx, "BCCLAIM", 5));
  testing::FailAfter(6);
  EXPECT_FALSE(PreserveClaimUB92(ctx, 5));
  testing::FailAfter(-1);
  ASSERT_FALSE(emptyAt(-5));
  EXPECT_EQ(RollBackInterruptedEdits(ctx), 1);
  EXPECT_EQ(set(kClaimTablesUB92, 5), original);
  EXPECT_TRUE(emptyAt(-5));
  EXPECT_TRUE(journals().empty());
}

TEST_F(EditSessions, TheOnlyCopyOfAnUnfinishedEditIsNeverDropped) {
  addSet(kClaimTablesUB92, 5, 1);
  const auto original = set(kClaimTablesUB92, 5);
  editUnder(5, EditStage::Editing);
  const auto shadow = set(kClaimTablesUB92, -5);
  EXPECT_FALSE(PreserveClaimUB92(ctx, 5));
  EXPECT_FALSE(DiscardPreservedClaimUB92(ctx, 5));
  EXPECT_FALSE(CleanupPreservedClaimUB92(ctx, 5));
  EXPECT_EQ(set(kClaimTablesUB92, -5), shadow);
  EXPECT_NE(activityLog(true).find("waits to be rolled back"), std::string::npos);

  // The session's lock still held: it is the session's to finish.
  openCallerTable("BCCLAIM", "CLM_ALL", 5);
  EXPECT_EQ(RollBackInterruptedEdit(ctx, "BCCLAIM", 5), EditRollBack::Live);
  EXPECT_EQ(set(kClaimTablesUB92, -5), shadow);
  // The caller holding the lock itself rolls it back.
  EXPECT_EQ(RollBackInterruptedEdit(ctx, "BCCLAIM", 5, caller), EditRollBack::RolledBack);
  EXPECT_EQ(set(kClaimTablesUB92, 5), original);
  EXPECT_TRUE(emptyAt(-5));
  EXPECT_TRUE(journals().empty());
}

// A journal another program left or damaged, or one of an edit whose copy
// is gone: the claim stays and the journal goes, and the log says what was
// found and done, never that changes were rolled back when there was no
// copy to roll them back from.
TEST_F(EditSessions, AForeignOrShadowLessJournalSaysWhatWasFoundAndDone) {
  const struct {
    const char* name;
    const char* text;
    bool claim, shadow;
    const char* logged;
  } cases[] = {
      {"garbage", "\x01garbage here\n", true, false,
       "its edit journal holds no stage an edit writes (\"?garbage here\"); there was no shadow copy to roll back "
       "from, so the document was left as it stands. The journal was removed."},
      {"empty", "", true, false,
       "its edit journal was empty; there was no shadow copy to roll back from, so the document was left as it "
       "stands."},
      {"an unknown stage", "REWINDING\nby TESTER\n", true, false, "holds no stage an edit writes (\"REWINDING\")"},
      {"an edit without its shadow copy", "EDITING\nby TESTER\n", true, false,
       "its edit by TESTER did not end (the program was stopped during it); there was no shadow copy to roll back "
       "from"},
      {"a claim that is gone", "EDITING\nby TESTER\n", false, false,
       "the document is no longer there and there was no shadow copy, so nothing was rolled back."},
      {"an unknown stage over a shadow copy", "REWINDING\n", true, true,
       "holds no stage an edit writes (\"REWINDING\"); its unsaved changes were rolled back to the document as it "
       "was before the edit."},
  };
  long n = 30;
  for (const auto& k : cases) {
    ++n;
    SCOPED_TRACE(k.name);
    if (k.claim) addSet(kClaimTablesUB92, n, 1);
    if (k.shadow) {
      ASSERT_TRUE(PreserveClaimUB92(ctx, n));
      openCallerTable("BCCLAIM", "CLM_ALL", n);
      ASSERT_EQ(f4assign(d4field(caller, "STATUS"), "CLN"), 0);
      ASSERT_EQ(d4flush(caller), 0);
      d4close(caller);
      caller = 0;
    }
    const auto before = set(kClaimTablesUB92, n);
    std::ofstream(ctx.dataDir + "BCCLAIM_EDIT_" + std::to_string(n) + ".JNL", std::ios::binary) << k.text;
    EXPECT_EQ(RollBackInterruptedEdits(ctx), 1);
    if (!k.shadow) EXPECT_EQ(set(kClaimTablesUB92, n), before);
    EXPECT_TRUE(emptyAt(-n));
    EXPECT_TRUE(journals().empty());
    const std::string message = loggedMessage("Claim " + std::to_string(n) + ": ");
    EXPECT_NE(message.find(k.logged), std::string::npos) << message;
    if (!k.shadow) EXPECT_EQ(message.find("were rolled back"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace core::recordsets
