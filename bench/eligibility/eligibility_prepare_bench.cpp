// A whole 270 prepare run (process table, library, move to "TR") of 10,000
// clean requests among 200,000, the other 190,000 already sent. The goal is
// at least 1,000 requests a second. SQLite does the run's selection and
// update in the same run (an index on location and number, prepared
// statements, one transaction, journal and sync off). The run ends with the
// ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "bench/engine/ratio_main.h"
#include "eligibility/prepare/eligibility_prepare_run.h"
#include "outside/rwtbxelg/tests/eligibility_fixture.h"

namespace {

constexpr int kRequests = 200000;
// Has to divide kRequests evenly: 200,000 / 10,000 gives a step of 20, so isClean() picks 20, 40
// and so on up to 200,000, exactly 10,000 numbers.
constexpr int kClean = 10000;

// Answers yes to questions so that none of them stops the run, and drops messages and progress so
// that no output is timed.
class QuietHost : public eligibility::EligibilityPrepareHost {
 public:
  void Log(std::string_view) override {}
  void Show(std::string_view, platform::MessageKind) override {}
  bool AskYesNo(std::string_view) override { return true; }
  void Status(std::string_view) override {}
  void Progress(const eligibility::TEligibilityPrepareStatus&) override {}
  void Breathe() override {}
  void ArmLibraryCancel(bool) override {}
  void MarkDatabaseError() override {}
};

bool isClean(int i) { return i % (kRequests / kClean) == 0; }

// The installation is built on the first call, which comes before the timed loop, and is reused
// afterwards. It is never deleted, so its destructor does not run at exit.
rwtbxelg::testing::EligibilityInstallation& site() {
  static auto* s = [] {
    auto* site = new rwtbxelg::testing::EligibilityInstallation(true);
    site->AddSubmitter({{"S_TYPE", "U"}, {"S_ID", "SUB"}});
    for (int i = 1; i <= kRequests; ++i)
      site->AddRequest(i, {{"E_LOCATION", isClean(i) ? "EL" : "TR"}, {"E_SBID01", "W" + std::to_string(i)}});
    return site;
  }();
  return *s;
}

// The run's requests back in "EL" for the next iteration.
void reactivate(DATA4 requests) {
  const FIELD4 number = d4field(requests, "E_REQNUM"), location = d4field(requests, "E_LOCATION");
  d4tagSelect(requests, 0);
  for (int i = kRequests / kClean; i <= kRequests; i += kRequests / kClean) {
    d4go(requests, i);
    // Request i is expected at record i, the order site() added them in. A record with another
    // number is left as it is.
    if (static_cast<int>(f4double(number)) != i) continue;
    d4lock(requests, i);
    f4assign(location, "EL");
    d4write(requests, i);
  }
  d4unlock(requests);
}

void Engine_EligibilityPrepare(benchmark::State& state) {
  auto& s = site();
  QuietHost host;
  eligibility::EligibilityPrepareSettings settings;
  for (auto _ : state) {
    state.PauseTiming();
    std::remove((s.serverDir() + "BCREQ270.DAT").c_str());
    eligibility::EligibilityPrepareRun run(eligibility::EligibilityPrepareKindOf(true), settings, host, s.session(),
                                           s.requests(), {s.dataDir(), s.serverDir(), s.installDir(), s.programDir()});
    auto request = s.PrepareRequest();
    state.ResumeTiming();
    // The count also depends on reactivate(): a request still in "TR" from the pass before would
    // leave WrittenCount short of 10,000.
    if (!run.RunEligibilityRequestPrepare(request) || request.WrittenCount != kClean)
      state.SkipWithError("run failed");
    state.PauseTiming();
    reactivate(s.requests());
    state.ResumeTiming();
  }
  // Counts the clean requests, 3 x 10,000 = 30,000, not the 200,000 in the table, so the reported
  // rate can be held against the goal.
  state.SetItemsProcessed(state.iterations() * kClean);
}

struct Sqlite {
  sqlite3* db = nullptr;
  Sqlite() {
    // An in-memory database lasts as long as its connection, so the object has to live through all
    // the iterations.
    sqlite3_open(":memory:", &db);
    exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    exec("CREATE TABLE request(reqnum INTEGER, location TEXT, status TEXT, lob TEXT, isid TEXT, irid TEXT,"
         " sbid TEXT, sblname TEXT, ptlname TEXT, pcn TEXT, traceno TEXT, procdate TEXT);"
         "CREATE INDEX el_only ON request(location, reqnum);"
         "CREATE TABLE process(reqnum INTEGER, recno INTEGER, lob TEXT, isid TEXT, irid TEXT, sbid TEXT,"
         " traceno TEXT, requested INTEGER);");
    exec("BEGIN");
    // The empty traceno matters: after a pass, a filled one tells the requests just moved from
    // those that were in "TR" from the start.
    sqlite3_stmt* add = prepare("INSERT INTO request VALUES(?,?,'CLN','BC','12345','1234567893',?,'DOE','DOE',"
                                "'PCN','','')");
    for (int i = 1; i <= kRequests; ++i) {
      sqlite3_bind_int(add, 1, i);
      sqlite3_bind_text(add, 2, isClean(i) ? "EL" : "TR", -1, SQLITE_STATIC);
      const std::string id = "W" + std::to_string(i);
      // SQLite copies the text, as id is gone at the end of this pass while the binding stays
      // until the next one.
      sqlite3_bind_text(add, 3, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(add);
      sqlite3_reset(add);
    }
    sqlite3_finalize(add);
    exec("COMMIT");
  }
  ~Sqlite() { sqlite3_close(db); }
  void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  // The caller has to finalize the statement; sqlite3_close refuses to close a connection that
  // still has open ones.
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    return st;
  }
};

void Sqlite_EligibilityPrepare(benchmark::State& state) {
  static Sqlite sql;
  for (auto _ : state) {
    sql.exec("BEGIN");
    sql.exec("DELETE FROM process");
    // The index on location and reqnum finds the "EL" rows already in reqnum order, so no sort is
    // needed; status is checked on the row.
    sqlite3_stmt* select = sql.prepare(
        "SELECT rowid, reqnum, lob, isid, irid, sbid FROM request WHERE location='EL' AND status='CLN' ORDER BY "
        "reqnum");
    sqlite3_stmt* add = sql.prepare("INSERT INTO process VALUES(?,?,?,?,?,?,?,1)");
    while (sqlite3_step(select) == SQLITE_ROW) {
      sqlite3_bind_int(add, 1, sqlite3_column_int(select, 1));
      sqlite3_bind_int64(add, 2, sqlite3_column_int64(select, 0));
      // Columns count from 0 and parameters from 1, and parameter 2 holds the rowid: column 2
      // (lob) goes to parameter 3, column 5 (sbid) to parameter 6.
      for (int c = 2; c <= 5; ++c)
        sqlite3_bind_text(add, c + 1, reinterpret_cast<const char*>(sqlite3_column_text(select, c)), -1,
                          SQLITE_TRANSIENT);
      // Request 40 gets the trace number "I40-1".
      const std::string trace = "I" + std::to_string(sqlite3_column_int(select, 1)) + "-1";
      sqlite3_bind_text(add, 7, trace.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(add);
      sqlite3_reset(add);
    }
    sqlite3_stmt* rows = sql.prepare("SELECT reqnum, traceno FROM process WHERE requested=1");
    // The loop reads process and changes request, so the updates do not disturb the rows being
    // read.
    sqlite3_stmt* update = sql.prepare(
        "UPDATE request SET location='TR', procdate='20231001', traceno=? WHERE location='EL' AND reqnum=?");
    while (sqlite3_step(rows) == SQLITE_ROW) {
      sqlite3_bind_text(update, 1, reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(update, 2, sqlite3_column_int(rows, 0));
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    for (sqlite3_stmt* st : {select, add, rows, update}) sqlite3_finalize(st);
    sql.exec("COMMIT");
    state.PauseTiming();
    // This has to come before traceno is cleared: the filled trace number is what picks the 10,000
    // moved rows out of the 200,000 in "TR".
    sql.exec("UPDATE request SET location='EL' WHERE traceno<>'' AND location='TR'");
    sql.exec("UPDATE request SET traceno=''");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kClean);
}

BENCHMARK(Engine_EligibilityPrepare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_EligibilityPrepare)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
