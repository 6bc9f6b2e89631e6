/*
 * Loads two sets of data from the site settings file, the table catalogue and the local-field
 * assignments, and adds small helpers for edit widths, version texts, paths and file permissions.
 * Both loaders fill a list the caller passes in; their short overloads fill the program-wide one,
 * a static inside its accessor that is built on first use. A load replaces what the list held
 * before. The accessors take no lock.
 */
#include "core/table_catalogue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "common/rwt_ini_file.h"
#include "core/activity_log.h"
#include "platform/paths/paths.h"

namespace core {
namespace {

// Indexed by LocalFieldSection, so the rows must stand in the order of the enum. The number is the
// count of entries read from the section, numbered from 1.
constexpr std::array<std::pair<std::string_view, int>, static_cast<std::size_t>(LocalFieldSection::Count)>
    kLocalFieldSections{{
        {"Local Fields - Submit", 6},
        {"Local Fields - Submit 1500", 6},
        {"Local Fields - DataComm", 6},
        {"Local Fields - DataComm 1500", 6},
        {"Local Fields - Payer", 6},
        {"Local Fields - Provider", 6},
        {"Local Fields - Provider 1500", 6},
        {"Local Fields - Claim 1500", 8},
        {"Local Fields - Claim 1500 Payer", 4},
        {"Local Fields - Claim 1500 Line", 10},
    }};

std::string tableSection(std::string_view tableName) { return "Database Tables - " + std::string(tableName); }

}  // namespace

TableCatalogList& TableCatalog() {
  static TableCatalogList catalog;
  return catalog;
}

void LoadTableCatalog(const std::string& iniFileName, TableCatalogList& catalog) {
  // Cleared before the file is opened, so a missing file leaves an empty catalogue and not the
  // earlier one.
  catalog.clear();
  common::TRwtIniFile ini(iniFileName);
  std::vector<std::string> names;
  ini.ReadSection("Database Tables", names);
  catalog.reserve(names.size());
  for (std::string& name : names) {
    // Maintenance rewrites the file a key names: a key that reaches outside
    // the data folder is no table of ours.
    if (!platform::isPlainFileName(name)) {
      WriteClaimActivityLog("Warning: Skipping table \"" + name + "\" of [Database Tables] (not a plain file name)");
      continue;
    }
    TableCatalogEntry entry;
    const std::string section = tableSection(name);
    entry.Info.Description = ini.ReadString(section, "Description", kDescriptionMissing);
    entry.Info.UserCanMaintain = ini.ReadBool(section, "UserCanMaintain", false);
    // The name is moved out only now, because the section name above is built from it.
    entry.Name = std::move(name);
    catalog.push_back(std::move(entry));
  }
}

void LoadTableCatalog(const std::string& iniFileName) { LoadTableCatalog(iniFileName, TableCatalog()); }

// Swapping with an empty temporary destroys the entries, with the objects they hold, and gives
// back the storage too; clear() would keep the capacity. References into the catalogue are invalid
// afterwards.
void FreeTableCatalog() { TableCatalogList().swap(TableCatalog()); }

int ReadTableAllowFlags(const std::string& iniFileName, std::string_view tableName) {
  return common::TRwtIniFile(iniFileName).ReadInteger(tableSection(tableName), "TableAllowFlags", 0);
}

// Takes a real section only: Count is the size of the table and would index past its end. The same
// holds for LocalFieldEntryCount.
std::string_view LocalFieldSectionName(LocalFieldSection section) {
  return kLocalFieldSections[static_cast<std::size_t>(section)].first;
}

int LocalFieldEntryCount(LocalFieldSection section) {
  return kLocalFieldSections[static_cast<std::size_t>(section)].second;
}

LocalFieldAssignments& LocalFields() {
  static LocalFieldAssignments fields;
  return fields;
}

void LoadLocalFieldAssignments(const std::string& iniFileName, LocalFieldAssignments& fields) {
  common::TRwtIniFile ini(iniFileName);
  for (std::size_t s = 0; s < kLocalFieldSections.size(); ++s) {
    const auto& [section, count] = kLocalFieldSections[s];
    auto& entries = fields.sections[s];
    // Resets the entries to the section's fixed count, so captions of an earlier load do not
    // survive. Key number n lands at index n - 1.
    entries.assign(static_cast<std::size_t>(count), {});
    for (int n = 1; n <= count; ++n) {
      auto& entry = entries[static_cast<std::size_t>(n - 1)];
      entry.Caption = ini.ReadString(section, "Caption" + std::to_string(n), "");
      entry.Length = ini.ReadInteger(section, "Length" + std::to_string(n), 1);
    }
  }
  const std::string_view comm[2] = {LocalFieldSectionName(LocalFieldSection::DataComm),
                                    LocalFieldSectionName(LocalFieldSection::DataComm1500)};
  for (int side = 0; side < 2; ++side) {
    for (int n = 1; n <= 3; ++n) {
      // Three slots a side: CommVar3Caption of the 1500 section goes to 1 * 3 + 3 - 1 = 5, the
      // last one.
      fields.commVarCaptions[static_cast<std::size_t>(side * 3 + n - 1)] =
          ini.ReadString(comm[side], "CommVar" + std::to_string(n) + "Caption", "");
    }
  }
}

void LoadLocalFieldAssignments(const std::string& iniFileName) { LoadLocalFieldAssignments(iniFileName, LocalFields()); }

int GetLocalFieldEditWidth(int fieldLength, int currentWidth, int screenPixelsPerInch) {
  if (fieldLength == 0) return currentWidth;
  // Screens below 96 pixels per inch use the plain width; only denser ones scale it up.
  const double scale = screenPixelsPerInch > 96 ? screenPixelsPerInch / 96.0 : 1.0;
  double width = 0;
  if (fieldLength == 1) {
    width = 17;
  } else if (fieldLength == 2) {
    width = 30;
  } else if (fieldLength >= 3 && fieldLength <= 6) {
    width = 13.0 * fieldLength;
  } else if (fieldLength >= 7 && fieldLength <= 12) {
    width = 12.0 * fieldLength;
  } else {
    // The pixels per character fall as fields grow, so the width can dip at a step: length 12
    // gives 144, length 13 gives 143.
    width = 11.0 * fieldLength;
  }
  // Rounded after scaling: length 2 at 120 pixels per inch is 30 * 1.25 = 37.5, so 38. The cap to
  // currentWidth comes last.
  const double pixels = std::round(width * scale);
  return pixels < currentWidth ? static_cast<int>(pixels) : currentWidth;
}

bool GetFileVersion(const std::string& fileName, platform::FileVersion& version) {
  const auto found = platform::readFileVersion(fileName);
  if (!found) return false;
  version = *found;
  return true;
}

std::string ProgramVersionText(std::string_view productVersion, const std::optional<platform::FileVersion>& version) {
  // The trimming below compares bytes as unsigned, so characters above 127 at either end are kept
  // and not taken for control characters.
  std::string label(productVersion);
  while (!label.empty() && static_cast<unsigned char>(label.front()) <= ' ') label.erase(0, 1);
  while (!label.empty() && static_cast<unsigned char>(label.back()) <= ' ') label.pop_back();
  std::string numbers;
  if (version) {
    numbers = std::to_string(version->major) + "." + std::to_string(version->minor);
    if (version->release != 0 || version->build != 0) numbers += "." + std::to_string(version->release);
    if (version->build != 0) numbers += "." + std::to_string(version->build);
  }
  if (!label.empty() && !numbers.empty()) return label + " (" + numbers + ")";
  if (!label.empty()) return label;
  if (!numbers.empty()) return numbers;
  return "<< Unknown >>";
}

void GetProgramVersionText(std::string_view productVersion, std::string& text) {
  text = ProgramVersionText(productVersion, platform::programFileVersion());
}

void AddTrailingBackslash(std::string_view path, std::string& result) {
  result.assign(path);
  if (!result.empty() && result.back() != '/' && result.back() != '\\') result.push_back('/');
}

bool ClearReadOnlyAttribute(const std::string& fileName) {
  const std::string path = platform::resolvePath(fileName);
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return true;
  // A write bit for owner, group or others is enough to leave the mode alone.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0) return true;
  // The mask drops the file type and keeps the permission and special bits: 0444 becomes 0644.
  if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) return false;
  // Asks whether this process may write, which the mode bits alone do not tell.
  return ::access(path.c_str(), W_OK) == 0;
}

}  // namespace core
