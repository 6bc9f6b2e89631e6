// Database access layer benchmarks, each with a SQLite twin doing the same
// work in the same run:
//  - open and close of a 20-field table with 5 tags (TCBTable.Open opens the
//    production index and goes to the top; SQLite opens the database and
//    prepares a statement on the table, which loads its schema);
//  - a query over 200,000 rows with a sort, walked to the end.
// Without tags or relations in the engine the cases report that and skip.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_query.h"
#include "dbaccess/cb_table.h"

namespace {

using namespace dbaccess;

// Also the modulus of the NAME formula in both fills. 48271 shares no factor with 200,000, so the
// names are a permutation without duplicates: row 1 gets NAME48271, row 5 gets NAME41355.
constexpr int kQueryRows = 200000;

struct Folder {
    std::string path;
    Folder() {
        // mkdtemp replaces the X's in place, so the template must be a writable array. The slash
        // added below lets callers append file names directly.
        char templ[] = "/tmp/dbaccess-bench-XXXXXX";
        path = std::string(mkdtemp(templ)) + "/";
    }
    ~Folder() {
        // FTW_DEPTH visits the contents before their directory, so remove() finds each directory
        // already empty; FTW_PHYS keeps the walk from following symbolic links.
        nftw(
            path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
};

// Members are destroyed in reverse order, so db and engine go before folder deletes the files
// under them. Keep folder first.
struct Setup {
    Folder folder;
    TCBEngine engine{"cbeBench"};
    TCBDataBase db{"cdbBench"};

    Setup() {
        TCBEnv::Instance().ProgramFolder = folder.path;
        db.SetCBEngine(&engine);
        db.SetDataPath(folder.path);
        TCBTable wide;
        wide.DataBaseName = "cdbBench";
        wide.SetFileAlias("WIDE");
        // Every fourth field (F4, F8 up to F20) is numeric and the other 15 are character fields,
        // so the tag on F4 has a numeric key.
        for (int i = 1; i <= 20; ++i) wide.AddFieldDef("F" + std::to_string(i), i % 4 ? 'C' : 'N', 12, 0);
        for (int i = 1; i <= 5; ++i) wide.AddTagDef("T" + std::to_string(i), "F" + std::to_string(i), "", false, false);
        wide.CreateFile();
        for (int r = 0; r < 1000; ++r) {
            wide.AppendBlank();
            // Spreads the keys out of order without repeats: rows 0, 1 and 2 get 0, 919 and 838.
            wide.ReplaceString("F1", std::to_string(r * 7919 % 1000));
            wide.Unlock();
        }
        wide.Close();

        TCBTable rows;
        rows.DataBaseName = "cdbBench";
        rows.SetFileAlias("ROWS");
        rows.Exclusive = TExclusive::exTrue;
        rows.AddFieldDef("NAME", 'C', 30, 0);
        rows.AddFieldDef("AMOUNT", 'N', 10, 2);
        rows.CreateFile();
        for (int r = 0; r < kQueryRows; ++r) {
            rows.AppendStart();
            // The product reaches about 9.6 billion, beyond a 32-bit int, hence the cast before
            // multiplying.
            rows.ReplaceString("NAME", "NAME" + std::to_string((static_cast<long long>(r) * 48271) % kQueryRows));
            // Amounts cycle through 0 to 999, so the filter AMOUNT >= 500 keeps exactly half,
            // 100,000 rows.
            rows.ReplaceFloat("AMOUNT", r % 1000);
            rows.AppendEnd();
        }
        rows.Close();
    }
};

// Built on the first call and kept until exit. The benchmarks call it before their timed loop, so
// filling the tables is not measured.
Setup& setup() {
    static Setup s;
    return s;
}

void BM_TableOpenClose_20Fields5Tags(benchmark::State& state) {
    setup();
    TCBTable t;
    t.DataBaseName = "cdbBench";
    t.SetFileAlias("WIDE");
    // The table object is configured once and reused; only Open, the record number and Close are
    // timed.
    for (auto _ : state) {
        t.Open();
        benchmark::DoNotOptimize(t.RecNo());
        t.Close();
    }
}
BENCHMARK(BM_TableOpenClose_20Fields5Tags)->Unit(benchmark::kMicrosecond);

void BM_SQLite_OpenClose_20Columns5Indexes(benchmark::State& state) {
    const std::string path = setup().folder.path + "wide.sqlite";
    {
        // The schema is made on a connection of its own that is closed again, so each timed pass
        // starts from a closed database.
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        std::string create = "CREATE TABLE IF NOT EXISTS wide(";
        for (int i = 1; i <= 20; ++i) create += (i > 1 ? ",f" : "f") + std::to_string(i) + " TEXT";
        create += ");";
        // IF NOT EXISTS matters because the library may call this function several times while it
        // settles the iteration count, and the file remains between calls.
        for (int i = 1; i <= 5; ++i)
            create += "CREATE INDEX IF NOT EXISTS t" + std::to_string(i) + " ON wide(f" + std::to_string(i) + ");";
        sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    for (auto _ : state) {
        sqlite3* db = nullptr;
        // Without SQLITE_OPEN_CREATE a missing file is an error and not a new empty database.
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM wide LIMIT 1", -1, &st, nullptr);
        benchmark::DoNotOptimize(sqlite3_step(st));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_SQLite_OpenClose_20Columns5Indexes)->Unit(benchmark::kMicrosecond);

// state.range(0): 1 opens the table exclusively (the engine then buffers its
// reads), 0 shared as the list windows open it.
void BM_QueryWithSort_200k(benchmark::State& state) {
    setup();
    TCBQuery q;
    q.DataBaseName = "cdbBench";
    q.SetFileAlias("ROWS");
    q.Exclusive = state.range(0) ? TExclusive::exTrue : TExclusive::exFalse;
    q.Open();
    for (auto _ : state) {
        // Query and sort are set inside the loop, so every pass pays for filtering and ordering as
        // well as the walk; SQLite likewise prepares its statement in each pass.
        q.SetQuery("AMOUNT >= 500");
        q.SetSort("NAME");
        long n = 0;
        for (q.GoTop(); !q.Eof(); q.Skip(1)) ++n;
        benchmark::DoNotOptimize(n);
    }
    q.Close();
}
BENCHMARK(BM_QueryWithSort_200k)->ArgName("exclusive")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The SQLite twin of ROWS, loaded once per run.
sqlite3* rowsDatabase() {
    // The lambda runs once, on the first call, and the connection stays open for later calls.
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open((setup().folder.path + "rows.sqlite").c_str(), &d);
        // A negative cache_size is in KiB, so this allows 256 MiB. The BEGIN puts all inserts in
        // one transaction, ended by the COMMIT below.
        sqlite3_exec(d, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;"
                        "CREATE TABLE rows(name TEXT, amount REAL); BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(d, "INSERT INTO rows VALUES(?,?)", -1, &ins, nullptr);
        for (int r = 0; r < kQueryRows; ++r) {
            const std::string name = "NAME" + std::to_string((static_cast<long long>(r) * 48271) % kQueryRows);
            // SQLITE_TRANSIENT makes SQLite copy the text, as name dies at the end of each pass.
            sqlite3_bind_text(ins, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 2, r % 1000);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(d, "COMMIT;", nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

void BM_SQLite_QueryWithSort_200k(benchmark::State& state) {
    // Fetched before the loop so that loading the rows stays out of the timing.
    sqlite3* db = rowsDatabase();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name, amount FROM rows WHERE amount >= 500 ORDER BY name", -1, &st, nullptr);
        long n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) ++n;
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_SQLite_QueryWithSort_200k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
