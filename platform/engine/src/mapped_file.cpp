#include "platform/engine/src/mapped_file.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include "platform/engine/mdx/mdx.h"

namespace platform::engine {

namespace {

// SIGBUS from a copy out of a mapping whose file was cut meanwhile jumps
// back to the copy; any other SIGBUS goes to the handler there was before.
// volatile: the stores around the copy must not be merged away.
thread_local sigjmp_buf* volatile tCopyGuard = nullptr;
struct sigaction gPrevious {};

void onBusError(int sig, siginfo_t* info, void* context) {
  if (sigjmp_buf* guard = tCopyGuard) {
    tCopyGuard = nullptr;
    siglongjmp(*guard, 1);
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

// Kept out of line so that nothing of the caller lives across the jump.
[[gnu::noinline]] bool guardedCopy(void* out, const char* from, std::size_t size) {
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) return false;
  tCopyGuard = &guard;
  std::memcpy(out, from, size);
  tCopyGuard = nullptr;
  return true;
}

}  // namespace

MappedFile::~MappedFile() {
  if (base_) ::munmap(const_cast<char*>(base_), length_);
}

bool MappedFile::map(int fd, std::uint64_t length) {
  if (base_ || fd < 0 || length == 0) return base_ != nullptr;
  if (!platform::mdx::mapsCoherently(fd) || !installGuard()) return false;
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return false;
  base_ = static_cast<const char*>(p);
  length_ = length;
  fd_ = fd;
  return true;
}

bool MappedFile::copy(void* out, std::size_t size, std::uint64_t offset) {
  if (!base_ || offset + size > length_) return false;
  if (offset + size > known_) {
    // The file grew (or a read reaches past where it was): its size now.
    struct stat sb {};
    if (::fstat(fd_, &sb) != 0) return false;
    known_ = static_cast<std::uint64_t>(sb.st_size);
    if (offset + size > known_) return false;
  }
  return guardedCopy(out, base_ + offset, size);
}

}  // namespace platform::engine
