// The backup and validate runs over the archives of the backup contents:
// the complete and the partial backup, the test-read of either archive from
// end to end, and the file list of a partial archive. A run's state belongs
// to its caller; what the windows show along the way (progress, item
// failures, disk requests, the registry notice) goes through BackupEvents,
// which unattended runs implement with log lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "admin/backup/backup_contents_map.h"
#include "admin/backup/backup_options.h"
#include "platform/interaction/interaction.h"

namespace core {
class Core;
struct Folders;
}  // namespace core
namespace platform {
struct ZipError;
}

namespace admin::backup {

struct BackupRunState {
  bool Aborted = false;              // cancelled by the user, a refused prompt or an item failure
  int NextDiskNumber = 1;
  std::string StoredNamePrefix;      // of the items being added
  int BackupProgressStep = 5;        // next progress mark, in percent
  int RestoreProgressStep = 5;       // 999: removable media, no percentage
  bool BlankDiskRequested = false;
  bool SkipBackupPromptOnClose = false;
  bool RestoreStarted = false;
  bool RestoreCompleted = false;
  bool ItemFailed = false;
  bool AskOnItemFailure = false;
};

class BackupEvents {
 public:
  virtual ~BackupEvents() = default;
  // The archive's progress, 0 to 100 (restore: validate or restore runs).
  virtual void Progress(BackupRunState& state, int percent, bool restore) = 0;
  // An item could not be added or read; true goes on (only asked when
  // state.AskOnItemFailure is set, else only reported). Sets ItemFailed.
  virtual bool ItemFailure(BackupRunState& state, const platform::ZipError& error) = 0;
  // The request for disk number `disk` of a backup to removable media;
  // false cancels.
  virtual bool RequestBlankDisk(BackupRunState& state, int disk) = 0;
  // The registry export failed: true goes on without it.
  virtual bool AskOmitRegistrySettings(BackupRunState& state) = 0;
  // An item is about to be added under storedName (prefix already applied).
  virtual void ConfirmAdd(BackupRunState& /*state*/, const std::string& /*storedName*/) {}
};

// Unattended runs: every event is a claim activity log line; an item
// failure fails the run, a disk request and the registry notice are not
// asked (the disk is taken as inserted, the run goes on without registry).
class UnattendedBackupEvents : public BackupEvents {
 public:
  explicit UnattendedBackupEvents(const core::Core& core) : core_(core) {}
  void Progress(BackupRunState& state, int percent, bool restore) override;
  bool ItemFailure(BackupRunState& state, const platform::ZipError& error) override;
  bool RequestBlankDisk(BackupRunState& state, int disk) override;
  bool AskOmitRegistrySettings(BackupRunState& state) override;

 private:
  const core::Core& core_;
};

// What a run works with.
struct BackupContext {
  core::Core& core;
  platform::UserInteraction& ui;
  BackupRunState& state;
  BackupEvents& events;
  // Closes the tables the program holds open (shared tables, the edit
  // engine's, the statistics thread's) before a backup or restore; a table
  // of the three folders still open after it refuses the run.
  std::function<void()> closeProgramTables = {};
};

// The tables of the three folders open in this process (their data files).
std::vector<std::string> OpenInstallationTables(const core::Folders& folders);

// InstallDir + "private/", created when missing; "" (after an error box) when
// it cannot be made.
std::string PreparePrivateFolder(BackupContext& ctx);
// An error (or warning) box when interactive, else a claim activity log line.
void ReportBackupMessage(BackupContext& ctx, const std::string& msg, platform::MessageKind kind, bool interactive);
// The warnings of a file list (files the map names that are missing, links
// left out): one box with a line each, or a log line each when unattended.
void ReportBackupWarnings(BackupContext& ctx, const std::vector<std::string>& warnings, bool interactive);
// The anti-virus warning before a run on removable media; false cancels (Aborted).
bool ConfirmRemovableMediaWarning(BackupContext& ctx, const std::string& path);
void LogRestoreAborted(BackupContext& ctx);

// The registry export: a copy of the per-user settings store.
bool ExportRegistrySettings(core::Core& core, const std::string& fileName, std::string& reason);

// Writes path + KESTRPBK.ZIP: the map's entries, the option lists, the batch
// files, then the contents map, the registry export and the configuration
// copies. The previous archive stays until the new one is complete.
bool BackupCompleteSystem(BackupContext& ctx, const std::string& path, const TBackupContentOptions& options,
                          bool interactive);
// Writes path + KESTRSBK.ZIP: the given data-folder files and the map.
bool BackupSelectedDatabaseFiles(BackupContext& ctx, const std::string& path, const std::vector<std::string>& files);

// Reads every entry of the archive through its CRC check, after the stored
// names, the contents map and (complete) the configuration entries.
bool ValidateCompleteBackup(BackupContext& ctx, const std::string& path, TBackupDetails& details);
bool ValidatePartialBackup(BackupContext& ctx, const std::string& path, TBackupDetails& details);
// The data-folder file names of a partial archive, upper case.
bool ReadPartialBackupFileList(BackupContext& ctx, const std::string& path, std::vector<std::string>& list);

// Restores a complete archive in stages: every entry is checked and
// extracted beside its target (nothing live changes), then one journaled
// swap puts the staged files in place. A failure or an abort before the
// swap leaves every folder as it was; a kill during the swap is finished by
// RecoverInterruptedRestore.
bool RestoreCompleteSystem(BackupContext& ctx, const std::string& path, bool restoreConfiguration);
// The same for the chosen data-folder files of a partial archive.
bool RestoreSelectedDatabaseFiles(BackupContext& ctx, const std::string& path, const std::vector<std::string>& files);

// The journal of a restore's swap, in the data folder.
std::string RestoreJournalPath(const core::Folders& folders);
// True when a killed restore left its journal or its staged files.
bool RestorePending(const core::Folders& folders);
// Finishes the swap of a restore that was killed while swapping and removes
// the staged files of one killed before; true when nothing is left pending.
bool RecoverInterruptedRestore(const core::Folders& folders, std::string* error = nullptr);

}  // namespace admin::backup
