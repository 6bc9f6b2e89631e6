/*
 * Runs the processing of claims over real header tables, once for each kind, with a scripted
 * validation. A test fills the table, scripts outcomes or an action during validation, calls run,
 * and then looks at the returned totals, the progress texts, the activity log, the boxes and the
 * results file. Besides the normal course the tests cover cancelling, a claim deleted under way, a
 * validation that throws, a results file that cannot be written and a process killed at successive
 * steps. The scripted validation leaves a claim's status alone unless onValidate changes it, so a
 * test can run the same claims again.
 */
#include "claims/operations/processing/process_run.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "claims/operations/processing/tests/process_run_fixture.h"
#include "platform/delphi/clock.h"

namespace claims::operations::processing {
namespace {

using testing::ProcessRunFixture;

class ProcessRun : public ProcessRunFixture {
 protected:
  // Compares the whole message, so leading blanks and column padding count.
  bool loggedLine(const std::string& text) const {
    const auto lines = logged();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
};

TEST_P(ProcessRun, CountsEveryOutcomeAndPutsTheReasonFirst) {
  // Ten of the twelve are selected: claim 11 has status ERR and reprocessing is off, and claim 12
  // is at location TR.
  AddClaims({{1, "UNP"}, {2, "UNP"}, {3, "UNP"}, {4, "UNP"}, {5, "UNP"}, {6, "UNP"}, {7, "UNP"}, {8, "UNP"},
             {9, "UNP"}, {10, "UNP"}, {11, "ERR"}, {12, "UNP", "MCA", 100, "TR"}});
  // 0 is clean, 1 non-fatal and 2 fatal. The other seven codes leave the claim unprocessed, and 42
  // stands for a code the run does not know.
  outcomes = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 8}, {10, 42}};
  // In claim order from the fourth claim on. Claim 5, at index 4 with outcome 4, gets entry 1, the
  // failed lock.
  const char* reasons[] = {"Unable To Process Claim (Cancelled By User)", "Unable To Process Claim (Lock Failed)",
                           "Unable To Process Claim (Claim Not Found = 6)", "Unable To Process Claim (System Error)",
                           "Claim Not Processed (Already Clean)", "Unable To Process Claim (Inappropriate Status)",
                           "Unable To Process Claim (Unknown Error)"};
  for (const bool details : {true, false}) {
    SCOPED_TRACE(details ? "with details" : "without details");
    TProcessClaimsInfo info;
    // Cleared so that each run's clean-ups count from 0; without it the second run would add 10
    // and 20 to cleanedAfter.
    validated.clear();
    ASSERT_TRUE(run(info, details));
    EXPECT_EQ(validated, (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(info.SelectedCount, 10);
    ASSERT_EQ(info.Claims.size(), 10u);
    EXPECT_EQ(info.CleanCount, 1);
    EXPECT_EQ(info.NonFatalCount, 1);
    EXPECT_EQ(info.FatalCount, 1);
    EXPECT_EQ(info.UnprocessedCount, 7);
    EXPECT_DOUBLE_EQ(info.UnprocessedCharges, 700);
    for (std::size_t i = 0; i < info.Claims.size(); ++i) {
      const TProcessClaimRecord& claim = info.Claims[i];
      EXPECT_EQ(claim.HasErrorList, details);
      // Without details no reason is stored either, so only the outcome tells why a claim was
      // left.
      if (!details) {
        EXPECT_TRUE(claim.Errors.empty());
        continue;
      }
      if (i < 3) {
        ASSERT_EQ(claim.Errors.size(), 1u);
        EXPECT_EQ(claim.Errors[0].Messages, "Missing PCN");
      } else {
        ASSERT_EQ(claim.Errors.size(), 2u);
        // The reason goes in front of the entries the validation made and is tied to no field.
        EXPECT_EQ(claim.Errors[0].Messages, reasons[i - 3]);
        EXPECT_FALSE(claim.Errors[0].FieldLevel);
        EXPECT_TRUE(claim.Errors[0].LinkedName.empty());
        EXPECT_EQ(claim.Errors[1].Messages, "Missing PCN");
      }
    }
    EXPECT_EQ(view.progress.back(), "Claim processing complete.");
  }
  EXPECT_EQ(cleanedAfter, (std::vector<std::size_t>{0, 10, 0, 10})) << "before the first claim and after the last";
  EXPECT_TRUE(loggedLine(std::string("Starting ") + kind().Word + " claim processing run"));
  EXPECT_TRUE(loggedLine("  Clean       : 1 claims valued at $100.00"));
  EXPECT_TRUE(loggedLine("  Non-Fatal   : 1 claims valued at $100.00"));
  // The logged figure for errors is fatal and non-fatal together, 1 + 1, while FatalCount holds
  // the fatal claim alone.
  EXPECT_TRUE(loggedLine("  Errors      : 2 claims valued at $200.00"));
  EXPECT_TRUE(loggedLine("  Unprocessed : 7 claims valued at $700.00"));
  EXPECT_TRUE(loggedLine("The claim processing operation has completed successfully."));
  EXPECT_TRUE(boxes().empty()) << "a run without its dialog shows no box";
}

TEST_P(ProcessRun, AClaimDeletedBeforeItsTurnIsSkippedButStillCounted) {
  AddClaims({{1, "UNP"}, {2, "UNP"}, {3, "UNP"}});
  onValidate = [this](long number) {
    // Claim 2 is already selected when it disappears, so the run has to notice the deletion at the
    // claim's turn.
    if (number == 1) DeleteClaim(2);
  };
  TProcessClaimsInfo info;
  ASSERT_TRUE(run(info, true));
  EXPECT_EQ(validated, (std::vector<long>{1, 3}));
  EXPECT_EQ(info.Claims.size(), 2u);
  EXPECT_EQ(info.SelectedCount, 3);
  // The skipped claim does not advance the count, which is why "1 of 3" comes twice in a row and
  // the run never reports 3 of 3 here.
  const std::vector<std::string> expected{"Processing claims (1 of 3 completed)",
                                          "Processing claims (1 of 3 completed)",
                                          "Processing claims (2 of 3 completed)"};
  EXPECT_TRUE(std::search(view.progress.begin(), view.progress.end(), expected.begin(), expected.end()) !=
              view.progress.end());
}

TEST_P(ProcessRun, ACancelStopsAfterTheClaimUnderWayAndKeepsItsOutcome) {
  struct Case {
    const char* what;
    long cancelAt;
    bool fromClaimForm;  // "Cancel Run" of the claim form, else the dialog's Cancel
    std::vector<long> validated;
  };
  // The cases on claim 3 matter most: nothing is left to stop, yet the run must still end as
  // cancelled.
  const Case cases[] = {
      {"dialog cancel while the last claim is validated", 3, false, {1, 2, 3}},
      {"claim form cancel on the first claim", 1, true, {1}},
      {"claim form cancel on the last claim", 3, true, {1, 2, 3}},
  };
  AddClaims({{1, "UNP"}, {2, "UNP"}, {3, "UNP"}});
  // Claim 1 is fatal and the others clean, so the two counters together must equal the number of
  // validated claims.
  outcomes = {{1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    validated.clear();
    // The run before leaves the flag set, and the next one would see a cancel at once.
    view.cancel = false;
    onValidate = [&](long number) {
      if (number != c.cancelAt) return;
      if (c.fromClaimForm)
        this->c->CancelProcessRunRequested = true;
      else
        view.cancel = true;
    };
    TProcessClaimsInfo info;
    EXPECT_FALSE(run(info, false));
    EXPECT_EQ(validated, c.validated);
    EXPECT_EQ(info.Claims.size(), c.validated.size());
    EXPECT_EQ(info.FatalCount, 1) << "the claim's outcome is counted";
    EXPECT_EQ(info.CleanCount + info.FatalCount, static_cast<int>(c.validated.size()));
    // The run takes the claim form's request back, or it would also cancel the next run.
    EXPECT_FALSE(this->c->CancelProcessRunRequested);
    // True for the claim form's cancel as well: the run passes that request on to the view.
    EXPECT_TRUE(view.cancel);
    EXPECT_EQ(view.progress.back(), "Claim processing operation cancelled");
  }
  EXPECT_TRUE(loggedLine("The claim processing operation has been cancelled at the user's request. It is "
                         "probable that some claims remain unprocessed."));
}

TEST_P(ProcessRun, NoClaimsLogsTheWordingOfItsFilters) {
  struct Case {
    const char* lob;
    const char* user;
    bool reprocess;
    const char* message;
  };
  const char* filtered = "There are no claims eligible for processing based on the specified filter criteria.";
  const Case cases[] = {
      {"", "", false, "There are no unprocessed claims in the system."},
      {"MC", "", false, filtered},
      {"", "ANN", false, filtered},  // the user ID setting is off: not applied, still counted
      {"", "", true, filtered},
  };
  // Neither claim can be selected with any of these filters: one is already clean, the other is at
  // location TR. Only the wording differs between the cases.
  AddClaims({{1, "CLN"}, {2, "UNP", "MCA", 100, "TR"}});
  // The run has to manage with a null view.
  withView = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TProcessClaimsInfo info;
    info.LobFilter = c.lob;
    info.UserIDFilter = c.user;
    info.ReprocessErrorClaims = c.reprocess;
    // With a fresh log the last message can only come from this run.
    std::filesystem::remove(install + kind().ActivityLog);
    // Finding nothing to do is not a failure, so the run returns true.
    EXPECT_TRUE(run(info, true));
    EXPECT_EQ(info.SelectedCount, 0);
    EXPECT_EQ(logged().back(), c.message);
  }
  EXPECT_TRUE(validated.empty());
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(autoPrints, 0);
}

TEST_P(ProcessRun, WithItsDialogTheFinalMessageIsAlsoABox) {
  AddClaims({{1, "UNP"}});
  showDialog = true;
  TProcessClaimsInfo info;
  ASSERT_TRUE(run(info, false));
  ASSERT_EQ(boxes(), std::vector<std::string>{"The claim processing operation has completed successfully."});
}

TEST_P(ProcessRun, AFailingValidationCleansUpAndPutsTheTableBack) {
  AddClaims({{1, "UNP"}, {2, "UNP"}});
  // The kind holds a pointer to its own setting, so this line switches on automatic printing for
  // whichever kind is under test.
  c->settings.*kind().AutoPrint = true;
  const DATA4 d = [&] {
    // The table is opened before the run and given a tag other than the one a claim is looked up
    // by, so the check below can tell whether the run puts it back.
    core::OpenSharedTable(kind().SharedSlot);
    return core::SharedTable(kind().SharedSlot)->DataHandle();
  }();
  d4tagSelect(d, d4tag(d, "CLM_ALL"));
  onValidate = [](long number) {
    if (number == 2) throw std::runtime_error("form failed");
  };
  TProcessClaimsInfo info;
  EXPECT_THROW(run(info, false), std::runtime_error);
  // Claim 2 was recorded before it threw, so the final clean-up sees two validated claims.
  EXPECT_EQ(cleanedAfter, (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(autoPrints, 1) << "what was done is still printed";
  EXPECT_EQ(d4tagSelected(d), d4tag(d, "CLM_ALL"));
  EXPECT_EQ(info.Claims.size(), 2u);
  // The claim that threw keeps its place in the list with outcome 3, one of the unprocessed codes.
  EXPECT_EQ(info.Claims[1].Outcome, 3);
}

TEST_P(ProcessRun, InteractiveRunsHandTheFlagOn) {
  AddClaims({{1, "UNP"}});
  expectInteractive = true;
  TProcessClaimsInfo info;
  EXPECT_TRUE(run(info, false));
  // The comparison of the flag sits in the scripted validation, so one validated claim proves that
  // it was made.
  EXPECT_EQ(validated.size(), 1u);
}

TEST_P(ProcessRun, TheResultsFileOfARunMatchesItsFixture) {
  AddClaims({{7, "UNP", "MCB", 12.5}, {8, "UNP", "COM", 40}});
  outcomes = {{8, 4}};
  c->settings.*kind().DumpResults = true;
  // Fixes the run's date in the first record at 20260402; the quarter day is 06:00.
  const platform::delphi::ScopedFixedClock clock(*platform::delphi::TryEncodeDate(2026, 4, 2) + 0.25);
  ProcessRunEnvironment env = environment();
  env.processClaim = [](long number, bool, edits::TEditValidationList* list) -> std::uint8_t {
    // The list is used without a null check because this run is started with details. Of the two
    // entries only this one reaches the file; the informational one below is left out.
    edits::SetEditValidationEntry(*list, {}, 5, "L_HCPCS(1)", 3, true, false, "Bad code\r\nSee the manual", "|0|",
                                  1, 0, 0);
    edits::SetEditValidationEntry(*list, {}, 9, "C_NOTE", 1, false, false, "Just so you know", "|i0|", 0, 0, 0);
    return number == 8 ? 4 : 2;
  };
  TProcessClaimsInfo info;
  ASSERT_TRUE(ProcessClaimsRun(kind(), env).Run(info, false, true));
  // With no filters set the TOB field is empty for both kinds, so one text serves both. Claim 7 is
  // the fatal 12.50 and claim 8 the unprocessed 40.00, whose reason precedes the validation's own
  // error.
  const std::string expected =
      "1|20260402|||" + std::string("|0|2|0|0.00|0|0.00|1|12.50|1|40.00\r\n") +
      "2|7|MCB||||||PATIENT7|||18991230|18991230|12.50|2\r\n"
      "3|7|1|1|L_HCPCS(1)|Bad code\r\nSee the manual|1|0|0\r\n"
      "2|8|COM||||||PATIENT8|||18991230|18991230|40.00|4\r\n"
      "3|8|0|0||Unable To Process Claim (Lock Failed)|0|0|0\r\n"
      "3|8|1|1|L_HCPCS(1)|Bad code\r\nSee the manual|1|0|0\r\n";
  std::ifstream in(c->folders.PrivateDir + kind().ResultsFile, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
}

// A results file that cannot be written (a folder stands at its name) does
// not undo a run that processed its claims: the user is told, the automatic
// report is printed and the run ends as it went.
TEST_P(ProcessRun, AResultsFileThatCannotBeWrittenIsReportedAndTheRunFinishes) {
  AddClaims({{1, "UNP"}, {2, "UNP"}});
  c->settings.*kind().DumpResults = true;
  c->settings.*kind().AutoPrint = true;
  const std::string results = c->folders.PrivateDir + kind().ResultsFile;
  // A folder cannot be replaced by a file, so the write fails whatever rights the user running the
  // tests has.
  std::filesystem::create_directories(results);
  showDialog = true;
  TProcessClaimsInfo info;
  ASSERT_TRUE(run(info, false));
  EXPECT_EQ(validated, (std::vector<long>{1, 2}));
  EXPECT_EQ(autoPrints, 1);
  const std::string message = "Unable to write the processing results file " + results + ": Is a directory.";
  // The order counts: the write failure is shown first, and the run still closes with its success
  // message.
  EXPECT_EQ(boxes(), (std::vector<std::string>{message, "The claim processing operation has completed successfully."}));
  const std::vector<std::string> log = logged();
  EXPECT_NE(std::find(log.begin(), log.end(), message), log.end());
  EXPECT_TRUE(std::filesystem::is_directory(results));
}

TEST_P(ProcessRun, AKilledRunLeavesEachClaimAsBeforeOrAsValidatedAndTheResultsWhole) {
  AddClaims({{1, "UNP"}, {2, "UNP"}, {3, "UNP"}});
  c->settings.*kind().DumpResults = true;
  const std::string results = c->folders.PrivateDir + kind().ResultsFile;
  std::filesystem::create_directories(c->folders.PrivateDir);
  const auto write = [](const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  };
  // Binary mode again, because the checks below look for CR LF.
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto statuses = [this] {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(headerTable());
    t.Open();
    std::string all;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) all += t.FieldAsString("STATUS") + " ";
    t.Close();
    return all;
  };
  // Needed after a killed round, since claims already set to CLN would not be selected again.
  const auto reset = [this] {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(headerTable());
    t.Open();
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      ASSERT_TRUE(t.RecordLock());
      t.ReplaceString("STATUS", "UNP");
      t.Flush();
      t.Unlock();
    }
    t.Close();
  };
  // The validation stands in for the claim form: one locked status write.
  onValidate = [this](long number) {
    const DATA4 d = core::SharedTable(kind().SharedSlot)->DataHandle();
    d4tagSelect(d, d4tag(d, "C_CLAIM"));
    ASSERT_TRUE(core::recordsets::SeekFirstLiveRow(d, core::recordsets::RecordSetKey(number)));
    // One row is locked, changed, flushed and unlocked before the next claim, so a kill can fall
    // between claims but must not leave a status half written.
    ASSERT_EQ(d4lock(d, d4recNo(d)), 0);
    ASSERT_TRUE(core::recordsets::RowChangeAllowed());
    f4assign(d4field(d, "STATUS"), "CLN");
    d4flush(d);
    d4unlock(d);
  };
  // Claims are validated in number order, so CLN can only spread from the left; "UNP CLN UNP "
  // would mean a lost or misplaced write. The closing blank comes from statuses().
  const std::vector<std::string> allowed{"UNP UNP UNP ", "CLN UNP UNP ", "CLN CLN UNP ", "CLN CLN CLN "};
  for (long n = 1;; ++n) {
    // Each round starts from known old content, so a file the killed run did not reach is easy to
    // tell.
    write(results, "old\r\n");
    // Open tables would be shared with the child through fork. Closing them first makes the child
    // open its own, and the parent reads the result afresh.
    core::FreeSharedTables();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      core::recordsets::testing::KillAfter(n);
      TProcessClaimsInfo info;
      // Details are on so that each claim gets a type 3 record, which the check for a whole file
      // relies on.
      run(info, true);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string now = statuses();
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), now), allowed.end()) << "killed at " << n << ": " << now;
    const std::string file = read(results);
    // Whole means that it starts with the totals record, holds the error record of claim 3, the
    // last one, and ends with a line end. A file cut short would miss at least one of the latter
    // two.
    const bool whole = file.rfind("1|", 0) == 0 && file.find("\r\n3|3|") != std::string::npos &&
                       file.size() > 2 && file.compare(file.size() - 2, 2, "\r\n") == 0;
    EXPECT_TRUE(file == "old\r\n" || whole) << "killed at " << n;
    // The first child to finish by itself ends the loop; by then all three claims must be CLN and
    // the new file in place.
    if (WIFEXITED(status)) {
      EXPECT_EQ(now, allowed.back());
      EXPECT_TRUE(whole);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    reset();
  }
}

// The names given here end up in the test names, where only letters, digits and underscores are
// allowed.
INSTANTIATE_TEST_SUITE_P(Kinds, ProcessRun, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "UB92" : "P1500"; });

}  // namespace
}  // namespace claims::operations::processing
