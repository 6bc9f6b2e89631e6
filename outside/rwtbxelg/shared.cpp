/*
 * Holds the helpers that the request writers share: folder paths, interchange control numbers, X12
 * dates and times, and staged output files. The control number lives in a counter file in the
 * server folder, and an exclusive lock covers its reading, raising and writing.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "outside/rwtbxelg/eligibility_library.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/locks/byte_range_lock.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"

namespace rwtbxelg {

std::string HeadFolder(const common::ShortString<255>& text) {
  return platform::folderPath(platform::toSlashes(text.Get()));
}

std::int32_t NextInterchangeControlNumber(const std::string& serverDir) {
  constexpr long kLimit = 999999999;
  const std::string path = platform::resolvePath(serverDir + "RWTBXELG.ICN");
  // Only the counter's own file: never through a link planted at its name.
  const int fd = platform::OpenRegularForWrite(path, platform::OpenForWrite::rewrite, 0666);
  if (fd < 0) return 0;
  long next = 0;
  // Without the lock next stays 0, which callers take as a failure.
  if (platform::lockRange(fd, 0, 1, platform::LockKind::Exclusive, 250, 20) == platform::LockResult::Locked) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    const long stored = n > 0 ? std::strtol(text, nullptr, 10) : 0;
    // The clock sets a lower bound, so a lost or reset counter file does not start again from 1.
    // With 500 stored and a floor of 60000000 the next number is 60000000.
    const long floor = std::max<long>(1, static_cast<long>(std::time(nullptr)) - 1704067200L) % kLimit;
    next = std::max(stored + 1, floor);
    if (next > kLimit) next = 1;
    char out[16];
    // Nine digits and a line feed make each write ten bytes long, so it covers the number before
    // it without truncating. It is synced before the unlock, and a failed write or sync gives 0.
    const int len = std::snprintf(out, sizeof out, "%09ld\n", next);
    if (::pwrite(fd, out, static_cast<std::size_t>(len), 0) != len || ::fsync(fd) != 0) next = 0;
    platform::unlockRange(fd, 0, 1);
  }
  ::close(fd);
  return static_cast<std::int32_t>(next);
}

std::string X12Date(double dateTime) {
  if (dateTime == 0) dateTime = platform::delphi::Now();
  const auto d = platform::delphi::DecodeDate(dateTime);
  char out[16];
  std::snprintf(out, sizeof out, "%04d%02d%02d", d.year, d.month, d.day);
  return out;
}

std::string X12Time(double dateTime) {
  if (dateTime == 0) dateTime = platform::delphi::Now();
  const auto t = platform::delphi::DecodeTime(dateTime);
  char out[8];
  std::snprintf(out, sizeof out, "%02d%02d", t.hour, t.minute);
  return out;
}

bool StagedFile::Stage(const std::string& target, const std::string& bytes) {
  // Request files hold patient data: owner and group only, whatever the umask.
  return temp_.Create(target, 0660) && ::fchmod(temp_.fd(), 0660) == 0 && temp_.Write(bytes);
}

}  // namespace rwtbxelg
