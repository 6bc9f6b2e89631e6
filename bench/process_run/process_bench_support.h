// A throw-away installation for the processing benchmarks: data and install
// folders, the main database on the data folder, removed at the end.
#pragma once

#include <ftw.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "platform/testing/test_paths.h"

namespace process_bench {

struct Installation {
  explicit Installation(const char* name, bool lockEnforce) {
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    root = std::string(mkdtemp(pattern.data())) + "/";
    data = root + "data/";
    install = root + "install/";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(install + "private");
    dbaccess::TCBEnv::Instance().ProgramFolder = data;
    engine.SetLockAttempts(1);
    engine.SetLockEnforce(lockEnforce);
    db.SetCBEngine(&engine);
    db.SetDataPath(data);
    db.StruFile = kestr::testing::kInstallStru;
  }
  ~Installation() {
    db.SetCBEngine(nullptr);
    nftw(
        root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  std::string root, data, install;
  dbaccess::TCBEngine engine{"cbeBench"};
  dbaccess::TCBDataBase db{core::kMainDataBaseName};
};

}  // namespace process_bench
