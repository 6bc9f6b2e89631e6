// The NPI rule update file: sections Replace, Merge and Delete, each with
// the institutional and professional NPI rule keys, applied to [Claim] of
// the server's KESTR32.INI only when the whole file is valid.
#include <array>
#include <exception>

#include "common/dated_rules.h"
#include "common/rwt_ini_file.h"
#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "edits/edit_engine_services.h"
#include "platform/paths/paths.h"

namespace edits {
namespace {

// The position in this array is the kind index used throughout: 0 for the first key, 1 for the
// second. values, lists, current and rules all follow it.
constexpr std::array<const char*, 2> kKeys = {"MasterUB92MandateNPIControlSettings",
                                              "Master1500MandateNPIControlSettings"};
// The values index kSections and the first dimension of values and lists, so both orders have to
// stay the same.
enum Section { kReplace, kMerge, kDelete };
constexpr std::array<const char*, 3> kSections = {"Replace", "Merge", "Delete"};

void Log(std::string_view line) { core::WriteClaimActivityLog(line); }

// values[section][kind] non-empty somewhere in Merge or Delete.
template <class T, class Empty>
bool ReplaceExcludesOthers(const T& values, Empty empty) {
  // The kinds are taken together: a Replace for one kind with a Merge for the other is refused
  // too. A file with only Merge and Delete passes.
  bool replace = false, others = false;
  for (std::size_t kind = 0; kind < 2; ++kind) {
    replace = replace || !empty(values[kReplace][kind]);
    others = others || !empty(values[kMerge][kind]) || !empty(values[kDelete][kind]);
  }
  return !(replace && others);
}

template <class T, class Empty>
bool AnyNotEmpty(const T& values, Empty empty) {
  for (const auto& section : values)
    for (const auto& value : section)
      if (!empty(value)) return true;
  return false;
}

}  // namespace

// Reads the current rules and the update file, parses both, checks the update as a whole, changes
// the lists in memory and writes both keys back. A missing update file counts as success, but a
// missing settings file is an error.
bool ImportNpiRuleUpdateFile(const std::string& fileName) {
  if (!platform::fileExists(fileName)) return true;
  Log("");
  Log("Initiating distribution NPI rule auto-import operation");
  Log("  File: " + common::UpperCase(fileName));
  const std::string settingsFile = core::core().folders.ServerDir + core::kSiteSettingsFileName;
  bool ok = false;
  if (!platform::fileExists(settingsFile)) {
    Log("ERROR: Unable to locate the main KESTRA configuration file (KESTR32.INI).");
  } else {
    try {
      common::TRwtIniFile site(settingsFile);
      std::array<std::string, 2> current;
      for (std::size_t kind = 0; kind < 2; ++kind) current[kind] = site.ReadLongString("Claim", kKeys[kind], "");
      std::array<std::array<std::string, 2>, 3> values;
      bool readable = true;
      {
        common::TRwtIniFile update(fileName);
        for (std::size_t section = 0; section < 3; ++section)
          for (std::size_t kind = 0; kind < 2; ++kind)
            values[section][kind] = common::Trim(update.ReadLongString(kSections[section], kKeys[kind], ""));
        // Asked after the reads, because a failed read would otherwise look like keys that are
        // simply empty.
        if (update.Unreadable()) {
          Log("ERROR: Error reading the NPI rule update file.");
          readable = false;
        }
      }
      auto emptyText = [](const std::string& v) { return v.empty(); };
      std::array<std::array<common::TMandatedNPIControlList, 2>, 3> lists;
      std::array<common::TMandatedNPIControlList, 2> rules;
      for (std::size_t kind = 0; kind < 2; ++kind) {
        common::ParseMandatedNPIControlSettings(current[kind], rules[kind]);
        for (std::size_t section = 0; section < 3; ++section)
          common::ParseMandatedNPIControlSettings(values[section][kind], lists[section][kind]);
      }
      auto emptyList = [](const common::TMandatedNPIControlList& l) { return l.empty(); };
      // The rules are tested on the raw texts and again on the parsed lists. A file whose texts
      // are present but yield no entries passes the first test and fails at AnyNotEmpty(lists), so
      // it cannot reach the writing step.
      const bool valid = readable && AnyNotEmpty(values, emptyText) && ReplaceExcludesOthers(values, emptyText) &&
                         AnyNotEmpty(lists, emptyList) && ReplaceExcludesOthers(lists, emptyList);
      if (!valid) {
        Log("ERROR: Invalid NPI rule update file.");
      } else {
        const bool replacing = !lists[kReplace][0].empty() || !lists[kReplace][1].empty();
        for (std::size_t kind = 0; kind < 2; ++kind) {
          if (replacing) {
            // A kind without a Replace list keeps its current rules, so a file that replaces only
            // one kind does not empty the other.
            if (!lists[kReplace][kind].empty()) rules[kind] = lists[kReplace][kind];
          } else {
            // Deletes come before merges, so an entry named in both sections is present at the
            // end.
            common::RemoveMandatedNPIControlEntries(rules[kind], lists[kDelete][kind]);
            common::MergeMandatedNPIControlEntries(rules[kind], lists[kMerge][kind]);
          }
        }
        ok = true;
        // Both keys are written, even for a kind the file did not mention; that one is rebuilt
        // from its parsed current rules. The loop stops at the first write that fails.
        for (std::size_t kind = 0; kind < 2 && ok; ++kind)
          ok = site.WriteString("Claim", kKeys[kind], common::BuildMandatedNPIControlSettings(rules[kind]));
        if (!ok) Log("ERROR: Unexpected exception processing the NPI rule update file.");
      }
    } catch (const std::exception&) {
      Log("ERROR: Unexpected exception processing the NPI rule update file.");
      ok = false;
    }
  }
  Log(ok ? "Distribution NPI rule auto-import operation successful."
         : "Distribution NPI rule auto-import operation NOT successful.");
  return ok;
}

}  // namespace edits
