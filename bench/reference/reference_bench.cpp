// RetrievePayer and RetrieveProvider1500 on their key paths over tables of
// 100,000 rows, each call opening its table, seeking, walking and closing, as
// the claim forms call them on every field exit. SQLite does the same in the
// same run: open the database read-only, prepare the indexed query, step
// through its rows reading every column, finalize and close. The run ends
// with the time ratios; the goal is at least 5,000 calls a second each.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/engine/ratio_main.h"
#include "bench/temp_folder.h"
#include "common/lob_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "platform/usersettings/user_settings.h"
#include "reference/parties/lookups/party_lookups.h"
#include "platform/testing/test_paths.h"

namespace {

// Both tables end up with this many rows: the payers as 50,000 IDs times two rows, the providers
// as one row for each ID.
constexpr int kRows = 100000;
constexpr int kPayerIDs = kRows / 2;  // each with an institutional and a professional row

// The static is built on first use and then shared, so the data directory, the settings and the
// SQLite file all land in one folder. The paths are made by plain concatenation, which needs the
// folder's path to end with a separator.
benchsupport::TempFolder& folder() {
  static benchsupport::TempFolder f("reference-bench");
  return f;
}
std::string dataDir() { return folder().path + "data/"; }
std::string sqlitePath() { return folder().path + "reference.sqlite"; }

// Pads with zeros to five digits, so 42 gives 00042. The largest number used, 49,999, still fits
// that width.
std::string payerID(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", i);
  return text;
}
// An S and seven digits, so 42 gives S0000042. The engine table, the SQLite table and the lookups
// all take their IDs from here, and so agree on the keys.
std::string providerID(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "S%07d", i);
  return text;
}

// The keys the calls use, spread over the table.
int keyAt(long call, int range) { return static_cast<int>((call * 7919 + 13) % range); }

// Our tables, filled through the engine with the file opened exclusively.
struct Tables {
  // Declared before the database that is given its address, so it is constructed first and
  // destroyed last.
  dbaccess::TCBEngine engine{"cbeReferenceBench"};
  dbaccess::TCBDataBase db{core::kMainDataBaseName};

  // Order matters here: settings and LOB files first, then the database and its dictionary, then
  // the table structures, and the rows last.
  Tables() {
    std::filesystem::create_directories(dataDir());
    // Moves the configuration directory into the bench folder before the data directory setting is
    // written. Set any later, it could not affect that write.
    setenv("XDG_CONFIG_HOME", (folder().path + "config").c_str(), 1);
    platform::UserSettings().writeString("General", "DataDirectory", dataDir());
    // One LOB code to a line. Binary mode keeps the line ends as written, and the temporary stream
    // closes at the end of the statement, so the content is on file before the caches are reset
    // below.
    std::ofstream(dataDir() + "bclob.ctl", std::ios::binary) << "MCA\r\nCOM\r\n";
    std::ofstream(dataDir() + "bslob.ctl", std::ios::binary) << "MCB\r\nCOM\r\n";
    common::ResetLobInfoCaches();
    db.SetCBEngine(&engine);
    db.SetDataPath(dataDir());
    db.StruFile = kestr::testing::kInstallStru;
    dbaccess::TCBDataDictionary dict("cbdReferenceBench");
    dict.SetDataBaseName(core::kMainDataBaseName);
    dict.LoadDictionary();
    dict.SelectDescription("Payers");
    dict.SelectDescription("Professional Providers");
    // The fill below opens PAYER.DBF and BSPROV.DBF without creating them, so the structures have
    // to be brought up to date first.
    dict.UpdateStructures();

    CODE4 c4 = code4initP();
    // The access mode applies to files opened after it is set, so it has to come before d4open.
    code4accessMode(c4, 1);
    DATA4 payers = d4open(c4, (dataDir() + "PAYER.DBF").c_str());
    for (int i = 0; i < kPayerIDs; ++i) {
      // Each literal packs a three-letter LOB and a one-letter usage: MCAU becomes PAYLOB MCA and
      // PAYUSAGE U, MCBH becomes MCB and H.
      for (const char* row : {"MCAU", "MCBH"}) {
        d4appendStart(payers, 0);
        // Clears what the record buffer still holds from the previous row, so fields not assigned
        // below stay blank.
        d4blank(payers);
        f4assign(d4field(payers, "PAYID"), payerID(i).c_str());
        f4assign(d4field(payers, "PAYLOB"), std::string(row, 3).c_str());
        f4assign(d4field(payers, "PAYUSAGE"), std::string(row + 3, 1).c_str());
        f4assign(d4field(payers, "PAYFULDESC"), ("PAYER NUMBER " + payerID(i)).c_str());
        f4assign(d4field(payers, "PAYCITY"), "AUSTIN");
        f4assign(d4field(payers, "PAYSTATE"), "TX");
        d4append(payers);
      }
    }
    d4close(payers);
    DATA4 providers = d4open(c4, (dataDir() + "BSPROV.DBF").c_str());
    for (int i = 0; i < kRows; ++i) {
      d4appendStart(providers, 0);
      d4blank(providers);
      // Both sequence numbers start at 1 and are equal, so each row is a provider of its own.
      f4assignLong(d4field(providers, "P_RECSEQ"), i + 1);
      f4assignLong(d4field(providers, "P_PROVSEQ"), i + 1);
      f4assign(d4field(providers, "P_TYPE"), "S");
      f4assign(d4field(providers, "P_ID"), providerID(i).c_str());
      f4assign(d4field(providers, "P_ID_LOB"), "MCB");
      f4assign(d4field(providers, "P_LNAME"), ("PROVIDER " + providerID(i)).c_str());
      f4assign(d4field(providers, "P_G_LNAME"), ("PROVIDER " + providerID(i)).c_str());
      f4assign(d4field(providers, "P_NPI"), "1234567893");
      d4append(providers);
    }
    d4close(providers);
    // The fill's own handle goes away here, and the exclusive access with it, before the timed
    // lookups open the same tables.
    code4initUndo(c4);
  }
};

// The first call does the whole fill and later ones return at once. The benchmark library may run
// a function several times while it settles on an iteration count, so the fill must not depend on
// the run. The static also keeps the engine and database alive between benchmarks.
Tables& tables() {
  static Tables t;
  return t;
}

void Engine_RetrievePayer(benchmark::State& state) {
  // Called ahead of the loop, so the fill stays out of the measured time.
  tables();
  long call = 0, found = 0;
  for (auto _ : state) {
    // A new selection for each call, so a Found left by the previous one cannot count as a hit.
    reference::parties::TPayerSelection payer;
    // Call 0 asks for payer 13 and call 1 for payer 7,932. The step 7,919 shares no factor with
    // 50,000, so every ID is asked for once before one repeats.
    if (reference::parties::RetrievePayer(payerID(keyAt(call++, kPayerIDs)), "MCA", true, false, payer) && payer.Found)
      ++found;
  }
  // A single miss turns the run into an error, so the time of failed lookups is not reported as a
  // result.
  if (found != call) state.SkipWithError("a payer was not found");
  // The library divides the count by the measured time: 50,000 calls in 2 seconds show as 25,000.
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(call), benchmark::Counter::kIsRate);
}

void Engine_RetrieveProvider1500(benchmark::State& state) {
  tables();
  long call = 0, found = 0;
  for (auto _ : state) {
    // The options are filled inside the loop, so building them is part of the measured call. LOB
    // and type match the constants written to the table, which leaves the ID to pick the row.
    reference::parties::TProvider1500RetrievalOptions options;
    options.LOB = "MCB";
    options.ProviderType = "S";
    options.ProviderID = providerID(keyAt(call++, kRows));
    reference::parties::TProvider1500Selection provider;
    if (reference::parties::RetrieveProvider1500(options, provider) && provider.Found) ++found;
  }
  if (found != call) state.SkipWithError("a provider was not found");
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(call), benchmark::Counter::kIsRate);
}

// ---- SQLite ----

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  // A failure is printed and the caller carries on. The message is allocated by SQLite and has to
  // go back through sqlite3_free.
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
  }
}

// The same rows in SQLite, with the indexes the queries use.
void buildSqlite() {
  // Both SQLite benchmarks use the same file, so only the first one builds it.
  static bool built = false;
  if (built) return;
  built = true;
  sqlite3* db = nullptr;
  sqlite3_open(sqlitePath().c_str(), &db);
  exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
  // Each index begins with the columns its query compares for equality and covers the ORDER BY, so
  // the rows come out in order without a sort.
  exec(db,
       "CREATE TABLE payer(payid TEXT, paylob TEXT, payfuldesc TEXT, paysource TEXT, paymedia TEXT, payaddr1 TEXT,"
       " payaddr2 TEXT, paycity TEXT, paystate TEXT, payzip TEXT, payusage TEXT, payconnam TEXT, payconpho TEXT,"
       " payconext TEXT, payconfax TEXT);"
       "CREATE INDEX payer_idlob ON payer(payid, paylob);"
       "CREATE TABLE bsprov(p_recseq INTEGER, p_type TEXT, p_provseq INTEGER, p_id TEXT, p_idtp TEXT,"
       " p_id_lob TEXT, p_id_payer TEXT, p_grpnum TEXT, p_grpname TEXT, p_lname TEXT, p_fname TEXT, p_mi TEXT,"
       " p_suffix TEXT, p_addr TEXT, p_addr2 TEXT, p_city TEXT, p_state TEXT, p_zip TEXT, p_country TEXT,"
       " p_contact TEXT, p_phone TEXT, p_fax TEXT, p_npi TEXT, p_fedtaxid TEXT, p_fedtaxtp TEXT, p_assigned TEXT,"
       " p_sigind TEXT, p_sigdate TEXT, p_dental TEXT, p_cliano TEXT, p_mammno TEXT, p_taxonmy TEXT);"
       "CREATE INDEX bsprov_exact ON bsprov(p_type, p_id, p_id_lob, p_id_payer);");
  // One transaction around all 200,000 inserts; without it each insert would commit on its own.
  exec(db, "BEGIN");
  sqlite3_stmt* payer = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO payer(payid, paylob, payusage, payfuldesc, paycity, paystate)"
                     " VALUES(?1, ?2, ?3, ?4, 'AUSTIN', 'TX')",
                     -1, &payer, nullptr);
  for (int i = 0; i < kPayerIDs; ++i) {
    for (const char* row : {"MCAU", "MCBH"}) {
      const std::string id = payerID(i), lob(row, 3), usage(row + 3, 1), desc = "PAYER NUMBER " + id;
      // SQLITE_TRANSIENT makes SQLite copy the text, as these strings end with the loop pass.
      sqlite3_bind_text(payer, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(payer, 2, lob.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(payer, 3, usage.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(payer, 4, desc.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(payer);
      sqlite3_reset(payer);
    }
  }
  sqlite3_finalize(payer);
  sqlite3_stmt* provider = nullptr;
  // ?1 stands twice, so one bound number fills both p_recseq and p_provseq, as in the engine's
  // table.
  sqlite3_prepare_v2(db,
                     "INSERT INTO bsprov(p_recseq, p_provseq, p_type, p_id, p_id_lob, p_id_payer, p_lname,"
                     " p_npi) VALUES(?1, ?1, 'S', ?2, 'MCB', '', ?3, '1234567893')",
                     -1, &provider, nullptr);
  for (int i = 0; i < kRows; ++i) {
    const std::string id = providerID(i), name = "PROVIDER " + id;
    sqlite3_bind_int(provider, 1, i + 1);
    sqlite3_bind_text(provider, 2, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(provider, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(provider);
    sqlite3_reset(provider);
  }
  sqlite3_finalize(provider);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// One call: open, prepare, bind the texts, read every column of every row, close.
int sqliteCall(const char* sql, const std::vector<std::string>& arguments) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(sqlitePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  // Parameters count from 1, so argument 0 goes to ?1. SQLITE_STATIC avoids a copy and needs the
  // caller's vector to live until the statement is finalized, which it does.
  for (std::size_t i = 0; i < arguments.size(); ++i)
    sqlite3_bind_text(st, static_cast<int>(i) + 1, arguments[i].c_str(), -1, SQLITE_STATIC);
  int rows = 0;
  std::string value;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      // Columns the insert left out, such as paysource, are NULL and come back as a null pointer,
      // read here as an empty string.
      const unsigned char* text = sqlite3_column_text(st, c);
      value.assign(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  // The statement has to be finalized before the close, since sqlite3_close refuses a connection
  // with open statements.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

void Sqlite_RetrievePayer(benchmark::State& state) {
  buildSqlite();
  long call = 0, found = 0;
  for (auto _ : state) {
    const int rows = sqliteCall(
        "SELECT payid, payfuldesc, paysource, paymedia, payaddr1, payaddr2, paycity, paystate, payzip, paylob,"
        " payusage, payconnam, payconpho, payconext, payconfax FROM payer"
        " WHERE payid = ?1 AND paylob = ?2 AND payusage <> 'H' ORDER BY payid, paylob",
        {payerID(keyAt(call++, kPayerIDs)), "MCA"});
    // Each payer has one MCA row, with usage U, so exactly one row is right; its other row is MCB
    // and is not matched.
    if (rows == 1) ++found;
  }
  if (found != call) state.SkipWithError("a payer was not found");
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(call), benchmark::Counter::kIsRate);
}

void Sqlite_RetrieveProvider1500(benchmark::State& state) {
  buildSqlite();
  long call = 0, found = 0;
  for (auto _ : state) {
    const int rows = sqliteCall("SELECT * FROM bsprov WHERE p_type = ?1 AND p_id = ?2 AND p_id_lob = ?3"
                                " ORDER BY p_type, p_id, p_id_lob, p_id_payer",
                                {"S", providerID(keyAt(call++, kRows)), "MCB"});
    if (rows == 1) ++found;
  }
  if (found != call) state.SkipWithError("a provider was not found");
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(call), benchmark::Counter::kIsRate);
}

BENCHMARK(Engine_RetrievePayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sqlite_RetrievePayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_RetrieveProvider1500)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sqlite_RetrieveProvider1500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
