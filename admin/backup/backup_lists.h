// The file lists of a backup: one builder per content option, each filling
// its list with macro-prefixed entries of single files in folder-scan order
// (regular files only; symbolic links are reported and left out), and the
// complete and partial lists made of the map and the options.
#pragma once

#include <string>
#include <vector>

#include "admin/backup/backup_options.h"

namespace core {
struct Folders;
struct Settings;
}  // namespace core

namespace admin::backup {

using BackupList = std::vector<std::string>;
using BackupWarnings = std::vector<std::string>;

// Option 1: the files of each first-level subfolder of archub92 and arch1500.
void CollectClaimArchiveFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings);
// Option 2: the transmission logs and their detail folders.
void CollectTransmissionLogFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings);
// Option 3: the archived 997/999, 277 and 271 files of each claim kind
// whose archive folder exists.
void CollectAcknowledgmentArchiveFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings);
void CollectClaimStatusArchiveFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings);
void CollectEligibilityArchiveFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings);
// Option 4: the software update folder's settings, log and "*.ad*" files.
void CollectSoftwareUpdateFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings);
// Option 5: the claim import map files.
void CollectImportMapFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings);
// Option 6: the remittance programs' archive and tables.
void CollectRemittanceFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings);
// Option 7: the files of each first-level subfolder of arcrepvw.
void CollectReportArchiveFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings);
// Always: the "*.bat" files directly in the server folder.
void CollectBatchFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings);

// The list of a complete backup: the map's sections (the "=1" entries only
// with option 0), the lists of the options that are on, the batch files.
// False when the list is empty: the backup cannot go on (the text below).
bool BuildCompleteBackupList(const core::Folders& f, const TBackupContentOptions& options, BackupList& list,
                             BackupWarnings& warnings);
std::string BackupMapMissingText(const core::Settings& settings);

// The list of a partial backup: "$(DATAZEN)\" + each data-folder file name.
BackupList BuildPartialBackupList(const std::vector<std::string>& files);

}  // namespace admin::backup
