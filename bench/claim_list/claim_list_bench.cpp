// The claim list over a claim header table of many claims (500,000 unless
// KESTR_BENCH_CLAIMS says otherwise; 20% CL, 50% TR, 30% PD): the first
// screen (25 rows) of each location item and sort order, and a page down,
// through the list's own query dataset and expressions. SQLite lists the
// same rows in the same run, with partial indexes on the same orders, LIMIT
// and OFFSET; the run ends with the time ratios. The goal is under
// 50 ms a first screen and 20 ms a page step. A header write keeping every
// tag of the table (at most 5 ms) runs beside SQLite's update. A jump to the
// end or the middle of the list, through the grid's model (its row count,
// then a screen there), and the re-query that keeps the list on its last
// row, aim at under 50 ms; SQLite counts the rows and reads the same screen
// (from the end by its index read backwards, the middle by OFFSET).
// Filtered lists (KESTR_BENCH_CLAIMS claims as above), in name order: a
// status, a line of business, both, a transmit window and the transmit-date
// limit (some matching no claim, some every claim of the location), each
// with its first screen, and a jump to the end (the row count,
// then the last screen) through the grid's model; beside SQLite over the
// same rows. The goals at 1,000,000 claims: under 20 ms a first screen,
// under 50 ms the jump to the end. (A claim header takes 2,664 bytes: the
// table stops at the 2 GB limit, about 806,000 claims, where SQLite holds
// them all.)
// Every other criterion of the filter dialog and the advanced filter
// (payer, provider, paid dates, serial, batch, type of bill, source, media,
// alternate status, user, unpaid age, the service window, a name range and
// the PCN; the professional billing provider, over the same claims as
// professional ones; a payer or provider with a status of the list's own
// filter), each as it stands and inverted, in a sort order of the list:
// its first screen and the jump to the end, beside SQLite with an index on
// each column a user would filter by. The goals at 1,000,000 claims: under
// 20 ms a first screen, under 50 ms the end, and no worse than twice SQLite.
// The plan of care list's first screen over 100,000 plans (KESTR_BENCH_POCS)
// in each sort order, with and without a patient's PCN, against SQLite over
// the same orders; the goal is under 50 ms.
// The medical attachment list's first screen over 100,000 attachments
// (KESTR_BENCH_ATTACHMENTS; half of them transmitted) for each location and
// each sort order it offers; the goal is under 50 ms.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <array>
#include <string>
#include <vector>

#include "bench/engine/ratio_main.h"
#include "bench/list_bench_tables.h"
#include "attachments/medical/list/med_list_state.h"
#include "attachments/plan_of_care/list/poc_list_state.h"
#include "claims/operations/list/list_filter.h"
#include "common/lob_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/delphi/date_time.h"
#include "platform/testing/test_paths.h"
#include "platform/usersettings/user_settings.h"

namespace {

namespace list = claims::operations::list;

using benchsupport::kScreen;

int Claims() { return benchsupport::CountOf("KESTR_BENCH_CLAIMS", 500000); }

benchsupport::TempFolder& folder() {
  static benchsupport::TempFolder f("claim-list-bench");
  return f;
}
std::string dataDir() { return folder().path + "data/"; }

const char* kLast[] = {"SMITH", "JOHNSON", "WILLIAMS", "BROWN", "JONES", "GARCIA", "MILLER", "DAVIS", "RODRIGUEZ",
                       "MARTINEZ", "HERNANDEZ", "LOPEZ", "GONZALEZ", "WILSON", "ANDERSON", "THOMAS"};
const char* kFirst[] = {"JAMES", "MARY", "ROBERT", "PATRICIA", "JOHN", "JENNIFER", "MICHAEL", "LINDA"};

struct Claim {
  int number;
  std::string location, status, last, first, pcn, served, entered, transmitted;
  // What the advanced filter narrows by besides.
  std::string payer, provider, paid, serial, batch, tob, source, media, status2, clerk;
  std::string billseq;  // the professional billing provider's record sequence
};

// The date this many days after 2024-01-01, as DTOS gives it.
std::string DayText(int offset) {
  const auto p = platform::delphi::DecodeDate(platform::delphi::EncodeDate(2024, 1, 1) + offset);
  char d[16];
  std::snprintf(d, sizeof d, "%04d%02d%02d", p.year, p.month, p.day);
  return d;
}

Claim ClaimOf(int i) {
  Claim c;
  c.number = i + 1;
  const int mix = (i * 7) % 10;
  c.location = mix < 2 ? "CL" : mix < 7 ? "TR" : "PD";
  const char* statuses[] = {"UNP", "CLN", "ERR", "CLN", "DEL"};
  c.status = c.location == "CL" ? statuses[(i / 10) % 5] : "CLN";
  c.last = std::string(kLast[(i * 31) % 16]) + std::to_string((i * 2654435761u) % 5000);
  c.first = kFirst[(i / 3) % 8];
  char text[32];
  std::snprintf(text, sizeof text, "PCN%08d", static_cast<int>((i * 40503u) % 100000000));
  c.pcn = text;
  const int day = (i * 13) % 1000;  // about three years of days
  c.served = DayText(day);
  c.entered = DayText(day + 2);
  c.transmitted = c.location == "CL" ? "" : DayText(day + 5);
  // 40 payers, 20 providers, 8 users, each scattered over the locations
  // and the names; a serial and three batches a transmit day; a tenth
  // keyed from images, a twentieth on paper, one claim in a thousand frozen.
  const unsigned scatter = static_cast<unsigned>(i) * 2246822519u;
  std::snprintf(text, sizeof text, "P%04d", (scatter >> 12) % 40 + 1);
  c.payer = text;
  std::snprintf(text, sizeof text, "PROV%02d", (scatter >> 20) % 20 + 1);
  c.provider = text;
  c.billseq = std::to_string((scatter >> 20) % 20 + 1);
  c.paid = c.location == "PD" ? DayText(day + 35) : "";
  if (c.location != "CL") {
    std::snprintf(text, sizeof text, "%06d", day + 5);
    c.serial = text;
    c.batch = std::to_string((day + 5) * 3 + i % 3);
  }
  const char* tobs[] = {"111", "131", "711", "831", "121"};
  c.tob = tobs[(scatter >> 8) % 5];
  c.source = (scatter >> 14) % 10 == 0 ? "I" : "K";
  c.media = (scatter >> 16) % 20 == 0 ? "P" : "E";
  c.status2 = (scatter >> 6) % 1000 == 0 ? "FRZ" : "";
  c.clerk = "USER" + std::to_string((scatter >> 24) % 8 + 1);
  return c;
}

struct Tables : benchsupport::ListBenchDatabase {
  Tables() : ListBenchDatabase(folder(), "cbeClaimListBench") {
    CreateTables({"Institutional Claims"});
    AppendRows("BCCLAIM.DBF", Claims(), [](DATA4 d, int i) {
      using benchsupport::AssignText;
      const Claim c = ClaimOf(i);
      f4assignLong(d4field(d, "CLAIM"), c.number);
      AssignText(d, "LOCATION", c.location);
      AssignText(d, "STATUS", c.status);
      AssignText(d, "C_PATLNAME", c.last);
      AssignText(d, "C_PATFNAME", c.first);
      AssignText(d, "C_PCN", c.pcn);
      AssignText(d, "C_SERVFROM", c.served);
      AssignText(d, "DT_ENTERED", c.entered);
      AssignText(d, "C_PROCDATE", c.transmitted);
      AssignText(d, "C_LOB", "MCA");
      AssignText(d, "C_PAYER_I", c.payer);
      AssignText(d, "C_BILLPROV", c.provider);
      AssignText(d, "C_PAIDDATE", c.paid);
      AssignText(d, "C_SERIAL", c.serial);
      if (!c.batch.empty()) f4assignLong(d4field(d, "C_BATCH"), std::stol(c.batch));
      AssignText(d, "C_TOB", c.tob);
      AssignText(d, "SOURCE", c.source);
      AssignText(d, "MEDIA", c.media);
      AssignText(d, "STATUS2", c.status2);
      AssignText(d, "CLERK", c.clerk);
    });
  }
};

Tables& tables() {
  static Tables t;
  return t;
}

// The same claims as professional ones, made at the first professional case.
void ProfessionalTables() {
  static const bool made = [] {
    tables().CreateTables({"Professional Claims"});
    tables().AppendRows("BSCLAIM.DBF", Claims(), [](DATA4 d, int i) {
      using benchsupport::AssignText;
      const Claim c = ClaimOf(i);
      f4assignLong(d4field(d, "CLAIM"), c.number);
      for (const auto& [field, value] :
           {std::pair<const char*, const std::string*>{"LOCATION", &c.location}, {"STATUS", &c.status},
            {"C_PATLNAME", &c.last}, {"C_PATFNAME", &c.first}, {"C_PCN", &c.pcn}, {"C_SERVFROM", &c.served},
            {"DT_ENTERED", &c.entered}, {"C_PROCDATE", &c.transmitted}, {"C_PAYER_I", &c.payer},
            {"C_BILLPROV", &c.provider}, {"C_PAIDDATE", &c.paid}, {"C_SERIAL", &c.serial}, {"SOURCE", &c.source},
            {"MEDIA", &c.media}, {"STATUS2", &c.status2}, {"CLERK", &c.clerk}})
        AssignText(d, field, *value);
      AssignText(d, "C_LOB", "MCA");
      f4assignLong(d4field(d, "C_BILLSEQ"), std::stol(c.billseq));
      if (!c.batch.empty()) f4assignLong(d4field(d, "C_BATCH"), std::stol(c.batch));
    });
    return true;
  }();
  (void)made;
}

struct ListCase {
  const char* location;
  list::ClaimListSort sort;
};

const ListCase kCases[] = {
    {list::kLocationCL, list::ClaimListSort::PatientName},  {list::kLocationCL, list::ClaimListSort::Pcn},
    {list::kLocationCL, list::ClaimListSort::ServiceDate},  {list::kLocationCL, list::ClaimListSort::EntryDate},
    {list::kLocationTRPD, list::ClaimListSort::PatientName}, {list::kLocationTR, list::ClaimListSort::PatientName},
    {list::kLocationTR, list::ClaimListSort::Pcn},          {list::kLocationPD, list::ClaimListSort::TransmitDate},
};

struct FilterCase {
  const char* location;
  const char* status;  // a status item, or << All >>
  const char* lob;
  int transmitFrom, transmitThru;  // days after 2024-01-01; -1: none
  const char* sqlite;              // SQLite's terms for the same filter
};

const FilterCase kFilters[] = {
    {list::kLocationCL, "UNP -- unprocessed", list::kAllItem, -1, -1, "status = 'UNP'"},
    {list::kLocationCL, "ERF -- has fatal errors", list::kAllItem, -1, -1, "status = 'ERF'"},  // none
    {list::kLocationTRPD, list::kAllItem, "MCD", -1, -1, "lob = 'MCD'"},                        // none
    {list::kLocationTRPD, list::kAllItem, list::kAllItem, 366, 445, "procdate BETWEEN '20250101' AND '20250321'"},
    {list::kLocationTR, list::kAllItem, list::kAllItem, 366, 445, "procdate BETWEEN '20250101' AND '20250321'"},
    {list::kLocationTRPD, list::kAllItem, list::kAllItem, 790, -1, "procdate >= '20260301'"},
    {list::kLocationTR, "ERR -- has errors", list::kAllItem, -1, -1, "status = 'ERR'"},  // none
    {list::kLocationCL, list::kAllItem, "MCD", -1, -1, "lob = 'MCD'"},                        // none
    {list::kLocationCL, "UNP -- unprocessed", "MCA", -1, -1, "status = 'UNP' AND lob = 'MCA'"},
    {list::kLocationTRPD, "CLN -- clean/ready", list::kAllItem, -1, -1, "status = 'CLN'"},  // all
    {list::kLocationTRPD, list::kAllItem, "MCA", -1, -1, "lob = 'MCA'"},                     // all
    {list::kLocationTRPD, "ERR -- has errors", "MCA", -1, -1, "status = 'ERR' AND lob = 'MCA'"},  // none
};

list::ClaimListFilterInput FilterInputOf(const FilterCase& f) {
  list::ClaimListFilterInput in;
  in.location = f.location;
  in.status = f.status;
  in.lob = f.lob;
  const platform::delphi::TDateTime base = platform::delphi::EncodeDate(2024, 1, 1);
  if (f.transmitFrom >= 0) in.advanced.transmitFrom = base + f.transmitFrom;
  if (f.transmitThru >= 0) in.advanced.transmitThru = base + f.transmitThru;
  return in;
}

void EngineList(benchmark::State& state, bool pageDown) {
  tables();
  const ListCase& c = kCases[state.range(0)];
  list::ClaimListFilterInput in;
  in.location = c.location;
  benchsupport::EngineScreens(
      state, "BCCLAIM", "C_PATLNAME", pageDown ? 2 : 1, [&] { return list::ClaimListFilterExpression(in); },
      [&] { return list::ClaimListSortExpression(c.sort, c.location); }, false, true);
}

void Engine_FirstScreen(benchmark::State& state) { EngineList(state, false); }

void Engine_FilteredFirstScreen(benchmark::State& state) {
  tables();
  const FilterCase& f = kFilters[state.range(0)];
  benchsupport::EngineScreens(
      state, "BCCLAIM", "C_PATLNAME", 1, [&] { return list::ClaimListFilterExpression(FilterInputOf(f)); },
      [&] { return list::ClaimListSortExpression(list::ClaimListSort::PatientName, f.location); }, true, true);
}

// A save of one claim header in a shared table, every tag kept: found by
// its number, locked, status, names, dates and PCN changed, moved to TR,
// written and released.
void Engine_HeaderWrite(benchmark::State& state) {
  tables();
  CODE4 c4 = code4initP();
  code4accessMode(c4, 0);
  DATA4 d = d4open(c4, (dataDir() + "BCCLAIM.DBF").c_str());
  d4tagSelect(d, d4tag(d, "C_CLAIM"));
  long call = 0;
  for (auto _ : state) {
    const int claim = static_cast<int>((call++ * 104729) % Claims()) + 1;
    if (d4seekDouble(d, claim) != 0 || d4lock(d, d4recNo(d)) != 0) {
      state.SkipWithError("claim not found or locked");
      break;
    }
    const Claim c = ClaimOf(static_cast<int>(call % Claims()));
    f4assign(d4field(d, "STATUS"), "CLN");
    f4assign(d4field(d, "LOCATION"), "TR");
    f4assign(d4field(d, "C_PATLNAME"), c.last.c_str());
    f4assign(d4field(d, "C_PATFNAME"), c.first.c_str());
    f4assign(d4field(d, "C_SERVFROM"), c.served.c_str());
    f4assign(d4field(d, "C_PROCDATE"), c.entered.c_str());
    f4assign(d4field(d, "C_PCN"), c.pcn.c_str());
    d4unlock(d);
  }
  d4close(d);
  code4initUndo(c4);
}
void Engine_FirstTwoScreens(benchmark::State& state) { EngineList(state, true); }

// rerunEnd: the query run again, then the end (a filter just applied).
enum class Jump { end, middle, requeryOnLast, rerunEnd };

// The grid's model over the list: Reset (the row count), rows learned as
// a view would (while it can fetch more), then a screen at the place.
void EngineJumpOver(benchmark::State& state, Jump jump, const std::string& query, const std::string& sort,
                    bool emptyAllowed, const char* alias = "BCCLAIM") {
  dbaccess::TwwCBQSet ds;
  ds.SetDataBaseName(core::kMainDataBaseName);
  ds.SetFileAlias(alias);
  ds.Open();
  ds.SetQueryExpr(query);
  ds.SetSortExpr(sort);
  ds.First();
  dbaccess::gridmodel::TCBGridModel model(&ds);
  model.SetColumns({"C_PATLNAME", "C_PATFNAME", "C_PCN", "C_SERVFROM"});
  std::uint64_t read = 0;
  long screens = 0;
  int rows = 0;
  for (auto _ : state) {
    if (jump == Jump::requeryOnLast || jump == Jump::rerunEnd) {
      ds.SetExpressions(query, sort);  // run again, as the list does
      ds.First();
    }
    const std::uint64_t before = model.RowsRead();
    model.Reset();
    while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
    rows = model.rowCount();
    const int first = jump == Jump::middle ? rows / 2 : std::max(0, rows - kScreen);
    for (int r = first; r < rows && r < first + kScreen; ++r) benchmark::DoNotOptimize(model.data(model.index(r, 0)));
    if (jump == Jump::requeryOnLast && rows > 0) benchmark::DoNotOptimize(model.BookmarkOf(rows - 1));
    read += model.RowsRead() - before;
    ++screens;
  }
  if (rows == 0 && !emptyAllowed) state.SkipWithError("no rows");
  state.counters["rows"] = rows;
  state.counters["rows_read"] = screens ? static_cast<double>(read) / static_cast<double>(screens) : 0;
  ds.Close();
}

void EngineJump(benchmark::State& state, Jump jump) {
  tables();
  const ListCase& c = kCases[state.range(0)];
  list::ClaimListFilterInput in;
  in.location = c.location;
  EngineJumpOver(state, jump, list::ClaimListFilterExpression(in), list::ClaimListSortExpression(c.sort, c.location),
                 false);
}

void Engine_FilteredJumpToEnd(benchmark::State& state) {
  tables();
  const FilterCase& f = kFilters[state.range(0)];
  EngineJumpOver(state, Jump::rerunEnd, list::ClaimListFilterExpression(FilterInputOf(f)),
                 list::ClaimListSortExpression(list::ClaimListSort::PatientName, f.location), true);
}

void Engine_JumpToEnd(benchmark::State& state) { EngineJump(state, Jump::end); }
void Engine_JumpToMiddle(benchmark::State& state) { EngineJump(state, Jump::middle); }
void Engine_RequeryOnLastRow(benchmark::State& state) { EngineJump(state, Jump::requeryOnLast); }

// ---- SQLite ----

using benchsupport::SqliteExec;
const auto exec = SqliteExec;

const char* SqliteOrder(const ListCase& c) {
  const bool tr = std::string(c.location) == list::kLocationTR;
  switch (c.sort) {
    case list::ClaimListSort::PatientName: return tr ? "lname, fname, procdate, servfrom" : "lname, fname, servfrom";
    case list::ClaimListSort::Pcn: return tr ? "pcn, procdate, servfrom" : "pcn, servfrom";
    case list::ClaimListSort::ServiceDate: return "servfrom, lname, fname";
    case list::ClaimListSort::EntryDate: return "entered, lname, fname, servfrom";
    default: return "procdate, lname, fname, servfrom";
  }
}

const char* SqliteWhere(const ListCase& c) {
  const std::string l = c.location;
  if (l == list::kLocationCL) return "location = 'CL' AND claim > 0 AND status <> 'DEL'";
  // The partial index's own terms, so that SQLite takes it.
  if (l == list::kLocationTR)
    return "location = 'TR' AND location IN ('TR', 'PD') AND claim > 0 AND status <> 'DEL'";
  if (l == list::kLocationPD)
    return "location = 'PD' AND location IN ('TR', 'PD') AND claim > 0 AND status <> 'DEL'";
  return "location IN ('TR', 'PD') AND claim > 0 AND status <> 'DEL'";
}

sqlite3* sqliteDb() {
  static sqlite3* db = [] {
    sqlite3* d = benchsupport::OpenSqlitePeer(folder(), "claims.sqlite");
    exec(d, "CREATE TABLE claim(claim INTEGER, location TEXT, status TEXT, lname TEXT, fname TEXT, pcn TEXT,"
            " servfrom TEXT, entered TEXT, procdate TEXT, lob TEXT, payer TEXT, billprov TEXT, paiddate TEXT,"
            " serial TEXT, batch INTEGER, tob TEXT, source TEXT, media TEXT, status2 TEXT, clerk TEXT,"
            " billseq INTEGER)");
    // The engine's tags: one per order and location class, partial on the class.
    const char* classes[] = {"location = 'CL' AND claim > 0 AND status <> 'DEL'",
                             "location IN ('TR', 'PD') AND claim > 0 AND status <> 'DEL'"};
    const char* orders[] = {"lname, fname, servfrom", "pcn, servfrom", "servfrom, lname, fname",
                            "entered, lname, fname, servfrom", "procdate, lname, fname, servfrom",
                            "lname, fname, procdate, servfrom", "pcn, procdate, servfrom"};
    int n = 0;
    for (const char* w : classes)
      for (const char* o : orders) {
        const std::string sql = "CREATE INDEX i" + std::to_string(n++) + " ON claim(" + o + ") WHERE " + w;
        exec(d, sql.c_str());
      }
    benchsupport::SqliteInsertRows(
        d,
        "INSERT INTO claim VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'MCA', ?10, ?11, ?12, ?13, CAST(?14 AS INTEGER),"
        " ?15, ?16, ?17, ?18, ?19, CAST(?20 AS INTEGER))",
        Claims(), [c = Claim()](int i) mutable {
          c = ClaimOf(i);
          return std::array{&c.location, &c.status, &c.last,  &c.first,  &c.pcn,   &c.served, &c.entered,
                            &c.transmitted, &c.payer, &c.provider, &c.paid, &c.serial, &c.batch, &c.tob,
                            &c.source, &c.media,  &c.status2, &c.clerk, &c.billseq};
        });
    return d;
  }();
  return db;
}

void SqliteList(benchmark::State& state, bool pageDown) {
  sqliteDb();
  const ListCase& c = kCases[state.range(0)];
  const std::string sql = std::string("SELECT claim, lname, fname, servfrom, procdate, pcn, entered FROM claim WHERE ") +
                          SqliteWhere(c) + " ORDER BY " + SqliteOrder(c) + " LIMIT 25";
  long rows = 0;
  for (auto _ : state) {
    rows += benchsupport::SqliteScreen(sqliteDb(), sql);
    // The next screen: SQLite skips the first one again.
    if (pageDown) rows += benchsupport::SqliteScreen(sqliteDb(), sql + " OFFSET 25");
  }
  if (rows == 0) state.SkipWithError("no rows");
}

void Sqlite_FirstScreen(benchmark::State& state) { SqliteList(state, false); }

ListCase FilterListCase(const FilterCase& f) { return {f.location, list::ClaimListSort::PatientName}; }

std::string SqliteFilterWhere(const FilterCase& f) {
  return std::string(SqliteWhere(FilterListCase(f))) + " AND " + f.sqlite;
}

void Sqlite_FilteredFirstScreen(benchmark::State& state) {
  sqliteDb();
  const FilterCase& f = kFilters[state.range(0)];
  const std::string sql = "SELECT claim, lname, fname, servfrom, procdate, pcn, entered FROM claim WHERE " +
                          SqliteFilterWhere(f) + " ORDER BY " + SqliteOrder(FilterListCase(f)) + " LIMIT 25";
  for (auto _ : state) benchmark::DoNotOptimize(benchsupport::SqliteScreen(sqliteDb(), sql));
}

// The same change in one transaction per row, over the same indexes.
void Sqlite_HeaderWrite(benchmark::State& state) {
  sqlite3* db = sqliteDb();
  static bool keyed = false;
  if (!keyed) exec(db, "CREATE INDEX IF NOT EXISTS by_claim ON claim(claim)"), keyed = true;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "UPDATE claim SET status = 'CLN', location = 'TR', lname = ?2, fname = ?3, servfrom = ?4,"
                     " procdate = ?5, pcn = ?6 WHERE claim = ?1",
                     -1, &st, nullptr);
  long call = 0;
  for (auto _ : state) {
    const int claim = static_cast<int>((call++ * 104729) % Claims()) + 1;
    const Claim c = ClaimOf(static_cast<int>(call % Claims()));
    exec(db, "BEGIN");
    sqlite3_bind_int(st, 1, claim);
    sqlite3_bind_text(st, 2, c.last.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, c.first.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, c.served.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, c.entered.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, c.pcn.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
    exec(db, "COMMIT");
  }
  sqlite3_finalize(st);
}
void Sqlite_FirstTwoScreens(benchmark::State& state) { SqliteList(state, true); }

// Like with like: the row count a grid needs, then the screen, from the end
// by the index read backwards (keyset), the middle by OFFSET.
void SqliteJumpOver(benchmark::State& state, Jump jump, const ListCase& c, const std::string& where,
                    bool emptyAllowed) {
  std::string order = SqliteOrder(c), backwards;
  for (std::size_t from = 0; from < order.size();) {
    const std::size_t comma = order.find(',', from);
    backwards += (backwards.empty() ? "" : ",") + order.substr(from, comma - from) + " DESC";
    from = comma == std::string::npos ? order.size() : comma + 1;
  }
  const std::string columns = "SELECT claim, lname, fname, servfrom, procdate, pcn, entered FROM claim WHERE ";
  const std::string countSql = "SELECT count(*) FROM claim WHERE " + where;
  const std::string endSql = columns + where + " ORDER BY " + backwards + " LIMIT 25";
  const std::string middleSql = columns + where + " ORDER BY " + order + " LIMIT 25 OFFSET ?1";
  long rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(sqliteDb(), countSql.c_str(), -1, &st, nullptr);
    const int count = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    sqlite3_prepare_v2(sqliteDb(), (jump == Jump::middle ? middleSql : endSql).c_str(), -1, &st, nullptr);
    if (jump == Jump::middle) sqlite3_bind_int(st, 1, count / 2);
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
      ++rows;
    }
    sqlite3_finalize(st);
  }
  if (rows == 0 && !emptyAllowed) state.SkipWithError("no rows");
}

void SqliteJump(benchmark::State& state, Jump jump) {
  sqliteDb();
  const ListCase& c = kCases[state.range(0)];
  SqliteJumpOver(state, jump, c, SqliteWhere(c), false);
}

void Sqlite_FilteredJumpToEnd(benchmark::State& state) {
  sqliteDb();
  const FilterCase& f = kFilters[state.range(0)];
  SqliteJumpOver(state, Jump::end, FilterListCase(f), SqliteFilterWhere(f), true);
}

// ---- Every criterion of the filter dialog and the advanced filter ----

// One criterion over a location in a sort order, in the institutional
// claims or the professional ones, with a status item of the list's own
// filter or none; each is run as it stands (even case numbers) and inverted
// (odd ones). The SQLite terms select the same claims.
struct Criterion {
  const char* location;
  list::ClaimListSort sort;
  void (*set)(list::ClaimListAdvancedCriteria&);
  const char* sqlite;
  bool professional = false;
  const char* status = list::kAllItem;
};

using Advanced = list::ClaimListAdvancedCriteria;
const platform::delphi::TDateTime kBase = platform::delphi::EncodeDate(2024, 1, 1);
constexpr int kToday = 1010;  // days after 2024-01-01: the unpaid age counts from here

const Criterion kCriteria[] = {
    {list::kLocationTRPD, list::ClaimListSort::PatientName, [](Advanced& a) { a.payerId = "P0007"; },
     "payer = 'P0007'"},
    {list::kLocationCL, list::ClaimListSort::PatientName, [](Advanced& a) { a.provider = "PROV05"; },
     "billprov = 'PROV05'"},
    {list::kLocationCL, list::ClaimListSort::EntryDate, [](Advanced& a) { a.provider = "PROV05"; },
     "billprov = 'PROV05'"},
    {list::kLocationPD, list::ClaimListSort::TransmitDate,
     [](Advanced& a) { a.paidFrom = kBase + 366, a.paidThru = kBase + 445; },
     "paiddate BETWEEN '20250101' AND '20250321'"},
    {list::kLocationTRPD, list::ClaimListSort::PatientName,
     [](Advanced& a) { a.transmitSerialFrom = "000400", a.transmitSerialThru = "000420"; },
     "serial BETWEEN '000400' AND '000420'"},
    {list::kLocationTR, list::ClaimListSort::PatientName,
     [](Advanced& a) { a.transmitBatchFrom = "1200", a.transmitBatchThru = "1260"; }, "batch BETWEEN 1200 AND 1260"},
    {list::kLocationTRPD, list::ClaimListSort::PatientName, [](Advanced& a) { a.typeOfBill = "131"; },
     "tob = '131'"},
    {list::kLocationCL, list::ClaimListSort::PatientName, [](Advanced& a) { a.typeOfBill = "13"; },
     "substr(tob, 1, 2) = '13'"},
    {list::kLocationCL, list::ClaimListSort::PatientName, [](Advanced& a) { a.source = "I"; }, "source = 'I'"},
    {list::kLocationTRPD, list::ClaimListSort::PatientName, [](Advanced& a) { a.media = "P"; }, "media = 'P'"},
    {list::kLocationTRPD, list::ClaimListSort::PatientName, [](Advanced& a) { a.alternateStatus = "FRZ"; },
     "status2 = 'FRZ'"},
    {list::kLocationCL, list::ClaimListSort::PatientName, [](Advanced& a) { a.userId = "USER3"; },
     "clerk = 'USER3'"},
    {list::kLocationTR, list::ClaimListSort::PatientName, [](Advanced& a) { a.unpaidAgeDays = 60; },
     "procdate < '20260808'"},
    {list::kLocationTRPD, list::ClaimListSort::PatientName,
     [](Advanced& a) { a.serviceFrom = kBase + 366, a.serviceThru = kBase + 445; },
     "servfrom BETWEEN '20250101' AND '20250321'"},
    {list::kLocationCL, list::ClaimListSort::PatientName,
     [](Advanced& a) { a.fromName = "GARCIA", a.thruName = "JONES"; }, "lname BETWEEN 'GARCIA' AND 'JONES'"},
    {list::kLocationCL, list::ClaimListSort::Pcn, [](Advanced& a) { a.patientPcn = "PCN0001"; },
     "pcn BETWEEN 'PCN0001' AND 'PCN0001ZZZZZZZZZZZZZ'"},
    // The professional billing provider, by its record sequence.
    {list::kLocationCL, list::ClaimListSort::PatientName,
     [](Advanced& a) { a.provider = "PROV05", a.billingProviderRecordSequence = 5; }, "billseq = 5", true},
    {list::kLocationTRPD, list::ClaimListSort::PatientName,
     [](Advanced& a) { a.provider = "PROV05", a.billingProviderRecordSequence = 5; }, "billseq = 5", true},
    // A payer or provider with a status of the list's filter.
    {list::kLocationCL, list::ClaimListSort::PatientName, [](Advanced& a) { a.payerId = "P0007"; },
     "payer = 'P0007'", false, "UNP -- unprocessed"},
    {list::kLocationCL, list::ClaimListSort::EntryDate, [](Advanced& a) { a.provider = "PROV05"; },
     "billprov = 'PROV05'", false, "ERR -- has errors"},
};

const Criterion& CriterionOf(const benchmark::State& state) { return kCriteria[state.range(0) / 2]; }
bool Inverted(const benchmark::State& state) { return state.range(0) % 2 == 1; }

list::ClaimListFilterInput CriterionInput(const benchmark::State& state) {
  const Criterion& c = CriterionOf(state);
  list::ClaimListFilterInput in;
  in.location = c.location;
  in.status = c.status;
  in.professional = c.professional;
  in.today = kBase + kToday;
  c.set(in.advanced);
  in.advanced.invert = Inverted(state);
  return in;
}

const char* CriterionTable(const Criterion& c) {
  tables();
  if (!c.professional) return "BCCLAIM";
  ProfessionalTables();
  return "BSCLAIM";
}

void Engine_CriterionFirstScreen(benchmark::State& state) {
  const Criterion& c = CriterionOf(state);
  const char* alias = CriterionTable(c);
  const list::ClaimListFilterInput in = CriterionInput(state);
  benchsupport::EngineScreens(
      state, alias, "C_PATLNAME", 1, [&] { return list::ClaimListFilterExpression(in); },
      [&] { return list::ClaimListSortExpression(c.sort, c.location); }, true, true);
}

void Engine_CriterionEnd(benchmark::State& state) {
  const Criterion& c = CriterionOf(state);
  const char* alias = CriterionTable(c);
  EngineJumpOver(state, Jump::rerunEnd, list::ClaimListFilterExpression(CriterionInput(state)),
                 list::ClaimListSortExpression(c.sort, c.location), true, alias);
}

// The indexes a SQLite user would make for these filters, made before the
// first of them is timed.
sqlite3* criteriaSqliteDb() {
  static sqlite3* db = [] {
    sqlite3* d = sqliteDb();
    for (const char* column :
         {"payer", "billprov", "paiddate", "serial", "batch", "tob", "clerk", "status2", "billseq"})
      exec(d, (std::string("CREATE INDEX IF NOT EXISTS by_") + column + " ON claim(" + column + ")").c_str());
    exec(d, "ANALYZE");
    return d;
  }();
  return db;
}

std::string SqliteCriterionWhere(const benchmark::State& state) {
  const Criterion& c = CriterionOf(state);
  const std::string terms = Inverted(state) ? std::string("NOT (") + c.sqlite + ")" : std::string(c.sqlite);
  const std::string status =
      c.status == std::string(list::kAllItem) ? "" : " AND status = '" + std::string(c.status, 3) + "'";
  return std::string(SqliteWhere({c.location, c.sort})) + status + " AND " + terms;
}

void Sqlite_CriterionFirstScreen(benchmark::State& state) {
  criteriaSqliteDb();
  const Criterion& c = CriterionOf(state);
  const std::string sql = "SELECT claim, lname, fname, servfrom, procdate, pcn, entered FROM claim WHERE " +
                          SqliteCriterionWhere(state) + " ORDER BY " + SqliteOrder({c.location, c.sort}) +
                          " LIMIT 25";
  for (auto _ : state) benchmark::DoNotOptimize(benchsupport::SqliteScreen(criteriaSqliteDb(), sql));
}

void Sqlite_CriterionEnd(benchmark::State& state) {
  criteriaSqliteDb();
  const Criterion& c = CriterionOf(state);
  SqliteJumpOver(state, Jump::end, {c.location, c.sort}, SqliteCriterionWhere(state), true);
}

void Sqlite_JumpToEnd(benchmark::State& state) { SqliteJump(state, Jump::end); }
void Sqlite_JumpToMiddle(benchmark::State& state) { SqliteJump(state, Jump::middle); }
void Sqlite_RequeryOnLastRow(benchmark::State& state) { SqliteJump(state, Jump::requeryOnLast); }

BENCHMARK(Engine_FirstScreen)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_FirstScreen)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_FirstTwoScreens)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_FirstTwoScreens)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_JumpToEnd)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_JumpToEnd)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_JumpToMiddle)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_JumpToMiddle)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_RequeryOnLastRow)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_RequeryOnLastRow)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
constexpr int kLastFilter = static_cast<int>(std::size(kFilters)) - 1;
BENCHMARK(Engine_FilteredFirstScreen)->DenseRange(0, kLastFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_FilteredFirstScreen)->DenseRange(0, kLastFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_FilteredJumpToEnd)->DenseRange(0, kLastFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_FilteredJumpToEnd)->DenseRange(0, kLastFilter)->Unit(benchmark::kMillisecond);
constexpr int kLastCriterionCase = 2 * static_cast<int>(std::size(kCriteria)) - 1;
BENCHMARK(Engine_CriterionFirstScreen)->DenseRange(0, kLastCriterionCase)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_CriterionFirstScreen)->DenseRange(0, kLastCriterionCase)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_CriterionEnd)->DenseRange(0, kLastCriterionCase)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_CriterionEnd)->DenseRange(0, kLastCriterionCase)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_HeaderWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_HeaderWrite)->Unit(benchmark::kMillisecond);

// ---- The plan of care list ----

namespace poc = attachments::plan_of_care::list;

int Pocs() { return benchsupport::CountOf("KESTR_BENCH_POCS", 100000); }

struct Plan {
  int number;
  std::string pcn, seq, last, first, added, soc;
};

Plan PlanOf(int i) {
  const Claim c = ClaimOf(i);
  Plan p;
  p.number = i + 1;
  char text[32];
  std::snprintf(text, sizeof text, "PCN%06d", i % 20000);  // five plans a patient
  p.pcn = text;
  std::snprintf(text, sizeof text, "%05d", i / 20000 + 1);
  p.seq = text;
  p.last = c.last;
  p.first = c.first;
  p.added = c.entered;
  p.soc = c.served;
  return p;
}

const char* kPocPcn = "PCN012345";

void PocTables() {
  static const bool made = [] {
    tables().CreateTables({"Institutional Plans of Care"});
    tables().AppendRows("BCPOC.DBF", Pocs(), [](DATA4 d, int i) {
      using benchsupport::AssignText;
      const Plan p = PlanOf(i);
      f4assignLong(d4field(d, "T_POCNUM"), p.number);
      AssignText(d, "T_PCN", p.pcn);
      AssignText(d, "T_PCNSEQ", p.seq);
      AssignText(d, "T_PTLNAME", p.last);
      AssignText(d, "T_PTFNAME", p.first);
      AssignText(d, "T_ADDDT", p.added);
      AssignText(d, "T_SOC", p.soc);
      AssignText(d, "T_STATUS", "UNP");
    });
    return true;
  }();
  (void)made;
}

// Cases 0-3: each sort without a filter; 4-7: the same for one patient.
poc::PocListSort PocSortOf(int k) { return static_cast<poc::PocListSort>(k % 4); }

void Engine_PocFirstScreen(benchmark::State& state) {
  PocTables();
  const int k = static_cast<int>(state.range(0));
  const auto filter = poc::PocListFilterOfPcn(k >= 4 ? kPocPcn : "");
  benchsupport::EngineScreens(
      state, "BCPOC", "T_PTLNAME", 1, [&] { return poc::PocListFilterExpression(filter); },
      [&] { return std::string(poc::PocListSortExpression(PocSortOf(k))); });
}

sqlite3* pocSqliteDb() {
  static sqlite3* db = [] {
    sqlite3* d = benchsupport::OpenSqlitePeer(folder(), "pocs.sqlite");
    exec(d, "CREATE TABLE poc(pocnum INTEGER, pcn TEXT, seq TEXT, lname TEXT, fname TEXT, added TEXT, soc TEXT)");
    exec(d, "CREATE INDEX p0 ON poc(lname, fname, seq, added) WHERE pocnum > 0");
    exec(d, "CREATE INDEX p1 ON poc(pcn, seq, added) WHERE pocnum > 0");
    exec(d, "CREATE INDEX p2 ON poc(added, lname, fname, seq) WHERE pocnum > 0");
    exec(d, "CREATE INDEX p3 ON poc(soc, lname, fname, seq) WHERE pocnum > 0");
    benchsupport::SqliteInsertRows(d, "INSERT INTO poc VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)", Pocs(),
                                   [p = Plan()](int i) mutable {
                                     p = PlanOf(i);
                                     return std::array{&p.pcn, &p.seq, &p.last, &p.first, &p.added, &p.soc};
                                   });
    exec(d, "ANALYZE");
    return d;
  }();
  return db;
}

void Sqlite_PocFirstScreen(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const char* orders[] = {"lname, fname, seq, added", "pcn, seq, added", "added, lname, fname, seq",
                          "soc, lname, fname, seq"};
  const std::string sql = std::string("SELECT pocnum, lname FROM poc WHERE pocnum > 0") +
                          (k >= 4 ? std::string(" AND pcn = '") + kPocPcn + "'" : std::string()) + " ORDER BY " +
                          orders[k % 4] + " LIMIT 25";
  pocSqliteDb();  // the table is made before the timing starts, as the engine's is
  long rows = 0;
  for (auto _ : state) rows += benchsupport::SqliteScreen(pocSqliteDb(), sql);
  if (rows == 0) state.SkipWithError("no rows");
}

BENCHMARK(Engine_PocFirstScreen)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_PocFirstScreen)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// ---- The medical attachment list ----

namespace med = attachments::medical::list;

int Attachments() { return benchsupport::CountOf("KESTR_BENCH_ATTACHMENTS", 100000); }

void AttachmentTables() {
  static const bool made = [] {
    tables().CreateTables({"Institutional Medical Attachments"});
    tables().AppendRows("BCMEDAT.DBF", Attachments(), [](DATA4 d, int i) {
      using benchsupport::AssignText;
      static const char* const types[] = {"700", "701", "AMB", "ESR"};
      const Plan p = PlanOf(i);
      const bool transmitted = i % 2 == 1;
      f4assignLong(d4field(d, "M_MEDNUM"), p.number);
      AssignText(d, "M_TYPE", types[i % 4]);
      AssignText(d, "M_LOCATION", transmitted ? "TR" : "CL");
      AssignText(d, "M_STATUS", transmitted ? "CLN" : "UNP");
      AssignText(d, "M_PCN", p.pcn);
      AssignText(d, "M_PCNSEQ", p.seq);
      AssignText(d, "M_PTLNAME", p.last);
      AssignText(d, "M_PTFNAME", p.first);
      AssignText(d, "M_ADDDT", p.added);
      AssignText(d, "M_SRVFRDT", p.soc);
      if (transmitted) AssignText(d, "M_XMITDT", p.added);
    });
    return true;
  }();
  (void)made;
}

// Cases 0-3: CL by name, entry date, service date, PCN; 4-8: TR by those
// and by transmit date.
void Engine_MedicalAttachmentFirstScreen(benchmark::State& state) {
  AttachmentTables();
  const int k = static_cast<int>(state.range(0));
  med::MedListChoices choices;
  if (k >= 4) choices.location = "TR -- transmitted";
  const auto sort = static_cast<med::MedListSort>(k >= 4 ? k - 4 : k);
  benchsupport::EngineScreens(
      state, "BCMEDAT", "M_PTLNAME", 1, [&] { return med::MedListFilterExpression(choices, {}); },
      [&] { return std::string(med::MedListSortExpression(sort, choices.Location())); });
}

BENCHMARK(Engine_MedicalAttachmentFirstScreen)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
