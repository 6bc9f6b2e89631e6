/*
 * Brings an installation's tables to new structures step by step and puts them back when a step
 * fails. RunStructureUpdate finds the folders and the version, then has an UpdateRun finish an
 * interrupted run before it applies the catalogue. A replacing step fills new tables in the work
 * folder from a backup of the live ones and then swaps them in. The journal carries the phase and
 * the applied steps, which both the roll back and the next run work from. The folder listings in
 * seen_ are shared by the stages and must be dropped when files change behind them.
 */
#include "libs/dbshape/update_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "dbaccess/field_copy.h"
#include "libs/dbshape/engine_context.h"
#include "libs/dbshape/job_notices.h"
#include "libs/dbshape/updater_record.h"
#include "libs/dbshape/version_table.h"
#include "platform/fileversion/file_version.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"

namespace dbshape {
namespace {

// A plan above this limit makes CopyCommonFields throw, which ApplyUpdateStep turns into the
// step's unexpected-failure text.
constexpr std::size_t kMaxFieldPairs = 512;

// One hook for the whole process, built on first use; while it is empty no stage is made to fail.
StageFailureHook& stageHook() {
  static StageFailureHook h;
  return h;
}

std::vector<std::string> cleanExtensions(const StepDescription& step, const StepTable& table) {
  return step.archives == ArchiveForm::dataFolderOnly ? FileSetExtensions(table.files) : kAllTableExtensions;
}

}  // namespace

const char* StageEnding(Stage stage) {
  switch (stage) {
    case Stage::checkFiles:
      return "- Unable to locate table files in data directory.";
    case Stage::cleanWork:
      return "- Unable to delete files from previous update.";
    case Stage::cloneCopy:
      return "- Unable to copy clone table files.";
    case Stage::cleanBackup:
      return "- Unable to delete previous table backup files.";
    case Stage::backupCopy:
      return "- Unable to backup table files prior to update.";
    case Stage::commonCopy:
      return "- Unable to perform common field copy.";
    case Stage::converter:
      return "- Unable to translate special field values.";
    case Stage::cleanLive:
      return "- Unable to delete original table files.";
    case Stage::copyLive:
      return "- Unable to copy updated files to data directory.";
  }
  return kUnexpectedEnding;
}

// Pads the number to four digits: 150 with the ending "- Unable to copy clone table files." gives
// "Update0150- Unable to copy clone table files."
std::string StepFailureText(int number, const char* ending) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", number);
  return std::string("Update") + digits + ending;
}

void SetStageFailureHook(StageFailureHook hook) { stageHook() = std::move(hook); }

UpdateRun::UpdateRun(const UpdateFolders& folders, const EngineContext& c4, const std::vector<StepDescription>& catalogue)
    : folders_(folders), c4_(c4), catalogue_(catalogue) {}

std::set<int> UpdateRun::AppliedSteps() const {
  std::set<int> numbers;
  for (const JournalStep& s : journal_.applied) numbers.insert(s.number);
  return numbers;
}

// Null when the catalogue has no such step, which a journal read from disk can bring about.
const StepDescription* UpdateRun::findStep(int number) const {
  for (const StepDescription& s : catalogue_)
    if (s.number == number) return &s;
  return nullptr;
}

// The result is this write's: an older journal on disk describes an earlier
// phase, so the step must not go on as if this one were recorded.
bool UpdateRun::saveJournal() {
  const bool written = WriteJournal(JournalPath(), journal_, &seen_);
  // A later failed write leaves this set, because the older journal is still on disk and has to be
  // removed at the end.
  if (written) journalWritten_ = true;
  return written;
}

bool UpdateRun::injected(const StepDescription& step, Stage stage) const {
  return stageHook() && stageHook()(step.number, stage);
}

// Returns false so that a stage can record its text and leave in one statement.
bool UpdateRun::fail(const StepDescription& step, Stage stage) {
  failure_ = StepFailureText(step.number, StageEnding(stage));
  return false;
}

std::vector<std::string> UpdateRun::ListClaimArchiveFolders(const std::string& tableFile, FolderListings* seen) const {
  std::vector<std::string> list = ClaimArchiveFolders(folders_.data);
  const std::string base = platform::withoutExtension(tableFile);
  const std::string ext = tableFile.substr(base.size());
  // Goes from the back, so that erasing an entry does not shift the ones still to be checked.
  for (std::size_t i = list.size(); i-- > 0;)
    if (!TableFileExists(folders_.data + list[i], base, ext, seen)) list.erase(list.begin() + static_cast<long>(i));
  return list;
}

// Tells whether the folder's table still has the old structure. A table that cannot be opened
// counts as needing the step, which sends it into the stages instead of passing it over; the
// exception is a step that takes a missing table as done when the .dbf really is absent.
bool UpdateRun::UpdateStepNeeded(const StepDescription& step, const std::string& folder) {
  const StepTest& test = step.test;
  const std::string table = test.table.empty() ? step.tables.front().name : test.table;
  OpenTable t(c4_, TableFile(folder, table, ".dbf"));
  if (!t.data()) {
    // The engine holds on to the error of the failed open, and later calls would fail on it.
    c4_.clearError();
    return !(test.missingMeansDone && !TableFileExists(folder, table, ".dbf"));
  }
  // The table was opened without its index, so the index is opened here on its own. One that
  // cannot be opened counts as lacking the tag.
  if (test.condition == StepTest::Condition::lacksTag) {
    const INDEX4 index = i4open(t.data(), TableFile(folder, table, ".mdx").c_str());
    const bool has = index && i4tag(index, test.name.c_str()) != 0;
    if (index) i4close(index);
    return !has;
  }
  const FIELD4 field = d4field(t.data(), test.name.c_str());
  switch (test.condition) {
    case StepTest::Condition::lacksField:
      return !field;
    case StepTest::Condition::hasField:
      return field != 0;
    case StepTest::Condition::lacksFieldOrNarrower:
      // With a value of 30, a field 12 wide needs the step and one 30 wide does not.
      return !field || f4len(field) < static_cast<unsigned long>(test.value);
    case StepTest::Condition::lacksFieldOrFewerDecimals:
      // Where a missing table means done, a missing field means the same; otherwise the field has
      // yet to be added.
      if (!field) return !test.missingMeansDone;
      return f4decimals(field) < test.value;
    // A missing field never asks for the step here, as there is nothing to widen.
    case StepTest::Condition::hasFieldWithFewerDecimals:
      return field && f4decimals(field) < test.value;
    case StepTest::Condition::lacksTag:
      break;
  }
  return false;
}

// Appends the live rows of the old table to the clone's copy, matching fields by name, and then
// rebuilds the index. A false result can leave the new table half filled, which does no harm to
// the live one because replaceTables passes the backup and work folders here.
bool UpdateRun::CopyCommonFields(const std::string& oldFolder, const std::string& newFolder, const std::string& table,
                                 FolderListings* seen) {
  OpenTable from(c4_, TableFile(oldFolder, table, ".dbf", seen), TableFile(oldFolder, table, ".mdx", seen));
  if (!from.data() || !from.index()) return false;
  // A table without rows gives r4eof, which skips the loop below and ends as a copy of zero rows.
  int rc = d4top(from.data());
  if (rc != 0 && rc != r4eof) return false;
  const std::string newIndex = TableFile(newFolder, table, ".mdx", seen);
  OpenTable to(c4_, TableFile(newFolder, table, ".dbf", seen), newIndex);
  if (!to.data() || !to.index()) return false;
  const int top = d4top(to.data());
  if (top != 0 && top != r4eof) return false;
  const DATA4 source = from.data(), target = to.data();
  const auto plan = dbaccess::PlanCommonFields(c4_.handle(), source, target, dbaccess::FieldMatch::byNameInSourceOrder);
  if (plan.size() > kMaxFieldPairs) throw std::length_error("more common fields than the copy can pair");
  // The index is rebuilt once at the end instead of entry by entry.
  i4close(to.index());
  long live = 0;
  // A value its new field cannot hold does not stop the copy: it is kept,
  // with its row and field, in a list beside the backup of the old table.
  std::string list;
  std::vector<dbaccess::FieldCopyFailure> notFit;
  for (; rc == 0; rc = d4skip(source, 1)) {
    if (d4deleted(source) > 0) continue;
    if (d4appendBlank(target) != 0) return false;
    notFit.clear();
    // A true result ends the copy, whereas values that do not fit come back in notFit and the row
    // goes on.
    if (dbaccess::CopyRowFields(plan, &notFit)) return false;
    // The row is the old table's record number, which counts deleted rows: when row 3 is deleted,
    // the third live row is listed as 4.
    for (const dbaccess::FieldCopyFailure& f : notFit)
      list += UpperCased(table) + "\t" + std::to_string(d4recNo(source)) + "\t" + f.field + "\t" + f.value + "\n";
    if (d4writeLow(target, d4recNoLow(target), 0, 1) != 0) return false;
    ++live;
  }
  if (rc != r4eof) return false;
  // Every live row arrived.
  if (d4recCount(target) != live) return false;
  // Reindexing works on the index files that are open, so the one closed before the loop has to
  // come back first.
  if (!i4open(target, newIndex.c_str())) return false;
  if (d4reindex(target) != 0) return false;
  // Closed here and not left to the destructors, so that a failing close fails the copy.
  if (to.close() != 0 || from.close() != 0) return false;
  if (list.empty()) return true;
  const std::string path = TableFile(oldFolder, table, kNotFitExtension, seen);
  // Without the list the values would drop out of the new table unnoticed, so a failed write fails
  // the copy.
  if (!WriteFileDurably(path, std::string(kNotFitHeader) + list, seen)) return false;
  notFit_.push_back(NotFitList{path, list});
  return true;
}

// Reports the lists added since `from`, the size of notFit_ before the step's copy. `rows` counts
// listed values and not table rows: five rows with two such values each give 10. The log text gets
// the values themselves, the summary only the path of the list.
void UpdateRun::noteValuesSetAside(const StepDescription& step, std::size_t from) {
  for (std::size_t i = from; i < notFit_.size(); ++i) {
    const NotFitList& l = notFit_[i];
    const std::size_t rows = static_cast<std::size_t>(std::count(l.lines.begin(), l.lines.end(), '\n'));
    const std::string line = StepFailureText(step.number, "- ") + std::to_string(rows) +
                             (rows == 1 ? " value does not fit its new field and was set aside in "
                                        : " values do not fit their new fields and were set aside in ") +
                             l.path;
    notices_ += line + ":\n" + l.lines;
    summary_ += line + ".\n";
  }
}

std::vector<JournalFolder> UpdateRun::folderList(const StepDescription& step) {
  // The data folder comes first with the entry "", so the same entry can be put behind the data,
  // work or backup path.
  std::vector<JournalFolder> list{JournalFolder{"", false}};
  if (step.archives != ArchiveForm::dataFolderOnly)
    for (std::string& entry : ListClaimArchiveFolders(step.listTable, &seen_))
      list.push_back(JournalFolder{std::move(entry), false});
  return list;
}

// Empties a backup folder of one table for the step's fresh copy, while original/ keeps the table
// from before the run. When a table first comes up in a run, original/ is cleared, since its copy
// belongs to an earlier run. When it comes up again, the backup found here is copied to original/
// before it is deleted, and once original/ has its .dbf it is left alone.
bool UpdateRun::cleanBackupLocation(const std::string& location, const std::string& table,
                                    const std::vector<std::string>& exts) {
  // Upper-cased on both parts, so that spellings differing only in case give one key; the
  // converter's backedUp builds its key the same way.
  const std::string key = UpperCased(location) + UpperCased(table);
  const std::string original = location + "original/";
  auto& list = journal_.backedUp;
  if (std::find(list.begin(), list.end(), key) == list.end()) {
    if (!DeleteTableFiles(original, table, kAllTableExtensions, &seen_)) return false;
    list.push_back(key);
  } else if (!TableFileExists(original, table, ".dbf", &seen_) && TableFileExists(location, table, ".dbf", &seen_)) {
    // Keep the copy made before the run's first change; the .dbf goes last,
    // so its presence says the copy is whole.
    if (!ForceDirectoryPath(original, &seen_)) return false;
    for (const char* ext : {".dbt", ".mdx", ".dbf"})
      if (TableFileExists(location, table, ext, &seen_) && !CopyTableFile(location, original, table, ext, &seen_))
        return false;
  }
  return DeleteTableFiles(location, table, exts, &seen_);
}

// An exception is turned into an ordinary failure, so that RunUpdateSteps still gets to roll back.
bool UpdateRun::ApplyUpdateStep(const StepDescription& step) {
  try {
    return step.addsTables ? addTables(step) : replaceTables(step);
  } catch (...) {
    failure_ = StepFailureText(step.number, kUnexpectedEnding);
    return false;
  }
}

// Rebuilds a step's tables in the work folder and swaps them in at the end. Until the step is
// added to the applied ones it changes work and backup files only, so a failure up to there leaves
// nothing of its own to restore. After that the roll back relies on the backups made here.
bool UpdateRun::replaceTables(const StepDescription& step) {
  const StepTest& test = step.test;
  // Only the data folder is asked: without the table there, the step ends before archive folders
  // are looked at.
  if (test.missingMeansDone &&
      !TableFileExists(folders_.data, test.table.empty() ? step.tables.front().name : test.table, ".dbf", &seen_))
    return true;
  std::vector<JournalFolder> list = folderList(step);
  bool any = false;
  if (step.archives == ArchiveForm::markedFolders) {
    // With marked folders each one decides for itself, and the loop runs to its end because every
    // mark is needed. Otherwise the data folder's answer holds for the whole list.
    for (JournalFolder& f : list) any |= (f.marked = UpdateStepNeeded(step, folders_.data + f.entry));
  } else if (UpdateStepNeeded(step, folders_.data)) {
    for (JournalFolder& f : list) f.marked = true;
    any = true;
  }
  if (!any) return true;
  const std::string clone = folders_.server + "update/clone/" + step.cloneFolder + "/";
  // Stops at the first failure. The checking and cleaning stages take every listed folder, the
  // copying and swapping stages only the marked ones.
  auto each = [&](bool markedOnly, const std::function<bool(const JournalFolder&, const StepTable&)>& work) {
    for (const JournalFolder& f : list) {
      if (markedOnly && !f.marked) continue;
      for (const StepTable& t : step.tables)
        if (!work(f, t)) return false;
    }
    return true;
  };

  journal_.phase = RunJournal::Phase::steps;
  journal_.step = step.number;
  // Unmarked folders are checked as well, so an index missing in one archive folder fails the
  // whole step.
  if (step.checkFiles && (injected(step, Stage::checkFiles) || !each(false, [&](const JournalFolder& f, const StepTable& t) {
        return TableFileExists(folders_.data + f.entry, t.name, ".dbf", &seen_) &&
               TableFileExists(folders_.data + f.entry, t.name, ".mdx", &seen_);
      })))
    return fail(step, Stage::checkFiles);
  // The journal goes to disk before the step deletes its first file; if it cannot be written, the
  // step fails with this stage's text.
  if (!saveJournal() || injected(step, Stage::cleanWork) || !each(false, [&](const JournalFolder& f, const StepTable& t) {
        return DeleteTableFiles(folders_.work + f.entry, t.name, cleanExtensions(step, t), &seen_);
      }))
    return fail(step, Stage::cleanWork);
  if (injected(step, Stage::cloneCopy) || !each(true, [&](const JournalFolder& f, const StepTable& t) {
        return ForceDirectoryPath(folders_.work + f.entry, &seen_) &&
               CopyFileSet(clone, folders_.work + f.entry, t.name, t.files, &seen_);
      }))
    return fail(step, Stage::cloneCopy);
  if (injected(step, Stage::cleanBackup) || !each(false, [&](const JournalFolder& f, const StepTable& t) {
        return cleanBackupLocation(folders_.backup + f.entry, t.name, cleanExtensions(step, t));
      }))
    return fail(step, Stage::cleanBackup);
  if (injected(step, Stage::backupCopy) || !each(true, [&](const JournalFolder& f, const StepTable& t) {
        return ForceDirectoryPath(folders_.backup + f.entry, &seen_) &&
               CopyFileSet(folders_.data + f.entry, folders_.backup + f.entry, t.name, t.files, &seen_);
      }))
    return fail(step, Stage::backupCopy);
  // Marks where this step's own lists begin.
  const std::size_t listsBefore = notFit_.size();
  if (injected(step, Stage::commonCopy) || !each(true, [&](const JournalFolder& f, const StepTable& t) {
        return CopyCommonFields(folders_.backup + f.entry, folders_.work + f.entry, t.name, &seen_);
      }))
    return fail(step, Stage::commonCopy);
  noteValuesSetAside(step, listsBefore);
  // The engine has written in the new tables since their folders were read.
  for (const JournalFolder& f : list) seen_.forget(folders_.work + f.entry);

  // Applied: from here on the roll back puts this step's tables back.
  journal_.applied.push_back(JournalStep{step.number, list, {}});
  // A failed write does not end the step yet: the save ahead of the swap carries the same entry
  // and does end it.
  saveJournal();

  if (step.converter) {
    if (injected(step, Stage::converter)) return fail(step, Stage::converter);
    for (const JournalFolder& f : list) {
      if (!f.marked) continue;
      // This step's live tables still have their old structure, as the swap comes later, so either
      // place can serve as the source.
      const std::string old = (step.converterReadsLive ? folders_.data : folders_.backup) + f.entry;
      const std::string location = UpperCased(folders_.backup + f.entry);
      // Lets the converter ask whether a table of this folder has come up for backup in this run.
      auto backedUp = [this, location](const std::string& table) {
        const auto& list = journal_.backedUp;
        return std::find(list.begin(), list.end(), location + UpperCased(table)) != list.end();
      };
      if (!step.converter(ConverterCall{c4_, old, folders_.work + f.entry, folders_.data + f.entry, backedUp}))
        return fail(step, Stage::converter);
    }
    // The converter is given paths but not the listings, so they know nothing of the files it made
    // or removed.
    seen_.clear();
  }
  if (injected(step, Stage::cleanLive)) return fail(step, Stage::cleanLive);
  for (const JournalFolder& f : list)
    if (f.marked && !step.tables.empty() && !FinishTableSwaps(folders_.data + f.entry, &seen_))
      return fail(step, Stage::cleanLive);
  // A journal in this phase tells the next run to go forward with the tables in the work folder.
  // It has to be on disk before the first live table is replaced, or a half-done swap would look
  // like an earlier phase.
  journal_.phase = RunJournal::Phase::swap;
  if (!saveJournal() || !each(true, [&](const JournalFolder& f, const StepTable& t) {
        return !injected(step, Stage::copyLive) &&
               SwapTableFiles(folders_.work + f.entry, folders_.data + f.entry, t.name, t.files, &seen_);
      }))
    return fail(step, Stage::copyLive);
  // The phase changes back before the work tables are deleted, since a journal still in the swap
  // phase would send finishSwapPhase looking for them.
  journal_.phase = RunJournal::Phase::steps;
  saveJournal();
  // A file that cannot be deleted does not fail the step, whose tables are already live.
  each(false, [&](const JournalFolder& f, const StepTable& t) {
    DeleteTableFiles(folders_.work + f.entry, t.name, cleanExtensions(step, t), &seen_);
    return true;
  });
  return true;
}

// Copies in the tables a folder lacks and leaves those present as they are. No backup is needed,
// because the roll back only has to delete the names noted in `added`. With nothing missing, the
// journal is neither changed nor written.
bool UpdateRun::addTables(const StepDescription& step) {
  const std::vector<JournalFolder> list = folderList(step);
  const std::string clone = folders_.server + "update/clone/" + step.cloneFolder + "/";
  JournalStep* done = nullptr;
  for (const JournalFolder& f : list) {
    const std::string live = folders_.data + f.entry;
    for (const StepTable& t : step.tables) {
      if (TableFileExists(live, t.name, ".dbf", &seen_)) continue;
      if (!done) {
        journal_.phase = RunJournal::Phase::steps;
        journal_.step = step.number;
        journal_.applied.push_back(JournalStep{step.number, list, {}});
        // The pointer stays good because nothing else is appended to `applied` while this step
        // runs.
        done = &journal_.applied.back();
      }
      // Noted before the copy, so that a roll back removes a half-made copy too.
      done->added.push_back(f.entry + t.name);
      if (!saveJournal() || injected(step, Stage::copyLive) || !ForceDirectoryPath(live, &seen_) ||
          !CopyTableFile(clone, live, t.name, ".dbf", &seen_) || !CopyTableFile(clone, live, t.name, ".mdx", &seen_))
        return fail(step, Stage::copyLive);
    }
  }
  return true;
}

// Takes the step's tables back to their state before the run, not merely before the step. What
// cannot be restored is named in `left`, and the remaining tables are still tried.
void UpdateRun::restoreStep(const StepDescription& step, const JournalStep& done, std::vector<std::string>& left) {
  if (step.addsTables) {
    for (const std::string& added : done.added) {
      const std::string folder = folders_.data + platform::folderOf(added);
      const std::string base = platform::fileNameOf(added);
      if (!DeleteTableFiles(folder, base, {".dbf", ".mdx"})) left.push_back(base + " in " + folder);
    }
    return;
  }
  for (const JournalFolder& f : done.folders) {
    if (!f.marked) continue;
    const std::string live = folders_.data + f.entry;
    FinishTableSwaps(live);
    for (const StepTable& t : step.tables) {
      const std::string backup = folders_.backup + f.entry;
      const std::string original = backup + "original/";
      // When two steps changed the same table, the plain backup holds the state between them and
      // original/ the one from before the first. Both steps then restore the same copy.
      std::string source = TableFileExists(original, t.name, ".dbf") ? original : backup;
      if (!TableFileExists(source, t.name, ".dbf")) {
        // No backup of a folder the step never reached.
        if (step.archives != ArchiveForm::dataFolderOnly) continue;
        left.push_back(t.name + " in " + live);
        continue;
      }
      if (!SwapTableFiles(source, live, t.name, t.files)) left.push_back(t.name + " in " + live);
    }
  }
}

// Saves the phase first, so that a roll back cut short is taken up again as a roll back. A step
// that throws is noted in `left` and the others still get their turn.
void UpdateRun::RollBackUpdateSteps(std::vector<std::string>& left) {
  journal_.phase = RunJournal::Phase::rollback;
  saveJournal();
  // Sorts a copy, newest step first; the journal keeps its own order, whose last entry
  // finishSwapPhase reads.
  std::vector<JournalStep> steps = journal_.applied;
  std::stable_sort(steps.begin(), steps.end(), [](const JournalStep& a, const JournalStep& b) { return a.number > b.number; });
  for (const JournalStep& done : steps) {
    const StepDescription* step = findStep(done.number);
    if (!step) {
      left.push_back("the tables of update " + std::to_string(done.number));
      continue;
    }
    try {
      restoreStep(*step, done, left);
    } catch (...) {
      left.push_back("the tables of update " + std::to_string(done.number));
    }
  }
  // While something is left, the journal stays on disk in the rollback phase, and the next run
  // tries again.
  if (left.empty()) {
    // A complete roll back ends the run: its journal goes.
    if (RemoveJournal(JournalPath())) {
      journal_ = RunJournal{};
      journalWritten_ = false;
    }
  }
}

namespace {

// Two steps can fail on the same table, so repeated entries are named once, in the order they
// first came up.
std::string leftText(const std::vector<std::string>& left) {
  std::vector<std::string> once;
  for (const std::string& l : left)
    if (std::find(once.begin(), once.end(), l) == once.end()) once.push_back(l);
  std::string text = " Not restored: ";
  for (std::size_t i = 0; i < once.size(); ++i) text += (i ? ", " : "") + once[i];
  return text + ".";
}

}  // namespace

// Carries an interrupted swap to its end by swapping the step's tables from the work folder again,
// including those already done. False means that the caller has to roll back instead.
bool UpdateRun::finishSwapPhase() {
  // The swap belongs to the step applied last; if the journal's current step is another one, there
  // is nothing to go forward with.
  if (journal_.applied.empty() || journal_.applied.back().number != journal_.step) return false;
  const StepDescription* step = findStep(journal_.step);
  if (!step || step->addsTables) return false;
  for (const JournalFolder& f : journal_.applied.back().folders) {
    if (!f.marked) continue;
    for (const StepTable& t : step->tables) {
      // The new tables stay in the work folder until the swap is over.
      if (!TableFileExists(folders_.work + f.entry, t.name, ".dbf")) return false;
      if (!SwapTableFiles(folders_.work + f.entry, folders_.data + f.entry, t.name, t.files)) return false;
    }
  }
  journal_.phase = RunJournal::Phase::steps;
  // Saved before the work tables go, for the same reason as in replaceTables.
  if (!saveJournal()) return false;
  for (const JournalFolder& f : journal_.applied.back().folders)
    for (const StepTable& t : step->tables) DeleteTableFiles(folders_.work + f.entry, t.name, cleanExtensions(*step, t));
  return true;
}

namespace {

// A folder entry as the run writes it: "" or plain names each ending in '/'.
bool plainEntry(const std::string& entry) {
  if (entry.empty()) return true;
  if (entry.back() != '/' || entry.front() == '/') return false;
  // Takes the names one by one: "A1/B2/" gives "A1" and then "B2". The end slash required above
  // means that each search finds one.
  for (std::size_t start = 0; start < entry.size();) {
    const std::size_t slash = entry.find('/', start);
    if (!platform::isPlainFileName(entry.substr(start, slash - start))) return false;
    for (const char c : entry.substr(start, slash - start))
      if (static_cast<unsigned char>(c) < 0x20) return false;
    start = slash + 1;
  }
  return true;
}

// Each folder of the entry that is there below `top` is a folder, not a link.
bool reachedWithoutLink(const std::string& top, const std::string& entry) {
  for (std::size_t at = entry.find('/'); at != std::string::npos; at = entry.find('/', at + 1)) {
    struct stat st {};
    // lstat looks at the link itself, so a link to a folder fails too. For "A1/B2/" both "A1" and
    // "A1/B2" are looked at, and a name that does not exist passes.
    if (::lstat((top + entry.substr(0, at)).c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return false;
  }
  return true;
}

}  // namespace

// Gives the first reason why the journal cannot come from a run with these folders and this
// catalogue, or "" when there is none. It has to be asked before the entries are used, because the
// roll back deletes and replaces files at paths built from them.
std::string UpdateRun::journalDamage(const RunJournal& journal) const {
  const auto folderDamage = [&](const std::string& entry) -> std::string {
    if (!plainEntry(entry)) return "the folder \"" + entry + "\" does not lie below the data folder";
    for (const std::string* top : {&folders_.data, &folders_.work, &folders_.backup})
      if (!reachedWithoutLink(*top, entry)) return "the folder \"" + entry + "\" is reached through a link";
    return {};
  };
  for (const JournalStep& s : journal.applied) {
    const StepDescription* step = findStep(s.number);
    if (step == nullptr) return "step " + std::to_string(s.number) + " is not a step of this update";
    for (const JournalFolder& f : s.folders)
      if (std::string found = folderDamage(f.entry); !found.empty()) return found;
    for (const std::string& added : s.added) {
      const std::string entry = platform::folderOf(added), base = platform::fileNameOf(added);
      if (std::string found = folderDamage(entry); !found.empty()) return found;
      // Only the step's own tables may be listed as added, whatever their case, since the roll
      // back deletes what is named there.
      const bool ofStep = std::any_of(step->tables.begin(), step->tables.end(), [&](const StepTable& t) {
        return platform::equalsIgnoringAsciiCase(t.name, base);
      });
      if (!platform::isPlainFileName(base) || !ofStep)
        return "the table \"" + added + "\" is not one step " + std::to_string(s.number) + " adds";
    }
  }
  return {};
}

// True means that RunUpdateSteps may follow: there was no journal, its swap was completed, or its
// steps were all taken back. False comes with a failure text.
bool UpdateRun::FinishInterruptedRun() {
  bool damaged = false;
  std::string reason;
  auto found = ReadJournal(JournalPath(), damaged, &reason);
  if (found && reason.empty()) reason = journalDamage(*found);
  if (damaged || !reason.empty()) {
    // Set aside once, its files left as they are: the next run starts afresh.
    failure_ = "The journal of an interrupted structure update (" + JournalPath() + ") cannot be used";
    if (!reason.empty()) failure_ += ": " + reason;
    std::string why;
    const auto aside = platform::SetAsideDamaged(JournalPath(), &why);
    failure_ += aside ? ". It was set aside as " + *aside + "; no table was changed, and the backups under " +
                            folders_.backup + " are kept."
                      : ". " + why + " The backups under " + folders_.backup + " are kept.";
    return false;
  }
  if (!found) return true;
  journal_ = std::move(*found);
  journalWritten_ = true;
  // The data folder is included even when the journal lists no applied step.
  std::vector<std::string> liveFolders{folders_.data};
  for (const JournalStep& s : journal_.applied)
    for (const JournalFolder& f : s.folders) liveFolders.push_back(folders_.data + f.entry);
  for (const std::string& live : liveFolders) FinishTableSwaps(live);
  // In any other phase, or when the swap cannot be completed, the applied steps are rolled back.
  if (journal_.phase == RunJournal::Phase::swap && finishSwapPhase()) {
    adopted_ = true;  // the run goes on as the interrupted one
    return true;
  }
  std::vector<std::string> left;
  RollBackUpdateSteps(left);
  if (!left.empty()) {
    failure_ = "Unable to finish the interrupted structure update." + leftText(left);
    return false;
  }
  return true;
}

// Applies the steps from `first` on in the catalogue's order, and either keeps them all or rolls
// them all back. Steps already in place find nothing to do, so an adopted run can start from the
// same number again.
bool UpdateRun::RunUpdateSteps(int first) {
  // An adopted journal keeps the interrupted run's applied steps, so that a failure from here on
  // takes those back too.
  if (!adopted_) journal_ = RunJournal{};
  // Finishing an interrupted run swaps and deletes tables without telling the listings.
  seen_.clear();
  failure_.clear();
  notices_.clear();
  summary_.clear();
  notFit_.clear();
  bool ok = true;
  for (const StepDescription& step : catalogue_) {
    if (step.number < first) continue;
    if (!ApplyUpdateStep(step)) {
      ok = false;
      break;
    }
  }
  if (!ok) {
    std::vector<std::string> left;
    RollBackUpdateSteps(left);
    // The failed step's text comes first and the tables not restored follow it.
    if (!left.empty()) failure_ += leftText(left);
    return false;
  }
  // Removed only after the last step, so an interruption at an earlier point still concerns the
  // whole run.
  if (journalWritten_ && RemoveJournal(JournalPath())) journalWritten_ = false;
  journal_ = RunJournal{};
  // The run's log names every value set aside; a log that cannot be written
  // leaves the lists beside the backups.
  if (!notices_.empty() && WriteFileDurably(LogPath(), notices_, &seen_))
    summary_ += "The values are also listed in " + LogPath() + ".\n";
  return true;
}

// Gives 0, or -1 with the failure text in the record's result entry. An empty `failure` is what
// counts as success, so each path must either clear it or fill it.
int RunStructureUpdate(UpdaterMacroRecord& record, const std::vector<StepDescription>& catalogue) {
  // Otherwise the notices of an earlier job would be handed over again after this one.
  ClearJobNotices();
  std::string failure;
  UpdateFolders folders;
  if (!LocateUpdateDirectories(folders)) {
    failure = kFoldersFailure;
  } else {
    std::optional<platform::FileVersion> version;
    std::string text = RecordVersionText(record);
    // The program file is read only when the record's text is blank. A text that is given but
    // malformed, such as "1.2", fails without falling back to the file.
    const bool given = text.find_first_not_of(" \t\r\n") != std::string::npos;
    if (given)
      version = ParseVersionText(text);
    else
      version = platform::readFileVersion(TableFile(folders.server, "KESTR32", ""));
    if (!version) {
      failure = "Unable to determine (or invalid) KESTR32.EXE version number.";
    } else {
      EngineContext c4;
      // Set in advance for the invalid kind, which no branch below handles; the other kinds clear
      // or replace it.
      failure = InvalidVersionText(*version);
      const FirstUpdate first = FirstUpdateNumber(*version);
      if (first.kind == FirstUpdate::Kind::nothingToDo) {
        failure.clear();
      } else if (first.kind == FirstUpdate::Kind::from) {
        // Asked only when steps are to run, so a version with nothing to do succeeds even without
        // the engine.
        if (!c4) {
          failure = "Unable to start the database engine.";
        } else {
          UpdateRun run(folders, c4, catalogue);
          // The order matters: the second call starts a new journal unless the first adopted the
          // old one.
          if (!run.FinishInterruptedRun() || !run.RunUpdateSteps(first.number)) {
            failure = run.FailureText();
          } else {
            failure.clear();
            std::string summary = run.SummaryText();
            // Each summary line ends in a line break, and the notice goes without the last one.
            if (!summary.empty()) summary.pop_back();
            AddJobNotice(summary);
          }
        }
      }
    }
  }
  if (failure.empty()) return 0;
  SetUpdateResultMacro(record, kResultName, failure);
  return -1;
}

}  // namespace dbshape
