// What the list benchmarks set up alike: the main database over a scratch
// folder as the program's lists see it, the dictionary's tables created on
// it, and generated rows appended under one exclusive open.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "bench/temp_folder.h"
#include "common/lob_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/engine/include/engine4.h"
#include "platform/testing/test_paths.h"
#include "platform/usersettings/user_settings.h"

namespace benchsupport {

constexpr int kScreen = 25;  // the rows a list shows

struct ListBenchDatabase {
  // The data folder is folder's "data/"; the user settings point at it.
  ListBenchDatabase(const TempFolder& folder, const char* engineName)
      : dataDir(folder.path + "data/"), engine(engineName), db(core::kMainDataBaseName) {
    std::filesystem::create_directories(dataDir);
    setenv("XDG_CONFIG_HOME", (folder.path + "config").c_str(), 1);
    platform::UserSettings().writeString("General", "DataDirectory", dataDir);
    common::ResetLobInfoCaches();
    db.SetCBEngine(&engine);
    db.SetDataPath(dataDir);
    db.StruFile = kestr::testing::kInstallStru;
  }

  // Creates the tables of the dictionary's descriptions, with their tags.
  void CreateTables(std::initializer_list<const char*> descriptions) {
    dbaccess::TCBDataDictionary dict("cbdListBench");
    dict.SetDataBaseName(core::kMainDataBaseName);
    dict.LoadDictionary();
    for (const char* description : descriptions) dict.SelectDescription(description);
    dict.UpdateStructures();
  }

  // Appends count rows to table (a .DBF of the data folder) under one
  // exclusive open, each filled by fill(d, i) after the blank.
  void AppendRows(const char* table, int count, const std::function<void(DATA4, int)>& fill) const {
    CODE4 c4 = code4initP();
    code4accessMode(c4, 1);
    DATA4 d = d4open(c4, (dataDir + table).c_str());
    for (int i = 0; i < count; ++i) {
      d4appendStart(d, 0);
      d4blank(d);
      fill(d, i);
      d4append(d);
    }
    d4close(d);
    code4initUndo(c4);
  }

  std::string dataDir;  // ends in "/"
  dbaccess::TCBEngine engine;
  dbaccess::TCBDataBase db;
};

inline void AssignText(DATA4 d, const char* field, const std::string& value) {
  f4assign(d4field(d, field), value.c_str());
}

// Runs SQL on the peer; a failure is said on stderr, as the run goes on.
inline void SqliteExec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
  }
}

// The row count of a run: the environment variable's, or `fallback`.
inline int CountOf(const char* variable, int fallback) {
  const char* n = getenv(variable);
  return n && atoi(n) > 0 ? atoi(n) : fallback;
}

// A list's screens through its own query dataset over `alias`: per
// iteration the query and sort as the list gives them (together, when
// oneRun: run once by the first row), the first row, then `screens` screens
// of `field` read (none may be, when emptyAllowed).
inline void EngineScreens(benchmark::State& state, const char* alias, const char* field, int screens,
                          const std::function<std::string()>& query, const std::function<std::string()>& sort,
                          bool emptyAllowed = false, bool oneRun = false) {
  dbaccess::TwwCBQSet ds;
  ds.SetDataBaseName(core::kMainDataBaseName);
  ds.SetFileAlias(alias);
  ds.Open();
  long rows = 0;
  std::string value;
  for (auto _ : state) {
    if (oneRun) {
      ds.SetExpressions(query(), sort());
    } else {
      ds.SetQueryExpr(query());
      ds.SetSortExpr(sort());
    }
    ds.First();
    for (int i = 0; i < kScreen * screens && !ds.Eof(); ++i, ds.Next()) {
      value = ds.FieldAsString(field);
      ++rows;
    }
  }
  if (rows == 0 && !emptyAllowed) state.SkipWithError("no rows");
  ds.Close();
}

// The SQLite peer's file in `folder`, tuned for one bulk load and reads.
inline sqlite3* OpenSqlitePeer(const TempFolder& folder, const char* file) {
  sqlite3* d = nullptr;
  std::filesystem::create_directories(folder.path);
  sqlite3_open((folder.path + file).c_str(), &d);
  SqliteExec(d, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;");
  return d;
}

// Runs `insert` count times in one transaction, the row number bound as ?1
// and texts(i)'s as ?2 on.
template <class Texts>
void SqliteInsertRows(sqlite3* d, const char* insert, int count, Texts&& texts) {
  SqliteExec(d, "BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(d, insert, -1, &st, nullptr);
  for (int i = 0; i < count; ++i) {
    const auto row = texts(i);
    sqlite3_bind_int(st, 1, i + 1);
    int k = 2;
    for (const std::string* text : row) sqlite3_bind_text(st, k++, text->c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  SqliteExec(d, "COMMIT");
}

// The rows of one screen's query, its second column read as text; returns
// how many, and the first column of the last.
inline int SqliteScreen(sqlite3* d, const std::string& sql, int* lastFirstColumn = nullptr) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(d, sql.c_str(), -1, &st, nullptr);
  int rows = 0;
  std::string value;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (lastFirstColumn) *lastFirstColumn = sqlite3_column_int(st, 0);
    const unsigned char* t = sqlite3_column_text(st, 1);
    value.assign(t ? reinterpret_cast<const char*>(t) : "");
    ++rows;
  }
  sqlite3_finalize(st);
  return rows;
}

}  // namespace benchsupport
