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
#include "platform/safefile/safe_file.h"

namespace roster {

namespace {

// The whole file is the lock range: its owner holds it for the run's life.
constexpr std::uint64_t kLockOffset = 0;
constexpr std::uint64_t kLockLength = 1;

// The most of a journal a recovery reads: a line per claim of a run.
constexpr std::size_t kJournalReadCap = std::size_t{64} << 20;

// The journal at path, read and appended to, only when it is a regular file
// of its own (never through a link, never waiting on a FIFO); -1 otherwise.
int openJournal(const std::string& path) {
  const int fd = platform::OpenRegularForWrite(path, platform::OpenForWrite::rewriteExisting);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND);
  return fd;
}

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
    const int fd = openJournal(*path);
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

bool RunJournal::MarkGenerated() { return append("GENERATED=YES\n"); }

void RunJournal::MarkReversalFailed() { append("REVERSAL=FAILED\n"); }

void RunJournal::End(bool keep) {
  if (fd_ < 0) return;
  if (!keep) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

AbandonedRun ParseRunJournal(const std::string& text) {
  AbandonedRun run;
  // Only whole lines: a line without its end was cut short.
  const std::string_view whole(text.data(), text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  common::ForEachLine(whole, [&](std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    const std::string key(line.substr(0, eq)), value(line.substr(eq + 1));
    if (key == "ROSTER") run.roster = std::atoi(value.c_str());
    else if (key == "DATE") run.runDate = static_cast<platform::delphi::TDateTime>(std::atol(value.c_str()));
    else if (key == "CLAIM" && std::atol(value.c_str()) > 0) run.claims.push_back(std::atol(value.c_str()));
    else if (key == "GENERATED") run.generated = true;
    else if (key == "REVERSAL") run.reversalFailed = true;
    else if (key == "RETRY") ++run.attempts;
    else if (key == "REPORTED") run.reported = true;
  });
  return run;
}

namespace {

// One journal of a dead run, held under its lock: true when it is done with.
// It stays while any of its claims stays on file, so that no later run of
// its roster bills their lines again; the user is told of them once.
bool recoverJournal(int fd, const std::string& text, const RunRecovery& recovery) {
  const AbandonedRun run = ParseRunJournal(text);
  std::vector<long> left;
  bool pending = false;
  bool takeBack = true;
  if (!run.reversalFailed && run.generated) {
    const std::optional<bool> marked = recovery.rosterMarked(run);
    if (!marked) {
      pending = true;
      left = run.claims;
      takeBack = false;
    } else if (*marked) {
      return true;  // the run finished: its claims are the roster's
    }
  }
  if (takeBack) {
    // After its own reversal failed the claims are the user's: only rows no
    // claim header names may go.
    for (auto it = run.claims.rbegin(); it != run.claims.rend(); ++it) {
      const ClaimReversal r = recovery.reverse(*it, run.runDate, !run.reversalFailed);
      if (r == ClaimReversal::removed) continue;
      if (r == ClaimReversal::failed) pending = true;
      left.insert(left.begin(), *it);
    }
  }
  if (left.empty() && !pending) return true;
  if (pending && run.attempts + 1 < kRecoveryAttempts) {
    if (recovery.held) recovery.held(run);
    platform::writeAll(fd, "RETRY=YES\n");
    ::fdatasync(fd);
    return false;
  }
  // A run whose own reversal failed has told its user already.
  const bool firstTime = !run.reported && !run.reversalFailed;
  if (recovery.report) recovery.report(run, left, firstTime);
  if (firstTime) {
    platform::writeAll(fd, "REPORTED=YES\n");
    ::fdatasync(fd);
  }
  return false;
}

}  // namespace

bool RecoverAbandonedRuns(const std::string& dataDir, const RunRecovery& recovery) {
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
    const int fd = openJournal(path);
    if (fd < 0) continue;
    if (platform::tryLockRange(fd, kLockOffset, kLockLength, platform::LockKind::Exclusive) !=
            platform::LockResult::Locked ||
        !sameFile(fd, path)) {
      ::close(fd);  // a live run, or already taken by another
      continue;
    }
    // Read from the locked file itself, never again by name.
    const auto text = platform::ReadOpenFile(fd, kJournalReadCap);
    if (text && recoverJournal(fd, *text, recovery)) ::unlink(path.c_str());
    else ok = false;
    ::close(fd);
  }
  return ok;
}

}  // namespace roster
