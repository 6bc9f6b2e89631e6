// The payer list over 20,000 payers: each keystroke of the ID and name
// filters, in the table view and in query mode, and the start positioning,
// each up to the first screen of rows (25) read. SQLite answers the same
// with its indexed query limited to one screen, in the same run; the run
// ends with the time ratios. The goal is under 30 ms a keystroke.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/engine/ratio_main.h"
#include "bench/list_bench_tables.h"
#include "common/lob_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "platform/usersettings/user_settings.h"
#include "reference/parties/payers/payer_list.h"
#include "platform/testing/test_paths.h"

namespace {

using reference::parties::payers::PayerFilter;
using reference::parties::payers::PayerList;

// Must stay at or below 100000, or payerID starts to repeat.
constexpr int kRows = 20000;
// The SQL below spells this out as LIMIT 25, so the two must change together.
constexpr int kScreen = 25;

// Both databases call this while they are being set up, so the folder is constructed before them
// and outlives the static Tables.
benchsupport::TempFolder& folder() {
  static benchsupport::TempFolder f("payer-list-bench");
  return f;
}
std::string sqlitePath() { return folder().path + "payers.sqlite"; }

// 7919 shares no factor with 100000, so IDs are unique while i stays below 100000, and
// neighbouring rows lie far apart: row 1 is "07919", row 13 is 102947 cut to "02947".
std::string payerID(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", (i * 7919) % 100000);
  return text;
}
// The first letter changes fastest: row 27 is "BBA HEALTH PLAN 13813". The three letters repeat
// after 17576 rows, and the ID at the end keeps the names unique.
std::string payerName(int i) {
  std::string name;
  name += static_cast<char>('A' + i % 26);
  name += static_cast<char>('A' + (i / 26) % 26);
  name += static_cast<char>('A' + (i / 676) % 26);
  return name + " HEALTH PLAN " + payerID(i);
}
// Both arrays are indexed by i % 4, so a LOB comes with one fixed usage and each pair covers a
// quarter of the rows.
const char* kLobs[] = {"MCA", "MCB", "COM", "MCD"};
const char* kUsages[] = {"U", "H", "B", ""};

// The typed texts: every prefix of a row's ID or name, one keystroke each.
std::string Keystroke(long call, bool name) {
  // Four calls share a row and take its first one to four characters, then the next row follows.
  // Call 5 gives row 104729 % 20000 = 4729, whose ID is "48951", and a length of 2: "48". The step
  // shares no factor with kRows, so all rows are visited before one repeats.
  const int row = static_cast<int>((call / 4 * 104729) % kRows);
  const std::string text = name ? payerName(row) : payerID(row);
  return text.substr(0, static_cast<std::size_t>(call % 4) + 1);
}

// The tables have to be created before AppendRows can open PAYER.DBF. Fields not assigned here
// keep the blank they were given.
struct Tables : benchsupport::ListBenchDatabase {
  Tables() : ListBenchDatabase(folder(), "cbePayerListBench") {
    CreateTables({"Payers"});
    AppendRows("PAYER.DBF", kRows, [](DATA4 payers, int i) {
      using benchsupport::AssignText;
      AssignText(payers, "PAYID", payerID(i));
      AssignText(payers, "PAYLOB", kLobs[i % 4]);
      AssignText(payers, "PAYUSAGE", kUsages[i % 4]);
      AssignText(payers, "PAYFULDESC", payerName(i));
      AssignText(payers, "PAYSTATE", i % 2 ? "TX" : "PA");
    });
  }
};

// The benchmarks call this for its effect: the first call loads the data before any timing, and
// later calls cost nothing.
Tables& tables() {
  static Tables t;
  return t;
}

// Reads two fields of each row as text, so fetching values is part of the measured time. Returns
// fewer than kScreen when the filter leaves fewer rows.
int ReadScreen(PayerList& list) {
  dbaccess::TCBDataSet& d = list.DataSet();
  int rows = 0;
  std::string value;
  for (d.First(); !d.Eof() && rows < kScreen; d.Next()) {
    value = d.FieldAsString("PAYID");
    value = d.FieldAsString("PAYFULDESC");
    ++rows;
  }
  return rows;
}

// One list stays open over all keystrokes, as it does for a user typing. The range and the filter
// column are set before the first text arrives.
void Typing(benchmark::State& state, bool table, bool name) {
  tables();
  PayerList list;
  // A LOB range keeps the table view (a key range on a LOB-led tag).
  if (table) list.LobFrom = "COM", list.LobTo = "MCD";
  list.Start();
  // Query mode is expected exactly when table is false. On a mismatch the error makes the loop
  // below end without an iteration, so no time is reported under the wrong name.
  if (list.QueryMode() == table) state.SkipWithError("the list chose the other source");
  list.ClickFilter(name ? PayerFilter::Name : PayerFilter::ID);
  long call = 0, rows = 0;
  for (auto _ : state) {
    const std::string text = Keystroke(call++, name);
    if (name)
      list.NameTextChanged(text);
    else
      list.IdTextChanged(text);
    rows += ReadScreen(list);
  }
  // Without this check, filters that match nothing would pass as very fast ones.
  if (rows == 0) state.SkipWithError("no rows");
  list.Close();
}

// The reporter pairs benchmarks by the text after Engine_ and Sqlite_, so a renamed one needs its
// twin renamed too, or its ratio is left out.
void Engine_IdFilterTable(benchmark::State& state) { Typing(state, true, false); }
void Engine_IdFilterQuery(benchmark::State& state) { Typing(state, false, false); }
void Engine_NameFilterTable(benchmark::State& state) { Typing(state, true, true); }
void Engine_NameFilterQuery(benchmark::State& state) { Typing(state, false, true); }

// Each iteration opens, positions, reads and closes a new list, so the cost of Start and Close is
// included, unlike in Typing.
void Engine_StartPosition(benchmark::State& state) {
  tables();
  long call = 0, rows = 0;
  for (auto _ : state) {
    PayerList list;
    // Set before Start, which does the positioning. Rows are picked with the same step as in
    // Keystroke and in the SQLite twin.
    list.StartPayerID = payerID(static_cast<int>((call++ * 104729) % kRows));
    list.StartLOB = "COM";
    list.Start();
    dbaccess::TCBDataSet& d = list.DataSet();
    for (int i = 0; i < kScreen && !d.Eof(); ++i, d.Next()) ++rows;
    list.Close();
  }
  if (rows == 0) state.SkipWithError("no rows");
}

// ---- SQLite ----

using benchsupport::SqliteExec;
const auto exec = SqliteExec;

sqlite3* sqliteDb() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    // With a benchmark filter this may run without tables(), so the folder is created here as
    // well; an existing one is left alone.
    std::filesystem::create_directories(folder().path);
    sqlite3_open(sqlitePath().c_str(), &d);
    exec(d, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    // One index for each of the four typed queries: ID or name alone, and each of them behind the
    // LOB for the ranged form.
    exec(d,
         "CREATE TABLE payer(payid TEXT, paylob TEXT, payfuldesc TEXT, paystate TEXT, payusage TEXT);"
         "CREATE INDEX payer_idlob ON payer(payid, paylob);"
         "CREATE INDEX payer_desc ON payer(payfuldesc);"
         "CREATE INDEX payer_lobid ON payer(paylob, payid);"
         "CREATE INDEX payer_lobdesc ON payer(paylob, payfuldesc);");
    exec(d, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO payer VALUES(?1, ?2, ?3, ?4, ?5)", -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
      const std::string id = payerID(i), name = payerName(i);
      // id and name end with this pass of the loop, so SQLite takes copies; the LOB, state and
      // usage texts live for the whole program and are bound in place.
      sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, kLobs[i % 4], -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, i % 2 ? "TX" : "PA", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 5, kUsages[i % 4], -1, SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(d, "COMMIT");
    return d;
  }();
  return db;
}

// One screen of the query: prepare, bind, read, finalize.
int sqliteScreen(const char* sql, const std::string& a, const std::string& b) {
  // Preparing on each call is part of the measured cost. Only the first column is read as text,
  // and a NULL would become an empty string.
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(sqliteDb(), sql, -1, &st, nullptr);
  sqlite3_bind_text(st, 1, a.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, b.c_str(), -1, SQLITE_TRANSIENT);
  int rows = 0;
  std::string value;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    const unsigned char* t = sqlite3_column_text(st, 0);
    value.assign(t ? reinterpret_cast<const char*>(t) : "");
  }
  sqlite3_finalize(st);
  return rows;
}

void SqliteTyping(benchmark::State& state, bool ranged, bool name) {
  sqliteDb();
  long call = 0, rows = 0;
  for (auto _ : state) {
    const std::string text = Keystroke(call++, name);
    // The upper bound is the text filled with Z to 16 characters for names and 9 for IDs: "48"
    // gives "48ZZZZZZZ", which sorts after all IDs that begin with 48. Texts have at most four
    // characters, so the subtraction cannot go below zero.
    const std::string high = text + std::string(name ? 16 - text.size() : 9 - text.size(), 'Z');
    // COM to MCD spans all four LOBs, so the ranged form drops no rows; it changes the order to
    // LOB first, then name or ID.
    const char* byName = ranged ? "SELECT payid, paylob, payfuldesc, paystate, payusage FROM payer WHERE paylob >= 'COM'"
                                  " AND paylob <= 'MCD' AND payfuldesc >= ?1 AND payfuldesc <= ?2"
                                  " ORDER BY paylob, payfuldesc LIMIT 25"
                                : "SELECT payid, paylob, payfuldesc, paystate, payusage FROM payer WHERE payfuldesc >= ?1"
                                  " AND payfuldesc <= ?2 ORDER BY payfuldesc LIMIT 25";
    const char* byId = ranged ? "SELECT payid, paylob, payfuldesc, paystate, payusage FROM payer WHERE paylob >= 'COM'"
                                " AND paylob <= 'MCD' AND payid >= ?1 AND payid <= ?2 ORDER BY paylob, payid LIMIT 25"
                              : "SELECT payid, paylob, payfuldesc, paystate, payusage FROM payer WHERE payid >= ?1"
                                " AND payid <= ?2 ORDER BY payid, paylob LIMIT 25";
    rows += sqliteScreen(name ? byName : byId, text, high);
  }
  if (rows == 0) state.SkipWithError("no rows");
}

void Sqlite_IdFilterTable(benchmark::State& state) { SqliteTyping(state, true, false); }
void Sqlite_IdFilterQuery(benchmark::State& state) { SqliteTyping(state, false, false); }
void Sqlite_NameFilterTable(benchmark::State& state) { SqliteTyping(state, true, true); }
void Sqlite_NameFilterQuery(benchmark::State& state) { SqliteTyping(state, false, true); }

// COM is the lowest LOB, so the pair (ID, COM) never sorts after the row with that ID, and the
// screen begins at that row whatever its own LOB. Near the highest IDs fewer than 25 rows come
// back.
void Sqlite_StartPosition(benchmark::State& state) {
  sqliteDb();
  long call = 0, rows = 0;
  for (auto _ : state)
    rows += sqliteScreen("SELECT payid, paylob, payfuldesc, paystate, payusage FROM payer WHERE (payid, paylob) >="
                         " (?1, ?2) ORDER BY payid, paylob LIMIT 25",
                         payerID(static_cast<int>((call++ * 104729) % kRows)), "COM");
  if (rows == 0) state.SkipWithError("no rows");
}

// The ratio divides times as adjusted to each benchmark's unit, so both halves of a pair must have
// the same unit or the ratio is off by a power of a thousand.
BENCHMARK(Engine_IdFilterTable)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_IdFilterTable)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_IdFilterQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_IdFilterQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_NameFilterTable)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_NameFilterTable)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_NameFilterQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_NameFilterQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_StartPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_StartPosition)->Unit(benchmark::kMillisecond);

}  // namespace

// Stands in for BENCHMARK_MAIN so that the ratio reporter receives the results. A benchmark filter
// that drops one half of a pair also drops its ratio line.
int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
