// The ICD-10 list over 150,000 codes (72,000 diagnosis, 78,000 procedure):
// a keystroke in "codes starting with" (the key range set, the first screen
// of 40 rows read through the dataset and the grid model), a "descriptions
// containing" search (query, sort, first screen) and the fill of 100,000
// rows appended exclusively with both tags built by sorting. SQLite does the
// same work in the same run: indexes on (type, code) and (type, description
// prefix), LIMIT 40, an instr scan with ORDER BY, and a load with both
// indexes in one transaction. The run ends with the time ratios.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/ratio_main.h"
#include "bench/temp_folder.h"
#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "engine4.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/usersettings/user_settings.h"
#include "reference/codes/frame/code_list_controller.h"
#include "reference/codes/icd/icd_list.h"
#include "platform/testing/test_paths.h"

namespace {

constexpr int kDiagnoses = 72000;
constexpr int kProcedures = 78000;
// Two thirds of the full set, picked evenly by the fill functions, so both code types are in it:
// 48,000 diagnosis and 52,000 procedure rows.
constexpr int kFillRows = 100000;
// The SQLite statements carry the same number as a literal LIMIT 40; change them together.
constexpr int kScreen = 40;

benchsupport::TempFolder& folder() {
  static benchsupport::TempFolder f("icd-bench");
  return f;
}
std::string dataDir() { return folder().path + "data/"; }
std::string fillDir() { return folder().path + "fill/"; }
std::string sqlitePath() { return folder().path + "icd.sqlite"; }

// The searches take the first 20 entries, ACUTE to VEIN, while descriptions draw on all 28.
// Reordering the list changes what is searched for.
const char* const kWords[] = {"ACUTE",  "CHRONIC", "FRACTURE", "LEFT",    "RIGHT",    "UPPER",  "LOWER",
                              "DISEASE", "INJURY", "OPEN",     "CLOSED",  "INITIAL",  "SUBSEQ", "SEQUELA",
                              "BONE",   "HEART",   "KIDNEY",   "LUNG",    "ARTERY",   "VEIN",   "APPROACH",
                              "DRAINAGE", "EXCISION", "REPAIR", "PERC",   "ENDO",     "DEVICE", "UNSPEC"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

// Row i of the set: diagnosis codes first ("A000001" ...), then procedure
// codes in base 36; descriptions of four words.
struct Row {
  char type;
  std::string code, desc;
};
// Depends on i alone, so the engine and SQLite tables get identical rows and prefixes() can name
// codes that exist.
Row rowAt(int i) {
  Row r;
  // Unsigned arithmetic wraps by definition here, so the sequence is the same on each run.
  unsigned x = static_cast<unsigned>(i) * 2654435761u;
  if (i < kDiagnoses) {
    r.type = '1';
    char text[16];
    // The letter changes with each row and the number every 26 rows: i = 0 gives A000000, i = 27
    // gives B000001. Neighbouring rows are therefore far apart in code order.
    std::snprintf(text, sizeof text, "%c%06d", 'A' + i % 26, i / 26);
    r.code = text;
  } else {
    r.type = '2';
    static const char digits[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    // The largest value, 77,999 * 7919 + 11 = 617,674,092, fits 32 bits, so no two procedure rows
    // share a code. It is also below 34^6, so the first of the seven digits stays 0.
    unsigned n = static_cast<unsigned>(i - kDiagnoses) * 7919u + 11u;
    r.code.assign(7, '0');
    // Fills from the right, lowest digit first. The second procedure row has n = 7930 = 6 * 34 *
    // 34 + 29 * 34 + 8, which gives 00006V8.
    for (int p = 6; p >= 0; --p, n /= 34) r.code[static_cast<std::size_t>(p)] = digits[n % 34];
  }
  for (int w = 0; w < 4; ++w, x = x * 1103515245u + 12345u) {
    if (w) r.desc += ' ';
    // The low bits of such a generator repeat after short periods, hence the shift by 8. For i =
    // 0, x is 0 and then 12345, so the text begins ACUTE APPROACH (48 % 28 = 20).
    r.desc += kWords[(x >> 8) % kWordCount];
  }
  return r;
}

// The 200 prefixes of 1-4 characters: half diagnosis, half procedure.
std::vector<std::pair<char, std::string>> prefixes() {
  std::vector<std::pair<char, std::string>> out;
  for (int k = 0; k < 200; ++k) {
    const int i = k < 100 ? (k * 7207) % kDiagnoses : kDiagnoses + (k * 7703) % kProcedures;
    const Row r = rowAt(i);
    // Lengths run 1, 2, 3, 4 and round again: k = 0 gives A, k = 1 takes row 7207, F000277, and
    // gives F0. A four-character procedure prefix spans 34^3 = 39,304 numbers in steps of 7919, so
    // about five codes match and the screen is not filled.
    out.emplace_back(r.type, r.code.substr(0, static_cast<std::size_t>(1 + k % 4)));
  }
  return out;
}

// Appends the rows through the engine, the table opened exclusively with
// its index closed, then builds both tags by sorting.
void fillIcd10(const std::string& dbf, int rows) {
  CODE4 c4 = code4initP();
  code4accessMode(c4, 1);
  code4autoOpen(c4, 0);
  DATA4 d = d4open(c4, dbf.c_str());
  const FIELD4 type = d4field(d, "ICD_TYPE"), code = d4field(d, "ICD_CODE"), desc = d4field(d, "ICD_DESC");
  for (int i = 0; i < rows; ++i) {
    // Spreads the rows over the whole set: for 100,000 rows i maps to i * 3 / 2, that is 0, 1, 3,
    // 4, 6; for 150,000 it is i itself. The product passes 32 bits, hence long long.
    const Row r = rowAt(static_cast<int>(static_cast<long long>(i) * (kDiagnoses + kProcedures) / rows));
    d4appendStart(d, 0);
    d4blank(d);
    // f4assign takes a terminated string, so the single type character gets its own terminator.
    const char t[2] = {r.type, 0};
    f4assign(type, t);
    f4assign(code, r.code.c_str());
    f4assign(desc, r.desc.c_str());
    d4append(d);
  }
  const std::string mdx = dbf.substr(0, dbf.size() - 4) + ".MDX";
  i4open(d, mdx.c_str());
  d4reindex(d);
  d4close(d);
  code4initUndo(c4);
}

// Takes the database as a parameter because the Tables constructor calls it: going through
// tables() there would re-enter a static still being built. It leaves the database pointing at
// dir, which callers must undo if they need the former folder.
void createIcd10(dbaccess::TCBDataBase& db, const std::string& dir) {
  std::filesystem::create_directories(dir);
  db.SetDataPath(dir);
  dbaccess::TCBDataDictionary dict("cbdIcdBench");
  dict.SetDataBaseName(core::kMainDataBaseName);
  dict.LoadDictionary();
  dict.SelectDescription("ICD-10 Codes");
  dict.UpdateStructures();
}

struct Tables {
  dbaccess::TCBEngine engine{"cbeIcdBench"};
  dbaccess::TCBDataBase db{core::kMainDataBaseName};
  Tables() {
    setenv("XDG_CONFIG_HOME", (folder().path + "config").c_str(), 1);
    platform::UserSettings().writeString("General", "DataDirectory", dataDir());
    db.SetCBEngine(&engine);
    // Set before createIcd10, which loads the dictionary and builds the table from it.
    db.StruFile = kestr::testing::kInstallStru;
    createIcd10(db, dataDir());
    fillIcd10(dataDir() + "ICD10.DBF", kDiagnoses + kProcedures);
  }
};
Tables& tables() {
  static Tables t;
  return t;
}

class NoDialog : public reference::codes::frame::CodeEditDialog {
 public:
  bool Execute(reference::codes::frame::EditRequest&) override { return false; }
};

// The list as a select call opens it, on the ICD-10 table.
struct List {
  NoDialog dialog;
  reference::codes::frame::CodeMember member = reference::codes::MakeICDMember();
  std::unique_ptr<reference::codes::ICDList> list;
  std::unique_ptr<reference::codes::frame::CodeListController> controller;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> model;
  explicit List(char type) {
    reference::codes::ICDSettings settings;
    list = std::make_unique<reference::codes::ICDList>(member, settings);
    controller = std::make_unique<reference::codes::frame::CodeListController>(member, core::core(), dialog);
    list->Attach(*controller);
    reference::codes::TICDSelectionOptions options;
    options.CodeType = type == '1' ? 0 : 1;
    list->PrepareSelect(options);
    list->OpenList(false);
    // Follows OpenList, so that the model is made on the dataset of an open list.
    Model();
  }
  // As the list window makes it: the first fetch reads the screen, the
  // range is counted once the view scrolls past it.
  void Model() {
    model = std::make_unique<dbaccess::gridmodel::TCBGridModel>(&controller->DataSet());
    model->DeferCount = true;
    model->ScreenRows = kScreen;
    model->SetColumns({"ICD_CODE", "ICD_DESC"});
  }
  // The first screen through the grid model; the rows shown.
  int Screen() {
    // Fetches only when the model holds no rows. After a change of range or query the caller must
    // call Reset or Model first, or the old rows would be counted again.
    if (model->rowCount() == 0 && model->canFetchMore({})) model->fetchMore({});
    const int rows = std::min(kScreen, model->rowCount());
    std::size_t chars = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 2; ++c) chars += static_cast<std::size_t>(model->data(model->index(r, c)).toString().size());
    benchmark::DoNotOptimize(chars);
    return rows;
  }
};

void Engine_Keystroke(benchmark::State& state) {
  tables();
  List diagnosis('1'), procedure('2');
  // Both lists are opened and switched over ahead of the loop, so a change of code type between
  // keys costs no list opening in the measured time.
  for (List* l : {&diagnosis, &procedure}) l->controller->ChangeFilter(reference::codes::frame::FilterOption::StartingCodes);
  const auto keys = prefixes();
  std::size_t k = 0;
  long rows = 0;
  for (auto _ : state) {
    const auto& [type, prefix] = keys[k++ % keys.size()];
    List& l = type == '1' ? diagnosis : procedure;
    l.controller->CodeTextChanged(prefix);
    // Drops the rows of the previous prefix, which makes Screen fetch from the new range.
    l.model->Reset();
    rows += l.Screen();
  }
  if (rows == 0) state.SkipWithError("no rows shown");
  state.counters["rows/screen"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

void Engine_Containing(benchmark::State& state) {
  tables();
  // Diagnosis codes only, matching icd_type = '1' in the SQLite query.
  List l('1');
  l.controller->ChangeFilter(reference::codes::frame::FilterOption::ContainingDesc);
  int w = 0;
  long rows = 0;
  for (auto _ : state) {
    l.controller->ApplySearch(kWords[w++ % 20]);
    l.Model();  // the grid shows the query dataset
    rows += l.Screen();
  }
  if (rows == 0) state.SkipWithError("no rows shown");
}

void Engine_Fill(benchmark::State& state) {
  tables();
  for (auto _ : state) {
    state.PauseTiming();
    // Without this the rows of the last pass would still be in the folder. Clearing it and
    // creating the empty table are not timed.
    std::filesystem::remove_all(fillDir());
    createIcd10(tables().db, fillDir());
    state.ResumeTiming();
    fillIcd10(fillDir() + "ICD10.DBF", kFillRows);
  }
  // createIcd10 left the shared database on the fill folder; benchmarks that run later need it
  // back on the full table.
  tables().db.SetDataPath(dataDir());
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(kFillRows) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// ---- SQLite ----

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
  }
}

sqlite3* openSqlite(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;");
  return db;
}

// Creates both indexes ahead of the rows, so each insert maintains them, and uses the same row
// mapping as fillIcd10. The database must not hold an icd10 table yet.
void loadSqlite(sqlite3* db, int rows) {
  exec(db,
       "CREATE TABLE icd10(icd_type TEXT, icd_code TEXT, icd_desc TEXT, icd_eff_dt TEXT, icd_trm_dt TEXT,"
       " icd_ex_poa TEXT);"
       "CREATE INDEX icd10_code ON icd10(icd_type, icd_code);"
       "CREATE INDEX icd10_desc5 ON icd10(icd_type, substr(icd_desc, 1, 5));");
  exec(db, "BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO icd10(icd_type, icd_code, icd_desc) VALUES(?1, ?2, ?3)", -1, &st, nullptr);
  for (int i = 0; i < rows; ++i) {
    const Row r = rowAt(static_cast<int>(static_cast<long long>(i) * (kDiagnoses + kProcedures) / rows));
    const std::string type(1, r.type);
    sqlite3_bind_text(st, 1, type.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, r.code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, r.desc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
}

sqlite3* sqliteTables() {
  static sqlite3* db = [] {
    sqlite3* d = openSqlite(sqlitePath());
    loadSqlite(d, kDiagnoses + kProcedures);
    return d;
  }();
  return db;
}

// Makes a string of each column, as the grid model's data is turned into text on the other side.
// The reset at the end is required: SQLite rejects new bindings on a statement that is still being
// stepped.
int stepScreen(sqlite3_stmt* st) {
  int rows = 0;
  std::size_t chars = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < 2; ++c) {
      const unsigned char* text = sqlite3_column_text(st, c);
      chars += std::string(text ? reinterpret_cast<const char*>(text) : "").size();
    }
  }
  benchmark::DoNotOptimize(chars);
  sqlite3_reset(st);
  return rows;
}

void Sqlite_Keystroke(benchmark::State& state) {
  sqlite3* db = sqliteTables();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT icd_code, icd_desc FROM icd10 WHERE icd_type = ?1 AND icd_code >= ?2 AND icd_code < ?3"
                     " ORDER BY icd_type, icd_code LIMIT 40",
                     -1, &st, nullptr);
  const auto keys = prefixes();
  std::size_t k = 0;
  long rows = 0;
  for (auto _ : state) {
    const auto& [type, prefix] = keys[k++ % keys.size()];
    // The byte 0x7f sorts above every digit and letter used in the codes, so F0 up to F0 plus that
    // byte covers exactly the codes starting with F0.
    const std::string t(1, type), high = prefix + "\x7f";
    sqlite3_bind_text(st, 1, t.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, prefix.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, high.c_str(), -1, SQLITE_TRANSIENT);
    rows += stepScreen(st);
  }
  sqlite3_finalize(st);
  if (rows == 0) state.SkipWithError("no rows shown");
  state.counters["rows/screen"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

void Sqlite_Containing(benchmark::State& state) {
  sqlite3* db = sqliteTables();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT icd_code, icd_desc FROM icd10 WHERE icd_type = '1' AND instr(icd_desc, ?1) > 0"
                     " ORDER BY icd_code LIMIT 40",
                     -1, &st, nullptr);
  int w = 0;
  long rows = 0;
  for (auto _ : state) {
    // The words are literals that outlive the statement, so SQLite need not copy them.
    sqlite3_bind_text(st, 1, kWords[w++ % 20], -1, SQLITE_STATIC);
    rows += stepScreen(st);
  }
  sqlite3_finalize(st);
  if (rows == 0) state.SkipWithError("no rows shown");
}

void Sqlite_Fill(benchmark::State& state) {
  const std::string path = folder().path + "fill.sqlite";
  for (auto _ : state) {
    state.PauseTiming();
    // Removing a file that is not there is no error, so the first pass works as well. Each pass
    // needs a new file because loadSqlite creates its table.
    std::filesystem::remove(path);
    sqlite3* db = openSqlite(path);
    state.ResumeTiming();
    loadSqlite(db, kFillRows);
    // Closing is inside the timing, as fillIcd10 closes its table within the timed part too.
    sqlite3_close(db);
  }
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(kFillRows) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// Each engine benchmark is registered just ahead of the SQLite one with the same ending and in the
// same unit, so the two times can be read side by side.
BENCHMARK(Engine_Keystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sqlite_Keystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_Containing)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_Containing)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_Fill)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_Fill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
