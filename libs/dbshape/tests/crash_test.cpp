#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <tuple>

#include "libs/dbshape/file_sets.h"
#include "libs/dbshape/tests/dbshape_fixture.h"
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
      const std::string name = fs::relative(e.path(), data).string();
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
  void killAtEveryFileOperation(const std::vector<StepDescription>& table, const StageFailureHook& failure,
                                int part = 0, int parts = 1) {
    restoreTemplate();
    ASSERT_EQ(runUpdate(table, kFrom150), 0);
    const auto reference = image();
    for (int k = 1 + part;; k += parts) {
      restoreTemplate();
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        SetStageFailureHook(failure);
        int count = 0;
        SetFileOperationHook([&](const char*, const std::string&) {
          if (++count == k) raise(SIGKILL);
        });
        runUpdate(table, kFrom150);
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      std::string text;
      ASSERT_EQ(runUpdate(table, kFrom150, &text), 0) << "after a kill at operation " << k << ": " << text;
      ASSERT_EQ(image(), reference) << "after a kill at operation " << k;
      EXPECT_FALSE(fs::exists(install + "update/UPDATE.JNL"));
      if (!killed) break;
      ASSERT_LT(k, 5000) << "the run never ends";
    }
  }
};

// Each synthetic step alone, run through or rolled back after its second
// swap (its first when it has only one).
// The kill points of one case are shared out over three tests.
class DbshapeCrashStep : public DbshapeCrash, public ::testing::WithParamInterface<std::tuple<int, bool, int>> {};

TEST_P(DbshapeCrashStep, AKillAtAnyFileOperationIsFinishedByTheNextRun) {
  const auto [index, rollBack, part] = GetParam();
  const std::vector<StepDescription> all = steps();
  const std::vector<StepDescription> one{all[static_cast<std::size_t>(index)]};
  constexpr int kSwaps[] = {1, 2, 3, 2, 6, 1};
  StageFailureHook failure;
  if (rollBack) {
    auto consulted = std::make_shared<int>(0);
    const int failAt = std::min(2, kSwaps[index]);
    failure = [consulted, failAt](int, Stage stage) { return stage == Stage::copyLive && ++*consulted == failAt; };
  }
  killAtEveryFileOperation(one, failure, part, 3);
}

INSTANTIATE_TEST_SUITE_P(EverySyntheticStep, DbshapeCrashStep,
                         ::testing::Combine(::testing::Range(0, 6), ::testing::Bool(), ::testing::Range(0, 3)));

// The whole table, rolled back from its last step: restores through original/.
TEST_F(DbshapeCrash, AKillAtAnyFileOperationOfARollBackOverSeveralStepsIsFinishedByTheNextRun) {
  std::vector<StepDescription> table = steps();
  table.erase(table.begin() + 1, table.begin() + 5);  // the payments twice
  killAtEveryFileOperation(table, [](int number, Stage stage) { return number == 190 && stage == Stage::copyLive; });
}

}  // namespace
}  // namespace dbshape::testing
