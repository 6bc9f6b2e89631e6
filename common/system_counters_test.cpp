/*
 * Runs the counter functions against real tables built in temporary folders. A test writes its
 * tables with createTable, calls the function under test through its own engine context, then
 * reads the counters back with ReadCurrentID and compares all or some of them. The member data
 * names the folder that the fixture helpers write to and read from, so a test that assigns it
 * moves them all to another site. The second fixture adds the numbered tables, whose highest keys
 * synchronisation compares with the counters. A second context or forked children play the other
 * workstations where locking matters.
 */
#include "common/system_counters.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using common::GetNextID;
using common::GetSystemTableRecordCount;
using common::ReadCurrentID;
using common::SynchronizeAllSystemIDs;
using common::SynchronizeSystemID;

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array,
    // not a pointer to a literal.
    char pattern[] = "/tmp/common_counters_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    // The trailing slash lets tests append a table name directly to the path.
    path_ = std::string(made) + "/";
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class Engine {
 public:
  Engine() : c4_(code4initP()) {
    code4accessMode(c4_, 0);
    code4lockEnforce(c4_, 1);
    // One attempt makes a refused lock come back quickly; tests that need another number set it
    // themselves.
    code4lockAttempts(c4_, 1);
  }
  ~Engine() { code4initUndo(c4_); }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  operator CODE4() const { return c4_; }

 private:
  CODE4 c4_;
};

// Creates a table with numeric fields, one record per row of values, and a
// production index with the given tags (name, key).
bool createTable(CODE4 c4, const std::string& path, const std::vector<std::string>& fields,
                 const std::vector<std::vector<long>>& rows, unsigned width = 10,
                 const std::vector<std::pair<std::string, std::string>>& tags = {}) {
  // FIELD4INFO and TAG4INFO hold bare pointers into the strings of the arguments, which outlive
  // the d4create call. An entry with a null name ends each list.
  std::vector<FIELD4INFO> info;
  for (const auto& f : fields) info.push_back({f.c_str(), 'N', width, 0});
  info.push_back({nullptr, 0, 0, 0});
  std::vector<TAG4INFO> tagInfo;
  for (const auto& [name, key] : tags) tagInfo.push_back({name.c_str(), key.c_str(), nullptr, 0, 0});
  tagInfo.push_back({nullptr, nullptr, nullptr, 0, 0});
  // Without tags a null list is passed and no production index is made, as for the counter file.
  DATA4 d = d4create(c4, path.c_str(), info.data(), tags.empty() ? nullptr : tagInfo.data());
  if (d == 0) return false;
  for (const auto& row : rows) {
    // Blanking first means a row shorter than the field list leaves its remaining fields blank.
    if (d4appendStart(d, 0) != 0 || d4blank(d) != 0) return false;
    for (std::size_t i = 0; i < row.size(); ++i) f4assignLong(d4field(d, fields[i].c_str()), row[i]);
    if (d4append(d) != 0) return false;
  }
  d4close(d);
  // Clears whatever creation left behind, so that a later check for code 0 speaks for the calls
  // made after the last createTable.
  code4errorCode(c4, 0);
  return true;
}

// A count below fifteen builds a counter file that lacks the higher fields: with 5 it ends at
// ID_5, so IdType 5 and above find no field.
std::vector<std::string> counterFields(int count = common::kSystemCounterCount) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back("ID_" + std::to_string(i));
  return names;
}

class CommonSystemCounters : public ::testing::Test {
 protected:
  void makeCounters(const std::vector<long>& values) {
    ASSERT_TRUE(createTable(engine, data + "UTILMAST", counterFields(), {values}));
  }
  // Opens the file anew for each value, so the result is what was stored. A counter that cannot be
  // read shows up as -1 in the list.
  std::vector<long> counters() {
    std::vector<long> values;
    for (int id = 0; id < common::kSystemCounterCount; ++id) values.push_back(ReadCurrentID(engine, data, id));
    return values;
  }

  // Declared before data, which is initialised from it, and before engine, so that the engine is
  // shut down before the folder is deleted.
  TempFolder dir;
  std::string data = dir.path();  // the data folder under test
  Engine engine;
};

TEST_F(CommonSystemCounters, GetNextIDAddsOneToItsOwnCounterOnly) {
  std::vector<long> values;
  // Every counter starts at a different value, so a draw from the wrong field cannot give the
  // expected number: IdType 2 starts at 200 and first gives 201.
  for (int i = 0; i < 15; ++i) values.push_back(100 * i);
  makeCounters(values);
  for (int id = 0; id < 15; ++id) {
    EXPECT_EQ(GetNextID(engine, data, id), values[id] + 1) << id;
    values[id] += 1;
    // All fifteen are compared after each draw, which also catches a change to a neighbouring
    // counter.
    EXPECT_EQ(counters(), values) << id;
  }
  EXPECT_EQ(GetNextID(engine, data, 2), 202);
  // Folder values with '\' separators or without the trailing separator work too.
  std::string noSlash = data;
  noSlash.pop_back();
  EXPECT_EQ(GetNextID(engine, noSlash, 2), 203);
  EXPECT_EQ(code4errorCode(engine, -5), 0);
}

TEST_F(CommonSystemCounters, FailuresGiveMinusOneAndChangeNothing) {
  // No counter file at all.
  EXPECT_EQ(GetNextID(engine, data, 0), -1);
  EXPECT_EQ(ReadCurrentID(engine, data, 0), -1);

  makeCounters(std::vector<long>(15, 7));
  for (int id : {-1, 15, 99}) {
    EXPECT_EQ(GetNextID(engine, data, id), -1) << id;
    EXPECT_EQ(ReadCurrentID(engine, data, id), -1) << id;
  }
  EXPECT_EQ(counters(), std::vector<long>(15, 7));

  TempFolder other;
  // A counter file without the field asked for.
  ASSERT_TRUE(createTable(engine, other.path() + "UTILMAST", counterFields(5), {{1, 2, 3, 4, 5}}));
  EXPECT_EQ(GetNextID(engine, other.path(), 10), -1);
  EXPECT_EQ(ReadCurrentID(engine, other.path(), 10), -1);
  // IdType 4 is ID_5, the last field present, so the same file still works for a counter it does
  // have; IdType 10 would need ID_11.
  EXPECT_EQ(GetNextID(engine, other.path(), 4), 6);

  // A counter file without its record.
  TempFolder empty;
  // With no rows d4top does not succeed, which both functions turn into -1.
  ASSERT_TRUE(createTable(engine, empty.path() + "UTILMAST", counterFields(), {}));
  EXPECT_EQ(GetNextID(engine, empty.path(), 0), -1);
  EXPECT_EQ(ReadCurrentID(engine, empty.path(), 0), -1);

  // A counter at the top of its field: the next number cannot be stored,
  // so it must not be issued.
  TempFolder narrow;
  // Fields two characters wide hold at most 99. The next number, 100, is refused by f4assignLong,
  // and the discarded change leaves 99 in the file.
  ASSERT_TRUE(createTable(engine, narrow.path() + "UTILMAST", counterFields(), {std::vector<long>(15, 99)}, 2));
  EXPECT_EQ(GetNextID(engine, narrow.path(), 3), -1);
  EXPECT_EQ(ReadCurrentID(engine, narrow.path(), 3), 99);
  // Failures are reported by the return value alone; the engine's code is put back to the 0 it had
  // before the call.
  EXPECT_EQ(code4errorCode(engine, -5), 0);
}

TEST_F(CommonSystemCounters, GetNextIDWhileAnotherHoldsTheLockFailsAndLeavesTheCounter) {
  makeCounters(std::vector<long>(15, 41));
  // A separate context stands for another workstation holding the whole-file lock.
  Engine other;
  DATA4 held = d4open(other, (data + "UTILMAST.DBF").c_str());
  ASSERT_NE(held, 0u);
  ASSERT_EQ(d4lockAll(held), 0);

  EXPECT_EQ(GetNextID(engine, data, 2), -1);
  EXPECT_EQ(ReadCurrentID(engine, data, 2), 41);  // reading needs no lock
  EXPECT_EQ(code4errorCode(engine, -5), 0);

  d4unlock(held);
  // 42 directly follows 41, so the refused draw used up no number.
  EXPECT_EQ(GetNextID(engine, data, 2), 42);
  d4close(held);
}

// Three children draw 150 numbers each from one counter. Reading, adding and storing under the
// file lock must yield exactly 1 to 450, with no number repeated or skipped.
TEST_F(CommonSystemCounters, TwoProcessesDrawingAtOnceGetEveryNumberOnce) {
  makeCounters(std::vector<long>(15, 0));
  constexpr int kProcesses = 3;
  constexpr int kDraws = 150;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      // Each child starts its own engine after the fork instead of using the context inherited
      // from the parent.
      const CODE4 c4 = code4initP();
      // -1 waits for the lock without limit, so contention between the children does not count as
      // a failure.
      code4lockAttempts(c4, -1);
      int failures = 0;
      for (int i = 0; i < kDraws; ++i) {
        const int id = GetNextID(c4, data, 6);
        if (id < 0) ++failures;
        // A write this small to a pipe is atomic, so numbers from different children cannot mix
        // their bytes.
        if (write(fds[1], &id, sizeof id) != sizeof id) ++failures;
        // Another counter alongside: each counter counts on its own.
        if (i % 10 == 0 && GetNextID(c4, data, 7) < 0) ++failures;
      }
      code4initUndo(c4);
      // _exit ends the child at once, without the fixture teardown that would delete the folder
      // the others still use.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  // The parent has to close its own write end, or the read loop would never see end of file once
  // the children are done.
  close(fds[1]);
  std::vector<int> got;
  int id = 0;
  while (read(fds[0], &id, sizeof id) == sizeof id) got.push_back(id);
  close(fds[0]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Children finish their draws in no fixed order, so the numbers are sorted before comparing; a
  // duplicate or a gap then shifts the list away from the expected one.
  std::sort(got.begin(), got.end());
  std::vector<int> expected(kProcesses * kDraws);
  for (int i = 0; i < kProcesses * kDraws; ++i) expected[i] = i + 1;
  EXPECT_EQ(got, expected);
  EXPECT_EQ(ReadCurrentID(engine, data, 6), kProcesses * kDraws);
  // Each child draws here when i is 0, 10, up to 140, which is 15 times, so three children leave
  // 45.
  EXPECT_EQ(ReadCurrentID(engine, data, 7), kProcesses * (kDraws / 10));
}

// ---- Synchronisation ----

class CommonSystemCounterSync : public CommonSystemCounters {
 protected:
  // Every compared table with the given keys (the field of each counter).
  void makeTables(const std::map<std::string, std::vector<std::vector<long>>>& rows) {
    // Tables not named in rows are still created, only empty, because synchronisation fails on a
    // table it cannot open.
    const std::map<std::string, std::vector<std::string>> fields = {
        {"BCPROV", {"P_RECSEQ", "P_PROVSEQ"}},
        {"BSPROV", {"P_RECSEQ", "P_PROVSEQ", "P_GROUPREF"}},
        {"BCCLAIM", {"CLAIM"}},
        {"BSCLAIM", {"CLAIM"}},
        {"BSROSTER", {"R_ROSTER"}},
        {"BCPOC", {"T_POCNUM"}},
        {"BCMEDAT", {"M_MEDNUM"}},
        {"BCELGRQ", {"E_REQNUM"}},
        {"BSELGRQ", {"E_REQNUM"}},
    };
    for (const auto& [table, names] : fields) {
      auto it = rows.find(table);
      std::vector<std::pair<std::string, std::string>> tags;
      // The claim tables are the exception where the tag, C_CLAIM, differs from the field, CLAIM;
      // highestKey looks up both names.
      for (const auto& name : names) tags.emplace_back(name == "CLAIM" ? "C_CLAIM" : name, name);
      ASSERT_TRUE(createTable(engine, data + table, names,
                              it == rows.end() ? std::vector<std::vector<long>>{} : it->second, 10, tags))
          << table;
    }
  }

  // Keys above some counters and below others.
  void makeTypicalSite() {
    // The highs of one table may lie in different rows: BCPROV has 9 in its second row and 90 in
    // its third, so each counter needs its own tag order.
    makeTables({
        {"BCPROV", {{5, 50}, {9, 20}, {7, 90}}},      // highs 9 and 90
        {"BSPROV", {{3, 4, 500}, {8, 2, 1}}},          // highs 8, 4, 500
        {"BCCLAIM", {{1000}, {1200}, {-1200}, {1100}}},  // 1200; shadow copies are negative
        {"BSCLAIM", {{77}}},
        {"BSROSTER", {{12}}},
        {"BCPOC", {{30}}},
        {"BCMEDAT", {}},  // empty: high 0
        {"BCELGRQ", {{60}}},
        {"BSELGRQ", {{61}}},
    });
    //            ID_1 ID_2 ID_3  ID_4 ID_5 ID_6 ID_7 ID_8 ID_9 ID_10 ID_11 ID_12 ID_13 ID_14 ID_15
    makeCounters({10,  1,   1150, 1,   1,   1,   100, 0,   1,   0,    0,    1,    5,    1,    1});
  }
};

TEST_F(CommonSystemCounterSync, RaisesLowCountersOfTheChosenGroupsOnly) {
  const std::vector<long> before = {10, 1, 1150, 1, 1, 1, 100, 0, 1, 0, 0, 1, 5, 1, 1};
  // Institutional alone raises ID_2 from 1 to 90, ID_3 from 1150 to 1200, ID_12 to 30 and ID_14 to
  // 60. ID_1 stays at 10, above its high of 9, and ID_13 at 5, above the 0 of an empty table. With
  // neither group the row list is empty and the call succeeds unchanged.
  struct Case {
    bool institutional, professional;
    std::vector<long> expected;
  } cases[] = {
      {false, false, before},
      {false, true, {10, 1, 1150, 8, 4, 500, 100, 0, 12, 0, 0, 1, 5, 1, 61}},
      {true, false, {10, 90, 1200, 1, 1, 1, 100, 0, 1, 0, 0, 30, 5, 60, 1}},
      {true, true, {10, 90, 1200, 8, 4, 500, 100, 0, 12, 0, 0, 30, 5, 60, 61}},
  };
  for (const auto& c : cases) {
    // Counters only rise, so every case needs a new site with the starting values.
    TempFolder fresh;
    data = fresh.path();
    makeTypicalSite();
    // Both outputs start with wrong values, which proves that the call sets them on success too.
    bool busy = true;
    std::string error = "x";
    SynchronizeAllSystemIDs(engine, data, c.institutional, c.professional, busy, error);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(busy);
    EXPECT_EQ(counters(), c.expected) << c.institutional << c.professional;
  }
}

TEST_F(CommonSystemCounterSync, TheNextNumberFollowsTheHighestKey) {
  makeTypicalSite();
  bool busy = false;
  std::string error;
  SynchronizeSystemID(engine, data, 2, busy, error);
  EXPECT_EQ(error, "");
  // The counter was raised from 1150 to the highest key, 1200, so the next number is the first one
  // above every existing claim.
  EXPECT_EQ(GetNextID(engine, data, 2), 1201);
  // Higher than every key: unchanged.
  SynchronizeSystemID(engine, data, 6, busy, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadCurrentID(engine, data, 6), 100);
  // Empty table: unchanged.
  SynchronizeSystemID(engine, data, 12, busy, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadCurrentID(engine, data, 12), 5);
}

TEST_F(CommonSystemCounterSync, SingleCounterCasesWithoutATable) {
  makeTypicalSite();
  const std::vector<long> before = counters();
  struct Case {
    // 7, 9 and 10 are valid but have no row in the counter table list, so they succeed with an
    // empty text; 15 and -1 fail the range check. Both early returns must still reset busy.
    int idType;
    const char* error;
  } cases[] = {{7, ""}, {9, ""}, {10, ""}, {15, "invalid table type"}, {-1, "invalid table type"}};
  for (const auto& c : cases) {
    bool busy = true;
    std::string error = "x";
    SynchronizeSystemID(engine, data, c.idType, busy, error);
    EXPECT_EQ(error, c.error) << c.idType;
    EXPECT_FALSE(busy);
  }
  EXPECT_EQ(counters(), before);
}

TEST_F(CommonSystemCounterSync, ATableTheEngineHasOpenIsReadThroughAClone) {
  makeTypicalSite();
  // Opened in the engine under test itself, not in a second context, so openDataTable finds it by
  // name and path and clones it.
  DATA4 open = d4open(engine, (data + "BSPROV.DBF").c_str());
  ASSERT_NE(open, 0u);
  bool busy = false;
  std::string error;
  SynchronizeSystemID(engine, data, 5, busy, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadCurrentID(engine, data, 5), 500);
  // This run reads BSPROV three times, for IdType 3, 4 and 5, closing its clone each time without
  // closing the caller's handle.
  SynchronizeAllSystemIDs(engine, data, false, true, busy, error);
  EXPECT_EQ(error, "");
  EXPECT_NE(code4data(engine, "BSPROV"), 0u);  // the caller's table stays open
  d4close(open);
}

TEST_F(CommonSystemCounterSync, AFailingStepNamesItselfAndWritesNoCounter) {
  makeTypicalSite();
  const std::vector<long> before = counters();
  bool busy = true;
  std::string error;

  // BCPOC is read fourth, after both BCPROV sequences and BCCLAIM. All highs are collected before
  // the first counter is assigned, so the failure comes before any change.
  std::filesystem::remove(data + "BCPOC.DBF");
  SynchronizeAllSystemIDs(engine, data, true, true, busy, error);
  EXPECT_EQ(error, "exception retrieving BCPOC high sequence");
  EXPECT_FALSE(busy);
  EXPECT_EQ(counters(), before);  // ID_2 and ID_3 would have risen

  // Professional alone does not touch BCPOC.
  SynchronizeAllSystemIDs(engine, data, false, true, busy, error);
  EXPECT_EQ(error, "");

  // A counter file without the counter to adjust.
  TempFolder other;
  data = other.path();
  makeTables({{"BCCLAIM", {{9}}}});
  // The file ends at ID_2 while IdType 2 needs ID_3. Reading the high of 9 succeeds, so the error
  // comes from the adjusting step.
  ASSERT_TRUE(createTable(engine, data + "UTILMAST", counterFields(2), {{0, 0}}));
  SynchronizeSystemID(engine, data, 2, busy, error);
  EXPECT_EQ(error, "exception adjusting BCCLAIM high sequence");
  std::filesystem::remove(data + "UTILMAST.DBF");
  SynchronizeSystemID(engine, data, 2, busy, error);
  EXPECT_EQ(error, "unable to open master reference file");
  EXPECT_FALSE(busy);
  EXPECT_EQ(code4errorCode(engine, -5), 0);
}

TEST_F(CommonSystemCounterSync, AMissingProductionIndexEndsTheRun) {
  makeTypicalSite();
  // Makes sure the index really has this name, so that the removal below takes away something that
  // was there.
  ASSERT_TRUE(std::filesystem::exists(data + "BCPOC.MDX"));
  const std::vector<long> before = counters();
  std::filesystem::remove(data + "BCPOC.MDX");
  bool busy = true;
  std::string error;
  SynchronizeAllSystemIDs(engine, data, true, true, busy, error);
  EXPECT_EQ(error, "exception retrieving BCPOC high sequence");
  EXPECT_EQ(counters(), before);
  // The same when the engine does not open production indexes by itself.
  code4autoOpen(engine, 0);
  SynchronizeAllSystemIDs(engine, data, true, true, busy, error);
  EXPECT_EQ(error, "exception retrieving BCPOC high sequence");
  EXPECT_EQ(counters(), before);
  // With automatic opening off, highestKey opens each MDX file itself through i4open, so the
  // professional tables, whose indexes are intact, still synchronise.
  SynchronizeAllSystemIDs(engine, data, false, true, busy, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadCurrentID(engine, data, 5), 500);
}

TEST_F(CommonSystemCounterSync, ABusyCounterFileIsReportedAndTheLockAttemptsComeBack) {
  makeTypicalSite();
  const std::vector<long> before = counters();
  Engine other;
  DATA4 held = d4open(other, (data + "UTILMAST.DBF").c_str());
  ASSERT_NE(held, 0u);
  ASSERT_EQ(d4lockAll(held), 0);
  // The call raises this to 20 for its own duration; the check for 2 afterwards shows that it is
  // put back even when the lock is refused.
  code4lockAttempts(engine, 2);
  bool busy = false;
  std::string error;
  SynchronizeAllSystemIDs(engine, data, true, true, busy, error);
  EXPECT_EQ(error, "unable to lock master reference file");
  EXPECT_TRUE(busy);
  EXPECT_EQ(code4lockAttempts(engine, -5), 2);
  EXPECT_EQ(counters(), before);
  d4close(held);

  // Ten times attempts that no longer fit 16 bits: the step fails.
  code4lockAttempts(engine, 4000);
  SynchronizeAllSystemIDs(engine, data, true, true, busy, error);
  EXPECT_EQ(error, "exception adjusting lock attempts");
  // 4000 would become 40000, above the 16-bit limit of 32767. The call returns before it opens or
  // locks the counter file, so busy stays false and the setting is untouched.
  EXPECT_FALSE(busy);
  EXPECT_EQ(code4lockAttempts(engine, -5), 4000);
  EXPECT_EQ(counters(), before);
}

TEST_F(CommonSystemCounterSync, RecordCountsOfTheNumberedTables) {
  makeTypicalSite();
  // Counts are of records, not keys, so BCCLAIM gives 4 with its negative key included. IdType 1,
  // 4 and 5 give 0 although their tables have rows, since 0 and 3 already count those; 12 gives 0
  // because its table is empty.
  struct Case {
    int idType;
    int expected;
  } cases[] = {{0, 3}, {1, 0}, {2, 4}, {3, 2}, {4, 0}, {5, 0}, {6, 1}, {7, 0},
               {8, 1}, {9, 0}, {10, 0}, {11, 1}, {12, 0}, {13, 1}, {14, 1}, {15, 0}};
  for (const auto& c : cases) EXPECT_EQ(GetSystemTableRecordCount(engine, data, c.idType), c.expected) << c.idType;
  std::filesystem::remove(data + "BSCLAIM.DBF");
  // A missing table gives -1, which keeps it distinct from the 0 of an empty one.
  EXPECT_EQ(GetSystemTableRecordCount(engine, data, 6), -1);
  EXPECT_EQ(code4errorCode(engine, -5), 0);
}

}  // namespace
