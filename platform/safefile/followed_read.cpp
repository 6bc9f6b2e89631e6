#include "platform/safefile/followed_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

ReadResult ReadRegularFileFollowingLinks(const std::string& path, std::size_t maxBytes) {
  ReadResult result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    result.status = error == ENOENT || error == ENOTDIR ? ReadStatus::missing : ReadStatus::unreadable;
    if (result.status != ReadStatus::missing) result.reason = "Cannot read \"" + path + "\": " + std::strerror(error) + ".";
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.status = ReadStatus::notRegular;
    result.reason = "Cannot read \"" + path + "\": it is not a file.";
    return result;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    result.status = ReadStatus::tooLarge;
    result.reason = "Cannot read \"" + path + "\": it is too large.";
    return result;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto bytes = ReadOpenFile(fd, maxBytes);
  ::close(fd);
  if (!bytes) {
    result.status = ReadStatus::tooLarge;
    result.reason = "Cannot read \"" + path + "\": it could not be read whole.";
    return result;
  }
  result.status = ReadStatus::ok;
  result.bytes = std::move(*bytes);
  return result;
}

}  // namespace platform
