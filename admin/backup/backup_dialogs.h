// What the windows around a backup decide: the prompt's options and
// reminder, its backup steps, the status texts of the progress events, the
// item-failure texts, the group choices of a partial backup and restore,
// and the disk requests. The windows only show what these say.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "admin/backup/backup_engine.h"
#include "admin/backup/backup_options.h"
#include "platform/interaction/interaction.h"

namespace core {
class Core;
struct Folders;
struct Settings;
}  // namespace core
namespace platform {
struct ZipError;
}

namespace admin::backup {

inline constexpr int kBackupHelpContext = 29;
inline constexpr int kLastDiskNumber = 999;

// ---- the prompt and the options dialog

inline constexpr const char* kPartialBackupReminderText =
    "Reminder: Not all data will be backed up (see 'Options' for details).";

// The reminder when optional contents are off (options 4 and 5 do not
// count; 1, 6 and 7 only while their condition holds); "" otherwise.
std::string PartialBackupReminder(const TBackupContentOptions& options, const core::Settings& settings,
                                  const core::Folders& folders);

// The prompt's own copy of what it backs up.
struct BackupPromptModel {
  TBackupContentOptions Options;
  bool PackBeforeBackup = false;
  std::string BackupPath;
  bool FirstActivation = true;
  bool Busy = false;
};
BackupPromptModel CreateBackupPromptModel(const core::Core& core);
std::string BackupPromptMessage(const std::string& productTitle);

// Which boxes of the options dialog can be changed.
struct BackupOptionsEnabling {
  bool claimArchives = true;
  bool rmtx = true;
  bool reportArchives = true;
};
BackupOptionsEnabling BackupOptionsEnablingOf(const core::Settings& settings, const core::Folders& folders);

// What the prompt's Start Backup needs of the program and of its window.
class PromptBackupHost {
 public:
  virtual ~PromptBackupHost() = default;
  virtual std::string CheckDestination(const std::string& path) = 0;  // "" valid, else the reason
  virtual int AcquireExclusiveAccess() = 0;                           // negative: refused
  virtual void ReleaseExclusiveAccess() = 0;
  virtual void EnterRunning() = 0;  // buttons hidden, fields disabled, reminder cleared
  virtual void SetStatus(const std::string& text) = 0;
  virtual bool PackDatabaseFiles() = 0;
  virtual void SavePeriodicPackMarkers() = 0;
  virtual bool BackupCompleteSystem(const std::string& path, const TBackupContentOptions& options) = 0;
};

// Start Backup. True when the prompt closes: once exclusive access was
// granted, whatever the confirmation and the outcome; an invalid destination
// and refused access leave it open and unchanged.
bool RunPromptBackup(BackupPromptModel& model, BackupRunState& state, core::Core& core,
                     platform::UserInteraction& ui, PromptBackupHost& host);

// ---- progress

// The 5-step rule: false when the event changes nothing; else the step has
// grown past progress.
bool AdvanceProgressStep(int& step, int progress);
// The status line of a backup at its step.
std::string BackupProgressText(const BackupRunState& state);
// The status line of a validate ("Validate") or restore ("Restore") run.
std::string RestoreProgressText(const BackupRunState& state, const std::string& word);

// ---- item failures

enum class ZipProcessType { Add = 0, Extract = 1, Other = 2 };

// The class of an error kind as the failure texts number them.
int ItemFailureClass(const platform::ZipError& error);
std::string ItemFailureClassText(int errorClass);
// The text of an item failure; with ask, its question appended.
std::string ItemFailureText(const core::Core& core, ZipProcessType type, const platform::ZipError& error, bool ask);

// Reports an item failure (a logged box; a question when AskOnItemFailure,
// whose answer other than Yes sets Aborted). Ignored after Aborted and for
// the run's own cancel. Sets ItemFailed when reported; true goes on.
bool ReportItemFailure(core::Core& core, platform::UserInteraction& ui, BackupRunState& state, ZipProcessType type,
                       const platform::ZipError& error);

// ---- groups of database files

// Per group of the table: whether a restore can offer it.
std::vector<bool> RestorableGroups(const std::vector<std::string>& archiveFiles);
// The file names of the checked groups, in table order.
std::vector<std::string> FilesOfGroups(const std::vector<bool>& checked);

// ---- disk requests

// Caption and text of the disk request for disk (999: the last disk).
struct DiskRequestTexts {
  std::string caption;
  std::string label;
  bool labelAtTop = false;
};
DiskRequestTexts DiskRequestTextsOf(int disk);

// The disk of an archive is there and writable: true. Logged errors for a
// write-protected and a missing file.
bool CheckArchiveOnDisk(core::Core& core, platform::UserInteraction& ui, const std::string& fileName);

// ask(disk) shows the disk request; true is OK.
using DiskAsk = std::function<bool(int disk)>;
// A blank disk of a spanned backup to destination: the next disk number,
// then until a disk is accepted (old archives deleted, then empty) or
// cancelled (Aborted). True when accepted.
bool RequestNextBlankDisk(platform::UserInteraction& ui, BackupRunState& state,
                          const std::string& destination, const DiskAsk& ask);
// Disk `disk` (999: the last) of a restore, until the archive is on it or
// the request is cancelled (Aborted). True when found.
bool RequestArchiveDisk(core::Core& core, platform::UserInteraction& ui, BackupRunState& state, int disk,
                        const std::string& archivePath, const DiskAsk& ask);

}  // namespace admin::backup
