// The revenue code picker's list over 1,000 revenue codes and 6,000
// assignment rows, as a claim form builds it on F2: a fresh private work
// table, up to six assignment seeks per code, the taken codes appended with
// full buffering, the work table removed afterwards. SQLite does the same
// selection into a temporary table with its two indexes in the same run.
// The goal is under 50 ms a build; the run ends with the time ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/engine/ratio_main.h"
#include "bench/temp_folder.h"
#include "common/lob_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "platform/usersettings/user_settings.h"
#include "reference/codes/pickers/pick_lists.h"
#include "platform/testing/test_paths.h"

namespace {

constexpr int kCodes = 1000;
// The blank entries are real keys as wide as the others, three characters here and two below. Both
// arrays run from specific to general, and the row numbers given to validOf depend on that order.
const char* const kLobs[] = {"MCA", "   "};
const char* const kTobs[] = {"11", "IP", "  "};

benchsupport::TempFolder& folder() {
  static benchsupport::TempFolder f("pickers-bench");
  return f;
}
// These paths end in "/" because file names are appended to them directly.
std::string dataDir() { return folder().path + "data/"; }
std::string privateDir() { return folder().path + "private/"; }
std::string sqlitePath() { return folder().path + "pickers.sqlite"; }

// Zero padding makes text order equal number order; 400 gives "0400", and kCodes keeps the codes
// within four digits.
std::string codeAt(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "%04d", i);
  return text;
}
// Every other code has assignment rows; one in seven of those is invalid.
bool detailOf(int i) { return i % 2 == 0; }
// row runs from 0 to 5 within a code. Code 2 has its invalid row at 5, as 2 + 5 = 7; code 400 has
// none, as 400 to 405 hold no multiple of 7.
bool validOf(int i, int row) { return (i + row) % 7 != 0; }

// engine comes first because both databases keep its address: members are destroyed in reverse
// order, so it outlives them.
struct Tables {
  dbaccess::TCBEngine engine{"cbePickersBench"};
  dbaccess::TCBDataBase db{core::kMainDataBaseName};
  dbaccess::TCBDataBase privateDb{"cdbPrivate"};

  Tables() {
    std::filesystem::create_directories(dataDir());
    std::filesystem::create_directories(privateDir());
    // Set before the settings are written, so that DataDirectory goes to the scratch folder and
    // not to the user's own configuration.
    setenv("XDG_CONFIG_HOME", (folder().path + "config").c_str(), 1);
    platform::UserSettings().writeString("General", "DataDirectory", dataDir());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // LOB caches are reset.
    std::ofstream(dataDir() + "bclob.ctl", std::ios::binary) << "MCA\r\n";
    common::ResetLobInfoCaches();
    db.SetCBEngine(&engine);
    db.SetDataPath(dataDir());
    db.StruFile = kestr::testing::kInstallStru;
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(privateDir());
    dbaccess::TCBDataDictionary dict("cbdPickersBench");
    dict.SetDataBaseName(core::kMainDataBaseName);
    dict.LoadDictionary();
    for (const char* d : {"Revenue Codes", "Revenue Code Assignments", "Types of Bill"}) dict.SelectDescription(d);
    // Creates the tables from the selected descriptions; the d4open calls below need their files.
    dict.UpdateStructures();

    CODE4 c4 = code4initP();
    code4accessMode(c4, 1);
    DATA4 tob = d4open(c4, (dataDir() + "TOB.DBF").c_str());
    // Each text packs two fields of two characters: "11IP" is bill type 11 with use IP.
    for (const char* row : {"11IP", "13OP"}) {
      d4appendStart(tob, 0);
      d4blank(tob);
      f4assign(d4field(tob, "TOB_LOB"), "MCA");
      f4assign(d4field(tob, "TOB_TOB"), std::string(row, 2).c_str());
      f4assign(d4field(tob, "TOB_USE"), std::string(row + 2, 2).c_str());
      d4append(tob);
    }
    d4close(tob);
    DATA4 rev = d4open(c4, (dataDir() + "REVCODE.DBF").c_str());
    DATA4 revl = d4open(c4, (dataDir() + "REVL.DBF").c_str());
    for (int i = 0; i < kCodes; ++i) {
      d4appendStart(rev, 0);
      d4blank(rev);
      f4assign(d4field(rev, "REV_CODE"), codeAt(i).c_str());
      f4assign(d4field(rev, "REV_DESC"), ("REVENUE CODE NUMBER " + codeAt(i)).c_str());
      // The flag alternates, yet all codes get six rows below. In the SQLite query a code whose
      // flag is off is listed without a look at its rows.
      f4assign(d4field(rev, "REV_DETAIL"), detailOf(i) ? "T" : "F");
      f4assignDouble(d4field(rev, "REV_CHGS"), 12.5 * (i % 9));
      d4append(rev);
      // Six rows a code: two LOBs (one all-LOB) by three TOBs.
      int row = 0;
      for (const char* lob : kLobs)
        for (const char* t : kTobs) {
          d4appendStart(revl, 0);
          d4blank(revl);
          f4assign(d4field(revl, "REVL_LOB"), lob);
          f4assign(d4field(revl, "REVL_REVCD"), codeAt(i).c_str());
          f4assign(d4field(revl, "REVL_TOB"), t);
          f4assign(d4field(revl, "REVL_VALID"), validOf(i, row++) ? "T" : "F");
          d4append(revl);
        }
    }
    // The tables are open exclusively, so they are closed here, before the picker has to open
    // them.
    d4close(revl);
    d4close(rev);
    code4initUndo(c4);
  }
};

Tables& tables() {
  static Tables t;
  return t;
}

// The work table is declared inside the loop, so both its creation and its removal are timed.
// listed is overwritten and not summed: the counter shows the size of the last list, to be
// compared with the twin's.
void Engine_RevenueCodePicker(benchmark::State& state) {
  tables();
  long listed = 0;
  for (auto _ : state) {
    reference::codes::pickers::DynaWorkTable work;
    reference::codes::pickers::BuildRevenueCodeList(work, {"MCA", "111", "0400", false});
    listed = work.Set().RecordCount();
  }
  state.counters["codes"] = static_cast<double>(listed);
}

// A failure is printed and the run goes on, so a wrong count in the codes counter may have its
// cause on stderr.
void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
  }
}

sqlite3* sqliteDb() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(sqlitePath().c_str(), &d);
    exec(d, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    // The unique index allows one row for each LOB, code and bill type, which the two nested loops
    // below respect.
    exec(d,
         "CREATE TABLE revcode(rev_code TEXT, rev_desc TEXT, rev_detail INTEGER, rev_chgs REAL);"
         "CREATE INDEX revcode_code ON revcode(rev_code);"
         "CREATE TABLE revl(revl_lob TEXT, revl_revcd TEXT, revl_tob TEXT, revl_valid INTEGER);"
         "CREATE UNIQUE INDEX revl_key ON revl(revl_lob, revl_revcd, revl_tob);");
    exec(d, "BEGIN");
    sqlite3_stmt* rev = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO revcode VALUES(?1, ?2, ?3, ?4)", -1, &rev, nullptr);
    sqlite3_stmt* revl = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO revl VALUES(?1, ?2, ?3, ?4)", -1, &revl, nullptr);
    for (int i = 0; i < kCodes; ++i) {
      const std::string code = codeAt(i), desc = "REVENUE CODE NUMBER " + code;
      // code and desc end with this pass of the loop, so they are copied; lob and t point at
      // constants and are bound in place.
      sqlite3_bind_text(rev, 1, code.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(rev, 2, desc.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(rev, 3, detailOf(i) ? 1 : 0);
      sqlite3_bind_double(rev, 4, 12.5 * (i % 9));
      sqlite3_step(rev);
      sqlite3_reset(rev);
      int row = 0;
      for (const char* lob : kLobs)
        for (const char* t : kTobs) {
          sqlite3_bind_text(revl, 1, lob, -1, SQLITE_STATIC);
          sqlite3_bind_text(revl, 2, code.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(revl, 3, t, -1, SQLITE_STATIC);
          // row advances once for each assignment in the same loop order as in Tables, so both
          // sides mark the same rows invalid.
          sqlite3_bind_int(revl, 4, validOf(i, row++) ? 1 : 0);
          sqlite3_step(revl);
          sqlite3_reset(revl);
        }
    }
    sqlite3_finalize(rev);
    sqlite3_finalize(revl);
    exec(d, "COMMIT");
    return d;
  }();
  return db;
}

// The same chain of six keys, most specific first, and the same two indexes
// on the temporary table.
void Sqlite_RevenueCodePicker(benchmark::State& state) {
  // Fetched before the loop, so loading the tables is not timed.
  sqlite3* db = sqliteDb();
  long listed = 0;
  for (auto _ : state) {
    // The subquery sorts MCA before the blank LOB, then 11, IP and blank, and its first row
    // decides; COALESCE lists a code that has no row. Here the first key always exists, so flagged
    // codes drop out when i % 7 is 0: the 500 odd codes stay, and 72 of the 500 even ones go,
    // which leaves 928. The descriptions share their first 15 characters, so pick_desc holds one
    // repeated key.
    exec(db,
         "CREATE TEMP TABLE pick AS SELECT rev_code, rev_desc, rev_chgs FROM revcode r WHERE r.rev_detail = 0 OR"
         " COALESCE((SELECT revl_valid FROM revl WHERE revl_revcd = r.rev_code AND"
         " ((revl_lob = 'MCA' AND revl_tob IN ('11', 'IP', '  ')) OR (revl_lob = '   ' AND revl_tob IN ('11', 'IP', '  ')))"
         " ORDER BY revl_lob = '   ', CASE revl_tob WHEN '11' THEN 0 WHEN 'IP' THEN 1 ELSE 2 END LIMIT 1), 1)"
         " ORDER BY rev_code;"
         "CREATE INDEX pick_code ON pick(rev_code); CREATE INDEX pick_desc ON pick(substr(rev_desc, 1, 15));");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM pick", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) listed = sqlite3_column_int(st, 0);
    // Finalized before the drop, since SQLite refuses to drop a table that a running statement
    // still reads.
    sqlite3_finalize(st);
    // Takes both indexes with it. Without the drop, the next iteration's CREATE would fail because
    // pick exists.
    exec(db, "DROP TABLE pick");
  }
  state.counters["codes"] = static_cast<double>(listed);
}

// Both use the same unit, as the ratio divides the reported times.
BENCHMARK(Engine_RevenueCodePicker)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_RevenueCodePicker)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
