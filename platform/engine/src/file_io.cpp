/*
 * Moves whole buffers between memory and a file at given offsets, and opens a table's existing
 * files. The offset goes with each pread or pwrite, so the descriptor's own position is neither
 * used nor moved.
 */
#include "platform/engine/src/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/safefile/followed_read.h"

namespace platform::engine {

long long readSome(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < size) {
    const ssize_t n = ::pread(fd, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // End of file is no error here: the shorter count is returned, and readAll turns it into
    // false.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

bool readAll(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  return readSome(fd, buffer, size, offset) == static_cast<long long>(size);
}

bool writeAll(int fd, const void* buffer, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (done < size) {
    const ssize_t n = ::pwrite(fd, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int openTableOwnFile(const std::string& path, bool writable, bool fallBack, bool* readOnly) {
  if (readOnly) *readOnly = !writable;
  ReadResult refused;
  struct stat st {};
  int fd = OpenRegularFollowingLinks(path, refused, st, writable ? O_RDWR : O_RDONLY);
  // Only a refusal marked unreadable is worth a second try without write access; other refusals,
  // such as notRegular, stand.
  if (fd < 0 && writable && fallBack && refused.status == ReadStatus::unreadable) {
    fd = OpenRegularFollowingLinks(path, refused, st, O_RDONLY);
    // Set only once the second open has worked.
    if (fd >= 0 && readOnly) *readOnly = true;
  }
  if (fd < 0 && refused.status == ReadStatus::notRegular) errno = EINVAL;
  return fd;
}

}  // namespace platform::engine
