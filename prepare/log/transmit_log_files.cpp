/*
 * Builds the paths of a logged run's files and manages the temporary pair that reports read. The
 * paths grow from TransmitLogFolder, and an empty path stands for a log name that cannot be used,
 * which the existence check treats as missing. CopyTransmitLogDetailToTemp hands back a bare name
 * without folder or extension, and DeleteTransmitLogTempCopy takes that same name to remove the
 * pair. The overloads without a core argument pass on the global one.
 */
#include "prepare/log/transmit_log_files.h"

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/file_helpers.h"
#include "core/maintenance/xmit_purge.h"
#include "core/settings.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "prepare/run/run_file_steps.h"

namespace prepare::log {
namespace {

std::string DetailPath(const core::Core& core, bool isUB92, const std::string& logName, char kind) {
  const std::string name = core::XmitDetailFileName(logName, kind);
  // Passed on as empty, since joining it would give the path of the DETAIL folder itself.
  if (name.empty()) return {};
  return platform::resolvePath(TransmitLogFolder(core, isUB92) + core::kXmitDetailFolder + "/" + name);
}

}  // namespace

std::string TransmitLogFolder(const core::Core& core, bool isUB92) {
  return platform::folderPath(core.folders.DataDir) +
         (isUB92 ? core::kInstitutionalXmitArchiveFolder : core::kProfessionalXmitArchiveFolder) + "/";
}

std::string TransmitLogArchivePath(const core::Core& core, bool isUB92, const std::string& logName) {
  const std::string name = common::Trim(logName);
  if (!platform::isPlainFileName(name)) return {};
  return platform::resolvePath(TransmitLogFolder(core, isUB92) + name);
}

void GetTransmitLogDetailFileNames(const core::Core& core, bool isUB92, const std::string& logName,
                                   std::string& tableFile, std::string& indexFile) {
  // Cleared first, so the early return cannot leave a caller with the paths of another run.
  tableFile.clear();
  indexFile.clear();
  const std::string name = common::Trim(logName);
  if (!platform::isPlainFileName(name)) return;
  // A log name "RUN.E01" gives "RUN.D01" for the table and "RUN.I01" for the index.
  tableFile = DetailPath(core, isUB92, name, 'D');
  indexFile = DetailPath(core, isUB92, name, 'I');
}

void GetTransmitLogDetailFileNames(bool isUB92, const std::string& logName, std::string& tableFile,
                                   std::string& indexFile) {
  GetTransmitLogDetailFileNames(core::core(), isUB92, logName, tableFile, indexFile);
}

bool TransmitLogDetailExists(const core::Core& core, bool isUB92, const std::string& logName) {
  std::string table, index;
  GetTransmitLogDetailFileNames(core, isUB92, logName, table, index);
  // One test for empty is enough, because both names come from the same rule and are empty
  // together.
  return !table.empty() && platform::fileExists(table) && platform::fileExists(index);
}

bool TransmitLogDetailExists(bool isUB92, const std::string& logName) {
  return TransmitLogDetailExists(core::core(), isUB92, logName);
}

std::string TransmitLogPrivateFolder(const core::Core& core) {
  return core.folders.PrivateDir.empty() ? platform::folderPath(core.folders.InstallDir) + "private/"
                                         : platform::folderPath(core.folders.PrivateDir);
}

bool DeleteTransmitLogTempCopy(const core::Core& core, const std::string& tempName) {
  // Such a name can have no copy, so this reports success without touching the disk.
  if (!platform::isPlainFileName(tempName)) return true;
  const std::string folder = TransmitLogPrivateFolder(core);
  // Two separate steps, so the index is still tried when the table cannot be deleted.
  const bool table = run::DeleteFileStep(folder + tempName + ".DBF");
  const bool index = run::DeleteFileStep(folder + tempName + ".MDX");
  return table && index;
}

bool CopyTransmitLogDetailToTemp(const core::Core& core, bool isUB92, bool showError, const std::string& logName,
                                 std::string& tempName) {
  tempName.clear();
  if (!TransmitLogDetailExists(core, isUB92, logName)) return false;
  std::string table, index;
  GetTransmitLogDetailFileNames(core, isUB92, logName, table, index);
  const std::string folder = TransmitLogPrivateFolder(core);
  run::EnsureFolder(folder);
  std::string name;
  core::GetFreeDynaTableName(folder, name);
  // Leftovers under the chosen name go first; if they cannot be removed, the copy counts as
  // failed.
  bool copied = !name.empty() && DeleteTransmitLogTempCopy(core, name);
  copied = copied && run::CopyFileReplacing(table, folder + name + ".DBF") &&
           run::CopyFileReplacing(index, folder + name + ".MDX");
  if (!copied) {
    // Removes a half-made pair, such as a .DBF whose .MDX could not be copied.
    if (!name.empty()) DeleteTransmitLogTempCopy(core, name);
    if (showError)
      platform::currentInteraction().message("Unable to retrieve temporary copy of EMC detail table files. " +
                                                 core::ComposeSupportContactText(core.settings),
                                             platform::MessageKind::error);
    return false;
  }
  // Set only when both files are in place, so a name that is not empty tells the caller there is
  // something to delete.
  tempName = name;
  return true;
}

bool CopyTransmitLogDetailToTemp(bool isUB92, bool showError, const std::string& logName, std::string& tempName) {
  return CopyTransmitLogDetailToTemp(core::core(), isUB92, showError, logName, tempName);
}

}  // namespace prepare::log
