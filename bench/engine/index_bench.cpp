// Index benchmarks: append keeping 3 tags, random seeks, a walk in name
// order and the rebuild of the indexes (each also on a table opened shared), open + close of a table with 5 tags and
// a filtered query with and without a usable tag. Every engine case has a
// SQLite twin (journal off, synchronous off, 256 MB cache, one transaction,
// prepared statements); the run ends with the engine/SQLite time ratios.
// Two more cases read a shared table (query scan, walk in record order).
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/engine/ratio_main.h"
#include "engine4.h"

namespace {

// Also the upper limit of the row numbers that seekOrder() draws, so each key it asks for is in
// the table.
constexpr int kRows = 1000000;
constexpr int kSeeks = 1000000;
constexpr int kQueryRows = 200000;

// Holds the files of all cases here: the constructor makes a folder with a unique name, the
// destructor deletes it.
struct Folder {
  std::string path;
  Folder() {
    char templ[] = "/tmp/index-bench-XXXXXX";
    path = mkdtemp(templ);
  }
  ~Folder() {
    // Depth first, so that the folder is empty when its own turn comes; symbolic links are not
    // followed.
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
};

Folder& folder() {
  static Folder f;
  return f;
}

// A claim-sized record: 10-character scrambled key, 30-character name,
// amount, date, 120-character note.
const FIELD4INFO kFields[] = {{"KEY", 'C', 10, 0},   {"NAME", 'C', 30, 0}, {"AMOUNT", 'N', 12, 2},
                              {"BORN", 'D', 8, 0},   {"NOTE", 'C', 120, 0}, {nullptr, 0, 0, 0}};
// Each entry gives the tag name, the key expression and an optional filter; an entry of nulls ends
// the list.
const TAG4INFO kTags[] = {{"BY_KEY", "KEY", nullptr, 0, 0},
                          {"BY_NAME", "NAME", nullptr, 0, 0},
                          {"BY_BORN", "BORN", nullptr, 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};
// LIVE has the same key as BY_KEY but a filter, so it holds only the records that are not deleted.
const TAG4INFO kFiveTags[] = {{"BY_KEY", "KEY", nullptr, 0, 0},     {"BY_NAME", "NAME", nullptr, 0, 0},
                              {"BY_BORN", "BORN", nullptr, 0, 0},   {"BY_AMT", "AMOUNT", nullptr, 0, 0},
                              {"LIVE", "KEY", ".NOT. DELETED()", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};

// Scrambled and unique: multiplication by an odd constant is a bijection.
std::string keyOf(int i) {
  char buf[16];
  // The product wraps at 32 bits: row 1 gives "2654435761", and row 2 gives 5308871522 -
  // 4294967296, so "1013904226". The largest 32-bit value has 10 digits, the width of KEY, and the
  // zeros in front make text order the same as number order.
  std::snprintf(buf, sizeof buf, "%010u", static_cast<unsigned>(i) * 2654435761u);
  return buf;
}

// The strings own their text, so a RowText has to stay alive while a loader uses its c_str()
// pointers.
struct RowText {
  std::string key, name, born;
  double amount;
};

// Builds row i from i alone, so the engine and SQLite tables hold the same data and a key can be
// worked out again later without reading the table.
RowText rowOf(int i) {
  static const char* const kLast[] = {"SMITH", "JOHNSON", "WILLIAMS", "BROWN", "JONES", "GARCIA", "MILLER"};
  char name[40], born[16];
  // Row 1 becomes "JOHNSON 040503". The name starts with a letter, which the seek cases use to see
  // that a record was really read.
  std::snprintf(name, sizeof name, "%s %06u", kLast[i % 7], static_cast<unsigned>(i) * 40503u % 1000000u);
  // Days stop at 28 so that the date exists in each month. Years run from 1930 to 2009; row 1
  // gives "19310202".
  std::snprintf(born, sizeof born, "%04d%02d%02d", 1930 + i % 80, 1 + i % 12, 1 + i % 28);
  // Amounts go from 0.00 to 999.99 and then start again: row 12,345 gets 123.45.
  return {keyOf(i), name, born, static_cast<double>(i % 100000) / 100.0};
}

const std::string kNote(120, 'n');

// The engine and SQLite files of one name lie side by side, "CLAIMS" and "CLAIMS.sqlite"; the
// table name is passed without its extension.
std::string tablePath(const char* name) { return folder().path + "/" + name; }
std::string sqlitePath(const char* name) { return folder().path + "/" + name + ".sqlite"; }

// shared: the table is created, then opened shared and loaded under the
// file lock, as an import on a workstation does.
void engineLoad(const char* name, int rows, const TAG4INFO* tags, bool shared = false) {
  CODE4 c4 = code4initP();
  // Mode 0 opens the table shared, 1 does not. It is set before d4create because it applies to the
  // files opened afterwards.
  code4accessMode(c4, shared ? 0 : 1);
  // Lets d4create replace the table an earlier load left under the same name.
  code4safety(c4, 0);
  DATA4 d = d4create(c4, tablePath(name).c_str(), kFields, tags);
  if (shared) {
    d4close(d);
    d = d4open(c4, tablePath(name).c_str());
    // One lock on the whole file covers all the appends that follow, so they need no lock of their
    // own.
    d4lockAll(d);
  }
  // The fields are looked up only now because they belong to the open table: after the reopening
  // above, handles from the first one would be stale.
  FIELD4 key = d4field(d, "KEY"), nm = d4field(d, "NAME"), amount = d4field(d, "AMOUNT"),
         born = d4field(d, "BORN"), note = d4field(d, "NOTE");
  for (int i = 1; i <= rows; ++i) {
    // The row text is made inside the loop here and in sqliteLoad(), so both sides carry the same
    // cost for it.
    const RowText r = rowOf(i);
    d4appendStart(d, 0);
    f4assign(key, r.key.c_str());
    f4assign(nm, r.name.c_str());
    f4assignDouble(amount, r.amount);
    f4assign(born, r.born.c_str());
    f4assign(note, kNote.c_str());
    d4append(d);
  }
  d4close(d);
  code4initUndo(c4);
}

// Used wherever a SQLite case wants the fast settings, which have to be given again on each
// connection. The cache size is negative and so counts in KiB: 262,144 KiB are 256 MB.
sqlite3* sqliteOpen(const char* name) {
  sqlite3* db = nullptr;
  sqlite3_open(sqlitePath(name).c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;", nullptr,
               nullptr, nullptr);
  return db;
}

void sqliteLoad(const char* name, int rows, bool indexes) {
  ::remove(sqlitePath(name).c_str());
  sqlite3* db = sqliteOpen(name);
  sqlite3_exec(db, "CREATE TABLE rows(key TEXT, name TEXT, amount REAL, born TEXT, note TEXT);", nullptr,
               nullptr, nullptr);
  // The indexes are made before the rows go in, so each insert has to keep them up to date, as the
  // engine does with its tags. Making them afterwards would measure a bulk build instead.
  if (indexes)
    sqlite3_exec(db,
                 "CREATE INDEX by_key ON rows(key); CREATE INDEX by_name ON rows(name);"
                 " CREATE INDEX by_born ON rows(born);",
                 nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO rows VALUES(?,?,?,?,?)", -1, &st, nullptr);
  for (int i = 1; i <= rows; ++i) {
    const RowText r = rowOf(i);
    // The texts of r are gone at the end of the pass, so SQLite takes copies; kNote lives as long
    // as the program and is used in place.
    sqlite3_bind_text(st, 1, r.key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, r.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, r.amount);
    sqlite3_bind_text(st, 4, r.born.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, kNote.c_str(), -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void ensureClaims() {
  // Looks for the index file and not the table, since the seek and walk cases need the tags. It
  // tests only that the file exists, so the rebuild is skipped once an append case has run.
  if (access((tablePath("CLAIMS") + ".MDX").c_str(), F_OK) != 0) engineLoad("CLAIMS", kRows, kTags);
  if (access(sqlitePath("CLAIMS").c_str(), F_OK) != 0) sqliteLoad("CLAIMS", kRows, true);
}

// The fixed seed gives all seek cases the same order. The remainder is 0 to 999,999, and the 1
// added makes it a row number; a row can come up more than once.
std::vector<int> seekOrder() {
  std::vector<int> order(kSeeks);
  std::mt19937 rng(42);
  for (int& v : order) v = 1 + static_cast<int>(rng() % kRows);
  return order;
}

// ---- append keeping 3 indexes ----

void Engine_AppendKeeping3Tags(benchmark::State& state) {
  // Each iteration builds the table anew. The last one stays in the folder for the seek, walk and
  // reindex cases.
  for (auto _ : state) engineLoad("CLAIMS", kRows, kTags);
  state.SetItemsProcessed(state.iterations() * kRows);
}
void Sqlite_AppendKeeping3Tags(benchmark::State& state) {
  for (auto _ : state) sqliteLoad("CLAIMS", kRows, true);
  state.SetItemsProcessed(state.iterations() * kRows);
}
void Engine_AppendKeeping3TagsShared(benchmark::State& state) {
  for (auto _ : state) engineLoad("CLAIMS", kRows, kTags, true);
  state.SetItemsProcessed(state.iterations() * kRows);
}
// Runs the same code as the plain case, since SQLite has no second way of opening here; it gives
// the shared engine case a twin of its own.
void Sqlite_AppendKeeping3TagsShared(benchmark::State& state) { Sqlite_AppendKeeping3Tags(state); }

// ---- random seeks by key, reading one more field ----

void engineSeekKey(benchmark::State& state, bool shared) {
  // Shared by the two engine seek cases, which differ only in how the table is opened. The keys
  // are made before the timed loop, so formatting them is not measured.
  const auto order = seekOrder();
  CODE4 c4 = code4initP();
  code4accessMode(c4, shared ? 0 : 1);
  DATA4 d = d4open(c4, tablePath("CLAIMS").c_str());
  // d4seek searches the selected tag, so BY_KEY has to be selected before the first seek.
  d4tagSelect(d, d4tag(d, "BY_KEY"));
  FIELD4 name = d4field(d, "NAME");
  std::vector<std::string> keys;
  keys.reserve(order.size());
  for (int i : order) keys.push_back(keyOf(i));
  std::size_t found = 0;
  for (auto _ : state) {
    // A hit counts only if the name read after it does not start with a blank, so the record has
    // to be fetched and not just its index entry.
    for (const std::string& k : keys)
      if (d4seek(d, k.c_str()) == 0 && f4str(name)[0] != ' ') ++found;
  }
  // found adds up over all iterations: with 2 of them it has to reach 2,000,000. One miss fails
  // the case, so a fast but wrong search cannot pass as a good time.
  if (found != keys.size() * state.iterations()) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations() * kSeeks);
  d4close(d);
  code4initUndo(c4);
}
void Engine_SeekKey(benchmark::State& state) { engineSeekKey(state, false); }
void Engine_SeekKeyShared(benchmark::State& state) { engineSeekKey(state, true); }
void Sqlite_SeekKey(benchmark::State& state) {
  const auto order = seekOrder();
  sqlite3* db = sqliteOpen("CLAIMS");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM rows WHERE key = ?", -1, &st, nullptr);
  std::vector<std::string> keys;
  for (int i : order) keys.push_back(keyOf(i));
  std::size_t found = 0;
  for (auto _ : state) {
    for (const std::string& k : keys) {
      // The keys stay unchanged in the vector throughout the loop, so SQLite needs no copy. The
      // length 10 is the fixed width keyOf() writes.
      sqlite3_bind_text(st, 1, k.c_str(), 10, SQLITE_STATIC);
      // Keys are unique, so the first row is the only one and the statement is not stepped to its
      // end; the reset closes it for the next key.
      if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0)[0] != ' ') ++found;
      sqlite3_reset(st);
    }
  }
  if (found != keys.size() * state.iterations()) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations() * kSeeks);
  sqlite3_finalize(st);
  sqlite3_close(db);
}
void Sqlite_SeekKeyShared(benchmark::State& state) { Sqlite_SeekKey(state); }

// ---- walk in name order, reading a field that is not the key ----

void engineWalkByName(benchmark::State& state, bool shared) {
  CODE4 c4 = code4initP();
  code4accessMode(c4, shared ? 0 : 1);
  DATA4 d = d4open(c4, tablePath("CLAIMS").c_str());
  // With BY_NAME selected, d4top and d4skip follow the names and not the record numbers.
  d4tagSelect(d, d4tag(d, "BY_NAME"));
  FIELD4 key = d4field(d, "KEY");
  long rows = 0;
  for (auto _ : state) {
    // KEY is not part of the tag, so reading it makes the walk fetch each record. Keys start with
    // a digit, so each record adds 1.
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) rows += f4str(key)[0] != 0;
  }
  if (rows != static_cast<long>(kRows) * state.iterations()) state.SkipWithError("walk missed rows");
  state.SetItemsProcessed(state.iterations() * kRows);
  d4close(d);
  code4initUndo(c4);
}
void Engine_WalkByName(benchmark::State& state) { engineWalkByName(state, false); }
void Engine_WalkByNameShared(benchmark::State& state) { engineWalkByName(state, true); }
void Sqlite_WalkByName(benchmark::State& state) {
  sqlite3* db = sqliteOpen("CLAIMS");
  sqlite3_stmt* st = nullptr;
  // INDEXED BY holds SQLite to the index; otherwise it could scan the table and sort. The key is
  // not in that index, so each step also looks up the row, as in the engine case.
  sqlite3_prepare_v2(db, "SELECT key FROM rows INDEXED BY by_name ORDER BY name", -1, &st, nullptr);
  long rows = 0;
  for (auto _ : state) {
    while (sqlite3_step(st) == SQLITE_ROW) rows += sqlite3_column_text(st, 0)[0] != 0;
    sqlite3_reset(st);
  }
  // Two iterations have to give 2,000,000 rows; a walk that ends early fails the case instead of
  // showing a good time.
  if (rows != static_cast<long>(kRows) * state.iterations()) state.SkipWithError("walk missed rows");
  state.SetItemsProcessed(state.iterations() * kRows);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

void Sqlite_WalkByNameShared(benchmark::State& state) { Sqlite_WalkByName(state); }

// ---- rebuild of the 3 indexes ----

// shared: the table opened shared, as a workstation's reindex run has it.
void engineReindex(benchmark::State& state, bool shared) {
  // The table stays open across the iterations, so the time is that of the rebuild alone.
  // d4reindex returns 0 when it succeeds.
  CODE4 c4 = code4initP();
  code4accessMode(c4, shared ? 0 : 1);
  DATA4 d = d4open(c4, tablePath("CLAIMS").c_str());
  for (auto _ : state)
    if (d4reindex(d) != 0) state.SkipWithError("reindex failed");
  d4close(d);
  code4initUndo(c4);
}
void Engine_Reindex(benchmark::State& state) { engineReindex(state, false); }
void Engine_ReindexShared(benchmark::State& state) { engineReindex(state, true); }
void Sqlite_Reindex(benchmark::State& state) {
  sqlite3* db = sqliteOpen("CLAIMS");
  // Without a name REINDEX rebuilds all indexes of the database, here the three sqliteLoad() made.
  for (auto _ : state) sqlite3_exec(db, "REINDEX;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}
void Sqlite_ReindexShared(benchmark::State& state) { Sqlite_Reindex(state); }

// ---- open + close of a table with 5 tags (goal: under 0.2 ms) ----

// Creates the table with one row, then opens and closes it.
void openCloseLoop(benchmark::State& state, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags) {
  // One CODE4 serves the whole case, so starting and ending the engine is not part of the time.
  // The table is created, given one blank record and closed before the loop, so each pass opens a
  // finished file.
  CODE4 c4 = code4initP();
  code4safety(c4, 0);
  DATA4 d = d4create(c4, tablePath(name).c_str(), fields, tags);
  d4appendBlank(d);
  d4close(d);
  for (auto _ : state) {
    DATA4 t = d4open(c4, tablePath(name).c_str());
    if (!t) state.SkipWithError("open failed");
    d4close(t);
  }
  code4initUndo(c4);
}

void Engine_OpenClose5Tags(benchmark::State& state) { openCloseLoop(state, "FIVE", kFields, kFiveTags); }
// A claim-header-sized table: 20 fields with a memo, 5 tags, opened shared
// as every form opens its tables.
std::vector<FIELD4INFO> twentyFields() {
  static const char* const kNames[] = {"F01", "F02", "F03", "F04", "F05", "F06", "F07", "F08", "F09", "F10",
                                       "F11", "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19"};
  std::vector<FIELD4INFO> fields;
  for (int i = 0; i < 19; ++i) {
    // The test for N comes first. With i from 0 to 18, F04, F08, F12 and F16 become numbers, F05,
    // F10 and F15 dates, and the other twelve text.
    const char type = i % 4 == 3 ? 'N' : i % 5 == 4 ? 'D' : 'C';
    // Numbers are 12 wide with 2 decimals, dates 8 and texts 20.
    fields.push_back({kNames[i], type, static_cast<unsigned short>(type == 'N' ? 12 : type == 'D' ? 8 : 20),
                      static_cast<unsigned short>(type == 'N' ? 2 : 0)});
  }
  // The memo is the twentieth field; the null entry after it ends the list and is not a field.
  fields.push_back({"NOTE", 'M', 10, 0});
  fields.push_back({nullptr, 0, 0, 0});
  return fields;
}
// BY_F05 has a date as its key and BY_F04 a number, by the types twentyFields() gives them; BY_F02
// joins two fields and LIVE has a filter, so opening meets several kinds of key.
const TAG4INFO kTwentyTags[] = {{"BY_F01", "F01", nullptr, 0, 0},         {"BY_F02", "UPPER(F02)+F01", nullptr, 0, 0},
                                {"BY_F05", "F05", nullptr, 0, 0},         {"BY_F04", "F04", nullptr, 0, 0},
                                {"LIVE", "F01", ".NOT. DELETED()", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};

// The vector is a temporary, but it lives until openCloseLoop() returns, so the pointer from
// data() holds for the whole call.
void Engine_OpenClose20Fields5Tags(benchmark::State& state) {
  openCloseLoop(state, "TWENTY", twentyFields().data(), kTwentyTags);
}
void Sqlite_OpenClose20Fields5Tags(benchmark::State& state) {
  const std::string path = sqlitePath("TWENTY");
  ::remove(path.c_str());
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  std::string create = "CREATE TABLE rows(";
  // Writes "f1 TEXT, " up to "f19 TEXT, "; the note column after it makes 20 and needs no comma.
  for (int i = 1; i <= 19; ++i) create += "f" + std::to_string(i) + " TEXT, ";
  create += "note TEXT); CREATE INDEX i1 ON rows(f1); CREATE INDEX i2 ON rows(f2, f1);"
            " CREATE INDEX i5 ON rows(f5); CREATE INDEX i4 ON rows(f4); CREATE INDEX live ON rows(f1);"
            " INSERT INTO rows(f1) VALUES('');";
  sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  for (auto _ : state) {
    sqlite3* one = nullptr;
    // sqlite3_open alone does not read the file yet, so without the statement below the loop would
    // measure next to nothing.
    sqlite3_open(path.c_str(), &one);
    sqlite3_stmt* st = nullptr;  // reads the schema, as opening the tags does
    sqlite3_prepare_v2(one, "SELECT f1 FROM rows WHERE f1 = ?", -1, &st, nullptr);
    sqlite3_finalize(st);
    sqlite3_close(one);
  }
}

void Sqlite_OpenClose5Tags(benchmark::State& state) {
  // One row, as in the engine's table. It is loaded before the timed loop, which only opens the
  // file, prepares and closes.
  sqliteLoad("FIVE", 1, true);
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open(sqlitePath("FIVE").c_str(), &db);
    sqlite3_stmt* st = nullptr;  // reads the schema, as opening the tags does
    sqlite3_prepare_v2(db, "SELECT key FROM rows WHERE key = ?", -1, &st, nullptr);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}

// ---- a filtered query over 200,000 rows ----

constexpr const char* kQuery = "KEY >= '05' .AND. KEY <= '05ZZZZZZZZ' .AND. AMOUNT > 100";

// The smaller table has its own name, so the query cases never touch the CLAIMS files. As there,
// the test is for the index file.
void ensureQueryData() {
  if (access((tablePath("QUERY") + ".MDX").c_str(), F_OK) != 0) engineLoad("QUERY", kQueryRows, kTags);
  if (access(sqlitePath("QUERY").c_str(), F_OK) != 0) sqliteLoad("QUERY", kQueryRows, true);
}

// shared: opened as the workstations open the claim tables (reads ahead
// through the handle's window instead of buffering the whole file).
void engineQuery(benchmark::State& state, bool withTag, bool shared = false) {
  CODE4 c4 = code4initP();
  code4accessMode(c4, shared ? 0 : 1);
  DATA4 d = d4open(c4, tablePath("QUERY").c_str());
  // Tag 0 selects none and leaves the records in their stored order.
  d4tagSelect(d, withTag ? d4tag(d, "BY_KEY") : 0);
  RELATE4 r = relate4init(d);
  // The key range takes the keys that start with "05", as digits sort before "Z": 100,000,000 of
  // the 4,294,967,296 possible values, about 1 in 43. The amount then drops rows up to 100.00: row
  // 10,000 fails with exactly that, row 10,001 passes with 100.01.
  relate4querySet(r, kQuery);
  long rows = 0;
  for (auto _ : state)
    for (int rc = relate4top(r); rc == 0; rc = relate4skip(r, 1)) ++rows;
  // The average per iteration, so it does not depend on how many the library chose to run. Engine
  // and SQLite should show the same figure, as both ask for the same rows.
  state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
  // The 1 also closes the table the relation was made on, which is why no d4close follows.
  relate4free(r, 1);
  code4initUndo(c4);
}
void sqliteQuery(benchmark::State& state, bool withIndex) {
  sqlite3* db = sqliteOpen("QUERY");
  sqlite3_stmt* st = nullptr;
  // INDEXED BY and NOT INDEXED take the choice from SQLite's planner: the first has to use by_key,
  // the second has to read the whole table. ORDER BY key matches the order the engine gives with
  // BY_KEY selected.
  sqlite3_prepare_v2(db,
                     withIndex ? "SELECT key FROM rows INDEXED BY by_key WHERE key >= '05' AND key <= "
                                 "'05ZZZZZZZZ' AND amount > 100 ORDER BY key"
                               : "SELECT key FROM rows NOT INDEXED WHERE key >= '05' AND key <= "
                                 "'05ZZZZZZZZ' AND amount > 100",
                     -1, &st, nullptr);
  long rows = 0;
  for (auto _ : state) {
    while (sqlite3_step(st) == SQLITE_ROW) ++rows;
    sqlite3_reset(st);
  }
  state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
  sqlite3_finalize(st);
  sqlite3_close(db);
}
void Engine_QueryWithTag(benchmark::State& state) { engineQuery(state, true); }
void Sqlite_QueryWithTag(benchmark::State& state) { sqliteQuery(state, true); }
void Engine_QueryScan(benchmark::State& state) { engineQuery(state, false); }
void Sqlite_QueryScan(benchmark::State& state) { sqliteQuery(state, false); }
void Engine_QueryScanShared(benchmark::State& state) { engineQuery(state, false, true); }

// A list window's walk in record order over a shared table.
void Engine_WalkRecordOrderShared(benchmark::State& state) {
  CODE4 c4 = code4initP();
  DATA4 d = d4open(c4, tablePath("QUERY").c_str());
  // No tag is selected after the open, so the walk below goes by record number; KEY is read so
  // that each record is fetched.
  FIELD4 key = d4field(d, "KEY");
  long rows = 0;
  for (auto _ : state)
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) rows += f4str(key)[0] != 0;
  // The table has 200,000 rows, so each iteration has to add exactly that many.
  if (rows != static_cast<long>(kQueryRows) * state.iterations()) state.SkipWithError("walk missed rows");
  state.SetItemsProcessed(state.iterations() * kQueryRows);
  d4close(d);
  code4initUndo(c4);
}

// Setup passes the benchmark state, which is not needed here. Building the tables this way keeps
// it out of the measured time.
void setupClaims(const benchmark::State&) { ensureClaims(); }
void setupQuery(const benchmark::State&) { ensureQueryData(); }

// Registered first, so these build CLAIMS for the cases below; the shared engine case runs after
// the plain one, so its table is the one that stays. One iteration is enough, as each loads a
// million rows.
BENCHMARK(Engine_AppendKeeping3Tags)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Sqlite_AppendKeeping3Tags)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Engine_AppendKeeping3TagsShared)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Sqlite_AppendKeeping3TagsShared)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Engine_SeekKey)->Unit(benchmark::kMillisecond)->Iterations(2)->Setup(setupClaims);
BENCHMARK(Sqlite_SeekKey)->Unit(benchmark::kMillisecond)->Iterations(2)->Setup(setupClaims);
BENCHMARK(Engine_SeekKeyShared)->Unit(benchmark::kMillisecond)->Iterations(2)->Setup(setupClaims);
BENCHMARK(Sqlite_SeekKeyShared)->Unit(benchmark::kMillisecond)->Iterations(2)->Setup(setupClaims);
BENCHMARK(Engine_WalkByName)->Unit(benchmark::kMillisecond)->Iterations(2)->Setup(setupClaims);
BENCHMARK(Sqlite_WalkByName)->Unit(benchmark::kMillisecond)->Iterations(2)->Setup(setupClaims);
BENCHMARK(Engine_WalkByNameShared)->Unit(benchmark::kMillisecond)->Iterations(2)->Setup(setupClaims);
BENCHMARK(Sqlite_WalkByNameShared)->Unit(benchmark::kMillisecond)->Iterations(2)->Setup(setupClaims);
BENCHMARK(Engine_Reindex)->Unit(benchmark::kMillisecond)->Iterations(2)->Setup(setupClaims);
BENCHMARK(Sqlite_Reindex)->Unit(benchmark::kMillisecond)->Iterations(2)->Setup(setupClaims);
BENCHMARK(Engine_ReindexShared)->Unit(benchmark::kMillisecond)->Iterations(2)->Setup(setupClaims);
BENCHMARK(Sqlite_ReindexShared)->Unit(benchmark::kMillisecond)->Iterations(2)->Setup(setupClaims);
// No Setup here: the open and close cases make their own small tables before their loops. The unit
// is microseconds because the goal is under 0.2 ms, or 200 of them.
BENCHMARK(Engine_OpenClose5Tags)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sqlite_OpenClose5Tags)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_OpenClose20Fields5Tags)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sqlite_OpenClose20Fields5Tags)->Unit(benchmark::kMicrosecond);
// The number of iterations is left to the library from here on, which is why the rows counter is
// an average.
BENCHMARK(Engine_QueryWithTag)->Unit(benchmark::kMillisecond)->Setup(setupQuery);
BENCHMARK(Sqlite_QueryWithTag)->Unit(benchmark::kMillisecond)->Setup(setupQuery);
BENCHMARK(Engine_QueryScan)->Unit(benchmark::kMillisecond)->Setup(setupQuery);
BENCHMARK(Sqlite_QueryScan)->Unit(benchmark::kMillisecond)->Setup(setupQuery);
BENCHMARK(Engine_QueryScanShared)->Unit(benchmark::kMillisecond)->Setup(setupQuery);
BENCHMARK(Engine_WalkRecordOrderShared)->Unit(benchmark::kMillisecond)->Setup(setupQuery);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
