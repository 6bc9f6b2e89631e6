/*
 * Drives whole import runs over real files and tables and checks what each one leaves behind. A
 * run checks its input, translates a print image where the method asks for it, creates the process
 * table, calls the library, records the claim range and renames the consumed file. The tests stop
 * it at different points along that path. A failure before the work starts keeps the previous
 * record, a later one without claims invalidates it, and claims that stay keep their table. The
 * closing tests cover the demo files, the scheduler's entry and automatic printing.
 */
#include "claims/operations/import/import_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "claims/operations/import/import_entry.h"
#include "claims/operations/import/import_library.h"
#include "claims/operations/import/import_report.h"
#include "claims/operations/import/tests/import_fixture.h"
#include "platform/testing/planted_files.h"

namespace claims::operations::import {
namespace {

namespace fs = std::filesystem;
using testing::ClaimLine;

class ImportRun : public testing::ImportTest {
 protected:
  // The method is held in two places, the settings and the request, and both are set so that they
  // agree.
  void useMethod(int method, bool institutional = true) {
    (institutional ? c->settings.ClaimImportUB92Method : c->settings.ClaimImport1500Method) = method;
    request.ImportMethod = static_cast<std::uint8_t>(method);
  }
  // A text counts as logged when it stands in either of two places, the fixture's activity log or
  // the log file under the install folder.
  bool logHas(const std::string& text, bool institutional = true) const {
    return activityLog(institutional).find(text) != std::string::npos ||
           core::test_support::readFile(install + kind(institutional).ActivityLog).find(text) != std::string::npos;
  }
  // Has to match the file written below, because the tests compare recordedRun() with this string.
  std::string previousRun = "01/02/2026|7|9";
  void recordPreviousRun() {
    core::test_support::writeFile(server + "KESTR32.INI",
                                  "[Claim]\r\nClaimImportMostRecentStartDate=01/02/2026\r\nClaimImportMostRecentFirstClaim=7"
                                  "\r\nClaimImportMostRecentLastClaim=9\r\n");
  }
};

// The print image through the translator and the library, for both kinds;
// the consumed print file keeps only its backup name, read-only or not.
TEST_F(ImportRun, PrintImageRunsEndToEndForBothKinds) {
  for (const bool institutional : {true, false}) {
    SCOPED_TRACE(institutional);
    useMethod(kMethodPrintImage, institutional);
    // A new request drops the outputs of the previous kind. It also drops the method that
    // useMethod wrote into it, but the setting made there remains.
    request = core::BuildScheduledImportRequest(*c, institutional);
    writeMapAndPrint("CLAIMS.MAP", "PRINT.TXT", {"PCN1", "PCN2"}, "", institutional);
    writeImportFile("PRINT.BAK", "an older backup", institutional);
    // A read-only print file must still be renamed, and the older backup must give way to it.
    chmod((folder(institutional) + "PRINT.TXT").c_str(), 0444);
    EXPECT_TRUE(run("CLAIMS.MAP", institutional));
    // The two kinds number their claims from separate counters, which start at 101 and 501 here.
    const long first = institutional ? 101 : 501;
    EXPECT_EQ(claims(institutional), (std::vector<long>{first, first + 1}));
    EXPECT_EQ(processRows(institutional),
              (std::vector<std::string>{std::to_string(first) + "|T|", std::to_string(first + 1) + "|T|"}));
    const std::string record = recordedRun(institutional);
    EXPECT_TRUE(record.size() > 10 && record[2] == '/' && record[5] == '/') << record;  // MM/dd/yyyy
    // The date takes the first ten characters, so the rest is the claim range, such as "|101|102".
    EXPECT_EQ(record.substr(10), "|" + std::to_string(first) + "|" + std::to_string(first + 1));
    EXPECT_FALSE(exists("PRINT.TXT", institutional));
    // PCN2 occurs in the new print file and not in the older backup text, so finding it shows
    // which of the two survived.
    EXPECT_NE(core::test_support::readFile(folder(institutional) + "PRINT.BAK").find("PCN2"), std::string::npos);
    const std::string word = institutional ? "Institutional" : "Professional";
    EXPECT_TRUE(logHas("Starting " + word + " claim import operation [Printmorph: CLAIMS.MAP]", institutional));
    EXPECT_TRUE(logHas("  Imported 2 claims valued at $250.00", institutional));
    EXPECT_TRUE(logHas("  Rejected 0 claims valued at $0.00", institutional));
    EXPECT_EQ(request.ProcessTableName.Get(), institutional ? "BCIMPPR" : "BSIMPPR");
  }
}

TEST_F(ImportRun, EmcFileWithRejectsAndAPrintFileWithoutExtension) {
  useMethod(kMethodEmc);
  // Three claim lines follow the header: one good, one without a patient control number and one
  // with unreadable charges. The header and the comment line produce no rows.
  writeImportFile("EMC192.DAT", "EMC|5010\r\n# a comment\r\n" + ClaimLine("P1", "10.50") + ClaimLine("", "3.00") +
                                    ClaimLine("P3", "bad"));
  request.InputFileName.Set("EMC192.DAT");
  EXPECT_TRUE(run("EMC192.DAT", true, true));
  EXPECT_EQ(claims(), std::vector<long>{101});
  // Rejected lines get a row as well, with claim number 0 and the reason, so the table accounts
  // for each claim line in the file.
  EXPECT_EQ(processRows(), (std::vector<std::string>{"101|T|", "0|F|Patient control number missing",
                                                     "0|F|Invalid total charges"}));
  EXPECT_EQ(request.RejectedCount, 2);
  // Only the accepted 10.50 counts; the 3.00 of the rejected line is not added.
  EXPECT_DOUBLE_EQ(request.ImportedAmount, 10.5);
  EXPECT_TRUE(exists("EMC192.BAK"));
  EXPECT_EQ(ui.texts().back(), "The claim import operation has completed successfully.");

  useMethod(kMethodPrintImage);
  // The request still names EMC192.DAT from the first half, so the library's input is set to
  // PMRPH.OUT for the print image.
  request.InputFileName.Set("PMRPH.OUT");
  writeMapAndPrint("NOEXT.MAP", "PRINTOUT", {"P9"});
  EXPECT_TRUE(run("NOEXT.MAP"));
  EXPECT_TRUE(exists("PRINTOUT.BAK"));
  EXPECT_FALSE(exists("PRINTOUT"));
}

TEST_F(ImportRun, AnEmptyFileSucceedsWithItsWarning) {
  useMethod(kMethodIntermediate);
  writeImportFile("PMRPH.OUT", "# nothing today\r\n");
  EXPECT_TRUE(run("", true, true));
  EXPECT_EQ(ui.texts().back(), "The claim import file is empty. No claims have been imported.");
  // With no claims to name, the range is recorded as -1 to -1, which the reversal treats as no
  // usable run.
  EXPECT_EQ(recordedRun().substr(10), "|-1|-1");
  EXPECT_TRUE(processTableExists());
}

// Input that fails its checks leaves the previous run as it was, and only
// the log hears of it when nobody watches.
TEST_F(ImportRun, InputChecksLeaveThePreviousRun) {
  recordPreviousRun();
  const struct {
    int method;
    const char* file;
    const char* mapText;  // nullptr: no map
    const char* logged;
  } cases[] = {
      {kMethodPrintImage, "EMPTY.MAP", "\r\nFIELD PCN 1 10\r\n", "The claim import map file [EMPTY.MAP] is missing or corrupt."},
      {kMethodPrintImage, "ESCAPE.MAP", "../../KESTR32.INI\r\n", "The claim import map file [ESCAPE.MAP] is missing or corrupt."},
      {kMethodPrintImage, "GONE.MAP", "GONE.TXT\r\n", "The Institutional claim import print file [GONE.TXT] does not exist."},
      {kMethodEmc, "MISSING.DAT", nullptr, "The Institutional claim import EMC file does not exist."},
      {kMethodEmc, "../KESTR32.INI", nullptr, "The Institutional claim import EMC file does not exist."},
  };
  // The cases share one installation, so each also shows that the failures before it left the
  // record alone.
  for (const auto& k : cases) {
    useMethod(k.method);
    // The first two maps fail on their own text; GONE.MAP is readable, but the print file it names
    // was not written.
    if (k.mapText != nullptr) writeImportFile(k.file, k.mapText);
    ui.clear();
    EXPECT_FALSE(run(k.file)) << k.file;
    EXPECT_TRUE(logHas(k.logged)) << k.file;
    // The run is not interactive, so a failure must not open a message that would wait for an
    // answer.
    EXPECT_TRUE(ui.calls().empty()) << k.file;
    EXPECT_EQ(recordedRun(), previousRun) << k.file;
  }
  // Two of the cases point at this file by a relative path. Had it been taken as input, a
  // successful import would have renamed it to its backup name.
  EXPECT_TRUE(fs::exists(server + "KESTR32.INI"));
}

// The import file lies in the shared server folder: whatever is planted at
// its name is refused, never waited on, read without end or imported.
TEST_F(ImportRun, APlantAtTheImportFileIsRefusedAndEndsInTime) {
  using platform::testing::Plant;
  const platform::testing::Outside outside(root + "/outside/");
  useMethod(kMethodEmc);
  request.InputFileName.Set("EMC192.DAT");
  for (const Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(folder() + "EMC192.DAT", plant, outside);
    // A plant may block a read for good, so the run gets a deadline: no value means that it did
    // not end, and 0 means that it ended with a refusal.
    const auto ended = platform::testing::RunWithDeadline([&] { return run("EMC192.DAT", true, true) ? 1 : 0; });
    ASSERT_TRUE(ended.has_value()) << "the import did not end";
    EXPECT_EQ(*ended, 0);
    EXPECT_TRUE(outside.Unchanged());
    // Removes the entry at this name and not what a link there points to, so the next plant can
    // take its place.
    fs::remove(folder() + "EMC192.DAT");
  }
  EXPECT_TRUE(claims().empty());
}

TEST_F(ImportRun, ACancelDuringTheTranslatorCreatesNoTableAndInvalidatesTheRecord) {
  recordPreviousRun();
  useMethod(kMethodPrintImage);
  writeMapAndPrint("SLOW.MAP", "SLOW.TXT", {"P1", "P2", "P3", "P4", "P5", "P6"}, "SLOW 200\r\n");
  host.visible = true;
  // Waits for the first step of progress, so the cancel arrives while the translator is at work
  // and not before it has begun.
  host.onPending = [this] {
    if (!host.progress.empty() && host.progress.back().second >= 1) host.CancelRequested = true;
  };
  EXPECT_FALSE(run("SLOW.MAP", true, true));
  // The translator ended by the cancel is no failure of its own.
  EXPECT_EQ(ui.texts().size(), 1u);
  EXPECT_FALSE(processTableExists());
  // Unlike a failed input check, a cancelled run overwrites the earlier 7 to 9, so an older run
  // can no longer be reversed as the most recent one.
  EXPECT_EQ(recordedRun().substr(10), "|-1|-1");
  EXPECT_EQ(ui.texts().back(),
            "The claim import operation has been cancelled at the user's request. No claims have been imported.");
  EXPECT_TRUE(claims().empty());
  // Nothing was imported, so the print file keeps its name and can be imported later.
  EXPECT_TRUE(exists("SLOW.TXT"));
}

TEST_F(ImportRun, ACancelDuringTheLibraryTakesItsClaimsBack) {
  useMethod(kMethodIntermediate);
  writeImportFile("PMRPH.OUT", ClaimLine("P1") + ClaimLine("P2") + ClaimLine("P3"));
  host.onLibraryStatus = [this](const common::TClaimImportStatusInfo& s) {
    // Acts on the second of three claims, so there are already claims in the table to take back.
    if (s.ImportedCount == 2) {
      // Both are needed: the call tells the library to stop, and the flag tells the run that the
      // stop was the user's wish and not an error.
      CancelImportLibraryCall();
      host.CancelRequested = true;
    }
  };
  EXPECT_FALSE(run("", true, true));
  EXPECT_TRUE(claims().empty());
  EXPECT_FALSE(processTableExists());
  EXPECT_EQ(recordedRun().substr(10), "|-1|-1");
  EXPECT_EQ(ui.texts().back(),
            "The claim import operation has been cancelled at the user's request. No claims have been imported.");
}

// Claims were imported: they stay, with the table and the record that let
// the reversal take them back, and the input is not imported a second time.
TEST_F(ImportRun, APartialImportStaysReversible) {
  useMethod(kMethodEmc);
  // The failing record stands between P2 and P3, so two claims are in before the error and the
  // third is not reached.
  writeImportFile("PART.DAT", "EMC|\r\n" + ClaimLine("P1") + ClaimLine("P2") + "FAIL|broken record\r\n" +
                                  ClaimLine("P3"));
  request.InputFileName.Set("PART.DAT");
  // The result is false even though claims stay, so a caller cannot take false to mean that
  // nothing was imported.
  EXPECT_FALSE(run("PART.DAT", true, true));
  EXPECT_EQ(claims(), (std::vector<long>{101, 102}));
  EXPECT_EQ(processRows().size(), 2u);
  // The record names exactly the two claims kept, which is the range the reversal later offers.
  EXPECT_EQ(recordedRun().substr(10), "|101|102");
  EXPECT_TRUE(exists("PART.BAK"));
  EXPECT_EQ(ui.texts().front(),
            "Error during claim import [A failing record ended the claim import]. Please review imported claims "
            "manually for accuracy.");
  // Each line has the default charge of 100.00, so two claims make $200.00.
  EXPECT_TRUE(logHas("  Imported 2 claims valued at $200.00"));
}

TEST_F(ImportRun, ARecordThatCannotBeWrittenKeepsTheClaims) {
  useMethod(kMethodIntermediate);
  writeImportFile("PMRPH.OUT", ClaimLine("P1"));
  fs::remove(server + "KESTR32.INI");
  // A directory at the file's name makes the write fail whatever the permissions, so the test also
  // holds for a user who may write everywhere.
  fs::create_directories(server + "KESTR32.INI");
  EXPECT_FALSE(run(""));
  // The failure comes after the library has done its work, so the claim and its process table are
  // kept.
  EXPECT_EQ(claims(), std::vector<long>{101});
  EXPECT_TRUE(processTableExists());
  EXPECT_TRUE(logHas("An unexpected exception has occurred updating the registry with claim import results."));
}

// An old process table that cannot be deleted stops the run before the
// library, with the whole database advice.
TEST_F(ImportRun, AProcessTableThatCannotBeCreatedStopsTheRun) {
  useMethod(kMethodIntermediate);
  writeImportFile("PMRPH.OUT", ClaimLine("P1"));
  // A directory with something in it cannot be removed by a plain delete, which makes the old
  // table impossible to replace.
  fs::create_directories(data + "BCIMPPR.DBF/stuck");
  EXPECT_FALSE(run(""));
  EXPECT_TRUE(claims().empty());
  EXPECT_TRUE(logHas("An unexpected exception error has occurred during import process table creation. No claims "
                     "have been imported. This indicates possible database consistency problems. All users should "
                     "exit the program immediately. An automatic reindex operation will be performed on all "
                     "database files the next time the program is started. "))
      << activityLog();
  // The flag carries the trouble beyond this run, along with the logged advice to exit and
  // reindex.
  EXPECT_TRUE(c->DatabaseErrorOccurred);
  fs::remove_all(data + "BCIMPPR.DBF");
}

TEST_F(ImportRun, AFailingLibraryLeavesNoClaimsNoTableAndAnInvalidRecord) {
  recordPreviousRun();
  useMethod(kMethodEmc);
  writeImportFile("WRONG.DAT", ClaimLine("P1"));  // no EMC header
  request.InputFileName.Set("WRONG.DAT");
  EXPECT_FALSE(run("WRONG.DAT"));
  EXPECT_TRUE(claims().empty());
  EXPECT_FALSE(processTableExists());
  // The library had been called, so the earlier record of 7 to 9 is invalidated, where a failed
  // input check would have left it.
  EXPECT_EQ(recordedRun().substr(10), "|-1|-1");
  EXPECT_TRUE(exists("WRONG.DAT"));
  EXPECT_TRUE(logHas("Error during claim import [The claim import file is not in the expected format]. No claims "
                     "have been imported."));
}

}  // namespace
}  // namespace claims::operations::import

namespace claims::operations::import {
namespace {

// The demo's import folders import with every method, for both kinds.
TEST_F(ImportRun, TheDemoFilesImportWithEveryMethod) {
  for (const bool institutional : {true, false}) {
    const std::string from = std::string(kestr::testing::kSourceDir) + "/install/demo/import/" +
                             kind(institutional).FolderName + "/";
    const struct {
      int method;
      const char* file;  // "" for method 1; EMC: also the library's input
      int imported, rejected;
    } cases[] = {{kMethodPrintImage, institutional ? "UB92.MAP" : "H1500.MAP", 3, 0},
                 {kMethodIntermediate, "", 2, 0},
                 {kMethodEmc, institutional ? "EMC192.DAT" : "EMC320.DAT", 1, 1}};
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(kind(institutional).Word) + " " + std::to_string(k.method));
      // Copied again for each case, because a successful run renames its input to a backup name.
      fs::copy(from, folder(institutional), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      useMethod(k.method, institutional);
      // A new request clears the counts of the case before, which are compared below.
      request = core::BuildScheduledImportRequest(*c, institutional);
      // For EMC the library reads the chosen file itself, so its name goes into the request as
      // well as into the run.
      if (k.method == kMethodEmc) request.InputFileName.Set(k.file);
      EXPECT_TRUE(run(k.file, institutional)) << activityLog(institutional);
      EXPECT_EQ(request.ImportedCount, k.imported);
      EXPECT_EQ(request.RejectedCount, k.rejected);
    }
  }
}

}  // namespace
}  // namespace claims::operations::import

namespace claims::operations::import {
namespace {

// The scheduler's import reaches the run through the installed entry: its
// request carries the run's outputs back, file by file.
TEST_F(ImportRun, TheScheduledImportRunsThroughTheInstalledEntry) {
  core::Core& program = core::core();
  // These settings belong to the whole program, so they are saved here and put back before the
  // checks.
  const core::Settings saved = program.settings;
  program.settings.ClaimImportUB92Method = kMethodEmc;
  program.settings.ClaimImportUB92ScheduledEmcFiles = "|ONE.DAT|TWO.DAT|";
  writeImportFile("ONE.DAT", "EMC|\r\n" + ClaimLine("P1"));
  writeImportFile("TWO.DAT", "EMC|\r\n" + ClaimLine("P2") + ClaimLine("P3"));
  InstallClaimImport({}, {});
  core::ScheduledRunLocks locks;
  locks.acquireExclusiveSystemAccess = [](bool) { return 0; };
  locks.releaseExclusiveSystemAccess = [] {};
  locks.acquireClaimImportLock = [](bool) { return 0; };
  locks.releaseClaimImportLock = [] {};
  core::ScheduledRunContext context{program, locks, {}, {}};
  const core::ScheduledImportResult result = core::RunScheduledClaimsImport(context, true);
  program.settings = saved;
  EXPECT_EQ(result, core::ScheduledImportResult::Succeeded);
  EXPECT_EQ(claims(), (std::vector<long>{101, 102, 103}));
  // Each file is a run of its own and overwrites the record. ONE.DAT brought in 101 and TWO.DAT
  // brought in 102 and 103, so only the latter pair can be reversed as the most recent run.
  EXPECT_EQ(recordedRun().substr(10), "|102|103");
  EXPECT_TRUE(exists("ONE.BAK") && exists("TWO.BAK"));
}

}  // namespace
}  // namespace claims::operations::import

namespace claims::operations::import {
namespace {

// Automatic printing: both reports when a claim was rejected, and only when
// a default printer is there.
TEST_F(ImportRun, AutoPrintingFollowsThePrinterAndTheRejects) {
  useMethod(kMethodIntermediate);
  c->settings.AutoPrintImportReport = true;
  // The pass without a printer comes first, so the log lines it denies cannot stem from the pass
  // that has one.
  for (const bool printer : {false, true}) {
    // Written anew in each pass, since the run before consumed it. The line without a patient
    // control number supplies the reject.
    writeImportFile("PMRPH.OUT", ClaimLine("P1") + ClaimLine(""));
    ImportEnvironment env = environment();
    env.checkDefaultPrinter = [printer] { return printer; };
    EXPECT_TRUE(ImportClaimFile(env, "", request));
    EXPECT_EQ(logHas("Auto-printing imported claims reports"), printer);
    EXPECT_EQ(logHas("Institutional claim import reject report is not available in this version."), printer);
  }
  // With the report forms: both reports of the run, and a report that fails
  // is logged while the run still succeeds.
  std::vector<std::string> printed;
  // The form notes each request before it fails, so the list shows that the reject report was
  // tried and not left out.
  InstallImportReports({[&](const ClaimImportKind&, bool rejects, const ImportReportRun& run) -> bool {
                          printed.push_back((rejects ? "rejects " : "detail ") + run.source);
                          if (rejects) throw std::runtime_error("no table");
                          return true;
                        },
                        {}});
  writeImportFile("PMRPH.OUT", ClaimLine("P1") + ClaimLine(""));
  ImportEnvironment env = environment();
  env.checkDefaultPrinter = [] { return true; };
  EXPECT_TRUE(ImportClaimFile(env, "", request));
  // The installed form refers to the local list, so it has to be taken out before this test
  // returns.
  InstallImportReports({});
  EXPECT_EQ(printed, (std::vector<std::string>{"detail Intermediate", "rejects Intermediate"}));
  EXPECT_TRUE(logHas("Unable to print the Institutional claim import reject report"));
  // The two texts differ by the word "reject", so this search cannot match the line logged for the
  // reject report.
  EXPECT_FALSE(logHas("Unable to print the Institutional claim import report"));
}

}  // namespace
}  // namespace claims::operations::import
