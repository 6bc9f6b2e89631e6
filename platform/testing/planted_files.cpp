/*
 * Puts FIFOs and links in the place of files, and checks afterwards that what the links lead to is
 * unchanged. An Outside makes the plain file and the FIFO that PlantAt links to, so it has to
 * exist first. RunWithDeadline runs a call in a forked child, because opening a FIFO can block for
 * ever. MakePlantedFifoReadOnly relies on HonourFileModes when the test runs as root, since root
 * otherwise passes over the mode.
 */
#include "platform/testing/planted_files.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace platform::testing {

namespace {

void writeFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + path);
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write " + path);
}

void removeEntry(const std::string& path) {
  // remove_all deletes a link itself, not its target, and a missing path is no error. Other errors
  // are dropped here: an entry that is still there makes the symlink or mkfifo that follows fail.
  std::error_code error;
  std::filesystem::remove_all(path, error);
}

}  // namespace

std::string_view PlantName(Plant plant) {
  switch (plant) {
    case Plant::linkOut: return "link out";
    case Plant::fifo: return "FIFO";
    case Plant::linkToFifo: return "link to a FIFO";
    case Plant::linkToDevZero: return "link to /dev/zero";
  }
  return "?";
}

Outside::Outside(const std::string& folder) {
  folder_ = folder;
  if (folder_.empty() || folder_.back() != '/') folder_ += '/';
  std::filesystem::create_directories(folder_);
  file_ = folder_ + "OUTSIDE.DAT";
  fifo_ = folder_ + "OUTSIDE.FIFO";
  writeFile(file_, kBytes);
  removeEntry(fifo_);
  if (::mkfifo(fifo_.c_str(), 0666) != 0) throw std::runtime_error("cannot make " + fifo_);
}

bool Outside::Unchanged() const {
  struct stat st {};
  // lstat does not follow links, so a link put in the FIFO's place counts as a change.
  if (::lstat(fifo_.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) return false;
  const auto bytes = PlainFileBytes(file_);
  return bytes && *bytes == kBytes;
}

void PlantAt(const std::string& path, Plant plant, const Outside& outside) {
  removeEntry(path);
  int result = 0;
  switch (plant) {
    case Plant::linkOut: result = ::symlink(outside.file().c_str(), path.c_str()); break;
    case Plant::fifo: result = ::mkfifo(path.c_str(), 0666); break;
    case Plant::linkToFifo: result = ::symlink(outside.fifo().c_str(), path.c_str()); break;
    case Plant::linkToDevZero: result = ::symlink("/dev/zero", path.c_str()); break;
  }
  if (result != 0) throw std::runtime_error("cannot plant at " + path);
}

void MakePlantedFifoReadOnly(const std::string& path) {
  struct stat st {};
  // stat and chmod follow links, so for a planted link to a FIFO it is the outside FIFO that
  // becomes read-only.
  if (::stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode) || ::chmod(path.c_str(), 0444) != 0)
    throw std::runtime_error("no FIFO planted at " + path);
}

void HonourFileModes() {
  if (::geteuid() != 0) return;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) throw std::runtime_error("cannot read the capabilities");
  // Version 3 capability sets span two 32-bit words, so the division picks the word and the
  // remainder the bit: CAP_DAC_OVERRIDE is 1, giving word 0, bit 1. Only the effective set of the
  // calling thread changes, and children forked from it inherit that.
  data[CAP_DAC_OVERRIDE / 32].effective &= ~(1u << (CAP_DAC_OVERRIDE % 32));
  if (::syscall(SYS_capset, &header, data) != 0) throw std::runtime_error("cannot give up passing over modes");
}

std::optional<int> RunWithDeadline(const std::function<int()>& call, std::chrono::milliseconds deadline) {
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    int code = 255;
    try {
      // Only the low 8 bits of the result reach the parent: -1 arrives as 255 and 256 as 0. An
      // exception arrives as 254, so a call that returns 254 itself cannot be told from one that
      // threw.
      code = call();
    } catch (...) {
      code = 254;
    }
    ::_exit(code & 0xFF);
  }
  const auto until = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  for (;;) {
    // Asked before the clock is checked, so a child that has already ended gives its result even
    // when the deadline has passed.
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= until) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

std::optional<std::string> PlainFileBytes(const std::string& path) {
  // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK lets a FIFO without a writer open at
  // once instead of blocking. The type is then checked on the open descriptor, so it belongs to
  // the very file that is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace platform::testing
