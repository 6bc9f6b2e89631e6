/*
 * Clears or grants the session's rights and unlocks superuser mode from a typed password. The
 * overloads without a core argument pass the global core to the ones that do the work.
 */
#include <cctype>

#include "common/text_util.h"
#include "core/core_state.h"
#include "shell/security/password_hash.h"
#include "shell/security/security_rights.h"
#include "shell/security/sign_on.h"
#include "shell/security/sign_on_check.h"

namespace shell {

void ClearSignOn(core::Core& core) {
  core.SessionRights.fill(false);
  core.SessionUserID.clear();
  core.SessionUserEmail.clear();
}

void ClearSignOn() { ClearSignOn(core::core()); }

void GrantAllSessionRights(core::Core& core) { core.SessionRights = OfferedRights(core.settings); }

void GrantAllSessionRights() { GrantAllSessionRights(core::core()); }

bool AuthorizeSuperuser(core::Core& core, const std::string& typed) {
  if (core.IsSuperUser || core.settings.IsSuperUser) return true;
  const std::string upper = common::UpperCase(typed);
  // Refused before the comparison, so an empty stored setting cannot match an empty entry.
  if (upper.empty()) return false;
  const std::string& stored = core.settings.SuperuserPassword;
  // A hash is checked against the upper-cased entry, so it must have been made from upper-case
  // text, as the upgrade below does.
  const bool match = IsPasswordHash(stored) ? VerifyPasswordHash(stored, upper) : common::UpperCase(stored) == upper;
  if (!match) return false;
  // The user setting is the mark the Preferences read (never saved).
  core.IsSuperUser = core.settings.IsSuperUser = true;
  // The result is ignored: if the file cannot be written, the old form stays and the authorization
  // still holds.
  UpgradeCredentialSetting(core, "SuperuserPassword", core.settings.SuperuserPassword, upper);
  return true;
}

bool AuthorizeSuperuser(const std::string& typed) { return AuthorizeSuperuser(core::core(), typed); }

}  // namespace shell
