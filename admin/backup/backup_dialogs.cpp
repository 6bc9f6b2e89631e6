/*
 * Holds the decisions behind the backup windows, which supply answers and display texts.
 * RunPromptBackup drives a whole prompt run through its host: destination check, exclusive access,
 * confirmation, optional packing, backup and closing message. The other functions turn counters
 * and errors into status lines and failure texts, choose database file groups, or loop over disk
 * requests. BackupRunState links them to the run, and its Aborted flag is the common stop sign: a
 * refused question or disk sets it, and later steps test it.
 */
#include "admin/backup/backup_dialogs.h"

#include <unistd.h>

#include <cerrno>

#include "admin/backup/backup_roots.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/file_helpers.h"
#include "core/settings.h"
#include "core/table_catalogue.h"
#include "platform/paths/paths.h"
#include "platform/zip/zip_stream.h"

namespace admin::backup {
using platform::Button;
using platform::MessageKind;
using platform::ModalResult;

std::string PartialBackupReminder(const TBackupContentOptions& o, const core::Settings& s,
                                  const core::Folders& folders) {
  // An option that is off counts as missing data here only while its condition holds, because
  // otherwise its box cannot be changed in the options dialog. The two options tested directly
  // below have no condition and count whenever they are off.
  const auto offWhileOffered = [&](std::size_t option) {
    return !o[option] && BackupOptionConditionMet(option, s, folders);
  };
  const bool partial = offWhileOffered(kIncludeClaimArchives) || !o[kIncludeArchivedEmcFiles] ||
                       !o[kIncludeAnsiResponseFiles] || offWhileOffered(kIncludeRmtxFiles) ||
                       offWhileOffered(kIncludeReportArchives);
  return partial ? kPartialBackupReminderText : "";
}

BackupPromptModel CreateBackupPromptModel(const core::Core& core) {
  BackupPromptModel m;
  m.Options = InitialBackupContentOptions(core.settings, core.folders);
  // Packing is left out in BackupMode, whatever the setting says.
  m.PackBeforeBackup = core.settings.PackDatabaseBeforeBackup && !core.modes.BackupMode;
  m.BackupPath = core.settings.DatabaseBackupPath;
  return m;
}

std::string BackupPromptMessage(const std::string& productTitle) {
  return "Would you like to perform a backup of the " + productTitle +
         " databases and configuration settings? If so, specify a destination drive (e.g., 'A:\\') or hard disk "
         "folder path and click the 'Start Backup' button.";
}

BackupOptionsEnabling BackupOptionsEnablingOf(const core::Settings& s, const core::Folders& folders) {
  return {BackupOptionConditionMet(kIncludeClaimArchives, s, folders),
          BackupOptionConditionMet(kIncludeRmtxFiles, s, folders),
          BackupOptionConditionMet(kIncludeReportArchives, s, folders)};
}

namespace {

// Releases granted exclusive access when the click ends.
class ExclusiveAccessScope {
 public:
  // To be built only after AcquireExclusiveAccess has succeeded, since the destructor releases
  // without asking whether access was granted.
  explicit ExclusiveAccessScope(PromptBackupHost& host) : host_(host) {}
  ~ExclusiveAccessScope() { host_.ReleaseExclusiveAccess(); }
  ExclusiveAccessScope(const ExclusiveAccessScope&) = delete;
  ExclusiveAccessScope& operator=(const ExclusiveAccessScope&) = delete;

 private:
  PromptBackupHost& host_;
};

class BusyFlag {
 public:
  // Marks a run for its duration and clears the mark on every way out of RunPromptBackup, the
  // early returns included.
  explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyFlag() { flag_ = false; }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

bool RunPromptBackup(BackupPromptModel& model, BackupRunState& state, core::Core& core, platform::UserInteraction& ui,
                     PromptBackupHost& host) {
  // A second click that arrives during a run finds Busy set and is ignored; a nested run would
  // release the exclusive access the outer one still needs.
  if (model.Busy) return false;
  BusyFlag busy(model.Busy);
  const std::string reason = host.CheckDestination(model.BackupPath);
  if (!reason.empty()) {
    ui.message("The specified backup destination drive/folder is invalid. [" + reason +
                   "]. Please specify a valid path or cancel the backup " + "operation.",
               MessageKind::error);
    return false;
  }
  if (host.AcquireExclusiveAccess() < 0) {
    ui.message("Backup operations require exclusive access to the " + core.ApplicationTitle +
                   " system. You may wait for all other " + "users to exit the program or cancel the backup.",
               MessageKind::error);
    return false;
  }
  ExclusiveAccessScope access(host);
  if (ui.confirm("Ready to perform the backup operation to the specified destination?", MessageKind::confirmation,
                 platform::kOkCancel, Button::ok) != ModalResult::ok) {
    return true;
  }
  // The run state first: the run's Cancel is live from the moment the
  // window shows it.
  state.Aborted = false;
  state.NextDiskNumber = 1;
  state.BlankDiskRequested = false;
  state.ItemFailed = false;
  state.AskOnItemFailure = false;
  host.EnterRunning();
  // The destination is remembered from here on, even when the backup itself then fails; a
  // cancelled confirmation above leaves the old one.
  core.settings.DatabaseBackupPath = model.BackupPath;
  if (model.PackBeforeBackup) {
    host.SetStatus("Status: Packing database files ...");
    if (host.PackDatabaseFiles()) {
      // The markers are saved only after a pack that succeeded; a failed one leaves them as they
      // were.
      host.SavePeriodicPackMarkers();
    } else if (ui.confirm("One or more errors have occurred attempting to pack the commonly accessed database files. "
                          "This indicates possible database consistency problems. The specific error messages have "
                          "been written to the claim activity log. Do you want to continue with the system backup "
                          "operation?",
                          MessageKind::warning, platform::kYesNo, Button::yes) != ModalResult::yes) {
      // Declining to go on is treated as a cancel: BackupCompleteSystem is skipped below and the
      // closing message says cancelled, not failed.
      state.Aborted = true;
    }
  }
  bool ok = false;
  if (!state.Aborted) {
    host.SetStatus("Status: Preparing backup files ...");
    ok = host.BackupCompleteSystem(model.BackupPath, model.Options);
  }
  host.SetStatus("");
  if (ok) {
    ui.message("The backup operation has completed successfully.", MessageKind::information);
  } else if (state.Aborted) {
    ui.message("The backup operation has been cancelled at the user's request.", MessageKind::information);
  } else {
    ui.message("The backup operation did not complete successfully. Please correct any reported problems before "
               "attempting this backup operation again.",
               MessageKind::error);
  }
  return true;
}

bool AdvanceProgressStep(int& step, int progress) {
  // The step is the next threshold to pass. With step 10, progress 10 changes nothing, while
  // progress 12 moves it to 15. From step 100 on each event returns true, and progress 100 moves
  // 100 to 105, the value BackupProgressText takes as the final write.
  if (progress <= step && step < 100) return false;
  while (progress >= step) step += 5;
  return true;
}

std::string BackupProgressText(const BackupRunState& state) {
  if (state.BackupProgressStep >= 105) {
    return state.BlankDiskRequested ? "Status: Performing final write to destination drive ..."
                                    : "Status: Saving archive to destination drive ...";
  }
  // The step stands one notch ahead of the progress, so 15 is shown as 10 percent.
  return "Status: Backup is " + std::to_string(state.BackupProgressStep - 5) + " percent complete ...";
}

std::string RestoreProgressText(const BackupRunState& state, const std::string& word) {
  // The engine sets this value for removable media, where no percentage is shown.
  if (state.RestoreProgressStep == kLastDiskNumber) return "Status: " + word + " operation in progress ...";
  // A validate run writes no restored files, so near the end it goes on counting: step 105 shows
  // as 100 percent.
  if (state.RestoreProgressStep > 95 && word != "Validate") return "Status: Writing restored files to drive ...";
  return "Status: " + word + " is " + std::to_string(state.RestoreProgressStep - 5) + " percent complete ...";
}

// A class above 0 selects a fixed wording in ItemFailureClassText. Class 0 makes ItemFailureText
// use the error's own message, falling back to the unknown-error wording when that message is
// empty.
int ItemFailureClass(const platform::ZipError& error) {
  switch (error.kind) {
    case platform::ZipErrorKind::InputOutput:
      return 1;
    case platform::ZipErrorKind::CreateFailed:
      return 3;
    case platform::ZipErrorKind::OpenFailed:
      return 4;
    case platform::ZipErrorKind::Damaged:
    case platform::ZipErrorKind::BadName:
    case platform::ZipErrorKind::Missing:
      return 0;  // the zip layer's own findings: its message says what
    default:
      return 6;
  }
}

std::string ItemFailureClassText(int errorClass) {
  switch (errorClass) {
    case 1:
      return "input/output error";
    case 2:
      return "filer error";
    case 3:
      return "file creation error";
    case 4:
      return "file open error";
    case 6:
      return "other Abbrevia error";
    default:
      return "unknown Abbrevia error";
  }
}

std::string ItemFailureText(const core::Core& core, ZipProcessType type, const platform::ZipError& error, bool ask) {
  const int errorClass = ItemFailureClass(error);
  const std::string text =
      errorClass == 0 && !error.message.empty() ? error.message : ItemFailureClassText(errorClass);
  // An error without an entry name puts its message where the file name belongs, so the sentence
  // still says what was affected.
  const std::string item = error.entry.empty() ? error.message : error.entry;
  std::string msg;
  const char* question = nullptr;
  switch (type) {
    case ZipProcessType::Add:
      msg = "Cannot add '" + item + "' to backup archive [" + text + "] ... skipping file.";
      question = " Do you want to continue the backup operation?";
      break;
    case ZipProcessType::Extract:
      msg = "Cannot extract '" + item + "' from backup archive [" + text + "] ... skipping file.";
      question = " Do you want to continue the validate/restore operation?";
      break;
    case ZipProcessType::Other:
      msg = "ERROR: Unexpected backup/restore error (ProcessType = " + std::to_string(static_cast<int>(type)) +
            " ; Error = '" + text + "'). " + core::ComposeSupportContactText(core.settings);
      question = " Do you want to continue this operation?";
      break;
  }
  return ask ? msg + question : msg;
}

bool ReportItemFailure(core::Core& core, platform::UserInteraction& ui, BackupRunState& state, ZipProcessType type,
                       const platform::ZipError& error) {
  // An error of kind Cancelled, or one arriving after Aborted, is not reported and does not set
  // ItemFailed. The result repeats whether the run goes on, so a cancel that has not set Aborted
  // returns true.
  if (state.Aborted || error.kind == platform::ZipErrorKind::Cancelled) return !state.Aborted;
  const bool ask = state.AskOnItemFailure;
  const std::string text = ItemFailureText(core, type, error, ask);
  if (ask) {
    if (core::ShowLoggedMessage(core, ui, text, MessageKind::error, platform::kYesNo, 0, true, true) !=
        ModalResult::yes) {
      state.Aborted = true;
    }
  } else {
    core::ShowLoggedMessage(core, ui, text, MessageKind::error, Button::ok, 0, true, true);
  }
  state.ItemFailed = true;
  return !state.Aborted;
}

std::vector<bool> RestorableGroups(const std::vector<std::string>& archiveFiles) {
  std::vector<bool> result;
  for (const TDatabaseFileListRecord& group : DatabaseFileGroups()) {
    // One flag per group in the order of DatabaseFileGroups; FilesOfGroups pairs flags and groups
    // by the same index.
    result.push_back(DatabaseFileGroupAvailable(group, archiveFiles));
  }
  return result;
}

std::vector<std::string> FilesOfGroups(const std::vector<bool>& checked) {
  std::vector<std::string> files;
  const auto& groups = DatabaseFileGroups();
  // The shorter of the two lists ends the loop, so groups without a flag count as unchecked.
  for (std::size_t i = 0; i < groups.size() && i < checked.size(); ++i) {
    if (!checked[i]) continue;
    for (const TDatabaseFile& f : groups[i].Files) files.push_back(f.Name);
  }
  return files;
}

DiskRequestTexts DiskRequestTextsOf(int disk) {
  if (disk == kLastDiskNumber) {
    return {"Last Disk Request",
            "Please insert the last disk in the spanned set\r\nand press the ENTER key to continue.", true};
  }
  return {"Next Disk Request", "Please insert disk " + std::to_string(disk) + " and press the ENTER key to continue.",
          false};
}

bool CheckArchiveOnDisk(core::Core& core, platform::UserInteraction& ui, const std::string& fileName) {
  const auto logged = [&](const std::string& text) {
    core::ShowLoggedMessage(core, ui, text, MessageKind::error, Button::ok, 0, true, true);
    ui.processPendingMessages();
    return false;
  };
  if (platform::fileExists(fileName)) {
    // A read-only archive is made writable here if possible; the write-protected message appears
    // only when that fails.
    if (core::ClearReadOnlyAttribute(fileName)) return true;
    return logged("The backup archive file [" + platform::fileNameOf(fileName) + "] is write-protected. " +
                  "You must use Windows Explorer or an equivalent file management " +
                  "utiltiy to write-enable this file before continuing this " + "operation.");
  }
  return logged("The backup archive file [" + fileName + "] does not exist " +
                "on this disk. Please insert the requested disk before " + "continuing.");
}

bool RequestNextBlankDisk(platform::UserInteraction& ui, BackupRunState& state,
                          const std::string& destination, const DiskAsk& ask) {
  state.BlankDiskRequested = true;
  // Counted once per request, outside the loop, so a disk refused as not empty is asked for again
  // under the same number.
  ++state.NextDiskNumber;
  const std::string folder = platform::folderPath(destination);
  while (!state.Aborted) {
    if (!ask(state.NextDiskNumber)) {
      state.Aborted = true;
      return false;
    }
    ui.processPendingMessages();
    for (const char* name : {kCompleteArchiveName, kPartialArchiveName}) {
      // An old archive of either kind is deleted so that a used backup disk can count as empty.
      // The result of unlink is not needed: a file that stays keeps the folder from being empty,
      // and the user is asked again.
      if (platform::fileExists(folder + name)) ::unlink((folder + name).c_str());
    }
    if (core::IsDirectoryEmpty(folder)) return true;
    ui.message("The destination disk is not empty. Please insert a blank disk or cancel the backup operation.",
               MessageKind::error);
  }
  return false;
}

bool RequestArchiveDisk(core::Core& core, platform::UserInteraction& ui, BackupRunState& state, int disk,
                        const std::string& archivePath, const DiskAsk& ask) {
  for (;;) {
    // The number of tries has no limit. CheckArchiveOnDisk has already told the user why a disk
    // was refused, and cancelling the request is the one way out without the archive.
    if (!ask(disk)) {
      state.Aborted = true;
      return false;
    }
    if (CheckArchiveOnDisk(core, ui, archivePath)) return true;
  }
}

}  // namespace admin::backup
