// The LOB-filtered charges master list over a CHGMAST of 60,000 rows
// (20,000 codes, each with an all-LOB row, a row for one of two LOBs and a
// payer row of that LOB): the time to open the list, that is the check for
// LOB rows, the work table created in the private folder and filled in one
// key-order pass, and the start row found (the table removed again outside
// the timing). SQLite runs the same pass in the same run: the rows read in
// key order from an indexed table, the same copy rules, and the result
// inserted into a table with both indexes in one transaction. The run ends
// with the time ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/engine/ratio_main.h"
#include "bench/temp_folder.h"
#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/datasets/ww_sets.h"
#include "engine4.h"
#include "platform/testing/test_paths.h"
#include "platform/usersettings/user_settings.h"
#include "reference/codes/chargemaster/charges_master_list.h"

namespace {

constexpr int kCodes = 20000;
// Has to be one of the two LOBs rowAt hands out: the expected row count and the seek for the start
// row both rest on half the codes having rows of this LOB.
constexpr const char* kLob = "MCB";

// Built on the first call. The Tables constructor calls it, so this static is complete before the
// Tables object is and is destroyed after it, when the databases are gone.
benchsupport::TempFolder& folder() {
  static benchsupport::TempFolder f("chgmast-bench");
  return f;
}
std::string dataDir() { return folder().path + "data/"; }
std::string privateDir() { return folder().path + "private/"; }

struct Row {
  std::string code, lob, payer, desc;
  double charge;
};
// The three rows of code i in key order; odd codes belong to BSA, even to MCB.
Row rowAt(int i, int k) {
  // Five padded digits make text order equal number order, so going up in i is going up in the
  // key. Eight bytes hold up to seven digits and the terminator.
  char code[8];
  std::snprintf(code, sizeof code, "%05d", i);
  const char* lob = i % 2 ? "BSA" : "MCB";
  // For i = 10000 the three rows are ("10000", "", "", 10.0), ("10000", "MCB", "", 11.0) and
  // ("10000", "MCB", "MCBPAY9", 12.0), as 10000 % 97 is 9. An empty LOB sorts before a filled one
  // and an empty payer before a filled one, so k is also the key order within a code.
  Row r{code, k == 0 ? "" : lob, k == 2 ? std::string(lob) + "PAY" + std::to_string(i % 97) : "",
        "PROCEDURE " + std::string(code) + (k == 0 ? " ALL" : k == 1 ? " LOB" : " PAYER"), 10.0 + i % 500 + k};
  return r;
}

void fillChargesMaster(const std::string& dbf) {
  CODE4 c4 = code4initP();
  code4accessMode(c4, 1);
  // With automatic opening off, d4open leaves the index file closed, so the appends below maintain
  // no tags. The index is opened and rebuilt once all rows are in.
  code4autoOpen(c4, 0);
  DATA4 d = d4open(c4, dbf.c_str());
  FIELD4 code = d4field(d, "CM_CODE"), lob = d4field(d, "CM_LOB"), payer = d4field(d, "CM_PAYID"),
         desc = d4field(d, "CM_DESC"), charge = d4field(d, "CM_CHARGE");
  // Stored in another order than the key's, as rows added over the years are.
  for (int k = 2; k >= 0; --k)
    for (int i = 0; i < kCodes; ++i) {
      const Row r = rowAt(i, k);
      d4appendStart(d, 0);
      // Clears the whole record buffer, so that fields not assigned below are stored blank and not
      // with what the buffer held before.
      d4blank(d);
      f4assign(code, r.code.c_str());
      f4assign(lob, r.lob.c_str());
      f4assign(payer, r.payer.c_str());
      f4assign(desc, r.desc.c_str());
      f4assignDouble(charge, r.charge);
      d4append(d);
    }
  // Swaps the last four characters, so the path has to end in a three-letter extension:
  // CHGMAST.DBF gives CHGMAST.MDX.
  const std::string mdx = dbf.substr(0, dbf.size() - 4) + ".MDX";
  i4open(d, mdx.c_str());
  d4reindex(d);
  d4close(d);
  code4initUndo(c4);
}

// Sets up the engine side once: settings, folders, both databases, the table structure and its
// rows. The engine is declared ahead of the databases that are given its address, so it is
// destroyed after them.
struct Tables {
  dbaccess::TCBEngine engine{"cbeChgMastBench"};
  dbaccess::TCBDataBase db{core::kMainDataBaseName};
  dbaccess::TCBDataBase privateDb{"cdbPrivate"};
  Tables() {
    // Set before the settings are written, so that a settings store following XDG_CONFIG_HOME
    // keeps its files in the temporary folder and not in the user's own configuration.
    setenv("XDG_CONFIG_HOME", (folder().path + "config").c_str(), 1);
    platform::UserSettings().writeString("General", "DataDirectory", dataDir());
    std::filesystem::create_directories(dataDir());
    std::filesystem::create_directories(privateDir());
    db.SetCBEngine(&engine);
    db.StruFile = kestr::testing::kInstallStru;
    db.SetDataPath(dataDir());
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(privateDir());
    dbaccess::TCBDataDictionary dict("cbdChgMastBench");
    dict.SetDataBaseName(core::kMainDataBaseName);
    dict.LoadDictionary();
    dict.SelectDescription("Charges Master");
    dict.UpdateStructures();
    // Comes after UpdateStructures, because the fill opens CHGMAST.DBF by path and looks its
    // fields up by name; it creates no table itself.
    fillChargesMaster(dataDir() + "CHGMAST.DBF");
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
class NoEntryDialog : public reference::codes::ChgMastEditDialog {
 public:
  bool Execute(reference::codes::ChgMastEntry&) override { return false; }
};

// The setup down to PrepareSelect runs once, ahead of the loop, so only opening the list is
// measured. The list is attached to the controller first, and the controller's table set is what
// the loop reads afterwards.
void Engine_OpenLobList(benchmark::State& state) {
  tables();
  NoDialog frameDialog;
  NoEntryDialog dialog;
  reference::codes::frame::CodeMember member = reference::codes::MakeChargesMasterMember();
  reference::codes::frame::CodeListController controller(member, core::core(), frameDialog);
  reference::codes::ChargesMasterList list(member, core::core(), dialog);
  list.Attach(controller);
  reference::codes::TChgMastSelectionOptions options;
  options.AllowMaintenance = true;
  // An even number, so the code belongs to MCB and has a row of the filtered LOB to start on. It
  // lies halfway through the 20,000 codes.
  options.StartCode = "10000";
  options.LOB = kLob;
  list.PrepareSelect(options);
  long rows = 0;
  for (auto _ : state) {
    list.OpenList();
    benchmark::DoNotOptimize(controller.TableSet().GetActiveRecNo());
    state.PauseTiming();
    // Read while the list is still open, since CloseList takes the work table away. The pause
    // keeps both the count and the removal out of the time.
    rows = d4recCount(controller.TableSet().GetDataHandle());
    list.CloseList();
    state.ResumeTiming();
  }
  // An even code leaves two rows, its MCB row in place of the all-LOB row and its payer row; an
  // odd code leaves only the all-LOB row. That is 10,000 * 2 + 10,000 * 1 = 30,000. Only the last
  // iteration's count is tested.
  if (rows != kCodes * 3 / 2) state.SkipWithError("unexpected work table size");
  state.counters["rows"] = static_cast<double>(rows);
}

// ---- SQLite ----

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
  }
}

sqlite3* sqliteTables() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open((folder().path + "chgmast.sqlite").c_str(), &d);
    // A negative cache size is in KiB, so this is 256 MiB. With the journal off a transaction
    // cannot be rolled back, which is acceptable for a file that is generated afresh.
    exec(d, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;");
    exec(d,
         "CREATE TABLE chgmast(cm_code TEXT, cm_lob TEXT, cm_payid TEXT, cm_desc TEXT, cm_charge REAL, cm_user TEXT,"
         " cm_add_dt TEXT, cm_chg_dt TEXT);"
         "CREATE INDEX chgmast_key ON chgmast(cm_code, cm_lob, cm_payid);"
         "CREATE INDEX chgmast_desc ON chgmast(cm_desc);"
         "CREATE INDEX chgmast_lob ON chgmast(cm_lob);");
    exec(d, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO chgmast(cm_code, cm_lob, cm_payid, cm_desc, cm_charge) VALUES(?1,?2,?3,?4,?5)",
                       -1, &st, nullptr);
    // Same storing order as fillChargesMaster, so the key-order pass has to jump about in the
    // table here too.
    for (int k = 2; k >= 0; --k)
      for (int i = 0; i < kCodes; ++i) {
        const Row r = rowAt(i, k);
        sqlite3_bind_text(st, 1, r.code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, r.lob.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, r.payer.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, r.desc.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 5, r.charge);
        sqlite3_step(st);
        sqlite3_reset(st);
      }
    sqlite3_finalize(st);
    exec(d, "COMMIT");
    return d;
  }();
  return db;
}

// Copies the column, because SQLite's pointer lasts only until the statement moves on. NULL reads
// as an empty string.
std::string text(sqlite3_stmt* st, int column) {
  const unsigned char* t = sqlite3_column_text(st, column);
  return t ? reinterpret_cast<const char*>(t) : "";
}

void Sqlite_OpenLobList(benchmark::State& state) {
  sqlite3* db = sqliteTables();
  long rows = 0;
  for (auto _ : state) {
    // The check for LOB rows, then the pass into an indexed work table.
    sqlite3_stmt* check = nullptr;
    // The empty string sorts below any other text, so the highest cm_lob is non-empty exactly when
    // some row has a LOB. One row answers the question.
    sqlite3_prepare_v2(db, "SELECT cm_lob FROM chgmast ORDER BY cm_lob DESC LIMIT 1", -1, &check, nullptr);
    const bool lobRows = sqlite3_step(check) == SQLITE_ROW && !text(check, 0).empty();
    sqlite3_finalize(check);
    if (!lobRows) state.SkipWithError("no LOB rows");
    exec(db, "BEGIN");
    exec(db,
         "CREATE TABLE work(cm_code TEXT, cm_lob TEXT, cm_payid TEXT, cm_desc TEXT, cm_charge REAL, cm_user TEXT,"
         " cm_add_dt TEXT, cm_chg_dt TEXT, cm_recno INTEGER);"
         "CREATE INDEX work_desc ON work(cm_desc);"
         "CREATE INDEX work_key ON work(cm_code, cm_lob, cm_payid);");
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rowid, cm_code, cm_lob, cm_payid, cm_desc, cm_charge, cm_user, cm_add_dt, cm_chg_dt"
                       " FROM chgmast ORDER BY cm_code, cm_lob, cm_payid",
                       -1, &read, nullptr);
    sqlite3_stmt* insert = nullptr;
    // The source rowid is ?1 and goes into the last column, cm_recno. The update numbers its
    // values the same way, which lets one bind function serve both statements.
    sqlite3_prepare_v2(db, "INSERT INTO work VALUES(?2,?3,?4,?5,?6,?7,?8,?9,?1)", -1, &insert, nullptr);
    sqlite3_stmt* replace = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE work SET cm_code=?2, cm_lob=?3, cm_payid=?4, cm_desc=?5, cm_charge=?6, cm_user=?7,"
                       " cm_add_dt=?8, cm_chg_dt=?9, cm_recno=?1 WHERE rowid=?10",
                       -1, &replace, nullptr);
    // Column c of the read goes to parameter c + 1, so cm_code, column 1, becomes ?2. Passing the
    // value on as it is keeps its type, and NULL stays NULL.
    auto bind = [&](sqlite3_stmt* to) {
      sqlite3_bind_int64(to, 1, sqlite3_column_int64(read, 0));
      for (int c = 1; c <= 8; ++c) sqlite3_bind_value(to, c + 1, sqlite3_column_value(read, c));
    };
    std::string previous;
    // Needed because previous starts out empty: without the flag, a first row with an empty code
    // would not count as the start of a new code.
    bool first = true;
    sqlite3_int64 copied = 0;
    rows = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
      const std::string code = text(read, 1), lob = text(read, 2), payer = text(read, 3);
      if (first || code != previous) {
        first = false;
        previous = code;
        // 0 means no row of this code has been copied yet; rowids given out by the inserts start
        // at 1.
        copied = 0;
        if (lob.empty() || lob == kLob) {
          bind(insert);
          sqlite3_step(insert);
          sqlite3_reset(insert);
          copied = sqlite3_last_insert_rowid(db);
          ++rows;
        }
        continue;
      }
      if (lob != kLob) continue;
      // The LOB's own row without a payer takes the place of the all-LOB row. For code 00002 the
      // all-LOB row is inserted, the MCB row overwrites it and the MCB payer row is added. When
      // nothing was copied for the code, the row is inserted instead.
      if (payer.empty() && copied != 0) {
        bind(replace);
        // Bound after the shared nine, as only the update has a tenth parameter: the work row to
        // overwrite.
        sqlite3_bind_int64(replace, 10, copied);
        sqlite3_step(replace);
        sqlite3_reset(replace);
      } else {
        bind(insert);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        copied = sqlite3_last_insert_rowid(db);
        ++rows;
      }
    }
    sqlite3_finalize(read);
    sqlite3_finalize(insert);
    sqlite3_finalize(replace);
    exec(db, "COMMIT");
    // The start row: the LOB's row of the start code.
    sqlite3_stmt* seek = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM work WHERE cm_code='10000' AND cm_lob=?1 AND cm_payid=''", -1, &seek,
                       nullptr);
    sqlite3_bind_text(seek, 1, kLob, -1, SQLITE_STATIC);
    benchmark::DoNotOptimize(sqlite3_step(seek));
    // Finalized ahead of the DROP, since SQLite refuses to drop a table while a select on the
    // connection is still unfinished.
    sqlite3_finalize(seek);
    state.PauseTiming();
    // Untimed, as CloseList is on the engine side, and needed so that the next iteration can
    // create the table again.
    exec(db, "DROP TABLE work");
    state.ResumeTiming();
  }
  if (rows != kCodes * 3 / 2) state.SkipWithError("unexpected work table size");
  state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK(Engine_OpenLobList)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_OpenLobList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
