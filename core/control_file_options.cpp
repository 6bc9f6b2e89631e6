/*
 * Translates between an array of flags and "key=YES/NO" lines spread over four files. A table ties
 * each array index to its file, section, key and default. Loading starts from the defaults and
 * scans the raw lines itself, paying no heed to sections, while saving goes through the ini class
 * and writes under the section of the table. A line with the same key higher up in the file, under
 * another section, therefore wins over the saved one at the next load.
 */
#include "core/control_file_options.h"

#include <string_view>
#include <vector>

#include "common/rwt_ini_file.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"

namespace core {
namespace {

// The names must be spelled exactly as in controlFileOptions(), because loading compares them with
// regard to letter case. The position here also selects the row of kSaveOrder, whose indexes end
// at -1; a new option must be entered in the row of its file or it is never saved.
constexpr const char* kFiles[] = {"BCPREP.CTL", "BCIMPRT.CTL", "BSIMPRT.CTL", "BCPRINT.CTL"};

// The order in which the save writes each file's keys.
constexpr int kSaveOrder[][8] = {
    {0, 11, 12, 17, -1},
    {1, 2, 6, 8, 9, 13, 15, -1},
    {3, 4, 7, 10, 14, 16, -1},
    {5, -1},
};

// Folds only a-z, independent of the locale; bytes outside ASCII must match exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// The views point into text, so the caller must keep it alive and unchanged while using them.
// "a\r\n\r\nb" gives "a", "" and "b"; a line end at the very end adds no empty line.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string controlFilePath(const std::string& dataDir, const char* name) {
  return platform::resolvePath(platform::folderPath(dataDir) + name);
}

}  // namespace

// The index is the identity of an option: kSaveOrder and the callers' arrays rely on it. Moving an
// entry would silently attach flags to other keys.
const std::array<ControlFileOption, kControlFileFlagCount>& controlFileOptions() {
  static const std::array<ControlFileOption, kControlFileFlagCount> options{{
      {"BCPREP.CTL", "PREPARE", "Skip_0001_Service_Line_For_Ansi_Output", false},
      {"BCIMPRT.CTL", "IMPORT", "ExpectAnsiPatientRelationship", false},
      {"BCIMPRT.CTL", "IMPORT", "ExpectEmcAnsiPatientRelationship", false},
      {"BSIMPRT.CTL", "IMPORT", "ExpectAnsiPatientRelationship", false},
      {"BSIMPRT.CTL", "IMPORT", "ExpectEmcAnsiPatientRelationship", false},
      {"BCPRINT.CTL", "PRINT", "Enable_Ansi_Patient_Relationship", true},
      {"BCIMPRT.CTL", "IMPORT", "EnableAnsi837Import", false},
      {"BSIMPRT.CTL", "IMPORT", "EnableAnsi837Import", false},
      {"BCIMPRT.CTL", "IMPORT", "StripIcd9ProcCodesOnAnsiOutpatient", false},
      {"BCIMPRT.CTL", "IMPORT", "RequireExactProviderMatch", false},
      {"BSIMPRT.CTL", "IMPORT", "RequireExactProviderMatch", false},
      {"BCPREP.CTL", "PREPARE", "Report_Present_On_Admission_In_File_Info_Segment_K3", true},
      {"BCPREP.CTL", "PREPARE", "Suppress_Taxonomy_With_Service_Facility", true},
      {"BCIMPRT.CTL", "IMPORT", "ForceUnsupportedAnsiRelationshipCodesToOther", true},
      {"BSIMPRT.CTL", "IMPORT", "ForceUnsupportedAnsiRelationshipCodesToOther", true},
      {"BCIMPRT.CTL", "IMPORT", "ForceUnsupportedReleaseOfInfoCodes", true},
      {"BSIMPRT.CTL", "IMPORT", "ForceUnsupportedReleaseOfInfoCodes", true},
      {"BCPREP.CTL", "PREPARE", "Auto_Generate_Line_Control_Numbers", false},
  }};
  return options;
}

void SetDefaultControlFileFlags(ControlFileFlags& flags) {
  const auto& options = controlFileOptions();
  for (int i = 0; i < kControlFileFlagCount; ++i) flags[i] = options[i].defaultValue;
}

void LoadControlFileFlags(const std::string& dataDir, ControlFileFlags& flags) {
  SetDefaultControlFileFlags(flags);
  const auto& options = controlFileOptions();
  for (const char* file : kFiles) {
    std::string bytes;
    const auto path = controlFilePath(dataDir, file);
    // A file that is missing or cannot be read leaves its options at their defaults, with no
    // report to the caller.
    if (!platform::fileExists(path) || !platform::readWholeFile(path, bytes).ok()) continue;
    const auto lines = splitLines(bytes);
    for (int i = 0; i < kControlFileFlagCount; ++i) {
      if (std::string_view(options[i].file) != file) continue;
      // The first line whose name matches, under whatever section it stands.
      for (const auto line : lines) {
        const auto eq = line.find('=');
        // The name is everything before the first '=', blanks included, so "Key =YES" does not
        // match.
        if (eq == std::string_view::npos || !equalsIgnoreCase(line.substr(0, eq), options[i].key)) continue;
        std::string value(line.substr(eq + 1));
        for (char& c : value) {
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        }
        // Anything but YES switches the option off, even one that is on by default: "Y" and " YES"
        // both give false. Only an empty value keeps the default.
        if (!value.empty()) flags[i] = value == "YES";
        // Later lines with the same key are not looked at, even when the first had an empty value.
        break;
      }
    }
  }
}

bool SaveControlFileFlags(const std::string& dataDir, const ControlFileFlags& flags) {
  const auto& options = controlFileOptions();
  bool ok = true;
  for (std::size_t f = 0; f < std::size(kFiles); ++f) {
    common::TRwtIniFile ini(controlFilePath(dataDir, kFiles[f]));
    for (const int index : kSaveOrder[f]) {
      if (index < 0) break;
      const auto& option = options[index];
      // The write stands before "&& ok" so that it is carried out even after an earlier one
      // failed; the other way round, one failure would skip all the remaining keys.
      ok = ini.WriteString(option.section, option.key, flags[index] ? "YES" : "NO") && ok;
    }
  }
  return ok;
}

}  // namespace core
