#include <filesystem>
#include <optional>

#include "libs/dbshape/file_sets.h"
#include "libs/dbshape/job_notices.h"
#include "libs/dbshape/tests/dbshape_fixture.h"
#include "libs/dbshape/update_run.h"
#include "libs/dbshape/updater_record.h"
#include "platform/buffers/buffer_registry.h"
#include "platform/safefile/safe_file.h"
#include "platform/testing/planted_files.h"

namespace fs = std::filesystem;

namespace dbshape::testing {
namespace {

class DbshapeStepProcedure : public SyntheticInstallation {
 protected:
  // The pre-run live rows of a table with the new fields' blanks behind them.
  std::vector<std::string> expectedRows(const std::vector<std::string>& before, const std::string& added) {
    std::vector<std::string> rows;
    for (const std::string& r : before)
      if (r[0] == ' ') rows.push_back(r + added);
    return rows;
  }
};

const std::string kBlankNew = "XNEWFLD=            |";

// What the update program is handed after the run: the result of asking,
// and the "%DBSHAPE_NOTE%" entry ("" when none).
std::pair<int, std::string> noticeHandedOver() {
  char keys[4][16] = {};
  char values[4][1024] = {};
  platform::BufferHandle k(keys, sizeof keys), v(values, sizeof values);
  UpdaterMacroRecord record{};
  record.keySlotSize = 16;
  record.valueSlotSize = 1024;
  record.keySlots = k.handle();
  record.valueSlots = v.handle();
  const int result = ReportJobNotices(record);
  for (int i = 0; i < record.entryCount; ++i)
    if (std::string(keys[i]) == "%DBSHAPE_NOTE%") return {result, values[i]};
  return {result, ""};
}

TEST_F(DbshapeStepProcedure, ARunBringsEveryFolderToTheNewStructuresAndASecondRunTouchesNothing) {
  const auto paymentsBefore = rowsOf(data + "BCCPYMNT.DBF");
  const auto claimsBefore = rowsOf(data + "BCCLAIM.DBF");
  const auto claimsA = rowsOf(archiveA() + "BCCLAIM.DBF");
  const auto payersB = rowsOf(archiveB() + "BCCPAYER.DBF");
  const auto linesA = rowsOf(archiveA() + "BCLINES.DBF");
  const Snapshot claimB = snapshotOf(archiveB());
  const std::string prePayments = readFile(data + "BCCPYMNT.DBF");
  const std::string recnmA = readFile(archiveA() + "BCRECNM.DBF");

  std::string failure;
  ASSERT_EQ(runUpdate(steps(), kFrom150, &failure), 0) << failure;
  EXPECT_FALSE(fs::exists(install + "update/UPDATE.JNL"));

  const std::string clone = server + "update/clone/updt0050/";
  EXPECT_EQ(fieldsOf(data + "BCCPYMNT.DBF"), fieldsOf(server + "update/clone/updt0051/BCCPYMNT.DBF"));
  for (const std::string& folder : {data, archiveA(), archiveB()})
    for (const char* table : {"BCCLAIM.DBF", "BCCPAYER.DBF", "BCLINES.DBF", "BCRECID.DBF"})
      EXPECT_EQ(fieldsOf(folder + table), fieldsOf(clone + table)) << folder << table;

  // Deleted rows are gone, the others keep every value and memo in order.
  EXPECT_EQ(rowsOf(data + "BCCPYMNT.DBF"), expectedRows(paymentsBefore, kBlankNew + "XSECOND=      |"));
  EXPECT_EQ(rowsOf(data + "BCCLAIM.DBF"), expectedRows(claimsBefore, kBlankNew));
  EXPECT_EQ(rowsOf(archiveA() + "BCCLAIM.DBF"), expectedRows(claimsA, kBlankNew));
  EXPECT_EQ(rowsOf(archiveB() + "BCCPAYER.DBF"), expectedRows(payersB, kBlankNew));
  EXPECT_EQ(rowsOf(archiveA() + "BCLINES.DBF"), expectedRows(linesA, "XNEWFLD=CONVERTED   |"));
  // Only the folder that needed it got a new claim table.
  EXPECT_EQ(snapshotOf(archiveB()).at("BCCLAIM.DBF"), claimB.at("BCCLAIM.DBF"));
  // Names added where missing, left where present.
  EXPECT_TRUE(TableFileExists(data, "bcrecnm", ".dbf"));
  EXPECT_TRUE(TableFileExists(archiveB(), "bcrecnm", ".mdx"));
  EXPECT_EQ(readFile(archiveA() + "BCRECNM.DBF"), recnmA);
  // Backed up twice: original/ holds the table as it was before the run.
  EXPECT_EQ(readFile(install + "update/backup/original/BCCPYMNT.DBF"), prePayments);
  EXPECT_EQ(fieldsOf(install + "update/backup/BCCPYMNT.DBF"), fieldsOf(clone + "BCCPYMNT.DBF"));

  const Snapshot after = snapshotOf(root);
  int operations = 0;
  SetFileOperationHook([&](const char*, const std::string&) { ++operations; });
  ASSERT_EQ(runUpdate(steps(), kFrom150, &failure), 0) << failure;
  EXPECT_EQ(operations, 0);
  EXPECT_EQ(snapshotOf(root), after);
}

TEST_F(DbshapeStepProcedure, AFailureAtEveryStageGivesItsTextAndLeavesEveryTableAsItWas) {
  const std::vector<StepDescription> table = steps();
  const Snapshot before = liveTables();
  for (const StepDescription& step : table) {
    std::vector<Stage> stages;
    if (step.addsTables) {
      stages = {Stage::copyLive};
    } else {
      for (int s = static_cast<int>(Stage::checkFiles); s <= static_cast<int>(Stage::copyLive); ++s) {
        const Stage stage = static_cast<Stage>(s);
        if (stage == Stage::checkFiles && !step.checkFiles) continue;
        if (stage == Stage::converter && !step.converter) continue;
        stages.push_back(stage);
      }
    }
    for (const Stage stage : stages) {
      restoreTemplate();
      SetStageFailureHook([&](int number, Stage s) { return number == step.number && s == stage; });
      std::string failure;
      EXPECT_EQ(runUpdate(table, kFrom150, &failure), -1);
      EXPECT_EQ(failure, StepFailureText(step.number, StageEnding(stage)));
      EXPECT_TRUE(liveTables() == before) << failure;
      EXPECT_FALSE(fs::exists(install + "update/UPDATE.JNL")) << failure;
    }
  }
}

// Once the journal has been written, a later write that fails must still
// stop the step: the journal on disk names an earlier phase.
TEST_F(DbshapeStepProcedure, AJournalWriteThatFailsAfterAGoodOneStopsTheRun) {
  const std::string journal = install + "update/UPDATE.JNL";
  const Snapshot before = liveTables();
  int writes = 0;
  // Every write of the journal after the first finds no room for its temporary.
  SetFileOperationHook([&](const char* what, const std::string& path) {
    if (std::string(what) == "write" && path == journal) ++writes;
  });
  platform::testing::SetTemporaryFailure([&](const std::string& path) { return path == journal && writes >= 2; });
  std::string failure;
  EXPECT_EQ(runUpdate(steps(), kFrom150, &failure), -1);
  EXPECT_EQ(failure, "Update0150- Unable to copy updated files to data directory.");
  EXPECT_TRUE(liveTables() == before);
  EXPECT_FALSE(fs::exists(journal));
  platform::testing::SetTemporaryFailure({});
}

// The journal is outside input: a plant at its name, or a journal naming
// folders or tables the run cannot have made, is set aside, once; no file it
// names is removed, nothing outside changes, and the call ends.
TEST_F(DbshapeStepProcedure, APlantedOrForeignJournalIsSetAsideAndNothingRemoved) {
  using platform::testing::Plant;
  fs::create_directories(data + "../../outside");
  const platform::testing::Outside outside(fs::weakly_canonical(data + "../../outside").string());
  for (const char* name : {"PAYROLL.DBF", "PAYROLL.MDX", "PAYROLL.DBF.$NEW"})
    writeFile(outside.folder() + name, "payroll");
  fs::create_directory_symlink(outside.folder(), data + "LINKED");
  const std::string journal = install + "update/UPDATE.JNL";
  const std::string head = "KESTR-UPDATE-JOURNAL 1\nphase rollback\nstep 175\napplied 175\n";
  struct Case {
    std::string name;
    std::optional<Plant> plant;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a link out at the journal", Plant::linkOut, ""},
      {"a FIFO at the journal", Plant::fifo, ""},
      {"a link to a FIFO at the journal", Plant::linkToFifo, ""},
      {"a link to /dev/zero at the journal", Plant::linkToDevZero, ""},
      {"a folder leading out", {}, head + "folder 1 ../../outside/\nadded bcrecnm\nend\n"},
      {"an added table leading out", {}, head + "folder 1 \nadded ../../outside/PAYROLL\nend\n"},
      {"an added table the step does not add", {}, head + "folder 1 \nadded PAYROLL\nend\n"},
      {"a folder reached through a link", {}, head + "folder 1 LINKED/\nadded LINKED/bcrecnm\nend\n"},
      {"a step the update does not have", {}, "KESTR-UPDATE-JOURNAL 1\nphase rollback\nstep 1\napplied 1\nend\n"},
  };
  const Snapshot before = liveTables();
  UpdateFolders folders;
  folders.server = server;
  folders.install = install;
  folders.data = data;
  folders.work = install + "update/";
  folders.backup = install + "update/backup/";
  fs::create_directories(folders.work);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(journal + ".DAMAGED");
    if (c.plant)
      platform::testing::PlantAt(journal, *c.plant, outside);
    else
      writeFile(journal, c.text);
    const auto code = platform::testing::RunWithDeadline([&] {
      const EngineContext c4;
      const std::vector<StepDescription> catalogue = steps();
      UpdateRun run(folders, c4, catalogue);
      if (run.FinishInterruptedRun()) return 1;
      return run.FailureText().find("set aside") != std::string::npos ? 0 : 2;
    });
    ASSERT_TRUE(code.has_value()) << "the finishing did not end";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(outside.Unchanged());
    for (const char* name : {"PAYROLL.DBF", "PAYROLL.MDX", "PAYROLL.DBF.$NEW"})
      EXPECT_TRUE(fs::exists(outside.folder() + name)) << name;
    EXPECT_TRUE(liveTables() == before);
    EXPECT_FALSE(fs::exists(fs::symlink_status(journal)));
    EXPECT_TRUE(fs::exists(fs::symlink_status(journal + ".DAMAGED")));
    const EngineContext c4;
    const std::vector<StepDescription> catalogue = steps();
    EXPECT_TRUE(UpdateRun(folders, c4, catalogue).FinishInterruptedRun()) << "once: the next run starts afresh";
  }
  fs::remove(data + "LINKED");
}

// The run's own temporaries are made afresh: a link planted at the name of
// the journal's temporary or at a table's staged copy is not written through.
TEST_F(DbshapeStepProcedure, TheRunsTemporariesNeverFollowAPlantedLink) {
  fs::create_directories(root + "outside");
  const platform::testing::Outside outside(root + "outside");
  fs::create_directories(install + "update/backup");
  platform::testing::PlantAt(install + "update/UPDATE.JNL.$TMP", platform::testing::Plant::linkOut, outside);
  platform::testing::PlantAt(install + "update/backup/BCCPYMNT.DBF.$NEW", platform::testing::Plant::linkOut, outside);
  std::string failure;
  EXPECT_EQ(runUpdate(steps(), kFrom150, &failure), 0) << failure;
  EXPECT_TRUE(outside.Unchanged());
}

// A value its new field cannot hold does not block the update: the number
// is left blank, the text keeps what fits, and each goes with its table, row
// and field into a list beside the backup and into the run's log.
TEST_F(DbshapeStepProcedure, AValueThatDoesNotFitItsNewFieldIsSetAsideAndTheCopyGoesOn) {
  createTables(server + "update/clone/updt0052/",
               {withWidth(withWidth(withFields(struBlock("BCCPYMNT"), {"DEFINEFIELD('XNEWFLD','C',12,0)"}),
                                    "CY_PAYDESC", 2),
                          "CY_PAYAMT", 4)});
  std::vector<StepDescription> table = steps();
  table[0].cloneFolder = "updt0052";
  const auto before = rowsOf(data + "BCCPYMNT.DBF");
  std::string failure;
  ASSERT_EQ(runUpdate(table, kFrom150, &failure), 0) << failure;
  const std::string list = install + "update/backup/BCCPYMNT.NOFIT.TXT";
  ASSERT_TRUE(fs::exists(list));
  // Live rows 1, 2, 4, 5 and 7 of the old table: the amount, then the text.
  std::string expected = kNotFitHeader;
  for (const int row : {1, 2, 4, 5, 7}) {
    const std::string& old = before[static_cast<std::size_t>(row - 1)];
    auto valueOf = [&](const std::string& field) {
      const std::size_t at = old.find(field + "=") + field.size() + 1;
      std::string v = old.substr(at, old.find('|', at) - at);
      v.erase(0, v.find_first_not_of(' '));
      v.erase(v.find_last_not_of(' ') + 1);
      return v;
    };
    expected += "BCCPYMNT\t" + std::to_string(row) + "\tCY_PAYAMT\t" + valueOf("CY_PAYAMT") + "\n";
    expected += "BCCPYMNT\t" + std::to_string(row) + "\tCY_PAYDESC\t" + valueOf("CY_PAYDESC") + "\n";
  }
  EXPECT_EQ(readFile(list), expected);
  const std::string log = readFile(install + "update/backup/UPDATE.LOG");
  EXPECT_EQ(log.substr(0, log.find('\n')),
            "Update0150- 10 values do not fit their new fields and were set aside in " + list + ":");
  EXPECT_NE(log.find(expected.substr(std::string(kNotFitHeader).size())), std::string::npos);
  // The update program is told, without a failure: the list and the log.
  EXPECT_EQ(noticeHandedOver(), std::make_pair(1, "Update0150- 10 values do not fit their new fields and were set aside in " +
                                                      list + ".\nThe values are also listed in " + install +
                                                      "update/backup/UPDATE.LOG."));
  const auto after = rowsOf(data + "BCCPYMNT.DBF");
  ASSERT_EQ(after.size(), 5u);
  // The later step widens the field again: the text kept is what fitted.
  for (const std::string& row : after) {
    const std::size_t at = row.find("CY_PAYDESC=") + 11;
    EXPECT_EQ(row.substr(at + 2, 3), "   ") << row;
  }
  // A second run has nothing left to do, nor to tell.
  ASSERT_EQ(runUpdate(table, kFrom150, &failure), 0) << failure;
  EXPECT_EQ(noticeHandedOver(), std::make_pair(0, std::string()));
}

TEST_F(DbshapeStepProcedure, MissingFilesFailTheirStage) {
  struct Case {
    const char* what;
    std::string remove;
    std::string text;
  };
  const std::vector<Case> cases{
      {"the clone lacks the required memo file", server + "update/clone/updt0050/BCCPYMNT.DBT",
       "Update0150- Unable to copy clone table files."},
      {"the live table lacks its memo file", data + "BCCPYMNT.DBT",
       "Update0150- Unable to backup table files prior to update."},
      {"an archive folder lacks the payers' index", archiveB() + "BCCPAYER.MDX",
       "Update0170- Unable to locate table files in data directory."},
  };
  for (const Case& c : cases) {
    restoreTemplate();
    fs::copy(root + "template/server/update", server + "update",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove(c.remove);
    const Snapshot before = liveTables();
    std::string failure;
    EXPECT_EQ(runUpdate(steps(), kFrom150, &failure), -1) << c.what;
    EXPECT_EQ(failure, c.text) << c.what;
    EXPECT_TRUE(liveTables() == before) << c.what;
  }
}

TEST_F(DbshapeStepProcedure, ALaterRunReplacesTheOriginalCopyOfAnEarlierOne) {
  const std::string prePayments = readFile(data + "BCCPYMNT.DBF");
  ASSERT_EQ(runUpdate(steps(), kFrom150), 0);
  // The tables as the installation had them again, beside an old run's leftovers.
  fs::remove_all(data);
  fs::copy(root + "template/server/datazen", data, fs::copy_options::recursive);
  writeFile(install + "update/backup/original/BCCPYMNT.DBF", "stale");
  writeFile(install + "update/backup/original/BCCPYMNT.MDX", "stale");
  ASSERT_EQ(runUpdate(steps(), kFrom150), 0);
  EXPECT_EQ(readFile(install + "update/backup/original/BCCPYMNT.DBF"), prePayments);
  EXPECT_NE(readFile(install + "update/backup/original/BCCPYMNT.MDX"), "stale");
}

TEST_F(DbshapeStepProcedure, AFailedRollBackNamesWhatItLeftAndKeepsTheJournalForTheNextRun) {
  const std::string backup = install + "update/backup/";
  // The converter of 0180 fails after the payments' backups were lost.
  SetStageFailureHook([&](int number, Stage s) {
    if (number != 180 || s != Stage::converter) return false;
    for (const std::string& f : {backup + "BCCPYMNT.DBF", backup + "original/BCCPYMNT.DBF"}) fs::remove(f);
    return true;
  });
  std::string failure;
  EXPECT_EQ(runUpdate(steps(), kFrom150, &failure), -1);
  EXPECT_EQ(failure, "Update0180- Unable to translate special field values. Not restored: bccpymnt in " + data + ".");
  EXPECT_TRUE(fs::exists(install + "update/UPDATE.JNL"));
  // Every other table is back.
  EXPECT_EQ(readFile(data + "BCCLAIM.DBF"), readFile(root + "template/server/datazen/BCCLAIM.DBF"));
  EXPECT_FALSE(TableFileExists(data, "bcrecnm", ".dbf"));

  // The next run finishes the roll back before anything else, and says so.
  SetStageFailureHook(nullptr);
  EXPECT_EQ(runUpdate(steps(), kFrom150, &failure), -1);
  EXPECT_EQ(failure, "Unable to finish the interrupted structure update. Not restored: bccpymnt in " + data + ".");
  // Once the backup is found again, the roll back completes and the run goes on.
  for (const char* f : {"BCCPYMNT.DBF", "BCCPYMNT.DBT", "BCCPYMNT.MDX"})
    fs::copy_file(root + "template/server/datazen/" + f, backup + f, fs::copy_options::overwrite_existing);
  EXPECT_EQ(runUpdate(steps(), kFrom150, &failure), 0) << failure;
  EXPECT_FALSE(fs::exists(install + "update/UPDATE.JNL"));
}

}  // namespace
}  // namespace dbshape::testing
