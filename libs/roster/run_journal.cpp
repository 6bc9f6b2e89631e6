#include "libs/roster/run_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "common/control_file.h"
#include "common/text_util.h"
#include "platform/locks/byte_range_lock.h"
#include "platform/paths/paths.h"

namespace roster {

namespace {

// The whole file is the lock range: its owner holds it for the run's life.
constexpr std::uint64_t kLockOffset = 0;
constexpr std::uint64_t kLockLength = 1;

bool sameFile(int fd, const std::string& path) {
  struct stat a {}, b {};
  return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool RunJournal::Begin(const std::string& dataDir, int roster, platform::delphi::TDateTime runDate) {
  End(false);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const auto path = platform::createTempFile(dataDir, kRunJournalPrefix, kRunJournalExtension);
    if (!path) return false;
    const int fd = ::open(path->c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    // Another run's recovery may have taken the empty file in between.
    if (platform::tryLockRange(fd, kLockOffset, kLockLength, platform::LockKind::Exclusive) ==
            platform::LockResult::Locked &&
        sameFile(fd, *path)) {
      fd_ = fd;
      path_ = *path;
      return append("ROSTER=" + std::to_string(roster) + "\nDATE=" + std::to_string(static_cast<long>(runDate)) + "\n");
    }
    ::close(fd);
  }
  return false;
}

bool RunJournal::append(const std::string& line) {
  if (fd_ < 0) return false;
  return platform::writeAll(fd_, line) && ::fdatasync(fd_) == 0;
}

bool RunJournal::Record(long claimNumber) { return append("CLAIM=" + std::to_string(claimNumber) + "\n"); }

void RunJournal::MarkGenerated() { append("GENERATED=YES\n"); }

void RunJournal::End(bool keep) {
  if (fd_ < 0) return;
  if (!keep) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

bool RecoverAbandonedRuns(const std::string& dataDir,
                          const std::function<bool(long, platform::delphi::TDateTime)>& reverse) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(dataDir.empty() ? "." : dataDir.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name.rfind(kRunJournalPrefix, 0) == 0 && platform::endsWithIgnoringAsciiCase(name, kRunJournalExtension))
        names.push_back(name);
    }
    ::closedir(dir);
  }
  bool ok = true;
  for (const std::string& name : names) {
    const std::string path = dataDir + name;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    if (platform::tryLockRange(fd, kLockOffset, kLockLength, platform::LockKind::Exclusive) !=
            platform::LockResult::Locked ||
        !sameFile(fd, path)) {
      ::close(fd);  // a live run, or already taken by another
      continue;
    }
    const auto text = common::ReadFileText(path);
    bool generated = false, complete = true;
    long date = 0;
    std::vector<long> claims;
    if (text) {
      common::ForEachLine(*text, [&](std::string_view line) {
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return;
        const std::string key(line.substr(0, eq)), value(line.substr(eq + 1));
        if (key == "GENERATED") generated = true;
        else if (key == "DATE") date = std::atol(value.c_str());
        else if (key == "CLAIM") claims.push_back(std::atol(value.c_str()));
      });
    } else {
      complete = false;
    }
    if (complete && !generated) {
      for (auto it = claims.rbegin(); it != claims.rend(); ++it)
        if (*it > 0 && !reverse(*it, static_cast<platform::delphi::TDateTime>(date))) complete = false;
    }
    if (complete) ::unlink(path.c_str());
    else ok = false;
    ::close(fd);
  }
  return ok;
}

}  // namespace roster
