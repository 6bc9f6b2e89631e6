// What System Utilities and the program's close decide and run without a
// window: the file groups of the maintenance page, a maintenance command
// over selected tables one at a time, the periodic pack at close and the
// unattended backups of the command line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "admin/backup/backup_engine.h"
#include "core/maintenance/xmit_purge.h"
#include "core/table_catalogue.h"

namespace core {
class Core;
class UserAccessControl;
}  // namespace core
namespace platform {
class UserInteraction;
}

namespace admin::utilities {

inline constexpr int kBackupRestoreHelpContext = 29;
inline constexpr int kFileMaintenanceHelpContext = 30;

// ---- the maintenance page's table list and groups

// The list's entries: the catalogue's maintainable tables (all with showAll).
struct TTableMaintInfoRecord {
  std::string FileName;     // "BCCLAIM.DBF"
  std::string Description;  // the item's text
};
std::vector<TTableMaintInfoRecord> TableListOf(const core::TableCatalogList& catalog, bool showAll);

// The group list's items; 0 is manual selection.
const std::vector<std::string>& MaintainGroupItems();
// Which of the listed files group `group` selects (exact names).
std::vector<bool> GroupSelection(int group, const std::vector<std::string>& fileNames);

// ---- a maintenance command

enum class MaintenanceCommand { Pack, Reindex, Rebuild, CheckStructure };

std::string MaintenanceStartLine(MaintenanceCommand command);
std::string MaintenanceClosingLine(MaintenanceCommand command, bool errors);
// The result line; currentItem is the list's current text.
std::string MaintenanceResultText(MaintenanceCommand command, int selectedCount, const std::string& currentItem);

// Runs the command over the files in order, one at a time, with every
// exception of a file reported (box and claim activity logs) and counted;
// then the after-steps of the command. Exclusive access is the caller's.
// True when no error occurred.
bool RunMaintenanceCommand(core::Core& core, platform::UserInteraction& ui, MaintenanceCommand command,
                           const std::vector<std::string>& files,
                           const std::string& databaseName = core::kMainDatabaseName);

// For tests: called with each file just before the command runs on it; what
// it throws fails that file as a failure of the command would.
void SetMaintenanceFileHook(std::function<void(const std::string& file)> hook);

// The program's one backup run state (shared by the dialogs and the close).
backup::BackupRunState& ProgramBackupRunState();

// ---- the periodic pack at close

struct PeriodicPackInput {
  int minimumDays = 3;
  int maximumDays = 30;
  int claimCountTrigger = 1000;
  int lastUB92 = 0;
  int last1500 = 0;
  int lastPackDate = 0;
  int nextUB92 = 0;
  int next1500 = 0;
  int today = 0;
};
enum class PeriodicPackAction { ResetMarkers, NoPack, Pack };
PeriodicPackAction DecidePeriodicPack(const PeriodicPackInput& in);

// What the periodic pack needs of the program and its window.
class PeriodicPackHost {
 public:
  virtual ~PeriodicPackHost() = default;
  virtual int ReadCurrentID(int counter) = 0;
  virtual void ShowProgress() = 0;  // the simple progress window, not waited on
  virtual void HideProgress() = 0;
  virtual bool PackDatabaseFiles() = 0;
};
// The decision and, when it says so, the pack. Refused access or a counter
// that cannot be read: nothing.
PeriodicPackAction PerformPeriodicPack(core::Core& core, core::UserAccessControl& access,
                                       platform::UserInteraction& ui, PeriodicPackHost& host);

// ---- the unattended backups

// The options of "/BACKUPQUIET" (full) and "/BACKUPLITEQUIET" (lite).
backup::TBackupContentOptions UnattendedBackupOptions(const core::Core& core, bool lite);

// The unattended backup into InstallDir + "private/", reported through the
// claim activity logs only. The previous archive stays until the new one is
// complete; refused access is logged, never asked.
bool RunUnattendedBackup(backup::BackupContext& ctx, core::UserAccessControl& access, bool lite);

}  // namespace admin::utilities
