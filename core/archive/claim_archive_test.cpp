/*
 * Archives, batch archives and unarchives claims of both kinds on real table files in temporary
 * folders, and compares the claims as text before and after. A template folder of empty tables is
 * built for the suite and copied into the data and archive folders before each test, so no test
 * sees another's rows. Tests add claims, call a routine through the context made in SetUp, then
 * read the folders back as snapshots or header number lists. The rerun tests go further: they let
 * a run fail at one counted change after another and call it again, expecting one complete copy
 * and no journal.
 */
#include <set>
#include <unistd.h>
#include <sys/wait.h>
#include "core/archive/claim_archive.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/activity_log.h"
#include "core/test_support.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "platform/testing/planted_files.h"
#include "platform/testing/test_paths.h"

namespace core::archive {
namespace {

namespace fs = std::filesystem;
using recordsets::RecordSetKey;
using recordsets::TDatabaseFileIndexInfo;

// Lets one test body run for either claim kind. The first entry of tables has to be the header
// table: addClaim gives it a single row and headerNumbers reads the claim numbers from it. Default
// arguments do not pass through a function pointer, so calls of unarchive must always give the
// last argument, nullptr included.
struct Kind {
  const char* name;
  bool institutional;
  std::span<const TDatabaseFileIndexInfo> tables;
  bool (*archive)(const RecordSetContext&, long, const std::string&, DATA4);
  bool (*batch)(const RecordSetContext&, long, const std::string&, DATA4, TClaimBatchInfo&);
  bool (*unarchive)(const RecordSetContext&, long, long, const std::string&, DATA4, long*);
};

const Kind kUB92{"UB92", true, recordsets::kArchiveTablesUB92, ArchiveClaimUB92, BatchArchiveClaimsUB92,
                 UnarchiveClaimUB92};
const Kind k1500{"1500", false, recordsets::kArchiveTables1500, ArchiveClaim1500, BatchArchiveClaims1500,
                 UnarchiveClaim1500};

// One claim as text: per table, the rows with its number, fields 2..n (memo
// texts included), in tag order.
using Snapshot = std::map<std::string, std::vector<std::string>>;

// The claim tables of both kinds, built once from the installed dictionary
// and copied into every test's data and archive folders.
std::string& TemplateDir() {
  // Static, so that the path set by the static suite set-up is still there for the tests and the
  // suite tear-down.
  static std::string dir;
  return dir;
}

class ArchiveTest : public test_support::Installation {
 protected:
  // The test framework calls this once for each suite built on the fixture, the derived ones
  // included, so each of those suites makes and removes a template folder of its own.
  static void SetUpTestSuite() {
    // Has to be a writable array: mkdtemp puts the real folder name over the X characters in
    // place.
    char pattern[] = "/tmp/core_archive_template_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    TemplateDir() = std::string(pattern) + "/";
    dbaccess::TCBEngine engine("cbeArchiveTemplate");
    dbaccess::TCBDataBase db("cdbArchiveTemplate");
    db.SetCBEngine(&engine);
    db.SetDataPath(TemplateDir());
    db.StruFile = kestr::testing::kInstallStru;
    dbaccess::TCBDataDictionary dict("cbdArchiveTemplate");
    dict.SetDataBaseName("cdbArchiveTemplate");
    std::string failure;
    // Dictionary errors arrive through this callback. The text is kept and checked after
    // UpdateStructures, which fails the suite before any test copies a bad template.
    dict.OnFileException = [&](const std::exception& e) { failure = e.what(); };
    dict.LoadDictionary();
    for (const auto* tables : {&recordsets::kArchiveTablesUB92, &recordsets::kArchiveTables1500})
      for (const TDatabaseFileIndexInfo& t : *tables) {
        const auto& files = dict.FileList();
        for (const auto& f : files)
          if (f.Name == t.TableName) {
            ASSERT_TRUE(dict.SelectDescription(f.Description)) << f.Name;
          }
      }
    dict.UpdateStructures();
    ASSERT_EQ(failure, "");
    db.SetCBEngine(nullptr);
  }
  static void TearDownTestSuite() { fs::remove_all(TemplateDir()); }

  // The folders have to be known before resetTables can fill them, and the context takes the
  // finished CODE4. The two lock attempts are a value the tests look for again, to see that a
  // routine put the caller's setting back.
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    archiveDir = root + "/archive";  // no trailing separator
    resetTables();
    code = code4initP();
    code4lockAttempts(code, 2);
    // With enforcement on, CodeBase refuses to change a record that is not locked, so a missing
    // lock shows up as a failure.
    code4lockEnforce(code, 1);
    ctx = RecordSetContext{code, data, "TESTER", c.get()};
  }

  void TearDown() override {
    // Comes first, so that a test which ended at a failed assertion does not leave failures
    // switched on for the next one. code4initUndo then closes tables still open before the base
    // class cleans up.
    recordsets::testing::FailAfter(-1);
    code4initUndo(code);
    Installation::TearDown();
  }

  // The data and archive folders copied to copy/, and put back from there.
  void copyFolders(const std::string& copy) {
    fs::remove_all(copy);
    fs::create_directories(copy);
    fs::copy(data, copy + "/data", fs::copy_options::recursive);
    fs::copy(archiveFolder(), copy + "/archive", fs::copy_options::recursive);
  }
  void putBack(const std::string& copy) {
    // Both folders are removed whole before the copy, so journals and other files made since
    // copyFolders disappear too.
    for (const auto& [dir, from] : {std::pair{data, copy + "/data"}, std::pair{archiveFolder(), copy + "/archive"}}) {
      fs::remove_all(dir);
      fs::copy(from, dir, fs::copy_options::recursive);
    }
  }

  void resetTables() {
    // Emptying the folders also drops journals or plants of an earlier round, which tests that
    // call this in a loop depend on.
    for (const std::string& dir : {data, archiveDir + "/"}) {
      fs::remove_all(dir);
      fs::create_directories(dir);
      for (const auto& entry : fs::directory_iterator(TemplateDir()))
        if (entry.path().extension() != ".txt") fs::copy_file(entry.path(), dir + entry.path().filename().string());
    }
  }

  // Header N plus rows in every child table; the first fields after the key
  // carry values of their type, memos a text of their own.
  void addClaim(const Kind& k, long n, int rowsPerChild = 2) {
    // Table 0 is the header and gets exactly one row; each child table gets rowsPerChild rows. The
    // text values hold claim, row and field number, for example "40-1-5", so a row copied to the
    // wrong place or claim shows in a snapshot.
    for (std::size_t t = 0; t < k.tables.size(); ++t) {
      const int rows = t == 0 ? 1 : rowsPerChild;
      DATA4 d = d4open(code, (data + k.tables[t].TableName + ".DBF").c_str());
      ASSERT_NE(d, 0u) << k.tables[t].TableName;
      for (int r = 0; r < rows; ++r) {
        ASSERT_EQ(d4appendStart(d, 0), 0);
        d4blank(d);
        f4assignLong(d4field(d, k.tables[t].KeyField), n);
        // Fields count from 1. Field 1 is left out because snapshots takes the claim number from
        // it, so the key field has to come first in each table.
        for (int j = 2; j <= d4numFields(d); ++j) {
          const FIELD4 f = d4fieldJ(d, j);
          const std::string text = std::to_string(n) + "-" + std::to_string(r) + "-" + std::to_string(j);
          switch (f4type(f)) {
            case 'C': f4assign(f, text.c_str()); break;
            // The remainder keeps the value within three digits: claim 4711, row 1, field 5 gives
            // 32977 + 3 + 5 = 32985, and 32985 % 997 = 84.
            case 'N': f4assignLong(f, (n * 7 + r * 3 + j) % 997); break;
            case 'D': f4assign(f, "20240115"); break;
            case 'L': f4assign(f, "T"); break;
            case 'M': f4memoAssign(f, ("memo of " + text).c_str()); break;
            default: break;
          }
          // Tested after the assignment, so field 13 is still filled. A memo beyond field 12 does
          // not end the loop; the first other field there does.
          if (j > 12 && f4type(f) != 'M') break;  // enough to tell rows apart
        }
        ASSERT_EQ(d4append(d), 0);
      }
      d4close(d);
    }
  }

  // Every claim of the folder (one pass per table).
  std::map<long, Snapshot> snapshots(const Kind& k, const std::string& dir) {
    // Reads all claims in one pass and groups the rows by number. Rows follow the table's tag, so
    // two folders holding the same claim give the same order whatever the physical record order
    // is.
    std::map<long, Snapshot> all;
    for (const TDatabaseFileIndexInfo& t : k.tables) {
      DATA4 d = d4open(code, (dir + t.TableName + ".DBF").c_str());
      EXPECT_NE(d, 0u) << dir << t.TableName;
      if (!d) continue;
      d4tagSelect(d, d4tag(d, t.TagName));
      for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
        if (d4deleted(d)) continue;
        std::string row;
        for (int j = 2; j <= d4numFields(d); ++j) {
          const FIELD4 f = d4fieldJ(d, j);
          // f4str on a memo field gives only the reference stored in the record, which may differ
          // after a copy, so memos are read by their text.
          row += f4type(f) == 'M' ? std::string(f4memoStr(f)) : std::string(f4str(f));
          row += '|';
        }
        // The number becomes the map key and is not part of the row text. That is why a claim
        // archived from 4711 to 1 can be compared directly with its original.
        all[f4long(d4fieldJ(d, 1))][t.TableName].push_back(row);
      }
      d4close(d);
    }
    // CodeBase calls give up early while an error code is set, so it is cleared here to keep a
    // read problem from spoiling the next call.
    code4errorCode(code, 0);
    return all;
  }
  Snapshot snapshot(const Kind& k, const std::string& dir, long n) {
    // A claim without rows gives an empty snapshot, since the lookup adds one. Tests use empty()
    // to show that a claim is gone from all its tables.
    auto all = snapshots(k, dir);
    return all[n];
  }

  // Live header rows in C_CLAIM order (the archive numbers in an archive).
  std::vector<long> headerNumbers(const Kind& k, const std::string& dir) {
    std::vector<long> numbers;
    DATA4 d = d4open(code, (dir + k.tables[0].TableName + ".DBF").c_str());
    // There is no check for deleted rows here as in snapshots; the result relies on the C_CLAIM
    // tag leaving deleted headers out.
    d4tagSelect(d, d4tag(d, "C_CLAIM"));
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) numbers.push_back(f4long(d4fieldJ(d, 1)));
    d4close(d);
    return numbers;
  }

  std::string archiveFolder() const { return archiveDir + "/"; }
  // Temporary files count as leftovers as well as journals, so an unfinished journal write is
  // noticed too.
  bool journalsLeft() const {
    for (const auto& entry : fs::directory_iterator(archiveFolder()))
      if (entry.path().extension() == ".JNL" || entry.path().extension() == ".TMP" ||
          entry.path().extension() == ".tmp")
        return true;
    return false;
  }
  std::string log(const Kind& k) const {
    return test_support::readFile(install + (k.institutional ? kInstitutionalActivityLog : kProfessionalActivityLog));
  }

  std::string archiveDir;
  CODE4 code = 0;
  RecordSetContext ctx;
};

// The parameter is a pointer to one of the two kinds, and the name function below turns it into a
// readable test name.
class ArchiveKinds : public ArchiveTest, public ::testing::WithParamInterface<const Kind*> {};
INSTANTIATE_TEST_SUITE_P(Archive, ArchiveKinds, ::testing::Values(&kUB92, &k1500),
                         [](const auto& info) { return std::string(info.param->name); });

TEST_P(ArchiveKinds, ArchiveAndUnarchiveKeepEveryRowUnderTheNewNumbers) {
  const Kind& k = *GetParam();
  addClaim(k, 4711);
  addClaim(k, 12);
  const Snapshot original = snapshot(k, data, 4711);
  ASSERT_EQ(original.size(), k.tables.size());  // a row in every table, payments and responses included

  // The caller holds the header row lock through its own table.
  DATA4 caller = d4open(code, (data + k.tables[0].TableName + ".DBF").c_str());
  d4tagSelect(caller, d4tag(caller, "C_CLAIM"));
  ASSERT_EQ(d4seek(caller, RecordSetKey(4711).c_str()), 0);
  const long callerRec = d4recNo(caller);
  // The archive routine has to delete this very header row while another handle holds its lock,
  // which is the reason the caller's table is passed along. Afterwards the lock must still be held
  // and the table still be open.
  ASSERT_EQ(d4lock(caller, callerRec), 0);

  EXPECT_TRUE(k.archive(ctx, 4711, archiveDir, caller));
  EXPECT_EQ(d4lockTest(caller, callerRec), 1);
  EXPECT_EQ(d4close(caller), 0);
  // The folder is given with its trailing separator here and without it above. Both spellings must
  // lead to the same archive, hence the numbers 1 and 2.
  EXPECT_TRUE(k.archive(ctx, 12, archiveFolder(), 0));

  EXPECT_EQ(headerNumbers(k, archiveFolder()), (std::vector<long>{1, 2}));
  EXPECT_EQ(snapshot(k, archiveFolder(), 1), original);
  EXPECT_TRUE(snapshot(k, data, 4711).empty());
  EXPECT_TRUE(snapshot(k, data, 12).empty());

  // The archive header as the claim list has it open.
  DATA4 archiveHeader = d4open(code, (archiveFolder() + k.tables[0].TableName + ".DBF").c_str());
  // The handle is passed under an alias other than the file name, so unarchiving must work with
  // the table as given.
  d4aliasSet(archiveHeader, "BXCLAIM");
  long liveNumber = 0;
  EXPECT_TRUE(k.unarchive(ctx, 900, 1, archiveDir, archiveHeader, &liveNumber));
  EXPECT_EQ(liveNumber, 900);
  EXPECT_EQ(d4close(archiveHeader), 0);
  EXPECT_EQ(snapshot(k, data, 900), original);
  EXPECT_TRUE(snapshot(k, archiveFolder(), 1).empty());
  // The other archived claim keeps number 2; unarchiving number 1 does not renumber what remains.
  EXPECT_EQ(headerNumbers(k, archiveFolder()), (std::vector<long>{2}));
  EXPECT_FALSE(journalsLeft());
  EXPECT_EQ(code4lockAttempts(code, -5), 2);
}

// The numbers run like this: 33 takes 1 by a single archive, then in the batch 30 takes 2, the
// missing 32 uses up 3, 31 takes 4 and the new 33 takes 5.
TEST_P(ArchiveKinds, BatchNumbersConsecutivelyAndAMissingHeaderUsesANumber) {
  const Kind& k = *GetParam();
  addClaim(k, 30);
  addClaim(k, 31);
  addClaim(k, 33);
  ASSERT_TRUE(k.archive(ctx, 33, archiveDir, 0));  // archive number 1 already taken
  // Archiving removed claim 33 from the live tables, so it is added again. The same claim number
  // can then be in the archive twice, here under 1 and 5.
  addClaim(k, 33);
  const Snapshot claim30 = snapshot(k, data, 30), claim31 = snapshot(k, data, 31);

  TClaimBatchInfo batch;
  batch.Step = 0;
  ASSERT_TRUE(k.batch(ctx, 0, archiveDir, 0, batch));
  EXPECT_EQ(batch.NextArchiveNumber, 2);
  // Opening a batch raises the lock attempts to 10 for the whole run; the closing step has to
  // bring back the 2 from SetUp.
  EXPECT_EQ(code4lockAttempts(code, -5), 10);
  batch.Step = 1;
  EXPECT_TRUE(k.batch(ctx, 30, "", 0, batch));
  EXPECT_FALSE(k.batch(ctx, 32, "", 0, batch));  // no such claim: number 3 is used up
  EXPECT_EQ(batch.NextArchiveNumber, 4);
  EXPECT_TRUE(k.batch(ctx, 31, "", 0, batch));
  batch.Step = 2;
  EXPECT_TRUE(k.batch(ctx, 0, "", 0, batch));
  batch.Step = 1;
  EXPECT_TRUE(k.batch(ctx, 33, "", 0, batch));
  batch.Step = 3;
  EXPECT_TRUE(k.batch(ctx, 0, "", 0, batch));
  EXPECT_EQ(code4lockAttempts(code, -5), 2);
  // A step outside 0 to 3 is refused.
  batch.Step = 7;
  EXPECT_FALSE(k.batch(ctx, 0, "", 0, batch));

  EXPECT_EQ(headerNumbers(k, archiveFolder()), (std::vector<long>{1, 2, 4, 5}));
  EXPECT_EQ(snapshot(k, archiveFolder(), 2), claim30);
  EXPECT_EQ(snapshot(k, archiveFolder(), 4), claim31);
  EXPECT_TRUE(headerNumbers(k, data).empty());
  for (const TDatabaseFileIndexInfo& t : k.tables) {
    // Every live row went.
    DATA4 d = d4open(code, (data + t.TableName + ".DBF").c_str());
    d4tagSelect(d, d4tag(d, t.TagName));
    // Looks at the whole table rather than at the claims by number, so a row left under any number
    // fails the test.
    EXPECT_EQ(d4top(d), r4eof) << t.TableName;
    d4close(d);
  }
  EXPECT_FALSE(journalsLeft());
  EXPECT_NE(log(k).find("claim 32: search in"), std::string::npos);
}

TEST_P(ArchiveKinds, UnarchiveWithoutArchivedHeaderMakesAHeaderOfTheNumberAlone) {
  const Kind& k = *GetParam();
  addClaim(k, 5);
  ASSERT_TRUE(k.archive(ctx, 5, archiveDir, 0));
  // Only the archived header row goes.
  DATA4 d = d4open(code, (archiveFolder() + k.tables[0].TableName + ".DBF").c_str());
  d4tagSelect(d, d4tag(d, "C_CLAIM"));
  ASSERT_EQ(d4seek(d, RecordSetKey(1).c_str()), 0);
  // Lock enforcement is on, so the record must be locked before d4delete may mark it.
  d4lock(d, d4recNo(d));
  d4delete(d);
  d4close(d);
  // Taken after the header is deleted, so it holds the child rows only and can be compared with
  // the live claim once its header is erased.
  const Snapshot archived = snapshot(k, archiveFolder(), 1);

  EXPECT_TRUE(k.unarchive(ctx, 70, 1, archiveDir, 0, nullptr));
  Snapshot live = snapshot(k, data, 70);
  ASSERT_EQ(live[k.tables[0].TableName].size(), 1u);
  // Fields are joined with bars, so a header with nothing but its number reads as blanks and bars.
  // The number itself is not in the text.
  EXPECT_EQ(live[k.tables[0].TableName][0].find_first_not_of(" |"), std::string::npos);  // nothing but the number
  live.erase(k.tables[0].TableName);
  EXPECT_EQ(live, archived);
  EXPECT_TRUE(snapshot(k, archiveFolder(), 1).empty());
}

TEST_F(ArchiveTest, NumbersOutsideTheClaimRangeAreRefusedAndLogged) {
  addClaim(kUB92, 8);
  const Snapshot before = snapshot(kUB92, data, 8);
  // Zero, a negative number, the first number above 999,999,999 and the largest signed 32-bit
  // value.
  for (long bad : {0L, -8L, 1'000'000'000L, 2'147'483'647L}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ArchiveClaimUB92(ctx, bad, archiveDir, 0));
    EXPECT_FALSE(UnarchiveClaimUB92(ctx, bad, 1, archiveDir, 0, nullptr));
    EXPECT_FALSE(UnarchiveClaimUB92(ctx, 9, bad, archiveDir, 0, nullptr));
    TClaimBatchInfo batch;
    // Step is not set before this call: a fresh record has to start at step 0.
    ASSERT_TRUE(BatchArchiveClaimsUB92(ctx, 0, archiveDir, 0, batch));
    batch.Step = 1;
    EXPECT_FALSE(BatchArchiveClaimsUB92(ctx, bad, "", 0, batch));
    // A number out of range is refused before an archive number is taken, unlike a missing claim
    // in the range, which uses one up.
    EXPECT_EQ(batch.NextArchiveNumber, 1);
    batch.Step = 3;
    EXPECT_TRUE(BatchArchiveClaimsUB92(ctx, 0, "", 0, batch));
    EXPECT_NE(log(kUB92).find("claim " + std::to_string(bad) + ": claim number"), std::string::npos);
  }
  // Blanks are trimmed away, so this counts as no folder and must not fall back to some other
  // place.
  EXPECT_FALSE(ArchiveClaimUB92(ctx, 8, "  ", 0));  // no archive folder
  EXPECT_EQ(snapshot(kUB92, data, 8), before);
  EXPECT_TRUE(headerNumbers(kUB92, archiveFolder()).empty());
}

// Two workstations archiving at once, monitoring bypassed (no operation
// lock between them): every claim gets an archive number of its own.
TEST_F(ArchiveTest, TwoProcessesArchivingAtOnceTakeDistinctNumbers) {
  constexpr long kClaims = 30;
  for (long n = 1; n <= 2 * kClaims; ++n) addClaim(kUB92, n, 1);
  // Claim 60 is archived by the parent, which leaves 1 to 30 for the first child and 31 to 59 for
  // the second.
  ArchiveClaimUB92(ctx, 2 * kClaims, archiveDir, 0);  // the archive tables made
  std::vector<pid_t> children;
  for (long first : {1L, kClaims + 1}) {
    const pid_t child = fork();
    if (child == 0) {
      // Each child makes its own CODE4, so the two compete for locks as separate programs would.
      const CODE4 own = code4initP();
      // -1 makes CodeBase wait for a lock without limit, so contention slows a child down but does
      // not count as a failure.
      code4lockAttempts(own, -1);
      code4lockEnforce(own, 1);
      const RecordSetContext mine{own, data, "TESTER", c.get()};
      int failed = 0;
      for (long n = first; n < first + kClaims - (first == 1 ? 0 : 1); ++n)
        failed += !ArchiveClaimUB92(mine, n, archiveDir, 0);
      // _exit skips the parent's exit handlers and test tear-down in the child. The status is the
      // number of failed claims, at most 30, so it fits into an exit code.
      _exit(failed);
    }
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<long> numbers = headerNumbers(kUB92, archiveFolder());
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(2 * kClaims));
  EXPECT_EQ(std::set<long>(numbers.begin(), numbers.end()).size(), numbers.size()) << "an archive number twice";
  // Counts the numbers found in any table, so child rows under a number without a header would
  // raise the count above 60.
  EXPECT_EQ(snapshots(kUB92, archiveFolder()).size(), static_cast<std::size_t>(2 * kClaims));
}

// Claim 60 is left half done by a batch at archive number 1 and claim 61 by a single archive at
// number 2. Each is refused by the other way and then completed at its recorded number, which the
// final comparison checks.
TEST_F(ArchiveTest, AClaimLeftHalfArchivedIsFinishedOnlyTheWayItWasStarted) {
  addClaim(kUB92, 60, 1);
  addClaim(kUB92, 61, 1);
  const auto original = snapshots(kUB92, data);
  const auto batchStep = [&](TClaimBatchInfo& b, std::uint8_t step, long n) {
    b.Step = step;
    return BatchArchiveClaimsUB92(ctx, n, archiveDir, 0, b);
  };
  TClaimBatchInfo batch;
  ASSERT_TRUE(batchStep(batch, 0, 0));
  recordsets::testing::FailAfter(2);  // header row and journal line in, children not
  EXPECT_FALSE(batchStep(batch, 1, 60));
  recordsets::testing::FailAfter(-1);
  EXPECT_TRUE(batchStep(batch, 3, 0));
  EXPECT_FALSE(ArchiveClaimUB92(ctx, 60, archiveDir, 0));

  recordsets::testing::FailAfter(2);  // number reserved and recorded, header not copied
  EXPECT_FALSE(ArchiveClaimUB92(ctx, 61, archiveDir, 0));
  recordsets::testing::FailAfter(-1);
  ASSERT_TRUE(batchStep(batch, 0, 0));
  // The refusal concerns this claim alone: the same batch goes on to complete claim 60 and closes
  // normally.
  EXPECT_FALSE(batchStep(batch, 1, 61));
  EXPECT_TRUE(batchStep(batch, 1, 60));
  EXPECT_TRUE(batchStep(batch, 3, 0));
  EXPECT_TRUE(ArchiveClaimUB92(ctx, 61, archiveDir, 0));

  EXPECT_TRUE(snapshots(kUB92, data).empty());
  const auto archive = snapshots(kUB92, archiveFolder());
  ASSERT_EQ(archive.size(), 2u);
  EXPECT_EQ(archive.at(1), original.at(60));
  EXPECT_EQ(archive.at(2), original.at(61));
  EXPECT_FALSE(journalsLeft());
  EXPECT_NE(log(kUB92).find("interrupted batch archive"), std::string::npos);
}

// A failure at each row change, journal write and removal of a run, then the
// same call again: one complete copy, nothing left behind.
// What another user of the archive folder may plant at the batch journal's
// name: a batch run over it ends in time, never writes through it, and
// leaves the plant's target as it was.
TEST_F(ArchiveTest, APlantAtTheBatchJournalsNameIsNeverWrittenThroughNorWaitedOn) {
  using platform::testing::Plant;
  platform::testing::Outside outside(root + "/outside/");
  const std::string journal = archiveFolder() + std::string(kUB92.tables[0].TableName) + "_ARCHIVE_BATCH.JNL";
  for (const Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    resetTables();
    addClaim(kUB92, 50, 1);
    platform::testing::PlantAt(journal, plant, outside);
    const auto ended = platform::testing::RunWithDeadline([&] {
      TClaimBatchInfo batch;
      // Only opening the batch must succeed. The results of the later steps are not checked, since
      // what matters is that the run ends and the target stays unchanged.
      if (!BatchArchiveClaimsUB92(ctx, 0, archiveDir, 0, batch)) return 1;
      batch.Step = 1;
      BatchArchiveClaimsUB92(ctx, 50, "", 0, batch);
      batch.Step = 2;
      BatchArchiveClaimsUB92(ctx, 0, "", 0, batch);
      batch.Step = 3;
      BatchArchiveClaimsUB92(ctx, 0, "", 0, batch);
      return 0;
    });
    ASSERT_TRUE(ended.has_value()) << "the batch did not end";
    EXPECT_EQ(*ended, 0);
    EXPECT_TRUE(outside.Unchanged());
  }
}

class ArchiveRerun : public ArchiveTest {
 protected:
  // Runs op once cleanly to count its changes, then for every n: the
  // tables as prepared, fail from change n on, run again without failures,
  // check. The prepared tables are copied back, not prepared again.
  template <typename Prepare, typename Op, typename Check>
  void failAtEveryChange(Prepare prepare, Op op, Check check) {
    resetTables();
    prepare();
    // An ASSERT inside prepare only returns from that lambda, so its failure has to be asked for
    // here.
    if (HasFatalFailure()) return;
    const std::string prepared = root + "/prepared";
    copyFolders(prepared);
    // The count has to cover op alone. If changes made by prepare were included, op would succeed
    // for the last values of n and the EXPECT_FALSE below would fail.
    recordsets::testing::FailAfter(-1);
    ASSERT_TRUE(op(true));
    const long changes = recordsets::testing::CountedChanges();
    // Guards against a loop that proves little because hardly any changes were counted.
    ASSERT_GT(changes, 20);
    // n = 0 fails the very first change and n = changes - 1 lets everything but the last one
    // through. The flag passed to op tells the failing run from the rerun.
    for (long n = 0; n < changes; ++n) {
      SCOPED_TRACE("failing from change " + std::to_string(n));
      putBack(prepared);
      recordsets::testing::FailAfter(n);
      EXPECT_FALSE(op(true));
      recordsets::testing::FailAfter(-1);
      EXPECT_TRUE(op(false));
      check();
      EXPECT_FALSE(journalsLeft());
      if (HasFailure()) return;
    }
  }
};

TEST_F(ArchiveRerun, ArchiveCompletesAfterAFailureAtAnyStep) {
  Snapshot original;
  failAtEveryChange(
      [&] {
        addClaim(kUB92, 3, 1);
        addClaim(kUB92, 40, 1);
        // Claim 3 takes archive number 1 first, so claim 40 must end at 2. A rerun that took a
        // fresh number after a recorded one would leave 3 in the header list.
        ASSERT_TRUE(ArchiveClaimUB92(ctx, 3, archiveDir, 0));  // archive number 1
        original = snapshot(kUB92, data, 40);
      },
      [&](bool) { return ArchiveClaimUB92(ctx, 40, archiveDir, 0); },
      [&] {
        EXPECT_EQ(headerNumbers(kUB92, archiveFolder()), (std::vector<long>{1, 2}));
        EXPECT_EQ(snapshot(kUB92, archiveFolder(), 2), original);
        EXPECT_TRUE(snapshot(kUB92, data, 40).empty());
      });
  EXPECT_NE(log(kUB92).find("Archive of institutional claim 40: copy to archive"), std::string::npos);
}

TEST_F(ArchiveRerun, UnarchiveCompletesTheFirstNumberAfterAFailureAtAnyStep) {
  Snapshot original;
  long liveNumber = 0;
  failAtEveryChange(
      [&] {
        addClaim(k1500, 40, 1);
        original = snapshot(k1500, data, 40);
        ASSERT_TRUE(ArchiveClaim1500(ctx, 40, archiveDir, 0));
      },
      [&](bool first) { return UnarchiveClaim1500(ctx, first ? 600 : 601, 1, archiveDir, 0, &liveNumber); },
      [&] {
        // A first run that recorded nothing leaves the second run's number.
        const std::vector<long> live = headerNumbers(k1500, data);
        ASSERT_EQ(live.size(), 1u);
        EXPECT_EQ(live[0], liveNumber);
        EXPECT_EQ(snapshot(k1500, data, liveNumber), original);
        // Whichever number was not used must have no rows in any table, so a partial copy under it
        // would be found.
        EXPECT_TRUE(snapshot(k1500, data, liveNumber == 600 ? 601 : 600).empty());
        EXPECT_TRUE(snapshot(k1500, archiveFolder(), 1).empty());
      });
}

TEST_F(ArchiveRerun, ARerunOfTheSameClaimsCompletesAnInterruptedBatch) {
  const std::vector<long> claims{50, 51};
  std::map<long, Snapshot> original;
  const auto runBatch = [&](bool) {
    // As the claim list does it: only claims it still finds, and the run
    // ends at the first failure.
    const std::vector<long> live = headerNumbers(kUB92, data);
    TClaimBatchInfo batch;
    if (!BatchArchiveClaimsUB92(ctx, 0, archiveDir, 0, batch)) return false;
    bool ok = true;
    for (long n : claims) {
      if (std::find(live.begin(), live.end(), n) == live.end()) continue;
      batch.Step = 1;
      if (!BatchArchiveClaimsUB92(ctx, n, "", 0, batch)) {
        ok = false;
        break;
      }
      // The flush between the two claims puts failure points before and after it.
      if (n == 50) {
        batch.Step = 2;
        BatchArchiveClaimsUB92(ctx, 0, "", 0, batch);
      }
    }
    batch.Step = 3;
    BatchArchiveClaimsUB92(ctx, 0, "", 0, batch);
    return ok;
  };
  failAtEveryChange(
      [&] {
        for (long n : claims) addClaim(kUB92, n, 1);
        original = snapshots(kUB92, data);
      },
      runBatch,
      [&] {
        EXPECT_TRUE(snapshots(kUB92, data).empty());
        const auto archive = snapshots(kUB92, archiveFolder());
        ASSERT_EQ(archive.size(), claims.size());
        EXPECT_EQ(headerNumbers(kUB92, archiveFolder()).size(), claims.size());
        for (long n : claims) {
          // Compared by content, because the archive number of a claim may depend on where the
          // first run stopped.
          const bool found =
              std::any_of(archive.begin(), archive.end(), [&](const auto& a) { return a.second == original[n]; });
          EXPECT_TRUE(found) << n;
        }
      });
}

}  // namespace
}  // namespace core::archive
