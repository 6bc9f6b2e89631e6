/*
 * Runs a check without root's rights by forking, switching user and carrying the verdict back as
 * an exit code.
 */
#include "platform/testing/unprivileged.h"

#include <sys/wait.h>
#include <unistd.h>

namespace platform::testing {

bool runUnprivileged(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The group changes first, since after setuid the process may not change it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform::testing
