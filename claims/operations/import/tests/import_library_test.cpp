/*
 * Exercises the search for the import library, the check of its exports and the handling of its
 * result code. Each test first copies a library into a program folder under its own root, then
 * calls it directly or, in the last test, through a whole run. The request is the shared state: it
 * carries the input to the library and the outputs back.
 */
#include "claims/operations/import/import_library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "claims/operations/import/process_table.h"
#include "claims/operations/import/tests/import_fixture.h"

namespace claims::operations::import {
namespace {

namespace fs = std::filesystem;

class ImportLibrary : public testing::ImportTest {
 protected:
  // A program folder of the test's own, holding `library` at `relative`.
  void programFolderWith(const std::string& library, const std::string& relative) {
    const std::string dir = root + "/program/";
    fs::create_directories(fs::path(dir + relative).parent_path());
    fs::copy_file(library, dir + relative, fs::copy_options::overwrite_existing);
    // The path names a program file, and the library is looked for relative to that file's folder.
    c->environment.programPath = dir + "KESTR32";
  }
  // Interactive, so that messages land in ui, where the tests read them.
  std::int32_t call() {
    const ImportEnvironment env = environment(true, true);
    return CallImportLibrary(env, request);
  }
};

TEST_F(ImportLibrary, FoundInTheSubfolderWhenTheProgramFolderHasNone) {
  programFolderWith(programDir + "RWTBCIMP.so", "dll/import/RWTBCIMP.so");
  writeImportFile("PMRPH.OUT", testing::ClaimLine("P1"));
  const ImportEnvironment env = environment();
  // A direct call skips the run that would otherwise create this table, so the test has to do it
  // first.
  ASSERT_TRUE(CreateImportProcessTable(env, request));
  EXPECT_EQ(call(), kImportDone);
  EXPECT_EQ(claims(), std::vector<long>{101});
}

TEST_F(ImportLibrary, WithoutTheMessageExportNothingIsCalled) {
  programFolderWith(KESTR_PROBE_BARE, "RWTBCIMP.so");
  EXPECT_EQ(call(), kImportNotCalled);
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0].rfind("Unable to retrieve function addresses from import library. ", 0), 0u);
  // The probe writes this file as its first act, so its absence proves that the import function
  // was not entered.
  EXPECT_FALSE(fs::exists(server + "probe-called.txt"));
}

TEST_F(ImportLibrary, MissingEverywhere) {
  programFolderWith(KESTR_PROBE_BARE, "elsewhere/RWTBCIMP.so");
  EXPECT_EQ(call(), kImportNotCalled);
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0].rfind("Unable to load import library. ", 0), 0u);
}

// Status records beyond their total pass through; codes are explained by the
// library's own texts.
TEST_F(ImportLibrary, ResultTextsAndStatusBeyondTheTotal) {
  programFolderWith(KESTR_PROBE_FULL, "RWTBCIMP.so");
  const struct {
    const char* version;
    std::int32_t result;
    const char* message;
  } cases[] = {
      {"", 0, nullptr},
      {"R1", 1, nullptr},
      {"R7", 7, "Error during claim import [probe partial]. Please review imported claims manually for accuracy."},
      {"R5", 5, "Error during claim import [probe failure]. No claims have been imported."},
  };
  for (const auto& k : cases) {
    ui.clear();
    host.libraryStatuses.clear();
    // The version picks the probe's return code: "R7" gives 7, while an empty version gives 0.
    request.EmcVersion.Set(k.version);
    EXPECT_EQ(call(), k.result) << k.version;
    EXPECT_EQ(ui.texts(), k.message ? std::vector<std::string>{k.message} : std::vector<std::string>{});
    ASSERT_EQ(host.libraryStatuses.size(), 1u);
    // The probe reports 3 imported and 4 rejected against a total of 2, and the sum of 7 must
    // arrive uncut.
    EXPECT_EQ(host.libraryStatuses[0].ImportedCount + host.libraryStatuses[0].RejectedCount, 7);
  }
}

// Outputs a library leaves alone name no claims: the run defines them first.
TEST_F(ImportLibrary, ALibraryThatSetsNothingRecordsNoClaims) {
  programFolderWith(KESTR_PROBE_FULL, "RWTBCIMP.so");
  c->settings.ClaimImportUB92Method = kMethodIntermediate;
  request.ImportMethod = kMethodIntermediate;
  // Stale values stand in the request beforehand; the probe leaves them alone, so -1, -1 and 0.0
  // below can come only from the run.
  request.FirstClaimNumber = 4711;
  request.LastClaimNumber = 4712;
  request.ImportedAmount = 99.0;
  EXPECT_TRUE(run(""));
  EXPECT_EQ(recordedRun().substr(10), "|-1|-1");
  EXPECT_EQ(request.ImportedAmount, 0.0);
}

}  // namespace
}  // namespace claims::operations::import
