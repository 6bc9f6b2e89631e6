// The build of the institutional claim status request process table as the
// 276 run calls it: a queue of 20,000 claims, spread over a claim table of
// 500,000 transmitted claims, each sought twice on the claim tag, locked and
// written to the table in the private folder, which is indexed once at the
// end. SQLite does the same in the same run, on a file as the engine is: the
// process table made anew, two lookups of each queued claim by its key and
// the inserts of the rows in one transaction, then the table's index built
// once. The run ends with the time ratio and the claims per second of the
// build.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/engine/ratio_main.h"
#include "common/lob_lists.h"
#include "core/core_state.h"
#include "core/create_tables.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "platform/engine/include/engine4.h"
#include "platform/testing/test_paths.h"
#include "platform/usersettings/user_settings.h"
#include "prepare/run/prepare_messages.h"
#include "responses/status_request/status_process_table.h"
#include "responses/status_request/status_request_records.h"

namespace {

namespace fs = std::filesystem;
using namespace responses::status_request;

// Times BuildUB92ClaimStatusProcessTable against a SQLite peer that does comparable lookups and
// inserts. Site prepares a temporary installation with the claim table, two databases on one
// engine, and the global request queue; Peer keeps its own folder and database file. Both take the
// claims from QueuedClaims, and both are built before the timed loop. A pass returns the number of
// rows it wrote, which must equal the length of the queue, so an incomplete build is reported as
// an error.
constexpr int kQueued = 20000;
constexpr int kTableClaims = 500000;
constexpr int kStep = kTableClaims / kQueued;  // every 25th claim is queued

// Answers each message and question with ok and drops log and status texts, so the build is not
// held up waiting for a user.
class NoMessages : public prepare::run::PrepareMessageSink {
 public:
  platform::ModalResult Message(std::string_view, platform::MessageKind, platform::Buttons, int, bool) override {
    return platform::ModalResult::ok;
  }
  platform::ModalResult Ask(std::string_view, platform::MessageKind, platform::Buttons) override {
    return platform::ModalResult::ok;
  }
  void Log(std::string_view) override {}
  void Status(std::string_view) override {}
};

// The queue in an order that is not the claims' own.
std::vector<int> QueuedClaims() {
  std::vector<int> claims;
  // 7919 shares no factor with 20000, so the remainder takes each value from 0 to 19999 once and
  // no claim is queued twice. The list starts 1, 197976, 395951, 93926, and its highest claim is
  // 499976. The largest product, about 158 million, fits an int. Another kQueued needs this
  // checked again.
  for (int i = 0; i < kQueued; ++i) claims.push_back(1 + ((i * 7919) % kQueued) * kStep);
  return claims;
}

// Sets up folders, settings, claim table, databases and queue in that order, and lives as a static
// for all passes.
struct Site {
  Site() {
    char pattern[] = "/tmp/kestr-status-request-bench-XXXXXX";
    root = mkdtemp(pattern);
    server = root + "/server/";
    install = root + "/install/";
    data = server + "datazen/";
    for (const std::string& f : {data, install + "private/"}) fs::create_directories(f);
    // Must come before the first use of UserSettings below, so that the written data directory
    // lands in the temporary folder and not in the real user's settings.
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    platform::UserSettings().writeString("General", "DataDirectory", data);
    // Comes after the new data directory is set, so that nothing cached for another folder is
    // carried into the run.
    common::ResetLobInfoCaches();
    core::CreateTablesFromDictionary(data, kestr::testing::kInstallStru);
    const CODE4 c4 = code4initP();
    code4accessMode(c4, 1);
    const DATA4 d = d4open(c4, (data + "BCCLAIM").c_str());
    const FIELD4 claim = d4field(d, "CLAIM"), location = d4field(d, "LOCATION"), status = d4field(d, "STATUS"),
                 media = d4field(d, "MEDIA"), lob = d4field(d, "C_LOB"), payer = d4field(d, "C_PAYER_I"),
                 provider = d4field(d, "C_BILLPROV"), pcn = d4field(d, "C_PCN"), charges = d4field(d, "C_TOTCHGS");
    for (int i = 1; i <= kTableClaims; ++i) {
      d4appendStart(d, 0);
      d4blank(d);
      f4assignLong(claim, i);
      f4assign(location, "TR");
      f4assign(status, "CLN");
      f4assign(media, "E");
      f4assign(lob, "COM");
      // Odd claims go to one payer and even ones to the other. The queued claims are 1 plus a
      // multiple of 25, so they too are split evenly, 10000 each.
      f4assign(payer, i % 2 ? "12345" : "67890");
      f4assign(provider, "PROV1");
      f4assign(pcn, ("PCN" + std::to_string(i)).c_str());
      f4assignDouble(charges, 100.5);
      d4append(d);
    }
    // Closed and released before the database objects below are set up on the same folder.
    d4close(d);
    code4initUndo(c4);

    c = std::make_unique<core::Core>();
    c->folders = {server, install, data, install + "private/", install};
    dbaccess::TCBEnv::Instance().ProgramFolder = data;
    // Both databases share one engine and structure file and differ in their folder: main reads
    // the claims, privateDb points at the private folder.
    for (dbaccess::TCBDataBase* db : {&main, &privateDb}) {
      db->SetCBEngine(&engine);
      db->StruFile = kestr::testing::kInstallStru;
    }
    main.SetDataPath(data);
    privateDb.SetDataPath(install + "private/");
    auto& queue = core::globalLists().UB92ClaimStatusRequestQueue;
    // An entry is the claim number, a bar and a date, so the first one reads 1|12/10/2024. The
    // global list is filled once and not refilled between passes, so each pass depends on finding
    // it complete.
    for (int n : QueuedClaims()) queue.push_back(std::to_string(n) + "|12/10/2024");
  }
  ~Site() {
    // Tables are released and both databases detached from the engine before their files are
    // removed.
    core::FreeSharedTables();
    main.SetCBEngine(nullptr);
    privateDb.SetCBEngine(nullptr);
    fs::remove_all(root);
  }

  // Starts each pass with fresh output variables, which the build fills by reference. A failed
  // build returns -1, which can never equal kQueued.
  int Build() {
    TClaimStatusPrepareRequest request{};
    request.RunStart = 45661.5;
    bool multiple = false;
    int rows = 0;
    TRestrictedPrepareViolationInfo violation;
    TSeparateFilePrepareAnsiVersionInfo split;
    NoMessages messages;
    const bool ok = BuildUB92ClaimStatusProcessTable(*c, messages, request, multiple, rows, violation, split);
    // This is inside the timed part. It also leaves no claim locked for the next pass, which
    // queues the same claims again.
    core::FreeSharedTables();  // the run's removal releases the locks
    return ok ? rows : -1;
  }

  std::string root, server, install, data;
  std::unique_ptr<core::Core> c;
  dbaccess::TCBEngine engine{"cbeStatusBench"};
  dbaccess::TCBDataBase main{core::kMainDataBaseName};
  dbaccess::TCBDataBase privateDb{kPrivateDataBaseName};
};

void Engine_StatusRequestBuild(benchmark::State& state) {
  static Site site;
  for (auto _ : state)
    if (site.Build() != kQueued) state.SkipWithError("the build did not write every queued claim");
  // Queue length times passes is the total number of claims, which the library divides by the
  // measured time.
  state.counters["claims/s"] = benchmark::Counter(static_cast<double>(kQueued) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}

struct Peer {
  Peer() {
    char pattern[] = "/tmp/kestr-status-request-peer-XXXXXX";
    folder = mkdtemp(pattern);
    sqlite3_open((folder + "/peer.sqlite").c_str(), &db);
    for (const char* sql :
         {"PRAGMA journal_mode=OFF", "PRAGMA synchronous=OFF", "PRAGMA cache_size=-262144",
          "CREATE TABLE claims(claim INTEGER PRIMARY KEY, location TEXT, status TEXT, media TEXT, lob TEXT, "
          "payer TEXT, provider TEXT, pcn TEXT, charges REAL)"})
      sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO claims VALUES(?,'TR','CLN','E','COM',?,'PROV1',?,100.5)", -1, &st, nullptr);
    for (int i = 1; i <= kTableClaims; ++i) {
      sqlite3_bind_int(st, 1, i);
      // SQLITE_STATIC will do because both literals live as long as the program. The pcn below is
      // a local string and has to be copied.
      sqlite3_bind_text(st, 2, i % 2 ? "12345" : "67890", -1, SQLITE_STATIC);
      const std::string pcn = "PCN" + std::to_string(i);
      sqlite3_bind_text(st, 3, pcn.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  ~Peer() {
    // The database is closed before its folder is deleted.
    sqlite3_close(db);
    fs::remove_all(folder);
  }

  int Run() {
    // IF EXISTS covers the first pass, when there is no table from an earlier one.
    sqlite3_exec(db, "DROP TABLE IF EXISTS process", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // The table must exist before the insert is prepared, because SQLite resolves table names at
    // that point.
    sqlite3_exec(db,
                 "CREATE TABLE process(sort TEXT, lob TEXT, payer TEXT, provider TEXT, pcn TEXT, recno INTEGER, "
                 "claim INTEGER, location TEXT, status TEXT, media TEXT, charges REAL, reqdate TEXT, "
                 "locked INTEGER, requested INTEGER)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *lookup = nullptr, *insert = nullptr;
    sqlite3_prepare_v2(db, "SELECT location, status, lob, payer, provider, pcn, media, charges FROM claims "
                           "WHERE claim=?", -1, &lookup, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO process VALUES('000',?,?,?,?,?,?,?,?,?,?,'20250104',1,0)", -1, &insert,
                       nullptr);
    std::vector<int> candidates;
    for (int claim : QueuedClaims()) {
      sqlite3_bind_int(lookup, 1, claim);
      // The column may be read only when the step gave a row, so the order of the two conditions
      // matters. All seeded claims have location TR, so all 20000 become candidates.
      if (sqlite3_step(lookup) == SQLITE_ROW &&
          std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(lookup, 0))) != "CL")
        candidates.push_back(claim);
      sqlite3_reset(lookup);
    }
    // The second round of lookups then runs in key order, 1, 26, 51 and so on, and the rows are
    // written in that order too.
    std::sort(candidates.begin(), candidates.end());
    int rows = 0;
    for (int claim : candidates) {
      sqlite3_bind_int(lookup, 1, claim);
      if (sqlite3_step(lookup) == SQLITE_ROW) {
        // Result columns count from 0 and parameters from 1: column 2, the lob, goes to parameter
        // 1, and column 0, the location, to parameter 7. A change to either statement must be
        // followed here.
        sqlite3_bind_value(insert, 1, sqlite3_column_value(lookup, 2));
        sqlite3_bind_value(insert, 2, sqlite3_column_value(lookup, 3));
        sqlite3_bind_value(insert, 3, sqlite3_column_value(lookup, 4));
        sqlite3_bind_value(insert, 4, sqlite3_column_value(lookup, 5));
        // Record number and claim number are the same, since the engine's table is filled with
        // claims 1, 2, 3 in that order.
        sqlite3_bind_int(insert, 5, claim);
        sqlite3_bind_int(insert, 6, claim);
        sqlite3_bind_value(insert, 7, sqlite3_column_value(lookup, 0));
        sqlite3_bind_value(insert, 8, sqlite3_column_value(lookup, 1));
        sqlite3_bind_value(insert, 9, sqlite3_column_value(lookup, 6));
        sqlite3_bind_value(insert, 10, sqlite3_column_value(lookup, 7));
        sqlite3_step(insert);
        sqlite3_reset(insert);
        ++rows;
      }
      // The reset waits until the insert is done, because the bound values are taken from the
      // current row of the lookup.
      sqlite3_reset(lookup);
    }
    for (sqlite3_stmt* st : {lookup, insert}) sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Building the index after the last row avoids updating it on each insert. It lies outside the
    // transaction but inside the timed run.
    sqlite3_exec(db, "CREATE INDEX process_list ON process(sort, lob, payer, provider, recno, pcn)", nullptr,
                 nullptr, nullptr);
    return rows;
  }

  std::string folder;
  sqlite3* db = nullptr;
};

void Sqlite_StatusRequestBuild(benchmark::State& state) {
  // The static is built before the loop starts, so filling its claim table is not timed.
  static Peer peer;
  for (auto _ : state)
    if (peer.Run() != kQueued) state.SkipWithError("the peer did not write every queued claim");
}

BENCHMARK(Engine_StatusRequestBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_StatusRequestBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
