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
  if (platform::lockRange(fd, 0, 1, platform::LockKind::Exclusive, 250, 20) == platform::LockResult::Locked) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    const long stored = n > 0 ? std::strtol(text, nullptr, 10) : 0;
    const long floor = std::max<long>(1, static_cast<long>(std::time(nullptr)) - 1704067200L) % kLimit;
    next = std::max(stored + 1, floor);
    if (next > kLimit) next = 1;
    char out[16];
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

StagedFile::~StagedFile() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

bool StagedFile::Stage(const std::string& target, const std::string& bytes) {
  std::string temp = target + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  temp_ = std::move(temp);
  target_ = target;
  fd_ = fd;
  platform::tryLockRange(fd_, 0, 1, platform::LockKind::Exclusive);
  // Request files hold patient data: owner and group only, whatever the umask.
  return ::fchmod(fd_, 0660) == 0 && platform::writeAll(fd_, bytes) && ::fsync(fd_) == 0;
}

bool StagedFile::Commit() {
  if (temp_.empty() || ::rename(temp_.c_str(), target_.c_str()) != 0) return false;
  temp_.clear();
  ::close(fd_);
  fd_ = -1;
  // The rename survives a crash once the folder is on disk.
  const int dir = ::open(platform::folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace rwtbxelg
