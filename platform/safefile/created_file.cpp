#include "platform/safefile/created_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

int OpenCreatedFile(const std::string& path, bool truncate, unsigned mode, std::string* reason) {
  // A few rounds: another user may plant again between the removal and the
  // open; O_NOFOLLOW and the check after the open keep each round safe.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
      const int error = errno;
      struct stat st {};
      // A link (ELOOP), or what cannot be opened so (ENXIO, a socket): its
      // name goes, never what it leads to.
      if ((error == ELOOP || error == ENXIO || error == EOPNOTSUPP) && ::lstat(path.c_str(), &st) == 0 &&
          !S_ISDIR(st.st_mode) && ::unlink(path.c_str()) == 0)
        continue;
      if (reason != nullptr) *reason = "Cannot create " + path + ": " + std::strerror(error) + ".";
      errno = error;
      return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      if (truncate && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        if (reason != nullptr) *reason = "Cannot create " + path + ": " + std::strerror(error) + ".";
        errno = error;
        return -1;
      }
      return fd;
    }
    // A FIFO, a device, or a file with another name elsewhere: this name
    // goes, and the next round makes the program's own file.
    ::close(fd);
    if (::unlink(path.c_str()) != 0) break;
  }
  if (reason != nullptr) *reason = "Cannot create " + path + ": something else stands at its name.";
  errno = EEXIST;
  return -1;
}

}  // namespace platform
