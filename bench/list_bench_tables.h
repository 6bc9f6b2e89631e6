// What the list benchmarks set up alike: the main database over a scratch
// folder as the program's lists see it, the dictionary's tables created on
// it, and generated rows appended under one exclusive open.
#pragma once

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
#include "platform/engine/include/engine4.h"
#include "platform/testing/test_paths.h"
#include "platform/usersettings/user_settings.h"

namespace benchsupport {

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

}  // namespace benchsupport
