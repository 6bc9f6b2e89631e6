// A run killed at any step: the next import (or claim menu) finds the claims
// as before the run or as after it, never half imported.
#include <gtest/gtest.h>
#include <functional>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "claims/operations/import/import_entry.h"
#include "core/access_lock.h"
#include "claims/operations/import/import_journal.h"
#include "claims/operations/import/import_run.h"
#include "claims/operations/import/tests/import_fixture.h"
#include "core/recordsets/claim_record_sets.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/testing/planted_files.h"

namespace claims::operations::import {
namespace {

class InterruptedRun : public testing::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    c->settings.ClaimImportUB92Method = kMethodIntermediate;
    request.ImportMethod = kMethodIntermediate;
    writeImportFile("PMRPH.OUT", testing::ClaimLine("P1") + testing::ClaimLine("P2") + testing::ClaimLine("P3"));
  }

  // The run in a child that ends at the n-th row change or file step, or at
  // the k-th progress record of the library. True when the child was killed.
  bool runKilledAt(long step, int status) {
    core::FreeSharedTables();
    const pid_t child = fork();
    if (child == 0) {
      core::recordsets::testing::KillAfter(step);
      int seen = 0;
      host.onLibraryStatus = [&](const common::TClaimImportStatusInfo&) {
        if (status > 0 && ++seen >= status) raise(SIGKILL);
      };
      run("");
      _exit(0);
    }
    int how = 0;
    waitpid(child, &how, 0);
    return WIFSIGNALED(how);
  }

  void expectWholeOutcome(const std::string& label) {
    // The next import ends what the dead run began.
    const ImportEnvironment env = environment();
    ASSERT_TRUE(EndInterruptedImportRun(env)) << label;
    const std::vector<long> live = claims();
    const bool before = live.empty();
    const bool after = live.size() == 3;
    EXPECT_TRUE(before || after) << label << ": " << live.size() << " claims";
    if (before) {
      EXPECT_FALSE(processTableExists()) << label;
      // The record names no claim of the run: untouched, or invalidated.
      const std::string record = recordedRun();
      EXPECT_TRUE(record == "||" || record.ends_with("|-1|-1")) << label << ": " << record;
    } else {
      EXPECT_EQ(processRows().size(), 3u) << label;
    }
    EXPECT_FALSE(std::filesystem::exists(data + kind().JournalName)) << label;
  }

  void reset() {
    for (const long claim : claims()) {
      const core::recordsets::RecordSetContext ctx{static_cast<CODE4>(c->CodeBaseSession), data, "", nullptr};
      core::recordsets::DeleteClaimUB92(ctx, claim, 0, false);
    }
    core::test_support::writeFile(server + "KESTR32.INI", "[Claim]\r\n");
  }
};

TEST_F(InterruptedRun, KilledAtEveryStepEndsAsBeforeOrAfter) {
  long step = 1;
  for (; step < 200; ++step) {
    reset();
    const bool killed = runKilledAt(step, 0);
    expectWholeOutcome("step " + std::to_string(step));
    if (!killed) break;
  }
  // The hook saw the run's steps (journal, table, record, ...), and it ended.
  EXPECT_GT(step, 3);
  EXPECT_LT(step, 200);
  for (int status = 1; status <= 4; ++status) {
    reset();
    EXPECT_TRUE(runKilledAt(0, status)) << status;
    expectWholeOutcome("progress record " + std::to_string(status));
  }
}

TEST_F(InterruptedRun, AJournalItsRunStillHoldsIsLeftAlone) {
  ImportJournal journal;
  ASSERT_TRUE(journal.Begin(data, kind().JournalName, 46000.5, 101));
  const ImportEnvironment env = environment();
  EXPECT_TRUE(EndInterruptedImportRun(env));
  EXPECT_TRUE(std::filesystem::exists(data + kind().JournalName));
  journal.End();
  EXPECT_FALSE(std::filesystem::exists(data + kind().JournalName));

  InterruptedImportRun parsed;
  EXPECT_TRUE(ParseImportJournal("IMPORT|46000.5000000000|101|END\n", parsed));
  EXPECT_EQ(parsed.firstClaim, 101);
  for (const char* cut : {"IMPORT|46000.5|10", "IMPORT|46000.5|101|EN", "", "OTHER|1|1|END"})
    EXPECT_FALSE(ParseImportJournal(cut, parsed)) << cut;
}

// What another user of the data folder may plant at the journal's name or
// at the temporary name it once had: the journal is written beside it and
// renamed over it, never through it, and the next run's look at the journal
// ends in time and leaves the plant's target as it was.
TEST_F(InterruptedRun, APlantAtTheJournalsNamesIsNeverFollowedNorWaitedOn) {
  using platform::testing::Plant;
  const std::string journalPath = data + kind().JournalName;
  platform::testing::Outside outside(data + "../outside/");
  for (const Plant plant : platform::testing::kAllPlants) {
    for (const std::string& at : {journalPath, journalPath + ".TMP"}) {
      SCOPED_TRACE(std::string(platform::testing::PlantName(plant)) + " at " + at);
      platform::testing::PlantAt(at, plant, outside);
      const ImportEnvironment env = environment();
      const auto ended = platform::testing::RunWithDeadline([&] { return EndInterruptedImportRun(env) ? 0 : 1; });
      ASSERT_TRUE(ended.has_value()) << "the look at the journal did not end";
      EXPECT_EQ(*ended, 0);
      const auto begun = platform::testing::RunWithDeadline([&] {
        ImportJournal journal;
        if (!journal.Begin(data, kind().JournalName, 46000.5, 101)) return 1;
        const auto text = platform::testing::PlainFileBytes(journalPath);
        return text && text->starts_with("IMPORT|") ? 0 : 2;
      });
      ASSERT_TRUE(begun.has_value()) << "the journal's writing did not end";
      EXPECT_EQ(*begun, 0);
      EXPECT_TRUE(outside.Unchanged());
      std::filesystem::remove(at);
      std::filesystem::remove(journalPath);
    }
  }
}

}  // namespace
}  // namespace claims::operations::import

namespace claims::operations::import {
namespace {

// Opening the claim menu ends the dead run as the next import would.
TEST_F(InterruptedRun, TheClaimMenuEndsADeadRun) {
  ASSERT_TRUE(runKilledAt(0, 2));
  ASSERT_TRUE(std::filesystem::exists(data + kind().JournalName));
  ASSERT_TRUE(core::userAccess().RegisterUserSession());
  EndInterruptedImportRuns(true);
  core::userAccess().UnregisterUserSession();
  EXPECT_TRUE(claims().empty());
  EXPECT_FALSE(processTableExists());
  EXPECT_FALSE(std::filesystem::exists(data + kind().JournalName));
}

}  // namespace
}  // namespace claims::operations::import

namespace claims::operations::import {
namespace {

// A run killed after a claim's process row and before its document: the row
// names a claim that never was, and the ending copes with it.
TEST_F(InterruptedRun, AProcessRowWithoutItsClaimIsPassedOver) {
  ASSERT_TRUE(run(""));
  ASSERT_EQ(claims(), (std::vector<long>{101, 102, 103}));
  const core::recordsets::RecordSetContext ctx{static_cast<CODE4>(c->CodeBaseSession), data, "", nullptr};
  ASSERT_TRUE(core::recordsets::DeleteClaimUB92(ctx, 103, 0, false));
  core::test_support::writeFile(data + kind().JournalName, "IMPORT|46000.5|101|END\n");
  const ImportEnvironment env = environment();
  EXPECT_TRUE(EndInterruptedImportRun(env));
  EXPECT_TRUE(claims().empty());
  EXPECT_FALSE(processTableExists());
  EXPECT_EQ(recordedRun().substr(10), "|-1|-1");
}

}  // namespace
}  // namespace claims::operations::import

namespace claims::operations::import {
namespace {

// A run killed after its library finished, whose claims other workstations
// then took up: ending it takes back only the claim nobody touched.
class DeadRunWorkedOnSince : public InterruptedRun {
 protected:
  void SetUp() override {
    InterruptedRun::SetUp();
    writeImportFile("PMRPH.OUT", testing::ClaimLine("P1") + testing::ClaimLine("P2") + testing::ClaimLine("P3") +
                                     testing::ClaimLine("P4") + testing::ClaimLine("P5"));
    prepareDeadRun();
  }

  // The run's claims: the first processed, the second also transmitted, the
  // third edited and saved, the others as the run left them.
  void prepareDeadRun() {
    reset();
    ASSERT_TRUE(run(""));
    runClaims = claims();
    ASSERT_EQ(runClaims.size(), 5u);
    setHeader(runClaims[0], "STATUS", "CLN");
    setHeader(runClaims[1], "STATUS", "CLN");
    setHeader(runClaims[1], "LOCATION", "TR");
    setHeader(runClaims[2], "DT_UPDATED", "20260110");
    core::test_support::writeFile(data + kind().JournalName,
                                  "IMPORT|46000.5|" + std::to_string(runClaims[0]) + "|END\n");
  }
  std::vector<long> kept() const { return {runClaims[0], runClaims[1], runClaims[2]}; }

  void setHeader(long claim, const char* field, const char* value) {
    withHeader(claim, [&](DATA4 d) { f4assign(d4field(d, field), value); });
  }
  // fn on the claim's header row, locked, on a handle of its own.
  void withHeader(long claim, const std::function<void(DATA4)>& fn, bool keepLocked = false) {
    const CODE4 code = code4initP();
    const std::string table = data + kind().HeaderTable;
    const DATA4 d = d4open(code, table.c_str());
    ASSERT_NE(d, 0);
    TAG4 tag = d4tag(d, "C_CLAIM");
    if (tag == 0 && i4open(d, (table + ".MDX").c_str()) != 0) tag = d4tag(d, "C_CLAIM");
    d4tagSelect(d, tag);
    ASSERT_EQ(d4seekDouble(d, static_cast<double>(claim)), 0);
    ASSERT_EQ(d4lock(d, d4recNo(d)), 0);
    fn(d);
    if (keepLocked) {
      d4flush(d);
      heldElsewhere_ = code;
      return;
    }
    d4unlock(d);
    d4close(d);
    code4initUndo(code);
  }
  void releaseElsewhere() {
    if (heldElsewhere_ == 0) return;
    code4initUndo(heldElsewhere_);
    heldElsewhere_ = 0;
  }
  void TearDown() override {
    releaseElsewhere();
    InterruptedRun::TearDown();
  }

  CODE4 heldElsewhere_ = 0;
  std::vector<long> runClaims;
};

TEST_F(DeadRunWorkedOnSince, OnlyTheUntouchedClaimIsTakenBack) {
  // 104 is open in a claim form elsewhere.
  withHeader(104, [](DATA4) {}, true);
  const ImportEnvironment env = environment();
  EXPECT_TRUE(EndInterruptedImportRun(env));
  EXPECT_EQ(claims(), (std::vector<long>{101, 102, 103, 104}));
  ASSERT_EQ(runClaims.front(), 101);
  EXPECT_FALSE(processTableExists());
  EXPECT_FALSE(std::filesystem::exists(data + kind().JournalName));
  const std::string log = activityLog();
  EXPECT_NE(log.find("Claim 101 of the interrupted run has been changed since (status CLN, location CL) and has "
                     "been kept"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Claim 102 of the interrupted run has been changed since (status CLN, location TR)"),
            std::string::npos);
  EXPECT_NE(log.find("Claim 103 of the interrupted run has been changed since (status UNP, location CL)"),
            std::string::npos);
  EXPECT_NE(log.find("Claim 104 of the interrupted run is in use by another user and has been kept"),
            std::string::npos);
}

TEST_F(DeadRunWorkedOnSince, KilledWhileEndingItKeepsThemAtEveryStep) {
  long step = 1;
  for (; step < 100; ++step) {
    core::FreeSharedTables();
    const pid_t child = fork();
    if (child == 0) {
      core::recordsets::testing::KillAfter(step);
      const ImportEnvironment env = environment();
      EndInterruptedImportRun(env);
      _exit(0);
    }
    int how = 0;
    waitpid(child, &how, 0);
    const bool killed = WIFSIGNALED(how);
    // The next opening of the claim menu finishes it.
    const ImportEnvironment env = environment();
    ASSERT_TRUE(EndInterruptedImportRun(env)) << step;
    EXPECT_EQ(claims(), kept()) << step;
    EXPECT_FALSE(processTableExists()) << step;
    EXPECT_FALSE(std::filesystem::exists(data + kind().JournalName)) << step;
    if (!killed) break;
    prepareDeadRun();
  }
  // The hook saw the deletions of both claims, and the ending finished.
  EXPECT_GT(step, 3);
  EXPECT_LT(step, 100);
}

}  // namespace
}  // namespace claims::operations::import
