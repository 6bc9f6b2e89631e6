// Test support: permission checks do not bind root, so a test that must see a
// refusal runs its check in a forked child that has become an ordinary user.
#pragma once

#include <functional>

namespace platform::testing {

// Runs `check` as the current user, or, when running as root, in a child
// process switched to the unprivileged user "nobody" (uid/gid 65534). True when
// the check returned true. The child sees the parent's memory as it was at the
// fork; files it needs must be reachable by "nobody" (mode o+x on folders).
bool runUnprivileged(const std::function<bool()>& check);

}  // namespace platform::testing
