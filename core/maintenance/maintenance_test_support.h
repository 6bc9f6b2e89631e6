// A scratch installation with a database over its data folder whose tables
// are built from the installed structure dictionary.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/activity_log.h"
#include "core/test_support.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "platform/testing/folder_build_cache.h"
#include "platform/testing/test_paths.h"

namespace core::maintenance_test {

using test_support::readFile;
using test_support::writeFile;

inline constexpr const char* kTestDatabase = "cdbMaintenance";

class DatabaseInstallation : public test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    dbaccess::TCBEnv::Instance().ProgramFolder = root + "/";
    engine.SetLockAttempts(1);
    db.SetCBEngine(&engine);
    db.SetDataPath(data);
    db.StruFile = kestr::testing::kInstallStru;
  }
  void TearDown() override {
    db.CloseAll();
    db.SetCBEngine(nullptr);
    dbaccess::TCBEnv::Instance().ResetDefaults();
    Installation::TearDown();
  }

  // Creates the tables of these dictionary descriptions.
  // Built once per program for the same set over the same files; later
  // fixtures get copies.
  void createTables(const std::vector<std::string>& descriptions) {
    engine.Start();  // as a build leaves it
    std::string key = db.StruFile;
    for (const std::string& d : descriptions) key += '\n' + d;
    kestr::testing::BuildFolderOnce(data, key, [&] {
      dbaccess::TCBDataDictionary dict("cbdSetUp");
      dict.SetDataBaseName(kTestDatabase);
      std::string failure;
      dict.OnFileException = [&](const std::exception& e) { failure = e.what(); };
      dict.LoadDictionary();
      for (const std::string& d : descriptions) {
        EXPECT_TRUE(dict.SelectDescription(d)) << d;
      }
      dict.UpdateStructures();
      EXPECT_EQ(failure, "");
      return failure.empty() && !::testing::Test::HasFailure();
    });
  }

  // The messages of the institutional activity log, in order, each whole.
  std::vector<std::string> logMessages() const {
    std::vector<std::string> messages;
    const std::string text = readFile(install + kInstitutionalActivityLog);
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      const std::size_t colon = line.find(": ");
      std::string message = colon == std::string::npos ? line : line.substr(colon + 2);
      if (message.rfind("  ", 0) == 0 && !messages.empty()) {
        messages.back() += " " + message.substr(2);  // a long message goes on on the next line
      } else {
        messages.push_back(std::move(message));
      }
      start = end + 2;
    }
    return messages;
  }

  bool logHas(const std::string& part) const {
    for (const std::string& m : logMessages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  dbaccess::TCBEngine engine{"cbeMaintenance"};
  dbaccess::TCBDataBase db{kTestDatabase};
};

// Sets a file's time of change to the local time given.
inline void setFileTime(const std::string& path, int year, int month, int day, int hour, int minute = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  const struct timespec times[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

}  // namespace core::maintenance_test
