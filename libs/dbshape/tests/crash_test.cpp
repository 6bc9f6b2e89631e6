#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <tuple>

#include "libs/dbshape/file_sets.h"
#include "libs/dbshape/tests/dbshape_fixture.h"
#include "libs/dbshape/tests/small_child.h"
#include "libs/dbshape/update_run.h"
#include "platform/paths/paths.h"

namespace fs = std::filesystem;

namespace dbshape::testing {
namespace {

class DbshapeCrash : public SyntheticInstallation {
 protected:

  // Every file of the live folders by name, and every table's fields and rows.
  std::map<std::string, std::string> image() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(data)) {
      if (!e.is_regular_file()) continue;
      const std::string name = relativeTo(data, e.path());
      out[name] = "";
      if (platform::endsWithIgnoringAsciiCase(name, ".DBF")) {
        out[name] = tableText(e.path().string());
      }
    }
    return out;
  }

  // Kills a child run at each of its file operations in turn; after each
  // kill a new run must leave the tables as an uninterrupted run does.
  // Kill points part, part + parts, ... (all of them with parts 1).
  void killAtEveryFileOperation(int plan, int part = 0, int parts = 1) {
    const std::vector<StepDescription> table = tableOf(plan);
    restoreTemplate();
    ASSERT_EQ(runUpdate(table, kFrom150), 0);
    const auto reference = image();
    for (int k = 1 + part;; k += parts) {
      restoreTemplate();
      const int status = RunInSmallChild(&killedRun, plan, k, config);
      ASSERT_NE(status, -1) << "no child for a kill at operation " << k;
      const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      std::string text;
      ASSERT_EQ(runUpdate(table, kFrom150, &text), 0) << "after a kill at operation " << k << ": " << text;
      ASSERT_EQ(image(), reference) << "after a kill at operation " << k;
      EXPECT_FALSE(fs::exists(install + "update/UPDATE.JNL"));
      if (!killed) break;
      ASSERT_LT(k, 5000) << "the run never ends";
    }
  }

  // The tables and failures the cases kill runs of, by number: each
  // synthetic step alone (2 * index, plus 1 when rolled back after its
  // second swap, its first when it has only one), and kWholeTable.
  static constexpr int kWholeTable = -1;
  static std::vector<StepDescription> tableOf(int plan) {
    std::vector<StepDescription> all = steps();
    if (plan == kWholeTable) {
      all.erase(all.begin() + 1, all.begin() + 5);  // the payments twice
      return all;
    }
    return {all[static_cast<std::size_t>(plan / 2)]};
  }
  static StageFailureHook failureOf(int plan) {
    if (plan == kWholeTable) return [](int number, Stage stage) { return number == 190 && stage == Stage::copyLive; };
    if (plan % 2 == 0) return {};
    constexpr int kSwaps[] = {1, 2, 3, 2, 6, 1};
    auto consulted = std::make_shared<int>(0);
    const int failAt = std::min(2, kSwaps[plan / 2]);
    return [consulted, failAt](int, Stage stage) { return stage == Stage::copyLive && ++*consulted == failAt; };
  }

  // The child: the plan's run, killed at its at-th file operation.
  static void killedRun(const ChildRequest& r) {
    setenv("XDG_CONFIG_HOME", r.text, 1);
    const int plan = static_cast<int>(r.what);
    SetStageFailureHook(failureOf(plan));
    int count = 0;
    SetFileOperationHook([&](const char*, const std::string&) {
      if (++count == r.at) raise(SIGKILL);
    });
    runUpdate(tableOf(plan), kFrom150);
  }
};

// Each synthetic step alone, run through or rolled back after its second
// swap (its first when it has only one).
// The kill points of one case are shared out over three tests.
class DbshapeCrashStep : public DbshapeCrash, public ::testing::WithParamInterface<std::tuple<int, bool, int>> {};

TEST_P(DbshapeCrashStep, AKillAtAnyFileOperationIsFinishedByTheNextRun) {
  const auto [index, rollBack, part] = GetParam();
  killAtEveryFileOperation(2 * index + (rollBack ? 1 : 0), part, 3);
}

INSTANTIATE_TEST_SUITE_P(EverySyntheticStep, DbshapeCrashStep,
                         ::testing::Combine(::testing::Range(0, 6), ::testing::Bool(), ::testing::Range(0, 3)));

// The whole table, rolled back from its last step: restores through original/.
TEST_F(DbshapeCrash, AKillAtAnyFileOperationOfARollBackOverSeveralStepsIsFinishedByTheNextRun) {
  killAtEveryFileOperation(kWholeTable);
}

}  // namespace
}  // namespace dbshape::testing
