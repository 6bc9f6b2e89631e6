// A throw-away installation for the processing benchmarks: data and install
// folders, the main database on the data folder, removed at the end.
#pragma once

#include <ftw.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "claims/operations/processing/process_run.h"
#include "platform/interaction/interaction.h"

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
    // PROCESS_BENCH_KEEP=1 keeps the folders, to compare a run's tables and
    // results file with an earlier run's.
    if (const char* keep = getenv("PROCESS_BENCH_KEEP"); keep && *keep == '1') {
      std::printf("kept %s\n", root.c_str());
      return;
    }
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

// Adds the demo's rule base to the data folder as the demo installation adds it.
inline void AddDemoRules(const std::string& data) {
  const std::string self = std::filesystem::canonical("/proc/self/exe").parent_path().string();
  const std::string rules = self + "/kestr_demo_rules " + data + " " + kestr::testing::kInstallStru + " " +
                            kestr::testing::kSourceDir + "/install/demo/edit_rules.txt > /dev/null";
  if (std::system(rules.c_str()) != 0) std::printf("the demo rules could not be added\n");
}

// One kind's processing run, first with a validation that returns at once
// (the run's own share), then with the claim form's; prints both, the share
// and claims per second.
using ProcessRun = std::function<bool(claims::operations::processing::TProcessClaimsInfo&, bool, bool,
                                      claims::operations::processing::ProcessRunEnvironment)>;
inline void CompareRuns(const ProcessRun& run, platform::UserInteraction& ui) {
  namespace pr = claims::operations::processing;
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
  };
  pr::ProcessRunEnvironment instant;
  instant.interaction = &ui;
  instant.processClaim = [](long, bool, edits::TEditValidationList*) -> std::uint8_t { return 0; };
  instant.processRunCleanup = [] {};
  pr::TProcessClaimsInfo own;
  auto start = Clock::now();
  run(own, false, true, instant);
  const double ownTime = seconds(start);

  pr::ProcessRunEnvironment real;
  real.interaction = &ui;
  pr::TProcessClaimsInfo info;
  start = Clock::now();
  run(info, false, true, real);
  const double realTime = seconds(start);

  std::printf("selected %d; clean %d, non-fatal %d, fatal %d, unprocessed %d\n", info.SelectedCount,
              info.CleanCount, info.NonFatalCount, info.FatalCount, info.UnprocessedCount);
  // What made the first claim with fatal findings fatal: a fixture that
  // stops every claim measures little of the validation.
  for (const pr::TProcessClaimRecord& claim : info.Claims) {
    if (claim.Outcome != 2) continue;
    std::printf("the first fatal claim's findings:\n");
    for (const edits::TEditValidationRecord& e : claim.Errors)
      if (e.IsFatal) std::printf("  %s: %s\n", e.LinkedName.c_str(), e.Messages.c_str());
    break;
  }
  std::printf("run with an instant validation: %.3f s (%.0f claims/s)\n", ownTime, own.SelectedCount / ownTime);
  std::printf("run with the real validation:   %.3f s (%.0f claims/s)\n", realTime, info.SelectedCount / realTime);
  std::printf("the run's own share:            %.2f %% (goal under 10 %%)\n", 100 * ownTime / realTime);
}

}  // namespace process_bench
