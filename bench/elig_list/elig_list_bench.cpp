// The eligibility request list over a request table of many requests
// (200,000 unless KESTR_BENCH_REQUESTS says otherwise; 60% EL, 40% TR): the
// first screen (25 rows) of each location and sort, the same with a status
// filter that keeps a tenth of the rows, and the next screen, through the
// list's own query dataset and expressions. SQLite lists the same rows in
// the same run, with partial indexes on the same orders, LIMIT and keyset
// paging; the run ends with the time ratios. The goal is under 50 ms a
// first screen and 20 ms a page step.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <array>
#include <string>

#include "bench/engine/ratio_main.h"
#include "bench/list_bench_tables.h"
#include "common/lob_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/datasets/ww_sets.h"
#include "eligibility/list/elig_list_filter.h"
#include "platform/testing/test_paths.h"
#include "platform/usersettings/user_settings.h"

namespace {

namespace list = eligibility::list;
int Requests() { return benchsupport::CountOf("KESTR_BENCH_REQUESTS", 200000); }

// Tables calls this while it is being constructed, so the folder is finished first and, as a
// function-local static, destroyed after the tables in it.
benchsupport::TempFolder& folder() {
  static benchsupport::TempFolder f("elig-list-bench");
  return f;
}

const char* kLast[] = {"SMITH", "JOHNSON", "WILLIAMS", "BROWN", "JONES", "GARCIA", "MILLER", "DAVIS"};
const char* kFirst[] = {"JAMES", "MARY", "ROBERT", "PATRICIA", "JOHN", "JENNIFER"};

struct Request {
  int number;
  std::string location, status, last, first, pcn, entered, submitted;
};

// Months of 28 days keep each date valid; offsets 0 to 335 give 336 different dates before they
// repeat. Offset 100 is month 1 + 3, day 1 + 16: 20240417.
std::string DateText(int offset) {
  char d[16];
  std::snprintf(d, sizeof d, "2024%02d%02d", 1 + (offset / 28) % 12, 1 + offset % 28);
  return d;
}

// Depends on i alone, so the engine table and the SQLite table can each call it and get equal rows
// without a stored copy.
Request RequestOf(int i) {
  Request r;
  r.number = i + 1;
  // Only the last digit of i counts: 0, 2, 3, 5, 6 and 9 give EL, the other four TR. That puts
  // digit 3 (HLD) in EL and digit 4 (ERR) in TR, the locations where kCases filters for them.
  r.location = (i * 7) % 10 < 6 ? "EL" : "TR";
  // A tenth of all rows held (all of them EL), another tenth with errors (TR).
  r.status = i % 10 == 3 ? "HLD" : i % 10 == 4 ? "ERR" : "CLN";
  // The unsigned factor lets the product wrap instead of overflowing and scatters the suffixes, so
  // names don't arrive sorted. Row 1 becomes DAVIS761.
  r.last = std::string(kLast[(i * 31) % 8]) + std::to_string((i * 2654435761u) % 5000);
  r.first = kFirst[(i / 3) % 6];
  char pcn[32];
  std::snprintf(pcn, sizeof pcn, "PCN%08d", static_cast<int>((i * 40503u) % 100000000));
  r.pcn = pcn;
  r.entered = DateText((i * 13) % 336);
  // Two offsets after entered, modulo 336: row 1 is TR, entered 20240114, submitted 20240116. EL
  // rows have no submit date, so sorting them by it would compare only blanks.
  r.submitted = r.location == "TR" ? DateText((i * 13 + 2) % 336) : "";
  return r;
}

struct Tables : benchsupport::ListBenchDatabase {
  Tables() : ListBenchDatabase(folder(), "cbeEligListBench") {
    CreateTables({"Institutional Eligibility Requests"});
    AppendRows("BCELGRQ.DBF", Requests(), [](DATA4 d, int i) {
      using benchsupport::AssignText;
      const Request r = RequestOf(i);
      f4assignLong(d4field(d, "E_REQNUM"), r.number);
      AssignText(d, "E_LOCATION", r.location);
      AssignText(d, "E_STATUS", r.status);
      AssignText(d, "E_PTLNAME", r.last);
      AssignText(d, "E_PTFNAME", r.first);
      AssignText(d, "E_PCN", r.pcn);
      AssignText(d, "E_DTADD", r.entered);
      AssignText(d, "E_PROCDATE", r.submitted);
      AssignText(d, "E_LOB", "MCA");
    });
  }
};

Tables& tables() {
  static Tables t;
  return t;
}

struct ListCase {
  const char* location;
  list::EligListSort sort;
  const char* status;  // "" for << All >>
};

// The position in this array is the benchmark argument: 0 to 6 are the plain lists, 7 and 8 the
// filtered ones. DenseRange includes its upper end, so kLastCase has to be the last index, 8 for
// these 9 cases.
const ListCase kCases[] = {
    {list::kLocationEL, list::EligListSort::PatientName, ""}, {list::kLocationEL, list::EligListSort::Pcn, ""},
    {list::kLocationEL, list::EligListSort::EntryDate, ""},   {list::kLocationTR, list::EligListSort::PatientName, ""},
    {list::kLocationTR, list::EligListSort::Pcn, ""},         {list::kLocationTR, list::EligListSort::EntryDate, ""},
    {list::kLocationTR, list::EligListSort::SubmitDate, ""},  {list::kLocationEL, list::EligListSort::PatientName, "HLD -- held"},
    {list::kLocationTR, list::EligListSort::Pcn, "ERR -- has errors"},
};
constexpr int kLastCase = static_cast<int>(sizeof kCases / sizeof kCases[0]) - 1;

// Calls tables() first, so the table is filled before the screens are measured. With pageDown two
// screens are read instead of one, so the cost of a page step is the difference between the two
// benchmarks.
void EngineList(benchmark::State& state, bool pageDown) {
  tables();
  const ListCase& c = kCases[state.range(0)];
  list::EligListFilterInput in;
  in.location = c.location;
  if (*c.status) in.status = c.status;
  benchsupport::EngineScreens(
      state, "BCELGRQ", "E_PTLNAME", pageDown ? 2 : 1, [&] { return list::EligListFilterExpression(in); },
      [&] { return list::EligListSortExpression(c.sort, list::EntryCode(c.location, 2)); });
}
void Engine_FirstScreen(benchmark::State& state) { EngineList(state, false); }
void Engine_FirstTwoScreens(benchmark::State& state) { EngineList(state, true); }

using benchsupport::SqliteExec;
const auto exec = SqliteExec;

// Lists the columns as sqliteDb indexes them, so an index can supply the order. Equal names or
// PCNs are ordered by submit date for TR and entry date for EL; the default branch is SubmitDate.
// SqliteList also uses the result as the column list of a row comparison, so it can't carry ASC or
// DESC.
const char* SqliteOrder(const ListCase& c) {
  const bool tr = std::string(c.location) == list::kLocationTR;
  switch (c.sort) {
    case list::EligListSort::PatientName: return tr ? "lname, fname, procdate" : "lname, fname, entered";
    case list::EligListSort::Pcn: return tr ? "pcn, procdate" : "pcn, entered";
    case list::EligListSort::EntryDate: return "entered, lname, fname";
    default: return "procdate, lname, fname";
  }
}

sqlite3* sqliteDb() {
  static sqlite3* db = [] {
    sqlite3* d = benchsupport::OpenSqlitePeer(folder(), "requests.sqlite");
    exec(d, "CREATE TABLE request(reqnum INTEGER, location TEXT, status TEXT, lname TEXT, fname TEXT, pcn TEXT,"
            " entered TEXT, procdate TEXT, lob TEXT)");
    const char* orders[] = {"lname, fname, entered", "pcn, entered", "entered, lname, fname",
                            "lname, fname, procdate", "pcn, procdate", "procdate, lname, fname"};
    int n = 0;
    for (const char* loc : {"EL", "TR"})
      for (const char* o : orders) {
        // SQLite uses a partial index only when the query's WHERE implies the index's, so
        // SqliteList has to repeat both conditions. Six orders for two locations make 12 indexes,
        // i0 to i11.
        const std::string sql = "CREATE INDEX i" + std::to_string(n++) + " ON request(" + o + ") WHERE location = '" +
                                loc + "' AND reqnum > 0";
        exec(d, sql.c_str());
      }
    // The Request lives in the lambda itself, so the returned string pointers stay valid after the
    // call, until the next row overwrites it.
    benchsupport::SqliteInsertRows(d, "INSERT INTO request VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 'MCA')", Requests(),
                                   [r = Request()](int i) mutable {
                                     r = RequestOf(i);
                                     return std::array{&r.location, &r.status, &r.last, &r.first, &r.pcn, &r.entered,
                                                       &r.submitted};
                                   });
    return d;
  }();
  return db;
}

void SqliteList(benchmark::State& state, bool pageDown) {
  sqliteDb();
  const ListCase& c = kCases[state.range(0)];
  std::string where = std::string("location = '") + list::EntryCode(c.location, 2) + "' AND reqnum > 0";
  if (*c.status) where += " AND status = '" + list::EntryCode(c.status, 3) + "'";
  const std::string order = SqliteOrder(c);
  const std::string first = "SELECT reqnum, lname, fname, pcn, entered, procdate FROM request WHERE " + where +
                            " ORDER BY " + order + ", reqnum LIMIT 25";
  // The next screen after the last row's order values (keyset paging).
  const std::string next = "SELECT reqnum, lname, fname, pcn, entered, procdate FROM request WHERE " + where +
                           " AND (" + order + ", reqnum) > (SELECT " + order + ", reqnum FROM request WHERE reqnum = ?1)"
                           " ORDER BY " + order + ", reqnum LIMIT 25";
  long rows = 0;
  for (auto _ : state) {
    int lastNumber = 0;
    rows += benchsupport::SqliteScreen(sqliteDb(), first, &lastNumber);
    if (pageDown) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(sqliteDb(), next.c_str(), -1, &st, nullptr);
      sqlite3_bind_int(st, 1, lastNumber);
      while (sqlite3_step(st) == SQLITE_ROW) ++rows;
      sqlite3_finalize(st);
    }
  }
  // Counted over all iterations; a query that matches nothing would otherwise post a meaninglessly
  // short time.
  if (rows == 0) state.SkipWithError("no rows");
}
void Sqlite_FirstScreen(benchmark::State& state) { SqliteList(state, false); }
void Sqlite_FirstTwoScreens(benchmark::State& state) { SqliteList(state, true); }

// Engine and SQLite runs take the same arguments, so a case number means the same list on both
// sides.
BENCHMARK(Engine_FirstScreen)->DenseRange(0, kLastCase)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_FirstScreen)->DenseRange(0, kLastCase)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_FirstTwoScreens)->DenseRange(0, kLastCase)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_FirstTwoScreens)->DenseRange(0, kLastCase)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
