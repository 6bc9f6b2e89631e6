#include "outside/x12responses/control_counter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/safefile/safe_file.h"

namespace outside::x12 {
namespace {

constexpr long kLastNumber = 999'999'999;
constexpr int kWidth = 9;

}  // namespace

long NextControlNumber(const std::string& counterFile) {
  // The counter lies in the shared program folder: only a regular file of
  // its own is rewritten, never a link, a FIFO or a hard link to a file
  // elsewhere.
  const int fd = platform::OpenRegularForWrite(counterFile, platform::OpenForWrite::rewrite, 0660);
  if (fd < 0) return 0;
  struct flock lock{};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  long next = 0;
  if (::fcntl(fd, F_OFD_SETLKW, &lock) == 0) {
    char text[kWidth + 1] = {};
    const ssize_t n = ::pread(fd, text, kWidth, 0);
    const long last = n > 0 ? std::strtol(text, nullptr, 10) : 0;
    next = last >= 1 && last < kLastNumber ? last + 1 : 1;
    // Fixed width in one write: a run killed here leaves the old number or the new.
    char out[kWidth + 2];
    std::snprintf(out, sizeof out, "%0*ld", kWidth, next);
    if (::pwrite(fd, out, kWidth, 0) != kWidth || ::fsync(fd) != 0) next = 0;
  }
  ::close(fd);
  return next;
}

std::string FileBesideProgram(const char* argv0, const std::string& name) {
  std::filesystem::path program = argv0 != nullptr ? argv0 : "";
  if (!program.has_parent_path()) {
    std::error_code ec;
    program = std::filesystem::read_symlink("/proc/self/exe", ec);
  }
  return (program.parent_path() / name).string();
}

}  // namespace outside::x12
