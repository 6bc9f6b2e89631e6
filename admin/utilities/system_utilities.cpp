/*
 * Carries out database maintenance, the periodic pack and unattended backups without windows of
 * its own; questions and progress go through the interaction and host objects passed in. A
 * maintenance run applies one dictionary operation to one file after another and collects failures
 * in its handlers, so that it still reaches its closing log line. The periodic pack and the
 * unattended backup first take exclusive system access, give up if they cannot get it, and release
 * it when done. The tables of groups and command words at the top are looked up by position.
 */
#include "admin/utilities/system_utilities.h"

#include <algorithm>
#include <array>
#include <exception>

#include "common/text_util.h"
#include "common/system_counters.h"
#include "core/access_lock.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/file_helpers.h"
#include "core/maintenance/client_sync.h"
#include "core/maintenance/database_maintenance.h"
#include "core/maintenance_markers.h"
#include "core/reindex_marks.h"
#include "dbaccess/cb_dictionary.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"

namespace admin::utilities {

namespace {

// The files are compared exactly with catalogue names, so they must be written in upper case with
// their extension.
struct Group {
  const char* item;
  std::vector<const char*> files;
};

// The position in this table is the group number that GroupSelection receives and the order of
// MaintainGroupItems. Inserting or moving an entry shifts those numbers. Two entries have no
// files: 0 selects nothing, and 8 is worked out by exclusion.
const std::vector<Group>& groups() {
  static const std::vector<Group> g = {
      {"<< Use Manual Database File Selection >>", {}},
      {"All Institutional Claim Database Files",
       {"BCCLAIM.DBF", "BCCCODES.DBF", "BCCPAYER.DBF", "BCLINES.DBF", "BCCPYMNT.DBF", "BCRSPNS.DBF", "BCCOB.DBF",
        "BCLINESC.DBF", "BCRECRN.DBF", "BCRECNM.DBF", "BCRECID.DBF"}},
      {"All Institutional Plan of Care Database Files", {"BCPOC.DBF", "BCPOCFRQ.DBF", "BCPOCNAR.DBF"}},
      {"All Institutional Medical Attachment Database Files", {"BCMEDAT.DBF", "BCMEDATL.DBF"}},
      {"All Institutional Eligibility Request Database Files", {"BCELGRQ.DBF", "BCELGRQL.DBF"}},
      {"All Professional Claim Database Files",
       {"BSCLAIM.DBF", "BSCPAYER.DBF", "BSLINES.DBF", "BSLINESA.DBF", "BSCPYMNT.DBF", "BSATTACH.DBF", "BSATTCHD.DBF",
        "BSRSPNS.DBF", "BSCOB.DBF", "BSLINESC.DBF", "BSRECRN.DBF", "BSRECNM.DBF", "BSRECID.DBF"}},
      {"All Professional Roster Billing Database Files", {"BSROSTER.DBF", "BSROSTLN.DBF"}},
      {"All Professional Eligibility Request Database Files", {"BSELGRQ.DBF", "BSELGRQL.DBF"}},
      {"All Reference Database Files", {}},
  };
  return g;
}

// Must stay the index of the reference entry, and that entry must stay behind the groups it
// excludes, because GroupSelection searches from 1 up to but not including this index.
constexpr int kReferenceGroup = 8;

bool inGroup(const Group& g, const std::string& name) {
  return std::any_of(g.files.begin(), g.files.end(), [&](const char* f) { return name == f; });
}

bool listed(const std::vector<std::string>& files, std::string_view name) {
  return std::find(files.begin(), files.end(), name) != files.end();
}

struct CommandWords {
  const char* start;
  const char* starting;  // nullptr: none
  const char* closing;   // "pack" ...
  const char* result;    // "The pack" ...
};

// The command's numeric value is the index, so the rows must keep the order of the enumerators.
const CommandWords& wordsOf(MaintenanceCommand c) {
  static const std::array<CommandWords, 4> w = {{
      {"Packing selected database files ...", "Starting pack operation ...", "pack", "The pack"},
      {"Reindexing selected database files ...", "Starting reindex operation ...", "reindex", "The reindex"},
      {"Rebuilding selected database files ...", "Starting rebuild operation ...", "rebuild", "The rebuild"},
      {"Updating structure for selected database files ...", nullptr, "structure update", "The restructure"},
  }};
  return w[static_cast<std::size_t>(c)];
}

void log(const core::Core& core, const std::string& line) { core::WriteClaimActivityLog(core, line); }

void cleanUpTempFiles(const core::Core& core) {
  core::CleanUpTempFiles(core.folders.DataDir, platform::folderPath(core.folders.ServerDir) + "private/");
}

void checkSelectedRecordCounts(const core::Core& core, const std::vector<std::string>& files) {
  const core::Settings& s = core.settings;
  // With both repairs switched off, neither the check nor its two log lines appear.
  if (!s.AttemptTableRecordCountFix && !s.AttemptTableFileSizeFix) return;
  log(core, "Starting record count check/repair ...");
  for (const std::string& f : files) core::CheckRepairRecordCount(core, f, s.AttemptTableRecordCountFix, s.AttemptTableFileSizeFix);
  log(core, "Completed record count check/repair.");
}

// The dictionary's description of a catalogue file name, or nullptr.
const std::string* dictionaryDescription(const dbaccess::TCBDataDictionary& d, const std::string& fileName) {
  // The extension is dropped and case is ignored on both sides, so BCCLAIM.DBF finds a node named
  // bcclaim. The result points at the node's own text and must not be used after the dictionary is
  // gone.
  const std::string key = common::UpperCase(platform::withoutExtension(fileName));
  for (const dbaccess::TFileNode& node : d.FileList())
    if (common::UpperCase(node.Name) == key) return &node.Description;
  return nullptr;
}

// Keeping the hook inside a function means it is constructed on first use, whatever order the
// program's other statics are set up in.
std::function<void(const std::string&)>& maintenanceFileHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

}  // namespace

// An empty function switches the hook off, since the run tests it before calling.
void SetMaintenanceFileHook(std::function<void(const std::string& file)> hook) {
  maintenanceFileHook() = std::move(hook);
}

// Callers match rows to files by position, so this order has to be kept by whoever displays the
// list. Equal descriptions keep their catalogue order, and the comparison is by character code, so
// capitals sort before small letters.
std::vector<TTableMaintInfoRecord> TableListOf(const core::TableCatalogList& catalog, bool showAll) {
  std::vector<TTableMaintInfoRecord> list;
  for (const core::TableCatalogEntry& e : catalog)
    if (showAll || e.Info.UserCanMaintain) list.push_back({e.Name, e.Info.Description});
  // The list shows its items sorted by text.
  std::stable_sort(list.begin(), list.end(),
                   [](const TTableMaintInfoRecord& a, const TTableMaintInfoRecord& b) { return a.Description < b.Description; });
  return list;
}

const std::vector<std::string>& MaintainGroupItems() {
  static const std::vector<std::string> items = [] {
    std::vector<std::string> v;
    for (const Group& g : groups()) v.emplace_back(g.item);
    return v;
  }();
  return items;
}

// The result has one entry per file name, in the same order. Group 0, a negative number or one
// past the last group selects nothing, which also covers a combo box with no current item.
std::vector<bool> GroupSelection(int group, const std::vector<std::string>& fileNames) {
  std::vector<bool> selected(fileNames.size(), false);
  const auto& g = groups();
  if (group <= 0 || group >= static_cast<int>(g.size())) return selected;
  for (std::size_t i = 0; i < fileNames.size(); ++i) {
    // A file belongs here when none of groups 1 to 7 names it: PATIENT.DBF is selected, while
    // BCPOC.DBF is not because group 2 has it. A new table therefore counts as reference data
    // until it is added to a group.
    if (group == kReferenceGroup) {
      selected[i] = std::none_of(g.begin() + 1, g.begin() + kReferenceGroup,
                                 [&](const Group& other) { return inGroup(other, fileNames[i]); });
    } else {
      selected[i] = inGroup(g[static_cast<std::size_t>(group)], fileNames[i]);
    }
  }
  return selected;
}

std::string MaintenanceStartLine(MaintenanceCommand command) { return wordsOf(command).start; }

std::string MaintenanceClosingLine(MaintenanceCommand command, bool errors) {
  return std::string("Completed ") + wordsOf(command).closing +
         (errors ? " operation with errors (see above)." : " operation succesfully (no errors).");
}

std::string MaintenanceResultText(MaintenanceCommand command, int selectedCount, const std::string& currentItem) {
  std::string text = wordsOf(command).result;
  // The file name is the item text up to its first space: 'BCCLAIM Institutional Claims' gives
  // "The pack operation on the 'BCCLAIM' file has completed." Without a space the whole text is
  // used. A count of 0 takes this branch too.
  if (selectedCount < 2) return text + " operation on the '" + currentItem.substr(0, currentItem.find(' ')) + "' file has completed.";
  return text + " operation on the selected files has completed.";
}

bool RunMaintenanceCommand(core::Core& core, platform::UserInteraction& ui, MaintenanceCommand command,
                           const std::vector<std::string>& files, const std::string& databaseName) {
  const CommandWords& words = wordsOf(command);
  log(core, "");
  log(core, words.start);
  // Declared ahead of the dictionary because the dictionary's error callback refers to it, and it
  // must still be there while the dictionary is being destroyed.
  core::DataDictHandlers handlers(core, ui);
  try {
    // A structure update skips the record count check, and it must skip the second log line as
    // well: its starting text is a null pointer, which cannot be made into a string.
    if (command != MaintenanceCommand::CheckStructure) {
      checkSelectedRecordCounts(core, files);
      log(core, words.starting);
    }
    dbaccess::TCBDataDictionary dictionary("CBDataDictionary1");
    dictionary.SetDataBaseName(databaseName);
    dictionary.OnFileException = [&handlers](const std::exception& e) { handlers.DataDictionaryError(e); };
    dictionary.LoadDictionary();
    for (const std::string& file : files) {
      const std::string* description = dictionaryDescription(dictionary, file);
      // A file the dictionary does not know is passed over without an error, so it does not change
      // the result of the run.
      if (!description) continue;
      // Without clearing, the files of earlier rounds would stay selected and be processed again
      // with this one.
      dictionary.ClearSelection();
      if (!dictionary.SelectDescription(*description)) continue;
      // Set before the operation, so that an error reported during it is tied to this file; it is
      // cleared after the loop.
      handlers.setCurrentTableName(file);
      // A failure of one file is reported and the next one goes on.
      try {
        // Called inside the inner try, so an exception thrown by the hook is handled like a
        // failure of this file.
        if (maintenanceFileHook()) maintenanceFileHook()(file);
        switch (command) {
          case MaintenanceCommand::Pack: dictionary.Pack(); break;
          case MaintenanceCommand::Reindex: dictionary.Reindex(); break;
          case MaintenanceCommand::Rebuild: dictionary.Rebuild(); break;
          case MaintenanceCommand::CheckStructure: dictionary.UpdateStructures(); break;
        }
      } catch (...) {
        handlers.DataDictionaryError(std::current_exception());
      }
    }
  } catch (...) {
    // Reached when the preparation fails, for example while loading the dictionary. The follow-up
    // steps and the closing log line below still run.
    handlers.DataDictionaryError(std::current_exception());
  }
  handlers.setCurrentTableName("");
  // Taken before the follow-up steps, so it tells whether the operation on the files themselves
  // went wrong.
  const bool errors = handlers.errorOccurred();
  try {
    switch (command) {
      case MaintenanceCommand::Pack:
        cleanUpTempFiles(core);
        // The periodic pack counts claims from these markers, so they move on only when a pack
        // without errors included one of the two claim files. Packing PATIENT.DBF alone leaves the
        // schedule as it was.
        if (!errors && (listed(files, "BCCLAIM.DBF") || listed(files, "BSCLAIM.DBF")))
          core::SavePeriodicPackMarkers(core, core.CodeBaseSession, core.folders.DataDir);
        break;
      case MaintenanceCommand::Reindex:
        core::WriteForceReindexOnError(core, false);
        cleanUpTempFiles(core);
        // The client sync is done only when one of these three tables was in the run.
        if (listed(files, "EDIT.DBF") || listed(files, "LOOKUP.DBF") || listed(files, "ICD10.DBF"))
          core::SyncClientLocalTables(core, ui, true);
        break;
      case MaintenanceCommand::Rebuild: cleanUpTempFiles(core); break;
      case MaintenanceCommand::CheckStructure: break;
    }
  } catch (...) {
    handlers.DataDictionaryError(std::current_exception());
  }
  // Asks the handlers again instead of using errors, so that a failed follow-up step also shows in
  // the log line and the return value.
  log(core, MaintenanceClosingLine(command, handlers.errorOccurred()));
  return !handlers.errorOccurred();
}

// One state for the whole process, created on first use. The dialog, the close prompt and the
// unattended backup see each other's flags through it.
backup::BackupRunState& ProgramBackupRunState() {
  static backup::BackupRunState state;
  return state;
}

// The markers are checked first, because the subtractions below make sense only when none is ahead
// of its counter. As an example, take a minimum of 7 days, a maximum of 30 and a trigger of 500:
// after 3 days there is no pack however many claims came in, after 30 days there is one even
// without claims, and after 10 days the claim counts decide.
PeriodicPackAction DecidePeriodicPack(const PeriodicPackInput& in) {
  if (in.lastPackDate == 0 || in.lastPackDate > in.today || in.lastUB92 == 0 || in.lastUB92 > in.nextUB92 ||
      in.last1500 == 0 || in.last1500 > in.next1500)
    return PeriodicPackAction::ResetMarkers;
  const int days = in.today - in.lastPackDate;
  if (days < in.minimumDays) return PeriodicPackAction::NoPack;
  if (days >= in.maximumDays) return PeriodicPackAction::Pack;
  // The two counters are judged separately and must exceed the trigger. With a trigger of 500, 300
  // new claims on both counters cause no pack, nor do exactly 500 on one.
  if (in.nextUB92 - in.lastUB92 > in.claimCountTrigger || in.next1500 - in.last1500 > in.claimCountTrigger)
    return PeriodicPackAction::Pack;
  return PeriodicPackAction::NoPack;
}

PeriodicPackAction PerformPeriodicPack(core::Core& core, core::UserAccessControl& access,
                                       platform::UserInteraction& ui, PeriodicPackHost& host) {
  // Without exclusive access the pack is skipped without a message, and the markers stay as they
  // are, so a later close can try again.
  if (access.AcquireExclusiveSystemAccess(false) < 0) return PeriodicPackAction::NoPack;
  // Gives the access back on every return below and also when an exception passes through. It is
  // created after the access was obtained, so the early return above releases nothing.
  struct Release {
    core::UserAccessControl& a;
    ~Release() { a.ReleaseExclusiveSystemAccess(); }
  } release{access};
  core::Settings& s = core.settings;
  PeriodicPackInput in;
  in.minimumDays = s.PeriodicPackMinimumDays;
  in.maximumDays = s.PeriodicPackMaximumDays;
  in.claimCountTrigger = s.PeriodicPackClaimCountTrigger;
  in.lastUB92 = s.PeriodicPackLastUB92ClaimNumber;
  in.last1500 = s.PeriodicPackLast1500ClaimNumber;
  in.lastPackDate = s.PeriodicPackLastPackDate;
  // Counter 2 goes with the UB92 marker and counter 6 with the 1500 marker; swapping them would
  // compare unrelated numbers.
  in.nextUB92 = host.ReadCurrentID(2);
  in.next1500 = host.ReadCurrentID(6);
  // Whole days, in the same count as the stored last pack date, so their difference is a number of
  // days.
  in.today = static_cast<int>(platform::delphi::Date());
  // Markers moved to an unread counter would count a pack's worth of claims
  // at every later close.
  if (in.nextUB92 < 0 || in.next1500 < 0) return PeriodicPackAction::NoPack;
  const PeriodicPackAction action = DecidePeriodicPack(in);
  const core::CurrentIdFunction counters = [&host](int counter) { return host.ReadCurrentID(counter); };
  if (action == PeriodicPackAction::ResetMarkers) {
    // Only the markers that are missing, in the future or ahead of the
    // counters move to the current state.
    if (in.lastPackDate == 0 || in.lastPackDate > in.today) s.PeriodicPackLastPackDate = in.today;
    // A marker of 5000 with the counter at 1200 becomes 1200, while a valid marker beside it keeps
    // its value and its progress towards the trigger.
    if (in.lastUB92 == 0 || in.lastUB92 > in.nextUB92) s.PeriodicPackLastUB92ClaimNumber = in.nextUB92;
    if (in.last1500 == 0 || in.last1500 > in.next1500) s.PeriodicPackLast1500ClaimNumber = in.next1500;
    core::SavePeriodicPackMarkers(core, counters);
  }
  if (action != PeriodicPackAction::Pack) return action;
  host.ShowProgress();
  // The markers are saved before the pack runs, and a failed pack does not take them back.
  core::SavePeriodicPackMarkers(core, counters);
  if (!host.PackDatabaseFiles()) {
    core::ShowLoggedMessage(core, ui,
                            "One or more errors have occurred attempting to pack the database files. This indicates "
                            "possible database consistency problems. The specific error messages have been written "
                            "to the claim activity log. " +
                                core::ComposeSupportPersistText(s),
                            platform::MessageKind::error, platform::Button::ok, 0, false, false);
    core.DatabaseErrorOccurred = true;
  }
  host.HideProgress();
  // Returns the decision and not the outcome: a pack that failed also gives Pack, and the failure
  // is seen in DatabaseErrorOccurred.
  return action;
}

backup::TBackupContentOptions UnattendedBackupOptions(const core::Core& core, bool lite) {
  backup::TBackupContentOptions o;
  // A lite backup leaves before an option is switched on. The full one asks for each option
  // whether the settings and folders call for it.
  if (lite) return o;
  for (std::size_t i = 0; i < backup::kBackupContentOptionCount; ++i)
    o[i] = backup::BackupOptionConditionMet(i, core.settings, core.folders);
  return o;
}

bool RunUnattendedBackup(backup::BackupContext& ctx, core::UserAccessControl& access, bool lite) {
  const core::Core& core = ctx.core;
  log(core, "");
  log(core, std::string("Starting unattended backup operation [") + (lite ? "lite" : "full") + "].");
  bool ok = false;
  if (access.AcquireExclusiveSystemAccess(false) < 0) {
    log(core, "ERROR: Unable to obtain exclusive access to the system. The backup was not performed.");
  } else {
    // The state can be shared with earlier runs in this process, so an old abort or disk number
    // must not carry over into this backup.
    ctx.state.Aborted = false;
    ctx.state.NextDiskNumber = 1;
    ctx.state.BlankDiskRequested = false;
    try {
      const std::string destination = backup::PreparePrivateFolder(ctx);
      // An empty destination means the folder could not be prepared; the backup is then not
      // started and the run counts as failed.
      ok = !destination.empty() &&
           backup::BackupCompleteSystem(ctx, destination, UnattendedBackupOptions(core, lite), false);
    } catch (const std::exception& e) {
      // The exception ends here as a logged failure, so the access is still released and the
      // closing lines are still written.
      log(core, e.what());
      ok = false;
    }
    access.ReleaseExclusiveSystemAccess();
    log(core, ok ? "Unattended backup operation completed successfully." : "WARNING: Unattended backup operation failed.");
  }
  log(core, "Ending unattended backup operation.");
  return ok;
}

}  // namespace admin::utilities
