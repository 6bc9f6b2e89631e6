// Test fixture: a data folder of its own with the main database "cdbOrb" on
// it, tables built from the installed structure dictionary, the per-user
// store under the folder (so the LOB lists read their control files there),
// a Core whose folders point into it, and a recording interaction.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/lob_lists.h"
#include "core/core_state.h"
#include "core/neighbour_services.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/usersettings/user_settings.h"
#include "platform/testing/test_paths.h"

namespace core::testing {

using FieldValues = std::vector<std::pair<const char*, std::string>>;

// The values with each change replacing the field's value, or added.
inline FieldValues Changed(FieldValues values, const FieldValues& changes) {
  for (const auto& change : changes) {
    bool replaced = false;
    for (auto& value : values)
      if (std::string(value.first) == change.first) {
        value.second = change.second;
        replaced = true;
      }
    if (!replaced) values.push_back(change);
  }
  return values;
}

class MainDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestr-sharedruns-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    server = root + "/server/";
    install = root + "/install/";
    data = server + "datazen/";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(install);
    const char* old = getenv("XDG_CONFIG_HOME");
    if (old) savedXdg = std::make_unique<std::string>(old);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    platform::UserSettings().writeString("General", "DataDirectory", data);
    common::ResetLobInfoCaches();

    c = std::make_unique<Core>();
    c->environment.programPath = install + "KESTR32";
    c->folders = {server, install, data, install + "private/", install};

    dbaccess::TCBEnv::Instance().ProgramFolder = data;
    engine.SetLockAttempts(1);
    db.SetCBEngine(&engine);
    db.SetDataPath(data);
    db.StruFile = kestr::testing::kInstallStru;
    uiScope = std::make_unique<platform::ScopedInteraction>(ui);
  }

  void TearDown() override {
    FreeSharedTables();
    ResetGlobalLists();
    ResetNeighbourServices();
    uiScope.reset();
    db.SetCBEngine(nullptr);
    dbaccess::TCBEnv::Instance().ResetDefaults();
    common::ResetLobInfoCaches();
    c.reset();
    if (savedXdg) {
      setenv("XDG_CONFIG_HOME", savedXdg->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(root);
  }

  // Builds the tables of these dictionary descriptions. The first build of
  // a set over the same files is kept, and later fixtures of the program
  // get copies of its files: building from the dictionary is most of a
  // short case's time, under the sanitizers most of a second.
  void CreateTables(std::initializer_list<const char*> descriptions) {
    const FolderFiles before = filesIn(data);
    std::string key = db.StruFile + '\n';
    for (const char* d : descriptions) key.append(d).push_back('\n');
    for (const auto& [name, stamp] : before) key += name + ':' + std::to_string(stamp.first) + '\n';
    BuiltTables& built = builtTables()[key];
    if (!built.folder.empty()) {
      for (const std::string& name : built.names) {
        std::filesystem::copy_file(built.folder + name, data + name);
      }
      return;
    }
    dbaccess::TCBDataDictionary dict("cbdSharedRuns");
    dict.SetDataBaseName(kMainDataBaseName);
    std::string failure;
    dict.OnFileException = [&](const std::exception& e) { failure = e.what(); };
    dict.LoadDictionary();
    for (const char* d : descriptions) ASSERT_TRUE(dict.SelectDescription(d)) << d;
    dict.UpdateStructures();
    ASSERT_EQ(failure, "");
    keepBuild(built, before, filesIn(data));
  }

  void AddRow(const char* alias, const FieldValues& values) {
    dbaccess::TCBTable t;
    t.DataBaseName = kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : values) t.ReplaceString(field, value);
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }

  // A line-of-business control file with these codes, one a line.
  void WriteLobFile(const char* name, std::initializer_list<const char*> codes) {
    std::ofstream out(data + name, std::ios::binary);
    for (const char* code : codes) out << code << "\r\n";
  }

  std::string root, server, install, data;
  std::unique_ptr<std::string> savedXdg;
  std::unique_ptr<Core> c;
  dbaccess::TCBEngine engine{"cbeSharedRuns"};
  dbaccess::TCBDataBase db{kMainDataBaseName};
  platform::RecordingInteraction ui;
  std::unique_ptr<platform::ScopedInteraction> uiScope;

 private:
  // Each file of a folder by name: its size and time of last change.
  using FolderFiles = std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>>;
  struct BuiltTables {
    std::string folder;
    std::vector<std::string> names;
  };
  // The kept builds of the program, removed when the process that made
  // them ends (a forked child leaves them to its parent).
  struct BuiltTablesStore : std::map<std::string, BuiltTables> {
    std::string root;
    pid_t owner = 0;
    ~BuiltTablesStore() {
      std::error_code ignored;
      if (!root.empty() && owner == getpid()) std::filesystem::remove_all(root, ignored);
    }
  };
  static BuiltTablesStore& builtTables() {
    static BuiltTablesStore store;
    return store;
  }

  static FolderFiles filesIn(const std::string& folder) {
    FolderFiles files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_regular_file()) {
        files[entry.path().filename().string()] = {entry.file_size(), entry.last_write_time()};
      }
    }
    return files;
  }

  // Keeps the files the build added, unless it changed one that was there
  // before: that build depended on more than the key says.
  void keepBuild(BuiltTables& built, const FolderFiles& before, const FolderFiles& after) {
    for (const auto& [name, stamp] : before) {
      const auto now = after.find(name);
      if (now == after.end() || now->second != stamp) return;
    }
    BuiltTablesStore& store = builtTables();
    if (store.root.empty()) {
      char pattern[] = "/tmp/kestr-builttables-XXXXXX";
      ASSERT_NE(mkdtemp(pattern), nullptr);
      store.root = pattern;
      store.owner = getpid();
    }
    const std::string folder = store.root + "/" + std::to_string(store.size()) + "/";
    std::filesystem::create_directories(folder);
    std::vector<std::string> names;
    for (const auto& [name, stamp] : after) {
      if (before.count(name)) continue;
      std::filesystem::copy_file(data + name, folder + name);
      names.push_back(name);
    }
    built.names = std::move(names);
    built.folder = folder;
  }
};

}  // namespace core::testing
