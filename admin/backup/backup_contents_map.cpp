/*
 * Writes and reads BACKMAP.TXT, a small name=value text that travels in the archive. Writing
 * builds the whole text, removes the old file, replaces it atomically and looks for it again; a
 * failure becomes a message box or a log line. Reading goes the other way: the bytes are searched
 * line by line for each name, and the caller's details change only once the date has been
 * accepted.
 */
#include "admin/backup/backup_contents_map.h"

#include <unistd.h>

#include <cerrno>
#include <optional>

#include "admin/backup/backup_roots.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/fileversion/file_version.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"

namespace admin::backup {

std::string BackupContentsMapText(const core::Core& core, bool complete) {
  std::string computer = platform::hostName();
  if (computer.size() > 255) computer.resize(255);
  const std::optional<platform::FileVersion> version = platform::readFileVersion(core.programPath());
  const std::string lines[] = {
      "BACKUP_DATE=" + platform::delphi::FormatDateTime("mm/dd/yyyy", platform::delphi::Date()),
      "COMPUTER=" + computer,
      "VERSION=" + platform::formatVersion(version.value_or(platform::FileVersion{})),
      std::string("COMPLETE=") + (complete ? "1" : "0"),
      "WINKESTR=" + core.folders.ServerDir,
      "INSTALL=" + core.folders.InstallDir,
      "DATAZEN=" + core.folders.DataDir,
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string BackupContentsMapFailureText(const core::Core& core) {
  return "Unable to create the backup map contents file [BACKMAP.TXT] ... cannot continue backup. " +
         core::ComposeSupportPersistText(core.settings);
}

bool WriteBackupContentsMap(const core::Core& core, const std::string& privateFolder, bool complete,
                            bool interactive) {
  const std::string path = platform::folderPath(privateFolder) + kBackupContentsMapFile;
  // An old file that was not there (ENOENT) counts as removed. Another unlink failure makes
  // written false, and the && below then skips the writing.
  bool written = !(::unlink(path.c_str()) != 0 && errno != ENOENT);
  written = written && platform::replaceFileAtomically(path, BackupContentsMapText(core, complete)).ok() &&
            platform::fileExists(path);
  if (written) return true;
  const std::string text = BackupContentsMapFailureText(core);
  if (interactive) {
    platform::currentInteraction().message(text, platform::MessageKind::error);
  } else {
    core::WriteClaimActivityLog(core, text);
  }
  return false;
}

bool WriteBackupContentsMap(const std::string& privateFolder, bool complete, bool interactive) {
  return WriteBackupContentsMap(core::core(), privateFolder, complete, interactive);
}

bool ParseBackupContentsMap(std::string_view text, bool hasRegistry, TBackupDetails& details) {
  auto value = [&](std::string_view name) -> std::string {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const std::size_t eq = line.find('=');
      if (eq != std::string_view::npos && platform::equalsIgnoringAsciiCase(line.substr(0, eq), name)) {
        return std::string(line.substr(eq + 1));
      }
      start = end + 1;
    }
    return {};
  };
  // The date is the one value that must be valid; the others may be empty and are taken as they
  // are.
  const std::optional<platform::delphi::TDateTime> date = platform::delphi::TryStrToDate(value("BACKUP_DATE"));
  if (!date) return false;
  TBackupDetails read;
  read.BackupDate = *date;
  read.Computer = value("COMPUTER");
  read.Version = value("VERSION");
  // Only the text 0 means partial. A map without a COMPLETE line gives an empty value and so
  // counts as complete.
  read.Complete = value("COMPLETE") != "0";
  read.ServerFolder = value("WINKESTR");
  read.InstallFolder = value("INSTALL");
  read.DataFolder = value("DATAZEN");
  read.HasRegistry = hasRegistry;
  details = std::move(read);
  return true;
}

bool ReadBackupContentsMap(const std::string& path, bool hasRegistry, TBackupDetails& details) {
  std::string bytes;
  if (platform::readWholeFile(path, bytes).status != platform::ProfileStatus::ok) return false;
  return ParseBackupContentsMap(bytes, hasRegistry, details);
}

}  // namespace admin::backup
