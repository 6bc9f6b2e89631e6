#include "platform/fileversion/file_version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

enum class Scan { Found, Malformed, NeedMore };

constexpr std::size_t kMaxDigits = 5;  // 65535
// Longest text after the marker that decides a parse: 4 numbers, 3 dots and
// the byte that must end the fourth number.
constexpr std::size_t kMaxVersionText = 4 * kMaxDigits + 3 + 1;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Parses the four numbers at the start of [p, end). `complete` tells whether
// the bytes end there for good (end of file or of the text).
Scan parseNumbers(const char* p, const char* end, bool complete, FileVersion& out) {
  std::uint16_t parts[4];
  for (int i = 0; i < 4; ++i) {
    std::uint32_t value = 0;
    std::size_t digits = 0;
    while (p != end && isDigit(*p)) {
      if (++digits > kMaxDigits) return Scan::Malformed;
      value = value * 10 + static_cast<std::uint32_t>(*p - '0');
      ++p;
    }
    if (p == end && !complete) return Scan::NeedMore;
    if (digits == 0 || value > 0xFFFF) return Scan::Malformed;
    parts[i] = static_cast<std::uint16_t>(value);
    if (i < 3) {
      if (p == end || *p != '.') return Scan::Malformed;
      ++p;
    }
  }
  if (p != end && (isDigit(*p) || *p == '.')) return Scan::Malformed;
  out = {parts[0], parts[1], parts[2], parts[3]};
  return Scan::Found;
}

// Looks for the first well-formed marker in buffer[from, size). On NeedMore,
// `resume` is where the undecided marker starts.
Scan scanBuffer(const char* buffer, std::size_t size, bool complete, FileVersion& out,
                std::size_t& resume) {
  std::size_t pos = 0;
  while (pos < size) {
    const void* hit = ::memmem(buffer + pos, size - pos, kFileVersionMarker.data(),
                               kFileVersionMarker.size());
    if (hit == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - buffer);
    const Scan scan = parseNumbers(buffer + at + kFileVersionMarker.size(), buffer + size,
                                   complete, out);
    if (scan == Scan::Found) return Scan::Found;
    if (scan == Scan::NeedMore) {
      resume = at;
      return Scan::NeedMore;
    }
    pos = at + 1;
  }
  // Keep a tail that could be the start of a marker cut by the chunk end.
  const std::size_t keep = std::min(size, kFileVersionMarker.size() - 1);
  resume = size - keep;
  return Scan::Malformed;
}

}  // namespace

std::optional<FileVersion> parseVersion(std::string_view text) {
  FileVersion version;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (text.empty() || !isDigit(text.front())) return std::nullopt;
  // parseNumbers accepts a trailing non-number byte; a lone version must not have one.
  if (!isDigit(text.back())) return std::nullopt;
  if (parseNumbers(begin, end, true, version) != Scan::Found) return std::nullopt;
  return version;
}

std::string formatVersion(const FileVersion& v) {
  return std::to_string(v.major) + '.' + std::to_string(v.minor) + '.' + std::to_string(v.release) +
         '.' + std::to_string(v.build);
}

int compareVersions(const FileVersion& a, const FileVersion& b) {
  const auto order = a <=> b;
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::optional<FileVersion> findVersionMarker(std::string_view bytes) {
  FileVersion version;
  std::size_t resume = 0;
  if (scanBuffer(bytes.data(), bytes.size(), true, version, resume) == Scan::Found) return version;
  return std::nullopt;
}

std::optional<FileVersion> readFileVersion(const std::string& path, std::size_t chunkSize) {
  chunkSize = std::max<std::size_t>(chunkSize, 1);
  // The program files read here lie in the shared folders: a link the site
  // made is followed, but only a regular file is read, so a FIFO (or a link
  // to one) never holds the open and /dev/zero is never read without end.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  // What is carried over never exceeds one marker and its version text.
  std::vector<char> buffer(kFileVersionMarker.size() + kMaxVersionText + chunkSize);
  std::size_t have = 0;
  std::optional<FileVersion> result;
  for (;;) {
    ssize_t n;
    do {
      n = ::read(fd, buffer.data() + have, chunkSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0) break;  // unreadable (a folder, an I/O error): no version
    const bool complete = n == 0;
    have += static_cast<std::size_t>(n);

    FileVersion version;
    std::size_t resume = 0;
    if (scanBuffer(buffer.data(), have, complete, version, resume) == Scan::Found) {
      result = version;
      break;
    }
    if (complete) break;
    std::memmove(buffer.data(), buffer.data() + resume, have - resume);
    have -= resume;
  }
  ::close(fd);
  return result;
}

std::optional<FileVersion> programFileVersion() { return readFileVersion("/proc/self/exe"); }

}  // namespace platform
