// The provider usage count of the delete confirmation over 100,000
// institutional claims with two payer rows each, in one folder: the claims
// walked in claim order, each with a seek into its payer rows. SQLite counts
// the same join (claims not deleted whose payer rows name the provider, by
// location) in the same run; the run ends with the time ratio. The goal is
// at least 50,000 claims a second.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/engine/ratio_main.h"
#include "bench/temp_folder.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "platform/testing/test_paths.h"
#include "platform/usersettings/user_settings.h"
#include "reference/parties/providers/provider_usage.h"

namespace {

using reference::parties::providers::ProviderUsageCounter;

constexpr int kClaims = 100000;
// Provider 7 lies outside the filler ranges 100 to 139 and 200 to 229, so just the planted rows
// match. They fall on claims divisible by 50 (first row) and on those leaving 25 (second row):
// 4,000 claims, never both rows of one claim. 41 of them are also divisible by 97 and so deleted,
// which leaves 3,959 for the SQLite count.
constexpr int kProvider = 7;

benchsupport::TempFolder& folder() {
  static benchsupport::TempFolder f("provider-usage-bench");
  return f;
}
std::string dataDir() { return folder().path + "data/"; }
std::string sqlitePath() { return folder().path + "claims.sqlite"; }

const char* Location(int i) { return i % 3 == 0 ? "CL" : i % 3 == 1 ? "TR" : "PD"; }
// The other claims get an empty text rather than a NULL, because in SQL a NULL status would fail
// the test status <> 'DEL' and drop the claim from the count.
const char* Status(int i) { return i % 97 == 0 ? "DEL" : ""; }
// The provider of the claim's first and second payer row.
int FirstProvider(int i) { return i % 50 == 0 ? kProvider : 100 + i % 40; }
int SecondProvider(int i) { return i % 50 == 25 ? kProvider : 200 + i % 30; }

// One helper opens either table: finding the C_CLAIM or the CP_CLAIM tag shows that an index came
// open with the data file. The index has to be open during the appends, as only open indexes are
// kept up to date with new records.
DATA4 OpenIndexed(CODE4 c4, const std::string& path) {
  DATA4 d = d4open(c4, path.c_str());
  if (d && !d4tag(d, "C_CLAIM") && !d4tag(d, "CP_CLAIM")) {
    // The failed tag lookups may leave an error code set, and it has to be cleared before the
    // index is opened explicitly. A null name makes i4open take the data file's own name.
    code4errorCode(c4, 0);
    i4open(d, nullptr);
  }
  return d;
}

struct Tables {
  Tables() {
    std::filesystem::create_directories(dataDir());
    // The configuration folder is redirected before the first settings write, so the data
    // directory is stored under the temporary folder and not in the user's own settings.
    setenv("XDG_CONFIG_HOME", (folder().path + "config").c_str(), 1);
    platform::UserSettings().writeString("General", "DataDirectory", dataDir());
    {
      // The dictionary engine lives just in this block: it creates the two tables with their
      // indexes, and is gone before the rows are appended through a plain CODE4 below.
      dbaccess::TCBEngine engine{"cbeProviderUsageBench"};
      dbaccess::TCBDataBase db{core::kMainDataBaseName};
      db.SetCBEngine(&engine);
      db.SetDataPath(dataDir());
      db.StruFile = kestr::testing::kInstallStru;
      dbaccess::TCBDataDictionary dict("cbdProviderUsageBench");
      dict.SetDataBaseName(core::kMainDataBaseName);
      dict.LoadDictionary();
      dict.SelectDescription("Institutional Claims");
      dict.SelectDescription("Institutional Claim Payers");
      dict.UpdateStructures();
      db.SetCBEngine(nullptr);
    }
    CODE4 c4 = code4initP();
    // The access mode applies to files opened after it is set, so it precedes both opens.
    code4accessMode(c4, 1);
    DATA4 claims = OpenIndexed(c4, dataDir() + "BCCLAIM.DBF");
    DATA4 payers = OpenIndexed(c4, dataDir() + "BCCPAYER.DBF");
    sqlite3* db = nullptr;
    sqlite3_open(sqlitePath().c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE TABLE claim(claim INTEGER PRIMARY KEY, status TEXT, location TEXT);"
                 "CREATE TABLE cpayer(cp_claim INTEGER, cp_provrec INTEGER);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* addClaim = nullptr;
    sqlite3_stmt* addPayer = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO claim VALUES(?,?,?)", -1, &addClaim, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO cpayer VALUES(?,?)", -1, &addPayer, nullptr);
    for (int i = 1; i <= kClaims; ++i) {
      d4appendStart(claims, 0);
      // Blanking clears the record buffer, so fields that are not assigned below carry nothing
      // over from the previous record.
      d4blank(claims);
      f4assignLong(d4field(claims, "CLAIM"), i);
      f4assign(d4field(claims, "STATUS"), Status(i));
      f4assign(d4field(claims, "LOCATION"), Location(i));
      d4append(claims);
      sqlite3_bind_int(addClaim, 1, i);
      // SQLITE_STATIC makes no copy, which is sound here because Status and Location return string
      // literals.
      sqlite3_bind_text(addClaim, 2, Status(i), -1, SQLITE_STATIC);
      sqlite3_bind_text(addClaim, 3, Location(i), -1, SQLITE_STATIC);
      sqlite3_step(addClaim);
      sqlite3_reset(addClaim);
      for (int provider : {FirstProvider(i), SecondProvider(i)}) {
        d4appendStart(payers, 0);
        d4blank(payers);
        f4assignLong(d4field(payers, "CP_CLAIM"), i);
        f4assignLong(d4field(payers, "CP_PROVREC"), provider);
        d4append(payers);
        sqlite3_bind_int(addPayer, 1, i);
        sqlite3_bind_int(addPayer, 2, provider);
        sqlite3_step(addPayer);
        sqlite3_reset(addPayer);
      }
    }
    sqlite3_finalize(addClaim);
    sqlite3_finalize(addPayer);
    // The index is built after the rows are in, which spares the inserts its upkeep. It serves the
    // lookup by claim in the EXISTS subquery.
    sqlite3_exec(db, "COMMIT; CREATE INDEX cp_claim ON cpayer(cp_claim);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    d4close(claims);
    d4close(payers);
    code4initUndo(c4);
  }
};

Tables& tables() {
  // Built on the first call and shared by both benchmarks. Each calls tables() ahead of its timing
  // loop, so the building is not measured.
  static Tables t;
  return t;
}

void Engine_UsageCount(benchmark::State& state) {
  tables();
  CODE4 c4 = code4initP();
  int found = 0;
  for (auto _ : state) {
    // A new counter for each pass starts the counts from zero, while the CODE4 is set up once
    // outside the measured loop.
    ProviderUsageCounter counter(kProvider, true);
    if (!counter.CountFolder(c4, false, dataDir())) state.SkipWithError(counter.Failure.c_str());
    found = counter.Counts.PreTransmit + counter.Counts.Transmitted + counter.Counts.Paid;
    benchmark::DoNotOptimize(found);
  }
  state.counters["references"] = found;
  state.SetItemsProcessed(state.iterations() * kClaims);
  code4initUndo(c4);
}

void Sqlite_UsageCount(benchmark::State& state) {
  tables();
  sqlite3* db = nullptr;
  sqlite3_open_v2(sqlitePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* q = nullptr;
  // EXISTS counts a claim once however many of its payer rows name the provider. The groups by
  // location are added up below into one total, comparable with the engine's three counts.
  sqlite3_prepare_v2(db,
                     "SELECT location, count(*) FROM claim c WHERE status <> 'DEL' AND EXISTS "
                     "(SELECT 1 FROM cpayer p WHERE p.cp_claim = c.claim AND p.cp_provrec = ?) GROUP BY location",
                     -1, &q, nullptr);
  int found = 0;
  for (auto _ : state) {
    found = 0;
    sqlite3_bind_int(q, 1, kProvider);
    while (sqlite3_step(q) == SQLITE_ROW) found += sqlite3_column_int(q, 1);
    // Without the reset, the next pass could not bind the provider again, since SQLite refuses a
    // bind on a statement that has been stepped and not reset.
    sqlite3_reset(q);
    benchmark::DoNotOptimize(found);
  }
  state.counters["references"] = found;
  state.SetItemsProcessed(state.iterations() * kClaims);
  sqlite3_finalize(q);
  sqlite3_close(db);
}

BENCHMARK(Engine_UsageCount)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_UsageCount)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
