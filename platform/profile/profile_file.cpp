#include "platform/profile/profile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <chrono>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

std::string errnoText(int error) { return std::strerror(error); }

ProfileResult failure(ProfileStatus status, std::string message) {
  return {status, std::move(message)};
}

std::string folderOfPath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string fileNameOfPath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The program's folders (SetProfileLinkFolders), as real paths.
std::mutex& linkFoldersMutex() {
  static std::mutex m;
  return m;
}

std::vector<std::string>& linkFolders() {
  static std::vector<std::string> folders;
  return folders;
}

std::string realFolder(const std::string& folder) {
  char buffer[PATH_MAX];
  return realpath(folder.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool within(const std::string& folder, const std::string& path) {
  if (folder.empty()) return false;
  if (folder == "/") return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Where the file at path is: path itself when no link stands there, else the
// end of the link's chain (a missing end too: a write would make it), as a
// real path. Empty when the chain leads out of the link's own folder and out
// of every one of the program's folders: another user of a shared folder may
// plant a link there to have the program write a file of theirs.
std::string linkTarget(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::string at = path;
  for (int hop = 0; hop < 40 && lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hop) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink(at.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    const std::string next(buffer, static_cast<std::size_t>(n));
    at = next.front() == '/' ? next : folderOfPath(at) + "/" + next;
  }
  if (lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return {};  // a loop
  const std::string folder = realFolder(folderOfPath(at));
  if (folder.empty()) return {};
  const std::string target = (folder == "/" ? std::string() : folder) + "/" + fileNameOfPath(at);
  if (within(realFolder(folderOfPath(path)), target)) return target;
  std::lock_guard lock(linkFoldersMutex());
  for (const std::string& allowed : linkFolders())
    if (within(allowed, target)) return target;
  return {};
}

std::string ledOutText(const std::string& path) {
  return quoted(path) + ": it is a link leading out of the program's folders.";
}

// A rewrite must replace the file a link points to, not the link; a link
// leading out is not followed (the read or write it serves refuses it).
std::string writeTarget(const std::string& path) {
  const std::string target = linkTarget(path);
  return target.empty() ? path : target;
}

// The most of a private-profile or control file read: far more than any
// such file holds, and a bound for a file that never ends.
constexpr std::size_t kReadCap = std::size_t{64} << 20;

std::string temporaryName(const std::string& folder, const std::string& name) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  std::string out = folder;
  if (out.back() != '/') out += '/';
  out += '.';
  out += name;
  out += '.';
  out += std::to_string(getpid());
  out += '.';
  out += std::to_string(seed ^ (counter.fetch_add(1) * 2654435761u));
  out += ".tmp";
  return out;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes to the same file from two threads of this process must not lose
// each other's changes between the read and the rename.
std::mutex& oneShotMutex() {
  static std::mutex m;
  return m;
}

std::function<void()>& editHook() {
  static std::function<void()> hook;
  return hook;
}

constexpr int kEditLockAttempts = 750;  // 20 ms apart: 15 seconds
constexpr auto kEditLockPause = std::chrono::milliseconds(20);

// The lock other processes (other workstations on the server's folder) take
// to change the same file: an OFD lock on a lock file beside it, which
// stays (removing it would let two writers lock two files). The file itself
// cannot carry the lock, as every rewrite renames a new file over it. Gone
// with its process, so a writer killed while it holds it blocks nobody.
class EditLock {
 public:
  explicit EditLock(const std::string& target) {
    path_ = folderOfPath(target) + "/." + fileNameOfPath(target) + ".lock";
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    // A folder that takes no lock file takes no new file either: the save
    // reports why.
    if (fd_ < 0) return;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = 1;
    for (int attempt = 0; attempt < kEditLockAttempts; ++attempt) {
      if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return;
      if (errno != EAGAIN && errno != EACCES && errno != EINTR) break;
      std::this_thread::sleep_for(kEditLockPause);
    }
    busy_ = true;
  }
  ~EditLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  EditLock(const EditLock&) = delete;
  EditLock& operator=(const EditLock&) = delete;
  bool busy() const { return busy_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool busy_ = false;
};

// Read, change and rename under both locks, the file read afresh under
// them, so that a key another writer wrote meanwhile is kept.
template <typename Edit>
ProfileResult editFile(const std::string& path, Edit edit) {
  std::lock_guard lock(oneShotMutex());
  const EditLock fileLock(writeTarget(path));
  if (fileLock.busy())
    return failure(ProfileStatus::unwritable, "Cannot write " + quoted(path) + ": another user is writing it.");
  IniDocument doc;
  ProfileResult loaded = doc.load(path);
  if (!loaded) return loaded;
  ProfileResult edited = edit(doc);
  if (!edited || !doc.modified()) return edited;
  if (editHook()) editHook()();
  return doc.save(path);
}

IniDocument loadForReading(const std::string& path, ProfileResult* result) {
  IniDocument doc;
  ProfileResult loaded = doc.load(path);
  if (result) *result = std::move(loaded);
  return doc;
}

}  // namespace

void SetProfileLinkFolders(const std::vector<std::string>& folders) {
  std::vector<std::string> real;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string r = realFolder(folder);
    if (!r.empty()) real.push_back(r);
  }
  std::lock_guard lock(linkFoldersMutex());
  linkFolders() = std::move(real);
}

ProfileResult readWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  const std::string target = linkTarget(path);
  if (target.empty()) return failure(ProfileStatus::unreadable, "Cannot read " + ledOutText(path));
  // Without waiting on a FIFO, and only a regular file, read up to the cap.
  int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    if (error == ENOENT || error == ENOTDIR) return failure(ProfileStatus::missing, {});
    return failure(ProfileStatus::unreadable,
                   "Cannot read " + quoted(path) + ": " + errnoText(error) + ".");
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return failure(ProfileStatus::unreadable, "Cannot read " + quoted(path) + ": it is not a file.");
  }
  if (static_cast<std::uint64_t>(st.st_size) > kReadCap) {
    ::close(fd);
    return failure(ProfileStatus::unreadable, "Cannot read " + quoted(path) + ": it is too large.");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      bytes.clear();
      return failure(ProfileStatus::unreadable,
                     "Cannot read " + quoted(path) + ": " + errnoText(error) + ".");
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > kReadCap) {
      ::close(fd);
      bytes.clear();
      return failure(ProfileStatus::unreadable, "Cannot read " + quoted(path) + ": it is too large.");
    }
  }
  ::close(fd);
  return {};
}

ProfileResult replaceFileAtomically(const std::string& path, std::string_view bytes,
                                    unsigned newFileMode) {
  if (path.empty()) return failure(ProfileStatus::invalidArgument, "No file name was given.");
  const std::string target = linkTarget(path);
  if (target.empty()) return failure(ProfileStatus::unwritable, "Cannot write " + ledOutText(path));
  const std::string cannot = "Cannot write " + quoted(path) + ": ";

  struct stat old {};
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    if (!S_ISREG(old.st_mode)) return failure(ProfileStatus::unwritable, cannot + "it is not a file.");
    if ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
      return failure(ProfileStatus::unwritable, cannot + "the file is read-only.");
    }
  }

  const std::string folder = folderOfPath(target);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
    temp = temporaryName(folder, fileNameOfPath(target));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                static_cast<mode_t>(newFileMode & 07777));
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return failure(ProfileStatus::unwritable, cannot + errnoText(errno) + ".");

  auto fail = [&](int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return failure(ProfileStatus::unwritable, cannot + errnoText(error) + ".");
  };
  if (exists) {
    if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
    if (geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0)) {
      [[maybe_unused]] int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
  }
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) return fail(errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);

  // The rename itself survives a crash only once the folder is on disk.
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue,
                              std::size_t bufferSize, ProfileResult* result) {
  return loadForReading(path, result).readString(section, key, defaultValue, bufferSize);
}

std::vector<std::string> readProfileSectionNames(const std::string& path, ProfileResult* result) {
  return loadForReading(path, result).sectionNames();
}

std::vector<std::string> readProfileSectionKeys(const std::string& path, std::string_view section,
                                                ProfileResult* result) {
  return loadForReading(path, result).sectionKeys(section);
}

std::vector<std::string> readProfileSectionLines(const std::string& path,
                                                 std::string_view section,
                                                 ProfileResult* result) {
  return loadForReading(path, result).sectionLines(section);
}

ProfileResult writeProfileString(const std::string& path, std::string_view section,
                                 std::string_view key, std::optional<std::string_view> value) {
  return editFile(path, [&](IniDocument& doc) -> ProfileResult {
    if (value) return doc.setValue(section, key, *value);
    doc.removeKey(section, key);
    return {};
  });
}

ProfileResult eraseProfileSection(const std::string& path, std::string_view section) {
  return editFile(path, [&](IniDocument& doc) -> ProfileResult {
    doc.eraseSection(section);
    return {};
  });
}

void SetProfileEditHook(std::function<void()> hook) {
  std::lock_guard lock(oneShotMutex());
  editHook() = std::move(hook);
}

}  // namespace platform
