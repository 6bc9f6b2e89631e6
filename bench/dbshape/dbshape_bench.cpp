// The common-field copy of the structure update: 200,000 institutional
// claims (BCCLAIM as the structure file has it, a remark memo on every 20th
// claim) copied into a wider structure (three more fields) and its four tags
// rebuilt, against SQLite running INSERT ... SELECT of the common columns
// into the wider table and building the same four (partial) indexes, journal
// and sync off, in one transaction. The run ends with the time ratio.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/engine/ratio_main.h"
#include "engine4.h"
#include "libs/dbshape/engine_context.h"
#include "libs/dbshape/update_run.h"
#include "core/create_tables.h"
#include "platform/testing/test_paths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 200000;
// Written in the syntax of the structure file, because wider() splices them in as lines and
// fieldsOf() parses them back.
const std::vector<std::string> kAddedFields{"DEFINEFIELD('C_NEWCODE','C',12,0)", "DEFINEFIELD('C_NEWAMT','N',11,2)",
                                            "DEFINEFIELD('C_NEWDATE','D',8,0)"};

struct Field {
  std::string name;
  char type;
  int len, dec;
};

// Cuts the BCCLAIM section out of the structure file, without blank lines and lines starting with
// '*'. A file that can't be read gives an empty block.
std::string claimBlock() {
  std::ifstream in(kestr::testing::kInstallStru);
  std::string line, block;
  bool keep = false;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a CRLF file, which would make the exact comparison
    // below fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Each DEFINEFILE line decides anew, so the block ends where the next file's definition
    // begins.
    if (line.rfind("DEFINEFILE(", 0) == 0) keep = line == "DEFINEFILE('BCCLAIM')";
    if (keep && !line.empty() && line[0] != '*') block += line + "\n";
  }
  return block;
}

std::vector<Field> fieldsOf(const std::string& block) {
  std::vector<Field> fields;
  std::istringstream in(block);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("DEFINEFIELD('", 0) != 0) continue;
    Field f;
    // The prefix DEFINEFIELD(' is 13 characters long, so the name starts at 13 and q is its
    // closing quote. In DEFINEFIELD('C_NEWCODE','C',12,0) q is 22, the type letter stands at q + 3
    // and "12,0" starts at q + 6.
    const std::size_t q = line.find('\'', 13);
    f.name = line.substr(13, q - 13);
    f.type = line[q + 3];
    std::sscanf(line.c_str() + q + 6, "%d,%d", &f.len, &f.dec);
    fields.push_back(f);
  }
  return fields;
}

// Inserts the added fields right after the last DEFINEFIELD line, so whatever follows the fields
// in the block still follows them.
std::string wider(const std::string& block) {
  const std::size_t last = block.rfind("DEFINEFIELD(");
  const std::size_t end = block.find('\n', last) + 1;
  std::string added;
  for (const std::string& f : kAddedFields) added += f + "\n";
  return block.substr(0, end) + added + block.substr(end);
}

// The value of field j of row n, as text (memo: empty but on every 20th row).
std::string value(const Field& f, int n, int j) {
  switch (f.type) {
    case 'N':
      if (f.name == "CLAIM") return std::to_string(n);
      // For n = 3 and j = 5 this gives 26, or "26.25" in a field with decimals.
      return std::to_string((n * 7 + j) % (f.dec ? 100000 : 10000000)) + (f.dec ? ".25" : "");
    case 'D':
      // The month runs from 01 to 12 with n and is padded to two digits, always on day 15: n = 8
      // gives 20240915, n = 9 gives 20241015.
      return "2024" + std::string((n % 12) + 1 < 10 ? "0" : "") + std::to_string(n % 12 + 1) + "15";
    case 'L':
      return n % 2 ? "T" : "F";
    case 'M':
      return f.name == "C_REMARKS" && n % 20 == 0 ? "Remark of claim " + std::to_string(n) + ": called the payer." : "";
    default:
      // Only multiples of 3 get TR, so 133,334 of the 200,000 rows fall into the index limited to
      // LOCATION 'CL'.
      if (f.name == "LOCATION") return n % 3 ? "CL" : "TR";
      if (f.name == "C_TRACENO") return "T" + std::to_string(n);
      // The first three letters of the name and the row number, cut to the field length: C_PCN in
      // row 12 becomes "C_P12".
      return (f.name.substr(0, 3) + std::to_string(n)).substr(0, static_cast<std::size_t>(f.len));
  }
}

// Holds the filled narrow table in old, an empty wide table in clone that serves as a template,
// and new as the target of each pass. Both fills take their text from value() with the same n and
// j, so engine and SQLite hold the same data.
struct Fixture {
  std::string root, oldDir, cloneDir, newDir, sqlitePath;
  std::vector<Field> oldFields, newFields;

  Fixture() {
    char templ[] = "/tmp/dbshape-bench-XXXXXX";
    root = std::string(mkdtemp(templ)) + "/";
    oldDir = root + "old/";
    cloneDir = root + "clone/";
    newDir = root + "new/";
    sqlitePath = root + "claims.sqlite";
    for (const std::string& d : {oldDir, cloneDir, newDir}) fs::create_directories(d);
    const std::string block = claimBlock();
    // The field lists must be set before the fills, which use oldFields to make values and SQL.
    oldFields = fieldsOf(block);
    newFields = fieldsOf(wider(block));
    create(oldDir, block);
    create(cloneDir, wider(block));
    fillEngine();
    fillSqlite();
  }
  ~Fixture() {
    nftw(
        root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }

  void create(const std::string& folder, const std::string& block) {
    const std::string stru = root + "stru.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the tables are created from it. The next call overwrites the file.
    std::ofstream(stru) << block;
    const core::CreateTablesResult r = core::CreateTablesFromDictionary(folder, stru);
    if (!r.ok) std::fprintf(stderr, "dbshape_bench: %s\n", r.message.c_str());
  }

  void fillEngine() {
    const CODE4 c4 = code4initP();
    code4accessMode(c4, 1);
    const DATA4 d = d4open(c4, (oldDir + "BCCLAIM.DBF").c_str());
    for (int n = 1; n <= kRows; ++n) {
      d4appendBlank(d);
      for (int j = 1; j <= d4numFields(d); ++j) {
        // Engine fields count from 1 and the vector from 0. The match relies on the table having
        // its fields in the order of the structure block.
        const std::string v = value(oldFields[static_cast<std::size_t>(j - 1)], n, j);
        const FIELD4 f = d4fieldJ(d, j);
        // Memo text has its own assign call; an empty memo is skipped and stays as the blank
        // append left it.
        if (f4type(f) == 'M') {
          if (!v.empty()) f4memoAssign(f, v.c_str());
        } else {
          f4assign(f, v.c_str());
        }
      }
      d4writeLow(d, d4recNoLow(d), 0, 1);
    }
    d4close(d);
    code4initUndo(c4);
  }

  // With types the list serves CREATE TABLE; without them it names the common columns for INSERT
  // and SELECT.
  static std::string columns(const std::vector<Field>& fields, bool withTypes) {
    std::string text;
    for (const Field& f : fields) {
      if (!text.empty()) text += ",";
      text += f.name;
      if (withTypes) text += f.type == 'N' ? " NUMERIC" : f.type == 'L' ? " INTEGER" : " TEXT";
    }
    return text;
  }

  void fillSqlite() {
    sqlite3* db = open();
    exec(db, "CREATE TABLE old(" + columns(oldFields, true) + ")");
    std::string marks;
    for (std::size_t i = 0; i < oldFields.size(); ++i) marks += i ? ",?" : "?";
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, ("INSERT INTO old VALUES(" + marks + ")").c_str(), -1, &insert, nullptr);
    exec(db, "BEGIN");
    for (int n = 1; n <= kRows; ++n) {
      for (std::size_t j = 0; j < oldFields.size(); ++j) {
        const std::string v = value(oldFields[j], n, static_cast<int>(j + 1));
        // Everything is bound as text. The NUMERIC columns turn number text into numbers on
        // insert, so CLAIM>0 compares numbers, while T and F stay text in the INTEGER columns.
        sqlite3_bind_text(insert, static_cast<int>(j + 1), v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
      }
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(insert);
    sqlite3_close(db);
  }

  // These settings are not stored in the database file in a way later connections pick up, so each
  // connection sets them again.
  sqlite3* open() const {
    sqlite3* db = nullptr;
    sqlite3_open(sqlitePath.c_str(), &db);
    exec(db, "PRAGMA journal_mode=OFF");
    exec(db, "PRAGMA synchronous=OFF");
    exec(db, "PRAGMA cache_size=-262144");
    return db;
  }

  // An error is printed and the run goes on. The message is allocated by SQLite and has to be
  // released with sqlite3_free.
  static void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::fprintf(stderr, "dbshape_bench: %s: %s\n", sql.c_str(), error ? error : "");
      sqlite3_free(error);
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void Engine_CommonFieldCopy200k(benchmark::State& state) {
  Fixture& f = fixture();
  dbshape::UpdateFolders folders;
  const std::vector<dbshape::StepDescription> none;
  for (auto _ : state) {
    state.PauseTiming();
    // Puts the empty wide table back before every pass, untimed, so that no pass starts with rows
    // copied by the one before.
    for (const char* name : {"BCCLAIM.DBF", "BCCLAIM.DBT", "BCCLAIM.MDX"})
      fs::copy_file(f.cloneDir + name, f.newDir + name, fs::copy_options::overwrite_existing);
    // Context and run are new in each pass and are destroyed at its end with the clock running, so
    // their cleanup counts, as sqlite3_close does in the twin.
    dbshape::EngineContext c4;
    dbshape::UpdateRun run(folders, c4, none);
    state.ResumeTiming();
    if (!run.CopyCommonFields(f.oldDir, f.newDir, "bcclaim")) state.SkipWithError("the copy failed");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void Sqlite_CommonFieldCopy200k(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string common = Fixture::columns(f.oldFields, false);
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = f.open();
    // The table of the previous pass is still in the file, and its four indexes go with it.
    Fixture::exec(db, "DROP TABLE IF EXISTS new");
    Fixture::exec(db, "CREATE TABLE new(" + Fixture::columns(f.newFields, true) + ")");
    state.ResumeTiming();
    Fixture::exec(db, "BEGIN");
    // Columns are matched by name, so the three added ones are left NULL.
    Fixture::exec(db, "INSERT INTO new(" + common + ") SELECT " + common + " FROM old");
    // Indexes are built after the rows are in. Claims are numbered from 1, so CLAIM>0 leaves out
    // no row here; only cl_only is smaller than the table.
    Fixture::exec(db, "CREATE INDEX c_claim ON new(CLAIM) WHERE CLAIM>0");
    Fixture::exec(db, "CREATE INDEX clm_all ON new(CLAIM)");
    Fixture::exec(db, "CREATE INDEX cl_only ON new(CLAIM) WHERE LOCATION='CL' AND CLAIM>0");
    Fixture::exec(db, "CREATE INDEX c_traceno ON new(C_TRACENO) WHERE CLAIM>0");
    Fixture::exec(db, "COMMIT");
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

// The count is fixed at three because the library would otherwise choose it from the timed part
// alone, without regard to the paused preparation.
BENCHMARK(Engine_CommonFieldCopy200k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_CommonFieldCopy200k)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
