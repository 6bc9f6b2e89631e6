#include "admin/backup/backup_engine.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "admin/backup/backup_lists.h"
#include "admin/backup/backup_map.h"
#include "admin/backup/backup_roots.h"
#include "admin/backup/folder_scan.h"
#include "admin/backup/removable_media.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"
#include "platform/usersettings/user_settings.h"
#include "platform/zip/zip_stream.h"

namespace admin::backup {
namespace fs = std::filesystem;
using platform::MessageKind;

namespace {

std::string Advice(const BackupContext& ctx) { return core::ComposeSupportPersistText(ctx.core.settings); }

bool RemoveIfThere(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool CopyFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

bool Removable(const BackupContext& ctx, const std::string& path) {
  return IsRemovableBackupPath(path, ctx.core.settings.EnableRemovableMediaBackups);
}

// An item failure: reported through the events; a refusal stops the run.
void ItemFailed(BackupContext& ctx, const platform::ZipError& error) {
  ctx.state.ItemFailed = true;
  if (!ctx.events.ItemFailure(ctx.state, error) && ctx.state.AskOnItemFailure) ctx.state.Aborted = true;
}

// The copies of the configuration files in the private folder; "" or the
// failure text.
std::string CopyConfiguration(BackupContext& ctx, const std::string& privateFolder) {
  const std::string& server = ctx.core.folders.ServerDir;
  const std::string site = privateFolder + kSiteSettingsFile;
  std::string reason;
  if (!RemoveIfThere(site)) {
    reason = "cannot delete existing file";
  } else if (!CopyFile(platform::resolvePath(server + kSiteSettingsFile), site)) {
    reason = "cannot copy file from server";
  }
  if (!reason.empty()) {
    return "Unable to create server configuration settings file [Error = '" + reason +
           "'] ... cannot continue backup. " + Advice(ctx);
  }
  for (const char* nsv : kNsvSettingsFiles) {
    const std::string copy = privateFolder + nsv;
    if (!RemoveIfThere(copy)) {
      reason = std::string("cannot delete existing ") + nsv + " file";
    } else if (platform::fileExists(server + nsv) && !CopyFile(platform::resolvePath(server + nsv), copy)) {
      reason = std::string("cannot copy ") + nsv + " file from server";
    }
    if (!reason.empty()) {
      return "Unable to create NSV configuration settings files [Error = '" + reason +
             "'] ... cannot continue backup. " + Advice(ctx);
    }
  }
  return {};
}

// Adds the files of the list's entries; false when the run was stopped.
bool AddListEntries(BackupContext& ctx, platform::ZipArchiveWriter& writer, const BackupList& list, bool interactive,
                    const std::vector<std::string>& silentlyMissing) {
  std::set<std::string> sources;
  for (const std::string& entry : list) {
    std::vector<BackupFile> files;
    std::vector<std::string> warnings;
    ExpandBackupEntry(entry, ctx.core.folders, files, warnings, silentlyMissing);
    for (const std::string& w : warnings) ReportBackupMessage(ctx, w, MessageKind::warning, interactive);
    BackupEntryParts parts;
    SplitBackupEntry(entry, ctx.core.folders, parts);
    ctx.state.StoredNamePrefix = parts.storedPrefix;
    ctx.state.AskOnItemFailure = true;
    for (const BackupFile& file : files) {
      // A file the lists name twice is added once; another file under the
      // same name (its case aside) is refused by the writer.
      if (!sources.insert(file.sourcePath).second) continue;
      ctx.events.ConfirmAdd(ctx.state, file.storedName);
      platform::ZipError error;
      if (!writer.Add(file.storedName, file.sourcePath, &error)) ItemFailed(ctx, error);
      if (ctx.state.Aborted) break;
    }
    ctx.state.AskOnItemFailure = false;
    if (ctx.state.Aborted) return false;
  }
  ctx.state.StoredNamePrefix.clear();
  return true;
}

// Adds the named files of the private folder at the archive root (each only
// when there, unless required).
bool AddPrivateFiles(BackupContext& ctx, platform::ZipArchiveWriter& writer, const std::string& privateFolder,
                     const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!platform::fileExists(privateFolder + name) && name != kBackupContentsMapFile && name != kSiteSettingsFile) {
      continue;
    }
    platform::ZipError error;
    if (!writer.Add(name, privateFolder + name, &error)) ItemFailed(ctx, error);
    if (ctx.state.Aborted) return false;
  }
  return true;
}

// Writes the archive out; the progress reaches the events, Aborted cancels.
bool SaveArchive(BackupContext& ctx, platform::ZipArchiveWriter& writer, bool interactive) {
  platform::ZipProgress progress;
  progress.progress = [&](int percent) { ctx.events.Progress(ctx.state, percent, false); };
  progress.cancel = [&] { return ctx.state.Aborted; };
  platform::ZipError error;
  if (writer.Commit(progress, &error)) return true;
  if (error.kind == platform::ZipErrorKind::Cancelled || ctx.state.Aborted) return false;
  if (!error.entry.empty()) {
    ctx.state.AskOnItemFailure = false;
    ItemFailed(ctx, error);
  }
  ReportBackupMessage(ctx,
                      "An unexpected exception error has occurred [" + error.message + "] ... " +
                          "the backup operation is aborting. " + Advice(ctx),
                      MessageKind::error, interactive);
  return false;
}

// The blank-disk request and the empty-disk check of a removable
// destination; the archive of this kind already there may stay (it is
// replaced only when the new one is complete).
bool PrepareRemovableDestination(BackupContext& ctx, const std::string& folder, const char* archiveName) {
  if (!ctx.events.RequestBlankDisk(ctx.state, ctx.state.NextDiskNumber)) {
    ctx.state.Aborted = true;
    return false;
  }
  const std::string archive = folder + archiveName;
  for (const ScannedEntry& e : ScanFolder(folder)) {
    const std::string path = folder + e.name;
    if (path == archive || path.rfind(platform::ZipArchiveWriter::TemporaryPathOf(archive), 0) == 0) continue;
    ctx.ui.message("The destination disk is not empty. Please insert a blank disk before attempting this backup "
                   "operation again.",
                   MessageKind::error);
    return false;
  }
  return true;
}

bool OpenWriter(BackupContext& ctx, platform::ZipArchiveWriter& writer, const std::string& archive, bool interactive) {
  platform::ZipError error;
  if (writer.Open(archive, &error)) return true;
  ReportBackupMessage(ctx,
                      "Unable to create the backup file on the specified drive or folder ... the backup operation is "
                      "aborting. " +
                          Advice(ctx),
                      MessageKind::error, interactive);
  return false;
}

}  // namespace

void UnattendedBackupEvents::Progress(BackupRunState&, int, bool) {}

bool UnattendedBackupEvents::ItemFailure(BackupRunState& state, const platform::ZipError& error) {
  state.ItemFailed = true;
  core::WriteClaimActivityLog(core_, "Backup item failure [" + error.message + "].");
  return false;
}

bool UnattendedBackupEvents::RequestBlankDisk(BackupRunState&, int) { return true; }

bool UnattendedBackupEvents::AskOmitRegistrySettings(BackupRunState&) { return true; }

std::string PreparePrivateFolder(BackupContext& ctx) {
  const std::string folder = platform::folderPath(ctx.core.folders.InstallDir) + "private/";
  try {
    std::error_code ec;
    if (!platform::folderExists(folder)) fs::create_directories(folder, ec);
    if (platform::folderExists(folder)) return folder;
    ctx.ui.message("Unable to create local private directory [" + folder + "] ... cannot continue backup. " +
                       Advice(ctx),
                   MessageKind::error);
  } catch (...) {
  }
  return {};
}

void ReportBackupMessage(BackupContext& ctx, const std::string& msg, MessageKind kind, bool interactive) {
  if (interactive) {
    ctx.ui.message(msg, kind);
  } else {
    core::WriteClaimActivityLog(ctx.core, msg);
  }
}

bool ConfirmRemovableMediaWarning(BackupContext& ctx, const std::string& path) {
  if (!Removable(ctx, path)) return true;
  const platform::ModalResult answer = ctx.ui.confirm(
      "If you have an anti-virus program running on your system, it is important that you temporarily disable it "
      "before performing this operation. Anti-virus programs commonly interfere with access to removeable media "
      "drives. Do you want to continue with this operation?",
      MessageKind::warning, platform::kOkCancel, platform::Button::ok);
  if (answer == platform::ModalResult::ok) return true;
  ctx.state.Aborted = true;
  return false;
}

void LogRestoreAborted(BackupContext& ctx) {
  core::WriteClaimActivityLog(ctx.core, "The restore has been aborted by the user.");
  core::WriteClaimActivityLog(ctx.core, "");
}

bool ExportRegistrySettings(core::Core& core, const std::string& fileName, std::string& reason) {
  reason.clear();
  try {
    const platform::ProfileResult result = core.userStore().exportTo(fileName);
    if (!result.ok()) reason = result.message.empty() ? "cannot write the settings copy" : result.message;
  } catch (const std::exception& e) {
    reason = e.what();
  }
  return reason.empty();
}

bool BackupCompleteSystem(BackupContext& ctx, const std::string& path, const TBackupContentOptions& options,
                          bool interactive) {
  ctx.state.BackupProgressStep = 5;
  const std::string privateFolder = PreparePrivateFolder(ctx);
  if (privateFolder.empty()) return false;
  if (!WriteBackupContentsMap(ctx.core, privateFolder, options[kIncludeAllFiles], interactive)) return false;

  // The registry export.
  const std::string registry = privateFolder + kRegistryExportFile;
  if (!RemoveIfThere(registry)) {
    ReportBackupMessage(ctx,
                        "Unable to create local configuration settings file [Error = 'cannot delete existing file'] "
                        "... cannot continue backup. " +
                            Advice(ctx),
                        MessageKind::error, interactive);
    return false;
  }
  std::string reason;
  if (ExportRegistrySettings(ctx.core, registry, reason)) {
    ctx.core.settings.BackupRegistryFailureNotifyRequired = true;
  } else {
    RemoveIfThere(registry);
    if (ctx.core.settings.BackupRegistryFailureNotifyRequired && interactive &&
        !ctx.events.AskOmitRegistrySettings(ctx.state)) {
      ctx.state.Aborted = true;
      return false;
    }
  }

  const std::string configuration = CopyConfiguration(ctx, privateFolder);
  if (!configuration.empty()) {
    ReportBackupMessage(ctx, configuration, MessageKind::error, interactive);
    return false;
  }

  BackupList list;
  BackupWarnings warnings;
  const bool any = BuildCompleteBackupList(ctx.core.folders, options, list, warnings);
  for (const std::string& w : warnings) ReportBackupMessage(ctx, w, MessageKind::warning, interactive);
  if (!any) {
    ReportBackupMessage(ctx, BackupMapMissingText(ctx.core.settings), MessageKind::error, interactive);
    return false;
  }

  const std::string folder = platform::folderPath(path);
  if (Removable(ctx, folder) && !PrepareRemovableDestination(ctx, folder, kCompleteArchiveName)) return false;
  platform::ZipArchiveWriter writer;
  if (!OpenWriter(ctx, writer, folder + kCompleteArchiveName, interactive)) return false;

  platform::BusyScope busy;
  if (!AddListEntries(ctx, writer, list, interactive, {"BCPIDMAP.CTL", "BSPIDMAP.CTL"})) return false;
  std::vector<std::string> rootFiles = {kBackupContentsMapFile, kRegistryExportFile, kSiteSettingsFile};
  rootFiles.insert(rootFiles.end(), kNsvSettingsFiles.begin(), kNsvSettingsFiles.end());
  if (!AddPrivateFiles(ctx, writer, privateFolder, rootFiles)) return false;
  if (!SaveArchive(ctx, writer, interactive)) return false;
  ctx.state.SkipBackupPromptOnClose = true;
  return true;
}

bool BackupSelectedDatabaseFiles(BackupContext& ctx, const std::string& path, const std::vector<std::string>& files) {
  ctx.state.BackupProgressStep = 5;
  const std::string privateFolder = PreparePrivateFolder(ctx);
  if (privateFolder.empty()) return false;
  if (!WriteBackupContentsMap(ctx.core, privateFolder, false, true)) return false;
  const BackupList list = BuildPartialBackupList(files);
  if (list.empty()) {
    ReportBackupMessage(ctx, BackupMapMissingText(ctx.core.settings), MessageKind::error, true);
    return false;
  }
  const std::string folder = platform::folderPath(path);
  if (Removable(ctx, folder) && !PrepareRemovableDestination(ctx, folder, kPartialArchiveName)) return false;
  platform::ZipArchiveWriter writer;
  if (!OpenWriter(ctx, writer, folder + kPartialArchiveName, true)) return false;
  platform::BusyScope busy;
  if (!AddListEntries(ctx, writer, list, true, {"BSATTACH.DBT", "BSLINESA.DBT"})) return false;
  if (!AddPrivateFiles(ctx, writer, privateFolder, {kBackupContentsMapFile})) return false;
  if (!SaveArchive(ctx, writer, true)) return false;
  ctx.state.SkipBackupPromptOnClose = true;
  return true;
}

namespace {

enum class Operation { Validation, Restore };

const char* OperationWord(Operation op) { return op == Operation::Validation ? "validation" : "restore"; }

// The tail of a failure to read an archive's map: the hint for a disk that
// is not the last of a set (removable media, not a zip archive), else the
// support advice.
std::string ReadFailureTail(BackupContext& ctx, const std::string& path, const platform::ZipError& error,
                            Operation op) {
  if (Removable(ctx, path) && error.kind == platform::ZipErrorKind::Damaged) {
    return std::string("If this diskette is part of a multiple disk backup ") + "set, insert the last diskette in the "
           "set and attempt this " + OperationWord(op) + " again.";
  }
  return Advice(ctx);
}

// Opens the archive, refuses it when a stored name fails the check or its
// root is none of ours, and extracts its map into the private folder.
bool OpenAndReadMap(platform::ZipArchiveReader& reader, const std::string& archive,
                    const std::string& privateFolder, platform::ZipError& error) {
  if (!reader.Open(archive, &error)) return false;
  for (const platform::ZipEntryInfo& entry : reader.Entries()) {
    std::string reason;
    const auto parts = platform::CheckStoredEntry(entry, &reason);
    const bool atRoot = parts && parts->size() == 1 && IsArchiveRootName(entry.name);
    const bool inRoot = parts && parts->size() > 1 && RootOfStoredWord(parts->front()) != nullptr;
    if (!atRoot && !inRoot) {
      error.kind = platform::ZipErrorKind::BadName;
      error.entry = entry.name;
      error.message = "'" + entry.name + "': " + (reason.empty() ? "the entry lies outside the backup folders" : reason);
      return false;
    }
  }
  const auto map = reader.Find(kBackupContentsMapFile);
  if (!map || !reader.ExtractEntry(*map, privateFolder + kBackupContentsMapFile, &error) ||
      !platform::fileExists(privateFolder + kBackupContentsMapFile)) {
    error.kind = platform::ZipErrorKind::Missing;
    error.message = "bad map contents file extract";
    return false;
  }
  return true;
}

// Reads every entry through its CRC check, reporting progress by bytes.
bool ReadEveryEntry(BackupContext& ctx, platform::ZipArchiveReader& reader) {
  std::uint64_t total = 0, done = 0;
  for (const auto& e : reader.Entries()) total += e.size;
  int last = -1;
  ctx.state.AskOnItemFailure = true;
  for (std::size_t i = 0; i < reader.Entries().size() && !ctx.state.Aborted; ++i) {
    platform::ZipError error;
    const bool read = reader.StreamEntry(i, [&](std::string_view piece) {
      done += piece.size();
      const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
      if (percent != last) {
        last = percent;
        ctx.events.Progress(ctx.state, percent, true);
      }
      return !ctx.state.Aborted;
    }, &error);
    if (!read && !ctx.state.Aborted) ItemFailed(ctx, error);
  }
  ctx.state.AskOnItemFailure = false;
  if (!ctx.state.Aborted && last < 100) ctx.events.Progress(ctx.state, 100, true);
  return !ctx.state.Aborted;
}

bool Validate(BackupContext& ctx, const std::string& path, TBackupDetails& details, bool complete) {
  ctx.state.RestoreProgressStep = 5;
  const std::string privateFolder = PreparePrivateFolder(ctx);
  if (privateFolder.empty()) return false;
  if (!RemoveIfThere(privateFolder + kBackupContentsMapFile)) {
    ctx.ui.message("Unable to delete the previous map contents [BACKMAP.TXT] file ... the validation operation is "
                   "aborting. " +
                       Advice(ctx),
                   MessageKind::error);
    return false;
  }
  if (!ConfirmRemovableMediaWarning(ctx, path)) return false;
  const std::string folder = platform::folderPath(path);
  platform::ZipArchiveReader reader;
  platform::ZipError error;
  bool ok = OpenAndReadMap(reader, folder + (complete ? kCompleteArchiveName : kPartialArchiveName),
                           privateFolder, error);
  const bool hasRegistry = ok && complete && reader.Find(kRegistryExportFile).has_value();
  if (ok && complete && !reader.Find(kSiteSettingsFile)) {
    ok = false;
    error.kind = platform::ZipErrorKind::Missing;
    error.message = "missing server configuration settings file";
  }
  if (!ok) {
    if (!ctx.state.Aborted) {
      ctx.ui.message("Problem reading map contents and configuration settings files from backup archive [Error = '" +
                         error.message + "'] ... the validation operation is aborting. " +
                         ReadFailureTail(ctx, folder, error, Operation::Validation),
                     MessageKind::error);
    }
    return false;
  }
  if (!ReadBackupContentsMap(privateFolder + kBackupContentsMapFile, hasRegistry, details)) {
    ctx.ui.message("The map contents file [BACKMAP.TXT] is corrupted ... the validation operation is aborting. " +
                       Advice(ctx),
                   MessageKind::error);
    return false;
  }
  if (Removable(ctx, folder)) ctx.state.RestoreProgressStep = 999;
  platform::BusyScope busy;
  return ReadEveryEntry(ctx, reader);
}

}  // namespace

bool ValidateCompleteBackup(BackupContext& ctx, const std::string& path, TBackupDetails& details) {
  return Validate(ctx, path, details, true);
}

bool ValidatePartialBackup(BackupContext& ctx, const std::string& path, TBackupDetails& details) {
  return Validate(ctx, path, details, false);
}

bool ReadPartialBackupFileList(BackupContext& ctx, const std::string& path, std::vector<std::string>& list) {
  list.clear();
  const std::string privateFolder = PreparePrivateFolder(ctx);
  if (privateFolder.empty()) return false;
  if (!RemoveIfThere(privateFolder + kBackupContentsMapFile)) {
    ctx.ui.message("Unable to delete the previous map contents file ... the restore operation is aborting. " +
                       Advice(ctx),
                   MessageKind::error);
    return false;
  }
  if (!ConfirmRemovableMediaWarning(ctx, path)) return false;
  const std::string folder = platform::folderPath(path);
  platform::ZipArchiveReader reader;
  platform::ZipError error;
  if (!OpenAndReadMap(reader, folder + kPartialArchiveName, privateFolder, error)) {
    ctx.ui.message("Unable to extract map contents from backup archive [Error = '" + error.message +
                       "'] ... the restore operation is aborting. " +
                       ReadFailureTail(ctx, folder, error, Operation::Restore),
                   MessageKind::error);
    return false;
  }
  for (const platform::ZipEntryInfo& entry : reader.Entries()) {
    const auto parts = platform::CheckStoredName(entry.name);
    if (!parts || parts->size() != 2 || !platform::equalsIgnoringAsciiCase(parts->front(), "datazen")) continue;
    std::string name = parts->back();
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    list.push_back(std::move(name));
  }
  return true;
}

}  // namespace admin::backup
