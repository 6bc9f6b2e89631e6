// The whole prepare run of each claim kind, PerformClaimPrepare as the
// program calls it: 10,000 clean claims of 10 lines (copies of a clean demo
// claim) in a claim table of 500,000 claims, through the process table
// build, the kind's real library, the transmission log check and the commit
// with its archive. The time of the library call is taken apart, so the run
// around it is reported on its own. SQLite does the run's own table work in
// the same run: selects the same claims from 500,000 by location, status and
// media, inserts the process rows and updates the 10,000 headers, in one
// transaction. The run ends with the time ratios.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/engine/ratio_main.h"
#include "common/lob_lists.h"
#include "common/prepare_records.h"
#include "core/core_state.h"
#include "core/create_tables.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/engine/include/engine4.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/test_paths.h"
#include "platform/usersettings/user_settings.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_library_call.h"
#include "prepare/run/prepare_messages.h"
#include "prepare/run/prepare_run.h"
#include "prepare/run/process_table.h"
#include "prepare/run/tests/program_session_request.h"
#include "shell/startup/demo_data.h"

namespace {

namespace fs = std::filesystem;
using namespace prepare::run;

constexpr int kClaims = 10000;
constexpr int kLines = 10;
// Counts the clean clones too, so each claim table gets 490,000 sent claims on top of the 10,000
// clones. The demo's own claims come in addition.
constexpr int kTableClaims = 500000;
// Clones take 100001 to 110000 and the sent claims 110001 to 600000. Demo claims must lie below
// this number, because the site moves the range 1 to 100000 out of the runs by number alone.
constexpr long kFirstClone = 100001;

// Messages go nowhere; the library call's time is taken from its log lines.
class TimingMessages : public PrepareMessageSink {
 public:
  platform::ModalResult Message(std::string_view, platform::MessageKind, platform::Buttons, int, bool) override {
    return platform::ModalResult::ok;
  }
  platform::ModalResult Ask(std::string_view, platform::MessageKind, platform::Buttons) override {
    return platform::ModalResult::ok;
  }
  void Log(std::string_view text) override {
    // rfind with position 0 tests for a prefix. The split depends on these two log texts: if
    // neither is logged, both times keep their zero start value and the library's share counts as
    // 0 seconds. If a text is logged more than once, the last one counts.
    if (text.rfind("Calling ", 0) == 0) libraryStart = std::chrono::steady_clock::now();
    if (text.rfind("Validating ", 0) == 0) libraryEnd = std::chrono::steady_clock::now();
  }
  void Status(std::string_view) override {}
  double LibrarySeconds() const { return std::chrono::duration<double>(libraryEnd - libraryStart).count(); }
  std::chrono::steady_clock::time_point libraryStart, libraryEnd;
};

class NoWindow : public PrepareProgress {
 public:
  void UpdatePrepareStatus(const common::TPrepareStatusInfo&) override {}
};

// Appends `count` copies of every row of claim `source` in each table of the
// kind, numbered from `first`; the line table gets kLines lines a claim.
void CloneClaim(CODE4 c4, const std::string& data, std::span<const core::recordsets::TDatabaseFileIndexInfo> tables,
                long source, long first, int count, const char* lineTable) {
  for (const auto& t : tables) {
    const DATA4 d = d4open(c4, (data + t.TableName).c_str());
    // A table of the kind that can't be opened in this folder is skipped.
    if (d == 0) continue;
    const FIELD4 key = d4field(d, t.KeyField);
    // Record numbers are collected before anything is appended, because the appends below move the
    // table's current record and would disturb the walk. Deleted rows are left out.
    std::vector<long> rows;
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1))
      if (!d4deleted(d) && f4long(key) == source) rows.push_back(d4recNo(d));
    const bool lines = std::string_view(t.TableName) == lineTable;
    const FIELD4 line = lines ? d4field(d, "LINE") : 0;
    const FIELD4 pcn = d4field(d, "C_PCN");
    // The line table always gives kLines rows a claim, other tables as many as the source claim
    // has. With no source rows the count is 0, which also keeps the modulo below from dividing by
    // zero.
    const int perClaim = rows.empty() ? 0 : lines ? kLines : static_cast<int>(rows.size());
    for (int i = 0; i < count; ++i)
      for (int j = 0; j < perClaim; ++j) {
        // Returns to the source row each time, since the append starts as a copy of the current
        // record. If the source has 3 lines, the ten copies use rows 0, 1, 2, 0, 1, 2 and so on,
        // and are renumbered 1 to 10 below.
        d4go(d, rows[j % rows.size()]);
        d4appendStart(d, 1);
        f4assignLong(key, first + i);
        if (line != 0) f4assignLong(line, j + 1);
        // Gives each clone its own control number, such as BENCH100001, in tables that have the
        // field; otherwise all clones would share the source's.
        if (pcn != 0) f4assign(pcn, ("BENCH" + std::to_string(first + i)).c_str());
        d4append(d);
      }
    d4close(d);
  }
}

// Claims already sent, so that the clean ones are 10,000 among 500,000.
void AddSentClaims(CODE4 c4, const std::string& data, const char* table, long first, int count) {
  const DATA4 d = d4open(c4, (data + table).c_str());
  const FIELD4 claim = d4field(d, "CLAIM"), location = d4field(d, "LOCATION"), status = d4field(d, "STATUS"),
               media = d4field(d, "MEDIA"), lob = d4field(d, "C_LOB");
  d4lockAll(d);
  for (int i = 0; i < count; ++i) {
    // Starts from an empty record instead of a copy, so the fields not assigned below stay blank.
    d4appendStart(d, 0);
    d4blank(d);
    f4assignLong(claim, first + i);
    // Everything but the location looks like a clean electronic claim, so the location is what
    // keeps these rows out of a selection for CL.
    f4assign(location, "TR");
    f4assign(status, "CLN");
    f4assign(media, "E");
    f4assign(lob, "COM");
    d4append(d);
  }
  d4close(d);
}

struct Site {
  // The steps build on each other: folders and settings, empty tables from the dictionary, demo
  // data, then clones of demo claims, and last the session objects that point at the finished
  // folder.
  Site() {
    char pattern[] = "/tmp/kestr-prepare-run-bench-XXXXXX";
    // mkdtemp writes the unique name into its argument, so the pattern has to be a writable array
    // and not a literal.
    root = mkdtemp(pattern);
    server = root + "/server/";
    install = root + "/install/";
    data = server + "datazen/";
    program = root + "/program/";
    for (const std::string& f : {data, install, program}) fs::create_directories(f);
    // Has to come before the setting is written below, so that the config home already points into
    // the throw-away folder.
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    platform::UserSettings().writeString("General", "DataDirectory", data);
    common::ResetLobInfoCaches();
    core::CreateTablesFromDictionary(data, kestr::testing::kInstallStru);
    const std::string demo = std::string(kestr::testing::kSourceDir) + "/install/demo/";
    for (const auto& file : fs::directory_iterator(demo + "data"))
      fs::copy_file(file.path(), data + file.path().filename().string(), fs::copy_options::overwrite_existing);
    shell::LoadDemoData(data, kestr::testing::kInstallStru, demo + "tables");
    const CODE4 c4 = code4initP();
    code4accessMode(c4, 1);
    // The source claims differ by kind, 1001 for the institutional tables and 1 for the
    // professional ones. Both must exist in the demo data; a missing source yields no clones, and
    // the run's count check then fails.
    CloneClaim(c4, data, core::recordsets::kClaimTablesUB92, 1001, kFirstClone, kClaims, "BCLINES");
    CloneClaim(c4, data, core::recordsets::kClaimTables1500, 1, kFirstClone, kClaims, "BSLINES");
    AddSentClaims(c4, data, "BCCLAIM", kFirstClone + kClaims, kTableClaims - kClaims);
    AddSentClaims(c4, data, "BSCLAIM", kFirstClone + kClaims, kTableClaims - kClaims);
    // Releases this handle before SetLocation opens the same tables through one of its own.
    code4initUndo(c4);
    // The demo's own claims stay out of the runs.
    for (const char* table : {"BCCLAIM", "BSCLAIM"}) SetLocation(table, 1, kFirstClone - 1, "HD");

    // Links the built libraries into the program folder that Run hands to the prepare services.
    // Removing the folder later deletes the links, not the libraries.
    for (const char* name : {"RWTBCPRE.so", "RWTBSPRE.so"})
      fs::create_symlink(std::string(kestr::testing::kBinFolder) + name, program + name);
    std::ofstream(program + "KESTR32") << "program";
    std::ofstream(install + "KESTR32") << "program KESTR-FILE-VERSION=4.1.0.7 end";
    c = std::make_unique<core::Core>();
    c->environment.programPath = program + "KESTR32";
    c->folders = {server, install, data, install + "private/", program};
    c->settings.PerformDuplicatePrepareCheck = false;  // every pass prepares the same claims
    dbaccess::TCBEnv::Instance().ProgramFolder = data;
    db.SetCBEngine(&engine);
    db.SetDataPath(data);
    db.StruFile = kestr::testing::kInstallStru;
  }
  ~Site() {
    // The shared tables are released first, while the database still has its engine and the files
    // still exist. The folder goes last.
    core::FreeSharedTables();
    db.SetCBEngine(nullptr);
    fs::remove_all(root);
  }

  // Puts the claims first..last (by number) at the location, as a pass found them.
  void SetLocation(const char* table, long first, long last, const char* location) {
    const CODE4 c4 = code4initP();
    const DATA4 d = d4open(c4, (data + table).c_str());
    const FIELD4 claim = d4field(d, "CLAIM"), loc = d4field(d, "LOCATION"), trace = d4field(d, "C_TRACENO");
    d4lockAll(d);
    // Walks the whole table in file order and tests each claim number, so a call costs a pass over
    // some 500,000 rows however small the range is. Both ends of the range are included.
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) {
      const long n = f4long(claim);
      if (n < first || n > last) continue;
      f4assign(loc, location);
      // The trace number is cleared along with the location, so a claim that was sent in one pass
      // doesn't carry its old trace into the next.
      f4assign(trace, "");
    }
    d4close(d);
    code4initUndo(c4);
  }

  bool Run(const PrepareFamily& family, TimingMessages& messages) {
    common::TPrepareClaimsRequest r = testing::ProgramSessionRequest(
        family, *c, family.institutional ? "BCTRANS.DAT" : "BSTRANS.DAT", 'E');
    TLocalPrepareClaimsInfo info;
    NoWindow window;
    PrepareRunServices services{messages, window, program, [] {}, {}};
    // Success needs the exact count as well as a true result, so a run that leaves out even one
    // claim is reported as failed and not as fast.
    const bool ok = PerformClaimPrepare(*c, family, services, r, info) && r.PreparedCount == kClaims;
    // Frees the shared tables after each run, whether it worked or not, before the caller reopens
    // the claim table to reset it.
    core::FreeSharedTables();
    return ok;
  }

  std::string root, server, install, data, program;
  std::unique_ptr<core::Core> c;
  // Declaration order matters here: members are destroyed in reverse, so the database goes before
  // its engine and the interaction scope before the object it refers to.
  dbaccess::TCBEngine engine{"cbePrepareRunBench"};
  dbaccess::TCBDataBase db{core::kMainDataBaseName};
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope{ui};
};

Site& site() {
  static Site s;
  return s;
}

void EngineRun(benchmark::State& state, const PrepareFamily& family) {
  // Fetching the site before the loop keeps the long table build, which happens on the first call,
  // out of the measured time. The same site serves both claim kinds.
  Site& s = site();
  const char* table = family.institutional ? "BCCLAIM" : "BSCLAIM";
  double library = 0, total = 0;
  for (auto _ : state) {
    // A fresh sink for each pass, so the library times of an earlier pass can't be counted again.
    TimingMessages messages;
    const auto start = std::chrono::steady_clock::now();
    if (!s.Run(family, messages)) state.SkipWithError("the run did not prepare every claim");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    library += messages.LibrarySeconds();
    state.PauseTiming();
    // Sends the clones back to CL with the timer paused; without it the next pass would find them
    // already moved. The total above uses its own clock and stops before this step.
    s.SetLocation(table, kFirstClone, kFirstClone + kClaims - 1, "CL");
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  // Three passes taking 6 s with 4.5 s in the library give 30,000 / 6 = 5,000 claims/s, and 30,000
  // / 1.5 = 20,000 without the library.
  state.counters["claims_per_s"] = kClaims * n / total;
  state.counters["claims_per_s_without_library"] = kClaims * n / (total - library);
}

void Engine_UB92Run(benchmark::State& state) { EngineRun(state, InstitutionalPrepare()); }
void Engine_1500Run(benchmark::State& state) { EngineRun(state, ProfessionalPrepare()); }

// The peer: the same selection, process rows and header updates.
struct Peer {
  Peer() {
    sqlite3_open(":memory:", &db);
    // The database lives in memory with no rollback journal, and the negative cache size is in
    // KiB, here 256 MiB. The index on location and claim serves the selection in Run.
    for (const char* sql :
         {"PRAGMA journal_mode=OFF", "PRAGMA synchronous=OFF", "PRAGMA cache_size=-262144",
          "CREATE TABLE claims(claim INTEGER PRIMARY KEY, location TEXT, status TEXT, media TEXT, lob TEXT, "
          "payer TEXT, provider TEXT, pcn TEXT, charges REAL, procdate TEXT, serial TEXT, batch INTEGER, "
          "traceno TEXT)",
          "CREATE INDEX claims_location ON claims(location, claim)",
          "CREATE TABLE process(claim INTEGER, lob TEXT, payer TEXT, provider TEXT, pcn TEXT, charges REAL, "
          "recno INTEGER, prepared INTEGER)"})
      sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO claims VALUES(?,?,'CLN','E','MCA','00430','PROV1',?,100.5,'','',0,'')", -1,
                       &st, nullptr);
    for (int i = 0; i < kTableClaims; ++i) {
      sqlite3_bind_int(st, 1, static_cast<int>(kFirstClone) + i);
      // The first 10,000 rows, claims 100001 to 110000, are at CL and the rest at TR, the same
      // split as in the engine's tables.
      sqlite3_bind_text(st, 2, i < kClaims ? "CL" : "TR", -1, SQLITE_STATIC);
      const std::string pcn = "BENCH" + std::to_string(kFirstClone + i);
      // The string ends with this loop step, so SQLite must take its own copy, unlike the literal
      // bound above.
      sqlite3_bind_text(st, 3, pcn.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  ~Peer() { sqlite3_close(db); }

  void Run() {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // Empties the process table inside the transaction, so each pass starts with none of the
    // previous pass's rows.
    sqlite3_exec(db, "DELETE FROM process", nullptr, nullptr, nullptr);
    sqlite3_stmt *select = nullptr, *insert = nullptr, *update = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT claim, lob, payer, provider, pcn, charges FROM claims WHERE location='CL' AND "
                       "status='CLN' AND media='E' ORDER BY claim",
                       -1, &select, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO process VALUES(?,?,?,?,?,?,?,1)", -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "UPDATE claims SET location='TR', procdate='20250104', serial='000001', batch=1, traceno=? "
                           "WHERE claim=?",
                       -1, &update, nullptr);
    // Claim numbers are gathered first and updated after the select has finished. The update
    // changes location, a column of the index the select may be walking, and changing it midway
    // could upset the walk.
    std::vector<int> claims;
    while (sqlite3_step(select) == SQLITE_ROW) {
      // Columns count from 0 and parameters from 1, hence the shift. Parameter 7, the record
      // number, is given the claim number again.
      for (int col = 0; col < 6; ++col) sqlite3_bind_value(insert, col + 1, sqlite3_column_value(select, col));
      sqlite3_bind_int(insert, 7, sqlite3_column_int(select, 0));
      sqlite3_step(insert);
      sqlite3_reset(insert);
      claims.push_back(sqlite3_column_int(select, 0));
    }
    for (int claim : claims) {
      // The trace is the date, the claim number padded with zeros to 10 digits, and a U. Claim
      // 100001 has 6 digits, gets 4 zeros and becomes 202501040000100001U, 19 characters.
      const std::string trace = "20250104" + std::string(10 - std::to_string(claim).size(), '0') +
                                std::to_string(claim) + "U";
      sqlite3_bind_text(update, 1, trace.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(update, 2, claim);
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    for (sqlite3_stmt* st : {select, insert, update}) sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    count = static_cast<int>(claims.size());
  }
  void Reset() {
    // Only claims below 110001 go back to CL, which are the ones a pass moves. The other updated
    // columns can stay, since the selection doesn't test them and the next pass overwrites them.
    sqlite3_exec(db, ("UPDATE claims SET location='CL' WHERE claim<" + std::to_string(kFirstClone + kClaims)).c_str(),
                 nullptr, nullptr, nullptr);
  }

  sqlite3* db = nullptr;
  int count = 0;
};

void SqliteRun(benchmark::State& state) {
  // Static, so the 500,000 rows are inserted once, outside the timed loop, and shared by both
  // SQLite benchmarks.
  static Peer peer;
  for (auto _ : state) {
    peer.Run();
    if (peer.count != kClaims) state.SkipWithError("the peer did not select every claim");
    state.PauseTiming();
    peer.Reset();
    state.ResumeTiming();
  }
}

// Both names run the same SQLite work, which doesn't depend on the claim kind; each engine run
// thereby has a peer with a matching name.
void Sqlite_UB92Run(benchmark::State& state) { SqliteRun(state); }
void Sqlite_1500Run(benchmark::State& state) { SqliteRun(state); }

// The iteration count is fixed at 3, so the library doesn't pick one from the measured time.
BENCHMARK(Engine_UB92Run)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_UB92Run)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Engine_1500Run)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_1500Run)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
