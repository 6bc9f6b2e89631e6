// Batch purge and batch archive of 10,000 institutional claims (a header, 10
// lines, 3 codes, 2 payers and 2 provider names each), driven as the claim
// list drives them: a flush after every 25 claims, a close and reopen after
// every 2500. SQLite does the same work in the same run on the same columns
// (journal off, synchronous off, 256 MB cache, prepared statements, one
// transaction per 2500 claims, an index on the claim number of every table;
// the archive is an attached database). The run ends with the time ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/engine/ratio_main.h"
#include "core/archive/claim_archive.h"
#include "core/recordsets/claim_record_sets.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "platform/testing/test_paths.h"

namespace {

namespace fs = std::filesystem;
using core::recordsets::RecordSetContext;
using core::recordsets::TClaimBatchInfo;

constexpr int kClaims = 10000;
constexpr int kFlushEvery = 25;
// A multiple of kFlushEvery, so a flush comes right before each close. Over 10,000 claims this
// gives 400 flushes and four open and close rounds.
constexpr int kReopenEvery = 2500;

// Rows to create per claim in one child table. The list below adds up to 17 child rows, so with
// its header a claim has 18 rows and the whole set 180,000.
struct ChildRows {
  const char* table;
  const char* keyField;
  int rows;
};
// The tables that get rows; the other children of the claim stay empty.
const ChildRows kChildRows[] = {{"BCLINES", "CLAIM", 10}, {"BCCCODES", "CD_CLAIM", 3},
                                {"BCCPAYER", "CP_CLAIM", 2}, {"BCRECNM", "NM_CLAIM", 2}};

struct Folder {
  std::string path;
  Folder() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char templ[] = "/tmp/recordsets-bench-XXXXXX";
    path = std::string(mkdtemp(templ)) + "/";
  }
  ~Folder() {
    // FTW_DEPTH visits a folder's contents before the folder itself, which remove needs as it
    // deletes only empty folders. FTW_PHYS keeps the walk from following symbolic links out of the
    // tree.
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
};

Folder& folder() {
  static Folder f;
  return f;
}
// The template and empty folders are written once and then only copied from. The data and archive
// folders are the working copies that a batch changes, and are replaced before each pass.
std::string templateDir() { return folder().path + "template/"; }
std::string emptyDir() { return folder().path + "empty/"; }
std::string dataDir() { return folder().path + "data/"; }
std::string archiveDir() { return folder().path + "archive/"; }

// Filled by buildTemplates and read by the SQLite builders and runSqlite, so buildTemplates has to
// run first. The order of the entries matters too: runSqlite walks them backwards to handle the
// header last.
std::vector<dbaccess::TFileNode>& claimFiles() {
  static std::vector<dbaccess::TFileNode> files;
  return files;
}

// A value of the field's type for row r of claim n.
std::string fieldText(const dbaccess::TFieldNode& f, long n, int r, std::size_t j) {
  switch (f.FieldType) {
    // Stays between 0 and 996, at most three digits. For n = 200, r = 1, j = 3 it is (1400 + 3 +
    // 3) % 997 = 409.
    case 'N': return std::to_string((n * 7 + r * 3 + static_cast<long>(j)) % 997);
    case 'D': return "20240115";
    case 'L': return "T";
    // Both callers handle memo fields themselves before they get here.
    case 'M': return "";
    default: {
      std::string text = std::to_string(n) + "-" + std::to_string(r) + "-" + f.Name;
      // Cuts the text to the field's length and never pads it: claim 12, row 0 and a field L_HCPCS
      // of length 5 would give "12-0-".
      text.resize(std::min<std::size_t>(text.size(), static_cast<std::size_t>(f.Len)));
      return text;
    }
  }
}

int rowsOf(const std::string& table) {
  if (table == "BCCLAIM") return 1;
  for (const ChildRows& c : kChildRows)
    if (table == c.table) return c.rows;
  // Zero means that the table exists but gets no rows. The SQLite run still issues its copy and
  // delete statements for such a table.
  return 0;
}

// The tables (live copy with 10,000 claims and an empty archive copy), and
// the same in SQLite.
void buildTemplates() {
  fs::create_directories(templateDir());
  fs::create_directories(emptyDir());
  for (const std::string& dir : {emptyDir(), templateDir()}) {
    dbaccess::TCBEngine engine("cbeBench");
    dbaccess::TCBDataBase db("cdbBench");
    db.SetCBEngine(&engine);
    db.SetDataPath(dir);
    db.StruFile = kestr::testing::kInstallStru;
    dbaccess::TCBDataDictionary dict("cbdBench");
    dict.SetDataBaseName("cdbBench");
    dict.LoadDictionary();
    // The loop runs once per folder, so the list is emptied each time to hold every table once.
    claimFiles().clear();
    // The table list drives the outer loop, so claimFiles follows its order and not that of the
    // dictionary.
    for (const core::recordsets::TDatabaseFileIndexInfo& t : core::recordsets::kClaimTablesUB92)
      for (const dbaccess::TFileNode& f : dict.FileList())
        if (f.Name == t.TableName) {
          dict.SelectDescription(f.Description);
          claimFiles().push_back(f);
        }
    dict.UpdateStructures();
    db.SetCBEngine(nullptr);
  }

  CODE4 c4 = code4initP();
  code4accessMode(c4, 1);
  for (const dbaccess::TFileNode& file : claimFiles()) {
    const int rows = rowsOf(file.Name);
    if (rows == 0) continue;
    DATA4 d = d4open(c4, (templateDir() + file.Name + ".DBF").c_str());
    for (long n = 1; n <= kClaims; ++n)
      for (int r = 0; r < rows; ++r) {
        d4appendStart(d, 0);
        d4blank(d);
        for (std::size_t j = 0; j < file.Fields.size(); ++j) {
          const FIELD4 f = d4fieldJ(d, static_cast<int>(j) + 1);
          // The first field of each table is taken to be its claim number. The SQLite tables rely
          // on the same position for their index and their WHERE clauses.
          if (j == 0) {
            f4assignLong(f, n);
          } else if (file.Fields[j].FieldType == 'M') {
            // Only the claim's remarks get memo text; other memo fields stay as d4blank left them.
            if (file.Fields[j].Name == "C_REMARKS") f4memoAssign(f, "Remarks of the claim");
          } else {
            f4assign(f, fieldText(file.Fields[j], n, r, j).c_str());
          }
        }
        d4append(d);
      }
    d4close(d);
  }
  code4initUndo(c4);
}

void copyFolder(const std::string& from, const std::string& to) {
  // Removing the target first drops whatever the previous pass left there, such as emptied tables
  // or additional files. The copy is flat and expects no subfolders.
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from))
    if (entry.path().extension() != ".txt") fs::copy_file(entry.path(), to + entry.path().filename().string());
}

void freshTables() {
  copyFolder(templateDir(), dataDir());
  copyFolder(emptyDir(), archiveDir());
}

using BatchStep = bool (*)(const RecordSetContext&, long, TClaimBatchInfo&, const std::string&);

// The archive folder is ignored; the parameter is there so that both steps fit BatchStep and
// runBatch can drive either.
bool deleteStep(const RecordSetContext& ctx, long n, TClaimBatchInfo& b, const std::string&) {
  return core::recordsets::BatchDeleteClaimsUB92(ctx, n, 0, b);
}
bool archiveStep(const RecordSetContext& ctx, long n, TClaimBatchInfo& b, const std::string& dir) {
  return core::archive::BatchArchiveClaimsUB92(ctx, n, dir, 0, b);
}

// The claim list's cadence over all claims; false at the first failure.
bool runBatch(BatchStep step) {
  CODE4 c4 = code4initP();
  code4lockEnforce(c4, 1);
  const RecordSetContext ctx{c4, dataDir(), "BENCH", nullptr};
  // One batch object serves all calls, so what a step stores in it is there for the following
  // ones. Its Step field tells the call what to do: 0 opens, 1 handles a claim, 2 flushes and 3
  // closes.
  TClaimBatchInfo batch;
  bool ok = true;
  for (long n = 1; n <= kClaims && ok; ++n) {
    // True for n = 1, 2501, 5001 and 7501, before the first claim of each round. If the opening
    // fails, the break leaves without a closing step.
    if ((n - 1) % kReopenEvery == 0) {
      batch.Step = 0;
      ok = step(ctx, 0, batch, archiveDir());
      if (!ok) break;
    }
    batch.Step = 1;
    ok = step(ctx, n, batch, archiveDir());
    if (n % kFlushEvery == 0) {
      batch.Step = 2;
      step(ctx, 0, batch, archiveDir());
    }
    // Closes after each full round. The test for the last claim covers a claim count that is no
    // multiple of the round, and the test of ok closes the tables after a failed claim, before the
    // loop ends.
    if (n % kReopenEvery == 0 || n == kClaims || !ok) {
      batch.Step = 3;
      step(ctx, 0, batch, archiveDir());
    }
  }
  code4initUndo(c4);
  return ok;
}

void Engine_BatchDelete10k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // A purge uses up its claims, so each pass needs fresh tables. The copying is kept out of the
    // measured time.
    freshTables();
    state.ResumeTiming();
    if (!runBatch(deleteStep)) state.SkipWithError("batch delete failed");
  }
  state.SetItemsProcessed(state.iterations() * kClaims);
}

void Engine_BatchArchive10k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    freshTables();
    state.ResumeTiming();
    // Archive numbers and table sizes are the same in each pass, because freshTables also puts
    // back the empty archive.
    if (!runBatch(archiveStep)) state.SkipWithError("batch archive failed");
  }
  state.SetItemsProcessed(state.iterations() * kClaims);
}

// ---- SQLite ----

std::string sqliteTemplate() { return folder().path + "claims.sqlite"; }
std::string sqliteData() { return folder().path + "data.sqlite"; }
std::string sqliteArchive() { return folder().path + "archive.sqlite"; }
std::string sqliteEmptyArchive() { return folder().path + "archive-empty.sqlite"; }

// A failing statement is reported on stderr with its first 80 characters, and the run goes on.
void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", error ? error : "?", sql.substr(0, 80).c_str());
    sqlite3_free(error);
  }
}

sqlite3* sqliteOpen(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // These settings belong to the connection or are not all stored in the file, so they are given
  // at each open. A negative cache size counts KiB: 262,144 KiB are 256 MB.
  exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;");
  return db;
}

void createSqliteTables(sqlite3* db) {
  for (const dbaccess::TFileNode& file : claimFiles()) {
    std::string sql = "CREATE TABLE " + file.Name + "(";
    for (std::size_t j = 0; j < file.Fields.size(); ++j) {
      const dbaccess::TFieldNode& f = file.Fields[j];
      if (j) sql += ",";
      // Numbers with decimals become REAL and those without INTEGER. Dates, logicals and memos are
      // kept as TEXT.
      sql += f.Name + (f.FieldType == 'N' ? (f.Dec ? " REAL" : " INTEGER") : " TEXT");
    }
    // The index is on the first field, the claim number, and is named after the table, as in
    // BCLINES_KEY.
    sql += "); CREATE INDEX " + file.Name + "_KEY ON " + file.Name + "(" + file.Fields[0].Name + ");";
    exec(db, sql);
  }
}

// Needs claimFiles filled. Each file is removed before it is opened, since CREATE TABLE would fail
// on tables that already exist.
void buildSqliteTemplates() {
  ::remove(sqliteEmptyArchive().c_str());
  sqlite3* empty = sqliteOpen(sqliteEmptyArchive());
  createSqliteTables(empty);
  sqlite3_close(empty);

  ::remove(sqliteTemplate().c_str());
  sqlite3* db = sqliteOpen(sqliteTemplate());
  createSqliteTables(db);
  exec(db, "BEGIN");
  for (const dbaccess::TFileNode& file : claimFiles()) {
    const int rows = rowsOf(file.Name);
    if (rows == 0) continue;
    std::string sql = "INSERT INTO " + file.Name + " VALUES(";
    // One placeholder per field: three fields give "?,?,?".
    for (std::size_t j = 0; j < file.Fields.size(); ++j) sql += j ? ",?" : "?";
    sql += ")";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    for (long n = 1; n <= kClaims; ++n)
      for (int r = 0; r < rows; ++r) {
        for (std::size_t j = 0; j < file.Fields.size(); ++j) {
          const dbaccess::TFieldNode& f = file.Fields[j];
          const int col = static_cast<int>(j) + 1;
          if (j == 0) {
            sqlite3_bind_int64(st, col, n);
          } else if (f.FieldType == 'M') {
            if (f.Name == "C_REMARKS") sqlite3_bind_text(st, col, "Remarks of the claim", -1, SQLITE_STATIC);
            else sqlite3_bind_text(st, col, "", 0, SQLITE_STATIC);
          } else if (f.FieldType == 'N') {
            // The number is generated as text, the same as for the engine's table. Bound as a
            // double, a whole value such as 409 is still stored as an integer in an INTEGER
            // column.
            sqlite3_bind_double(st, col, std::stod(fieldText(f, n, r, j)));
          } else {
            // SQLITE_TRANSIENT makes SQLite copy the text, because the temporary string is gone
            // before the statement is stepped.
            sqlite3_bind_text(st, col, fieldText(f, n, r, j).c_str(), -1, SQLITE_TRANSIENT);
          }
        }
        sqlite3_step(st);
        sqlite3_reset(st);
      }
    sqlite3_finalize(st);
  }
  exec(db, "COMMIT");
  sqlite3_close(db);
}

void freshSqlite() {
  fs::copy_file(sqliteTemplate(), sqliteData(), fs::copy_options::overwrite_existing);
  fs::copy_file(sqliteEmptyArchive(), sqliteArchive(), fs::copy_options::overwrite_existing);
}

struct Prepared {
  std::vector<sqlite3_stmt*> statements;
  ~Prepared() {
    for (sqlite3_stmt* st : statements) sqlite3_finalize(st);
  }
  sqlite3_stmt* add(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    statements.push_back(st);
    return st;
  }
};

// A second value of 0 means that there is none to bind, as for the deletes with their single
// parameter. Archive numbers start at 1, so a real one is never mistaken for it.
void stepWith(sqlite3_stmt* st, long a, long b = 0) {
  sqlite3_bind_int64(st, 1, a);
  if (b) sqlite3_bind_int64(st, 2, b);
  sqlite3_step(st);
  sqlite3_reset(st);
}

// The same claims and cadence; archive copies take the next archive number.
void runSqlite(bool archive) {
  sqlite3* db = sqliteOpen(sqliteData());
  // Both files hold tables of the same names, which is why the statements below qualify them with
  // main or arc.
  exec(db, "ATTACH DATABASE '" + sqliteArchive() + "' AS arc");
  Prepared p;
  std::vector<sqlite3_stmt*> copies, deletes;
  // Children first, header last, as the batch does.
  for (std::size_t i = claimFiles().size(); i-- > 0;) {
    const dbaccess::TFileNode& file = claimFiles()[i];
    const std::string key = file.Fields[0].Name;
    std::string rest;
    for (std::size_t j = 1; j < file.Fields.size(); ++j) rest += "," + file.Fields[j].Name;
    // The copy puts the archive number (?2) in place of the key field and takes the other fields
    // unchanged. The insert names no columns, so it depends on both tables being created with the
    // same field order.
    copies.push_back(p.add(db, "INSERT INTO arc." + file.Name + " SELECT ?2" + rest + " FROM main." + file.Name +
                                   " WHERE " + key + "=?1"));
    deletes.push_back(p.add(db, "DELETE FROM main." + file.Name + " WHERE " + key + "=?1"));
  }
  sqlite3_stmt* next = p.add(db, "SELECT COALESCE(MAX(CLAIM),0)+1 FROM arc.BCCLAIM");
  long archiveNumber = 0;
  for (long n = 1; n <= kClaims; ++n) {
    // Each round of 2500 claims is one transaction, and reads its first archive number anew. In an
    // archive run it is 1 at n = 1 and, with 2500 headers copied, 2501 at n = 2501.
    if ((n - 1) % kReopenEvery == 0) {
      exec(db, "BEGIN");
      sqlite3_step(next);
      archiveNumber = sqlite3_column_int64(next, 0);
      // Without the reset, the next round's step would move past the single row instead of running
      // the query again.
      sqlite3_reset(next);
    }
    if (archive) {
      // The copies come before the deletes because they read the rows that the deletes remove. An
      // archive run is thus the purge with the copying added.
      for (sqlite3_stmt* st : copies) stepWith(st, n, archiveNumber);
      ++archiveNumber;
    }
    for (sqlite3_stmt* st : deletes) stepWith(st, n);
    if (n % kReopenEvery == 0 || n == kClaims) exec(db, "COMMIT");
  }
  // The statements have to be finalized before the close, which SQLite refuses while any are left.
  // Prepared's destructor would run only after it, and clearing the list keeps it from finalizing
  // them twice.
  for (sqlite3_stmt* st : p.statements) sqlite3_finalize(st);
  p.statements.clear();
  sqlite3_close(db);
}

void Sqlite_BatchDelete10k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    freshSqlite();
    state.ResumeTiming();
    // Opening, preparing and closing are inside the measured time, just as runBatch includes its
    // engine setup and table opens.
    runSqlite(false);
  }
  state.SetItemsProcessed(state.iterations() * kClaims);
}

void Sqlite_BatchArchive10k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    freshSqlite();
    state.ResumeTiming();
    runSqlite(true);
  }
  state.SetItemsProcessed(state.iterations() * kClaims);
}

// What the batch archive's journal costs on its own: one line appended per
// claim and the file removed at each flush, as the batch does it.
void Engine_ArchiveJournalOnly10k(benchmark::State& state) {
  const std::string path = folder().path + "JOURNAL.JNL";
  for (auto _ : state) {
    int fd = -1;
    for (long n = 1; n <= kClaims; ++n) {
      // The file is opened only when a line is due, so it is created again at n = 1, 26, 51 and so
      // on, 400 times in a pass.
      if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
      const std::string line = std::to_string(n) + " " + std::to_string(n) + "\r\n";
      benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
      if (n % kFlushEvery == 0) {
        ::close(fd);
        fd = -1;
        ::unlink(path.c_str());
      }
    }
    // Closes a file left open when the claim count is no multiple of the flush interval; with
    // 10,000 and 25 none is.
    if (fd >= 0) ::close(fd);
    ::unlink(path.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kClaims);
}

void setUp(const benchmark::State&) {
  // The setup function is called for each benchmark that registers it, and the flag makes the
  // costly building happen once. The engine's templates come first because they fill claimFiles
  // for the SQLite ones.
  static bool built = false;
  if (built) return;
  built = true;
  buildTemplates();
  buildSqliteTemplates();
}

}  // namespace

// A fixed count of three passes keeps the library from choosing its own, which would repeat the
// untimed copying many times over.
BENCHMARK(Engine_BatchDelete10k)->Unit(benchmark::kMillisecond)->Iterations(3)->Setup(setUp);
BENCHMARK(Sqlite_BatchDelete10k)->Unit(benchmark::kMillisecond)->Iterations(3)->Setup(setUp);
BENCHMARK(Engine_BatchArchive10k)->Unit(benchmark::kMillisecond)->Iterations(3)->Setup(setUp);
BENCHMARK(Sqlite_BatchArchive10k)->Unit(benchmark::kMillisecond)->Iterations(3)->Setup(setUp);
// No setup here: the journal benchmark needs only the temporary folder, which is created on first
// use.
BENCHMARK(Engine_ArchiveJournalOnly10k)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
