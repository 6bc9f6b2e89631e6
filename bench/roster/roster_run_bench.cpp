// A 99-line roster turned into claims against a claim list of 200,000
// claims of two lines each: the walk of the claim list with a line count per
// claim, the duplicate check, and per line four rows appended and the line's
// message written back. SQLite does the same in the same run (one
// transaction, an index on the claim list order and on the line key,
// prepared statements, journal and sync off). The run ends with the ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <unordered_set>

#include "bench/engine/ratio_main.h"
#include "libs/roster/claim_run.h"
#include "libs/roster/tests/roster_fixture.h"

namespace {

// Times GenerateRosterClaims against a hand-written SQLite version of the same job. Each side
// fills its claim list once, behind a function-local static, and keeps it for all passes, so
// claims generated by earlier passes stay in the list. A pass first adds a new roster with the
// clock stopped and then times the generation alone. The passes therefore depend on each other: a
// new roster's claims must differ from those of earlier rosters, or the duplicate check would
// refuse them and less work would be timed.
constexpr int kClaims = 200000;
constexpr int kRosterLines = 99;

std::string pcnOf(int i) { return "P" + std::to_string(i); }

roster::testing::RosterDataFolder& engineData() {
  // The lambda runs on the first call only, and later calls return the same folder. It is held by
  // a pointer that is not deleted, so its destructor does not run at exit.
  static roster::testing::RosterDataFolder* data = [] {
    auto* d = new roster::testing::RosterDataFolder();
    const DATA4 claims = d->table("BSCLAIM");
    const DATA4 lines = d->table("BSLINES");
    const FIELD4 claim = d4field(claims, "CLAIM"), location = d4field(claims, "LOCATION"),
                 status = d4field(claims, "STATUS"), lob = d4field(claims, "C_LOB"),
                 payer = d4field(claims, "C_PAYER_I"), prov = d4field(claims, "C_BILLPROV"),
                 pcn = d4field(claims, "C_PCN"), from = d4field(claims, "C_SERVFROM"),
                 thru = d4field(claims, "C_SERVTHRU"), total = d4field(claims, "C_TOTCHGS");
    const FIELD4 lineClaim = d4field(lines, "CLAIM"), lineNo = d4field(lines, "LINE"),
                 charges = d4field(lines, "L_CHARGES");
    for (int i = 1; i <= kClaims; ++i) {
      d4appendStart(claims, 0);
      // d4appendStart leaves the previous record's contents in the buffer. Blanking it keeps the
      // fields not assigned below empty instead of carrying old values over.
      d4blank(claims);
      f4assignDouble(claim, i);
      f4assign(location, "CL");
      f4assign(status, "UNP");
      f4assign(lob, "MCB");
      f4assign(payer, "MEDICARE");
      f4assign(prov, "PRV123");
      f4assign(pcn, pcnOf(i).c_str());
      f4assign(from, "20220301");
      f4assign(thru, "20220301");
      f4assignDouble(total, 25);
      d4append(claims);
      for (int l = 1; l <= 2; ++l) {
        d4appendStart(lines, 0);
        d4blank(lines);
        f4assignDouble(lineClaim, i);
        f4assignDouble(lineNo, l);
        // The two charges, 15 and 10, add up to the claim's total of 25 set above.
        f4assignDouble(charges, l == 1 ? 15 : 10);
        d4append(lines);
      }
    }
    d4unlock(claims);
    d4unlock(lines);
    const DATA4 u = d->table("UTILMAST");
    d4top(u);
    d4lock(u, 1);
    // Starts at 200010, the same value as nextClaim in the SQLite run and above the highest claim
    // number appended here, 200000.
    f4assignDouble(d4field(u, "ID_7"), kClaims + 10);
    d4unlock(u);
    return d;
  }();
  return *data;
}

void Engine_RosterRun(benchmark::State& state) {
  auto& data = engineData();
  // Static like the data folder, so a repeated call of this function goes on with unused roster
  // numbers instead of starting again at 1.
  static int roster = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++roster;
    char date[16];
    // Gives each roster its own service date. Roster 1 gets 20230102, roster 27 gets 20230128 and
    // roster 28 moves on to 20230201. The day stays within 1 to 28, so it exists in every month,
    // and the dates repeat only after 336 rosters.
    std::snprintf(date, sizeof date, "2023%02d%02d", 1 + roster / 28 % 12, 1 + roster % 28);
    data.AddStandardRoster(roster, "I", kRosterLines, {{"R_SERVDATE", date}});
    auto request = data.Request(roster);
    state.ResumeTiming();
    const int code = roster::GenerateRosterClaims(request, {});
    if (code != 0) state.SkipWithError("run failed");
  }
}

// Owns the in-memory database and its seed rows, which have the same values as the engine's claim
// list. Statements handed out by prepare belong to the caller.
struct Sqlite {
  sqlite3* db = nullptr;
  Sqlite() {
    sqlite3_open(":memory:", &db);
    exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    // The index on location and claim lets the walk select one location and read it in claim order
    // without a sort. The index on line(claim) serves the line count made for each claim.
    exec("CREATE TABLE claim(claim INTEGER, location TEXT, status TEXT, lob TEXT, payer TEXT, prov TEXT, pcn TEXT,"
         " sfrom TEXT, sthru TEXT, total REAL, clerk TEXT, patlname TEXT, diag TEXT);"
         "CREATE INDEX cl_only ON claim(location, claim);"
         "CREATE TABLE line(claim INTEGER, line INTEGER, hcpcs TEXT, charges REAL, lfrom TEXT, pos TEXT);"
         "CREATE INDEX l_claim ON line(claim);"
         "CREATE TABLE payer(claim INTEGER, payid TEXT, lob TEXT, insid TEXT, lname TEXT);"
         "CREATE INDEX cp_claim ON payer(claim);"
         "CREATE TABLE rosterline(roster INTEGER, line INTEGER, pcn TEXT, lname TEXT, errmsg TEXT);"
         "CREATE INDEX rl_roster ON rosterline(roster);"
         "CREATE TABLE roster(roster INTEGER PRIMARY KEY, location TEXT, totcnt INTEGER, totchg REAL);");
    exec("BEGIN");
    sqlite3_stmt* c = prepare("INSERT INTO claim VALUES(?,'CL','UNP','MCB','MEDICARE','PRV123',?,'20220301',"
                              "'20220301',25,'','','')");
    sqlite3_stmt* l = prepare("INSERT INTO line VALUES(?,?,'',?,'20220301','60')");
    for (int i = 1; i <= kClaims; ++i) {
      sqlite3_bind_int(c, 1, i);
      const std::string pcn = pcnOf(i);
      // SQLITE_TRANSIENT makes SQLite take its own copy. The binding outlives the reset, while pcn
      // is destroyed at the end of each turn of the loop.
      sqlite3_bind_text(c, 2, pcn.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(c);
      sqlite3_reset(c);
      for (int n = 1; n <= 2; ++n) {
        sqlite3_bind_int(l, 1, i);
        sqlite3_bind_int(l, 2, n);
        sqlite3_bind_double(l, 3, n == 1 ? 15 : 10);
        sqlite3_step(l);
        sqlite3_reset(l);
      }
    }
    sqlite3_finalize(c);
    sqlite3_finalize(l);
    exec("COMMIT");
  }
  // sqlite3_close refuses to close while statements are still open, so each prepared statement has
  // to be finalized before this runs.
  ~Sqlite() { sqlite3_close(db); }
  void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    return s;
  }
};

void Sqlite_RosterRun(benchmark::State& state) {
  static Sqlite sql;
  static int roster = 0;
  // The first generated claim gets 200011. The counter is static because the claims of earlier
  // passes stay in the table.
  static int nextClaim = kClaims + 10;
  for (auto _ : state) {
    state.PauseTiming();
    ++roster;
    // The roster and its lines are committed before the clock starts, so the timed transaction
    // below holds only the generation.
    sql.exec("BEGIN");
    sqlite3_stmt* addLine = sql.prepare("INSERT INTO rosterline VALUES(?,?,?,'DOE','')");
    for (int i = 1; i <= kRosterLines; ++i) {
      sqlite3_bind_int(addLine, 1, roster);
      sqlite3_bind_int(addLine, 2, i);
      const std::string pcn = "PCN" + std::to_string(i);
      sqlite3_bind_text(addLine, 3, pcn.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(addLine);
      sqlite3_reset(addLine);
    }
    sqlite3_finalize(addLine);
    sql.exec(("INSERT INTO roster VALUES(" + std::to_string(roster) + ",'RL',0,0)").c_str());
    sql.exec("COMMIT");
    state.ResumeTiming();

    sql.exec("BEGIN");
    std::unordered_set<std::string> seen;
    sqlite3_stmt* walk = sql.prepare(
        "SELECT claim, status, lob, payer, prov, pcn, sfrom, sthru, total FROM claim WHERE location='CL' ORDER BY claim");
    sqlite3_stmt* count = sql.prepare("SELECT count(*) FROM line WHERE claim=?");
    while (sqlite3_step(walk) == SQLITE_ROW) {
      // Column 1 is the status. The seeded claims are all UNP, so none is skipped, but the
      // comparison is still paid for on each row.
      if (std::string(reinterpret_cast<const char*>(sqlite3_column_text(walk, 1))) == "DEL") continue;
      sqlite3_bind_int(count, 1, sqlite3_column_int(walk, 0));
      sqlite3_step(count);
      std::string key;
      // Joins lob, payer, provider, pcn and both dates, then the total and the line count. Claim 1
      // gives MCB, MEDICARE, PRV123, P1, 20220301 twice, 25.000000 and 2, without separators.
      for (int col = 2; col <= 7; ++col) key += reinterpret_cast<const char*>(sqlite3_column_text(walk, col));
      key += std::to_string(sqlite3_column_double(walk, 8)) + std::to_string(sqlite3_column_int(count, 0));
      seen.insert(key);
      // The reset comes after the count has been read, because a column value is gone once its
      // statement is reset.
      sqlite3_reset(count);
    }
    // The walk is closed before the inserts below, since SQLite leaves it open whether a running
    // select sees rows added to its own table.
    sqlite3_finalize(walk);
    sqlite3_finalize(count);
    sqlite3_stmt* lines = sql.prepare("SELECT rowid, pcn FROM rosterline WHERE roster=? ORDER BY line, rowid");
    sqlite3_stmt* addClaim = sql.prepare(
        "INSERT INTO claim VALUES(?,'CL','UNP','MCB','MEDICARE','PRV123',?,'20230615','20230615',25,'CLERK1','DOE',"
        "'V0481')");
    sqlite3_stmt* addServiceLine = sql.prepare("INSERT INTO line VALUES(?,?,?,?,'20230615','60')");
    sqlite3_stmt* addPayer = sql.prepare("INSERT INTO payer VALUES(?,'MEDICARE','MCB','HIC','DOE')");
    sqlite3_stmt* message = sql.prepare("UPDATE rosterline SET errmsg='' WHERE rowid=?");
    sqlite3_bind_int(lines, 1, roster);
    int generated = 0;
    while (sqlite3_step(lines) == SQLITE_ROW) {
      const std::string pcn = reinterpret_cast<const char*>(sqlite3_column_text(lines, 1));
      // Must be put together in the same order and number format as the key of the walk, or equal
      // claims would not be recognised. to_string(25.0) gives 25.000000 on both sides. The
      // roster's numbers read PCN1 and the seeded ones P1, so seeded claims do not match.
      std::string key = "MCBMEDICAREPRV123" + pcn + "2023061520230615" + std::to_string(25.0) + "2";
      // insert reports false when the key is already there. A duplicate gets no claim number and
      // no rows, and a second line with the same key in this roster would be caught too.
      if (seen.insert(key).second) {
        const int number = ++nextClaim;
        for (int n = 1; n <= 2; ++n) {
          sqlite3_bind_int(addServiceLine, 1, number);
          sqlite3_bind_int(addServiceLine, 2, n);
          sqlite3_bind_text(addServiceLine, 3, n == 1 ? "90658" : "G0008", -1, SQLITE_STATIC);
          sqlite3_bind_double(addServiceLine, 4, n == 1 ? 15 : 10);
          sqlite3_step(addServiceLine);
          sqlite3_reset(addServiceLine);
        }
        sqlite3_bind_int(addPayer, 1, number);
        sqlite3_step(addPayer);
        sqlite3_reset(addPayer);
        sqlite3_bind_int(addClaim, 1, number);
        sqlite3_bind_text(addClaim, 2, pcn.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(addClaim);
        sqlite3_reset(addClaim);
        ++generated;
      }
      // Done for each line, duplicate or not, as it stands outside the branch.
      sqlite3_bind_int64(message, 1, sqlite3_column_int64(lines, 0));
      sqlite3_step(message);
      sqlite3_reset(message);
    }
    for (sqlite3_stmt* s : {lines, addClaim, addServiceLine, addPayer, message}) sqlite3_finalize(s);
    // The roster row goes from RL to GR and takes the number of claims made, 99 when no line is a
    // duplicate.
    sql.exec(("UPDATE roster SET location='GR', totcnt=" + std::to_string(generated) +
              " WHERE roster=" + std::to_string(roster))
                 .c_str());
    sql.exec("COMMIT");
    // The next roster is a different day: its claims are no duplicates.
    state.PauseTiming();
    // Each roster here has the same patient numbers and the fixed date 20230615. Without the
    // changed sfrom, the next walk would collect the keys of these claims and all 99 lines would
    // be refused. The bound 200000 has to follow kClaims.
    sql.exec("UPDATE claim SET sfrom='x' WHERE claim>200000");
    state.ResumeTiming();
  }
}

// A fixed count of five passes keeps the growth of both claim lists the same, as each pass adds
// its claims for good.
BENCHMARK(Engine_RosterRun)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Sqlite_RosterRun)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
