#include "platform/engine/src/file_io.h"

#include <unistd.h>

#include <cerrno>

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

}  // namespace platform::engine
