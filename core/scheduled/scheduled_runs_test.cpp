#include "core/scheduled/scheduled_runs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <stdexcept>

#include "core/access_lock.h"
#include "core/activity_log.h"
#include "core/datacomm_tables.h"
#include "core/program_command.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/testing/wait_until.h"

namespace core {
namespace {

using testing::FieldValues;

// The recorders read the fixture's fields when they are called, not when they are installed, so a
// test can change an answer at any time before the run.
class ScheduledRuns : public testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Submitters", "Data Communications Setup"});
    // Records the warn argument as text, since whether a warning is asked for depends on which
    // locks the run takes.
    locks.acquireExclusiveSystemAccess = [this](bool warn) {
      lockCalls.push_back(std::string("exclusive ") + (warn ? "warn" : "quiet"));
      return exclusiveResult;
    };
    locks.releaseExclusiveSystemAccess = [this] { lockCalls.push_back("release exclusive"); };
    locks.acquireClaimImportLock = [this](bool warn) {
      lockCalls.push_back(std::string("import ") + (warn ? "warn" : "quiet"));
      return importLockResult;
    };
    locks.releaseClaimImportLock = [this] { lockCalls.push_back("release import"); };
    // Replaces both import services with one recorder body. Which of the two it stands for is
    // found by comparing addresses, and is captured by value because the loop variable is gone
    // when the service is called.
    for (auto* import : {&neighbourServices().ExecuteUB92ClaimImport, &neighbourServices().Execute1500ClaimImport}) {
      const bool institutional = import == &neighbourServices().ExecuteUB92ClaimImport;
      *import = [this, institutional](const std::string& file, TClaimImportRequest* request, bool interactive) {
        // An unattended run has nobody to answer a dialog, so each recorded call checks this.
        EXPECT_FALSE(interactive);
        // Recorded before the throw and the result, so a failing import still shows up in imports.
        // The request is copied, because the run changes the same object for the next file.
        imports.push_back({institutional, file, *request});
        if (throwOnImport) throw std::runtime_error("import library failed");
        // A file not named in importResults succeeds, so a test lists just the failures. Method 1
        // is looked up under the empty name.
        const auto found = importResults.find(file);
        return found == importResults.end() || found->second;
      };
    }
    for (auto* run :
         {&neighbourServices().ExecuteUB92ClaimProcessing, &neighbourServices().Execute1500ClaimProcessing}) {
      const bool institutional = run == &neighbourServices().ExecuteUB92ClaimProcessing;
      *run = [this, institutional](const std::string& lob, bool interactive, bool details, bool dialog,
                                   bool reprocess) {
        EXPECT_FALSE(interactive);
        EXPECT_FALSE(dialog);
        // One string per call: "U:MCR errors" is an institutional run for MCR that takes claims
        // with errors again, "1:COM details" a professional one with report details.
        processed.push_back((institutional ? "U:" : "1:") + lob + (details ? " details" : "") +
                            (reprocess ? " errors" : ""));
        return !failingLobs.count(lob);
      };
    }
  }

  ScheduledRunContext context() {
    // The locks are copied into the context, so a test can replace them in its own context without
    // touching the fixture.
    return ScheduledRunContext{*c, locks, TableDataCommSources(kMainDataBaseName),
                               [this](const std::string& program, const std::string& parameters,
                                      const std::string& folder, int showCmd) {
                                 started.push_back(program + "|" + parameters + "|" + folder + "|" +
                                                   std::to_string(showCmd));
                                 // Looks at the moment of the start, which proves the order: files
                                 // found only after the run could have been written too late.
                                 filesAtStart = std::filesystem::exists(server + "BCDATCOM.DAT") &&
                                                std::filesystem::exists(server + "BSDATCOM.DAT");
                                 return startSucceeds;
                               }};
  }

  // The messages of an activity log, wrapped lines joined again.
  std::vector<std::string> logged(const char* log) {
    // Everything up to the first ": " of a line is dropped as its prefix, so a message such as
    // "Warning: No map files" keeps its own colon. Text that then begins with two spaces continues
    // the message before it and is joined with one space. Lines without ": " are skipped.
    std::vector<std::string> messages;
    std::ifstream in(install + log, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t text = line.find(": ");
      if (text == std::string::npos) continue;
      std::string message = line.substr(text + 2);
      if (message.rfind("  ", 0) == 0 && !messages.empty()) {
        messages.back() += " " + message.substr(2);
      } else {
        messages.push_back(message);
      }
    }
    return messages;
  }

  // An executable script at path.
  void WriteProgram(const std::string& path, const std::string& body) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
      // The inner block closes the file before it is made executable and run; the text must be
      // flushed, and Linux refuses to execute a file that is still open for writing.
      std::ofstream out(path, std::ios::binary);
      out << "#!/bin/sh\n" << body;
    }
    ::chmod(path.c_str(), 0755);
  }

  // One recorded import call, with the request as it stood when the call was made.
  struct Import {
    bool institutional;
    std::string file;
    TClaimImportRequest request;
  };

  ScheduledRunLocks locks;
  // Zero grants the lock and a negative value refuses it.
  int exclusiveResult = 0, importLockResult = 0;
  std::vector<std::string> lockCalls;
  std::map<std::string, bool> importResults;
  bool throwOnImport = false;
  std::vector<Import> imports;
  // Holds the lobs whose processing answers false; the empty string stands for the run without a
  // lob.
  std::set<std::string> failingLobs;
  std::vector<std::string> processed;
  std::vector<std::string> started;
  bool startSucceeds = true, filesAtStart = false;
};

// Covers the choice of list by method, the three results and the log lines that go with them.
TEST_F(ScheduledRuns, ImportsRunPerListedFileAndReportAPartialResult) {
  struct Case {
    const char* name;
    int method;
    const char* mapFiles;
    const char* emcFiles;
    std::map<std::string, bool> results;
    std::vector<std::string> files;  // imported, in order
    ScheduledImportResult result;
    std::vector<std::string> lines;  // after the start line
  };
  const std::string warn = "import warn", release = "release import";
  // In the first row A.MAP fails and B.MAP, not being listed, succeeds: 1 of 2, so Partial. Its
  // EMC list is filled as well, to show that method 0 leaves it alone. The method 1 rows expect
  // one import with an empty name and no summary line, even on failure.
  const Case cases[] = {
      {"map files, only the second succeeds", 0, "|A.MAP|B.MAP|", "|X.DAT|", {{"A.MAP", false}},
       {"A.MAP", "B.MAP"}, ScheduledImportResult::Partial,
       {"Error: Unable to import file A.MAP.", "Imported 1 of 2 files."}},
      {"map files, all succeed", 0, "|A.MAP|B.MAP|", "", {}, {"A.MAP", "B.MAP"}, ScheduledImportResult::Succeeded, {}},
      {"map files, none succeeds", 0, "|A.MAP|B.MAP|", "", {{"A.MAP", false}, {"B.MAP", false}},
       {"A.MAP", "B.MAP"}, ScheduledImportResult::Failed,
       {"Error: Unable to import file A.MAP.", "Error: Unable to import file B.MAP.", "Imported 0 of 2 files."}},
      {"EMC files", 2, "|A.MAP|", "|E1.DAT|E2.DAT|", {}, {"E1.DAT", "E2.DAT"}, ScheduledImportResult::Succeeded, {}},
      {"method 1 needs no list", 1, "", "", {}, {""}, ScheduledImportResult::Succeeded, {}},
      {"method 1 failing", 1, "", "", {{"", false}}, {""}, ScheduledImportResult::Failed, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::filesystem::remove(install + kInstitutionalActivityLog);
    imports.clear();
    lockCalls.clear();
    importResults = k.results;
    c->settings.ClaimImportUB92Method = k.method;
    c->settings.ClaimImportUB92ScheduledMapFiles = k.mapFiles;
    c->settings.ClaimImportUB92ScheduledEmcFiles = k.emcFiles;
    ScheduledRunContext run = context();
    EXPECT_EQ(RunScheduledClaimsImport(run, true), k.result);
    // The first call checked the exact result. Records and log are cleared so that the checks
    // below see just the second call, made through the named entry point that answers a bool.
    imports.clear();
    lockCalls.clear();
    std::filesystem::remove(install + kInstitutionalActivityLog);
    EXPECT_EQ(PerformScheduledUB92ClaimsImport(run), k.result != ScheduledImportResult::Failed);

    std::vector<std::string> files;
    for (const Import& i : imports) {
      EXPECT_TRUE(i.institutional);
      files.push_back(i.file);
      // Method 2 puts each listed file into the request; for the others the configured input file
      // must remain.
      EXPECT_EQ(i.request.InputFileName.Get(), k.method == 2 ? i.file : "PMRPH.OUT");
      EXPECT_EQ(i.request.ImportMethod, k.method);
    }
    EXPECT_EQ(files, k.files);
    // One lock pair for the whole list, not one per file. The warning is asked for because
    // exclusive access is not required here.
    EXPECT_EQ(lockCalls, (std::vector<std::string>{warn, release}));
    // The leading empty message is the separator written at the start of each run.
    std::vector<std::string> expected = {"", "Initiating scheduled Institutional claim import run"};
    expected.insert(expected.end(), k.lines.begin(), k.lines.end());
    EXPECT_EQ(logged(kInstitutionalActivityLog), expected);
  }
}

// Exclusive access is required here, so a run that asked for locks too early would leave an entry
// in lockCalls.
TEST_F(ScheduledRuns, AnEmptyFileListWarnsAndTakesNoLock) {
  struct Case {
    int method;
    const char* list;
    const char* warning;
  };
  // The last row is a list that is not empty as text but has no entries once it is split.
  const Case cases[] = {
      {0, "", "Warning: No map files have been selected for import."},
      {2, "", "Warning: No EMC files have been selected for import."},
      {2, "|", "Warning: No EMC files have been selected for import."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.warning);
    std::filesystem::remove(install + kProfessionalActivityLog);
    c->settings.ClaimImportRequiresExclusive = true;
    c->settings.ClaimImport1500Method = k.method;
    // The list of the other method is filled, so the warning must come from the list that the
    // method selects.
    c->settings.ClaimImport1500ScheduledMapFiles = k.method == 0 ? k.list : "|A.MAP|";
    c->settings.ClaimImport1500ScheduledEmcFiles = k.method == 2 ? k.list : "|E.DAT|";
    ScheduledRunContext run = context();
    EXPECT_FALSE(PerformScheduled1500ClaimsImport(run));
    EXPECT_TRUE(lockCalls.empty());
    EXPECT_TRUE(imports.empty());
    EXPECT_EQ(logged(kProfessionalActivityLog),
              (std::vector<std::string>{"", "Initiating scheduled Professional claim import run", k.warning}));
  }
}

// Each row gives the lock answers and the exact sequence of calls that must follow, releases
// included.
TEST_F(ScheduledRuns, LocksAreTakenInOrderAndAlwaysReleased) {
  struct Case {
    const char* name;
    bool exclusive;
    int exclusiveResult, importResult;
    bool throws;
    std::vector<std::string> calls;
    const char* error;  // nullptr: the import ran
  };
  // With exclusive access granted the import lock is asked for quietly, and the releases come in
  // reverse order. In the third row the import lock is refused, so just the exclusive access is
  // given back. The last row expects the same calls as the first although the import throws.
  const Case cases[] = {
      {"exclusive granted", true, 0, 0, false,
       {"exclusive warn", "import quiet", "release import", "release exclusive"}, nullptr},
      {"exclusive refused: import lock not asked", true, kAccessExclusiveElsewhere, 0, false, {"exclusive warn"},
       "Error: Unable to obtain exclusive system access."},
      {"import lock refused under exclusive access", true, 0, kAccessExclusiveElsewhere, false,
       {"exclusive warn", "import quiet", "release exclusive"},
       "Error: Unable to obtain exclusive claim import access."},
      {"import lock refused", false, 0, kAccessExclusiveElsewhere, false, {"import warn"},
       "Error: Unable to obtain exclusive claim import access."},
      {"import throws", true, 0, 0, true,
       {"exclusive warn", "import quiet", "release import", "release exclusive"}, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::filesystem::remove(install + kInstitutionalActivityLog);
    lockCalls.clear();
    imports.clear();
    c->settings.ClaimImportUB92Method = 0;
    c->settings.ClaimImportUB92ScheduledMapFiles = "|A.MAP|";
    c->settings.ClaimImportRequiresExclusive = k.exclusive;
    exclusiveResult = k.exclusiveResult;
    importLockResult = k.importResult;
    throwOnImport = k.throws;
    ScheduledRunContext run = context();
    if (k.throws) {
      // The exception must reach the caller; the calls compared below show that the locks were
      // released on its way out.
      EXPECT_THROW(RunScheduledClaimsImport(run, true), std::runtime_error);
    } else {
      EXPECT_EQ(RunScheduledClaimsImport(run, true),
                k.error ? ScheduledImportResult::Failed : ScheduledImportResult::Succeeded);
    }
    EXPECT_EQ(lockCalls, k.calls);
    // A throwing import still counts as one, since the recorder notes the call before it throws.
    EXPECT_EQ(imports.size(), k.error ? 0u : 1u);
    if (k.error) {
      EXPECT_EQ(logged(kInstitutionalActivityLog).back(), k.error);
    }
  }
}

// Uses two real sessions on the same installation, so the refusal comes from the access lock
// itself and not from a recorder.
TEST_F(ScheduledRuns, TheAccessLockFileRefusesAnImportWhileAnotherHoldsTheImportLock) {
  UserAccessControl other(*c), self(*c);
  ASSERT_TRUE(other.RegisterUserSession());
  ASSERT_TRUE(self.RegisterUserSession());
  ASSERT_EQ(other.AcquireClaimImportLock(false), 0);
  // Method 1 needs no file list, so the locks alone decide whether the import runs.
  c->settings.ClaimImportUB92Method = 1;
  ScheduledRunContext run = context();
  // Replaces the recording locks of this context with those of the session self.
  run.locks = AccessControlLocks(self);
  EXPECT_FALSE(PerformScheduledUB92ClaimsImport(run));
  EXPECT_TRUE(imports.empty());
  other.ReleaseClaimImportLock();
  // The same context is used again; once the other session has let go, nothing is left over from
  // the refused run.
  EXPECT_TRUE(PerformScheduledUB92ClaimsImport(run));
  EXPECT_EQ(other.AcquireClaimImportLock(false), 0);  // the run let it go
}

TEST_F(ScheduledRuns, TheImportRequestCarriesFoldersSessionAndSettings) {
  c->CodeBaseSession = 77;
  // The session user is not set yet, so this one is used, and its 14 characters are cut to the 10
  // that the field gives back: SOMEBODYLO. The EMC version below is cut to 10 in the same way.
  c->LastSessionUserID = "SOMEBODYLONGER";
  c->settings.CenturyDatePivotYear = 50;
  c->settings.ClaimImport1500Method = 3;
  c->settings.ClaimImport1500File = "PROF.OUT";
  c->settings.ClaimImport1500EmcVersion = "EMCVERSION320";
  const TClaimImportRequest r = BuildScheduledImportRequest(*c, false);
  EXPECT_EQ(r.Head.DataDir.Get(), data);
  EXPECT_EQ(r.Head.ProgramDir.Get(), install);
  EXPECT_EQ(r.Head.ServerDir.Get(), server);
  EXPECT_EQ(r.Head.InstallDir.Get(), install);
  EXPECT_EQ(r.Head.CodeBaseHandle, 77);
  EXPECT_EQ(r.CenturyDatePivotYear, 50);
  EXPECT_EQ(r.UserID.Get(), "SOMEBODYLO");
  EXPECT_EQ(r.ImportMethod, 3);
  EXPECT_EQ(r.InputFileName.Get(), "PROF.OUT");
  EXPECT_EQ(r.EmcVersion.Get(), "EMCVERSION");
  // The run's outputs start as zero: nothing of an earlier run or the stack remains.
  EXPECT_EQ(r.ProcessTableName.Get(), "");
  EXPECT_EQ(r.ImportedCount + r.RejectedCount + r.FirstClaimNumber + r.LastClaimNumber, 0);
  EXPECT_EQ(r.ImportedAmount + r.RejectedAmount + r.RunDateTime, 0.0);
  // Once a session user is set it wins over the last session's user.
  c->SessionUserID = "JDOE";
  EXPECT_EQ(BuildScheduledImportRequest(*c, true).UserID.Get(), "JDOE");
  EXPECT_EQ(BuildScheduledImportRequest(*c, true).InputFileName.Get(), "PMRPH.OUT");
}

// Unlike an import, a processing run gives up at its first failing entry, which the recorded calls
// make visible.
TEST_F(ScheduledRuns, ProcessingRunsPerLobAndStopsAtTheFirstFailure) {
  struct Case {
    const char* lobs;
    std::set<std::string> failing;
    std::vector<std::string> runs;
    bool result;
  };
  // With MCR failing, BC is not run; with BC failing, both are. The second row makes the run
  // without a lob fail. In the last row the empty lob is set to fail too, but "|" has no entries,
  // so no run happens and the answer is true.
  const Case cases[] = {
      {"", {}, {"U: errors"}, true},
      {"", {""}, {"U: errors"}, false},
      {"|MCR|BC|", {"MCR"}, {"U:MCR errors"}, false},
      {"|MCR|BC|", {"BC"}, {"U:MCR errors", "U:BC errors"}, false},
      {"|MCR|BC|", {}, {"U:MCR errors", "U:BC errors"}, true},
      {"|", {""}, {}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lobs);
    processed.clear();
    failingLobs = k.failing;
    c->settings.ClaimProcessUB92ScheduledLOBs = k.lobs;
    ScheduledRunContext run = context();
    EXPECT_EQ(PerformScheduledUB92ClaimsProcessing(run, true), k.result);
    EXPECT_EQ(processed, k.runs);
  }

  processed.clear();
  failingLobs.clear();
  c->settings.ClaimProcess1500ScheduledLOBs = "|COM|";
  // The professional run has its own details setting. With includeErrors false the recorded call
  // ends after "details".
  c->settings.IncludeProcessErrorReportDetails1500 = true;
  ScheduledRunContext run = context();
  EXPECT_TRUE(PerformScheduled1500ClaimsProcessing(run, false));
  EXPECT_EQ(processed, std::vector<std::string>{"1:COM details"});
  // The run adds nothing to the log beyond its start lines; the whole log is compared to show it.
  EXPECT_EQ(logged(kProfessionalActivityLog),
            (std::vector<std::string>{"", "Initiating scheduled Professional claim processing run"}));
}

TEST_F(ScheduledRuns, TransmissionRefusesAnInvalidFunction) {
  // Slot 1 has a caption but its program does not exist. Slot 2 has an existing program but no
  // caption, so the missing caption alone must refuse it.
  c->settings.DataCommSlots[0] = {'A', "&Send", "", root + "/comm/MISSING", 1, true};
  c->settings.DataCommSlots[1] = {'A', "", "", root + "/comm/SEND", 1, true};
  WriteProgram(root + "/comm/SEND", "exit 0\n");
  // 0, 13 and -1 lie outside the slots 1 to 12 and must be refused before the array is indexed.
  for (int slot : {0, 13, -1, 1, 2}) {
    SCOPED_TRACE(slot);
    std::filesystem::remove(install + kProfessionalActivityLog);
    ScheduledRunContext run = context();
    EXPECT_FALSE(RunScheduledTransmission1500(run, slot));
    EXPECT_EQ(logged(kProfessionalActivityLog),
              (std::vector<std::string>{"", "Initiating scheduled Professional claim transmission run",
                                        "Unable to transmit Professional claims [invalid data comm function]"}));
  }
  EXPECT_TRUE(started.empty());
  // The refusal comes before the parameter files are written, so none may be left behind.
  EXPECT_FALSE(std::filesystem::exists(server + "BSDATCOM.DAT"));
}

TEST_F(ScheduledRuns, TransmissionLogsItsFunctionWritesTheParameterFilesAndStartsTheProgram) {
  // One COMM row per claim type, since the run writes a parameter file for each of the two.
  AddRow("COMM", {{"COMMTYPE", "U"}, {"COMMDESC", "Institutional host"}});
  AddRow("COMM", {{"COMMTYPE", "1"}, {"COMMDESC", "Professional host"}});
  const std::string folder = root + "/comm/";
  WriteProgram(folder + "SENDCLM", "exit 0\n");
  c->settings.DataCommTab2Caption = "Medicare";
  // Index 4 is slot 5. The %SW_SHOWMINIMIZED% mark is taken out of the parameters and becomes the
  // show state, which leaves the two spaces in "-d  -x" expected below.
  c->settings.DataCommSlots[4] = {'A', "&Send Claims", "", folder + "SENDCLM -d %SW_SHOWMINIMIZED% -x", 2, true};
  c->settings.DataCommSlots[5] = {'A', "&Receive", "", folder + "SENDCLM", 2, true};
  // Tab 4 has no caption setting of its own, so slot 7 is named by its caption alone.
  c->settings.DataCommSlots[6] = {'A', "&Other", "", folder + "SENDCLM", 4, true};
  EXPECT_EQ(TransmissionFunctionName(c->settings, 5), "Medicare - &Send Claims");
  EXPECT_EQ(TransmissionFunctionName(c->settings, 7), "&Other");
  c->settings.DataCommTab2Caption = "";
  // With an empty tab caption the " - " must go as well.
  EXPECT_EQ(TransmissionFunctionName(c->settings, 6), "&Receive");
  c->settings.DataCommTab2Caption = "Medicare";

  for (bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds);
    std::filesystem::remove(install + kInstitutionalActivityLog);
    // Removed before each round, so that filesAtStart can be true only if this run wrote both
    // files.
    std::filesystem::remove(server + "BCDATCOM.DAT");
    std::filesystem::remove(server + "BSDATCOM.DAT");
    started.clear();
    startSucceeds = succeeds;
    filesAtStart = false;
    ScheduledRunContext run = context();
    EXPECT_EQ(RunScheduledTransmissionUB92(run, 5), succeeds);
    EXPECT_EQ(started, std::vector<std::string>{folder + "SENDCLM|-d  -x|" + folder + "|" +
                                                std::to_string(kShowMinimized)});
    // Also holds when the start fails: the files are written before the result of the start is
    // known.
    EXPECT_TRUE(filesAtStart);
    // The log shows the name without its "&", though TransmissionFunctionName keeps it.
    EXPECT_EQ(logged(kInstitutionalActivityLog),
              (std::vector<std::string>{"", "Initiating scheduled Institutional claim transmission run",
                                        "Transmission Function: Medicare - Send Claims",
                                        succeeds ? "Successfully started Institutional claim transmission run"
                                                 : "Unable to transmit Institutional claims [error executing "
                                                   "data comm function]"}));
  }
}

TEST_F(ScheduledRuns, TransmissionDoesNotStartWhenAParameterFileCannotBeWritten) {
  AddRow("COMM", {{"COMMTYPE", "U"}, {"COMMDESC", "Institutional host"}});
  const std::string folder = root + "/comm/";
  WriteProgram(folder + "SENDCLM", "exit 0\n");
  c->settings.DataCommSlots[4] = {'A', "&Send Claims", "", folder + "SENDCLM", 2, true};
  // A folder under the file's name makes the writing fail. The folder x inside keeps it from being
  // empty, so a plain remove cannot clear it away.
  std::filesystem::create_directories(server + "BCDATCOM.DAT/x");
  started.clear();
  ScheduledRunContext run = context();
  EXPECT_FALSE(RunScheduledTransmissionUB92(run, 5));
  EXPECT_TRUE(started.empty());
  const auto lines = logged(kInstitutionalActivityLog);
  ASSERT_FALSE(lines.empty());
  // Just the last line is compared, because the line before it carries the text of the exception.
  EXPECT_EQ(lines.back(), "Unable to transmit Institutional claims [error writing data comm parameter file]");
  std::filesystem::remove_all(server + "BCDATCOM.DAT");
}

TEST_F(ScheduledRuns, TheProgramIsStartedInItsFolderWithoutWaiting) {
  const std::string folder = root + "/comm/";
  // Writes the working folder and then the arguments it received, one line each, to a file in the
  // folder it was started in.
  WriteProgram(folder + "SENDCLM", "pwd > out.tmp; echo \"$@\" >> out.tmp; mv out.tmp out.txt\n");
  ASSERT_TRUE(StartProgramWithoutWaiting(folder + "SENDCLM", "-a \"two words\"", folder, kShowNormal));
  // The program renames its file into place once written: there is whole.
  platform::testing::WaitUntil([&] { return std::filesystem::exists(folder + "out.txt"); });
  std::ifstream in(folder + "out.txt");
  std::string pwd, args;
  std::getline(in, pwd);
  std::getline(in, args);
  // Compares the folders themselves and not their text, since pwd prints no trailing slash and may
  // resolve links.
  EXPECT_TRUE(std::filesystem::equivalent(pwd, folder));
  // The quotes are gone, so the parameters were split as a command line and not passed on as raw
  // text.
  EXPECT_EQ(args, "-a two words");
  // A program that does not exist must be reported at once as not started, which a transmission
  // relies on for its error line.
  EXPECT_FALSE(StartProgramWithoutWaiting(folder + "NOTTHERE", "", folder, kShowNormal));
}

}  // namespace
}  // namespace core
