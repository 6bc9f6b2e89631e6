// Sign-on of the session user and the session rights.
//
// SignOnUser and ShowSignOnDialog show the sign-on dialog and come with the
// Qt library shell_security; the others are plain logic from
// shell_security_logic (see sign_on_check.h for the checks themselves).
#pragma once

#include <string>

namespace core {
class Core;
}

namespace shell {

// Makes sure somebody is signed on (adminMode: the system administrator,
// with the administrator's password typed at that sign-on); shows the
// sign-on dialog when not. True when signed on as asked.
bool SignOnUser(bool adminMode, const std::string& defaultUserID);

// The modal sign-on dialog: 0 signed on, 1 cancelled.
int ShowSignOnDialog(bool adminMode, const std::string& defaultUserID);

// Every session right off; SessionUserID and SessionUserEmail emptied.
void ClearSignOn();
void ClearSignOn(core::Core& core);

// Every right the site offers on (archiving and online-update rights follow
// their settings).
void GrantAllSessionRights();
void GrantAllSessionRights(core::Core& core);

// Ctrl+Alt+F10: true, and IsSuperUser set for the rest of the run, when the
// typed text matches SuperuserPassword without regard to case. A wrong
// password changes nothing.
bool AuthorizeSuperuser(const std::string& typed);
bool AuthorizeSuperuser(core::Core& core, const std::string& typed);

}  // namespace shell
