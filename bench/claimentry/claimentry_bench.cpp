// Opening an institutional claim for edit as the claim form does: the header
// lock, the backup copy (PreserveClaimUB92) and LoadClaim with every child
// row locked, for a claim of 100 and of 1,000 lines (3 payers, 20 codes, an
// SVD row and its "CL" row on every line, payer CAS and amount rows, the
// claim-level paperwork, notes, names and reference IDs filled). SQLite does
// the same row copy (to the negated number, after deleting the old copy) and
// reads every row of the claim in the same run (journal off, synchronous
// off, 256 MB cache, prepared statements, an index on the claim number of
// every table). Prints the median of several runs of each and the ratios.
#include <ftw.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "claims/institutional/document/institutional_document.h"
#include "core/core_state.h"
#include "core/recordsets/claim_record_sets.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/test_paths.h"

namespace {

namespace fs = std::filesystem;
namespace doc = claims::institutional::document;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;

struct Folder {
  std::string path;
  Folder() {
    char templ[] = "/tmp/claimentry-bench-XXXXXX";
    path = std::string(mkdtemp(templ)) + "/";
  }
  ~Folder() {
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
};

// One child row: its table and the values that key it.
struct Row {
  std::string table;
  std::map<std::string, std::string> values;
};

std::vector<Row> ClaimRows(long claim, int lines) {
  const std::string n = std::to_string(claim);
  std::vector<Row> rows;
  rows.push_back({"BCCLAIM", {{"CLAIM", n}, {"C_COBIND", "Y"}, {"C_LOB", "MCR"}, {"C_PATLNAME", "Lindqvist"}}});
  for (int p = 1; p <= 3; ++p)
    rows.push_back({"BCCPAYER", {{"CP_CLAIM", n}, {"CP_PAYSEQ", "0" + std::to_string(p)}, {"CP_PAYID", "P" + std::to_string(p)}}});
  const char* types[] = {"C", "O", "S", "V"};
  for (int c = 0; c < 20; ++c)
    rows.push_back({"BCCCODES", {{"CD_CLAIM", n}, {"CD_TYPE", types[c % 4]}, {"CD_SEQ", "0" + std::to_string(c / 4 + 1)}, {"CD_CODE", "A1"}}});
  for (int l = 1; l <= lines; ++l) {
    const std::string ln = std::to_string(l);
    rows.push_back({"BCLINES", {{"CLAIM", n}, {"LINE", ln}, {"L_REVCD", "0250"}, {"L_HCPCS", "J1234"}, {"L_UNITS", "2"}, {"L_TOTCHGS", "120.5"}}});
    rows.push_back({"BCLINESC", {{"LC_CLAIM", n}, {"LC_LINE", ln}, {"LC_SVDLN", "1"}, {"LC_PAYTP", "P"}, {"LC_PAIDAMT", "80"}}});
    rows.push_back({"BCCOB", {{"CO_CLAIM", n}, {"CO_TYPE", "CL"}, {"CO_LNSEQA", ln}, {"CO_LNSEQB", "1"}, {"CO_LNSEQC", "1"}, {"CO_GRPCD", "CO"}, {"CO_AMOUNT", "40.5"}}});
  }
  for (const char* t : {"CP", "CS", "MP", "MS"})
    for (int r = 1; r <= 3; ++r)
      rows.push_back({"BCCOB", {{"CO_CLAIM", n}, {"CO_TYPE", t}, {"CO_LNSEQC", std::to_string(r)}, {"CO_AMOUNT", "5"}}});
  for (int r = 1; r <= 10; ++r)
    rows.push_back({"BCRECRN", {{"RE_CLAIM", n}, {"RE_TYPE", "PWC"}, {"RE_SEQC", std::to_string(r)}, {"RE_PWRTC", "03"}}});
  for (int r = 1; r <= 20; ++r)
    rows.push_back({"BCRECRN", {{"RE_CLAIM", n}, {"RE_TYPE", "NKC"}, {"RE_SEQC", std::to_string(r)}, {"RE_NRTVA", "Note"}}});
  for (const char* role : {"OOPC", "RNDC", "REFC"})
    rows.push_back({"BCRECNM", {{"NM_CLAIM", n}, {"NM_TYPE", role}, {"NM_LNAME", "Okafor"}}});
  for (const char* role : {"ATTC", "OPRC", "OTHC", "OOPC", "RNDC", "REFC"})
    for (int r = 1; r <= 7; ++r)
      rows.push_back({"BCRECID", {{"ID_CLAIM", n}, {"ID_TYPE", role}, {"ID_SEQC", std::to_string(r)}, {"ID_ID", "X"}}});
  return rows;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

struct EngineRun {
  std::string dir;
  dbaccess::TCBEngine engine{"cbeClaimEntry"};
  dbaccess::TCBDataBase db{core::kMainDataBaseName};
  std::vector<dbaccess::TFileNode> files;

  explicit EngineRun(std::string folder) : dir(std::move(folder)) {
    fs::create_directories(dir);
    dbaccess::TCBEnv::Instance().ProgramFolder = dir;
    engine.SetLockAttempts(1);
    engine.SetLockEnforce(true);
    db.SetCBEngine(&engine);
    db.SetDataPath(dir);
    db.StruFile = kestr::testing::kInstallStru;
    dbaccess::TCBDataDictionary dict("cbdClaimEntry");
    dict.SetDataBaseName(core::kMainDataBaseName);
    dict.LoadDictionary();
    for (const auto& t : core::recordsets::kClaimTablesUB92)
      for (const dbaccess::TFileNode& f : dict.FileList())
        if (f.Name == t.TableName) {
          dict.SelectDescription(f.Description);
          files.push_back(f);
        }
    dict.UpdateStructures();
  }
  ~EngineRun() { db.SetCBEngine(nullptr); }

  void Fill(const std::vector<Row>& rows) {
    std::map<std::string, std::unique_ptr<dbaccess::TCBTable>> open;
    for (const Row& r : rows) {
      auto& t = open[r.table];
      if (!t) {
        t = std::make_unique<dbaccess::TCBTable>();
        t->DataBaseName = core::kMainDataBaseName;
        t->SetFileAlias(r.table);
        t->Open();
      }
      t->AppendStart();
      for (const auto& [field, value] : r.values) {
        if (t->FieldType(field) == 'N')
          t->ReplaceFloat(field, std::stod(value));
        else
          t->ReplaceString(field, value);
      }
      t->AppendEnd();
    }
    for (auto& [name, t] : open) t->Close();
  }

  // The claim form's open for edit; false when any step failed.
  bool Open(long claim, core::Core& c, platform::UserInteraction& ui) {
    dbaccess::TCBTable header;
    header.DataBaseName = core::kMainDataBaseName;
    header.SetFileAlias("BCCLAIM");
    header.Open();
    header.SetTag("C_CLAIM");
    if (!header.Seek(std::to_string(claim)) || !header.RecordLock()) return false;
    const core::recordsets::RecordSetContext ctx{header.EngineHandle(), dir, "BENCH", nullptr};
    if (!core::recordsets::PreserveClaimUB92(ctx, claim)) return false;
    doc::InstitutionalDocument d(c, ui);
    d.header = &header;
    d.claim = static_cast<std::int32_t>(claim);
    d.tables.Open();
    const bool ok = d.LoadClaim();
    d.tables.Close(false);
    header.Unlock();
    header.Close();
    return ok;
  }
};

struct SqlitePeer {
  sqlite3* db = nullptr;
  std::vector<dbaccess::TFileNode> files;
  std::map<std::string, std::string> keyOf;

  SqlitePeer(const std::string& path, const std::vector<dbaccess::TFileNode>& from) : files(from) {
    sqlite3_open(path.c_str(), &db);
    Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;");
    for (const auto& f : files) {
      std::string sql = "CREATE TABLE " + f.Name + " (";
      for (std::size_t i = 0; i < f.Fields.size(); ++i)
        sql += (i ? "," : "") + f.Fields[i].Name + (f.Fields[i].FieldType == 'N' ? " NUMERIC" : " TEXT");
      Exec(sql + ")");
      keyOf[f.Name] = f.Name == "BCLINES" ? "CLAIM" : f.Fields[0].Name;
      Exec("CREATE INDEX " + f.Name + "_K ON " + f.Name + "(" + keyOf[f.Name] + ")");
    }
  }
  ~SqlitePeer() { sqlite3_close(db); }
  void Exec(const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

  void Fill(const std::vector<Row>& rows) {
    Exec("BEGIN");
    for (const Row& r : rows) {
      std::string cols, vals;
      for (const auto& [field, value] : r.values) {
        cols += (cols.empty() ? "" : ",") + field;
        vals += (vals.empty() ? "'" : ",'") + value + "'";
      }
      Exec("INSERT INTO " + r.table + " (" + cols + ") VALUES (" + vals + ")");
    }
    Exec("COMMIT");
  }

  // The copy to the negated number and a read of every row and column.
  long Open(long claim) {
    long cells = 0;
    Exec("BEGIN");
    for (const auto& f : files) {
      const std::string& key = keyOf[f.Name];
      std::string others;
      for (std::size_t i = 0; i < f.Fields.size(); ++i)
        if (f.Fields[i].Name != key) others += "," + f.Fields[i].Name;
      Exec("DELETE FROM " + f.Name + " WHERE " + key + " = " + std::to_string(-claim));
      Exec("INSERT INTO " + f.Name + " (" + key + others + ") SELECT " + std::to_string(-claim) + others +
           " FROM " + f.Name + " WHERE " + key + " = " + std::to_string(claim));
    }
    Exec("COMMIT");
    for (const auto& f : files) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, ("SELECT * FROM " + f.Name + " WHERE " + keyOf[f.Name] + " = ?").c_str(), -1, &st,
                         nullptr);
      sqlite3_bind_int64(st, 1, claim);
      while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(st); ++i)
          if (sqlite3_column_text(st, i)) ++cells;
      sqlite3_finalize(st);
    }
    return cells;
  }
};

}  // namespace

int main() {
  Folder folder;
  core::Core c;
  c.folders = {folder.path, folder.path, folder.path, folder.path, folder.path};
  platform::RecordingInteraction ui;
  std::map<int, double> engineMs, sqliteMs;
  for (const int lines : {100, 1000}) {
    const long claim = lines;
    const std::string dir = folder.path + "l" + std::to_string(lines) + "/";
    EngineRun run(dir);
    const std::vector<Row> rows = ClaimRows(claim, lines);
    run.Fill(rows);
    SqlitePeer peer(dir + "peer.sqlite", run.files);
    peer.Fill(rows);
    std::vector<double> e, s;
    for (int i = 0; i < kRuns; ++i) {
      const auto a = Clock::now();
      if (!run.Open(claim, c, ui)) {
        std::printf("open for edit failed (%d lines)\n", lines);
        return 1;
      }
      const auto b = Clock::now();
      peer.Open(claim);
      const auto z = Clock::now();
      e.push_back(Ms(a, b));
      s.push_back(Ms(b, z));
    }
    engineMs[lines] = Median(e);
    sqliteMs[lines] = Median(s);
    std::printf("%4d lines (%zu rows): open for edit %.2f ms, SQLite %.2f ms, ratio %.2f\n", lines, rows.size(),
                engineMs[lines], sqliteMs[lines], engineMs[lines] / sqliteMs[lines]);
  }
  std::printf("1000 / 100 lines: %.2f (engine), %.2f (SQLite)\n", engineMs[1000] / engineMs[100],
              sqliteMs[1000] / sqliteMs[100]);
  return 0;
}
