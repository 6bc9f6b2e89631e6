// What the claim-entry benchmarks share: a scratch folder, the engine tables
// of a claim kind filled with a claim's rows, and the SQLite peer that copies
// and reads the same rows.
#pragma once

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
#include <span>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/recordsets/claim_record_sets.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/test_paths.h"

namespace claimentry_bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Odd, so that Median returns a true middle value: of seven sorted times, v[3], the fourth
// smallest.
inline constexpr int kRuns = 7;

struct Folder {
  std::string path;
  Folder() {
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array. The
    // slash added below lets callers append file names directly.
    char templ[] = "/tmp/claimentry-bench-XXXXXX";
    path = std::string(mkdtemp(templ)) + "/";
  }
  ~Folder() {
    // FTW_DEPTH visits a folder's contents before the folder itself, which remove() needs, since
    // it fails on a folder that is not empty. FTW_PHYS keeps the walk from following symbolic
    // links out of the scratch folder.
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
};

// One child row: its table and the values that key it.
struct Row {
  std::string table;
  // Values are text for both sides. Each side converts them by the column's type when it fills its
  // table, so one list of rows serves both.
  std::map<std::string, std::string> values;
};


// Takes a copy because it sorts. The list must not be empty, and for an even count the upper of
// the two middle values is returned.
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

struct EngineRun {
  std::string dir;
  // Declared before db, so db is destroyed first. The destructor detaches db from the engine
  // before either goes.
  dbaccess::TCBEngine engine{"cbeClaimEntry"};
  dbaccess::TCBDataBase db{core::kMainDataBaseName};
  std::vector<dbaccess::TFileNode> files;

  // The tables of one claim kind's record set, built from the dictionary.
  EngineRun(std::string folder, std::span<const core::recordsets::TDatabaseFileIndexInfo> tables)
      : dir(std::move(folder)) {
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
    // Keeps the order of the record set in files, and passes over a table the dictionary does not
    // list. The selection is made by description, so the name has to be matched to its node first.
    for (const auto& t : tables)
      for (const dbaccess::TFileNode& f : dict.FileList())
        if (f.Name == t.TableName) {
          dict.SelectDescription(f.Description);
          files.push_back(f);
        }
    dict.UpdateStructures();
  }
  ~EngineRun() { db.SetCBEngine(nullptr); }

  void Fill(const std::vector<Row>& rows) {
    // Each table is opened at its first row and kept open until all rows are in, so rows of
    // different tables may be mixed without reopening.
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
        // The dictionary's type decides the store. std::stod throws on text that is not a number,
        // so a numeric field needs a value such as "120.5" and cannot be left as an empty string.
        if (t->FieldType(field) == 'N')
          t->ReplaceFloat(field, std::stod(value));
        else
          t->ReplaceString(field, value);
      }
      t->AppendEnd();
    }
    for (auto& [name, t] : open) t->Close();
  }

};

struct SqlitePeer {
  sqlite3* db = nullptr;
  std::vector<dbaccess::TFileNode> files;
  // Filled by the constructor for each table in files. Open relies on it to tell the claim column
  // from the others.
  std::map<std::string, std::string> keyOf;

  SqlitePeer(const std::string& path, const std::vector<dbaccess::TFileNode>& from) : files(from) {
    sqlite3_open(path.c_str(), &db);
    // A negative cache size counts in KiB, so this allows 256 MiB. With the journal and the syncs
    // off, the peer does no work for durability.
    Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;");
    for (const auto& f : files) {
      std::string sql = "CREATE TABLE " + f.Name + " (";
      for (std::size_t i = 0; i < f.Fields.size(); ++i)
        sql += (i ? "," : "") + f.Fields[i].Name + (f.Fields[i].FieldType == 'N' ? " NUMERIC" : " TEXT");
      Exec(sql + ")");
      // The claim key: CLAIM where the table has it, else its first field.
      keyOf[f.Name] = f.Fields[0].Name;
      for (const auto& field : f.Fields)
        if (field.Name == "CLAIM") keyOf[f.Name] = "CLAIM";
      Exec("CREATE INDEX " + f.Name + "_K ON " + f.Name + "(" + keyOf[f.Name] + ")");
    }
  }
  ~SqlitePeer() { sqlite3_close(db); }
  void Exec(const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

  void Fill(const std::vector<Row>& rows) {
    // One transaction for all rows, as otherwise each INSERT would be committed by itself.
    Exec("BEGIN");
    for (const Row& r : rows) {
      std::string cols, vals;
      for (const auto& [field, value] : r.values) {
        cols += (cols.empty() ? "" : ",") + field;
        // Numbers are quoted as well; the NUMERIC affinity of the column turns '120.5' back into a
        // number. Columns a row does not name stay NULL.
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
      // Each name is added with a leading comma, so the list can follow either the key column or
      // the negated number. For claim 100 the copy reads INSERT INTO T (CLAIM,LINE) SELECT
      // -100,LINE FROM T WHERE CLAIM = 100.
      std::string others;
      for (std::size_t i = 0; i < f.Fields.size(); ++i)
        if (f.Fields[i].Name != key) others += "," + f.Fields[i].Name;
      // Removes the copy left by the previous run. Without it the rows under the negated number
      // would pile up with every repetition, and later runs would work on a larger table.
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

// The claim form's open for edit of one kind: the header locked, the backup
// copy and the document's LoadClaim with every child row locked; false when
// any step failed.
using PreserveClaimFn = bool (*)(const core::recordsets::RecordSetContext&, long);

template <class Document>
bool OpenForEdit(EngineRun& run, const char* headerTable, PreserveClaimFn preserve, long claim, core::Core& c,
                 platform::UserInteraction& ui) {
  // Declared before the document, which keeps a pointer to it, so it outlives the document.
  dbaccess::TCBTable header;
  header.DataBaseName = core::kMainDataBaseName;
  header.SetFileAlias(headerTable);
  header.Open();
  header.SetTag("C_CLAIM");
  // The lock is tried only when the seek found the claim, and it is held before the backup copy
  // and the load begin.
  if (!header.Seek(std::to_string(claim)) || !header.RecordLock()) return false;
  const core::recordsets::RecordSetContext ctx{header.EngineHandle(), run.dir, "BENCH", nullptr};
  if (!preserve(ctx, claim)) return false;
  Document d(c, ui);
  d.header = &header;
  d.claim = static_cast<std::int32_t>(claim);
  d.tables.Open();
  // The result is kept so that the tables are closed and the header unlocked whether or not the
  // load succeeded. The next repetition has to lock the same header again.
  const bool ok = d.LoadClaim();
  d.tables.Close(false);
  header.Unlock();
  header.Close();
  return ok;
}

// Opens a claim of each size for edit, kRuns times, against the peer copying
// and reading the same rows; prints the medians and the ratios. 0 when every
// open succeeded.
template <class Document>
int RunOpenForEditBench(std::span<const core::recordsets::TDatabaseFileIndexInfo> tables, const char* headerTable,
                        PreserveClaimFn preserve, std::vector<Row> (*claimRows)(long, int), int small, int large) {
  Folder folder;
  core::Core c;
  c.folders = {folder.path, folder.path, folder.path, folder.path, folder.path};
  platform::RecordingInteraction ui;
  std::map<int, double> engineMs, sqliteMs;
  for (const int lines : {small, large}) {
    // The line count doubles as the claim number, so the small claim is number 100 when it has 100
    // lines.
    const long claim = lines;
    // Each size has its own folder, so the small claim's rows are not in the tables when the large
    // one is measured.
    const std::string dir = folder.path + "l" + std::to_string(lines) + "/";
    EngineRun run(dir, tables);
    const std::vector<Row> rows = claimRows(claim, lines);
    run.Fill(rows);
    SqlitePeer peer(dir + "peer.sqlite", run.files);
    peer.Fill(rows);
    std::vector<double> e, s;
    for (int i = 0; i < kRuns; ++i) {
      const auto a = Clock::now();
      if (!OpenForEdit<Document>(run, headerTable, preserve, claim, c, ui)) {
        std::printf("open for edit failed (%d lines)\n", lines);
        return 1;
      }
      const auto b = Clock::now();
      peer.Open(claim);
      const auto z = Clock::now();
      e.push_back(Ms(a, b));
      s.push_back(Ms(b, z));
    }
    // Keyed by line count, so small and large have to differ for the growth figures below to mean
    // anything.
    engineMs[lines] = Median(e);
    sqliteMs[lines] = Median(s);
    std::printf("%4d lines (%zu rows): open for edit %.2f ms, SQLite %.2f ms, ratio %.2f\n", lines, rows.size(),
                engineMs[lines], sqliteMs[lines], engineMs[lines] / sqliteMs[lines]);
  }
  // Growth from the small claim to the large one. From 100 to 2,500 lines is 25 times the lines,
  // so a figure near 25 means time grows in step with them, and a much higher one means it grows
  // faster.
  std::printf("%d / %d lines: %.2f (engine), %.2f (SQLite)\n", large, small, engineMs[large] / engineMs[small],
              sqliteMs[large] / sqliteMs[small]);
  return 0;
}

}  // namespace claimentry_bench
