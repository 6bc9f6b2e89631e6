// The distributed update files that the main window applies at start, all
// in the server folder: the edit update files (the import file and its
// numbered kin), the edit kill file and the NPI rule file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr const char* kEditKillFileName = "EDITKILL.TXT";

// From the names of a folder: the import file first when present, then the
// files base + "." + three digits in ascending name order (base = the import
// file's name up to its first '.', compared without regard to case).
std::vector<std::string> EditDistributionFiles(const std::vector<std::string>& folderNames,
                                               std::string_view importFile);

// EDITDIST.TXT -> EDITDIST.BAK (the import file); EDITDIST.001 -> EDITDIST.B01.
std::string EditDistributionBackupName(std::string_view fileName, std::string_view importFile);
// The name up to its first '.' + ".BAK" (EDITKILL.TXT -> EDITKILL.BAK).
std::string BakBackupName(std::string_view fileName);

struct DistributedFileOutcome {
  bool editImported = false;
  bool editImportFailed = false;
  bool editImportNoAccess = false;
  bool npiRulesApplied = false;
  bool npiImportFailed = false;
  bool npiImportNoAccess = false;
};

struct DistributedFileServices {
  std::function<bool()> acquireExclusiveAccess;  // with the bypass warning
  std::function<void()> releaseExclusiveAccess;
  std::function<bool(const std::string& path)> importDistributionEdits;
  std::function<bool(const std::string& path)> applyEditKillFile;
  std::function<bool(const std::string& path)> importNpiRuleUpdateFile;
};

struct DistributedFileSettings {
  std::string serverDir;
  std::string editImportFile = "EDITDIST.TXT";
  bool npiAutoImport = true;
  std::string npiImportFile = "NPIDIST.TXT";
};

// Applies the files in order; a failed edit file stops the edit files (the
// ones before it stay applied and renamed, the rest untouched).
DistributedFileOutcome ApplyDistributedFiles(const DistributedFileSettings& settings,
                                             const DistributedFileServices& services);

}  // namespace shell
