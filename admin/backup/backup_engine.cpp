/*
 * Carries out backup, validation and restore on a BackupContext, whose state holds the progress,
 * the Aborted flag and the item failures shared by the steps. A backup closes the program's
 * tables, writes its descriptive files into the private folder, expands the file lists and adds
 * both to one zip archive that is committed at the end. Validation and restore open the archive,
 * check its names and read its map. A restore then stages new files beside the live ones and swaps
 * them in under two journals, shared folders first; RecoverInterruptedRestore finishes or removes
 * what a killed run left.
 */
#include "admin/backup/backup_engine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "admin/backup/backup_lists.h"
#include "admin/backup/backup_map.h"
#include "admin/backup/backup_roots.h"
#include "admin/backup/folder_scan.h"
#include "admin/backup/removable_media.h"
#include "core/activity_log.h"
#include "platform/engine/include/engine4.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "core/error_reporting.h"
#include "core/folders.h"
#include "platform/delphi/date_time.h"
#include "platform/delphi/format_date_time.h"
#include "platform/fileswap/file_set_swap.h"
#include "platform/fileversion/file_version.h"
#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"
#include "platform/safefile/safe_file.h"
#include "platform/profile/profile.h"
#include "platform/usersettings/user_settings.h"
#include "platform/zip/zip_stream.h"

namespace admin::backup {
namespace fs = std::filesystem;
using platform::MessageKind;

namespace {

std::string Advice(const BackupContext& ctx) { return core::ComposeSupportPersistText(ctx.core.settings); }

// A file that was not there counts as removed, since what the callers need is a free name. errno
// is read only after unlink has failed.
bool RemoveIfThere(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

// Replaces whatever stands at `to`, never writing through a link there.
bool CopyFile(const std::string& from, const std::string& to) { return platform::CopyRegularFile(from, to); }

bool Removable(const BackupContext& ctx, const std::string& path) {
  return IsRemovableBackupPath(path, ctx.core.settings.EnableRemovableMediaBackups);
}

// An item failure: reported through the events; a refusal stops the run.
void ItemFailed(BackupContext& ctx, const platform::ZipError& error) {
  ctx.state.ItemFailed = true;
  // The answer matters only while AskOnItemFailure is set. The unattended events answer false, so
  // a failing file of a list stops their run at once, whereas a failing private file, added with
  // the flag off, is just recorded in ItemFailed.
  if (!ctx.events.ItemFailure(ctx.state, error) && ctx.state.AskOnItemFailure) ctx.state.Aborted = true;
}

// The copies of the configuration files in the private folder; "" or the
// failure text.
std::string CopyConfiguration(BackupContext& ctx, const std::string& privateFolder) {
  const std::string& server = ctx.core.folders.ServerDir;
  const std::string site = privateFolder + kSiteSettingsFile;
  std::string reason;
  // The old copy goes first: AddPrivateFiles takes what it finds in the private folder, and a copy
  // left from an earlier backup must not pass for the current one. This file is required, so a
  // failed copy ends the backup.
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
    // An NSV file the server does not have is no error. Its old private copy is removed all the
    // same, so the archive then simply lacks it.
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
  // Every entry is expanded first, so that what the map names and this
  // installation lacks is told in one box, not one box a file.
  struct Expanded {
    std::string storedPrefix;
    std::vector<BackupFile> files;
  };
  std::vector<Expanded> expanded;
  std::vector<std::string> warnings;
  for (const std::string& entry : list) {
    Expanded e;
    ExpandBackupEntry(entry, ctx.core.folders, e.files, warnings, silentlyMissing);
    BackupEntryParts parts;
    SplitBackupEntry(entry, ctx.core.folders, parts);
    e.storedPrefix = parts.storedPrefix;
    expanded.push_back(std::move(e));
  }
  ReportBackupWarnings(ctx, warnings, interactive);
  std::set<std::string> sources;
  for (const Expanded& entry : expanded) {
    const std::vector<BackupFile>& files = entry.files;
    ctx.state.StoredNamePrefix = entry.storedPrefix;
    // Within this loop a failing file may put a question to the user. The flag is taken back
    // before the stop test below, so it is off on both ways out; the prefix is cleared only after
    // the last entry.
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
    // The map and the site settings go to the writer even when they are missing, so that their
    // absence shows as an item failure. The registry export and the NSV files are optional and are
    // passed over.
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
  // The last argument tells the events the direction: false here while the archive is written,
  // true where ReadEveryEntry and StageEntries read one.
  progress.progress = [&](int percent) { ctx.events.Progress(ctx.state, percent, false); };
  progress.cancel = [&] { return ctx.state.Aborted; };
  platform::ZipError error;
  if (writer.Commit(progress, &error)) return true;
  if (error.kind == platform::ZipErrorKind::Cancelled || ctx.state.Aborted) return false;
  if (!error.entry.empty()) {
    // The commit is over, so there is nothing left to continue. With the flag off, ItemFailed does
    // not set Aborted, and the run is reported as failed rather than cancelled.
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
    // rfind with position 0 is a starts-with test. It lets temporary files pass that an earlier
    // interrupted write of this archive may have left, along with the finished archive; other
    // names make the disk count as not empty.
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

// Closes what the program holds open; a table of the installation still open
// refuses the run (its buffered writes would go over restored files, or
// into a backup half written).
bool TablesClosed(BackupContext& ctx, const char* operation, bool interactive) {
  if (ctx.closeProgramTables) ctx.closeProgramTables();
  const std::vector<std::string> open = OpenInstallationTables(ctx.core.folders);
  if (open.empty()) return true;
  ReportBackupMessage(ctx,
                      "The database file '" + open.front() + "' is still open in this program ... the " + operation +
                          " operation is aborting. Close every window that uses it and try again.",
                      MessageKind::error, interactive);
  return false;
}

}  // namespace

std::vector<std::string> OpenInstallationTables(const core::Folders& folders) {
  std::vector<std::string> all;
  // The engine takes a plain C callback, to which a lambda without captures converts; the vector
  // therefore travels through the user pointer.
  code4openTables([](const char* path, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(path); },
                  &all);
  std::vector<std::string> ours;
  for (const std::string& path : all) {
    // Both sides are resolved to real paths, so a table opened through a link or another spelling
    // is still recognised. A path that cannot be resolved is compared as it stands.
    const std::string real = platform::canonicalPath(path).value_or(path);
    for (const std::string* folder : {&folders.ServerDir, &folders.InstallDir, &folders.DataDir}) {
      if (folder->empty()) continue;
      const std::string root = platform::canonicalPath(*folder).value_or(*folder);
      // folderPath ends the root with a slash, so /data does not match /database/x.dbf. The break
      // keeps a table from being listed twice when one folder lies inside another.
      if (real.rfind(platform::folderPath(root), 0) == 0) {
        ours.push_back(path);
        break;
      }
    }
  }
  return ours;
}

void UnattendedBackupEvents::Progress(BackupRunState&, int, bool) {}

bool UnattendedBackupEvents::ItemFailure(BackupRunState& state, const platform::ZipError& error) {
  // Answering false refuses to go on: nobody is there to ask, and ItemFailed turns the refusal
  // into Aborted while a list is being added.
  state.ItemFailed = true;
  core::WriteClaimActivityLog(core_, "Backup item failure [" + error.message + "].");
  return false;
}

// Agreeing here does not skip the empty-disk check that PrepareRemovableDestination makes
// afterwards.
bool UnattendedBackupEvents::RequestBlankDisk(BackupRunState&, int) { return true; }

bool UnattendedBackupEvents::AskOmitRegistrySettings(BackupRunState&) { return true; }

std::string PreparePrivateFolder(BackupContext& ctx) {
  const std::string folder = platform::folderPath(ctx.core.folders.InstallDir) + "private/";
  try {
    std::error_code ec;
    // Creation errors are not looked at; the second folderExists decides, which also covers
    // another process creating the folder in between. The result ends in a slash, so callers
    // append file names directly, and an empty result tells them to stop.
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

void ReportBackupWarnings(BackupContext& ctx, const std::vector<std::string>& warnings, bool interactive) {
  if (warnings.empty()) return;
  if (!interactive) {
    for (const std::string& w : warnings) core::WriteClaimActivityLog(ctx.core, w);
    return;
  }
  std::string text;
  for (const std::string& w : warnings) text += (text.empty() ? "" : "\r\n") + w;
  ctx.ui.message(text, MessageKind::warning);
}

bool ConfirmRemovableMediaWarning(BackupContext& ctx, const std::string& path) {
  if (!Removable(ctx, path)) return true;
  const platform::ModalResult answer = ctx.ui.confirm(
      "If you have an anti-virus program running on your system, it is important that you temporarily disable it "
      "before performing this operation. Anti-virus programs commonly interfere with access to removeable media "
      "drives. Do you want to continue with this operation?",
      MessageKind::warning, platform::kOkCancel, platform::Button::ok);
  if (answer == platform::ModalResult::ok) return true;
  // A refusal is a cancel and not a failure, and Aborted is what tells the two apart for the
  // caller.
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
    // An empty reason is what means success on return, so a failure without a message is given a
    // wording of its own; otherwise it would be taken for success.
    if (!result.ok()) reason = result.message.empty() ? "cannot write the settings copy" : result.message;
  } catch (const std::exception& e) {
    reason = e.what();
  }
  return reason.empty();
}

bool BackupCompleteSystem(BackupContext& ctx, const std::string& path, const TBackupContentOptions& options,
                          bool interactive) {
  // The files describing this system are made first, in the private folder, and the list is built
  // next. The writer is opened only after all of that has worked, so an early failure leaves the
  // archive at the destination as it was.
  ctx.state.BackupProgressStep = 5;
  if (!TablesClosed(ctx, "backup", interactive)) return false;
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
    // Once an export has worked, a later failure is worth a question; while this flag is unset the
    // backup goes on without the registry, unasked. Unattended runs also go on without it.
    ctx.core.settings.BackupRegistryFailureNotifyRequired = true;
  } else {
    // What a failed export left behind must go, or AddPrivateFiles would put an unfinished file
    // into the archive.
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
  ReportBackupWarnings(ctx, warnings, interactive);
  if (!any) {
    ReportBackupMessage(ctx, BackupMapMissingText(ctx.core.settings), MessageKind::error, interactive);
    return false;
  }

  const std::string folder = platform::folderPath(path);
  // The disk is asked for only after the list has been built, so a missing map does not cost the
  // user a disk change.
  if (Removable(ctx, folder) && !PrepareRemovableDestination(ctx, folder, kCompleteArchiveName)) return false;
  platform::ZipArchiveWriter writer;
  if (!OpenWriter(ctx, writer, folder + kCompleteArchiveName, interactive)) return false;

  platform::BusyScope busy;
  if (!AddListEntries(ctx, writer, list, interactive, {"BCPIDMAP.CTL", "BSPIDMAP.CTL"})) return false;
  std::vector<std::string> rootFiles = {kBackupContentsMapFile, kRegistryExportFile, kSiteSettingsFile};
  rootFiles.insert(rootFiles.end(), kNsvSettingsFiles.begin(), kNsvSettingsFiles.end());
  if (!AddPrivateFiles(ctx, writer, privateFolder, rootFiles)) return false;
  if (!SaveArchive(ctx, writer, interactive)) return false;
  // Reached only after the commit, so a failed or cancelled backup does not set it.
  ctx.state.SkipBackupPromptOnClose = true;
  return true;
}

bool BackupSelectedDatabaseFiles(BackupContext& ctx, const std::string& path, const std::vector<std::string>& files) {
  ctx.state.BackupProgressStep = 5;
  if (!TablesClosed(ctx, "backup", true)) return false;
  const std::string privateFolder = PreparePrivateFolder(ctx);
  if (privateFolder.empty()) return false;
  // The map is marked as not complete here, and it is the one root file a partial archive gets: no
  // registry export and no configuration files are copied for it.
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
    // A name passes in one of two shapes: a single part that is a known root file, or several
    // parts of which the first is a root word, as in datazen/X.DBF. The whole archive is checked
    // before anything is extracted, so one bad name refuses it with no file written.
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
    // This wording replaces the library's for both cases, a map that is not there and one that
    // cannot be extracted.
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
      // With 2000 bytes in all, a piece that brings done to 500 gives 25. Events are sent only
      // when the whole number changes, not for each piece. A total of zero would be divided by,
      // hence the fixed 100.
      const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
      if (percent != last) {
        last = percent;
        ctx.events.Progress(ctx.state, percent, true);
      }
      // Returning false ends the stream after a cancel. The entry then counts as unread, and the
      // Aborted test below keeps it from being reported as damaged.
      return !ctx.state.Aborted;
    }, &error);
    if (!read && !ctx.state.Aborted) ItemFailed(ctx, error);
  }
  ctx.state.AskOnItemFailure = false;
  // Entries without data may send no pieces, so the closing 100 can still be owed here.
  if (!ctx.state.Aborted && last < 100) ctx.events.Progress(ctx.state, 100, true);
  // True means the run was not stopped, not that each entry was sound: a failure the user chose to
  // pass over leaves true here and ItemFailed set in the state.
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
  // A registry export is looked for in complete archives only, and its absence is allowed; a
  // missing site settings file makes a complete archive invalid. The test of ok comes first so
  // that Find is not asked of a reader that did not open.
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
  // From here on details is filled, even if reading the entries is then stopped and the result is
  // false.
  if (!ReadBackupContentsMap(privateFolder + kBackupContentsMapFile, hasRegistry, details)) {
    ctx.ui.message("The map contents file [BACKMAP.TXT] is corrupted ... the validation operation is aborting. " +
                       Advice(ctx),
                   MessageKind::error);
    return false;
  }
  // 999 is the mark on which RestoreProgressText shows a text without a percentage.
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
  // Emptied first, so that a failure leaves no names of an earlier archive in it.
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
    // Only files directly in datazen are listed: datazen/claims.dbf has two parts and becomes
    // CLAIMS.DBF, while BACKMAP.TXT with one part and a file in a subfolder with three are passed
    // over.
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

// ---------------------------------------------------------------------------
// Restore

namespace admin::backup {
namespace {

constexpr const char* kStagingList = kRestoreStagingListFile;
// Its content is the id of the restore that put it there. It is staged with the shared files and
// goes live with them, so finding it with the right id shows that the shared swap was committed.
constexpr const char* kCommitToken = "RESTORE.CMT";
// The install folder's staging list. Its first line is # and the restore's id, the same id as in
// the token, which lets the recovery match the two.
constexpr const char* kInstallPlan = "RESTORE.PLN";

std::string StagingListPath(const core::Folders& folders) {
  return platform::folderPath(folders.DataDir) + kStagingList;
}
std::string CommitTokenPath(const core::Folders& folders) {
  return platform::folderPath(folders.DataDir) + kCommitToken;
}
std::string PrivateFolderOf(const core::Folders& folders) {
  return platform::folderPath(folders.InstallDir) + "private/";
}
std::string InstallPlanPath(const core::Folders& folders) { return PrivateFolderOf(folders) + kInstallPlan; }
std::string InstallJournalPath(const core::Folders& folders) { return PrivateFolderOf(folders) + "RESTORE.SWP"; }

// Staged files of one restore, each named in a list (on disk before the file
// exists, as "staged<TAB>live") so that a killed run's files can be found.
class Staging {
 public:
  // Create notes and makes a file, and after that there are three endings: Done when the swap took
  // the files, Keep when the recovery is to finish them, and Discard, which removes them.
  // Destruction discards, so an early return needs no code of its own.
  Staging(std::string list, std::string header) : list_(std::move(list)), header_(std::move(header)) {}
  ~Staging() { Discard(); }

  // A new empty file beside target, or "".
  std::string Create(const std::string& target) {
    // Beside the target means in the same folder, where a rename can put the file in place without
    // copying its bytes.
    const std::string folder = platform::folderOf(target);
    for (int attempt = 0; attempt < 8; ++attempt) {
      // Process id and counter make names like RST412_0.TMP, the shape IsStagedName accepts;
      // change both together. A name already taken moves the counter on, for at most eight tries.
      const std::string name = folder + "RST" + std::to_string(::getpid()) + "_" + std::to_string(counter_++) + ".TMP";
      if (platform::fileExists(name)) continue;
      // The line must be on disk before the file is made. A kill in between leaves a line naming
      // no file, which the recovery passes over; the other order would leave a file no list names.
      if (!Note(name + "\t" + target)) return {};
      // Owner and group only, as the claim files: it becomes a live table.
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
      if (fd < 0) return {};
      ::close(fd);
      entries_.push_back({name, target});
      return name;
    }
    return {};
  }
  const std::vector<platform::FileSwapEntry>& Entries() const { return entries_; }
  // The swap took the staged files: nothing to remove any more.
  void Done() {
    entries_.clear();
    // With both cleared, the Discard in the destructor finds nothing to do.
    noted_ = false;
    ::unlink(list_.c_str());
  }
  // Leaves the staged files and the list to the recovery.
  void Keep() {
    entries_.clear();
    kept_ = true;
  }
  void Discard() {
    if (kept_) return;
    for (const auto& e : entries_) ::unlink(e.staged.c_str());
    // noted_ covers a line that was written although no file followed it, as when open failed; the
    // list then still has to go.
    if (!entries_.empty() || noted_) ::unlink(list_.c_str());
    entries_.clear();
  }

 private:
  bool Note(const std::string& line) {
    const int fd = platform::OpenRegularForWrite(list_, platform::OpenForWrite::append);
    if (fd < 0) return false;
    // The header goes out with the first line only. With header #h the first call writes #h, a
    // newline and the line; later calls write the line alone. noted_ is set only after a
    // successful write, so a failed first try leaves the header still to be written.
    const std::string text = (noted_ || header_.empty() ? std::string() : header_ + "\n") + line + "\n";
    const bool ok = platform::writeAll(fd, text) && ::fsync(fd) == 0;
    ::close(fd);
    noted_ = noted_ || ok;
    return ok;
  }
  std::string list_, header_;
  std::vector<platform::FileSwapEntry> entries_;
  int counter_ = 0;
  bool noted_ = false;
  bool kept_ = false;
};

// The shared folders' files swap under the data folder's journal; the
// install folder is this workstation's own and swaps after them under a
// journal of its own, committed by the token the shared swap puts in place.
struct RestoreStaging {
  // The id joins host name, process id and a clock reading, so that a token left by another run or
  // workstation does not match this run's plan. The shared list has no header, because the
  // recovery deletes the files it names without looking for a token.
  explicit RestoreStaging(const core::Folders& folders)
      : id(platform::hostName() + "/" + std::to_string(::getpid()) + "/" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())),
        shared(StagingListPath(folders), ""),
        local(InstallPlanPath(folders), "#" + id) {}
  void Discard() {
    shared.Discard();
    local.Discard();
  }
  // Must stay declared before the two Stagings: members are built in declaration order, and
  // local's header is made from id.
  std::string id;
  Staging shared, local;
};

// The live path an entry restores to: its root's current folder and the
// stored relative path, each component found whatever its case.
std::string TargetOf(const core::Folders& folders, const std::vector<std::string>& parts) {
  // The first part must be a root word, since the pointer is used without a test; OpenAndReadMap
  // has refused archives where it is not.
  const BackupRootWords* root = RootOfStoredWord(parts.front());
  std::string relative;
  // Joins the parts between root word and file name: for datazen, sub, X.DBF it gives sub/, and
  // for datazen, X.DBF it stays empty.
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) relative += parts[i] + "/";
  const std::string folder = ResolveFolder(FolderOfRoot(root->root, folders), relative);
  return platform::resolvePath(folder + parts.back());
}

void LogBlank(BackupContext& ctx) { core::WriteClaimActivityLog(ctx.core, ""); }

void LoggedBox(BackupContext& ctx, const std::string& text, MessageKind kind) {
  core::ShowLoggedMessage(ctx.core, ctx.ui, text, kind, platform::Button::ok, 0, true, true);
}

bool LoggedQuestion(BackupContext& ctx, const std::string& text, MessageKind kind) {
  return core::ShowLoggedMessage(ctx.core, ctx.ui, text, kind, platform::kOkCancel, 0, true, true) ==
         platform::ModalResult::ok;
}

std::string CurrentVersionText(const core::Core& core) {
  // Formatted the same way as the VERSION line of the map, the zeros of a missing version
  // included, so the two can be compared as text.
  return platform::formatVersion(platform::readFileVersion(core.programPath()).value_or(platform::FileVersion{}));
}

std::string ContactOf(const core::Settings& s) {
  return s.MismatchedVersionRestoreContact.empty() ? s.ContactName + " at " + s.ContactPhone
                                                   : std::string(s.MismatchedVersionRestoreContact);
}

std::string DateText(platform::delphi::TDateTime date) { return platform::delphi::DateToStr(date); }

// A member larger than any file a backup of ours holds (the engine's tables
// stay below 2 GiB): a crafted archive's, to fill the disk.
constexpr std::uint64_t kLargestRestoredMember = std::uint64_t{4} << 30;

// Whether the current map's INSTALL section names an install-folder entry:
// the install folder holds the programs, and a backup takes only what the
// map lists there, so anything else in an archive was not put there by us.
bool MapNamesInstallEntry(const core::Folders& folders, const std::vector<std::string>& entries,
                          const std::vector<std::string>& parts) {
  std::string folder;
  // Rebuilds the folder between root word and file name with backslashes: root, forms, A.TXT give
  // forms. A map entry with the mask forms\*.TXT is cut at its last separator into forms and
  // *.TXT; the folders must be equal apart from case and slashes, and the name must match the
  // mask.
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) folder += (folder.empty() ? "" : "\\") + parts[i];
  for (const std::string& entry : entries) {
    BackupEntryParts split;
    if (!SplitBackupEntry(entry, folders, split)) continue;
    const std::size_t cut = split.mask.find_last_of("\\/");
    const std::string maskFolder = cut == std::string::npos ? std::string() : split.mask.substr(0, cut);
    const std::string namePart = cut == std::string::npos ? split.mask : split.mask.substr(cut + 1);
    if (platform::equalsIgnoringAsciiCase(platform::toSlashes(maskFolder), platform::toSlashes(folder)) &&
        MatchesFileMask(parts.back(), namePart))
      return true;
  }
  return false;
}

// Program content (an executable image or a script) is never restored: no
// backup of ours holds any, and one put in the install or server folder by
// a crafted archive would be run, or copied to every workstation.
bool HoldsProgram(const std::string& path) {
  char head[4] = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  // The literal is written in two pieces because E is a hex digit and would be read as part of the
  // \x7f escape. The got tests keep shorter files from being judged by bytes that were not read.
  return (got >= 4 && std::string_view(head, 4) == "\x7f" "ELF") || (got >= 2 && head[0] == '#' && head[1] == '!');
}

// Why the chosen entries cannot be staged, or "": each within the size cap,
// install-folder entries named by the map, and room for all of them on
// each folder's file system (the staged copies sit beside the live files
// until the swap).
std::string RestoreRefusal(const core::Folders& folders, const platform::ZipArchiveReader& reader,
                           const std::vector<std::size_t>& picked) {
  // The map's INSTALL section, read once for all the entries.
  std::vector<std::string> installEntries;
  // If this list stays empty, each install-folder entry is refused below.
  ReadBackupMapSection(folders.DataDir, WordsOf(BackupRoot::Install).section, installEntries, true);
  // The file system of each root folder, looked up once.
  std::map<BackupRoot, std::optional<dev_t>> devices;
  for (const BackupRootWords& r : kBackupRoots) {
    struct stat st {};
    // A folder that cannot be examined gets no device, and its entries are then left out of the
    // space check.
    if (::stat(FolderOfRoot(r.root, folders).c_str(), &st) == 0) devices[r.root] = st.st_dev;
  }
  std::map<dev_t, std::pair<std::string, std::uint64_t>> needed;  // file system: a folder on it, bytes
  for (const std::size_t i : picked) {
    const platform::ZipEntryInfo& entry = reader.Entries()[i];
    // Dereferenced without a test: picked holds only entries for which StageEntries got a result
    // from the same check.
    const auto parts = *platform::CheckStoredEntry(entry);
    if (entry.size > kLargestRestoredMember) return "'" + entry.name + "' is larger than any file of a backup";
    const BackupRoot root = RootOfStoredWord(parts.front())->root;
    if (root == BackupRoot::Install && !MapNamesInstallEntry(folders, installEntries, parts))
      return "'" + entry.name + "' is not named by the backup map";
    const std::optional<dev_t>& device = devices[root];
    if (!device) continue;
    // Bytes are summed per file system and not per folder. If data and server folder share a disk
    // and need 3 GB and 4 GB, 7 GB must be free; two separate checks would accept 5. The folder
    // kept is the last one seen there, enough to query the disk and to name it.
    auto& [at, bytes] = needed[*device];
    at = FolderOfRoot(root, folders);
    bytes += entry.size;
  }
  for (const auto& [device, need] : needed) {
    struct statvfs fs {};
    if (::statvfs(need.first.c_str(), &fs) != 0) continue;
    // f_bavail counts the blocks an ordinary user may still take, in units of f_frsize: 1000
    // blocks of 4096 bytes are 4096000 bytes. The cast comes before the product so that it is
    // worked out in 64 bits.
    const std::uint64_t free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    if (need.second > free)
      return "not enough free space in " + need.first + " (" + std::to_string(need.second) + " bytes needed, " +
             std::to_string(free) + " free)";
  }
  return {};
}

// Stages every chosen entry beside its target, each read through its CRC
// check; false (with the reason) at the first failure.
bool StageEntries(BackupContext& ctx, platform::ZipArchiveReader& reader, RestoreStaging& staging,
                  const std::function<bool(const std::vector<std::string>& parts)>& chosen, std::string& reason) {
  std::uint64_t total = 0, done = 0;
  std::vector<std::size_t> picked;
  for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
    const auto parts = platform::CheckStoredEntry(reader.Entries()[i]);
    // The first pass only chooses and adds up. Files at the archive root have a single part and
    // are left out; a complete restore deals with them separately.
    if (parts && parts->size() > 1 && chosen(*parts)) {
      picked.push_back(i);
      total += reader.Entries()[i].size;
    }
  }
  // Asked before the first file is created, so a refusal leaves nothing staged.
  reason = RestoreRefusal(ctx.core.folders, reader, picked);
  if (!reason.empty()) return false;
  ctx.state.AskOnItemFailure = true;
  for (const std::size_t i : picked) {
    const platform::ZipEntryInfo& entry = reader.Entries()[i];
    const auto parts = *platform::CheckStoredEntry(entry);
    const std::string target = TargetOf(ctx.core.folders, parts);
    std::error_code ec;
    // An error here is not examined, because Create then fails in the missing folder and is
    // reported as an item failure.
    fs::create_directories(platform::folderOf(target), ec);
    const bool install = RootOfStoredWord(parts.front())->root == BackupRoot::Install;
    // Install-folder files go to their own set, which is swapped second; the other roots go to the
    // shared set.
    const std::string staged = (install ? staging.local : staging.shared).Create(target);
    platform::ZipError error;
    if (staged.empty()) {
      error.kind = platform::ZipErrorKind::CreateFailed;
      error.entry = entry.name;
      error.message = "Cannot create a file beside " + target;
    } else if (reader.ExtractEntry(i, staged, &error)) {
      // The content can be judged only once it is extracted. The refused file is still among the
      // staging's entries and goes when the caller discards them.
      if (HoldsProgram(staged)) {
        reason = "'" + entry.name + "' holds a program";
        return false;
      }
      done += entry.size;
      ctx.events.Progress(ctx.state, total == 0 ? 100 : static_cast<int>(done * 100 / total), true);
      // The normal way on to the next entry. What follows the if is reached only by a failed entry
      // or a cancel.
      if (!ctx.state.Aborted) continue;
    }
    ctx.state.AskOnItemFailure = false;
    if (ctx.state.Aborted) return false;
    // In a restore any item failure fails it: a restore with files missing
    // is no restore.
    ItemFailed(ctx, error);
    reason = error.message;
    return false;
  }
  ctx.state.AskOnItemFailure = false;
  return true;
}

// Puts the staged files in place: the shared folders' as one journaled set
// (with the commit token when the install folder has files too), then the
// install folder's. Once the shared journal is written the restore is
// committed: whatever a failure or a kill leaves is finished by the recovery.
bool SwapStaged(BackupContext& ctx, RestoreStaging& staging, std::string& reason) {
  const core::Folders& f = ctx.core.folders;
  try {
    // The token is needed only when a second swap follows. It is created as one more staged file
    // of the shared set and then filled with the id, so it goes live together with the data it
    // vouches for.
    if (!staging.local.Entries().empty()) {
      const std::string token = staging.shared.Create(CommitTokenPath(f));
      if (token.empty() || !platform::replaceFileAtomically(token, staging.id).ok()) {
        throw std::runtime_error("cannot create " + CommitTokenPath(f));
      }
    }
    // Set before the swap, so it stays true even if the swap then fails partway.
    ctx.state.RestoreStarted = true;
    platform::SwapFileSet(RestoreJournalPath(f), staging.shared.Entries());
    staging.shared.Done();
  } catch (const std::exception& e) {
    reason = e.what();
    // The journal decides what a failure means. If it is pending, the set is committed and both
    // stagings must survive for the recovery; if not, there is nothing to finish and the caller's
    // Discard removes the staged files.
    if (platform::FileSetSwapPending(RestoreJournalPath(f))) {
      staging.shared.Keep();
      staging.local.Keep();
    }
    return false;
  }
  try {
    if (!staging.local.Entries().empty()) {
      platform::SwapFileSet(InstallJournalPath(f), staging.local.Entries());
      staging.local.Done();
      ::unlink(CommitTokenPath(f).c_str());
    }
    return true;
  } catch (const std::exception& e) {
    reason = e.what();
    staging.local.Keep();  // committed: the recovery finishes it
    return false;
  }
}

// A copy of the site settings file with MismatchedRestoreVersion written,
// staged beside the server's.
bool StageMismatchMark(BackupContext& ctx, Staging& staging, const std::string& source) {  // the shared set
  const std::string live = platform::resolvePath(ctx.core.folders.ServerDir + kSiteSettingsFile);
  platform::IniDocument site;
  if (!site.load(source).ok()) return false;
  const std::string& version = ctx.core.settings.MismatchedRestoreVersion;
  // An empty version means the backup matches the program. The key is removed then, or a mark that
  // came with the source file would survive the restore.
  if (version.empty()) {
    site.removeKey("General", "MismatchedRestoreVersion");
  } else if (!site.setValue("General", "MismatchedRestoreVersion", version).ok()) {
    return false;
  }
  const std::string staged = staging.Create(live);
  return !staged.empty() && site.save(staged).ok();
}

// Stages the per-user store the restore brings: the archive's copy with this
// workstation's [Toolset] (the superuser mark) and its own folders kept, so
// the store names the current system directories the moment the restore
// ends (the archive may come from another installation). It is swapped in
// with the install folder's files, under their journal, so a kill cannot
// restore the tables and leave the settings behind. False when the copy is
// not in the store's format.
bool StageRegistryCopy(core::Core& core, const std::string& file, Staging& staging, std::string& reason) {
  std::string bytes;
  // The three starts are those of Windows registry exports, the last being the byte-order mark of
  // UTF-16 text. This code reads the settings as an INI document and cannot take them.
  if (platform::readWholeFile(file, bytes).status != platform::ProfileStatus::ok ||
      bytes.rfind("REGEDIT", 0) == 0 || bytes.rfind("Windows Registry Editor", 0) == 0 ||
      bytes.rfind("\xFF\xFE", 0) == 0) {
    reason = "the registry settings copy is not in this program's format";
    return false;
  }
  platform::IniDocument merged = platform::IniDocument::fromText(bytes);
  platform::UserSettings& store = core.userStore();
  // The section is emptied before the workstation's own values go in, so a name that exists only
  // in the archive does not slip through.
  merged.eraseSection("Toolset");
  for (const std::string& name : store.valueNames("Toolset"))
    merged.setValue("Toolset", name, store.readString("Toolset", name));
  // A folder that cannot be written refuses the copy, since the store could otherwise point to the
  // directories of the system the backup came from.
  for (const core::UserSettingValue& v : core::WorkstationFolderSettings(core)) {
    if (!merged.setValue(v.section, v.key, v.value).ok()) {
      reason = "cannot keep the current folders in the registry settings copy";
      return false;
    }
  }
  std::error_code ec;
  fs::create_directories(platform::folderOf(store.filePath()), ec);
  const std::string staged = staging.Create(store.filePath());
  // Mode 0600 keeps the user's settings readable by the owner alone. A failed Create is given as a
  // result without a message, which the test below turns into the general wording.
  const platform::ProfileResult saved =
      staged.empty() ? platform::ProfileResult{platform::ProfileStatus::unwritable, ""} : merged.save(staged, 0600);
  if (!saved.ok()) {
    reason = saved.message.empty() ? "cannot stage the registry settings copy" : saved.message;
    return false;
  }
  return true;
}

}  // namespace

std::string RestoreJournalPath(const core::Folders& folders) {
  return platform::folderPath(folders.DataDir) + kRestoreJournalFile;
}

bool RestorePending(const core::Folders& folders) {
  for (const std::string& path : {RestoreJournalPath(folders), StagingListPath(folders), InstallJournalPath(folders),
                                  InstallPlanPath(folders)}) {
    // One leftover of the four is enough to call for the recovery. The lists count too, because a
    // run killed while staging has no journal yet.
    if (platform::fileExists(path)) return true;
  }
  return false;
}

namespace {

// A list names a staged file for each file of the backup.
constexpr std::size_t kMaxStagingListBytes = 16u << 20;

// The name Staging::Create gives: "RST<pid>_<n>.TMP".
bool IsStagedName(std::string_view name) {
  // Ten is the shortest possible length, as in RST1_2.TMP. The middle is the length less 7, three
  // for RST and four for .TMP: RST412_0.TMP has 12 characters and leaves 412_0. One underscore
  // with digits on both sides is required, and a second one fails the digit test.
  if (name.size() < 10 || name.substr(0, 3) != "RST" || name.substr(name.size() - 4) != ".TMP") return false;
  const std::string_view middle = name.substr(3, name.size() - 7);
  const std::size_t bar = middle.find('_');
  if (bar == 0 || bar == std::string_view::npos || bar + 1 == middle.size()) return false;
  for (std::size_t i = 0; i < middle.size(); ++i)
    if (i != bar && (middle[i] < '0' || middle[i] > '9')) return false;
  return true;
}

// What a staging list holds, read as outside input: each line's staged file
// must be of a staging's name and both files lie in the folders the list
// serves (or below them), no step leading out, no link on the way or at
// either name. A list that names anything else is damaged: *damage says
// what it named and nothing of it may be touched.
struct StagingList {
  // Tells a list that exists but names nothing from one that is not there; the recovery removes
  // the first and has nothing to do for the second.
  bool present = false;
  std::string header, damage;
  std::vector<std::pair<std::string, std::string>> pairs;
};

StagingList ReadStagingList(const std::string& path, const std::vector<std::string>& folders) {
  StagingList list;
  const platform::ReadResult read = platform::ReadRegularFile(path, kMaxStagingListBytes);
  if (read.status == platform::ReadStatus::missing) return list;
  list.present = true;
  if (!read.ok()) {
    list.damage = read.reason;
    return list;
  }
  const std::string& text = read.bytes;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const bool whole = end < text.size();
    start = end + 1;
    if (!line.empty() && line.front() == '#') {
      // Without the # the header is the bare id, just as SwapStaged writes it into the token.
      list.header = line.substr(1);
      continue;
    }
    const std::size_t tab = line.find('\t');
    // A line cut short by a kill names nothing yet.
    if (tab == std::string::npos || !whole) continue;
    const auto staged = platform::CheckCarriedPath(folders, line.substr(0, tab), IsStagedName);
    const auto live = platform::CheckCarriedPath(folders, line.substr(tab + 1));
    // A live path with the list's own file name is refused as well, because the recovery could
    // then rename a staged file over the list it is working from.
    if (!staged.ok || !live.ok || platform::fileNameOf(live.path) == platform::fileNameOf(path)) {
      list.damage = !staged.ok ? staged.reason : !live.ok ? live.reason : "The list names itself.";
      // Pairs read before the bad line stay in the result, so callers must test damage first, as
      // the recovery does.
      return list;
    }
    list.pairs.emplace_back(staged.path, live.path);
  }
  return list;
}

// A damaged list goes aside, once, its files left as they are.
std::string SetAsideDamagedList(const std::string& path, const std::string& damage) {
  std::string why;
  const auto aside = platform::SetAsideDamaged(path, &why);
  return "The restore's list " + path + " is damaged: " + damage + " " +
         (aside ? "It was set aside as " + *aside + "; no file was moved or removed." : why);
}

std::vector<std::string> SharedFolders(const core::Folders& folders) {
  return {platform::folderPath(folders.DataDir), platform::folderPath(folders.ServerDir)};
}
// The install folder, and the folder of the per-user store a restore brings.
std::vector<std::string> LocalFolders(const core::Folders& folders) {
  return {platform::folderPath(folders.InstallDir),
          platform::folderOf(platform::userSettingsFileFor(platform::kProductKeyPath))};
}

}  // namespace

bool RecoverInterruptedRestore(const core::Folders& folders, std::string* error) {
  try {
    // The shared journal comes first because finishing it can put the commit token in place, and
    // the token decides below what becomes of the install plan. If another workstation is in the
    // middle of its restore, the function leaves before it looks at the other lists.
    if (platform::FinishFileSetSwap(RestoreJournalPath(folders), SharedFolders(folders)) ==
        platform::SwapRecovery::InProgress) {
      if (error) *error = "A restore is running on another workstation.";
      return false;
    }
    platform::FinishFileSetSwap(InstallJournalPath(folders), LocalFolders(folders));
    // This workstation's install folder: finished when the shared swap put
    // this restore's token in place, else its staged files go.
    const StagingList plan = ReadStagingList(InstallPlanPath(folders), LocalFolders(folders));
    if (!plan.damage.empty()) throw std::runtime_error(SetAsideDamagedList(InstallPlanPath(folders), plan.damage));
    if (plan.present) {
      const platform::ReadResult token = platform::ReadRegularFile(CommitTokenPath(folders), 4096);
      // A plan without a header, or a token carrying another run's id, counts as not committed.
      const bool committed = !plan.header.empty() && token.ok() && token.bytes == plan.header;
      for (const auto& [staged, live] : plan.pairs) {
        // A staged file that is gone was already put in place, or was never created after its line
        // was written. Skipping it lets the recovery be repeated after it failed halfway.
        if (!platform::fileExists(staged)) continue;
        if (committed) {
          if (std::rename(staged.c_str(), live.c_str()) != 0) throw std::runtime_error("Could not rename " + staged);
        } else {
          ::unlink(staged.c_str());
        }
      }
      ::unlink(InstallPlanPath(folders).c_str());
      // Without a match the token is left alone, since it may belong to another workstation whose
      // install folder is still to be finished.
      if (committed) ::unlink(CommitTokenPath(folders).c_str());
    }
    // Staged files of the shared folders from a run killed before its swap.
    const StagingList shared = ReadStagingList(StagingListPath(folders), SharedFolders(folders));
    if (!shared.damage.empty()) throw std::runtime_error(SetAsideDamagedList(StagingListPath(folders), shared.damage));
    // Deleted and not renamed: a shared set whose swap was committed has been finished through its
    // journal above, so what is still listed belongs to a run that did not get that far.
    for (const auto& [staged, live] : shared.pairs) ::unlink(staged.c_str());
    ::unlink(StagingListPath(folders).c_str());
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

bool RestoreCompleteSystem(BackupContext& ctx, const std::string& path, bool restoreConfiguration) {
  // Runs in four stages: the private folder is emptied of old copies and filled from the archive;
  // the user confirms computer, version and folders; the new files are staged beside the live
  // ones; then they are swapped in. Live database and site settings files stay unchanged up to the
  // swap, so earlier exits need only undo the mismatch mark and the staging.
  ctx.state.RestoreProgressStep = 5;
  LogBlank(ctx);
  core::WriteClaimActivityLog(ctx.core, "Starting system restore operation.");
  if (!TablesClosed(ctx, "restore", true)) {
    LogBlank(ctx);
    return false;
  }
  const std::string privateFolder = PreparePrivateFolder(ctx);
  if (privateFolder.empty()) {
    core::WriteClaimActivityLog(ctx.core, "Unable to create private directory ... aborting restore.");
    LogBlank(ctx);
    return false;
  }
  std::vector<std::string> staged = {kBackupContentsMapFile, kRegistryExportFile, kSiteSettingsFile};
  staged.insert(staged.end(), kNsvSettingsFiles.begin(), kNsvSettingsFiles.end());
  // Old copies go first, so that what is found here after the extraction came from this archive.
  for (const std::string& name : staged) {
    if (RemoveIfThere(privateFolder + name)) continue;
    LoggedBox(ctx,
              "Unable to delete the previous map contents and/or configuration settings files ... the restore "
              "operation is aborting. " +
                  Advice(ctx),
              MessageKind::error);
    LogBlank(ctx);
    return false;
  }
  if (!ConfirmRemovableMediaWarning(ctx, path)) {
    LogRestoreAborted(ctx);
    return false;
  }

  const std::string folder = platform::folderPath(path);
  platform::ZipArchiveReader reader;
  platform::ZipError error;
  bool ok = OpenAndReadMap(reader, folder + kCompleteArchiveName, privateFolder, error);
  const bool hasRegistry = ok && reader.Find(kRegistryExportFile).has_value();
  std::vector<std::string> nsvInArchive;
  if (ok) {
    // Does nothing once a step has failed, and passes over a file the archive lacks. The absence
    // of the required site settings file therefore has to be tested separately below.
    auto extract = [&](const std::string& name, const char* failure) {
      const auto at = reader.Find(name);
      if (!ok || !at) return;
      if (!reader.ExtractEntry(*at, privateFolder + name, &error) || !platform::fileExists(privateFolder + name)) {
        ok = false;
        error.message = failure;
      }
    };
    if (hasRegistry) extract(kRegistryExportFile, "bad local configuration settings file extract");
    if (!reader.Find(kSiteSettingsFile)) {
      ok = false;
      error.message = "bad server configuration settings file extract";
    }
    extract(kSiteSettingsFile, "bad server configuration settings file extract");
    for (const char* nsv : kNsvSettingsFiles) {
      if (reader.Find(nsv)) nsvInArchive.push_back(nsv);
      extract(nsv, "bad server configuration settings file extract");
    }
  }
  if (!ok) {
    LoggedBox(ctx,
              "Unable to extract map contents and configuration settings files from backup archive [Error = '" +
                  error.message + "'] ... the restore operation is aborting. " +
                  ReadFailureTail(ctx, folder, error, Operation::Restore),
              MessageKind::error);
    LogBlank(ctx);
    return false;
  }

  TBackupDetails details;
  if (!ReadBackupContentsMap(privateFolder + kBackupContentsMapFile, hasRegistry, details)) {
    LoggedBox(ctx, "The map contents file [BACKMAP.TXT] is corrupted ... the restore operation is aborting. " +
                       Advice(ctx),
              MessageKind::error);
    LogBlank(ctx);
    return false;
  }
  const std::string computer = platform::hostName();
  // A workstation without a host name cannot be compared, so no warning is given then.
  const bool computerDiffers = !computer.empty() && !platform::equalsIgnoringAsciiCase(computer, details.Computer);
  const std::string currentVersion = CurrentVersionText(ctx.core);
  // Any difference counts, newer or older. A map without a VERSION line gives an empty text, which
  // differs too and is worded below as an earlier version.
  const bool versionDiffers = currentVersion != details.Version;
  // The new mark is set in memory now because StageMismatchMark writes it from the settings. The
  // old value is kept so that each later exit with false can put it back.
  const std::string previousMismatch = ctx.core.settings.MismatchedRestoreVersion;
  ctx.core.settings.MismatchedRestoreVersion = versionDiffers ? details.Version : std::string();
  auto abort = [&] {
    ctx.core.settings.MismatchedRestoreVersion = previousMismatch;
    ctx.state.Aborted = true;
    LogRestoreAborted(ctx);
    return false;
  };
  const std::string date = DateText(details.BackupDate);

  if (computerDiffers &&
      ctx.ui.confirm("The selected backup from " + date + " appears to have been made on a different computer. "
                         "It is recommended (but not required) that backups be restored to the same computer. "
                         "Continue with restore?",
                     MessageKind::warning, platform::kOkCancel, platform::Button::ok) != platform::ModalResult::ok) {
    return abort();
  }
  if (versionDiffers) {
    const std::string text = details.Version.empty()
                                 ? std::string("The selected backup was made with an earlier version of this program. ")
                                 : "The selected backup was made with version " + details.Version +
                                       " of this program, which is not the currently installed version (" +
                                       currentVersion + "). ";
    if (ctx.core.settings.DisallowMismatchedVersionRestore) {
      LoggedBox(ctx,
                text + "If you feel that you must restore this old backup, " + "contact " +
                    ContactOf(ctx.core.settings) + " for additional assistance.",
                MessageKind::error);
      ctx.core.settings.MismatchedRestoreVersion = previousMismatch;
      ctx.state.Aborted = true;
      core::WriteClaimActivityLog(ctx.core, "Mismatched version restore disallowed ... aborting restore.");
      LogBlank(ctx);
      return false;
    }
    if (!LoggedQuestion(ctx,
                        text + "Since you may be restoring files that are " + "incompatible with the current version, "
                            "you will " + "be required to run the current version update " +
                            "program (KESTRUP.EXE) before you will be allowed " +
                            "to use the program normally. The update program " +
                            "will recognize that you have restored a backup made " +
                            "with a previous version, and will perform the " +
                            "necessary steps to bring the installation fully " +
                            "up-to-date with the current version. Continue with restore?",
                        MessageKind::warning)) {
      return abort();
    }
  }
  std::vector<std::string> changed;
  const core::Folders& f = ctx.core.folders;
  // The comparison serves the wording and the kind of box alone: TargetOf uses the current folders
  // whether they changed or not.
  if (!platform::equalsIgnoringAsciiCase(details.ServerFolder, f.ServerDir)) changed.push_back("server");
  if (!platform::equalsIgnoringAsciiCase(details.InstallFolder, f.InstallDir)) changed.push_back("local installation");
  if (!platform::equalsIgnoringAsciiCase(details.DataFolder, f.DataDir)) changed.push_back("database");
  std::string confirmation;
  if (!changed.empty()) {
    std::string names;
    for (const std::string& n : changed) names += (names.empty() ? "" : ", ") + n;
    confirmation = "The following system directories [" + names + "] have " + "changed since this backup was made on " +
                   date + ". The backup " + "will be restored to the current system directories. " +
                   "Ready to restore this " + (details.Complete ? "complete" : "partial") + " backup?";
  } else {
    const char* contents =
        details.Complete
            ? (details.HasRegistry ? "all databases and configuration settings."
                                   : "all databases and partial configuration settings (no registry backup).")
            : (details.HasRegistry ? "only frequently updated databases and all configuration settings."
                                   : "only frequently updated databases and partial configuration settings (no "
                                     "registry backup).");
    confirmation = "The selected backup was made on " + date + " and includes " + contents +
                   " Ready to restore this backup?";
  }
  // Nothing has been staged so far, so refusing here leaves only the mismatch mark to put back.
  if (!LoggedQuestion(ctx, confirmation, changed.empty() ? MessageKind::confirmation : MessageKind::warning)) {
    return abort();
  }

  // Stage, then swap.
  if (Removable(ctx, folder)) ctx.state.RestoreProgressStep = 999;
  platform::BusyScope busy;
  RestoreStaging staging(ctx.core.folders);
  std::string reason;
  // The choice accepts everything, yet the root files are not staged here, as StageEntries skips
  // names of one part; they follow below.
  ok = StageEntries(ctx, reader, staging, [](const std::vector<std::string>&) { return true; }, reason);
  if (ok && restoreConfiguration) {
    // With configuration, the archive's site file is staged with the mark written into it;
    // without, the server's own file is staged with just the mark changed. Either way the mark
    // goes live in the same swap as the shared data.
    ok = StageMismatchMark(ctx, staging.shared, privateFolder + kSiteSettingsFile);
    for (const std::string& nsv : nsvInArchive) {
      const std::string target = platform::resolvePath(f.ServerDir + nsv);
      const std::string copy = ok ? staging.shared.Create(target) : std::string();
      ok = ok && !copy.empty() && CopyFile(privateFolder + nsv, copy);
    }
    if (!ok) reason = "cannot stage the configuration settings files";
  } else if (ok) {
    ok = StageMismatchMark(ctx, staging.shared, platform::resolvePath(f.ServerDir + kSiteSettingsFile));
    if (!ok) reason = "cannot record the restored version";
  }
  if (ok && restoreConfiguration && hasRegistry) {
    std::string why;
    // ok is left alone here: losing the user preferences is told as a warning and does not stop
    // the restore of the data.
    if (!StageRegistryCopy(ctx.core, privateFolder + kRegistryExportFile, staging.local, why)) {
      LoggedBox(ctx,
                "Error processing the local configuration settings file [Error = '" + why +
                    "']. The program's registry settings will " +
                    "not be restored. This will primarily affect user preferences. " +
                    "The restore operation will now continue.",
                MessageKind::warning);
    }
  }
  // Aborted is looked at once more before the swap, because SwapStaged itself does not test it.
  ok = ok && !ctx.state.Aborted && SwapStaged(ctx, staging, reason);
  if (!ok) {
    // Where SwapStaged has called Keep this does nothing, and the files wait for the recovery.
    staging.Discard();
    ctx.core.settings.MismatchedRestoreVersion = previousMismatch;
    if (ctx.state.Aborted) {
      LogRestoreAborted(ctx);
      return false;
    }
    LoggedBox(ctx,
              "Error restoring backup archive [Error = '" + reason + "'] ... the restore " +
                  "operation is aborting. " + Advice(ctx),
              MessageKind::error);
    LogBlank(ctx);
    return false;
  }

  core::WriteClaimActivityLog(ctx.core, "Restore has completed successfully.");
  LogBlank(ctx);
  return true;
}

bool RestoreSelectedDatabaseFiles(BackupContext& ctx, const std::string& path, const std::vector<std::string>& files) {
  // Works like RestoreCompleteSystem on the partial archive, for database files only: no
  // configuration, registry or install-folder files. A differing version is asked about but not
  // recorded as a mark, and a changed computer or folder is not mentioned.
  ctx.state.RestoreProgressStep = 5;
  if (!TablesClosed(ctx, "restore", true)) return false;
  const std::string privateFolder = PreparePrivateFolder(ctx);
  if (privateFolder.empty()) return false;
  if (!RemoveIfThere(privateFolder + kBackupContentsMapFile)) {
    ctx.ui.message("Unable to delete the previous map contents file ... the restore operation is aborting. " +
                       Advice(ctx),
                   MessageKind::error);
    return false;
  }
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
  TBackupDetails details;
  if (!ReadBackupContentsMap(privateFolder + kBackupContentsMapFile, false, details)) {
    ctx.ui.message("The map contents file [BACKMAP.TXT] is corrupted ... the restore operation is aborting. " +
                       Advice(ctx),
                   MessageKind::error);
    return false;
  }
  if (CurrentVersionText(ctx.core) != details.Version) {
    const std::string text = details.Version.empty()
                                 ? std::string("The selected backup was made with an earlier version of this program.")
                                 : "The selected backup was made with version " + details.Version +
                                       " of this program, which is not the currently installed version.";
    if (ctx.core.settings.DisallowMismatchedVersionRestore) {
      LoggedBox(ctx,
                text + " If you feel that you must restore this old backup, " + "contact " +
                    ContactOf(ctx.core.settings) + " for additional assistance.",
                MessageKind::error);
      ctx.state.Aborted = true;
      core::WriteClaimActivityLog(ctx.core, "Mismatched version restore disallowed ... aborting restore.");
      LogBlank(ctx);
      return false;
    }
    if (ctx.ui.confirm(text + " Additional steps may be required before the restored " +
                           "database files can be safely used. It is strongly recommended " +
                           "that you perform this restore operation only under the direction of " +
                           "authorized support personnel. Continue with restore?",
                       MessageKind::warning, platform::kOkCancel, platform::Button::ok) != platform::ModalResult::ok) {
      ctx.state.Aborted = true;
      return false;
    }
  }
  if (Removable(ctx, folder)) ctx.state.RestoreProgressStep = 999;
  platform::BusyScope busy;
  RestoreStaging staging(ctx.core.folders);
  std::string reason;
  const auto chosen = [&](const std::vector<std::string>& parts) {
    // Matches datazen/NAME with exactly two parts, case ignored. A requested name the archive
    // lacks is not noticed here; there is simply nothing to stage for it.
    if (parts.size() != 2 || !platform::equalsIgnoringAsciiCase(parts[0], "datazen")) return false;
    for (const std::string& name : files) {
      if (platform::equalsIgnoringAsciiCase(name, parts[1])) return true;
    }
    return false;
  };
  // The order matters: swapping starts only when staging has worked and no cancel came in.
  const bool ok = StageEntries(ctx, reader, staging, chosen, reason) && !ctx.state.Aborted &&
                  SwapStaged(ctx, staging, reason);
  if (ok) return true;
  staging.Discard();
  if (!ctx.state.Aborted) {
    ctx.ui.message("Error restoring backup archive [Error = '" + reason + "'] ... the restore " +
                       "operation is aborting. " + Advice(ctx),
                   MessageKind::error);
  }
  return false;
}

}  // namespace admin::backup
