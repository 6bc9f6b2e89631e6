// The export frame and the row loop through a test-only run over a real
// BSPREPPR: each written row gives an AA0 when no section is open, a CA0
// and an FA0 carrying the row's charges; the end of the walk writes ZA0
// with the run's claim and record counts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "common/flatfile/numeric_fields.h"
#include "libs/prepcore/export_frame.h"
#include "libs/prepcore/row_loop.h"
#include "libs/prepcore/testing/table_fixture.h"

namespace prepcore {
namespace {

using common::flatfile::FormatImpliedDecimalAmount;
using common::flatfile::FormatSignedInteger;

// The test cases fill this by position: {{}, "CLIST", 0, 10} leaves extraTables empty and sets
// setupResult to 10. A field inserted before the end would shift those values.
struct RunOptions {
  std::vector<std::string> extraTables;  // opened (with their first tag) after BSPREPPR
  std::string processTag = "CLIST";
  int throwOnRow = 0;                    // 1-based; 0 never
  // Returned by OpenTables after the tables are open, so a nonzero value tests a setup that stops
  // with tables to close.
  int setupResult = 0;
};

// Binds its fields once in the constructor and reads them for each row. What a refused claim must
// undo sits in State; the serial number and the totals are instead changed last in ProcessRow,
// after the records that can fail.
class TestRows : public ProcessRowHooks {
 public:
  TestRows(const PrepareRunContext& ctx, const PrepareTable& table, const RunOptions& options)
      : options_(options),
        locked_(ctx.Field(table, "LOCKED")),
        pcn_(ctx.Field(table, "C_PCN")),
        charges_(ctx.Field(table, "C_TOTCHGS")),
        serial_(ctx.Field(table, "SERIAL")) {}

  RowOutcome ProcessRow(PrepareRunContext& ctx) override {
    ++rowNumber_;
    // The count includes skipped rows and starts at 1, so the default 0 never matches.
    if (rowNumber_ == options_.throwOnRow) throw std::runtime_error("a table error");
    const double charges = f4double(charges_);
    // An unlocked row returns before a section is opened or a serial number taken; it adds its
    // charges to Skipped alone.
    if (f4true(locked_) != 1) {
      ctx.totals.Skipped.Add(charges);
      return {};
    }
    // The section opens with the first row that is written, so a run without such rows leaves no
    // AA0.
    if (!state_.sectionOpen) {
      ctx.output.WriteFlatRecord(FlatRecord("AA0"));
      state_.sectionOpen = true;
      ++state_.sections;
    }
    ctx.output.WriteFlatRecord(FlatRecord("CA0").Text("  ", 2).Text(GetFieldText(pcn_), 17));
    // The amount starts at position 71: 3 for the name, 2 for "01", 17 for the PCN and 48 blanks
    // make 70. It has five whole digits and two implied decimals, so 99999.99 still fits and
    // 100000 is refused, by which time CA0 has already been written.
    ctx.output.WriteFlatRecord(FlatRecord("FA0").Text("01", 2).Text(GetFieldText(pcn_), 17).Blank(48).Number(
        FormatImpliedDecimalAmount(5, charges), 7));
    // Counted once both records are written. AA0 and ZA0 stay out of the record count, so 12
    // claims give 24.
    state_.claims += 1;
    state_.records += 2;
    // The row gets the number as it stood before the increment: starting at 100, the first row
    // stores 000100 and the request moves on to 101.
    const std::int32_t serial = ctx.request.SerialNumber;
    ctx.request.SerialNumber = serial + 1;
    f4assign(serial_, FormatSignedInteger(serial, 6).text.c_str());
    ctx.totals.Written.Add(charges);
    ctx.totals.Prepared.Add(charges);
    return {true, 0};
  }

  // These come back in the process row as SUBBRK and PRVBRK; the third claim of one section reads
  // 1 and 3.
  BreakCounts CurrentBreakCounts() const override { return {state_.sections, state_.claims}; }
  void SaveRowState() override { saved_ = state_; }
  // Puts sectionOpen back along with the counts. If the refused claim was the one that opened the
  // section, the next claim therefore writes AA0 again.
  void RestoreRowState() override { state_ = saved_; }

  void AfterRows(PrepareRunContext& ctx) override {
    // Without an open section there is no trailer either, which keeps the output of an empty table
    // at zero bytes.
    if (state_.sectionOpen)
      ctx.output.WriteFlatRecord(FlatRecord("ZA0")
                                     .Number(FormatSignedInteger(state_.claims, 3), 3)
                                     .Number(FormatSignedInteger(state_.records, 4), 4));
  }

 private:
  struct State {
    bool sectionOpen = false;
    std::int32_t sections = 0, claims = 0, records = 0;
  };
  // Held by reference, here and in TestRun, so the options must outlive the run. A temporary
  // passed to prepare() does, as it lives until the full call expression ends.
  const RunOptions& options_;
  FIELD4 locked_, pcn_, charges_, serial_;
  // Kept out of State on purpose: a restore must not rewind the row count that throwOnRow is
  // compared with.
  int rowNumber_ = 0;
  State state_, saved_;
};

class TestRun : public PrepareRunHooks {
 public:
  explicit TestRun(const RunOptions& options) : options_(options) {}

  int OpenTables(PrepareRunContext& ctx) override {
    processTable_ = ctx.OpenTable("BSPREPPR", options_.processTag);
    // BSCLAIM is opened on CL_ONLY, other extra tables on CLIST. An extra table that is missing
    // fails here, after BSPREPPR is already open.
    for (const auto& name : options_.extraTables) ctx.OpenTable(name, name == "BSCLAIM" ? "CL_ONLY" : "CLIST");
    return options_.setupResult;
  }

  int Run(PrepareRunContext& ctx) override {
    TestRows rows(ctx, processTable_, options_);
    return RunProcessRows(ctx, processTable_, rows);
  }

 private:
  const RunOptions& options_;
  PrepareTable processTable_;
};

struct Row {
  std::string pcn;
  double charges = 10;
  bool locked = true;
};

// Reads in binary so that the CR LF line ends can be compared. A missing file also gives an empty
// string, so tests that care check for existence separately.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class PrepcoreFrame : public ::testing::Test {
 protected:
  // The server folder is kept apart from the tables, so a test can list it and see just what a run
  // left there.
  void SetUp() override {
    session_ = code4initP();
    // One attempt makes a lock held elsewhere fail at once instead of being retried.
    code4lockAttempts(session_, 1);
    std::filesystem::create_directory(server());
    // Clears the whole request first; the Set calls and assignments below then fill what the runs
    // need.
    std::memset(&request_, 0, sizeof request_);
    request_.Head.DataDir.Set(data());
    request_.Head.ServerDir.Set(server());
    request_.Head.InstallDir.Set(data());
    request_.Head.CodeBaseHandle = static_cast<std::int32_t>(session_);
    request_.ProcessTableName.Set("BSPREPPR");
    request_.OutputFileName.Set("OUT.TXT");
    request_.OutputFormat = 'E';
    request_.SerialNumber = std::int32_t{100};
    // A marker value: the empty-table test checks that it is still there after its runs.
    request_.FirstSerialNumber = std::int32_t{-7};
  }
  void TearDown() override { code4initUndo(session_); }

  std::string data() const { return folder_.path(); }
  std::string server() const { return folder_.path() + "server/"; }
  std::string outputPath() const { return server() + "OUT.TXT"; }

  // Creates BSPREPPR and closes it again, so that a run opens it itself. A failed ASSERT leaves
  // this helper alone; the calling test continues.
  void makeProcessTable(const std::vector<Row>& rows) {
    const DATA4 d = testing::CreateDictionaryTable(session_, data(), "BSPREPPR");
    ASSERT_NE(d, 0u);
    for (const Row& r : rows) {
      d4appendStart(d, 0);
      d4blank(d);
      f4assign(d4field(d, "C_SORT"), "000");
      f4assign(d4field(d, "C_PCN"), r.pcn.c_str());
      f4assign(d4field(d, "C_MEDIA"), "E");
      f4assignDouble(d4field(d, "C_TOTCHGS"), r.charges);
      f4assign(d4field(d, "LOCKED"), r.locked ? "T" : "F");
      ASSERT_EQ(d4append(d), 0);
    }
    d4unlock(d);
    ASSERT_EQ(d4close(d), 0);
    request_.ProcessRowCount = static_cast<std::int32_t>(rows.size());
  }

  // Charges rise by 10 a row, so n rows total 10 * n * (n + 1) / 2, which is 780 for 12.
  static std::vector<Row> rows(int n) {
    std::vector<Row> out;
    for (int i = 1; i <= n; ++i) out.push_back({"PCN" + std::to_string(100 + i), 10.0 * i});
    return out;
  }

  // The process rows as "PCN:PREPARED:ERRCODE:ERRTEXT:SUBBRK:PRVBRK:SERIAL" in record order
  // (blank fields read empty).
  std::vector<std::string> processRows() {
    std::vector<std::string> out;
    // A newly opened table has no tag selected, so the skips below follow record numbers.
    const DATA4 d = d4open(session_, (data() + "BSPREPPR").c_str());
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) {
      std::string text;
      // Each field ends in a colon, even a blank one. A row the run never reached reads
      // "PCN106:::::::", and a prepared one "PCN101:T:::1:1:000100:".
      for (const char* name : {"C_PCN", "PREPARED", "ERRCODE", "ERRTEXT", "SUBBRK", "PRVBRK", "SERIAL"})
        text += GetFieldText(d4field(d, name)) + ":";
      out.push_back(text);
    }
    d4close(d);
    return out;
  }

  // Runs on the fixture's one library object, so a nested call meets the run in progress and a
  // later StatusMessage(98) gives the text of the last failure.
  int prepare(const RunOptions& options, common::TPrepareStatusCallback callback = nullptr, void* user = nullptr) {
    return library_.Prepare(&request_, callback, user, [&] { return std::make_unique<TestRun>(options); });
  }

  testing::ScratchFolder folder_;
  CODE4 session_ = 0;
  common::TPrepareClaimsRequest request_;
  // Code 98 has no entry because its text is set at run time, such as the record and position that
  // did not fit.
  PrepareLibrary library_{PrepareMessageTable{{0, "Done."}, {2, "Open failed."}, {4, "Exception."}}};
};

struct Recorder {
  PrepareLibrary* library = nullptr;
  std::vector<std::string> messages;
  std::vector<std::int32_t> prepared;
  std::function<void(Recorder&)> onCall;

  // Records the call before running onCall, so the hook can look at messages.back() to see which
  // call it is in.
  static void Callback(void* user, common::TPrepareStatusInfo* status) {
    auto& self = *static_cast<Recorder*>(user);
    self.messages.push_back(status->Message.Get());
    self.prepared.push_back(status->PreparedCount);
    if (self.onCall) self.onCall(self);
  }
};

// The expected CA0 and FA0 lines of claims first to last as rows() makes them. Six PCN characters
// and 11 blanks fill the 17 positions. The amount uses the row loop's own formatter, so these
// lines check placement.
std::string claimLines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) {
    const std::string pcn = "PCN" + std::to_string(100 + i) + std::string(11, ' ');
    text += "CA0  " + pcn + "\r\n";
    text += "FA001" + pcn + std::string(48, ' ') + FormatImpliedDecimalAmount(5, 10.0 * i).text + "\r\n";
  }
  return text;
}

// Twelve rows give four calls: setup with 0 prepared, after rows 5 and 10, and completion with 12.
TEST_F(PrepcoreFrame, CallbacksFollowEveryFifthRowAndTheRowsAreWrittenBack) {
  makeProcessTable(rows(12));
  Recorder recorder;
  ASSERT_EQ(prepare({}, &Recorder::Callback, &recorder), 0);
  EXPECT_EQ(recorder.messages,
            (std::vector<std::string>{"Performing claim prepare setup ...", "Preparing claims  (5 of 12 processed)",
                                      "Preparing claims  (10 of 12 processed)", "Claim prepare complete"}));
  EXPECT_EQ(recorder.prepared, (std::vector<std::int32_t>{0, 5, 10, 12}));
  EXPECT_EQ(readFile(outputPath()), "AA0\r\n" + claimLines(1, 12) + "ZA00120024\r\n");
  EXPECT_EQ(request_.PreparedCount, 12);
  EXPECT_DOUBLE_EQ(request_.PreparedAmount, 780.0);
  EXPECT_EQ(request_.SkippedCount, 0);
  const auto written = processRows();
  ASSERT_EQ(written.size(), 12u);
  EXPECT_EQ(written[0], "PCN101:T:::1:1:000100:");
  EXPECT_EQ(written[11], "PCN112:T:::1:12:000111:");
}

TEST_F(PrepcoreFrame, ANullCallbackAndAnEmptyTable) {
  makeProcessTable(rows(3));
  EXPECT_EQ(prepare({}), 0);
  EXPECT_EQ(readFile(outputPath()), "AA0\r\n" + claimLines(1, 3) + "ZA00030006\r\n");

  // Table and index files both go, so the second table is built from nothing under the same name.
  std::filesystem::remove(data() + "BSPREPPR.DBF");
  std::filesystem::remove(data() + "BSPREPPR.MDX");
  makeProcessTable({});
  Recorder recorder;
  EXPECT_EQ(prepare({}, &Recorder::Callback, &recorder), 0);
  EXPECT_EQ(recorder.messages,
            (std::vector<std::string>{"Performing claim prepare setup ...", "Claim prepare complete"}));
  // Needed because readFile would return the same empty text for a file that was never made.
  EXPECT_TRUE(std::filesystem::exists(outputPath()));
  EXPECT_EQ(readFile(outputPath()), "");
  EXPECT_EQ(request_.FirstSerialNumber, -7);
}

// Row 5 is complete in the table, with serial 000104, and counted, while row 6 is untouched. The
// result is 1 and no output file appears.
TEST_F(PrepcoreFrame, CancelInTheCallbackOfRowFiveStopsAfterThatRow) {
  makeProcessTable(rows(8));
  Recorder recorder;
  recorder.library = &library_;
  recorder.onCall = [](Recorder& r) {
    if (r.messages.back().find("(5 of") != std::string::npos) r.library->Cancel();
  };
  EXPECT_EQ(prepare({}, &Recorder::Callback, &recorder), 1);
  EXPECT_FALSE(std::filesystem::exists(outputPath()));
  const auto written = processRows();
  EXPECT_EQ(written[4], "PCN105:T:::1:5:000104:");
  EXPECT_EQ(written[5], "PCN106:::::::");
  EXPECT_EQ(request_.PreparedCount, 5);
  // A new run starts with the flag cleared.
  EXPECT_EQ(prepare({}), 0);
}

TEST_F(PrepcoreFrame, AClaimThatDoesNotFitLeavesTheFileAndCountersAsAfterThePreviousClaim) {
  const struct {
    std::vector<Row> rows;
    std::string file;
    std::int32_t prepared, skipped, serial;
    const char* refusedRow;
  } cases[] = {
      {{{"PCN101", 10}, {"PCN102", 20}, {"PCN103", 123456.78}},
       "AA0\r\n" + claimLines(1, 2) + "ZA0002 004\r\n",
       2, 1, 102,
       "PCN103::98:VALUE TOO LARGE FOR RECORD FA0 POSITION 71.:1:2::"},
      // The section record written by the refused claim goes too.
      {{{"PCN101", 100000}}, "", 0, 1, 100, "PCN101::98:VALUE TOO LARGE FOR RECORD FA0 POSITION 71.:0:0::"},
  };
  // A refused claim does not fail the run: the result stays 0, the claim counts as skipped, and
  // its row keeps code 98 with the text in capitals.
  for (const auto& c : cases) {
    std::filesystem::remove(data() + "BSPREPPR.DBF");
    std::filesystem::remove(data() + "BSPREPPR.MDX");
    makeProcessTable(c.rows);
    // The first case moves the serial on to 102; without this reset the second would not start
    // from 100.
    request_.SerialNumber = std::int32_t{100};
    EXPECT_EQ(prepare({}), 0);
    std::string expected = c.file;
    // The case spells the trailer with a blank in the record count; these ten characters become
    // ZA0, 002 and 0004. The empty file is skipped because find would fail and replace would
    // throw.
    if (!expected.empty()) expected.replace(expected.find("ZA0002 004"), 10, "ZA00020004");
    EXPECT_EQ(readFile(outputPath()), expected);
    EXPECT_EQ(request_.PreparedCount, c.prepared);
    EXPECT_EQ(request_.SkippedCount, c.skipped);
    EXPECT_EQ(request_.SerialNumber, c.serial);
    EXPECT_EQ(processRows().back(), c.refusedRow);
    EXPECT_STREQ(library_.StatusMessage(98), "Value too large for record FA0 position 71.");
  }
}

TEST_F(PrepcoreFrame, AFailedWriteGivesFourAndReleasesTheLock) {
  makeProcessTable(rows(3));
  // The finished file cannot be put in place: a folder holds its name.
  std::filesystem::create_directory(outputPath());
  // Compared before and after rather than with zero, since the count includes tables the test
  // itself holds open.
  const int before = testing::OpenTableFileCount();
  EXPECT_EQ(prepare({}), 4);
  EXPECT_EQ(testing::OpenTableFileCount(), before);
  // Looks for leftovers named after the output file plus a dot and a suffix; the blocking folder
  // itself has no such suffix.
  for (const auto& entry : std::filesystem::directory_iterator(server()))
    EXPECT_EQ(entry.path().string().find(outputPath() + "."), std::string::npos) << entry.path();
  // Another session can lock the whole table again.
  const CODE4 other = code4initP();
  code4lockAttempts(other, 1);
  const DATA4 d = d4open(other, (data() + "BSPREPPR").c_str());
  // Succeeds only if the failed run let go of its own locks on the table.
  EXPECT_EQ(d4lockAll(d), 0);
  code4initUndo(other);
}

TEST_F(PrepcoreFrame, EveryFailureClosesWhatItOpened) {
  makeProcessTable(rows(6));
  const CODE4 stale = code4initP();
  // Ends the session at once, leaving a handle value that no longer stands for a live one.
  code4initUndo(stale);
  const CODE4 other = code4initP();
  code4lockAttempts(other, 1);
  const DATA4 holder = d4open(other, (data() + "BSPREPPR").c_str());

  const struct {
    const char* name;
    RunOptions options;
    CODE4 session;
    bool holdRow;
    int result;
  } cases[] = {
      {"missing table", {{"BSMISSNG"}}, session_, false, 2},
      {"missing tag", {{}, "NOSUCHTAG"}, session_, false, 2},
      {"stale engine handle", {}, stale, false, 2},
      {"no default submitter", {{}, "CLIST", 0, 10}, session_, false, 10},
      {"row locked elsewhere", {}, session_, true, 98},
      {"exception in the row loop", {{}, "CLIST", 2}, session_, false, 4},
  };
  for (const auto& c : cases) {
    request_.Head.CodeBaseHandle = static_cast<std::int32_t>(c.session);
    if (c.holdRow) {
      // One record held by another session is enough to refuse the run's lock on the table.
      ASSERT_EQ(d4lock(holder, 3), 0);
    }
    const int before = testing::OpenTableFileCount();
    EXPECT_EQ(prepare(c.options), c.result) << c.name;
    EXPECT_EQ(testing::OpenTableFileCount(), before) << c.name;
    EXPECT_FALSE(std::filesystem::exists(outputPath())) << c.name;
    // The -5 reads the session's error code without changing it. A code left behind would make
    // later CodeBase calls on this session fail, and with them the following cases.
    EXPECT_EQ(code4errorCode(session_, -5), 0) << c.name;
    if (c.holdRow) {
      EXPECT_STREQ(library_.StatusMessage(98), "Unable to lock prepare process table (rc = -50)");
      // Released here because the next case must get past the table lock to reach its exception.
      d4unlock(holder);
    }
  }
  code4initUndo(other);
}

// The names are refused before the first callback, so even the setup message is not sent, the
// server folder stays empty and the process rows are unchanged.
TEST_F(PrepcoreFrame, AnInvalidOutputFileNameEndsTheRunBeforeAnythingIsCreated) {
  makeProcessTable(rows(2));
  for (const char* name : {"", "..", ".", "../OUT.TXT", "sub/OUT.TXT", "sub\\OUT.TXT", "/tmp/OUT.TXT"}) {
    request_.OutputFileName.Set(name);
    Recorder recorder;
    EXPECT_EQ(prepare({}, &Recorder::Callback, &recorder), 98) << name;
    EXPECT_STREQ(library_.StatusMessage(98), "Invalid output file name.");
    EXPECT_TRUE(recorder.messages.empty()) << name;
    EXPECT_TRUE(std::filesystem::is_empty(server())) << name;
  }
  EXPECT_EQ(processRows()[0], "PCN101:::::::");
}

TEST_F(PrepcoreFrame, ASecondCallDuringARunIsRefusedAndTheRunGoesOn) {
  makeProcessTable(rows(6));
  Recorder recorder;
  std::vector<int> nested;
  // Six rows give three calls, for setup, row 5 and completion, hence three refusals. The nested
  // run passes no callback, so it cannot recurse.
  recorder.onCall = [&](Recorder&) { nested.push_back(prepare({})); };
  EXPECT_EQ(prepare({}, &Recorder::Callback, &recorder), 0);
  EXPECT_EQ(nested, (std::vector<int>{98, 98, 98}));
  EXPECT_EQ(readFile(outputPath()), "AA0\r\n" + claimLines(1, 6) + "ZA00060012\r\n");
  EXPECT_EQ(request_.PreparedCount, 6);
}

// The caller has BSCLAIM open with record 1 locked while the run opens the same table for itself
// and closes it again.
TEST_F(PrepcoreFrame, TheCallersOpenTableIsClonedAndItsLocksSurvive) {
  makeProcessTable(rows(2));
  const DATA4 claims = testing::CreateDictionaryTable(session_, data(), "BSCLAIM");
  ASSERT_NE(claims, 0u);
  d4appendStart(claims, 0);
  d4blank(claims);
  ASSERT_EQ(d4append(claims), 0);
  d4unlock(claims);
  ASSERT_EQ(d4lock(claims, 1), 0);
  const int before = testing::OpenTableFileCount();
  ASSERT_GT(before, 0);  // the count sees the caller's table

  RunOptions options;
  options.extraTables = {"BSCLAIM"};
  EXPECT_EQ(prepare(options), 0);

  EXPECT_EQ(testing::OpenTableFileCount(), before);
  // The lookup by name must still give the caller's handle, not one left by the run.
  EXPECT_EQ(code4data(session_, "BSCLAIM"), claims);
  EXPECT_EQ(d4lockTest(claims, 1), 1);
  const CODE4 other = code4initP();
  code4lockAttempts(other, 1);
  const DATA4 d = d4open(other, (data() + "BSCLAIM").c_str());
  // Asks from a second session, which shows the lock is still held on the file and not just
  // remembered by the first session.
  EXPECT_NE(d4lock(d, 1), 0);
  code4initUndo(other);
}

TEST(PrepcoreTables, FieldsAreBoundOnceByNameAndAMissingOneReadsEmpty) {
  testing::ScratchFolder folder;
  const CODE4 session = code4initP();
  const DATA4 d = testing::CreateDictionaryTable(session, folder.path(), "BSPREPPR");
  d4appendStart(d, 0);
  d4blank(d);
  f4assign(d4field(d, "C_PCN"), "  PCN 1  ");
  ASSERT_EQ(d4append(d), 0);
  // Clears earlier errors so that the check after BindField sees just what the missing field
  // caused.
  code4errorCode(session, 0);
  EXPECT_EQ(BindField(session, d, "NOFIELD"), 0u);
  EXPECT_EQ(code4errorCode(session, -5), 0);
  EXPECT_EQ(GetFieldText(BindField(session, d, "C_PCN")), "PCN 1");
  EXPECT_EQ(GetFieldText(0), "");
  code4initUndo(session);
}

}  // namespace
}  // namespace prepcore
