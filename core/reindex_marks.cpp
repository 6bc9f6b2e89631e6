#include "core/reindex_marks.h"

#include "common/rwt_ini_file.h"
#include "core/settings_catalogue.h"
#include "platform/usersettings/user_settings.h"

namespace core {

bool ReadForceReindexOnError(const Core& core) {
  const std::string path = core.siteReadPath();
  if (path.empty()) return false;
  const auto& row = settingRow("ForceReindexOnError", SettingStore::Site);
  return common::TRwtIniFile(path).ReadBool(row.section, row.key, false);
}

// The option stops new marks only. A mark set while it was on is still read
// at the next start (the start-up reads it whatever the option), so the
// clear after the reindex it asked for must go through: skipped, the mark
// would bring a reindex at every start from then on.
bool WriteForceReindexOnError(Core& core, bool value) {
  if (value && !core.settings.EnableForcedReindexOnError) return true;
  const std::string path = core.siteWritePath();
  if (path.empty()) return false;
  const auto& row = settingRow("ForceReindexOnError", SettingStore::Site);
  common::TRwtIniFile ini(path);
  if (!value && !ini.ReadBool(row.section, row.key, false)) return true;  // nothing to clear
  return ini.WriteBool(row.section, row.key, value);
}

bool ReadProgramAbendFlag(Core& core) {
  auto& store = core.userStore();
  const auto& row = settingRow("ProgramAbendOnPreviousExecution", SettingStore::User);
  const auto text = store.readValue(row.section, row.key);
  if (!text) return false;
  return common::TryStrToInt(*text).value_or(0) != 0;
}

// As for the reindex mark: a normal end clears a mark whatever the option.
bool WriteProgramAbendFlag(Core& core, bool value) {
  if (value && !core.settings.EnableForcedReindexOnProgramAbend) return true;
  const auto& row = settingRow("ProgramAbendOnPreviousExecution", SettingStore::User);
  auto& store = core.userStore();
  if (!value && !store.valueExists(row.section, row.key)) return true;
  return store.writeBool(row.section, row.key, value).ok();
}

}  // namespace core
