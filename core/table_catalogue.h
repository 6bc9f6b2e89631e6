// Start-up services that read site configuration and files: the catalogue of
// database tables that maintenance works on, the site-defined local fields,
// the pixel width of a local-field edit, file versions and the program's
// version text, the claim print form versions, and two path helpers.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fileversion/file_version.h"

namespace core {

inline constexpr const char* kDescriptionMissing = "*** Description Missing ***";
inline constexpr int kPackOnSelectedFlag = 8;  // TableAllowFlags: packed also by a pack of selected tables

// What the catalogue knows of one table. The later fields are left empty by
// the load; whatever their users put there is released with the catalogue.
struct TTableInfoRecord {
  std::string Description;
  bool UserCanMaintain = false;
  void* Pointer = nullptr;
  std::string Text1, Text2;
  std::array<std::shared_ptr<void>, 3> Objects{};
};

struct TableCatalogEntry {
  std::string Name;  // the key of [Database Tables]: the table's file name
  TTableInfoRecord Info;
};
using TableCatalogList = std::vector<TableCatalogEntry>;

// The program-wide catalogue, filled at start.
TableCatalogList& TableCatalog();

// Fills catalog, in file order, from [Database Tables] of the settings file.
void LoadTableCatalog(const std::string& iniFileName, TableCatalogList& catalog);
void LoadTableCatalog(const std::string& iniFileName);  // the program-wide one
void FreeTableCatalog();
// TableAllowFlags of "Database Tables - " + tableName, default 0.
int ReadTableAllowFlags(const std::string& iniFileName, std::string_view tableName);

struct TLocalFieldAssignmentInfo {
  std::string Caption;
  int Length = 1;
};

// The local-field sections of the site settings file and their entry counts.
enum class LocalFieldSection {
  Submit,
  Submit1500,
  DataComm,
  DataComm1500,
  Payer,
  Provider,
  Provider1500,
  Claim1500,
  Claim1500Payer,
  Claim1500Line,
  Count
};

struct LocalFieldAssignments {
  std::array<std::vector<TLocalFieldAssignmentInfo>, static_cast<std::size_t>(LocalFieldSection::Count)> sections;
  // CommVar1Caption .. CommVar3Caption of "Local Fields - DataComm", then of
  // "Local Fields - DataComm 1500".
  std::array<std::string, 6> commVarCaptions;

  const std::vector<TLocalFieldAssignmentInfo>& operator[](LocalFieldSection s) const {
    return sections[static_cast<std::size_t>(s)];
  }
};

std::string_view LocalFieldSectionName(LocalFieldSection section);
int LocalFieldEntryCount(LocalFieldSection section);

// The program-wide assignments, filled at start.
LocalFieldAssignments& LocalFields();
void LoadLocalFieldAssignments(const std::string& iniFileName, LocalFieldAssignments& fields);
void LoadLocalFieldAssignments(const std::string& iniFileName);  // the program-wide one

// Pixel width of a local-field edit for the screen's pixels per inch, never
// wider than currentWidth; length 0 keeps currentWidth.
int GetLocalFieldEditWidth(int fieldLength, int currentWidth, int screenPixelsPerInch = 96);

// False (version untouched) when the file carries no version.
bool GetFileVersion(const std::string& fileName, platform::FileVersion& version);

// "label (numbers)", either alone, or "<< Unknown >>". Numbers: Major.Minor,
// then .Release when Release or Build is not zero, then .Build when Build is
// not zero.
std::string ProgramVersionText(std::string_view productVersion, const std::optional<platform::FileVersion>& version);
// For the running program and the ProductVersion setting.
void GetProgramVersionText(std::string_view productVersion, std::string& text);

struct TClaimPrintFormVersionRecord {
  int Number;
  const char* Description;
};
inline constexpr std::array<TClaimPrintFormVersionRecord, 2> kUB92PrintFormVersions{{
    {1, "Traditional CMS-1450 (UB92) Format"},
    {2, "Enhanced CMS-1450 (UB-04) Format"},
}};
inline constexpr std::array<TClaimPrintFormVersionRecord, 2> k1500PrintFormVersions{{
    {2, "Enhanced CMS-1500 Format (Aug 2005)"},
    {3, "Enhanced CMS-1500 Format (Feb 2012)"},
}};

// Path with a folder separator appended when it is not empty and does not
// already end in one ('/' here; a path ending in '\' is left as it is).
void AddTrailingBackslash(std::string_view path, std::string& result);

// True when the file does not exist or is writable; a file without write
// permission (the read-only attribute) gets its owner's write bit back, and
// the answer is whether it is writable then.
bool ClearReadOnlyAttribute(const std::string& fileName);

}  // namespace core
