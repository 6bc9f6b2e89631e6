// The import reversal over real tables: the recorded run and the choice, the
// list's source, the delete loop with claims changed or locked elsewhere, and
// a reversal killed at every row change.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "claims/operations/import/import_entry.h"
#include "claims/operations/import/import_reversal.h"
#include "claims/operations/import/tests/import_fixture.h"
#include "claims/operations/import/tests/import_lock_elsewhere.h"
#include "core/access_lock.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/engine/include/engine4.h"

namespace claims::operations::import {
namespace {

namespace rs = core::recordsets;

// Starts each test with three unprocessed institutional claims, 101 to 103, brought in by a real
// import run. The helpers then read or change the header table through an engine handle of their
// own, apart from the tables the reversal uses.
class Reversal : public testing::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    c->settings.ClaimImportUB92Method = kMethodIntermediate;
    request.ImportMethod = kMethodIntermediate;
    writeImportFile("PMRPH.OUT", testing::ClaimLine("P1", "10.00") + testing::ClaimLine("P2", "20.00") +
                                     testing::ClaimLine("P3", "1234.50"));
    ASSERT_TRUE(run(""));
    ASSERT_EQ(claims(), (std::vector<long>{101, 102, 103}));
    // The import's own messages are dropped, so said() and texts() see just what the reversal
    // shows.
    ui.clear();
  }

  std::vector<std::string> texts() const { return ui.texts(); }
  bool said(const std::string& text) const {
    for (const std::string& t : texts())
      if (t.find(text) != std::string::npos) return true;
    return false;
  }

  // Reads the record again on each call, so a test gets the parameters of whatever the settings
  // file holds at that moment.
  ReversalParameters mostRecent() const {
    const RecordedImportRun recorded = ReadRecordedImportRun(*c, kind());
    return ReversalChoice(true, recorded).Parameters(ReversalOption::mostRecent, "", "");
  }
  // SetUp imported the claims today, so a range of this one day covers all three.
  ReversalParameters today() const {
    const std::string date = platform::delphi::FormatDateTime("mm/dd/yyyy", platform::delphi::Date());
    return ReversalChoice(true, {}).Parameters(ReversalOption::dateRange, date, date);
  }

  // Another workstation's change to a claim's header row.
  void setField(long claim, const char* field, const char* value, const char* table = "BCCLAIM") {
    // A fresh engine session opens the table separately, so a reversal that already built its list
    // is not told of the change.
    const CODE4 code = code4initP();
    const DATA4 d = d4open(code, (data + table).c_str());
    ASSERT_NE(d, 0);
    // The claim number has a different field name outside the header table.
    const char* key = std::string(table) == "BCCLAIM" ? "CLAIM" : "C_CLAIM";
    for (int r = d4top(d); r == 0; r = d4skip(d, 1)) {
      if (f4long(d4field(d, key)) != claim) continue;
      // The record is locked before it is assigned, and the loop stops at the first row with this
      // claim number.
      ASSERT_EQ(d4lock(d, d4recNo(d)), 0);
      f4assign(d4field(d, field), value);
      break;
    }
    d4close(d);
    code4initUndo(code);
  }
  // Returns an empty string when no row has the claim number. Character fields are padded to their
  // width with blanks, so these are trimmed to let "UNP" compare equal.
  std::string field(long claim, const char* name) {
    std::string value;
    const CODE4 code = code4initP();
    const DATA4 d = d4open(code, (data + "BCCLAIM").c_str());
    for (int r = d4top(d); r == 0; r = d4skip(d, 1))
      if (f4long(d4field(d, "CLAIM")) == claim) value = f4str(d4field(d, name));
    d4close(d);
    code4initUndo(code);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
  }
  std::vector<std::string> statuses() {
    return {field(101, "STATUS"), field(102, "STATUS"), field(103, "STATUS")};
  }
  // Keeps the order of the rows, so the comparisons check the order of the list as well as its
  // content.
  static std::vector<long> listed(ClaimImportReversal& r) {
    std::vector<long> numbers;
    for (const ReversalRow& row : r.Rows()) numbers.push_back(row.claim);
    return numbers;
  }
  std::string journal() const { return data + "BCCLAIM_REVERSE_0.JNL"; }
};

TEST_F(Reversal, TheRecordedRunAndContinue) {
  const RecordedImportRun recorded = ReadRecordedImportRun(*c, kind());
  EXPECT_TRUE(recorded.usable);
  EXPECT_EQ(recorded.firstClaim, 101);
  EXPECT_EQ(recorded.lastClaim, 103);
  const ReversalChoice choice(true, recorded);
  // The recorded date carries a time of day as its fraction; floor leaves the bare day for the
  // label.
  EXPECT_EQ(choice.RunLabel(),
            "(Imported: " + platform::delphi::FormatDateTime("mm/dd/yyyy", std::floor(recorded.date)) + ")");
  EXPECT_TRUE(choice.ContinueEnabled(ReversalOption::mostRecent, "", ""));
  // With no option chosen, even a valid pair of dates does not enable Continue.
  EXPECT_FALSE(choice.ContinueEnabled(ReversalOption::none, "01/01/2026", "01/02/2026"));

  struct Case {
    const char* from;
    const char* thru;
    bool enabled;
  };
  // A range of a single day is accepted. A start after the end, a month of 13 and a blank date
  // mask are refused.
  for (const Case& k : {Case{"01/01/2026", "01/02/2026", true}, Case{"01/02/2026", "01/02/2026", true},
                        Case{"01/03/2026", "01/02/2026", false}, Case{"13/45/2026", "01/02/2026", false},
                        Case{"  /  /    ", "01/02/2026", false}})
    EXPECT_EQ(choice.ContinueEnabled(ReversalOption::dateRange, k.from, k.thru), k.enabled) << k.from;
  // A date range is not bounded by claim numbers, which -1 in both fields expresses.
  const ReversalParameters range = choice.Parameters(ReversalOption::dateRange, "01/01/2026", "01/02/2026");
  EXPECT_EQ(range.firstClaim, -1);
  EXPECT_EQ(range.lastClaim, -1);

  // No run recorded, a run a failed import invalidated, an unreadable date.
  for (const char* ini : {"[Claim]\r\n",
                          "[Claim]\r\nClaimImportMostRecentStartDate=01/05/2026\r\n"
                          "ClaimImportMostRecentFirstClaim=-1\r\nClaimImportMostRecentLastClaim=-1\r\n",
                          "[Claim]\r\nClaimImportMostRecentStartDate=soon\r\n"
                          "ClaimImportMostRecentFirstClaim=1\r\nClaimImportMostRecentLastClaim=2\r\n",
                          "[Claim]\r\nClaimImportMostRecentStartDate=01/05/2026\r\n"
                          "ClaimImportMostRecentFirstClaim=5\r\nClaimImportMostRecentLastClaim=4\r\n"}) {
    // Each text replaces the whole file, so no key survives from the case before. The last one has
    // a good date, but its first claim 5 lies above its last claim 4, which also makes the run
    // unusable.
    core::test_support::writeFile(server + "KESTR32.INI", ini);
    const ReversalChoice none(true, ReadRecordedImportRun(*c, kind()));
    EXPECT_FALSE(none.Run().usable) << ini;
    EXPECT_EQ(none.RunLabel(), "") << ini;
    EXPECT_FALSE(none.ContinueEnabled(ReversalOption::mostRecent, "", "")) << ini;
  }
}

TEST_F(Reversal, TheSourceOfTheList) {
  // A rejected row of the run (claim 0) is not listed.
  {
    // The table object lives only in this block, so it is gone before the reversal opens the same
    // table.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCIMPPR");
    t.Open();
    t.AppendStart();
    t.ReplaceInteger("C_CLAIM", 0);
    t.ReplaceString("C_PATLNAME", "REJECTED");
    t.ReplaceBoolean("IMPORTED", false);
    ASSERT_TRUE(t.AppendEnd());
  }
  {
    ClaimImportReversal fromRun(*c, mostRecent(), ui);
    EXPECT_TRUE(fromRun.FromProcessTable());
    EXPECT_EQ(listed(fromRun), (std::vector<long>{101, 102, 103}));
  }
  // A processed claim is no candidate of a date range.
  setField(102, "STATUS", "CLN");
  {
    ClaimImportReversal range(*c, today(), ui);
    EXPECT_FALSE(range.FromProcessTable());
    EXPECT_EQ(listed(range), (std::vector<long>{101, 103}));
  }
  // Without the process table the run falls back to its dates and numbers.
  std::filesystem::remove(data + "BCIMPPR.DBF");
  // The record of the run lies in the settings file and not in the process table, so it can still
  // be read after the table is removed.
  ReversalParameters run = mostRecent();
  // Claim 103 is unprocessed and of the same date, so the upper bound of 101 alone keeps it off
  // the list.
  run.lastClaim = 101;
  ClaimImportReversal fallback(*c, run, ui);
  EXPECT_FALSE(fallback.FromProcessTable());
  EXPECT_NE(fallback.ClaimFilter().find(".AND.(CLAIM>=101).AND.(CLAIM<=101)"), std::string::npos);
  EXPECT_EQ(listed(fallback), (std::vector<long>{101}));
}

TEST_F(Reversal, CheckMarksAndAnEmptyGrid) {
  ClaimImportReversal r(*c, mostRecent(), ui);
  EXPECT_FALSE(r.DeleteEnabled());
  r.Toggle(102);
  EXPECT_TRUE(r.Checked(102));
  // A second toggle takes the mark away again, and with no mark left there is nothing to delete.
  r.Toggle(102);
  EXPECT_FALSE(r.DeleteEnabled());
  r.CheckAll();
  EXPECT_TRUE(r.Checked(101) && r.Checked(103));
  r.UncheckAll();
  EXPECT_FALSE(r.DeleteEnabled());

  ReversalParameters empty = today();
  // Dates count in days, so this moves the range 400 days back, where no claim of the fixture was
  // imported.
  empty.startDate = empty.endDate = empty.startDate - 400;
  ClaimImportReversal none(*c, empty, ui);
  none.CheckAll();
  EXPECT_FALSE(none.DeleteEnabled());
  // With nothing checked the call returns false before it asks for a confirmation, hence no texts
  // at all.
  EXPECT_FALSE(none.DeleteChecked());
  EXPECT_TRUE(texts().empty());
}

// Between the list and Delete another workstation processes 102 and
// transmits 103: from either source nothing but 101 is deleted.
TEST_F(Reversal, ClaimsChangedSinceTheListWasBuilt) {
  for (const bool fromRun : {true, false}) {
    SCOPED_TRACE(fromRun ? "process table" : "date range");
    // The first pass leaves 101 deleted and the others altered, so the second pass needs all three
    // claims put back.
    for (const long claim : {101L, 102L, 103L}) {
      setField(claim, "STATUS", "UNP");
      setField(claim, "LOCATION", "CL");
    }
    ui.clear();
    ClaimImportReversal r(*c, fromRun ? mostRecent() : today(), ui);
    r.CheckAll();
    // These changes come after the rows were read and checked, so the delete loop has to look at
    // the live claim again and not trust its list.
    setField(102, "STATUS", "CLN");
    setField(103, "LOCATION", "TR");
    ASSERT_TRUE(r.DeleteChecked());
    // Claim 103 still reads UNP because only its location was changed; it was passed over, not
    // deleted.
    EXPECT_EQ(statuses(), (std::vector<std::string>{"DEL", "CLN", "UNP"}));
    EXPECT_TRUE(said("Ready to delete the selected claims?"));
    EXPECT_TRUE(said("Claim for patient 'DOE' with total charges of $20.00 has been processed and cannot be deleted."));
    // Only a list taken from the process table reports 103 as no longer existing; the date range
    // leaves the claim without this message.
    EXPECT_EQ(said("Unprocessed claim for patient 'DOE' with total charges of $1,234.50 no longer exists."), fromRun);
    EXPECT_FALSE(std::filesystem::exists(journal()));
  }
}

TEST_F(Reversal, ACancelChangesNothing) {
  ClaimImportReversal r(*c, mostRecent(), ui);
  r.CheckAll();
  // The answer is queued beforehand, because DeleteChecked asks its question and reads the reply
  // within the one call.
  ui.answerNext(platform::ModalResult::cancel);
  EXPECT_FALSE(r.DeleteChecked());
  EXPECT_EQ(statuses(), (std::vector<std::string>{"UNP", "UNP", "UNP"}));
}

TEST_F(Reversal, AClaimLockedByAnotherProcessIsLeft) {
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child opens the table after the fork, so the record lock belongs to its own process and
    // not to the test's.
    const CODE4 other = code4initP();
    const DATA4 d = d4open(other, (data + "BCCLAIM").c_str());
    char b = 'F';
    for (int r = d4top(d); r == 0; r = d4skip(d, 1))
      if (f4long(d4field(d, "CLAIM")) == 102) b = d4lock(d, d4recNo(d)) == 0 ? 'L' : 'F';
    // Reports the outcome, then waits in read with the lock still held; a missing claim or a
    // refused lock is sent as F.
    if (write(toParent[1], &b, 1) != 1 || read(toChild[0], &b, 1) != 1) _exit(2);
    _exit(0);
  }
  char b = 0;
  // Waiting for the byte makes sure that the lock stands before the reversal begins.
  ASSERT_EQ(read(toParent[0], &b, 1), 1);
  ASSERT_EQ(b, 'L');
  {
    // The block ends the reversal before the child is told to go, so the lock covers the whole
    // delete loop.
    ClaimImportReversal r(*c, today(), ui);
    r.CheckAll();
    EXPECT_TRUE(r.DeleteChecked());
  }
  EXPECT_EQ(write(toChild[1], &b, 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The two claims around the locked one are deleted and the call returns true, so one locked
  // claim does not stop the rest.
  EXPECT_EQ(statuses(), (std::vector<std::string>{"DEL", "UNP", "DEL"}));
  EXPECT_TRUE(said("Claim for patient 'DOE' with total charges of $20.00 is locked by another user and cannot be "
                   "deleted."));
}

// Killed at every row change or file step: the next reversal, or the claim
// menu, finds the claims as before or finishes them to as after.
TEST_F(Reversal, KilledAtEveryStepEndsAsBeforeOrAfter) {
  // Each round lets the child get one step further than the last. The first child that outlives
  // its limit ends the loop, so the number of steps need not be known here.
  long step = 1;
  for (; step < 50; ++step) {
    for (const long claim : {101L, 102L, 103L}) setField(claim, "STATUS", "UNP");
    // Releases the shared tables before the fork, so the child does not start with handles it
    // shares with the parent.
    core::FreeSharedTables();
    const pid_t child = fork();
    if (child == 0) {
      // Armed in the child alone; the parent has to survive to do the recovery.
      rs::testing::KillAfter(step);
      ClaimImportReversal r(*c, mostRecent(), ui);
      r.CheckAll();
      r.DeleteChecked();
      _exit(0);
    }
    int how = 0;
    waitpid(child, &how, 0);
    // A kill shows as a signal, while a child that got through the whole reversal leaves by _exit.
    const bool killed = WIFSIGNALED(how);
    // Must be looked up before the recovery, which removes the journal.
    const bool journalled = std::filesystem::exists(journal());
    // Even steps recover through the claim menu's routine, which runs here within a registered
    // session; odd steps use the call for the next reversal.
    if (step % 2 == 0) {
      ASSERT_TRUE(core::userAccess().RegisterUserSession());
      EndInterruptedImportRuns(true);
      core::userAccess().UnregisterUserSession();
    } else {
      EXPECT_TRUE(FinishInterruptedReversal(*c, kind()));
    }
    const auto now = statuses();
    const bool before = now == std::vector<std::string>{"UNP", "UNP", "UNP"};
    const bool after = now == std::vector<std::string>{"DEL", "DEL", "DEL"};
    // Exactly one of the two must hold. A half-done result such as DEL, UNP, UNP matches neither,
    // so both are false and the check fails.
    EXPECT_TRUE(before != after) << "step " << step;
    // Claims may stay as before only if the child died without leaving a journal; once one exists,
    // the recovery has to finish the deletion.
    EXPECT_TRUE(before ? !journalled : true) << "step " << step;
    EXPECT_FALSE(std::filesystem::exists(journal())) << "step " << step;
    if (!killed) break;
  }
  // More than three steps shows that kills really took place, and fewer than 50 shows that the
  // loop ended on a completed reversal and did not run out.
  EXPECT_GT(step, 3);
  EXPECT_LT(step, 50);
}

// The menu's reversal runs under the claim import lock: refused while
// another process holds it; otherwise it first ends a dead import run.
TEST_F(Reversal, TheMenuEntryTakesTheImportLockAndEndsADeadRunFirst) {
  // Forked before the test registers its own session, so the child registers one for itself and
  // does not inherit the parent's.
  testing::ImportLockElsewhere elsewhere;
  ASSERT_TRUE(elsewhere.held());
  ASSERT_TRUE(core::userAccess().RegisterUserSession());
  int utilities = 0;
  ReverseClaimImportFromMenu(true, [&] { ++utilities; });
  EXPECT_EQ(utilities, 0);
  EXPECT_TRUE(said("Please perform this reversal operation at a later time."));
  // Returns after the child has ended, so the second call from the menu finds the lock free.
  elsewhere.release();

  // A journal left by an import that died: its claims go before the utility starts.
  core::test_support::writeFile(data + kind().JournalName, "IMPORT|46000.5|101|END\n");
  // The check inside the callback proves the order: the journal names 101, and claims 101 to 103
  // are all gone by the time the utility starts.
  ReverseClaimImportFromMenu(true, [&] {
    ++utilities;
    EXPECT_TRUE(claims().empty());
  });
  core::userAccess().UnregisterUserSession();
  // One call was refused and one went through.
  EXPECT_EQ(utilities, 1);
  EXPECT_FALSE(std::filesystem::exists(data + kind().JournalName));
}

// The professional twin: its recorded run, its process table and its claims.
TEST_F(Reversal, TheProfessionalKind) {
  c->settings.ClaimImport1500Method = kMethodIntermediate;
  // The fixture's request belongs to the institutional import of SetUp, so a professional one
  // replaces it before the method is set.
  request = core::BuildScheduledImportRequest(*c, false);
  request.ImportMethod = kMethodIntermediate;
  writeImportFile("PMRPH.OUT", testing::ClaimLine("S1", "10.00", "MCB") + testing::ClaimLine("S2", "20.00", "MCB"),
                  false);
  ASSERT_TRUE(run("", false));
  const std::vector<long> imported = claims(false);
  ASSERT_EQ(imported.size(), 2u);
  const RecordedImportRun recorded = ReadRecordedImportRun(*c, kind(false));
  ASSERT_TRUE(recorded.usable);
  ClaimImportReversal r(*c, ReversalChoice(false, recorded).Parameters(ReversalOption::mostRecent, "", ""), ui);
  EXPECT_TRUE(r.FromProcessTable());
  EXPECT_EQ(listed(r), imported);
  r.CheckAll();
  ASSERT_TRUE(r.DeleteChecked());
  EXPECT_EQ(statuses(), (std::vector<std::string>{"UNP", "UNP", "UNP"}));  // the institutional claims stay
  ClaimImportReversal again(*c, today(), ui);
  // today() asks for the institutional kind, so its three untouched claims are still offered.
  EXPECT_EQ(again.Rows().size(), 3u);
  ReversalParameters professionalToday = today();
  // The same day for the other kind lists nothing, since both professional claims have just been
  // deleted.
  professionalToday.institutional = false;
  EXPECT_TRUE(ClaimImportReversal(*c, professionalToday, ui).Rows().empty());
}

}  // namespace
}  // namespace claims::operations::import
