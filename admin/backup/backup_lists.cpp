/*
 * Turns the backup options and the installation's folders into lists of files to archive, each
 * entry written as a folder macro plus a backslash path instead of a real disk path. The Collect
 * functions each replace the caller's list but only add to the warnings, so one warning vector can
 * gather the skipped links of a whole run. They rest on a few helpers that scan a folder, probe
 * for fixed names or go one level down. BuildCompleteBackupList joins the map sections, the
 * collectors of the options that are switched on and the batch files; BuildPartialBackupList only
 * prefixes names it is given.
 */
#include "admin/backup/backup_lists.h"

#include <sys/stat.h>

#include <initializer_list>
#include <optional>

#include "admin/backup/backup_map.h"
#include "admin/backup/backup_roots.h"
#include "admin/backup/folder_scan.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "platform/paths/paths.h"

namespace admin::backup {
namespace {

// Both macros end in a backslash, so a relative path or a bare file name is appended directly. A
// helper's base and macro arguments must name the same folder: DataDir goes with kData, ServerDir
// with kServer.
constexpr const char* kData = "$(DATAZEN)\\";
constexpr const char* kServer = "$(WINKESTR)\\";

// Appends the regular files of base + relative that match mask, as
// macro + relative + "\" + name; links are reported.
void AddFolderFiles(const std::string& base, const std::string& macro, const std::string& relative,
                    const char* mask, BackupList& list, BackupWarnings& warnings) {
  // A missing folder adds nothing and is no error, so the collectors can name folders that an
  // installation may not have.
  const std::optional<std::string> folder = FindSubfolder(base, relative);
  if (!folder) return;
  for (const ScannedEntry& e : ScanFolder(*folder)) {
    // The mask is tested before the kind, so a link outside the mask gives no warning. Subfolders
    // are passed over, which is why callers name detail folders separately.
    if (!MatchesFileMask(e.name, mask)) continue;
    if (e.kind == ScannedEntry::Link) warnings.push_back(SymbolicLinkSkippedText(*folder + e.name));
    if (e.kind == ScannedEntry::File) list.push_back(macro + relative + "\\" + e.name);
  }
}

// Appends each named file of base + relative that is there.
void AddPresentFiles(const std::string& base, const std::string& macro, const std::string& relative,
                     std::initializer_list<const char*> names, BackupList& list, BackupWarnings& warnings) {
  const std::optional<std::string> folder = FindSubfolder(base, relative);
  if (!folder) return;
  for (const char* name : names) {
    // The lookup ignores case, and the entry takes the name as found on disk: asking for
    // ERASTATS.DBF where the disk has erastats.dbf lists erastats.dbf. Absent names are skipped
    // without a warning.
    const std::optional<std::string> path = platform::resolveCaseInsensitive(*folder, name);
    struct stat st;
    // lstat looks at the link itself; stat would follow it, and a linked file would then pass as a
    // regular one and be listed without a warning.
    if (!path || ::lstat(path->c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) warnings.push_back(SymbolicLinkSkippedText(*path));
    if (S_ISREG(st.st_mode)) list.push_back(macro + relative + "\\" + platform::fileNameOf(*path));
  }
}

// The files of every first-level subfolder of base + relative.
void AddSubfolderFiles(const std::string& base, const std::string& macro, const std::string& relative,
                       BackupList& list, BackupWarnings& warnings) {
  const std::optional<std::string> folder = FindSubfolder(base, relative);
  if (!folder) return;
  for (const ScannedEntry& e : ScanFolder(*folder)) {
    // Goes exactly one level down: with relative "arch1500" and a subfolder "2001", a file A.TXT
    // inside becomes macro + "arch1500\2001\A.TXT". Files lying directly in arch1500 are not
    // taken.
    if (e.kind == ScannedEntry::Folder) AddFolderFiles(base, macro, relative + "\\" + e.name, "*.*", list, warnings);
  }
}

// An archive folder and its optional detail folder, scanned only when the
// archive folder exists.
void AddArchiveFolder(const core::Folders& f, const std::string& archive, bool withDetail, BackupList& list,
                      BackupWarnings& warnings) {
  if (!FindSubfolder(f.ServerDir, archive)) return;
  AddFolderFiles(f.ServerDir, kServer, archive, "*.*", list, warnings);
  if (withDetail) AddFolderFiles(f.ServerDir, kServer, archive + "\\detail", "*.*", list, warnings);
}

}  // namespace

void CollectClaimArchiveFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings) {
  list.clear();
  for (const char* folder : {"archub92", "arch1500"}) AddSubfolderFiles(f.DataDir, kData, folder, list, warnings);
}

void CollectTransmissionLogFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings) {
  list.clear();
  // The DETAIL folders are listed in their own right because AddFolderFiles does not descend.
  for (const char* folder : {"XBCLOG", "XBCLOG\\DETAIL", "XBSLOG", "XBSLOG\\DETAIL"}) {
    AddFolderFiles(f.DataDir, kData, folder, "*.*", list, warnings);
  }
}

void CollectAcknowledgmentArchiveFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings) {
  list.clear();
  for (const char* folder : {"ansi997\\ackub92\\archive", "ansi997\\ack1500\\archive"}) {
    AddArchiveFolder(f, folder, false, list, warnings);
  }
}

void CollectClaimStatusArchiveFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings) {
  list.clear();
  for (const char* folder : {"ansi277\\statub92\\archive", "ansi277\\stat1500\\archive"}) {
    AddArchiveFolder(f, folder, true, list, warnings);
  }
}

void CollectEligibilityArchiveFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings) {
  list.clear();
  for (const char* folder : {"ansi271\\eligub92\\archive", "ansi271\\elig1500\\archive"}) {
    AddArchiveFolder(f, folder, false, list, warnings);
  }
}

void CollectSoftwareUpdateFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings) {
  list.clear();
  if (!FindSubfolder(f.ServerDir, "autoupdt")) return;
  AddPresentFiles(f.ServerDir, kServer, "autoupdt", {"autoupdt.ini", "autoupdt.log"}, list, warnings);
  AddFolderFiles(f.ServerDir, kServer, "autoupdt", "*.ad*", list, warnings);
}

void CollectImportMapFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings) {
  list.clear();
  AddPresentFiles(f.ServerDir, kServer, "IMPUB92", {"MAPCNTLU.WIN", "MAPOFFU.WIN", "MAPCNTLU.WV2", "MAPOFFU.WV2"},
                  list, warnings);
  AddFolderFiles(f.ServerDir, kServer, "IMPUB92", "*.map", list, warnings);
  AddFolderFiles(f.ServerDir, kServer, "IMPUB92", "*.bat", list, warnings);
  AddPresentFiles(f.ServerDir, kServer, "IMP1500",
                  {"MAPCNTLH.WIN", "MAPOFFH.WIN", "MAPCNTLH.WV2", "MAPOFFH.WV2", "MAPCNTLH.WV3", "MAPOFFH.WV3"}, list,
                  warnings);
  AddFolderFiles(f.ServerDir, kServer, "IMP1500", "*.map", list, warnings);
  AddFolderFiles(f.ServerDir, kServer, "IMP1500", "*.bat", list, warnings);
}

void CollectRemittanceFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings) {
  list.clear();
  for (const std::string folder : {"rmtxub92", "rmtx1500"}) {
    // The data subfolder decides for the whole folder: without it, ARC835.ZIP one level up is left
    // out too.
    if (!FindSubfolder(f.ServerDir, folder + "\\data")) continue;
    AddPresentFiles(f.ServerDir, kServer, folder, {"ARC835.ZIP"}, list, warnings);
    AddPresentFiles(f.ServerDir, kServer, folder + "\\data",
                    {"ERASTATS.DBF", "ERASTATS.MDX", "INTERMED.DBF", "INTERMED.MDX", "PROVIDER.DBF", "PROVIDER.MDX",
                     "EXPORT.DBF", "EXPORT.MDX"},
                    list, warnings);
  }
}

void CollectReportArchiveFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings) {
  list.clear();
  AddSubfolderFiles(f.ServerDir, kServer, "arcrepvw", list, warnings);
}

void CollectBatchFiles(const core::Folders& f, BackupList& list, BackupWarnings& warnings) {
  list.clear();
  // ServerDir is scanned directly here, without the FindSubfolder check the other collectors go
  // through, so an empty path has to be stopped first.
  if (f.ServerDir.empty()) return;
  for (const ScannedEntry& e : ScanFolder(f.ServerDir)) {
    // Only batch files at the top of ServerDir are taken, so the entry has no relative part, as in
    // "$(WINKESTR)\RUN.BAT".
    if (!MatchesFileMask(e.name, "*.bat")) continue;
    if (e.kind == ScannedEntry::Link) warnings.push_back(SymbolicLinkSkippedText(f.ServerDir + e.name));
    if (e.kind == ScannedEntry::File) list.push_back(kServer + e.name);
  }
}

bool BuildCompleteBackupList(const core::Folders& f, const TBackupContentOptions& options, BackupList& list,
                             BackupWarnings& warnings) {
  list.clear();
  BackupList part;
  // Each collector clears the list it is handed, so they write to part and never to list; append
  // must follow every call, or the next one discards the result.
  auto append = [&] { list.insert(list.end(), part.begin(), part.end()); };
  for (const BackupRootWords& root : kBackupRoots) {
    ReadBackupMapSection(f.DataDir, root.section, part, options[kIncludeAllFiles]);
    append();
  }
  using Builder = void (*)(const core::Folders&, BackupList&, BackupWarnings&);
  struct OptionBuilders {
    std::size_t option;
    std::vector<Builder> builders;
  };
  // Ties each option index to the collectors it switches on. The row order is also the order of
  // the entries in the finished list, and one option may run several collectors.
  const OptionBuilders byOption[] = {
      {kIncludeClaimArchives, {CollectClaimArchiveFiles}},
      {kIncludeArchivedEmcFiles, {CollectTransmissionLogFiles}},
      {kIncludeAnsiResponseFiles,
       {CollectAcknowledgmentArchiveFiles, CollectClaimStatusArchiveFiles, CollectEligibilityArchiveFiles}},
      {kIncludeAutoUpdateFiles, {CollectSoftwareUpdateFiles}},
      {kIncludeClaimImportFiles, {CollectImportMapFiles}},
      {kIncludeRmtxFiles, {CollectRemittanceFiles}},
      {kIncludeReportArchives, {CollectReportArchiveFiles}},
  };
  for (const OptionBuilders& o : byOption) {
    if (!options[o.option]) continue;
    for (Builder build : o.builders) {
      build(f, part, warnings);
      append();
    }
  }
  // Batch files depend on no option and always come last.
  CollectBatchFiles(f, part, warnings);
  append();
  // False means that the map sections, the chosen options and the batch files together gave no
  // entry.
  return !list.empty();
}

std::string BackupMapMissingText(const core::Settings& settings) {
  return "The backup map control file [BACKMAP.CTL] is missing or corrupted ... cannot continue backup. " +
         core::ComposeSupportPersistText(settings);
}

// Names are taken as relative to the data folder and are not looked up on disk: "CLAIMS.DBF"
// becomes "$(DATAZEN)\CLAIMS.DBF". Order and duplicates are kept, and no names give an empty list.
BackupList BuildPartialBackupList(const std::vector<std::string>& files) {
  BackupList list;
  for (const std::string& name : files) list.push_back(kData + name);
  return list;
}

}  // namespace admin::backup
