// Test fixture: a data folder of its own with the main database "cdbOrb" on
// it, tables built from the installed structure dictionary, the per-user
// store under the folder (so the LOB lists read their control files there),
// a Core whose folders point into it, and a recording interaction.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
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
#include "platform/testing/folder_build_cache.h"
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

  // Builds the tables of these dictionary descriptions (once per program
  // for the same set over the same files; later fixtures get copies).
  void CreateTables(std::initializer_list<const char*> descriptions) {
    // A build starts the engine; a copy must leave it as a build does.
    engine.Start();
    std::string key = db.StruFile;
    for (const char* d : descriptions) key.append("\n").append(d);
    kestr::testing::BuildFolderOnce(data, key, [&] {
      dbaccess::TCBDataDictionary dict("cbdSharedRuns");
      dict.SetDataBaseName(kMainDataBaseName);
      std::string failure;
      dict.OnFileException = [&](const std::exception& e) { failure = e.what(); };
      dict.LoadDictionary();
      for (const char* d : descriptions) {
        EXPECT_TRUE(dict.SelectDescription(d)) << d;
      }
      dict.UpdateStructures();
      EXPECT_EQ(failure, "");
      return failure.empty() && !::testing::Test::HasFailure();
    });
  }

  void AddRow(const char* alias, const FieldValues& values) { appendFixtureRow(alias, values, false); }
  // The same with the numeric fields given as numbers.
  void AddRowWithNumbers(const char* alias, const FieldValues& values) { appendFixtureRow(alias, values, true); }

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
  void appendFixtureRow(const char* alias, const FieldValues& values, bool numbers) {
    dbaccess::TCBTable t;
    t.DataBaseName = kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : values) {
      if (numbers && t.FieldType(field) == 'N') t.ReplaceFloat(field, std::stod(value));
      else t.ReplaceString(field, value);
    }
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
};

}  // namespace core::testing
