// The structure update run: the update steps in ascending number from the
// first one the installed version needs, each by the common step procedure,
// and the roll back of the applied steps when one fails. A journal of the
// run lets the next run finish one that a crash interrupted.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "libs/dbshape/file_sets.h"
#include "libs/dbshape/run_journal.h"
#include "libs/dbshape/update_folders.h"
#include "libs/dbshape/update_step.h"

namespace dbshape {

class EngineContext;
struct UpdaterMacroRecord;

// The stages of a step, in order, each with its failure ending.
enum class Stage {
  checkFiles = 1,
  cleanWork,
  cloneCopy,
  cleanBackup,
  backupCopy,
  commonCopy,
  converter,
  cleanLive,
  copyLive,
};
const char* StageEnding(Stage stage);
inline constexpr const char* kUnexpectedEnding = "- Unexpected exception.";
// "Update0092" + ending.
std::string StepFailureText(int number, const char* ending);

// Tests make a stage of a step fail (true: fail it).
using StageFailureHook = std::function<bool(int number, Stage stage)>;
void SetStageFailureHook(StageFailureHook hook);

// The list of values a common-field copy could not put in their new fields,
// beside the backup of the old table: <TABLE>.NOFIT.TXT.
inline constexpr const char* kNotFitExtension = ".NOFIT.TXT";
inline constexpr const char* kNotFitHeader = "table\trow\tfield\tvalue\n";

class UpdateRun {
 public:
  UpdateRun(const UpdateFolders& folders, const EngineContext& c4, const std::vector<StepDescription>& catalogue);

  // Finishes the run a crash interrupted, when the journal shows one: a swap
  // whose new files are whole is completed and the run goes on from there;
  // anything else is rolled back. False (failure text set) when the
  // interrupted run could not be finished.
  bool FinishInterruptedRun();

  // The steps from `first` on; on a failure the roll back. True when all ran.
  bool RunUpdateSteps(int first);

  const std::string& FailureText() const { return failure_; }
  // What a run that succeeded has to tell: the values set aside, by step,
  // each list with its table, row, field and value. Also in LogPath().
  const std::string& NoticeText() const { return notices_; }
  // The same for the user: a line a list, without the values, and where
  // the log is.
  const std::string& SummaryText() const { return summary_; }
  std::string LogPath() const { return folders_.backup + "UPDATE.LOG"; }
  std::set<int> AppliedSteps() const;
  std::string JournalPath() const { return folders_.work + "UPDATE.JNL"; }

  // The step procedure's parts, open for the tests.
  bool UpdateStepNeeded(const StepDescription& step, const std::string& folder);
  bool CopyCommonFields(const std::string& oldFolder, const std::string& newFolder, const std::string& table,
                        FolderListings* seen = nullptr);
  std::vector<std::string> ListClaimArchiveFolders(const std::string& tableFile, FolderListings* seen = nullptr) const;

 private:
  bool ApplyUpdateStep(const StepDescription& step);
  bool replaceTables(const StepDescription& step);
  bool addTables(const StepDescription& step);
  bool fail(const StepDescription& step, Stage stage);
  bool injected(const StepDescription& step, Stage stage) const;
  bool cleanBackupLocation(const std::string& location, const std::string& table, const std::vector<std::string>& exts);
  std::vector<JournalFolder> folderList(const StepDescription& step);
  bool saveJournal();
  // Empty when every folder and table the journal names is one the run
  // makes: a step of the catalogue, a folder below the data folder reached
  // without a link, a table of the step's own. Else what was found.
  std::string journalDamage(const RunJournal& journal) const;
  // Restores every applied step, highest number first; the tables and
  // folders it could not put back are listed in `left`.
  void RollBackUpdateSteps(std::vector<std::string>& left);
  void restoreStep(const StepDescription& step, const JournalStep& done, std::vector<std::string>& left);
  const StepDescription* findStep(int number) const;
  bool finishSwapPhase();
  void noteValuesSetAside(const StepDescription& step, std::size_t from);

  struct NotFitList {
    std::string path, lines;
  };

  UpdateFolders folders_;
  const EngineContext& c4_;
  const std::vector<StepDescription>& catalogue_;
  RunJournal journal_;
  bool journalWritten_ = false;
  bool adopted_ = false;
  std::string failure_;
  std::string notices_;
  std::string summary_;
  std::vector<NotFitList> notFit_;
  // The folders the run's steps read, between the stages where the engine
  // (or a converter) writes in them.
  FolderListings seen_;
};

// The whole job of UpdateDatabaseStructures over a step catalogue; 0 or -1,
// the failure text stored in the record.
int RunStructureUpdate(UpdaterMacroRecord& record, const std::vector<StepDescription>& catalogue);

}  // namespace dbshape
