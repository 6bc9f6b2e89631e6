/*
 * Applies the update files found in the server folder in three stages: edit files, kill file, NPI
 * rule file. Each stage that finds a file takes exclusive access, hands the full path to a service
 * and then renames the file to its backup, so the next start does not find it again. A failed or
 * refused edit stage also skips the kill file, while the NPI stage runs regardless and has its own
 * result flags. File names are appended straight to the folder, so serverDir must end with a path
 * separator.
 */
#include "shell/mainwindow/distributed_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "core/table_catalogue.h"

namespace shell {
namespace {

// The cast to unsigned char matters: toupper is undefined for negative values, which bytes above
// 127 would give where char is signed.
std::string upper(std::string_view t) {
  std::string s(t);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Without a dot, find returns npos and substr gives the whole name.
std::string_view upToFirstDot(std::string_view name) { return name.substr(0, name.find('.')); }

bool exists(const std::string& path) {
  std::error_code ec;
  // The error_code overload makes an unreachable path count as absent instead of throwing.
  return std::filesystem::is_regular_file(path, ec);
}

std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened yields the end iterator, so the list comes back empty and the
  // stages find nothing to do.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    if (e.is_regular_file(ec)) names.push_back(e.path().filename().string());
  }
  return names;
}

// The existing spelling of a name in the folder (names match without regard to case).
std::string findName(const std::vector<std::string>& names, std::string_view wanted) {
  const std::string u = upper(wanted);
  for (const auto& n : names) {
    if (upper(n) == u) return n;
  }
  // Empty means not found; the callers test for that.
  return {};
}

// Renames `from` to its backup, deleting an old backup first.
bool renameToBackup(const std::string& folder, const std::string& from, const std::string& backup) {
  const std::string target = folder + backup;
  if (exists(target)) {
    // The attribute has to go before the removal, or a read-only old backup could block it.
    core::ClearReadOnlyAttribute(target);
    std::remove(target.c_str());
  }
  return std::rename((folder + from).c_str(), target.c_str()) == 0;
}

// Exclusive system access for one file kind, given back however the imports
// end (one that throws included).
class ExclusiveAccess {
 public:
  explicit ExclusiveAccess(const DistributedFileServices& svc) : svc_(svc), held_(svc.acquireExclusiveAccess()) {}
  // Gives back access only when it was obtained, so a refused request never releases somebody
  // else's hold.
  ~ExclusiveAccess() {
    if (held_) svc_.releaseExclusiveAccess();
  }
  ExclusiveAccess(const ExclusiveAccess&) = delete;
  ExclusiveAccess& operator=(const ExclusiveAccess&) = delete;
  explicit operator bool() const { return held_; }

 private:
  // Held by reference: the services must outlive this object.
  const DistributedFileServices& svc_;
  bool held_;
};

}  // namespace

std::vector<std::string> EditDistributionFiles(const std::vector<std::string>& names, std::string_view importFile) {
  const std::string importUpper = upper(importFile);
  // The dot belongs to the base: EDITDIST.TXT gives "EDITDIST.", so EDITDIST2.001 does not match.
  const std::string base = upper(upToFirstDot(importFile)) + ".";
  std::vector<std::string> numbered;
  std::string import;
  for (const auto& n : names) {
    const std::string u = upper(n);
    // Tested before the digits, so an import file that itself ends in three digits is not listed
    // twice.
    if (u == importUpper) {
      import = n;
      continue;
    }
    if (!u.starts_with(base)) continue;
    const std::string ext = u.substr(base.size());
    // EDITDIST.001 passes; EDITDIST.01, EDITDIST.001.OLD and the backup EDITDIST.B01 do not, so
    // applied files are not picked up again.
    if (ext.size() == 3 && std::all_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isdigit(c); })) {
      numbered.push_back(n);
    }
  }
  // The extensions all have three digits, so text order is also number order: 002 comes before
  // 010.
  std::sort(numbered.begin(), numbered.end(), [](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
  std::vector<std::string> files;
  if (!import.empty()) files.push_back(import);
  files.insert(files.end(), numbered.begin(), numbered.end());
  return files;
}

std::string EditDistributionBackupName(std::string_view fileName, std::string_view importFile) {
  if (upper(fileName) == upper(importFile)) return std::string(upToFirstDot(importFile)) + ".BAK";
  const std::size_t dot = fileName.find('.');
  const std::string_view ext = fileName.substr(dot + 1);
  // Keeps the last two characters of the extension: EDITDIST.012 becomes EDITDIST.B12. The
  // extension must have at least two, which the names from EditDistributionFiles do.
  return std::string(fileName.substr(0, dot)) + ".B" + std::string(ext.substr(ext.size() - 2));
}

std::string BakBackupName(std::string_view fileName) { return std::string(upToFirstDot(fileName)) + ".BAK"; }

DistributedFileOutcome ApplyDistributedFiles(const DistributedFileSettings& s, const DistributedFileServices& svc) {
  DistributedFileOutcome out;
  const std::string& folder = s.serverDir;
  std::vector<std::string> names = folderNames(folder);

  // 1. Edit update files.
  const std::vector<std::string> edits = EditDistributionFiles(names, s.editImportFile);
  // A file applied but not renamed would be applied again at every start:
  // it counts as failed.
  if (!edits.empty()) {
    const ExclusiveAccess access(svc);
    if (!access) {
      out.editImportNoAccess = true;
    } else {
      for (const auto& name : edits) {
        core::ClearReadOnlyAttribute(folder + name);
        // The rename is tried only after a successful import; a file that failed keeps its name
        // and is found again at the next start.
        if (!svc.importDistributionEdits(folder + name) ||
            !renameToBackup(folder, name, EditDistributionBackupName(name, s.editImportFile))) {
          out.editImportFailed = true;
          // Cleared even when earlier files of this run went in, so success and failure are not
          // reported together for the edits.
          out.editImported = false;
          break;
        }
        out.editImported = true;
      }
    }
  }

  // 2. Kill file.
  names = folderNames(folder);
  const std::string kill = findName(names, kEditKillFileName);
  // The folder was read again because the renames above changed it. The access of the first stage
  // has already been released at the end of its block, so this stage asks afresh.
  if (!out.editImportFailed && !out.editImportNoAccess && !kill.empty()) {
    const ExclusiveAccess access(svc);
    if (!access) {
      out.editImportNoAccess = true;
    } else {
      core::ClearReadOnlyAttribute(folder + kill);
      if (svc.applyEditKillFile(folder + kill) && renameToBackup(folder, kill, BakBackupName(kill))) {
        out.editImported = true;
      } else {
        out.editImportFailed = true;
        out.editImported = false;
      }
    }
  }

  // 3. NPI rule file.
  const std::string npi = s.npiAutoImport ? findName(names, s.npiImportFile) : std::string();
  // With the automatic import switched off the name is empty too, so one test covers both cases.
  if (!npi.empty()) {
    const ExclusiveAccess access(svc);
    if (!access) {
      out.npiImportNoAccess = true;
    } else {
      core::ClearReadOnlyAttribute(folder + npi);
      if (svc.importNpiRuleUpdateFile(folder + npi) && renameToBackup(folder, npi, BakBackupName(npi)))
        out.npiRulesApplied = true;
      else
        out.npiImportFailed = true;
    }
  }
  return out;
}

}  // namespace shell
