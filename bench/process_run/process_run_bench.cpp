// The claim processing run over an institutional header table of 500,000
// claims, 10,000 of them waiting unprocessed in the claim list (50,000 in
// the list in all, spread over the table or, with the argument "recent",
// the most recent ones). Measured in one run, medians of several:
//   - the whole run with a validation that returns at once: the run's own
//     share (selection, claim records, counts, progress texts, results file);
//   - the selection scan alone (a filter that matches nothing);
//   - SQLite selecting the same claims through an index on (LOCATION, CLAIM)
//     and applying the same test (journal off, synchronous off, 256 MB cache).
// Prints the times, the ratio of the two selections and claims per second.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/process_run/process_bench_support.h"
#include "claims/operations/processing/process_run.h"
#include "claims/operations/processing/process_selection.h"
#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/test_paths.h"

namespace {

namespace pr = claims::operations::processing;
using Clock = std::chrono::steady_clock;

constexpr long kClaims = 500000;
constexpr long kInList = 50000;
constexpr long kEvery = 5;  // one waiting claim in 5 of those in the list, the others clean

// Where the list's claims lie: spread over the table (one in ten), or the
// most recent ones, as claims leave the list in about the order they came.
bool g_recent = false;
bool InList(long n) { return g_recent ? n > kClaims - kInList : n % (kClaims / kInList) == 0; }

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

template <class Fn>
double Median(int runs, Fn fn) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    fn();
    t.push_back(Seconds(start));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

const char* StatusOf(long n) { return InList(n) && (n / (g_recent ? 1 : kClaims / kInList)) % kEvery == 0 ? "UNP" : "CLN"; }
const char* LocationOf(long n) { return InList(n) ? "CL" : "TR"; }
std::string ProviderOf(long n) { return "PROV" + std::to_string(n % 7); }

void BuildEngineTable() {
  dbaccess::TCBDataDictionary dict("cbdBench");
  dict.SetDataBaseName(core::kMainDataBaseName);
  dict.LoadDictionary();
  dict.SelectDescription("Institutional Claims");
  dict.UpdateStructures();
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("BCCLAIM");
  t.Exclusive = dbaccess::TExclusive::exTrue;
  t.Open();
  const DATA4 d = t.DataHandle();
  const FIELD4 claim = d4field(d, "CLAIM"), status = d4field(d, "STATUS"), location = d4field(d, "LOCATION"),
               lob = d4field(d, "C_LOB"), tob = d4field(d, "C_TOB"), prov = d4field(d, "C_BILLPROV"),
               clerk = d4field(d, "CLERK"), charges = d4field(d, "C_TOTCHGS"), name = d4field(d, "C_PATLNAME");
  for (long n = 1; n <= kClaims; ++n) {
    d4appendStart(d, 0);
    d4blank(d);
    f4assignLong(claim, n);
    f4assign(status, StatusOf(n));
    f4assign(location, LocationOf(n));
    f4assign(lob, "MCA");
    f4assign(tob, "131");
    f4assign(prov, ProviderOf(n).c_str());
    f4assign(clerk, "BENCH");
    f4assignDouble(charges, 125.5);
    f4assign(name, "LINDQVIST");
    d4append(d);
  }
  t.Close();
}

sqlite3* BuildSqlite(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;"
               "CREATE TABLE bcclaim(claim INTEGER, status TEXT, location TEXT, c_lob TEXT, c_tob TEXT,"
               " c_billprov TEXT, clerk TEXT, c_totchgs REAL, c_patlname TEXT);"
               "CREATE INDEX cl_only ON bcclaim(location, claim);",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO bcclaim VALUES(?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
  for (long n = 1; n <= kClaims; ++n) {
    const std::string prov = ProviderOf(n);
    sqlite3_bind_int64(ins, 1, n);
    sqlite3_bind_text(ins, 2, StatusOf(n), -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 3, LocationOf(n), -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 4, "MCA", -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 5, "131", -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 6, prov.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 7, "BENCH", -1, SQLITE_STATIC);
    sqlite3_bind_double(ins, 8, 125.5);
    sqlite3_bind_text(ins, 9, "LINDQVIST", -1, SQLITE_STATIC);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return db;
}

std::size_t SqliteSelect(sqlite3* db, const pr::TProcessClaimsInfo& info) {
  static sqlite3_stmt* q = nullptr;
  if (!q)
    sqlite3_prepare_v2(db,
                       "SELECT claim, status, c_lob, c_tob, c_billprov, clerk FROM bcclaim"
                       " WHERE location = 'CL' ORDER BY claim",
                       -1, &q, nullptr);
  const pr::ProcessSelection selection(info, true, false);
  std::vector<long> claims;
  const auto text = [](sqlite3_stmt* s, int c) {
    return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                            static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
  };
  while (sqlite3_step(q) == SQLITE_ROW) {
    const pr::ClaimSelectionRow row{text(q, 1), text(q, 2), text(q, 3), text(q, 4), text(q, 5)};
    if (pr::IsClaimSelectedForProcessing(row, selection)) claims.push_back(sqlite3_column_int64(q, 0));
  }
  sqlite3_reset(q);
  return claims.size();
}

}  // namespace

int main(int argc, char** argv) {
  g_recent = argc > 1 && std::string(argv[1]) == "recent";
  std::printf("the list's claims: %s\n", g_recent ? "the most recent" : "spread over the table");
  const process_bench::Installation here("process-run-bench", false);
  const std::string &root = here.root, &data = here.data, &install = here.install;

  std::printf("building %ld claims ...\n", kClaims);
  BuildEngineTable();
  sqlite3* lite = BuildSqlite(root + "bench.sqlite");

  core::Core c;
  c.folders = {root, install, data, install + "private/", install};
  c.settings.DumpUB92ProcessRunResults = true;
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope(ui);
  core::OpenSharedTable(core::kSharedBCClaim);

  long validated = 0;
  pr::ProcessRunEnvironment env;
  env.core = &c;
  env.interaction = &ui;
  env.processClaim = [&validated](long, bool, edits::TEditValidationList*) -> std::uint8_t {
    ++validated;
    return 0;
  };
  env.processRunCleanup = [] {};

  struct View : pr::ProcessRunView {
    void ShowProcessProgress(const std::string& text, bool) override { last = text; }
    bool CancelRequested() const override { return false; }
    void SetCancelRequested() override {}
    std::string last;
  } view;
  env.view = &view;

  constexpr int kRuns = 5;
  pr::TProcessClaimsInfo info;
  const double whole = Median(kRuns, [&] {
    info = {};
    ui.clear();
    pr::ProcessClaimsRun(pr::InstitutionalProcessing(), env).Run(info, false, true);
  });
  const int selected = info.SelectedCount;
  const double scan = Median(kRuns, [&] {
    pr::TProcessClaimsInfo none;
    none.LobFilter = "ZZZ";
    ui.clear();
    pr::ProcessClaimsRun(pr::InstitutionalProcessing(), env).Run(none, false, true);
  });
  std::size_t liteSelected = 0;
  const double sqlite = Median(kRuns, [&] {
    pr::TProcessClaimsInfo all;
    liteSelected = SqliteSelect(lite, all);
  });
  std::printf("claims selected: engine %d, SQLite %zu; validations %ld\n", selected, liteSelected, validated);
  std::printf("run with an instant validation: %.3f s (%.0f claims/s)\n", whole, selected / whole);
  std::printf("selection scan alone:          %.3f s\n", scan);
  std::printf("SQLite selection:              %.3f s\n", sqlite);
  std::printf("selection engine / SQLite:     %.2f (goal at most 2)\n", scan / sqlite);

  core::CloseSharedTable(core::kSharedBCClaim);
  sqlite3_close(lite);
  return 0;
}
