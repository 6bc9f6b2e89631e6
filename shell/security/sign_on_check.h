// The checks of the sign-on dialog's OK, in their order, as plain logic: the
// dialog calls CheckSignOn and shows the refusal it returns.
#pragma once

#include <string>
#include <string_view>

namespace core {
class Core;
struct Settings;
}

namespace shell {

inline constexpr const char* kMsgEnterValidUserID = "You must enter a valid User ID.";
inline constexpr const char* kMsgAdministratorRequired =
    "Please enter the System Administrator User ID and password for this operation.";
inline constexpr const char* kMsgInvalidUserID = "This specified User ID is invalid.";
inline constexpr const char* kMsgInvalidUserIDOrPassword = "This specified User ID and/or password is invalid.";

// The database the sign-on dialog's SEC table belongs to.
inline constexpr const char* kSignOnDataBaseName = "cdbOrb";

// The site's security level: '1', '2' or '3'; any other setting counts as
// '1' (full checking), the safe reading of a damaged value.
char EffectiveSecurityLevel(const core::Settings& settings);

// The password label and box are shown unless the level is '3' outside
// administrator mode.
bool SignOnAsksPassword(const core::Settings& settings, bool adminMode);

// SignOnUser's test before any dialog: in administrator mode the current
// sign-on was made with the administrator's credentials; else anybody is
// signed on.
bool SignOnAlreadySatisfied(const core::Core& core, bool adminMode);

bool AdministratorCredentialsMatch(const core::Settings& settings, std::string_view userID,
                                   std::string_view password);

struct SignOnDecision {
  bool signedOn = false;
  std::string message;  // the warning of a refusal
};

// Runs the checks on the typed ID and password. On success fills the session
// of core (ID, password, e-mail, rights) and brings an old-form stored
// password (or a plain administrator password) to the hash form. A refusal
// changes nothing. A missing, damaged or unreadable SEC row counts as an
// invalid user ID. Where a password is asked, an empty one is refused
// whatever the user's row holds.
SignOnDecision CheckSignOn(core::Core& core, bool adminMode, const std::string& userID,
                           const std::string& password, const std::string& dataBaseName = kSignOnDataBaseName);

// Writes the hash form of `plain` over a credential setting of the site file
// (server copy, section General) and into core's settings, unless the setting
// already holds the hash form. False when the site file could not be written.
bool UpgradeCredentialSetting(core::Core& core, std::string_view key, std::string& setting, std::string_view plain);

}  // namespace shell
