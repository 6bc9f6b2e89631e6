// Storage benchmarks: bulk append, sequential read, random go + field read,
// memo write and read. Every engine case has a SQLite twin (journal off,
// synchronous off, 256 MB cache, one transaction, prepared statements); the
// run ends with the engine/SQLite time ratio of each pair.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/engine/ratio_main.h"
#include "engine4.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kRandomReads = 200000;
constexpr int kMemos = 100000;
const std::string kMemoText(1024, 'm');

// A temporary folder that lives as long as the object: the constructor makes it and the destructor
// deletes it with all its files.
struct Folder {
  std::string path;
  Folder() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/engine-bench-XXXXXX";
    path = mkdtemp(templ);
  }
  ~Folder() {
    // FTW_DEPTH visits the contents before the folder itself, which remove() could not delete
    // while it still holds files. FTW_PHYS keeps the walk from following symbolic links out of the
    // folder.
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
};

// Made on first use and shared by all cases, so the read cases find the files the append cases
// wrote. It is destroyed at normal program exit.
Folder& folder() {
  static Folder f;
  return f;
}

// ~200-byte records: 1 + 10 + 60 + 80 + 30 + 12 + 8 = 201.
const FIELD4INFO kFields[] = {{"ID", 'N', 10, 0},   {"NAME", 'C', 60, 0},   {"ADDR", 'C', 80, 0},
                              {"CITY", 'C', 30, 0}, {"AMOUNT", 'N', 12, 2}, {"BORN", 'D', 8, 0},
                              {nullptr, 0, 0, 0}};

std::string tablePath() { return folder().path + "/ROWS"; }
std::string sqlitePath() { return folder().path + "/rows.sqlite"; }

// Builds the table from nothing, so it can run again over the same path. Creating and closing the
// table fall inside the time of the append case too.
void engineLoad(const std::string& path) {
  CODE4 c4 = code4initP();
  code4accessMode(c4, 1);
  // With safety off, d4create may replace an existing table; the second iteration of the append
  // case needs that.
  code4safety(c4, 0);
  DATA4 d = d4create(c4, path.c_str(), kFields, nullptr);
  FIELD4 id = d4field(d, "ID"), name = d4field(d, "NAME"), addr = d4field(d, "ADDR"),
         city = d4field(d, "CITY"), amount = d4field(d, "AMOUNT"), born = d4field(d, "BORN");
  for (int i = 1; i <= kRows; ++i) {
    // d4appendStart begins a new record in the buffer, the assignments fill it, and d4append adds
    // it to the table.
    d4appendStart(d, 0);
    d4blank(d);
    f4assignLong(id, i);
    f4assign(name, "JOHN Q PUBLIC");
    f4assign(addr, "1234 MAIN STREET");
    f4assign(city, "SPRINGFIELD");
    // Runs through 0 to 999: row 1234 gets 234. sqliteLoad() binds the same value.
    f4assignLong(amount, i % 1000);
    f4assign(born, "19700101");
    d4append(d);
  }
  d4close(d);
  code4initUndo(c4);
}

// The settings are made again at each open because synchronous and cache_size belong to the
// connection, not to the file. A negative cache size is in KiB: 262,144 KiB is 256 MB.
sqlite3* sqliteOpen() {
  sqlite3* db = nullptr;
  sqlite3_open(sqlitePath().c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;", nullptr,
               nullptr, nullptr);
  return db;
}

void sqliteLoad() {
  ::remove(sqlitePath().c_str());
  sqlite3* db = sqliteOpen();
  // An INTEGER PRIMARY KEY is the rowid itself, so a lookup by id needs no second index, which
  // makes it the counterpart of going to a record number. The BEGIN at the end keeps all the
  // inserts in one transaction, up to the COMMIT below.
  sqlite3_exec(db,
               "CREATE TABLE rows(id INTEGER PRIMARY KEY, name TEXT, addr TEXT, city TEXT, amount REAL,"
               " born TEXT); BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO rows VALUES(?,?,?,?,?,?)", -1, &st, nullptr);
  for (int i = 1; i <= kRows; ++i) {
    sqlite3_bind_int(st, 1, i);
    // The texts are literals that outlive the statement, so SQLite can use them without a copy.
    sqlite3_bind_text(st, 2, "JOHN Q PUBLIC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, "1234 MAIN STREET", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, "SPRINGFIELD", -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 5, i % 1000);
    sqlite3_bind_text(st, 6, "19700101", -1, SQLITE_STATIC);
    sqlite3_step(st);
    // A statement has to be reset before new values can be bound to it.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void Engine_Append1M(benchmark::State& state) {
  for (auto _ : state) engineLoad(tablePath());
  state.SetItemsProcessed(state.iterations() * kRows);
}

void Sqlite_Append1M(benchmark::State& state) {
  for (auto _ : state) sqliteLoad();
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Opening and closing stay outside the timed loop. The sum and DoNotOptimize keep the compiler
// from dropping reads whose results nobody uses.
void Engine_SequentialRead(benchmark::State& state) {
  CODE4 c4 = code4initP();
  code4accessMode(c4, 1);
  DATA4 d = d4open(c4, tablePath().c_str());
  FIELD4 id = d4field(d, "ID"), name = d4field(d, "NAME");
  long long sum = 0;
  for (auto _ : state) {
    // d4top and d4skip return 0 while there is a record; past the last one d4skip returns another
    // value and ends the walk.
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
      sum += f4long(id);
      benchmark::DoNotOptimize(f4str(name));
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kRows);
  d4close(d);
  code4initUndo(c4);
}

void Sqlite_SequentialRead(benchmark::State& state) {
  sqlite3* db = sqliteOpen();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, name FROM rows", -1, &st, nullptr);
  long long sum = 0;
  for (auto _ : state) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      sum += sqlite3_column_int(st, 0);
      benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
    }
    // Rewinds the query so that the next iteration reads from the first row again.
    sqlite3_reset(st);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kRows);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// The fixed seed gives the engine and SQLite the same list. Numbers run from 1 to kRows, both
// included, so each is a valid record number; repeats can occur.
std::vector<int> randomRecords() {
  std::mt19937 gen(42);
  std::uniform_int_distribution<int> pick(1, kRows);
  std::vector<int> out(kRandomReads);
  for (int& r : out) r = pick(gen);
  return out;
}

void Engine_RandomGo(benchmark::State& state) {
  const std::vector<int> recs = randomRecords();
  CODE4 c4 = code4initP();
  code4accessMode(c4, 1);
  DATA4 d = d4open(c4, tablePath().c_str());
  FIELD4 id = d4field(d, "ID"), city = d4field(d, "CITY");
  long long sum = 0;
  for (auto _ : state) {
    for (int r : recs) {
      // engineLoad() appends row i as record i of a new table, so going to record 7 gives the row
      // with ID 7.
      d4go(d, r);
      sum += f4long(id);
      benchmark::DoNotOptimize(f4str(city));
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kRandomReads);
  d4close(d);
  code4initUndo(c4);
}

void Sqlite_RandomGo(benchmark::State& state) {
  const std::vector<int> recs = randomRecords();
  sqlite3* db = sqliteOpen();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, city FROM rows WHERE id = ?", -1, &st, nullptr);
  long long sum = 0;
  for (auto _ : state) {
    for (int r : recs) {
      sqlite3_bind_int(st, 1, r);
      // The id is unique, so one step fetches the whole result; the reset below frees the
      // statement for the next number.
      if (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int(st, 0);
        benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
      }
      sqlite3_reset(st);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kRandomReads);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// One iteration creates the table, writes 100,000 memos and walks over them again before closing.
// With all memos in place the walk adds 100,000 x 1,024 = 102,400,000 to bytes.
void Engine_Memo100k(benchmark::State& state) {
  // The entry with the null name ends the field list.
  const FIELD4INFO fields[] = {{"ID", 'N', 10, 0}, {"NOTE", 'M', 10, 0}, {nullptr, 0, 0, 0}};
  const std::string path = folder().path + "/MEMOS";
  std::size_t bytes = 0;
  for (auto _ : state) {
    CODE4 c4 = code4initP();
    code4accessMode(c4, 1);
    code4safety(c4, 0);
    DATA4 d = d4create(c4, path.c_str(), fields, nullptr);
    FIELD4 id = d4field(d, "ID"), note = d4field(d, "NOTE");
    for (int i = 1; i <= kMemos; ++i) {
      d4appendStart(d, 0);
      f4assignLong(id, i);
      f4memoAssignN(note, kMemoText.data(), static_cast<unsigned>(kMemoText.size()));
      d4append(d);
    }
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) bytes += f4memoLen(note);
    d4close(d);
    code4initUndo(c4);
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kMemos);
}

void Sqlite_Memo100k(benchmark::State& state) {
  const std::string path = folder().path + "/memos.sqlite";
  std::size_t bytes = 0;
  for (auto _ : state) {
    ::remove(path.c_str());
    // The old file is gone by now; with the table still there from the last iteration, CREATE
    // TABLE would fail.
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;"
                 "CREATE TABLE memos(id INTEGER PRIMARY KEY, note TEXT); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO memos VALUES(?,?)", -1, &ins, nullptr);
    for (int i = 1; i <= kMemos; ++i) {
      sqlite3_bind_int(ins, 1, i);
      sqlite3_bind_text(ins, 2, kMemoText.data(), static_cast<int>(kMemoText.size()), SQLITE_STATIC);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    // Reads back over the same connection after the commit, as the engine case reads through the
    // handle it wrote with.
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(db, "SELECT note FROM memos", -1, &sel, nullptr);
    while (sqlite3_step(sel) == SQLITE_ROW) bytes += static_cast<std::size_t>(sqlite3_column_bytes(sel, 0));
    sqlite3_finalize(sel);
    sqlite3_close(db);
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kMemos);
}

// Reads go over the files the append cases left; make sure they exist.
void ensureData() {
  // Looks only at whether the file exists, so a run filtered down to a read case builds its own
  // data, and a full run uses what the append cases left.
  if (access((tablePath() + ".DBF").c_str(), F_OK) != 0) engineLoad(tablePath());
  if (access(sqlitePath().c_str(), F_OK) != 0) sqliteLoad();
}

// Cases run in the order they are registered, so the appends come first. Their count is fixed at 3
// because one pass writes a million rows.
BENCHMARK(Engine_Append1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_Append1M)->Unit(benchmark::kMillisecond)->Iterations(3);
// Setup runs outside the timing and before the case opens the table, which the case does without
// checking the result.
BENCHMARK(Engine_SequentialRead)->Unit(benchmark::kMillisecond)->Setup([](const benchmark::State&) {
  ensureData();
});
BENCHMARK(Sqlite_SequentialRead)->Unit(benchmark::kMillisecond)->Setup([](const benchmark::State&) {
  ensureData();
});
BENCHMARK(Engine_RandomGo)->Unit(benchmark::kMillisecond)->Setup([](const benchmark::State&) {
  ensureData();
});
BENCHMARK(Sqlite_RandomGo)->Unit(benchmark::kMillisecond)->Setup([](const benchmark::State&) {
  ensureData();
});
BENCHMARK(Engine_Memo100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_Memo100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
