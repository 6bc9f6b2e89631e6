#include "roster/entry/roster_edit_mark.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/paths/paths.h"

namespace rosterbilling {

namespace {

void syncFolder(const std::string& path) {
  const int dir = ::open(platform::folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

std::string RosterEditMarkPath(long number) {
  return core::core().folders.DataDir + "BSRSTEDT." + std::to_string(number);
}

bool BeginRosterEdit(long number) {
  const std::string path = RosterEditMarkPath(number);
  if (!core::recordsets::FileStepAllowed()) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0660);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  syncFolder(path);
  return synced;
}

void EndRosterEdit(long number) {
  const std::string path = RosterEditMarkPath(number);
  if (!core::recordsets::FileStepAllowed()) return;
  if (::unlink(path.c_str()) == 0) syncFolder(path);
}

bool RosterEditInterrupted(long number) { return platform::fileExists(RosterEditMarkPath(number)); }

}  // namespace rosterbilling
