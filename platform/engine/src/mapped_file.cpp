#include "platform/engine/src/mapped_file.h"

#include <setjmp.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/engine/mdx/mdx.h"

namespace platform::engine {

namespace {

// SIGBUS from a copy out of a mapping whose file was cut meanwhile jumps
// back to the copy; any other SIGBUS goes to the handler there was before.
// Initial-exec: set twice on every copy, where a lookup through the
// dynamic linker would cost more than the rest of the guard.
//
// The point a copy resumes at: the compiler's own setjmp keeps the frame,
// the stack and the place to resume (its function saves the registers it
// must give back), where sigsetjmp stores every register through a call
// into the C library on every copy. Either jump leaves the handler the
// same way: SA_NODEFER, so no mask to restore. The sanitizers follow only
// the C library's pair, which they get.
#if defined(__SANITIZE_ADDRESS__)
#define KESTR_LIBRARY_JUMP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTR_LIBRARY_JUMP 1
#endif
#endif
#ifdef KESTR_LIBRARY_JUMP
using ResumePoint = sigjmp_buf;
#define KESTR_SET_RESUME(point) sigsetjmp(point, 0)
#define KESTR_RESUME(point) siglongjmp(point, 1)
#else
using ResumePoint = void* [5];
#define KESTR_SET_RESUME(point) __builtin_setjmp(point)
#define KESTR_RESUME(point) __builtin_longjmp(point, 1)
#endif
[[gnu::tls_model("initial-exec")]] thread_local ResumePoint* volatile tCopyGuard = nullptr;
struct sigaction gPrevious {};

void onBusError(int sig, siginfo_t* info, void* context) {
  if (ResumePoint* guard = tCopyGuard) {
    tCopyGuard = nullptr;
    KESTR_RESUME(*guard);
  }
  if (gPrevious.sa_flags & SA_SIGINFO) {
    if (gPrevious.sa_sigaction) gPrevious.sa_sigaction(sig, info, context);
    return;
  }
  if (gPrevious.sa_handler == SIG_IGN) return;
  if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler) {
    gPrevious.sa_handler(sig);
    return;
  }
  signal(SIGBUS, SIG_DFL);
  raise(SIGBUS);
}

bool installGuard() {
  static const bool installed = [] {
    struct sigaction sa {};
    sa.sa_sigaction = onBusError;
    // NODEFER: the jump leaves the handler without restoring the mask.
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    return sigaction(SIGBUS, &sa, &gPrevious) == 0;
  }();
  return installed;
}

}  // namespace

bool DataMapping::guardedCopy(void* out, const char* from, std::size_t size) {
  ResumePoint guard;
  if (KESTR_SET_RESUME(guard) != 0) return false;
  tCopyGuard = &guard;
  std::memcpy(out, from, size);
  tCopyGuard = nullptr;
  return true;
}

namespace {

constexpr std::size_t kKeptIdle = 8;
constexpr auto kIdleLife = std::chrono::seconds(60);

class DataMaps {
 public:
  static DataMaps& instance() {
    static DataMaps* maps = new DataMaps();  // never destroyed: tables may close during exit
    return *maps;
  }

  std::shared_ptr<const DataMapping> find(dev_t device, ino_t inode) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto now = std::chrono::steady_clock::now();
    trim(now);
    for (Entry& e : entries_)
      if (e.device == device && e.inode == inode) {
        e.lastUse = now;
        return e.mapping;
      }
    return nullptr;
  }

  void trim() {
    std::lock_guard<std::mutex> guard(mutex_);
    trim(std::chrono::steady_clock::now());
  }

  void add(dev_t device, ino_t inode, std::shared_ptr<const DataMapping> mapping) {
    std::lock_guard<std::mutex> guard(mutex_);
    entries_.push_back({device, inode, std::move(mapping), std::chrono::steady_clock::now()});
  }

 private:
  struct Entry {
    dev_t device;
    ino_t inode;
    std::shared_ptr<const DataMapping> mapping;
    std::chrono::steady_clock::time_point lastUse;
  };

  // Mappings no table uses: gone after a while, the oldest first beyond a few
  // (each keeps its file, even one deleted since, until it goes).
  void trim(std::chrono::steady_clock::time_point now) {
    std::size_t idle = 0;
    for (const Entry& e : entries_) idle += e.mapping.use_count() == 1;
    while (true) {
      Entry* oldest = nullptr;
      for (Entry& e : entries_)
        if (e.mapping.use_count() == 1 && (!oldest || e.lastUse < oldest->lastUse)) oldest = &e;
      if (!oldest || (idle <= kKeptIdle && now - oldest->lastUse < kIdleLife)) return;
      entries_.erase(entries_.begin() + (oldest - entries_.data()));
      --idle;
    }
  }

  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace

DataMapping::~DataMapping() { ::munmap(const_cast<char*>(base_), length_); }

void trimDataMappings() { DataMaps::instance().trim(); }

std::shared_ptr<const DataMapping> keptDataMapping(dev_t device, ino_t inode) {
  return DataMaps::instance().find(device, inode);
}

std::shared_ptr<const DataMapping> mapDataFile(int fd, dev_t device, ino_t inode, std::uint64_t length) {
  if (auto kept = keptDataMapping(device, inode)) return kept;
  if (fd < 0 || length == 0 || !platform::mdx::mapsCoherently(fd) || !installGuard()) return nullptr;
  // Through a description of its own: a mapping keeps its description
  // open, and the table's carries the table's locks, which must go at close.
  char proc[48];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  const int own = ::open(proc, O_RDONLY | O_CLOEXEC);
  if (own < 0) return nullptr;
  struct stat st {};
  void* p = ::fstat(own, &st) == 0 && st.st_dev == device && st.st_ino == inode
                ? ::mmap(nullptr, length, PROT_READ, MAP_SHARED, own, 0)
                : MAP_FAILED;
  ::close(own);
  if (p == MAP_FAILED) return nullptr;
  auto mapping = std::make_shared<const DataMapping>(static_cast<const char*>(p), length);
  DataMaps::instance().add(device, inode, mapping);
  return mapping;
}

}  // namespace platform::engine
