#include "core/maintenance/xmit_purge.h"

#include <unistd.h>

#include <cmath>
#include <optional>
#include <vector>

#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/error_reporting.h"
#include "core/file_helpers.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/engine/include/engine4.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"

namespace core {
namespace {

// The canonical form of a sub-folder of parent (found whatever its case),
// or nullopt when there is none. A sub-folder that leads out of parent is
// refused (and logged), so nothing outside can be reached through it.
std::optional<std::string> subFolder(const Core& core, const std::string& parent, std::string_view name,
                                     bool mustStayInside) {
  const auto entry = platform::resolveCaseInsensitive(parent, name);
  if (!entry || !platform::folderExists(*entry)) return std::nullopt;
  auto canonical = platform::canonicalPath(platform::folderPath(*entry));
  if (!canonical) return std::nullopt;
  if (mustStayInside && canonical->compare(0, parent.size(), parent) != 0) {
    WriteClaimActivityLog(core, "Transmission archive folder " + *entry +
                                    " leads outside the archive folder: no file in it is deleted.");
    return std::nullopt;
  }
  return canonical;
}

struct ArchiveFolders {
  std::optional<std::string> archive;  // canonical, ending in '/'
  std::optional<std::string> detail;
};

ArchiveFolders archiveFolders(const Core& core, bool institutional) {
  ArchiveFolders folders;
  const std::string data = platform::folderPath(core.folders.DataDir);
  folders.archive =
      subFolder(core, data, institutional ? kInstitutionalXmitArchiveFolder : kProfessionalXmitArchiveFolder, false);
  if (folders.archive) folders.detail = subFolder(core, *folders.archive, kXmitDetailFolder, true);
  return folders;
}

// Deletes the file of that plain name in the folder when it is one of the
// folder's own files; a link that leads elsewhere is left and logged.
void deleteArchiveFile(const Core& core, const std::optional<std::string>& folder, const std::string& name) {
  if (!folder || name.empty()) return;
  const auto entry = platform::resolveCaseInsensitive(*folder, name);
  if (!entry || platform::folderExists(*entry)) return;
  const auto target = platform::canonicalPath(*entry);
  if (!target || platform::folderOf(*target) != *folder) {
    WriteClaimActivityLog(core, "Transmission archive file " + *entry +
                                    " was not deleted: it leads outside the archive folder.");
    return;
  }
  ::unlink(entry->c_str());
}

void deleteArchivedFiles(const Core& core, const ArchiveFolders& folders, const std::string& storedName) {
  if (storedName.empty()) return;
  if (!platform::isPlainFileName(storedName)) {
    WriteClaimActivityLog(core, "Transmission archive file " + storedName +
                                    " was not deleted: the name is not a file of the archive folder.");
    return;
  }
  deleteArchiveFile(core, folders.detail, XmitDetailFileName(storedName, 'D'));
  deleteArchiveFile(core, folders.detail, XmitDetailFileName(storedName, 'I'));
  deleteArchiveFile(core, folders.archive, storedName);
}

}  // namespace

std::string XmitDetailFileName(std::string_view archivedName, char kind) {
  const auto dot = archivedName.find('.');
  if (dot == std::string_view::npos || dot + 1 >= archivedName.size()) return {};
  std::string name(archivedName);
  name[dot + 1] = kind;
  return name;
}

void DeleteXmitArchivedFiles(const Core& core, bool institutional, const std::string& storedName) {
  deleteArchivedFiles(core, archiveFolders(core, institutional), storedName);
}

bool PurgeXmitArchives(const Core& core, platform::UserInteraction& interaction, bool institutional,
                       const std::string& databaseName) {
  // A negative age would reach today's (and future) transmissions.
  if (!core.settings.PurgeXmitArchiveFiles || core.settings.PurgeXmitArchiveDays < 0) return true;
  try {
    const double cutoff = std::floor(platform::delphi::Date()) - core.settings.PurgeXmitArchiveDays;
    std::string lastDay;
    FormatDateYYYYMMDD(lastDay, cutoff - 1);
    dbaccess::TCBTable log;
    log.DataBaseName = databaseName;
    log.SetFileAlias(institutional ? "xbclog" : "xbslog");
    log.Open();
    struct Closer {
      dbaccess::TCBTable& t;
      ~Closer() {
        try {
          t.Close();
        } catch (...) {  // the purge's outcome stands
        }
      }
    } closer{log};
    log.SetTag("BY_DATE");
    log.SetScope("0000000000:00:00", lastDay + "23:59:59");
    // Rows are gathered first: a deleted row leaves the tag at once, and the
    // walk must not depend on where that leaves the position.
    std::vector<std::int32_t> rows;
    for (log.GoTop(); !log.Eof(); log.Skip(1)) rows.push_back(log.RecNo());
    const ArchiveFolders folders = archiveFolders(core, institutional);
    for (const std::int32_t row : rows) {
      log.Go(row);
      if (log.Eof() || !log.RecordLock()) continue;
      if (d4deleted(log.DataHandle()) != 1) {  // another workstation may have purged it meanwhile
        deleteArchivedFiles(core, folders, common::Trim(log.FieldAsString("XLFILENAME")));
        log.Delete();
      }
      log.Unlock();
    }
    return true;
  } catch (const std::exception&) {
    ShowLoggedMessage(core, interaction,
                      "Unexpected exception purging archived transmission files. " +
                          ComposeSupportContactText(core.settings),
                      platform::MessageKind::error, platform::Button::ok, 0, true, true);
    return false;
  }
}

bool PurgeXmitArchives(bool institutional) {
  return PurgeXmitArchives(core(), platform::currentInteraction(), institutional);
}

}  // namespace core
