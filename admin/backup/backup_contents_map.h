// BACKMAP.TXT, the description every archive carries: when and where it was
// made, by which program version, whether it is complete, and the three
// folders at that time.
#pragma once

#include <string>
#include <string_view>

#include "platform/delphi/date_time.h"

namespace core {
class Core;
}

namespace admin::backup {

struct TBackupDetails {
  platform::delphi::TDateTime BackupDate = 0;
  std::string Computer;
  std::string Version;  // may be empty in archives of older programs
  bool Complete = false;
  std::string ServerFolder;
  std::string InstallFolder;
  std::string DataFolder;
  bool HasRegistry = false;  // the archive holds BACKREG.REG
};

// The seven lines, each ending in CR LF: today, the host name, the running
// program's version (0.0.0.0 without a version marker), COMPLETE and the
// three folders.
std::string BackupContentsMapText(const core::Core& core, bool complete);

// Replaces privateFolder + "BACKMAP.TXT" with the lines above and checks it
// is there. A failure is reported (an error box when interactive, else the
// claim activity logs) and gives false.
bool WriteBackupContentsMap(const core::Core& core, const std::string& privateFolder, bool complete, bool interactive);
bool WriteBackupContentsMap(const std::string& privateFolder, bool complete, bool interactive);  // core()
std::string BackupContentsMapFailureText(const core::Core& core);

// Reads the lines of a map: each value by its name (the first line of that
// name, case ignored; a missing one is empty). False when BACKUP_DATE is no
// date. hasRegistry says whether the archive holds the registry export.
bool ParseBackupContentsMap(std::string_view text, bool hasRegistry, TBackupDetails& details);
// As above from a file; false too when it cannot be read.
bool ReadBackupContentsMap(const std::string& path, bool hasRegistry, TBackupDetails& details);

}  // namespace admin::backup
