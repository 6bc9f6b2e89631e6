#include "shell/security/sign_on_check.h"

#include <exception>
#include <filesystem>

#include "common/legacy_text.h"
#include "common/rwt_ini_file.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "dbaccess/cb_table.h"
#include "shell/security/password_hash.h"
#include "shell/security/sec_table.h"
#include "shell/security/security_rights.h"
#include "shell/security/sign_on.h"

namespace shell {

namespace {

SignOnDecision refuse(const char* message) { return {false, message}; }

void signOnAsAdministrator(core::Core& core, const std::string& password) {
  core.SessionUserID = core.settings.AdministratorUserID;
  core.SessionPassword = password;
  GrantAllSessionRights(core);
  // The built-in default or an older site file may hold it in clear.
  UpgradeCredentialSetting(core, "AdministratorPassword", core.settings.AdministratorPassword, password);
}

bool storedPasswordMatches(const SecRow& row, const std::string& typed) {
  if (IsPasswordHash(row.storedPassword)) return VerifyPasswordHash(row.storedPassword, typed);
  DeriveForNoStoredHash(typed);  // as long as a hash form takes
  if (row.secFlag == "Y") return common::MatchesShiftAndReverseText(row.storedPassword, typed);
  return row.storedPassword == typed;
}

// Replaces an old-form SEC_PASS by its hash form, through a handle of its own
// (the lookup reads only). Failures leave the old form, to be upgraded at a
// later sign-on.
void upgradeStoredPassword(const std::string& dataBaseName, const std::string& userID, const std::string& typed) {
  dbaccess::TCBTable table;
  table.DataBaseName = dataBaseName;
  table.SetFileAlias(kSecTableAlias);
  try {
    table.Open();
    if (SeekSecUser(table, userID) && SecPassHoldsHash(table) && table.RecordLock()) {
      if (!IsPasswordHash(table.FieldAsString("SEC_PASS"))) {
        table.ReplaceString("SEC_PASS", HashPassword(typed));
        table.Flush();
      }
      table.Unlock();
    }
  } catch (const std::exception&) {
  }
  try {
    table.Close();
  } catch (const std::exception&) {
  }
}

}  // namespace

char EffectiveSecurityLevel(const core::Settings& settings) {
  const std::string level = common::Trim(settings.SecurityLevel);
  if (level == "2" || level == "3") return level[0];
  return '1';
}

bool SignOnAsksPassword(const core::Settings& settings, bool adminMode) {
  return adminMode || EffectiveSecurityLevel(settings) != '3';
}

bool AdministratorCredentialsMatch(const core::Settings& settings, std::string_view userID,
                                   std::string_view password) {
  return !settings.AdministratorUserID.empty() && userID == settings.AdministratorUserID &&
         CredentialMatches(settings.AdministratorPassword, password);
}

bool SignOnAlreadySatisfied(const core::Core& core, bool adminMode) {
  if (adminMode) return AdministratorCredentialsMatch(core.settings, core.SessionUserID, core.SessionPassword);
  return !core.SessionUserID.empty();
}

SignOnDecision CheckSignOn(core::Core& core, bool adminMode, const std::string& userID,
                           const std::string& password, const std::string& dataBaseName) {
  if (common::TrimView(userID).empty()) return refuse(kMsgEnterValidUserID);
  const bool administrator = AdministratorCredentialsMatch(core.settings, userID, password);
  if (adminMode) {
    if (!administrator) return refuse(kMsgAdministratorRequired);
    signOnAsAdministrator(core, password);
    return {true, {}};
  }
  if (administrator) {
    signOnAsAdministrator(core, password);
    core.SessionUserEmail.clear();
    return {true, {}};
  }

  const char level = EffectiveSecurityLevel(core.settings);
  const char* const notFound = level == '3' ? kMsgInvalidUserID : kMsgInvalidUserIDOrPassword;
  dbaccess::TCBTable table;
  table.DataBaseName = dataBaseName;
  table.SetFileAlias(kSecTableAlias);
  table.OpenMode = dbaccess::TOpenMode::omReadOnly;
  SignOnDecision decision;
  bool upgrade = false;
  try {
    table.Open();
    if (!SeekSecUser(table, userID)) {
      // An unknown ID takes as long to refuse as a wrong password.
      if (level != '3' && !common::TrimView(password).empty()) DeriveForNoStoredHash(password);
      decision = refuse(notFound);
    } else {
      const SecRow row = ReadSecRow(table);
      if (level == '3') {
        core.SessionUserID = userID;
        core.SessionPassword.clear();
        core.SessionUserEmail = row.email;
        GrantAllSessionRights(core);
        decision = {true, {}};
      } else if (common::TrimView(password).empty() || !storedPasswordMatches(row, password)) {
        // Levels 1 and 2 require a password: a user stored without one (or
        // with a blank old-form one) must not sign on with an empty entry.
        decision = refuse(kMsgInvalidUserIDOrPassword);
      } else {
        core.SessionUserID = userID;
        core.SessionPassword = password;
        core.SessionUserEmail = row.email;
        if (level == '1') {
          core.SessionRights = RightsFromFlags(row.flags0, row.flags1);
        } else {
          GrantAllSessionRights(core);
        }
        upgrade = !IsPasswordHash(row.storedPassword);
        decision = {true, {}};
      }
    }
  } catch (const std::exception&) {
    decision = refuse(notFound);
  }
  try {
    table.Close();
  } catch (const std::exception&) {
  }
  if (upgrade) upgradeStoredPassword(dataBaseName, userID, password);
  return decision;
}

bool UpgradeCredentialSetting(core::Core& core, std::string_view key, std::string& setting, std::string_view plain) {
  if (IsPasswordHash(setting)) return true;
  const std::string path = core.siteWritePath();
  // A missing server copy must not be created with this key alone: the next
  // refresh would copy it over the workstation's settings.
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
  try {
    const std::string hash = HashPassword(plain);
    common::TRwtIniFile ini(path);
    if (!ini.WriteString("General", key, hash)) return false;
    setting = hash;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace shell
