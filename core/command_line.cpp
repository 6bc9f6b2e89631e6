/*
 * Turns the start arguments into mode flags on the Core; some switches instead act at once,
 * clearing stored settings or files while parsing goes on. Arguments are taken in order, and an
 * unknown one ends the parse with false, leaving in place what earlier ones did. /FORCECRITICAL
 * and /SETMISMATCH read the arguments after them as values, so nothing behind them is taken as a
 * switch. Conflicting modes are settled only when the parse succeeds.
 */
#include "core/command_line.h"

#include <unistd.h>

#include <array>
#include <optional>

#include "common/rwt_ini_file.h"
#include "core/folders.h"
#include "core/settings_catalogue.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/usersettings/user_settings.h"

namespace core {
namespace {

enum class Switch {
  Backup, BackupQuiet, BackupLiteQuiet, Restore, Exclusive, Maintain, ForceCritical, ClearLocks,
  Reindex, ReindexQuiet, Pack, PackQuiet, PackAll, PackAllQuiet, TechReport, TechReportQuiet,
  ClearDataComm, ClearClaimList, ClearHetsVpn, ClearMismatch, SetMismatch,
};

struct SwitchName {
  const char* text;
  Switch id;
};

// The texts must be upper case, because findSwitch converts only the argument. The size has to
// match the entries: a spare element would have a null text, which the comparison cannot take.
constexpr std::array<SwitchName, 21> kSwitches{{
    {"/BACKUP", Switch::Backup},
    {"/BACKUPQUIET", Switch::BackupQuiet},
    {"/BACKUPLITEQUIET", Switch::BackupLiteQuiet},
    {"/RESTORE", Switch::Restore},
    {"/EXCLUSIVE", Switch::Exclusive},
    {"/MAINTAIN", Switch::Maintain},
    {"/FORCECRITICAL", Switch::ForceCritical},
    {"/CLEARLOCKS", Switch::ClearLocks},
    {"/REINDEX", Switch::Reindex},
    {"/REINDEXQUIET", Switch::ReindexQuiet},
    {"/PACK", Switch::Pack},
    {"/PACKQUIET", Switch::PackQuiet},
    {"/PACKALL", Switch::PackAll},
    {"/PACKALLQUIET", Switch::PackAllQuiet},
    {"/TECHZN32", Switch::TechReport},
    {"/TECHZN32QUIET", Switch::TechReportQuiet},
    {"/CLEARDATACOMM", Switch::ClearDataComm},
    {"/CLEARCLAIMLIST", Switch::ClearClaimList},
    {"/CLEARHETSVPN", Switch::ClearHetsVpn},
    {"/CLEARMISMATCH", Switch::ClearMismatch},
    {"/SETMISMATCH", Switch::SetMismatch},
}};

// Changes a to z only, independent of the locale; other bytes stay as they are.
std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

std::string trimmed(std::string_view text) {
  // Control characters count as blanks too. The casts to unsigned keep bytes above 127 from
  // looking negative and being trimmed.
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

std::optional<Switch> findSwitch(std::string_view argument) {
  // The whole argument has to match, without trimming: "/pack" is found, "/PACK " with a blank is
  // not.
  const std::string upper = upperAscii(argument);
  for (const auto& s : kSwitches) {
    if (upper == s.text) return s.id;
  }
  return std::nullopt;
}

// The server copy of the site file, when the folders are known and it exists.
std::optional<std::string> serverSiteFile(Core& core) {
  // ServerDir is filled from the directory settings, so they are loaded before it is tested.
  LoadDirectorySettings(core);
  if (core.folders.ServerDir.empty()) return std::nullopt;
  return platform::resolveCaseInsensitive(core.folders.ServerDir, kSiteSettingsFileName);
}

void clearHetsVpn(Core& core) {
  static constexpr const char* kMembers[] = {
      "MaxWaitCountMedicareHETSCiscoVPN", "MedicareHETSUseCiscoVPNLaunchProgram", "MedicareHETSCiscoVPNHost",
      "MedicareHETSCiscoVPNUsername", "MedicareHETSCiscoVPNPassword"};
  auto& store = core.userStore();
  store.beginUpdate();
  for (const char* member : kMembers) {
    const auto& row = settingRow(member, SettingStore::User);
    store.deleteValue(row.section, row.key);
  }
  store.endUpdate();
  // The password may be in the protected store as well, under the same section and key, so it is
  // deleted there separately.
  const auto& secret = settingRow("MedicareHETSCiscoVPNPassword", SettingStore::User);
  core.protectedStore().deleteValue(secret.section, secret.key);
}

// Backup wins over restore, and restore over maintain, whatever their order on the line: /MAINTAIN
// /RESTORE leaves only RestoreMode of the two.
void makeModesConsistent(CommandLineModes& m) {
  if (m.BackupMode) {
    m.RestoreMode = false;
    m.MaintainMode = false;
  } else if (m.RestoreMode) {
    m.MaintainMode = false;
  }
}

// "/FORCECRITICAL" with up to two drive arguments. False for a bad drive.
bool forceCritical(Core& core, const std::vector<std::string>& args, std::size_t next) {
  // A blank stands for a drive that was not given.
  char installDrive = ' ', serverDrive = ' ';
  if (next < args.size()) {
    const std::string first = trimmed(upperAscii(args[next]));
    // The first drive, when present, may not be empty, while an empty second one is skipped. Both
    // are checked before any directory is changed.
    if (!IsValidDriveArgument(first)) return false;
    installDrive = first[0];
    if (next + 1 < args.size()) {
      const std::string second = trimmed(upperAscii(args[next + 1]));
      if (!second.empty()) {
        if (!IsValidDriveArgument(second)) return false;
        serverDrive = second[0];
      }
    }
  }
  ForceCriticalDirectories(core, installDrive, serverDrive);
  return true;
}

}  // namespace

// Takes "D", "D:" and "D:\". Lower case is refused, so callers convert the text first.
bool IsValidDriveArgument(std::string_view text) {
  if (text.empty() || text[0] < 'A' || text[0] > 'Z') return false;
  return text.size() == 1 || text.substr(1) == ":" || text.substr(1) == ":\\";
}

bool ParseCommandLine(Core& core, const std::vector<std::string>& args) {
  auto& m = core.modes;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto id = findSwitch(args[i]);
    if (!id) return false;
    switch (*id) {
      case Switch::Backup: m.BackupMode = true; break;
      case Switch::BackupQuiet: m.BackupMode = m.UnattendedFullBackup = true; break;
      case Switch::BackupLiteQuiet: m.BackupMode = m.UnattendedLiteBackup = true; break;
      case Switch::Restore: m.RestoreMode = true; break;
      case Switch::Exclusive: m.ExclusiveSession = true; break;
      case Switch::Maintain: m.MaintainMode = true; break;
      case Switch::ForceCritical:
        if (!forceCritical(core, args, i + 1)) return false;
        makeModesConsistent(m);
        // Ends the parse, since the loop would otherwise meet the drive arguments and refuse them
        // as unknown switches.
        return true;
      case Switch::ClearLocks:
        LoadDirectorySettings(core);
        if (!core.folders.ServerDir.empty()) {
          // The name is matched without regard to case. With no server folder or no such file, the
          // switch is accepted and does nothing.
          if (auto file = platform::resolveCaseInsensitive(core.folders.ServerDir, "KSUSER.CTL")) {
            ::unlink(file->c_str());
          }
        }
        break;
      case Switch::Reindex: m.ReindexRequested = true; break;
      case Switch::ReindexQuiet: m.ReindexRequested = m.ReindexQuiet = true; break;
      case Switch::Pack: m.PackRequested = true; break;
      case Switch::PackQuiet: m.PackRequested = m.PackQuiet = true; break;
      case Switch::PackAll: m.PackAllRequested = true; break;
      // Shares PackQuiet with /PACKQUIET; there is no separate quiet flag for packing all.
      case Switch::PackAllQuiet: m.PackAllRequested = m.PackQuiet = true; break;
      case Switch::TechReport: m.TechReportRequested = true; break;
      case Switch::TechReportQuiet: m.TechReportRequested = m.TechReportQuiet = true; break;
      case Switch::ClearDataComm: core.userStore().eraseKey("Data Comm"); break;
      case Switch::ClearClaimList: {
        auto& store = core.userStore();
        store.eraseKey("Claim\\Field List UB92");
        store.eraseKey("Claim\\Field List 1500");
        break;
      }
      case Switch::ClearHetsVpn: clearHetsVpn(core); break;
      case Switch::ClearMismatch:
        // Without a site file on the server there is nothing to clear, and the switch still counts
        // as valid.
        if (auto file = serverSiteFile(core)) {
          const auto& row = settingRow("MismatchedRestoreVersion", SettingStore::Site);
          common::TRwtIniFile(*file).DeleteKey(row.section, row.key);
        }
        break;
      case Switch::SetMismatch: {
        const auto file = serverSiteFile(core);
        // A missing file or version writes nothing but is not an error. The version is stored
        // trimmed and in upper case.
        if (file && i + 1 < args.size()) {
          const std::string version = trimmed(upperAscii(args[i + 1]));
          if (!version.empty()) {
            const auto& row = settingRow("MismatchedRestoreVersion", SettingStore::Site);
            common::TRwtIniFile(*file).WriteString(row.section, row.key, version);
          }
        }
        // This return skips the call after the loop, so the modes are settled here.
        makeModesConsistent(m);
        return true;
      }
    }
  }
  makeModesConsistent(m);
  return true;
}

bool ParseCommandLineOrRefuse(Core& core, const std::vector<std::string>& arguments,
                              platform::UserInteraction& interaction) {
  // The message appears only for a refused line; the caller learns of the refusal from the false
  // result.
  if (ParseCommandLine(core, arguments)) return true;
  interaction.message(kInvalidCommandLineMessage, platform::MessageKind::error);
  return false;
}

}  // namespace core
