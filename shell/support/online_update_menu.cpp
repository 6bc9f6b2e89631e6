// Help > Online Software Update with the program's sign-on and access lock
// (kept apart so that users of the other Help functions need no sign-on).
#include "core/access_lock.h"
#include "platform/interaction/interaction.h"
#include "shell/security/sign_on.h"
#include "shell/support/help_and_links.h"

namespace shell {

void OnlineSoftwareUpdate(core::UserAccessControl& access, const std::function<void()>& closeMainWindow) {
  OnlineUpdateServices services;
  services.signOn = [] { return SignOnUser(false, std::string()); };
  services.acquireExclusive = [&access](bool warn) { return access.AcquireExclusiveSystemAccess(warn); };
  services.releaseExclusive = [&access] { access.ReleaseExclusiveSystemAccess(); };
  services.writeIdentification = [] { return WriteAutoUpdateIdentification(); };
  services.account = [] { return ReadUpdateAccount(core::core()); };
  services.start = [](const AutoUpdateLaunch& launch) { return StartAutoUpdate(launch); };
  if (RunOnlineSoftwareUpdate(core::core(), platform::currentInteraction(), services) && closeMainWindow)
    closeMainWindow();
}

void OnlineSoftwareUpdate(const std::function<void()>& closeMainWindow) {
  OnlineSoftwareUpdate(core::userAccess(), closeMainWindow);
}

}  // namespace shell
