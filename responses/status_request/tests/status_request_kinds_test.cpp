// The request run of both claim kinds, one table of cases each over the
// institutional and the professional run: they share the run and differ in
// their tables, queue, library, settings, trace letter and texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "responses/status_request/tests/status_request_run_fixture.h"

namespace responses::status_request {
namespace {

namespace fs = std::filesystem;

class StatusRequestKinds : public testing::KindRunFixture {
 protected:
  // The families are handed out by reference, so their addresses stay good after this list is
  // gone.
  static std::vector<const StatusRequestFamily*> Kinds() {
    return {&InstitutionalStatusRequest(), &ProfessionalStatusRequest()};
  }
  // Returns the live list, not a copy, so a check after the run sees what the run left in it.
  std::vector<std::string>& QueueOf(const StatusRequestFamily& f) { return core::globalLists().*f.queue; }
  // What ClaimMarks gives for four untouched claims: no indicator and no date, and a trace number
  // only for claim 2.
  static std::vector<std::string> Unmarked() { return {"//", "//OLDTRACE2", "//", "//"}; }
};

// Claims 1 to 3 are at "TR" and get requested; claim 4 is at "CL" and must stay queued. With
// C_TOTCHGS at 100.50 each, the logged total is 3 x 100.50 = $301.50.
TEST_F(StatusRequestKinds, EachKindMarksItsRequestedClaimsWithItsOwnTraceLetter) {
  for (const StatusRequestFamily* kind : Kinds()) {
    const StatusRequestFamily& f = *kind;
    SCOPED_TRACE(f.kindWord);
    const StatusRequestFamily& other = f.institutional ? ProfessionalStatusRequest() : InstitutionalStatusRequest();
    FourClaims(f);
    // FourClaims empties only its own kind's history. In the second pass the other kind is the
    // institutional one, whose three rows from the first pass would break the last check.
    Empty(other.responseTable);
    ASSERT_TRUE(RunIt(f)) << LastMessage();
    const std::string letter(1, f.traceLetter);
    // A new trace number is the run date, ten digits and the kind's letter. Claim 2 already has a
    // trace number and keeps it, though it gets the same indicator and date.
    EXPECT_EQ(ClaimMarks(f), (std::vector<std::string>{"R/20250104/202501040000000001" + letter, "R/20250104/OLDTRACE2",
                                                       "R/20250104/202501040000000003" + letter, "//"}));
    EXPECT_EQ(HistoryRows(f), (std::vector<std::string>{"1 R 20250104", "2 R 20250104", "3 R 20250104"}));
    EXPECT_EQ(QueueOf(f), (std::vector<std::string>{"4|12/10/2024"}));
    const std::string sent = testing::ReadFile(server + RequestFile());
    EXPECT_EQ(sent.substr(0, 3), "ISA");
    EXPECT_NE(sent.find("TRN*1*202501040000000001" + letter), std::string::npos) << sent;
    EXPECT_NE(sent.find("TRN*1*OLDTRACE2"), std::string::npos);
    // The saved file starts with HDR and the sent one with ISA, which shows that the translator's
    // input was kept apart from its output.
    EXPECT_EQ(testing::ReadFile(server + f.savedRequestFile).substr(0, 3), "HDR");
    EXPECT_TRUE(fs::exists(install + "private/" + f.processTable + ".DBF"));
    EXPECT_EQ(window.progress.back(), "Claim status request complete (3 claims processed)");
    // Stops the test here if there are fewer than two entries, since the next line reads index 1.
    ASSERT_GE(messages.logs.size(), 2u);
    EXPECT_EQ(messages.logs[1], std::string("Starting ") + f.kindWord + " claim status request prepare operation");
    EXPECT_NE(std::find(messages.logs.begin(), messages.logs.end(),
                        std::string("Creating ") + f.kindWord + " claim status request process table"),
              messages.logs.end());
    EXPECT_NE(std::find(messages.logs.begin(), messages.logs.end(),
                        "  Requested status for 3 claims valued at $301.50"),
              messages.logs.end());
    // rfind with position 0 can match only at the start, so this compares a prefix without
    // searching the rest.
    EXPECT_EQ(LastMessage().rfind("The claim status request prepare operation has completed successfully. However, "
                                  "not all claims in the request queue were processed.",
                                  0),
              0u)
        << LastMessage();
    // The other kind's history is not touched.
    EXPECT_TRUE(HistoryRows(other).empty());
  }
}

// Runs every case for both kinds. Whatever step stops the run, the marks, the history, the four
// queue entries and the server folder must look as if it had not started.
TEST_F(StatusRequestKinds, EachKindsFailuresLeaveItsClaimsAndQueueAsTheyWere) {
  struct Case {
    const char* name;
    std::function<void(const StatusRequestFamily&)> setUp;
    std::string folder;  // the program folder, "" for the build's
    std::string message;
  };
  const Case cases[] = {
      {"no library", [](const StatusRequestFamily&) {}, "/nonexistent/",
       "Unable to load claim status request prepare library. The claim status request file has not been created."},
      {"a library error with its text",
       [this](const StatusRequestFamily&) { request.RequestFileName.Set("../REQ276.DAT"); }, "",
       "Error during claim status request file preparation [The claim status request file name is not a plain file "
       "name.]. The claim status request file has not been created."},
      {"a translator that does not end in time",
       [this](const StatusRequestFamily& f) {
         // The command sleeps five seconds and the wait limit of 200 runs out first, which the run
         // reports as exit code 97.
         c->settings.*f.translatorCommand = "/bin/sleep 5";
         c->settings.MaxWaitXlate276 = 200;
       },
       "", "Unable to generate the ANSI-276 format claim status request file (Exit Code = 97)."},
      {"a translator that fails with exit 3",
       [this](const StatusRequestFamily& f) {
         // The output path lies in a folder that does not exist, so the translator starts but
         // cannot write its result.
         c->settings.*f.translatorCommand =
             std::string(KESTR_PROGRAM_FOLDER) + "/XLATE276 XLATE276.REQ nofolder/XLATE276.DAT";
       },
       "", "Unable to generate the ANSI-276 format claim status request file (Exit Code = 3)."},
      {"a cancel in the progress method",
       [this](const StatusRequestFamily&) {
         // The lambda reads run when it is called, not when it is made: RunIt replaces the run
         // object after this setup.
         window.onUpdate = [this](const TClaimStatusPrepareStatus&) { run->RequestCancel(); };
       },
       "", "The claim status request prepare operation has been cancelled at the user's request."},
  };
  for (const StatusRequestFamily* kind : Kinds()) {
    const StatusRequestFamily& f = *kind;
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(f.kindWord) + ": " + k.name);
      // Also restores the settings, window and messages, so it must come before setUp, whose
      // changes it would otherwise undo.
      FourClaims(f);
      // FourClaims does not reset the file name, and the library error case changes it for the
      // cases that follow.
      request.RequestFileName.Set(f.institutional ? "BCREQ276.DAT" : "BSREQ276.DAT");
      k.setUp(f);
      const std::string folder = k.folder.empty() ? std::string(KESTR_PROGRAM_FOLDER) : root + k.folder;
      EXPECT_FALSE(RunIt(f, folder));
      EXPECT_EQ(LastMessage().rfind(k.message, 0), 0u) << LastMessage();
      EXPECT_EQ(ClaimMarks(f), Unmarked());
      EXPECT_TRUE(HistoryRows(f).empty());
      EXPECT_EQ(QueueOf(f).size(), 4u);
      // Both names are checked, so a file written under the other kind's name is noticed too.
      EXPECT_FALSE(fs::exists(server + "BCREQ276.DAT"));
      EXPECT_FALSE(fs::exists(server + "BSREQ276.DAT"));
    }
  }
}

// The mends of either kind: a failure at any write of the update, and a
// claim another process holds, leave claims, history, queue and server
// folder as they were.
TEST_F(StatusRequestKinds, EachKindPutsBackAFailedUpdateAndNeverWritesWithoutALock) {
  for (const StatusRequestFamily* kind : Kinds()) {
    const StatusRequestFamily& f = *kind;
    int failures = 0;
    // Tries n = 0, 2, 4 up to 12, seven runs for each kind, so the failure falls at a different
    // depth each time.
    for (long n = 0; n < 14; n += 2) {
      SCOPED_TRACE(std::string(f.kindWord) + " failing after " + std::to_string(n));
      FourClaims(f);
      run = std::make_unique<ClaimStatusRequestRun>(*c, f, messages, window, KESTR_PROGRAM_FOLDER);
      window.onUpdate = [n](const TClaimStatusPrepareStatus& status) {
        // Arms the failure only when the third and last row has been reported, so the writes
        // before that are not counted.
        if (status.RequestedCount + status.SkippedCount == 3) core::recordsets::testing::FailAfter(n);
      };
      const bool ok = run->Run(request);
      core::recordsets::testing::FailAfter(-1);
      // With a large n the run can finish before the failure comes due; there is then nothing to
      // put back.
      if (ok) continue;
      ++failures;
      EXPECT_EQ(ClaimMarks(f), Unmarked());
      EXPECT_TRUE(HistoryRows(f).empty());
      EXPECT_EQ(QueueOf(f).size(), 4u);
      EXPECT_FALSE(fs::exists(server + RequestFile()));
    }
    // Without this the test would pass even if no run had failed: at least three of the seven
    // must.
    EXPECT_GT(failures, 2) << f.kindWord;

    SCOPED_TRACE(std::string(f.kindWord) + ": a claim locked elsewhere");
    FourClaims(f);
    // A second engine instance stands for another process: its lock on a record shuts out the
    // first engine.
    const CODE4 elsewhere = code4initP();
    const DATA4 other = d4open(elsewhere, (data + ClaimTable(f)).c_str());
    // Record 3 is claim 3, because the claims were appended in order to an emptied table.
    ASSERT_EQ(d4lock(other, 3), 0);
    // Build and UpdateRequestDetails are called directly here instead of through Run, so the test
    // opens the shared claim table itself.
    core::OpenSharedTable(f.claimSlot);
    ASSERT_TRUE(Build(f));
    {
      // The library's choice: every row, the one the build could not lock too.
      dbaccess::TCBTable t;
      t.DataBaseName = kPrivateDataBaseName;
      t.SetFileAlias(f.processTable);
      t.Exclusive = dbaccess::TExclusive::exTrue;
      t.Open();
      for (t.GoTop(); !t.Eof(); t.Skip(1)) t.ReplaceBoolean("REQUESTED", true);
      t.Close();
    }
    run = std::make_unique<ClaimStatusRequestRun>(*c, f, messages, window, KESTR_PROGRAM_FOLDER);
    EXPECT_FALSE(run->UpdateRequestDetails(request));
    // Closes the second engine and with it the lock, before the claims are read back.
    code4initUndo(elsewhere);
    EXPECT_EQ(ClaimMarks(f), Unmarked());
    EXPECT_TRUE(HistoryRows(f).empty());
    EXPECT_EQ(QueueOf(f).size(), 4u);
    core::FreeSharedTables();
  }
}

}  // namespace
}  // namespace responses::status_request
