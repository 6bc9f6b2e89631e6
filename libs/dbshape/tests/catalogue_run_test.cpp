// The whole step catalogue over installations at old structures: clone
// folders and data folders built from the structure dictionary and the
// structure history.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "libs/dbshape/converter_frame.h"
#include "libs/dbshape/engine_context.h"
#include "libs/dbshape/file_sets.h"
#include "libs/dbshape/tests/dbshape_fixture.h"
#include "libs/dbshape/update_run.h"
#include "libs/dbshape/update_step.h"
#include "libs/dbshape/version_table.h"
#include "outside/kestrup/structure_history.h"
#include "platform/testing/test_paths.h"

namespace fs = std::filesystem;

namespace dbshape::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizer a whole run takes minutes: the runs over every
// release and the kill matrix are left to the normal build.
constexpr bool kManyRuns = false;
#else
constexpr bool kManyRuns = true;
#endif

// The tag names and expressions of a table's production index.
std::string tagsOf(const std::string& folder, const std::string& base) {
  EngineContext c4;
  OpenTable t(c4, TableFile(folder, base, ".dbf"), TableFile(folder, base, ".mdx"));
  if (!t.index()) return "<no index>";
  std::set<std::string> tags;
  for (TAG4 tag = d4tagNext(t.data(), 0); tag; tag = d4tagNext(t.data(), tag))
    tags.insert(std::string(t4alias(tag)) + "=" + t4exprCB(tag) + "/" + t4filterCB(tag));
  std::string text;
  for (const std::string& s : tags) text += s + " ";
  return text;
}

std::vector<std::string> liveRows(const std::string& dbf) {
  std::vector<std::string> rows;
  for (const std::string& r : rowsOf(dbf))
    if (r[0] == ' ') rows.push_back(r);
  return rows;
}

class CatalogueRun : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    std::string error;
    ASSERT_TRUE(kestrup::ReadStructureHistory(kestr::testing::kStructureHistory, history, error)) << error;
    stru = readFile(kestr::testing::kInstallStru);
    ASSERT_TRUE(kestrup::BuildCloneFolders(server, stru, history, error)) << error;
    for (const StepDescription& s : UpdateStepCatalogue()) {
      for (const StepTable& t : s.tables) {
        replaced.insert(t.name);
        if (s.archives != ArchiveForm::dataFolderOnly) archived.insert(t.name);
      }
    }
    reference = root + "reference/";
    ASSERT_TRUE(kestrup::CreateTablesOf(reference, stru, upperAll(replaced), error)) << error;
  }

  static std::vector<std::string> upperAll(const std::set<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& n : names) out.push_back(UpperCased(n));
    return out;
  }

  // The tables of the structure before `step` that exist then, filled.
  void makeFolder(const std::string& folder, const std::set<std::string>& tables, int step) {
    const std::string text = kestrup::StructureAt(stru, history, step, false);
    std::vector<std::string> names;
    for (const std::string& t : upperAll(tables))
      if (text.find("DEFINEFILE('" + t + "')") != std::string::npos) names.push_back(t);
    std::string error;
    ASSERT_TRUE(kestrup::CreateTablesOf(folder, text, names, error)) << error;
    for (const std::string& n : names) fillRows(TableFile(folder, n, ".dbf"), rows);
  }

  void makeInstallation(int step) {
    makeFolder(data, replaced, step);
    makeFolder(data + "archub92/A/", archived, step);
    if (!oneArchive) makeFolder(data + "arch1500/B/", archived, step);
  }

  std::vector<std::string> folders() const {
    if (oneArchive) return {data, data + "archub92/A/"};
    return {data, data + "archub92/A/", data + "arch1500/B/"};
  }

  // Every replaced table of every folder: fields, tags and live rows.
  std::map<std::string, std::string> tablesImage() const {
    std::map<std::string, std::string> out;
    for (const std::string& folder : folders())
      for (const std::string& t : replaced) {
        if (!TableFileExists(folder, t, ".dbf")) continue;
        std::string text = fieldsOf(TableFile(folder, t, ".dbf")) + "\n" + tagsOf(folder, t) + "\n";
        for (const std::string& r : liveRows(TableFile(folder, t, ".dbf"))) text += r + "\n";
        out[folder.substr(data.size()) + t] = text;
      }
    return out;
  }

  std::vector<kestrup::HistoryStep> history;
  std::string stru, reference;
  std::set<std::string> replaced, archived;
  int rows = 5;
  bool oneArchive = false;
};

// A value of a field in every live row of a table.
std::vector<std::string> valuesOf(const std::string& dbf, const std::string& field) {
  std::vector<std::string> values;
  for (const std::string& r : liveRows(dbf)) {
    const auto at = r.find("|" + field + "=");
    std::string v = at == std::string::npos ? "<none>" : r.substr(at + field.size() + 2, r.find('|', at + 1) - at - field.size() - 2);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    values.push_back(v);
  }
  return values;
}

TEST_F(CatalogueRun, TheHistoryNamesTheCataloguesStepsFoldersAndTables) {
  const auto& steps = UpdateStepCatalogue();
  ASSERT_EQ(steps.size(), 88u);
  ASSERT_EQ(history.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(history[i].number, steps[i].number);
    EXPECT_EQ(history[i].cloneFolder, steps[i].cloneFolder) << steps[i].number;
    std::vector<std::string> tables;
    for (const StepTable& t : steps[i].tables) tables.push_back(UpperCased(t.name));
    EXPECT_EQ(history[i].tables, tables) << steps[i].number;
  }
}

TEST_F(CatalogueRun, TheOldestInstallationEndsWithTheCurrentStructureAndEveryRow) {
  makeInstallation(92);
  std::map<std::string, std::vector<std::string>> before;
  for (const std::string& folder : folders())
    for (const std::string& t : replaced)
      if (TableFileExists(folder, t, ".dbf")) before[folder + t] = valuesOf(TableFile(folder, t, ".dbf"), "CLAIM");
  std::string failure;
  ASSERT_EQ(runUpdate(UpdateStepCatalogue(), "1.65.0.100", &failure), 0) << failure;

  for (const std::string& folder : folders())
    for (const std::string& t : replaced) {
      if (!TableFileExists(folder, t, ".dbf")) continue;
      EXPECT_EQ(fieldsOf(TableFile(folder, t, ".dbf")), fieldsOf(TableFile(reference, t, ".dbf"))) << folder << t;
      EXPECT_EQ(tagsOf(folder, t), tagsOf(reference, t)) << folder << t;
      if (before.count(folder + t))
        for (const std::string& claim : before[folder + t]) {
          const auto after = valuesOf(TableFile(folder, t, ".dbf"), "CLAIM");
          EXPECT_NE(std::find(after.begin(), after.end(), claim), after.end()) << folder << t << " lost " << claim;
        }
    }
  // The converters' rows: the old identifiers and counts in their new places.
  for (const std::string& folder : folders()) {
    const auto types = valuesOf(TableFile(folder, "bcrecid", ".dbf"), "ID_TYPE");
    for (const char* type : {"ATTC", "OPRC", "OTHC"})
      EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << folder << type;
    const auto ids = valuesOf(TableFile(folder, "bsrecid", ".dbf"), "ID_TYPE");
    for (const char* type : {"REFC", "FACC", "PSSL", "SUPL", "MSCL", "MSCP"})
      EXPECT_NE(std::find(ids.begin(), ids.end(), type), ids.end()) << folder << type;
    const auto codes = valuesOf(TableFile(folder, "bcccodes", ".dbf"), "CD_CODE");
    EXPECT_NE(std::find(codes.begin(), codes.end(), "80"), codes.end()) << folder;
    const auto names = valuesOf(TableFile(folder, "bsrecnm", ".dbf"), "NM_TYPE");
    for (const char* type : {"REFC", "PSSL", "ORDL", "REFL", "SUPL"})
      EXPECT_NE(std::find(names.begin(), names.end(), type), names.end()) << folder << type;
  }
  for (const std::string& cbsa : valuesOf(TableFile(data, "patient", ".dbf"), "PT_CBSA")) EXPECT_FALSE(cbsa.empty());
  for (const std::string& v : valuesOf(TableFile(data, "submit", ".dbf"), "S_ANSIVER")) EXPECT_EQ(v, "004010A1");

  // A second run finds every step done.
  const Snapshot done = snapshotOf(root);
  ASSERT_EQ(runUpdate(UpdateStepCatalogue(), "1.65.0.100", &failure), 0) << failure;
  EXPECT_TRUE(snapshotOf(root) == done);
}

// The block of one table in a dictionary text.
std::string blockOf(const std::string& text, const std::string& table) {
  const std::size_t at = text.find("DEFINEFILE('" + table + "')");
  if (at == std::string::npos) return {};
  const std::size_t end = text.find("DEFINEFILE(", at + 1);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// A field line's decimals changed.
std::string withDecimals(const std::string& block, const std::string& field, int decimals) {
  const std::string key = "DEFINEFIELD('" + field + "','";
  const std::size_t at = block.find(key);
  if (at == std::string::npos) return block;
  const std::size_t close = block.find(')', at);
  const std::size_t comma = block.rfind(',', close);
  return block.substr(0, comma + 1) + std::to_string(decimals) + block.substr(close);
}

// Every step's test at its edge: the table as the step leaves it is done;
// one character narrower, one decimal fewer, without the tag or with the
// old field it needs the step; a missing table is done only under the
// absence rule.
TEST_F(CatalogueRun, EveryStepsTestHoldsAtItsEdge) {
  using Cnd = StepTest::Condition;
  EngineContext c4;
  UpdateFolders folders;
  folders.server = server;
  folders.install = install;
  folders.data = data;
  folders.work = install + "update/";
  folders.backup = install + "update/backup/";
  UpdateRun run(folders, c4, UpdateStepCatalogue());
  int n = 0;
  for (const StepDescription& step : UpdateStepCatalogue()) {
    if (step.addsTables) continue;
    const StepTest& test = step.test;
    const std::string table = UpperCased(test.table.empty() ? step.tables.front().name : test.table);
    const std::string after = blockOf(kestrup::StructureAt(stru, history, step.number, true), table);
    std::vector<std::pair<std::string, bool>> cases{{after, false}};
    switch (test.condition) {
      case Cnd::lacksFieldOrNarrower:
        cases.push_back({withWidth(after, test.name, test.value), false});
        cases.push_back({withWidth(after, test.name, test.value - 1), true});
        break;
      case Cnd::lacksFieldOrFewerDecimals:
      case Cnd::hasFieldWithFewerDecimals:
        cases.push_back({withDecimals(after, test.name, test.value), false});
        cases.push_back({withDecimals(after, test.name, test.value - 1), true});
        break;
      case Cnd::lacksTag:
      case Cnd::lacksField:
      case Cnd::hasField:
        cases.push_back({blockOf(kestrup::StructureAt(stru, history, step.number, false), table), true});
        break;
    }
    for (const auto& [block, needed] : cases) {
      const std::string folder = root + "edge" + std::to_string(n++) + "/";
      std::string error;
      ASSERT_TRUE(kestrup::CreateTablesOf(folder, block, {}, error)) << step.number << ": " << error;
      EXPECT_EQ(run.UpdateStepNeeded(step, folder), needed) << step.number << "\n" << block;
    }
    const std::string none = root + "none/";
    fs::create_directories(none);
    if (test.condition != Cnd::hasFieldWithFewerDecimals) {
      EXPECT_EQ(run.UpdateStepNeeded(step, none), !test.missingMeansDone) << step.number << " without its table";
    }
  }
}

// A claim-archive folder whose claims the claim step found done while its
// payers need the payer step: the old claims are the live ones, their
// referring names in the name rows.
TEST_F(CatalogueRun, ThePayerStepReadsLiveClaimsWhereTheClaimStepFoundNothingToDo) {
  makeInstallation(165);
  const std::string a = data + "archub92/A/";
  for (const char* t : {"bsclaim", "bsrecnm", "bsrecrn", "bsrecid"}) DeleteTableFiles(a, t, kAllTableExtensions);
  std::string error;
  ASSERT_TRUE(kestrup::CreateTablesOf(a, kestrup::StructureAt(stru, history, 167, true),
                                      {"BSCLAIM", "BSRECNM", "BSRECRN", "BSRECID"}, error)) << error;
  for (const char* t : {"BSCLAIM", "BSRECNM"}) fillRows(a + t + ".DBF", 5);
  std::string failure;
  ASSERT_EQ(runUpdate(UpdateStepCatalogue(), "2.11.0.100", &failure), 0) << failure;
  const auto ids = valuesOf(TableFile(a, "bsrecid", ".dbf"), "ID_TYPE");
  EXPECT_NE(std::find(ids.begin(), ids.end(), "MSCP"), ids.end());
  EXPECT_EQ(fieldsOf(TableFile(a, "bscpayer", ".dbf")), fieldsOf(TableFile(reference, "bscpayer", ".dbf")));
}

// A failure late in the run rolls every applied step back, byte for byte:
// the claim table replaced four times, twice, and the identifier group.
TEST_F(CatalogueRun, AFailureLateInTheRunPutsBackEveryTable) {
  for (const auto& [number, version] : std::vector<std::pair<int, std::string>>{
           {155, "1.65.0.100"}, {194, "1.65.0.100"}, {169, "2.11.0.100"}}) {
    fs::remove_all(data);
    fs::remove_all(install);
    fs::create_directories(install);
    makeInstallation(version == "1.65.0.100" ? 92 : 165);
    const Snapshot before = snapshotOf(data);
    SetStageFailureHook([n = number](int step, Stage stage) { return step == n && stage == Stage::copyLive; });
    std::string failure;
    EXPECT_EQ(runUpdate(UpdateStepCatalogue(), version, &failure), -1);
    SetStageFailureHook(nullptr);
    EXPECT_EQ(failure, StepFailureText(number, StageEnding(Stage::copyLive))) << number;
    const Snapshot after = snapshotOf(data);
    for (const auto& [name, bytes] : before)
      EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name << " after a failure in " << number;
    for (const auto& [name, bytes] : after) EXPECT_TRUE(before.count(name)) << name << " added by a failed run " << number;
  }
}

// One version for each distinct first update number of the version table.
std::map<int, std::string> versionsByFirstUpdate() {
  std::map<int, std::string> found;
  for (int major = 1; major <= 4; ++major)
    for (int minor = 0; minor <= 99; ++minor)
      for (int build : {0, 100, 200, 300}) {
        const FirstUpdate first = FirstUpdateNumber(platform::FileVersion{
            static_cast<std::uint16_t>(major), static_cast<std::uint16_t>(minor), 0, static_cast<std::uint16_t>(build)});
        if (first.kind == FirstUpdate::Kind::from && !found.count(first.number))
          found[first.number] = std::to_string(major) + "." + std::to_string(minor) + ".0." + std::to_string(build);
      }
  return found;
}

TEST_F(CatalogueRun, ARunFromEveryReleaseEndsInTheSameTables) {
  if (!kManyRuns) GTEST_SKIP() << "too slow under the sanitizer";
  const auto versions = versionsByFirstUpdate();
  ASSERT_GT(versions.size(), 20u);
  std::map<std::string, std::string> expected;
  bool first = true;
  for (const auto& [number, version] : versions) {
    fs::remove_all(data);
    fs::remove_all(install);
    fs::create_directories(install);
    fs::create_directories(data);
    makeInstallation(number);
    std::string failure;
    ASSERT_EQ(runUpdate(UpdateStepCatalogue(), version, &failure), 0) << version << ": " << failure;
    auto image = tablesImage();
    // The tables a later release added are there whatever the release.
    if (first) expected = image;
    first = false;
    for (auto& [name, text] : image) {
      // Rows converted from old fields differ by release; the structures must not.
      const std::string structure = text.substr(0, text.find('\n', text.find('\n') + 1));
      ASSERT_TRUE(expected.count(name)) << version << " " << name;
      const std::string& want = expected[name];
      EXPECT_EQ(structure, want.substr(0, want.find('\n', want.find('\n') + 1))) << version << " " << name;
    }
  }
}

// The run killed in each step, then run again: the tables of the run that
// was not interrupted. Each case starts at the newest release before its
// step, over two rows in the data folder and one archive folder.
class CatalogueCrash : public CatalogueRun, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // Skipped before the installation is built: building it alone takes
    // seconds under the sanitizer, for every step of the catalogue.
    if (!kManyRuns) GTEST_SKIP() << "too slow under the sanitizer";
    rows = 2;
    oneArchive = true;
    CatalogueRun::SetUp();
  }

  void fresh(int first) {
    fs::remove_all(data);
    fs::remove_all(install);
    fs::create_directories(install);
    makeInstallation(first);
  }

  // Kills a run where `arm` says, then runs again.
  void killAndRerun(int first, const std::string& version, const std::string& what,
                    const std::function<void()>& arm, const std::map<std::string, std::string>& reference,
                    bool mustStop = true) {
    fresh(first);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      arm();
      runUpdate(UpdateStepCatalogue(), version);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (mustStop) {
      EXPECT_TRUE(WIFSIGNALED(status)) << what << ": the run was not stopped there";
    }
    std::string failure;
    ASSERT_EQ(runUpdate(UpdateStepCatalogue(), version, &failure), 0) << what << ": " << failure;
    EXPECT_EQ(tablesImage(), reference) << what;
    EXPECT_FALSE(fs::exists(install + "update/UPDATE.JNL")) << what;
  }
};

TEST_P(CatalogueCrash, AKillInTheStepIsFinishedByTheNextRun) {
  const StepDescription& step = UpdateStepCatalogue()[static_cast<std::size_t>(GetParam())];
  const auto versions = versionsByFirstUpdate();
  auto start = versions.begin();
  for (auto v = versions.begin(); v != versions.end() && v->first <= step.number; ++v) start = v;
  const int first = start->first;
  const std::string version = start->second;
  fresh(first);
  const int n = step.number;
  // Whether the step has work in the run (a step can find what an earlier
  // one of the run did).
  bool works = false;
  SetStageFailureHook([&](int number, Stage stage) {
    works |= number == n && stage == Stage::copyLive;
    return false;
  });
  std::string failure;
  ASSERT_EQ(runUpdate(UpdateStepCatalogue(), version, &failure), 0) << failure;
  SetStageFailureHook(nullptr);
  const auto reference = tablesImage();
  auto killAt = [n](Stage at, int consulted) {
    return [n, at, consulted] {
      auto count = std::make_shared<int>(0);
      SetStageFailureHook([n, at, consulted, count](int number, Stage stage) {
        if (number == n && stage == at && ++*count == consulted) raise(SIGKILL);
        return false;
      });
    };
  };
  // After the backup, before the converter (or after the copies), and
  // between the renames of the swap; a step that only adds tables between
  // its tables and inside a copy.
  killAndRerun(first, version, "after the backup",
               killAt(step.addsTables ? Stage::copyLive : Stage::commonCopy, 1), reference, works);
  killAndRerun(first, version, "before the swap",
               step.addsTables ? killAt(Stage::copyLive, 2)
                               : killAt(step.converter ? Stage::converter : Stage::cleanLive, 1),
               reference, works);
  const char* rename = step.addsTables ? "rename" : "swap rename";
  killAndRerun(first, version, "inside the swap", [n, rename] {
    auto swapping = std::make_shared<bool>(false);
    auto renames = std::make_shared<int>(0);
    SetStageFailureHook([n, swapping](int number, Stage stage) {
      if (number == n && stage == Stage::copyLive) *swapping = true;
      return false;
    });
    SetFileOperationHook([swapping, renames, rename](const char* what, const std::string&) {
      if (*swapping && std::string(what) == rename && ++*renames == 2) raise(SIGKILL);
    });
  }, reference, works);
  // During the roll back of a failure in the next step that has work.
  const bool last = n == UpdateStepCatalogue().back().number;
  killAndRerun(first, version, "inside the roll back", [n, last] {
    auto failed = std::make_shared<bool>(false);
    auto operations = std::make_shared<int>(0);
    SetStageFailureHook([n, last, failed](int number, Stage stage) {
      if ((number > n || (last && number == n)) && stage == Stage::copyLive) return *failed = true;
      return false;
    });
    SetFileOperationHook([failed, operations](const char*, const std::string&) {
      if (*failed && ++*operations == 5) raise(SIGKILL);
    });
  }, reference, works || !last);
  SetStageFailureHook(nullptr);
  SetFileOperationHook(nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, CatalogueCrash, ::testing::Range(0, 88));

}  // namespace
}  // namespace dbshape::testing
