// Another workstation for the access-lock tests: a separate process with
// its own access-lock state, driven line by line over its standard input.
//   access_lock_peer SERVER_DIR [bypass] [exclusive-session]
// Commands: register, unregister, exclusive, release-exclusive, acquire N,
// release N, delete, slot. Each answers one line with an integer.
#include <iostream>
#include <sstream>
#include <string>

#include "core/access_lock.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  core::Core c;
  c.folders.ServerDir = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "bypass") c.settings.BypassUserMonitoring = true;
    if (option == "exclusive-session") c.modes.ExclusiveSession = true;
  }
  core::UserAccessControl access(c);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    int n = 0;
    words >> command >> n;
    int result = 0;
    if (command == "register") {
      result = access.RegisterUserSession() ? access.UserSlot() : access.UserSlot() - 1000;
    } else if (command == "unregister") {
      access.UnregisterUserSession();
    } else if (command == "exclusive") {
      result = access.AcquireExclusiveSystemAccess(false);
    } else if (command == "release-exclusive") {
      access.ReleaseExclusiveSystemAccess();
    } else if (command == "acquire") {
      result = access.AcquireOperationLock(static_cast<core::AccessLockType>(n), false);
    } else if (command == "release") {
      access.ReleaseOperationLock(static_cast<core::AccessLockType>(n));
    } else if (command == "delete") {
      result = access.DeleteUserControlFile() ? 1 : 0;
    } else if (command == "slot") {
      result = access.UserSlot();
    } else if (command == "quit") {
      return 0;
    } else {
      result = -1000;
    }
    std::cout << result << std::endl;
  }
  return 0;
}
