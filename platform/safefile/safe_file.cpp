/*
 * Writes, reads and checks files in folders where others may have put something else at a name.
 * New content goes through a SafeTemporary: Create opens it, Write fills it, and finish syncs it,
 * closes it, renames it and syncs the folder, in that order. The opens for reading and for writing
 * in place judge the file by fstat on the descriptor they have just opened, so the file checked is
 * the file used. Failures come back as return values with a reason text, which the small helpers
 * at the top word alike.
 */
#include "platform/safefile/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/paths/paths.h"

namespace platform {

namespace {

std::string quotedName(std::string_view path) { return "\"" + std::string(path) + "\""; }

std::string errnoText(int error) { return std::strerror(error); }

// Takes the caller's optional reason pointer, so the public calls can report without testing for
// null themselves.
void setReason(std::string* out, std::string text) {
  if (out != nullptr) *out = std::move(text);
}

// What stands at a path, told without following a link.
std::string kindOf(const struct stat& st) {
  // This can match only for a stat filled by lstat. After an fstat on an open descriptor the link
  // has already been resolved or refused.
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a regular file";
}

// The writer's mark on its temporary: an OFD lock on its first byte, gone
// with the last descriptor of the writer, wherever it runs.
bool lockTemporary(int fd) {
  // The braces zero the struct, and OFD locks need l_pid to be 0. A write lock needs a descriptor
  // open for writing, which Create's O_RDWR gives. The byte may be locked while the file is still
  // empty, since a lock can lie past the end.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool heldByAnother(int fd) {
  struct flock fl {};
  // Asks whether a read lock could be placed, without placing it. The writer's F_WRLCK conflicts
  // with it, while another reader's lock would not. When nothing conflicts, the kernel sets l_type
  // to F_UNLCK.
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;  // cannot tell: leave it
  return fl.l_type != F_UNLCK;
}

bool processAlive(long pid) {
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and just tests the pid. EPERM means the process exists but belongs
  // to another user, so it counts as running.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool allDigits(std::string_view s, bool hex) {
  if (s.empty()) return false;
  for (const char c : s) {
    const bool digit = c >= '0' && c <= '9';
    const bool hexLetter = (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!digit && !(hex && hexLetter)) return false;
  }
  return true;
}

// The pid a temporary's name carries, 0 when the name is not one.
long pidOfTemporary(std::string_view fileName, std::string_view finalName) {
  // The size test comes first so that the index of the dot stays in range and at least one
  // character follows it.
  if (fileName.size() <= finalName.size() + 1 || fileName.substr(0, finalName.size()) != finalName ||
      fileName[finalName.size()] != '.')
    return 0;
  std::string_view rest = fileName.substr(finalName.size() + 1);
  constexpr std::string_view kTail = ".tmp";
  // For "A.SWP.12.AB.tmp" and final name "A.SWP", rest is "12.AB.tmp" here and "12.AB" once the
  // tail is cut, which splits into pid "12" and random "AB".
  if (rest.size() <= kTail.size() || rest.substr(rest.size() - kTail.size()) != kTail) return 0;
  rest.remove_suffix(kTail.size());
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return 0;
  const std::string_view pid = rest.substr(0, dot), random = rest.substr(dot + 1);
  // A second dot in the random part fails the hex test, and so does an empty part. Ten digits at
  // most keep std::stol from throwing out of range where long has 64 bits.
  if (!allDigits(pid, false) || pid.size() > 10 || !allDigits(random, true)) return 0;
  return std::stol(std::string(pid));
}

std::string folderOrCurrent(const std::string& path) {
  const std::string folder = folderOf(path);
  return folder.empty() ? "./" : folder;
}

bool hasControlCharacter(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

}  // namespace

// ---- Temporaries -------------------------------------------------------

SafeTemporary::~SafeTemporary() { Discard(); }

SafeTemporary::SafeTemporary(SafeTemporary&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), finalPath_(std::move(other.finalPath_)),
      reason_(std::move(other.reason_)) {
  // The source must forget both the descriptor and the path. Otherwise its destructor would close
  // this object's file and unlink it. A moved-from string is not sure to be empty, hence the
  // clear.
  other.fd_ = -1;
  other.path_.clear();
}

SafeTemporary& SafeTemporary::operator=(SafeTemporary&& other) noexcept {
  // On self-assignment the Discard below would remove the very temporary being kept.
  if (this != &other) {
    Discard();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    finalPath_ = std::move(other.finalPath_);
    reason_ = std::move(other.reason_);
    other.fd_ = -1;
    other.path_.clear();
  }
  return *this;
}

// Can be called again on the same object: a temporary still held is discarded first. On failure
// fd_ stays -1 and path_ empty, so Write and Commit then return false.
bool SafeTemporary::Create(const std::string& finalPath, unsigned mode) {
  Discard();
  reason_.clear();
  finalPath_ = finalPath;
  const std::string name = fileNameOf(finalPath);
  // A NUL inside the path would end it early at c_str(), and another name than the one checked
  // would be opened.
  if (!isPlainFileName(name) || finalPath.find('\0') != std::string::npos) {
    reason_ = "Cannot write " + quotedName(finalPath) + ": it is not a file name.";
    return false;
  }
  // The temporary lies beside its final name so that the later rename stays within one folder. For
  // a bare name the folder is empty and the path stays relative.
  const std::string folder = folderOf(finalPath);
  const std::string pid = std::to_string(::getpid());
  static constexpr char kHex[] = "0123456789ABCDEF";
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::uint64_t bits = randomNameBits();
    std::string path = folder + name + "." + pid + ".";
    // Twelve digits of four bits use the low 48 bits, lowest digit first: bits ending in 0x1A give
    // "A1" at the start.
    for (int i = 0; i < 12; ++i, bits >>= 4) path += kHex[bits & 0xF];
    path += ".tmp";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      // O_EXCL reports EEXIST for whatever stands at the name, a dangling link included. Another
      // random name is then tried, up to 100 in all, while other errors end the call at once.
      if (errno == EEXIST) continue;
      reason_ = "Cannot write " + quotedName(finalPath) + ": " + errnoText(errno) + ".";
      return false;
    }
    // A folder without locks still takes the file: its writer is then told
    // by its pid alone.
    lockTemporary(fd);
    fd_ = fd;
    path_ = std::move(path);
    return true;
  }
  reason_ = "Cannot write " + quotedName(finalPath) + ": no free temporary name.";
  return false;
}

// A failed write leaves the temporary open with part of the bytes in it. The caller must then not
// commit, because finish does not know that a write failed.
bool SafeTemporary::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  if (writeAll(fd_, bytes)) return true;
  reason_ = "Cannot write " + quotedName(finalPath_) + ": " + errnoText(errno) + ".";
  return false;
}

// The order matters: the bytes are synced before the rename, so that after a crash the final name
// does not lead to content that had not reached the disk. Every way out leaves fd_ at -1.
bool SafeTemporary::finish(bool replace) {
  if (fd_ < 0) {
    // A reason left by a failed Create is kept, as it tells more than this one.
    if (reason_.empty()) reason_ = "Cannot write " + quotedName(finalPath_) + ": no temporary.";
    return false;
  }
  if (::fsync(fd_) != 0) {
    reason_ = "Cannot write " + quotedName(finalPath_) + ": " + errnoText(errno) + ".";
    Discard();
    return false;
  }
  // The lock goes with the close; the rename follows at once.
  ::close(fd_);
  fd_ = -1;
  // Both branches yield 0 or an errno value. It is taken at once, before the unlink below can
  // change errno.
  const int error = replace ? (::rename(path_.c_str(), finalPath_.c_str()) == 0 ? 0 : errno)
                            : renameNoReplace(path_, finalPath_);
  if (error != 0) {
    reason_ = "Cannot write " + quotedName(finalPath_) + ": " + errnoText(error) + ".";
    ::unlink(path_.c_str());
    path_.clear();
    return false;
  }
  // The temporary's name no longer exists. Were path_ kept, the destructor would unlink whatever
  // had come to stand there since.
  path_.clear();
  SyncFolderOf(finalPath_);
  return true;
}

bool SafeTemporary::Commit() { return finish(true); }

bool SafeTemporary::CommitNoReplace() { return finish(false); }

// Harmless to repeat, since each half runs on its own condition and clears it. The destructor,
// Create, move assignment and finish all rely on that.
void SafeTemporary::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!path_.empty()) {
    ::unlink(path_.c_str());
    path_.clear();
  }
}

// Emptying path_ hands the file to the caller, as the destructor then has nothing to unlink.
// Closing gives up the lock, so from here the running pid alone marks the file as in use. Returns
// an empty string when there was no temporary.
std::string SafeTemporary::Release() {
  if (fd_ >= 0) {
    ::fsync(fd_);
    ::close(fd_);
    fd_ = -1;
  }
  std::string path = std::move(path_);
  path_.clear();
  return path;
}

bool IsTemporaryNameFor(std::string_view fileName, std::string_view finalName) {
  return pidOfTemporary(fileName, finalName) != 0;
}

std::vector<std::string> ClearDeadTemporaries(const std::string& finalPath) {
  std::vector<std::string> removed;
  const std::string folder = folderOrCurrent(finalPath);
  const std::string finalName = fileNameOf(finalPath);
  if (!isPlainFileName(finalName)) return removed;
  DIR* stream = ::opendir(folder.c_str());
  if (stream == nullptr) return removed;
  // Names are gathered first and removed after the stream is closed, so the folder does not change
  // while it is being read.
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name(entry->d_name);
    if (IsTemporaryNameFor(name, finalName)) candidates.emplace_back(name);
  }
  ::closedir(stream);
  for (const std::string& name : candidates) {
    const std::string path = folder + name;
    // The pid speaks for this machine only. A writer on another workstation is recognised by its
    // lock, tested below. A dead writer's pid that has since been reused keeps its file until a
    // later call.
    if (processAlive(pidOfTemporary(name, finalName))) continue;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) continue;
    if (S_ISREG(st.st_mode)) {
      // O_NONBLOCK and O_NOFOLLOW cover a FIFO or link put there after the lstat. A file that
      // cannot be opened cannot be tested for a lock, so it stays.
      const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      const bool held = heldByAnother(fd);
      ::close(fd);
      if (held) continue;
    }
    // unlink removes the name itself: a link goes, never what it points to.
    if (::unlink(path.c_str()) == 0) removed.push_back(path);
  }
  if (!removed.empty()) SyncFolderOf(finalPath);
  return removed;
}

bool WriteFileDurably(const std::string& path, std::string_view bytes, unsigned mode, std::string* reason) {
  SafeTemporary temp;
  // Stops at the first step that fails, and the destructor of temp then removes what was made,
  // leaving the old file untouched.
  if (!temp.Create(path, mode) || !temp.Write(bytes) || !temp.Commit()) {
    setReason(reason, temp.reason());
    return false;
  }
  return true;
}

void SyncFolderOf(const std::string& path) {
  const int dir = ::open(folderOrCurrent(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Errors are dropped here: the callers have already done their rename or removal and do not undo
  // it.
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

// ---- Appends and rewrites in place -------------------------------------

int OpenRegularForWrite(const std::string& path, OpenForWrite kind, unsigned mode, std::string* reason) {
  const bool create = kind == OpenForWrite::append || kind == OpenForWrite::rewrite;
  const bool append = kind == OpenForWrite::append || kind == OpenForWrite::appendExisting;
  // Without O_NONBLOCK a write-only open of a FIFO waits for a reader; with it the open fails with
  // ENXIO. There is no O_TRUNC, so a rewrite finds the old bytes still in place.
  int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? (O_WRONLY | O_APPEND) : O_RDWR);
  if (create) flags |= O_CREAT;
  const int fd = ::open(path.c_str(), flags, mode);
  if (fd < 0) {
    // The open's errno is kept aside because lstat and building the text may change it. It is put
    // back before returning, since callers look for ENOENT.
    const int error = errno;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      setReason(reason, "Cannot write " + quotedName(path) + ": it is " + kindOf(st) + ", not the program's file.");
    else
      setReason(reason, "Cannot write " + quotedName(path) + ": " + errnoText(error) + ".");
    errno = error;
    return -1;
  }
  struct stat st {};
  // A hard link is a regular file in every other respect, so its link count is the one sign that
  // the bytes are also reachable under another name.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1) {
    const bool stated = ::fstat(fd, &st) == 0;
    setReason(reason, "Cannot write " + quotedName(path) + ": it is " +
                          (stated && S_ISREG(st.st_mode) ? std::string("a file with more than one name")
                                                         : (stated ? kindOf(st) : std::string("unreadable"))) +
                          ", not the program's file.");
    ::close(fd);
    // Set after the close, which may itself change errno.
    errno = EPERM;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// ---- Reads -------------------------------------------------------------

int OpenRegularForRead(const std::string& path, std::size_t maxBytes, ReadStatus* status, std::string* reason,
                       bool readWrite) {
  // Always returns -1, so each check below can refuse in a single return statement.
  const auto refuse = [&](ReadStatus s, std::string text) {
    if (status != nullptr) *status = s;
    setReason(reason, std::move(text));
    return -1;
  };
  const int fd =
      ::open(path.c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // A path that runs through something that is not a folder also counts as missing. The reason
    // is set to empty, because a missing file is an ordinary answer.
    if (error == ENOENT || error == ENOTDIR) return refuse(ReadStatus::missing, {});
    struct stat st {};
    // O_NOFOLLOW reports a link as ELOOP on Linux; the lstat recognises a link behind other
    // errors.
    if (error == ELOOP || (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)))
      return refuse(ReadStatus::notRegular,
                    "Cannot read " + quotedName(path) + ": it is a symbolic link, not the program's file.");
    return refuse(ReadStatus::unreadable, "Cannot read " + quotedName(path) + ": " + errnoText(error) + ".");
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return refuse(ReadStatus::unreadable, "Cannot read " + quotedName(path) + ": " + errnoText(error) + ".");
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(ReadStatus::notRegular,
                  "Cannot read " + quotedName(path) + ": it is " + kindOf(st) + ", not the program's file.");
  }
  // Refuses a large file before reading any of it. The size is a snapshot, so ReadOpenFile counts
  // the bytes against the cap again.
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return refuse(ReadStatus::tooLarge, "Cannot read " + quotedName(path) + ": it holds " +
                                            std::to_string(st.st_size) + " bytes, more than such a file can (" +
                                            std::to_string(maxBytes) + ").");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (status != nullptr) *status = ReadStatus::ok;
  return fd;
}

// Reads with pread from its own offset, so the descriptor's position neither matters nor moves.
std::optional<std::string> ReadOpenFile(int fd, std::size_t maxBytes) {
  std::string text;
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return text;
    // Tested before the append, so text never grows past the cap. With a cap of 8, a chunk of 8
    // bytes is kept and the next read returns 0 and ends the loop; with a cap of 7 the same chunk
    // gives nullopt.
    if (text.size() + static_cast<std::size_t>(n) > maxBytes) return std::nullopt;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

ReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  ReadResult result;
  const int fd = OpenRegularForRead(path, maxBytes, &result.status, &result.reason);
  if (fd < 0) return result;
  auto bytes = ReadOpenFile(fd, maxBytes);
  const int error = errno;
  ::close(fd);
  if (!bytes) {
    result.status = ReadStatus::unreadable;
    result.reason = "Cannot read " + quotedName(path) + ": " + errnoText(error) + ".";
    return result;
  }
  result.status = ReadStatus::ok;
  result.bytes = std::move(*bytes);
  return result;
}

// ---- Names carried in files --------------------------------------------

CarriedName CheckCarriedName(std::string_view folder, std::string_view carried,
                             const std::function<bool(std::string_view name)>& ofRunPattern) {
  CarriedName result;
  // Returns a copy of the result with ok still false, since ok is set on the last step alone. The
  // checks on the text run before those that touch the disk.
  const auto refuse = [&](const std::string& why) {
    result.reason = "The name " + quotedName(carried) + " " + why + ".";
    return result;
  };
  if (carried.empty()) return refuse("is empty");
  if (carried.find('\0') != std::string_view::npos || hasControlCharacter(carried))
    return refuse("holds a control character");
  if (carried.find('\\') != std::string_view::npos) return refuse("holds a '\\'");
  const std::string name = fileNameOf(carried);
  const std::string carriedFolder = folderOf(carried);
  // No ".." anywhere: the name must not climb, even back into the folder.
  for (std::size_t start = 0; start <= carried.size();) {
    // Compares whole parts between slashes, so "a..b" passes and "x/../y" does not. For "sub/x"
    // the parts start at 0 and 4, and start then becomes 6, past the size of 5, which ends the
    // loop.
    std::size_t slash = carried.find('/', start);
    if (slash == std::string_view::npos) slash = carried.size();
    if (carried.substr(start, slash - start) == "..") return refuse("leads out of its folder");
    start = slash + 1;
  }
  if (!isPlainFileName(name)) return refuse("is not a file name");
  const std::string dir = folderPath(folder);
  if (!carriedFolder.empty()) {
    // The folder part must be the folder itself, however spelled.
    const auto mine = canonicalPath(dir.empty() ? "./" : dir);
    const auto theirs = canonicalPath(carriedFolder);
    // Comparing resolved paths lets "./" or a link in the spelling of the folder pass when it
    // leads to the same place. A folder that does not resolve counts as a mismatch.
    if (!mine || !theirs || *mine != *theirs)
      return refuse("does not lie in " + quotedName(dir.empty() ? "./" : dir));
  }
  if (ofRunPattern && !ofRunPattern(name)) return refuse("is not one this run makes");
  // Set before the last checks, so a refused result may carry a path too. Callers must test ok
  // first.
  result.path = dir + name;
  struct stat st {};
  if (::lstat(result.path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return refuse("is " + kindOf(st) + ", not the program's file");
    result.exists = true;
  } else if (errno != ENOENT) {
    // ENOENT is no refusal: the name is good and exists stays false. Any other error leaves
    // unknown what stands there, so the name is refused.
    return refuse("cannot be looked at: " + errnoText(errno));
  }
  result.ok = true;
  return result;
}

std::optional<std::string> SetAsideDamaged(const std::string& path, std::string* reason) {
  constexpr int kTries = 100;
  for (int n = 1; n <= kTries; ++n) {
    // Tries ".DAMAGED", then ".DAMAGED2" up to ".DAMAGED100". The rename refuses a taken name, so
    // earlier files set aside are not overwritten.
    const std::string aside = path + ".DAMAGED" + (n == 1 ? std::string() : std::to_string(n));
    const int error = renameNoReplace(path, aside);
    if (error == 0) {
      SyncFolderOf(path);
      return aside;
    }
    // A taken name is the one error worth another number. Others, such as a missing source, would
    // come back for each of them.
    if (error != EEXIST) {
      setReason(reason, "Cannot set " + quotedName(path) + " aside: " + errnoText(error) + ".");
      return std::nullopt;
    }
  }
  setReason(reason, "Cannot set " + quotedName(path) + " aside: too many damaged files are set aside already.");
  return std::nullopt;
}

}  // namespace platform
