/*
 * Opens, reads and copies regular files whose path may lead through symbolic links, and reports
 * failures as a status or a reason text. The functions that take a path share one opener, which
 * checks the type on the descriptor itself, so the file checked is the file read. The descriptor
 * it returns is the caller's to close on every way out. A copy goes into a SafeTemporary and is
 * committed only after the source has been read to its end.
 */
#include "platform/safefile/followed_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

// Returns a blocking descriptor and fills st, leaving result untouched; on failure it returns -1
// with the status set. A missing file gets no reason text, so a caller that needs one supplies its
// own.
int OpenRegularFollowingLinks(const std::string& path, ReadResult& result, struct stat& st, int access) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the type check could
  // refuse it.
  const int fd = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    result.status = error == ENOENT || error == ENOTDIR ? ReadStatus::missing : ReadStatus::unreadable;
    if (result.status != ReadStatus::missing) result.reason = "Cannot read \"" + path + "\": " + std::strerror(error) + ".";
    errno = error;  // the caller may tell a missing file from a refused one
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.status = ReadStatus::notRegular;
    result.reason = "Cannot read \"" + path + "\": it is not a file.";
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

ReadResult ReadRegularFileFollowingLinks(const std::string& path, std::size_t maxBytes) {
  ReadResult result;
  struct stat st {};
  const int fd = OpenRegularFollowingLinks(path, result, st);
  if (fd < 0) return result;
  // A file of exactly maxBytes passes. The limit goes to ReadOpenFile as well, since the file may
  // grow after fstat.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    result.status = ReadStatus::tooLarge;
    result.reason = "Cannot read \"" + path + "\": it is too large.";
    return result;
  }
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

namespace platform {

// Reads at most count bytes from the start; a larger file is not refused, and a shorter one gives
// what it has.
ReadResult ReadHeadFollowingLinks(const std::string& path, std::size_t count) {
  ReadResult result;
  struct stat st {};
  const int fd = OpenRegularFollowingLinks(path, result, st);
  if (fd < 0) return result;
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    // got is both the place in the buffer and the offset in the file, so a short read carries on
    // where it stopped.
    const ssize_t n = ::pread(fd, bytes.data() + got, count - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      result.status = ReadStatus::unreadable;
      result.reason = "Cannot read \"" + path + "\": " + std::strerror(error) + ".";
      return result;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // Cuts off the zero bytes left over when the file ended early.
  bytes.resize(got);
  result.status = ReadStatus::ok;
  result.bytes = std::move(bytes);
  return result;
}

}  // namespace platform

namespace platform {

bool CopyRegularFile(const std::string& from, const std::string& to, std::string* reason) {
  const auto fail = [&](std::string text) {
    if (reason) *reason = std::move(text);
    return false;
  };
  ReadResult refused;
  struct stat st {};
  const int in = OpenRegularFollowingLinks(from, refused, st);
  if (in < 0) return fail(refused.reason.empty() ? "Cannot read \"" + from + "\": it is missing." : refused.reason);
  SafeTemporary copy;
  // The copy takes over the permission bits; the mask drops set-user-ID, set-group-ID and sticky.
  if (!copy.Create(to, st.st_mode & 0777)) {
    ::close(in);
    return fail(copy.reason());
  }
  std::string why;
  const bool ok = CopyOpenFileInto(in, copy, &why);
  ::close(in);
  if (!ok) return fail("Cannot copy \"" + from + "\" to \"" + to + "\": " + why);  // the temporary goes with `copy`
  if (!copy.Commit()) return fail(copy.reason());
  return true;
}

// Copies from the current position of in to its end, in chunks of 64 KiB. Closing in and
// committing out stay with the caller; after a failure out may hold part of the data.
bool CopyOpenFileInto(int in, SafeTemporary& out, std::string* reason) {
  std::vector<char> chunk(std::size_t{1} << 16);
  for (;;) {
    const ssize_t n = ::read(in, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (reason) *reason = std::string("Cannot read the file copied: ") + std::strerror(errno) + ".";
      return false;
    }
    if (n == 0) return true;
    if (!out.Write(std::string_view(chunk.data(), static_cast<std::size_t>(n)))) {
      if (reason) *reason = out.reason().empty() ? "Cannot write the copy." : out.reason();
      return false;
    }
  }
}

}  // namespace platform
