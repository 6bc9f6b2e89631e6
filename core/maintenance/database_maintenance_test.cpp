/*
 * Tests the record-count repair, the reindex and pack runs and the single-table pack against real
 * table files in a temporary installation. The count tests build one small table through the
 * engine, alter its bytes, run the check and compare the file byte by byte with the expected
 * result. The run tests reach their tables through the structure dictionary and judge a run by its
 * return value, the activity log, the recorded dialogs and the rows left. Engine handles and
 * tables are closed before a repair or pack, because an open table makes both fail; some tests
 * leave one open to show exactly that.
 */
#include "core/maintenance/database_maintenance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine4_testing.h"

#include "core/maintenance/maintenance_test_support.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/planted_files.h"

namespace core {
namespace {

using maintenance_test::readFile;
using maintenance_test::writeFile;
namespace fs = std::filesystem;

// Every error dialog of the runs ends with this sentence, so the expected texts below append it to
// their own beginning.
const std::string kContact = "Contact your software distributor at the support number provided for assistance.";

// The casts to unsigned char keep bytes of 0x80 and above from being sign-extended, which would
// spoil the sum. The bytes 41 00 (hex) at the offset give 65.
unsigned le16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
unsigned long le32(const std::string& b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

// The record count sits in bytes 4 to 7 of the header, low byte first. Only these four bytes
// change, so the file's size and its count can be made to disagree; bytes must hold at least 8
// characters.
std::string withCount(std::string bytes, unsigned long count) {
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  return bytes;
}

// A table of `records` rows "R00001", "R00002", ... made by the engine.
std::string makeTable(const std::string& path, int records, bool withMemoAndTag = false) {
  const CODE4 c4 = code4initP();
  code4accessMode(c4, 1);
  code4safety(c4, 0);
  // A plain record is 7 bytes: one for the deletion flag and 6 for NAME. With the memo field it is
  // 17, as NOTE keeps a 10-byte reference and the text itself goes to the memo file.
  const FIELD4INFO plain[] = {{"NAME", 'C', 6, 0}, {nullptr, 0, 0, 0}};
  const FIELD4INFO memo[] = {{"NAME", 'C', 6, 0}, {"NOTE", 'M', 10, 0}, {nullptr, 0, 0, 0}};
  const TAG4INFO tags[] = {{"NAME", "NAME", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  const DATA4 d = d4create(c4, path.c_str(), withMemoAndTag ? memo : plain, withMemoAndTag ? tags : nullptr);
  EXPECT_NE(d, 0u) << path;
  for (int i = 1; i <= records; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "R%05d", i);
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "NAME"), name);
    // 2,000 characters a row make the memo file large enough that dropping the memos of deleted
    // rows shows in its size.
    if (withMemoAndTag) f4memoAssign(d4field(d, "NOTE"), std::string(2000, static_cast<char>('a' + i % 26)).c_str());
    EXPECT_EQ(d4append(d), 0);
  }
  // The table is closed before it is read back, so that the returned bytes are the finished file
  // with its final count and end mark.
  d4close(d);
  code4initUndo(c4);
  return readFile(path);
}

// Holds a six-row table both on disk and as bytes in good. Tests derive damaged variants from good
// and write them over the file, so no case depends on what an earlier one left.
class MaintenanceRecordCount : public test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    path = data + "COUNTS.DBF";
    good = makeTable(path, 6);
    // Both lengths are read from the header the engine wrote: 65 for the header with its single
    // field and 7 for a record. The size must then be 65 + 6 * 7 + 1 = 108, the last byte being
    // the end mark; the offsets used by the tests rest on this.
    headerLen = le16(good, 8);
    recordLen = le16(good, 10);
    ASSERT_EQ(good.size(), headerLen + 6 * recordLen + 1);
  }

  // A file whose every byte is where the header says, with the end mark.
  void expectSound(const std::string& bytes, unsigned long count, const std::string& what) {
    EXPECT_EQ(le32(bytes, 4), count) << what;
    EXPECT_EQ(bytes.size(), headerLen + count * recordLen + 1) << what;
    EXPECT_EQ(bytes.back(), '\x1a') << what;
  }

  // Replaces the whole table before checking it, so each call starts from exactly the given bytes.
  // The result tells only whether the file could be handled; whether it was changed has to be read
  // from the file afterwards.
  bool check(const std::string& bytes, bool repair, bool truncate) {
    writeFile(path, bytes);
    return CheckRepairRecordCount(*c, "COUNTS.DBF", repair, truncate);
  }

  std::string path, good;
  std::size_t headerLen = 0, recordLen = 0;
};

// The pairs are repair, then truncate, and cover each combination with at least one of them on.
// Both off is a case of its own in RepairCasesBySetting.
const std::pair<bool, bool> kSettingPairs[] = {{true, true}, {true, false}, {false, true}};

TEST_F(MaintenanceRecordCount, TruncatedAtAnyOffsetOfTheLastTwoRecordsLosesNoCompleteRecord) {
  // The header still says 6 records while the size runs from 93 bytes (four whole rows, no end
  // mark) to 107 (six whole rows, no end mark).
  for (std::size_t size = headerLen + 4 * recordLen; size <= headerLen + 6 * recordLen; ++size) {
    const std::string truncated = good.substr(0, size);
    // Integer division drops the cut row: at 96 bytes, 31 / 7 gives 4 whole records with 3 bytes
    // left over.
    const std::size_t whole = (size - headerLen) / recordLen;
    for (const auto& [repair, truncate] : kSettingPairs) {
      const std::string what = "size " + std::to_string(size) + (repair ? " repair" : "") + (truncate ? " cut" : "");
      ASSERT_TRUE(check(truncated, repair, truncate)) << what;
      const std::string after = readFile(path);
      // Checked before the substr comparison, and for every setting: whatever the repair does, the
      // rows that were complete must still be there unchanged.
      ASSERT_GE(after.size(), headerLen + whole * recordLen) << what;
      EXPECT_EQ(after.substr(headerLen, whole * recordLen), good.substr(headerLen, whole * recordLen)) << what;
      // Cut at a record's end, only the end mark is missing: it is added and
      // the count follows; one byte further, the size is that of the whole
      // records and the count follows it. Cut elsewhere inside a record, the
      // file is no whole number of records either way and is left.
      const std::size_t rest = (size - headerLen) % recordLen;
      if (repair && rest == 0) {
        expectSound(after, whole, what);
      } else if (repair && rest == 1) {
        // expectSound does not fit here, because the last byte is the first byte of the cut row
        // and not an end mark. At 94 bytes the size equals 65 + 4 * 7 + 1, so only the count
        // changes, from 6 to 4.
        EXPECT_EQ(after, withCount(truncated, whole)) << what;
      } else {
        EXPECT_EQ(after, truncated) << what;
      }
    }
  }
  // Repaired, the table opens with every whole record.
  ASSERT_TRUE(check(good.substr(0, headerLen + 4 * recordLen), true, true));
  // Opening through the engine shows that it accepts the repaired file too, not only that the
  // bytes look right.
  const CODE4 c4 = code4initP();
  const DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  EXPECT_EQ(d4recCount(d), 4);
  d4close(d);
  code4initUndo(c4);
}

TEST_F(MaintenanceRecordCount, RecordsAppendedBehindAStaleCountAreCountedWhenWhole) {
  // A count of 3 calls for 87 bytes while the file has 108. The 21 bytes more are exactly three
  // records, which the repair counts in.
  const std::string stale = withCount(good, 3);
  // Without the end mark the file is 20 bytes too long, and with the half append 23. Neither is a
  // multiple of 7, and both are far above 3 % of 87, so cutting does not apply either.
  const std::string body = stale.substr(0, stale.size() - 1);
  struct Variant {
    const char* what;
    std::string bytes;
    bool wholeRecords;
  } variants[] = {
      {"with the end mark", stale, true},
      {"without the end mark", body, false},
      {"and half an append", body + " R0", false},
  };
  for (const Variant& v : variants) {
    for (const auto& [repair, truncate] : kSettingPairs) {
      const std::string what = std::string(v.what) + (repair ? " repair" : "") + (truncate ? " cut" : "");
      ASSERT_TRUE(check(v.bytes, repair, truncate)) << what;
      const std::string after = readFile(path);
      // With repair off even whole records stay uncounted: cutting deals only with a part of a
      // record and must not drop rows that are complete.
      if (repair && v.wholeRecords) {
        expectSound(after, 6, what);
      } else {
        // Not whole records, and more than 3 % of this small file: left.
        EXPECT_EQ(after, v.bytes) << what << ": left as it is";
      }
    }
  }
}

// Each case makes its bytes from good and names the exact file expected afterwards. The pairs that
// differ only in the settings show which of the two does the work, and that the other alone leaves
// the file as it was.
TEST_F(MaintenanceRecordCount, RepairCasesBySetting) {
  using Make = std::function<std::string(const std::string& good)>;
  // The case lambdas take the record length from this local copy and noMark by reference; they run
  // within this test, while both still exist.
  const std::size_t rl = recordLen;
  const std::string noMark = good.substr(0, good.size() - 1);
  // Percentages are of the expected 108 bytes. noMark plus three characters is 110 bytes, 2 too
  // many or 1.9 %, so the first stray byte becomes the end mark and the rest is cut. With six
  // characters it is 113 bytes, 5 too many or 4.6 %, above the 3 % limit, and the file is left.
  struct Case {
    const char* what;
    Make make;
    bool repair, truncate;
    Make expected;  // of the bytes made
  } cases[] = {
      {"count one too high", [](const std::string& g) { return withCount(g, 7); }, true, false,
       [](const std::string& g) { return g; }},
      {"count one too high, cutting only", [](const std::string& g) { return withCount(g, 7); }, false, true,
       [](const std::string& g) { return withCount(g, 7); }},
      {"count one too high and no end mark", [&](const std::string&) { return withCount(noMark, 7); }, true, false,
       [](const std::string& g) { return g; }},
      {"only the end mark missing", [&](const std::string&) { return noMark; }, true, false,
       [](const std::string& g) { return g; }},
      {"only the end mark missing, cutting only", [&](const std::string&) { return noMark; }, false, true,
       [&](const std::string&) { return noMark; }},
      {"2 stray bytes behind the end mark", [](const std::string& g) { return g + "zz"; }, false, true,
       [](const std::string& g) { return g; }},
      {"2 stray bytes, both on", [](const std::string& g) { return g + "zz"; }, true, true,
       [](const std::string& g) { return g; }},
      {"2 stray bytes, repair only", [](const std::string& g) { return g + "zz"; }, true, false,
       [](const std::string& g) { return g + "zz"; }},
      {"2 stray bytes without an end mark (1.9 %)", [&](const std::string&) { return noMark + "zzz"; }, false, true,
       [&](const std::string&) { return noMark + "\x1a"; }},
      {"5 stray bytes without an end mark (4.6 %)", [&](const std::string&) { return noMark + "zzzzzz"; }, false,
       true, [&](const std::string&) { return noMark + "zzzzzz"; }},
      // Whole records behind the count are counted; cutting alone keeps them.
      {"a whole record behind", [&](const std::string&) { return noMark + std::string(rl, ' ') + "\x1a"; }, true,
       false, [&](const std::string&) { return withCount(noMark + std::string(rl, ' ') + "\x1a", 7); }},
      {"a whole record behind, cutting only",
       [&](const std::string&) { return noMark + std::string(rl, ' ') + "\x1a"; }, false, true,
       [&](const std::string&) { return noMark + std::string(rl, ' ') + "\x1a"; }},
      {"sound file", [](const std::string& g) { return g; }, true, true, [](const std::string& g) { return g; }},
      {"no more than a header start", [](const std::string& g) { return g.substr(0, 12); }, true, true,
       [](const std::string& g) { return g.substr(0, 12); }},
      {"both settings off", [](const std::string& g) { return g + "zz"; }, false, false,
       [](const std::string& g) { return g + "zz"; }},
  };
  // The check returns true in all of these cases, also when it leaves a file it does not repair,
  // such as the 12-byte one that is too short for a header.
  for (const Case& k : cases) {
    EXPECT_TRUE(check(k.make(good), k.repair, k.truncate)) << k.what;
    EXPECT_EQ(readFile(path), k.expected(good)) << k.what;
  }
}

// 14,276 rows of 7 bytes: an expected size of 99,998.
TEST_F(MaintenanceRecordCount, StrayBytesOfABigTableByTheirShare) {
  // The rows are copied in turn from the six of the small table, which gives a valid big file
  // without appending each row through the engine.
  std::string rows;
  for (int i = 0; i < 14276; ++i) rows += good.substr(headerLen + (i % 6) * recordLen, recordLen);
  const std::string big = withCount(good.substr(0, headerLen), 14276) + rows + "\x1a";
  ASSERT_EQ(big.size(), 99998u);
  const std::string noMark = big.substr(0, big.size() - 1);
  // The 23 blanks are three records of 7 and 2 bytes more, so the repair does not take them for
  // rows and the cut removes them. In the cases without an end mark the first 'x' fills its place,
  // so the excess is the 2,501 or 3,501 bytes behind it, just to either side of the 3 % limit.
  struct Case {
    const char* what;
    std::string bytes;
    bool repair, truncate;
    std::string expected;
  } cases[] = {
      {"23 blanks behind a sound end mark, both on", big + std::string(23, ' '), true, true, big},
      {"23 blanks behind a sound end mark, cutting only", big + std::string(23, ' '), false, true, big},
      {"2,501 stray bytes and no end mark (2.501 %)", noMark + 'x' + std::string(2501, 'x'), false, true, big},
      {"3,501 stray bytes and no end mark (3.501 %)", noMark + 'x' + std::string(3501, 'x'), false, true,
       noMark + 'x' + std::string(3501, 'x')},
  };
  for (const Case& k : cases) {
    EXPECT_TRUE(check(k.bytes, k.repair, k.truncate)) << k.what;
    const std::string after = readFile(path);
    EXPECT_EQ(after.size(), k.expected.size()) << k.what;
    // Compared with == inside EXPECT_TRUE, so that a failure does not print two files of 100,000
    // bytes.
    EXPECT_TRUE(after == k.expected) << k.what;
  }
}

TEST_F(MaintenanceRecordCount, FalseOnlyWhenTheFileCannotBeHad) {
  EXPECT_FALSE(CheckRepairRecordCount(*c, "MISSING.DBF", true, true));
  // A count of 2 with six rows in the file needs a repair. The open table matters only because of
  // that: the repair has to have the file to itself.
  writeFile(path, withCount(good, 2));
  const CODE4 c4 = code4initP();
  const DATA4 d = d4open(c4, path.c_str());  // a workstation has it open
  ASSERT_NE(d, 0u);
  EXPECT_FALSE(CheckRepairRecordCount(*c, "COUNTS.DBF", true, true));
  // The refused repair must not have written part of its change while the table was in use.
  EXPECT_EQ(readFile(path), withCount(good, 2));
  d4close(d);
  code4initUndo(c4);
  // With the table closed the same repair goes through. The lower-case name must reach COUNTS.DBF
  // even where the file system tells cases apart.
  EXPECT_TRUE(CheckRepairRecordCount(*c, "counts.dbf", true, true)) << "found whatever its case";
  expectSound(readFile(path), 6, "after");
}

// What another user of the data folder may plant at a table's name: the
// count check and its repair end in time and never write through the plant.
TEST_F(MaintenanceRecordCount, APlantAtTheTablesNameIsNeverWrittenThroughNorWaitedOn) {
  using platform::testing::Plant;
  platform::testing::Outside outside(root + "/outside/");
  for (const Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(path, plant, outside);
    // The deadline turns a check that would wait for ever into a failed assertion. The bool
    // becomes 1 or 0, so that an empty result means not ended and 0 means ended with false.
    const auto ended = platform::testing::RunWithDeadline(
        [&] { return CheckRepairRecordCount(*c, "COUNTS.DBF", true, true) ? 1 : 0; });
    ASSERT_TRUE(ended.has_value()) << "the check did not end";
    EXPECT_EQ(*ended, 0) << "a plant is no table to check";
    EXPECT_TRUE(outside.Unchanged());
    // Clears the name so that the next kind of plant can take it.
    std::filesystem::remove(path);
  }
}

// Sets up a test database with two log tables and a small catalogue, and runs the reindex and pack
// on them with recorded dialogs. Every run gets the test database's name, as the functions would
// otherwise use their default one.
class MaintenanceRuns : public maintenance_test::DatabaseInstallation {
 protected:
  void SetUp() override {
    DatabaseInstallation::SetUp();
    createTables({"Institutional Transmission Log", "Professional Transmission Log", "System Counters"});
    // XBCLOG gets 3 rows with 1 deleted and XBSLOG 2 with 1 deleted. A pack therefore shows as 3
    // to 2 and as 2 to 1.
    addRows("XBCLOG", 3, 1);
    addRows("XBSLOG", 2, 1);
    // The TableAllowFlags entry makes XBSLOG the one table that a pack of the selected tables
    // takes; XBCLOG is listed without it.
    writeSite("[Database Tables]\r\nXBCLOG.DBF=\r\nXBSLOG.DBF=\r\n"
              "[Database Tables - XBSLOG.DBF]\r\nTableAllowFlags=8\r\n");
    // Besides the two real tables the catalogue holds one that may not be maintained and one that
    // has no table behind it. Runs over this list still succeed, so such entries are passed over
    // without counting as errors.
    for (const char* name : {"XBCLOG.DBF", "XBSLOG.DBF", "UTILMAST.DBF", "NOSUCH.DBF"}) {
      TableCatalogEntry entry;
      entry.Name = name;
      entry.Info.UserCanMaintain = std::string(name) != "UTILMAST.DBF";
      catalog.push_back(entry);
    }
  }

  void addRows(const char* alias, int rows, int deleted) {
    dbaccess::TCBTable t;
    t.DataBaseName = maintenance_test::kTestDatabase;
    t.SetFileAlias(alias);
    t.Open();
    for (int i = 0; i < rows; ++i) {
      t.AppendStart();
      t.ReplaceString("XLFILENAME", "F" + std::to_string(i) + ".X01");
      ASSERT_TRUE(t.AppendEnd());
      // The first rows are the ones deleted. With one deletion F0.X01 goes and F1.X01 stays, which
      // indexWorks relies on after a pack.
      if (i < deleted) {
        ASSERT_TRUE(t.RecordLock());
        t.Delete();
      }
      t.Unlock();
    }
    t.Close();
  }

  int recordCount(const char* alias) {
    dbaccess::TCBTable t;
    t.DataBaseName = maintenance_test::kTestDatabase;
    t.SetFileAlias(alias);
    t.Open();
    // RecCount includes rows that are only marked as deleted, so the number falls only when a pack
    // has removed them.
    const int count = t.RecCount();
    t.Close();
    return count;
  }

  // The table opens with its index, and the index finds its rows.
  bool indexWorks(const char* alias) {
    dbaccess::TCBTable t;
    t.DataBaseName = maintenance_test::kTestDatabase;
    t.SetFileAlias(alias);
    t.Open();
    t.SetTag("FILENAME");
    const bool found = t.Seek("F1.X01");
    t.Close();
    return found;
  }

  // One hundred 'x' characters hold no usable table header, so the table cannot be opened.
  void damage(const char* file) { writeFile(data + file, std::string(100, 'x')); }

  bool reindex(bool show) { return ReindexDatabaseFiles(*c, ui, catalog, show, maintenance_test::kTestDatabase); }
  bool pack(bool all, bool show) {
    return PackDatabaseFiles(*c, ui, catalog, all, show, maintenance_test::kTestDatabase);
  }

  // True when the lines follow one another in the log (others may lie between).
  bool logInOrder(const std::vector<std::string>& lines) {
    // The messages are kept in a local list, since the search holds an iterator into it from one
    // line to the next.
    const auto messages = logMessages();
    auto at = messages.begin();
    for (const std::string& line : lines) {
      at = std::find(at, messages.end(), line);
      if (at == messages.end()) return false;
    }
    return true;
  }

  TableCatalogList catalog;
  platform::RecordingInteraction ui;
};

TEST_F(MaintenanceRuns, ReindexRebuildsTheMaintainedTables) {
  // Without its index file the table can pass indexWorks only if the run has built a new one.
  fs::remove(data + "XBCLOG.MDX");
  ASSERT_TRUE(reindex(true));
  EXPECT_TRUE(indexWorks("XBCLOG"));
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_FALSE(MaintenanceErrorOccurred());
  EXPECT_TRUE(logInOrder({"", "Reindexing all database files ...", "Starting record count check/repair ...",
                          "Completed record count check/repair.", "Starting reindex operation ...",
                          "Completed reindex operation succesfully (no errors)."}));
}

TEST_F(MaintenanceRuns, AnErrorInOneTableFailsTheRunAndTheOthersGoOn) {
  const std::string dialog =
      "One or more errors have occurred attempting to reindex all database files. This indicates possible database "
      "consistency problems. The specific error messages have been written to the claim activity log. " +
      kContact;
  struct Case {
    const char* what;
    bool inUse;
    bool show;
  } cases[] = {{"damaged", false, true}, {"damaged, quiet", false, false},
               {"in use", true, true},   {"in use, quiet", true, false}};
  // The healthy bytes are put back at the start of each case, because the damaged cases overwrite
  // the table and the in-use cases need one that opens.
  const std::string healthy = readFile(data + "XBSLOG.DBF");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ui.clear();
    writeFile(data + "XBSLOG.DBF", healthy);
    // The log and the index of XBCLOG are removed for each case, so that the lines and the index
    // found afterwards come from this run and not from an earlier one.
    fs::remove(install + kInstitutionalActivityLog);
    fs::remove(data + "XBCLOG.MDX");
    dbaccess::TCBTable open;
    if (k.inUse) {
      open.DataBaseName = maintenance_test::kTestDatabase;
      open.SetFileAlias("XBSLOG");
      open.Open();
    } else {
      damage("XBSLOG.DBF");
    }
    EXPECT_FALSE(reindex(k.show));
    EXPECT_TRUE(MaintenanceErrorOccurred());
    // The table must be closed before the next case writes its file anew.
    open.Close();
    EXPECT_TRUE(indexWorks("XBCLOG")) << "the tables after the failed one are reindexed";
    // The log line of the error names the table, which the dialog does not do.
    EXPECT_TRUE(logHas("XBSLOG - "));
    EXPECT_TRUE(logInOrder({"Starting reindex operation ...", "Completed reindex operation with errors (see above)."}));
    if (k.show) {
      ASSERT_FALSE(ui.texts().empty());
      EXPECT_EQ(ui.texts().back(), dialog);
    } else {
      EXPECT_TRUE(ui.calls().empty());
    }
  }
}

TEST_F(MaintenanceRuns, PackAllOrTheSelectedTables) {
  // The run reindexes both tables but packs only XBSLOG, so the deleted row of XBCLOG is still
  // counted.
  ASSERT_TRUE(pack(false, true));
  EXPECT_EQ(recordCount("XBCLOG"), 3) << "not selected for packing";
  EXPECT_EQ(recordCount("XBSLOG"), 1);
  EXPECT_TRUE(logInOrder({"Packing selected database files ...", "Completed reindex operation succesfully (no errors).",
                          "Starting pack operation ...", "Completed pack operation succesfully (no errors)."}));
  ASSERT_TRUE(pack(true, true));
  EXPECT_EQ(recordCount("XBCLOG"), 2);
  EXPECT_TRUE(indexWorks("XBCLOG"));
  EXPECT_TRUE(logHas("Packing all database files ..."));
  EXPECT_TRUE(ui.texts().empty());
}

TEST_F(MaintenanceRuns, ReindexErrorAbortsThePack) {
  damage("XBSLOG.DBF");
  for (const bool show : {true, false}) {
    ui.clear();
    EXPECT_FALSE(pack(true, show));
    // XBCLOG is intact and would lose its deleted row in a pack. That it keeps all 3 shows that an
    // error in one table stops the pack of every table.
    EXPECT_EQ(recordCount("XBCLOG"), 3) << "nothing is packed";
    EXPECT_TRUE(logInOrder({"Completed reindex operation with errors (see above).",
                            "Pack operation aborted due to reindex errors."}));
    EXPECT_FALSE(logHas("Starting pack operation ..."));
    if (show) {
      EXPECT_EQ(ui.texts(), std::vector<std::string>{
                                "One or more errors have occurred attempting to pack all database files. This "
                                "indicates possible database consistency problems. The specific error messages have "
                                "been written to the claim activity log. " + kContact});
    } else {
      EXPECT_TRUE(ui.calls().empty());
    }
  }
}

TEST_F(MaintenanceRuns, RecordCountCheckRunsWhenEitherSettingIsOn) {
  const std::string sound = readFile(data + "XBCLOG.DBF");
  // The count becomes 4 while the file holds 3 rows, so the last counted record would lie beyond
  // the end of the file.
  writeFile(data + "XBCLOG.DBF", withCount(sound, le32(sound, 4) + 1));  // the file lacks a counted record
  c->settings.AttemptTableRecordCountFix = false;
  c->settings.AttemptTableFileSizeFix = false;
  EXPECT_FALSE(reindex(false)) << "the table cannot be opened with a count beyond its size";
  EXPECT_FALSE(logHas("Starting record count check/repair ..."));
  // One setting is enough to start the check. It sets the count back to 3 before the reindex opens
  // the table, which then succeeds.
  c->settings.AttemptTableRecordCountFix = true;
  EXPECT_TRUE(reindex(false));
  EXPECT_EQ(recordCount("XBCLOG"), 3);
}

TEST_F(MaintenanceRuns, UnexpectedErrorEndsTheRun) {
  // Without the structure file the dictionary cannot be loaded, so the run fails as a whole and
  // not at a single table.
  db.StruFile = root + "/no-such-stru.txt";
  EXPECT_FALSE(reindex(true));
  EXPECT_FALSE(pack(false, true));
  // Exactly one dialog a run: the pack begins with a reindex, but the failure there is reported
  // with the pack's text only.
  EXPECT_EQ(ui.texts(),
            (std::vector<std::string>{
                "An unexpected exception has occurred attempting to reindex all database files. This indicates "
                "possible database consistency problems. " + kContact,
                "An unexpected exception has occurred attempting to pack selected database files. This indicates "
                "possible database consistency problems. " + kContact}));
  ui.clear();
  EXPECT_FALSE(reindex(false));
  EXPECT_FALSE(pack(true, false));
  EXPECT_TRUE(ui.calls().empty());
}

TEST_F(MaintenanceRuns, AnErrorOfAnyKindIsLoggedAndCountedAsTheRunsError) {
  // The dictionary lets pending messages run while it works; what fails there
  // is no standard exception.
  struct ThrowsWhileWaiting : platform::RecordingInteraction {
    // An int is caught by no handler for std::exception, so the run needs a catch-all to log it
    // and to return false.
    void runPendingMessages() override { throw 42; }
  } throwing;
  EXPECT_FALSE(ReindexDatabaseFiles(*c, throwing, catalog, true, maintenance_test::kTestDatabase));
  EXPECT_TRUE(MaintenanceErrorOccurred());
  EXPECT_TRUE(logHas("Unexpected error of an unknown kind"));
  ASSERT_EQ(throwing.texts().size(), 1u);
  EXPECT_EQ(throwing.texts()[0].rfind("An unexpected exception has occurred attempting to reindex", 0), 0u);
}

TEST_F(MaintenanceRuns, TemporaryFilesAreCleanedUpAfterARun) {
  writeFile(data + "temp0001.tmp", "left over");
  ASSERT_TRUE(reindex(false));
  EXPECT_FALSE(fs::exists(data + "temp0001.tmp"));
  EXPECT_TRUE(fs::exists(server + "private/temp0001.tmp")) << "moved to the server's private folder";
}

using MaintenancePackTable = MaintenanceRecordCount;

// Uses the fixture of the count tests for its folders and core; the COUNTS table made there plays
// no part.
TEST_F(MaintenancePackTable, RemovesDeletedRowsAndCompressesTheMemo) {
  const std::string table = data + "ARCHIVE.DBF";
  makeTable(table, 6, true);
  {
    // Deleting only marks the rows, so the files keep their size. The engine is closed at the end
    // of this block because the pack needs the table exclusively.
    const CODE4 c4 = code4initP();
    const DATA4 d = d4open(c4, table.c_str());
    for (long r = 1; r <= 4; ++r) {
      d4go(d, r);
      d4delete(d);
    }
    d4close(d);
    code4initUndo(c4);
  }
  const auto memoBefore = fs::file_size(data + "ARCHIVE.DBT");
  // The name ends in .OLD to show that the extension is replaced by .DBF. Engine 0 lets the pack
  // use a context of its own.
  ASSERT_TRUE(PackTableFile(*c, 0, data + "ARCHIVE.OLD"));
  EXPECT_LT(fs::file_size(data + "ARCHIVE.DBT"), memoBefore);
  const CODE4 c4 = code4initP();
  const DATA4 d = d4open(c4, table.c_str());
  ASSERT_NE(d, 0u);
  EXPECT_EQ(d4recCount(d), 2);
  d4tagSelect(d, d4tag(d, "NAME"));
  // A seek returns 0 when it finds the key. R00005 has moved from record 5 to record 1, so finding
  // it takes an index that was updated with the pack; R00002 was deleted and must be gone from it.
  EXPECT_EQ(d4seek(d, "R00005"), 0) << "the index follows the pack";
  EXPECT_NE(d4seek(d, "R00002"), 0);
  d4close(d);

  // Packed on the caller's engine this time, as an error code left there would get in the way of
  // the caller's next calls, such as the d4open below.
  EXPECT_FALSE(PackTableFile(*c, c4, data + "MISSING"));
  EXPECT_EQ(code4errorCode(c4, -5), 0) << "the engine's error is cleared";
  const DATA4 open = d4open(c4, table.c_str());  // shared: the pack needs the table to itself
  EXPECT_FALSE(PackTableFile(*c, 0, table));
  d4close(open);
  code4initUndo(c4);
}

// Both stand outside the test because its hook lambdas capture nothing. The child gets its own
// copy of packKillStep when it is forked.
long packKillStep = -1;
long packSteps = 0;

// A pack of the table killed before its last step (the cut): the new count
// is written, the file still holds the old rows behind it.
TEST_F(MaintenancePackTable, APackKilledBeforeItsCutIsFinishedBeforeTheCountCheck) {
  const std::string table = data + "ARCHIVE.DBF";
  makeTable(table, 12, true);
  {
    const CODE4 c4 = code4initP();
    const DATA4 d = d4open(c4, table.c_str());
    for (long r = 1; r <= 12; r += 2) {
      d4go(d, r);
      d4delete(d);
    }
    d4close(d);
    code4initUndo(c4);
  }
  // The pack rewrites table, index and memo file, so all three are kept to run the same pack twice
  // from the same start.
  std::vector<std::pair<std::string, std::string>> pristine;
  for (const char* name : {"ARCHIVE.DBF", "ARCHIVE.MDX", "ARCHIVE.DBT"})
    pristine.emplace_back(data + name, readFile(data + name));
  // The first pack only counts. Its hook gets step numbers from 0, so packSteps ends as the number
  // of steps and packSteps - 1 is the last one, wherever a change to the pack may move it.
  code4packStepHook([](long step) { packSteps = step + 1; });
  ASSERT_TRUE(PackTableFile(*c, 0, table));
  code4packStepHook(nullptr);
  for (const auto& [file, bytes] : pristine) writeFile(file, bytes);
  packKillStep = packSteps - 1;
  const pid_t child = fork();
  // The child is killed with SIGKILL, which cannot be caught, so nothing in it can tidy up, just
  // as when a workstation stops dead. Should it survive, _exit ends it without running the test
  // program's own exit code a second time.
  if (child == 0) {
    code4packStepHook([](long step) {
      if (step == packKillStep) raise(SIGKILL);
    });
    _exit(PackTableFile(*c, 0, table) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Proves that the child died at the chosen step; a pack that ran to its end would leave nothing
  // to finish and the test would show nothing.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(le32(readFile(table), 4), 6u) << "killed between the count and the cut";
  // Six more whole records lie behind the new count, so the count repair alone would raise it to
  // 12 and bring old rows back as duplicates. Finishing the pack first removes them.
  ASSERT_TRUE(CheckRepairRecordCount(*c, "ARCHIVE.DBF", true, true));
  const CODE4 c4 = code4initP();
  const DATA4 d = d4open(c4, table.c_str());
  ASSERT_NE(d, 0u);
  EXPECT_EQ(d4recCount(d), 6) << "every kept row once";
  // The odd rows were deleted, so record r must now hold row 2 * r: R00002 in record 1 up to
  // R00012 in record 6.
  for (long r = 1; r <= 6; ++r) {
    d4go(d, r);
    char name[16];
    std::snprintf(name, sizeof name, "R%05ld", 2 * r);
    EXPECT_EQ(std::string(f4str(d4field(d, "NAME"))), name);
  }
  d4close(d);
  code4initUndo(c4);
}

}  // namespace
}  // namespace core
