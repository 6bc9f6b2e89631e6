#include "edits/ncci/ncci_loader.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>
#include <vector>

#include "edits/ncci/ncci_text.h"
#include "edits/ncci_state.h"
#include "platform/safefile/followed_read.h"
#include "platform/safefile/safe_file.h"
#include "platform/zip/zip_archive.h"

namespace edits {
namespace {

constexpr const char* kArchiveName = "EXTREDIT.DAT";
constexpr const char* kMemberName = "EXTREDIT.TXT";
// Nice steps away from the thread's own value for the two priorities.
constexpr int kBelowNormalSteps = 5;
constexpr int kAboveNormalSteps = 5;

int ThreadNice(int tid) {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  return errno == 0 ? nice : 0;
}

bool SetThreadNice(int tid, int nice) { return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0; }

// The lowest nice value the thread may take, and so come back to after a
// change: RLIMIT_NICE's, or below it with the right to (tried and undone).
int NiceFloor(int tid, int nice) {
  int floor = 20;
  struct rlimit limit;
  if (getrlimit(RLIMIT_NICE, &limit) == 0)
    floor = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 40 ? -20 : 20 - static_cast<int>(limit.rlim_cur);
  const int wanted = std::max(nice - kAboveNormalSteps, -20);
  if (floor > wanted && SetThreadNice(tid, wanted)) {
    SetThreadNice(tid, nice);
    floor = wanted;
  }
  return floor;
}

bool LocalDay(const struct stat& st, int& year, int& yday) {
  struct tm t;
  if (localtime_r(&st.st_mtim.tv_sec, &t) == nullptr) return false;
  year = t.tm_year;
  yday = t.tm_yday;
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool NcciClientCopyDue(const std::string& source, const std::string& copy) {
  // Anything but a regular file at the copy's name (a link, a FIFO planted
  // there) is replaced by a fresh copy, never taken for one.
  struct stat c;
  if (::lstat(copy.c_str(), &c) != 0 || !S_ISREG(c.st_mode)) return true;
  struct stat s;
  if (::stat(source.c_str(), &s) != 0) return false;
  int sy = 0, sd = 0, cy = 0, cd = 0;
  if (!LocalDay(s, sy, sd) || !LocalDay(c, cy, cd)) return false;
  return sy != cy || sd != cd;
}

// The private folder is shared with whoever signs on at the workstation:
// the copy is made under a fresh name, never through a link planted there,
// and renamed into place; the server's archive is read only when it is a
// regular file (a site link to one followed), never waited on.
bool CopyFileKeepingTime(const std::string& source, const std::string& target) {
  platform::ReadResult refused;
  struct stat s {};
  const int in = platform::OpenRegularFollowingLinks(source, refused, s);
  if (in < 0) return false;
  platform::SafeTemporary temporary;
  bool ok = temporary.Create(target);
  ok = ok && platform::CopyOpenFileInto(in, temporary);
  ::close(in);
  if (ok) {
    const struct timespec times[2] = {s.st_atim, s.st_mtim};
    ok = ::futimens(temporary.fd(), times) == 0;
  }
  return ok && temporary.Commit();
}

TThreadNcciEditLoad::TThreadNcciEditLoad(Setup setup, NcciLoaderState& state)
    : setup_(std::move(setup)), state_(state) {}

TThreadNcciEditLoad::~TThreadNcciEditLoad() {
  Terminate();
  WaitFor();
}

void TThreadNcciEditLoad::Start() {
  thread_ = std::thread([this] { Execute(); });
}

void TThreadNcciEditLoad::SetPriority(NcciLoaderPriority priority) {
  priority_ = priority;
  std::lock_guard<std::mutex> lock(priorityMutex_);
  ApplyPriority();
}

void TThreadNcciEditLoad::EnterLoaderThread() {
  std::lock_guard<std::mutex> lock(priorityMutex_);
  threadId_ = static_cast<int>(gettid());
  baseNice_ = ThreadNice(threadId_);
  niceFloor_ = NiceFloor(threadId_, baseNice_);
  ApplyPriority();
}

void TThreadNcciEditLoad::LeaveLoaderThread() {
  std::lock_guard<std::mutex> lock(priorityMutex_);
  if (threadId_ != 0 && ThreadNice(threadId_) != baseNice_) SetThreadNice(threadId_, baseNice_);
  threadId_ = 0;
}

void TThreadNcciEditLoad::ApplyPriority() {
  if (threadId_ == 0) return;
  // A thread lowered below its own value must be able to come back: where
  // the system would not allow that, the nice value stays and the loader
  // yields at its stop points instead.
  const bool canComeBack = niceFloor_ <= baseNice_;
  int nice = baseNice_;
  if (priority_ == NcciLoaderPriority::BelowNormal && canComeBack)
    nice = std::min(baseNice_ + kBelowNormalSteps, 19);
  else if (priority_ == NcciLoaderPriority::AboveNormal)
    nice = std::min(baseNice_, std::max(baseNice_ - kAboveNormalSteps, niceFloor_));
  niceLowered_ = nice > baseNice_;
  if (nice != ThreadNice(threadId_)) SetThreadNice(threadId_, nice);
}

bool TThreadNcciEditLoad::StopPoint() {
  if (priority_ == NcciLoaderPriority::BelowNormal && !niceLowered_) std::this_thread::yield();
  return terminated_;
}

void TThreadNcciEditLoad::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

bool TThreadNcciEditLoad::RefreshClientCopy(const std::string& source, const std::string& copy) {
  std::error_code ec;
  std::filesystem::create_directories(setup_.PrivateDir, ec);
  if (!NcciClientCopyDue(source, copy)) return true;
  return CopyFileKeepingTime(source, copy);
}

void TThreadNcciEditLoad::Execute() {
  auto log = [this](std::string_view line) {
    if (setup_.Log) setup_.Log(line);
  };
  state_.NcciLoadStarted = true;
  EnterLoaderThread();
  try {
    const std::string source = setup_.DataDir + kArchiveName;
    do {
      if (!FileExists(source)) break;
      std::string archive = source;
      if (setup_.ClientInstall) {
        archive = setup_.PrivateDir + kArchiveName;
        if (!RefreshClientCopy(source, archive)) {
          log("Warning: Bypassing EXT edit load (unable to copy file to client)");
          break;
        }
      }
      if (terminated_) break;
      // The member is read into memory: no plain text reaches the disk.
      std::string text;
      const bool extracted = platform::ReadZipMember(archive, kMemberName, setup_.Password, text, setup_.MaxMemberSize).ok();
      if (terminated_) break;
      if (!extracted) {
        log("Warning: Bypassing EXT edit load (unable to extract edit file)");
        break;
      }
      const NcciTextOutcome outcome = ParseNcciText(text, state_.Data, [this] { return StopPoint(); });
      if (outcome == NcciTextOutcome::Invalid) {
        log("Warning: Bypassing EXT edit load (exception processing edit file)");
        break;
      }
      state_.NcciDataLoaded = true;
    } while (false);
  } catch (const std::exception&) {
    log("Warning: Bypassing EXT edit load (exception processing edit file)");
  }
  if (terminated_) log("Bypassing EXT edit load (terminated in progress)");
  LeaveLoaderThread();
  state_.NcciLoadFinished = true;
}

}  // namespace edits
