// Posting one 277 file of 10,000 claim status responses onto a claim table
// of 500,000 claims, PostClaimStatusResponseFile as the archive load calls
// it: the import run of STARPT77, the import file read, the posting table,
// the trace seeks and claim locks, the history rows and header marks, and
// the detail copy. SQLite, on a file as the engine is, loads the posting rows
// in one transaction as the import run does, then seeks, marks the header and
// adds the history row of each response in a transaction of its own, as the
// engine locks and releases each claim. Goal: 1,000 responses a second.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/engine/ratio_main.h"
#include "core/core_state.h"
#include "core/create_tables.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "platform/engine/include/engine4.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/test_paths.h"
#include "platform/usersettings/user_settings.h"
#include "responses/posting/claim_status_posting.h"

namespace {

namespace fs = std::filesystem;

// Times the posting of one generated response file through the engine and through a SQLite peer. A
// shared Site builds a temporary folder tree, fills the claim table, writes the input file and
// sets up the program state that the posting call needs. Both sides derive their values from the
// same claim numbers, so each response finds its claim. Each pass has to start with an empty
// history: the engine side rebuilds the table with the clock stopped, and the peer deletes its
// rows inside its timed run.
constexpr int kResponses = 10000;
constexpr int kTableClaims = 500000;
// A stride of 50 answers claims 1, 51, 101 and so on up to 499951, which is still inside the
// table.
constexpr int kStride = kTableClaims / kResponses;  // the answered claims are spread over the table

// Claim 51 gives 202406010000000051U. The input file and both claim tables take their trace
// numbers from here, so a change of format stays consistent. The result has 19 characters for any
// positive int and fits the buffer.
std::string TraceOf(int claim) {
  char trace[32];
  std::snprintf(trace, sizeof trace, "20240601%010dU", claim);
  return trace;
}

// A 277 with one subscriber and one claim status loop per response.
std::string Make277() {
  std::string x = "ISA*00*          *00*          *ZZ*PAYERABC       *ZZ*KESTRDEMO      *240604*0800*^*00501*000000777*"
                  "0*P*:~\nGS*HN*PAYERABC*KESTRDEMO*20240604*0800*77*X*005010X212~\nST*277*0001*005010X212~\n"
                  "BHT*0010*08*R1*20240604*0800*DG~\nHL*1**20*1~\nNM1*PR*2*DEMO HEALTH PLAN*****PI*PAYERABC~\n"
                  "HL*2*1*21*1~\nNM1*41*2*SUBMITTER*****46*KESTRDEMO~\nHL*3*2*19*1~\n"
                  "NM1*1P*2*DEMO CLINIC*****XX*1234567893~\n";
  for (int i = 0; i < kResponses; ++i) {
    const int claim = 1 + i * kStride;
    // HL numbers 1 to 3 are taken by the loops above, so the first subscriber is 4, and each names
    // loop 3 as its parent. The status codes, dates and amounts match the constants in the SQL of
    // Peer::Run.
    x += "HL*" + std::to_string(4 + i) + "*3*22*0~\nNM1*IL*1*SMITH*JOHN****MI*W" + std::to_string(claim) +
         "~\nTRN*2*" + TraceOf(claim) + "~\nSTC*F1:65*20240603**150.00*120.00*20240603*CHK*20240604*C" +
         std::to_string(claim) + "~\nREF*1K*ICN" + std::to_string(claim) + "~\nDTP*472*D8*20240501~\n";
  }
  return x + "SE*99*0001~\nGE*1*77~\nIEA*1*000000777~\n";
}

// Holds everything the posting call needs for the life of the process. The constructor's order
// matters: folders and settings location first, then tables, then the input file, and last the
// objects that work on them.
struct Site {
  Site() {
    // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kestr-status-posting-bench-XXXXXX";
    root = mkdtemp(pattern);
    server = root + "/server/";
    install = root + "/install/";
    data = server + "datazen/";
    archive = server + "ansi277/statub92/archive/";
    for (const std::string& f : {data, install + "private/", archive + "detail/"}) fs::create_directories(f);
    // Sends user settings that follow XDG_CONFIG_HOME into the temporary folder instead of the
    // real user's configuration.
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    core::CreateTablesFromDictionary(data, kestr::testing::kInstallStru);
    const CODE4 c4 = code4initP();
    code4accessMode(c4, 1);
    const DATA4 d = d4open(c4, (data + "BCCLAIM").c_str());
    const FIELD4 claim = d4field(d, "CLAIM"), location = d4field(d, "LOCATION"), trace = d4field(d, "C_TRACENO");
    d4lockAll(d);
    for (int i = 1; i <= kTableClaims; ++i) {
      d4appendStart(d, 0);
      d4blank(d);
      f4assignLong(claim, i);
      f4assign(location, "TR");
      f4assign(trace, TraceOf(i).c_str());
      d4append(d);
    }
    // The claim table is closed and this engine handle released before the database object below
    // is pointed at the same folder.
    d4close(d);
    code4initUndo(c4);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and complete before any posting reads it.
    std::ofstream(archive + "RU240604.001") << Make277();
    fs::create_symlink(std::string(kestr::testing::kBinFolder) + "STARPT77", install + "STARPT77");
    // Only a placeholder with one word in it, so that programPath below names an existing file.
    std::ofstream(install + "KESTR32") << "program";
    c = std::make_unique<core::Core>();
    c->environment.programPath = install + "KESTR32";
    // Filled by position, so the values must stay in the order in which the type declares its
    // members.
    c->folders = {server, install, data, install + "private/", install};
    dbaccess::TCBEnv::Instance().ProgramFolder = data;
    db.SetCBEngine(&engine);
    db.SetDataPath(data);
    db.StruFile = kestr::testing::kInstallStru;
    services = responses::DefaultPostingServices();
  }
  ~Site() {
    // The shared tables are released and the engine detached before the folder with their files is
    // removed.
    core::FreeSharedTables();
    db.SetCBEngine(nullptr);
    fs::remove_all(root);
  }

  // A history table without rows, so that every pass posts every response.
  void EmptyHistory() {
    // Open shared tables are released first, so that the history files are not deleted under an
    // open handle.
    core::FreeSharedTables();
    // Data and index file go together, as an index left behind would describe rows that no longer
    // exist. A file that is absent is no error for fs::remove.
    for (const char* f : {"BCRSPNS.DBF", "BCRSPNS.MDX"}) fs::remove(data + f);
    dbaccess::TCBDataDictionary dict("cbdStatusPostingBench");
    dict.SetDataBaseName(core::kMainDataBaseName);
    dict.LoadDictionary();
    dict.SelectDescription("Institutional Claim Status History");
    dict.UpdateStructures();
  }

  bool Run() {
    // A pass counts as good only when the call succeeds and no text was recorded in ui. Nothing
    // here clears ui, so the recorded texts add up over the passes.
    const bool ok = responses::PostClaimStatusResponseFile(*c, ui, services, true, "RU240604.001", false);
    // Part of the timed run, so the cost of releasing the tables counts as posting time.
    core::FreeSharedTables();
    return ok && ui.texts().empty();
  }

  std::string root, server, install, data, archive;
  std::unique_ptr<core::Core> c;
  dbaccess::TCBEngine engine{"cbeStatusPostingBench"};
  dbaccess::TCBDataBase db{core::kMainDataBaseName};
  platform::RecordingInteraction ui;
  // Declared after ui, to which it refers, so that it is destroyed before it.
  platform::ScopedInteraction scope{ui};
  responses::PostingServices services;
};

Site& site() {
  static Site s;
  return s;
}

void Engine_PostResponses(benchmark::State& state) {
  Site& s = site();
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.EmptyHistory();
    state.ResumeTiming();
    // A clock of its own gives the wall time of Run without the rebuild of the history table.
    // Three passes taking 15 seconds together would give 30000 / 15 = 2000 responses a second.
    const auto start = std::chrono::steady_clock::now();
    if (!s.Run()) state.SkipWithError("the posting did not complete");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["responses_per_s"] = kResponses * static_cast<double>(state.iterations()) / total;
}

// The peer: the same seeks by trace number and the same writes.
struct Peer {
  Peer() {
    // Calling site() here completes the Site before this Peer, so at exit the Peer is destroyed
    // first and its database closed before the Site removes the folder.
    sqlite3_open((site().root + "/peer.sqlite").c_str(), &db);
    for (const char* sql :
         {"PRAGMA journal_mode=OFF", "PRAGMA synchronous=OFF", "PRAGMA cache_size=-262144",
          "CREATE TABLE claims(claim INTEGER PRIMARY KEY, location TEXT, traceno TEXT, streqind TEXT, streqdt TEXT)",
          "CREATE INDEX claims_trace ON claims(traceno)",
          "CREATE TABLE posting(respnum INTEGER, traceno TEXT, subscid TEXT, icndcn TEXT, catgry1 TEXT, statcd1 TEXT, "
          "effdt TEXT, totchg REAL, paymnt REAL, checkno TEXT, postable INTEGER, posted INTEGER, errcode INTEGER)",
          "CREATE TABLE history(claim INTEGER, postdt TEXT, posttm TEXT, type TEXT, icndcn TEXT, catgry1 TEXT, "
          "statcd1 TEXT, effdt TEXT, totchg REAL, paymnt REAL, checkno TEXT, filenm TEXT)",
          "CREATE INDEX history_claim ON history(claim)"})
      sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO claims VALUES(?,'TR',?,'','')", -1, &st, nullptr);
    for (int i = 1; i <= kTableClaims; ++i) {
      sqlite3_bind_int(st, 1, i);
      const std::string trace = TraceOf(i);
      sqlite3_bind_text(st, 2, trace.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  ~Peer() { sqlite3_close(db); }

  void Run() {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // Both tables are emptied within the first transaction. The marks on the claims stay from the
    // pass before, and the update writes the same values over them.
    sqlite3_exec(db, "DELETE FROM posting", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "DELETE FROM history", nullptr, nullptr, nullptr);
    sqlite3_stmt *seek = nullptr, *row = nullptr, *history = nullptr, *mark = nullptr;
    sqlite3_prepare_v2(db, "SELECT claim FROM claims WHERE traceno=?", -1, &seek, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO posting VALUES(?,?,?,?,'F1','65','20240603',150,120,?,1,0,0)", -1, &row,
                       nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO history VALUES(?,'20240630','090000','S',?,'F1','65','20240603',150,120,?,"
                           "'RU240604.001')",
                       -1, &history, nullptr);
    sqlite3_prepare_v2(db, "UPDATE claims SET streqind='A', streqdt='20240630' WHERE claim=?", -1, &mark, nullptr);
    posted = 0;
    // For i = 1 this gives claim 51 with its trace, ICN51, C51 and W51. The unpacking below relies
    // on this order, and as all four are strings the compiler would not notice a swap.
    auto textsOf = [](int i) {
      const int number = 1 + i * kStride;
      return std::array<std::string, 4>{TraceOf(number), "ICN" + std::to_string(number),
                                        "C" + std::to_string(number), "W" + std::to_string(number)};
    };
    for (int i = 0; i < kResponses; ++i) {
      const auto [trace, icn, check, sub] = textsOf(i);
      sqlite3_bind_int(row, 1, i + 1);
      sqlite3_bind_text(row, 2, trace.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(row, 3, sub.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(row, 4, icn.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(row, 5, check.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(row);
      sqlite3_reset(row);
    }
    // The posting rows are committed as one batch before the first claim is sought.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    for (int i = 0; i < kResponses; ++i) {
      const auto [trace, icn, check, sub] = textsOf(i);
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      sqlite3_bind_text(seek, 1, trace.c_str(), -1, SQLITE_TRANSIENT);
      const bool found = sqlite3_step(seek) == SQLITE_ROW;
      // The claim number is copied out before the reset, after which the column can no longer be
      // read.
      const int claim = found ? sqlite3_column_int(seek, 0) : 0;
      sqlite3_reset(seek);
      if (!found) {
        // The transaction must be closed on this path too, because the BEGIN of the next response
        // fails inside an open one.
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        continue;
      }
      sqlite3_bind_int(mark, 1, claim);
      sqlite3_step(mark);
      sqlite3_reset(mark);
      sqlite3_bind_int(history, 1, claim);
      sqlite3_bind_text(history, 2, icn.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(history, 3, check.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(history);
      sqlite3_reset(history);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      // Counts only responses whose claim was found. The caller compares it with kResponses, so a
      // trace mismatch shows up as an error and not as a fast run.
      ++posted;
    }
    for (sqlite3_stmt* st : {seek, row, history, mark}) sqlite3_finalize(st);
  }

  sqlite3* db = nullptr;
  int posted = 0;
};

void Sqlite_PostResponses(benchmark::State& state) {
  static Peer peer;
  for (auto _ : state) {
    peer.Run();
    if (peer.posted != kResponses) state.SkipWithError("the peer did not post every response");
  }
  // The library multiplies the value by the number of passes and divides by its own measured time,
  // whereas the engine's counter divides by a wall-clock total.
  state.counters["responses_per_s"] = benchmark::Counter(kResponses, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(Engine_PostResponses)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_PostResponses)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
