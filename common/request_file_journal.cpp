#include "common/request_file_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/locks/byte_range_lock.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"

namespace common {

namespace {

constexpr std::uint64_t kLockOffset = 0, kLockLength = 1;
constexpr const char* kFileKey = "FILE=";
constexpr const char* kBeforeKey = "BEFORE=";
constexpr const char* kNoteKey = "NOTE=";

// A journal holds a line or two for each request of its run.
constexpr std::size_t kMaxJournalBytes = 64u << 20;

void (*g_stepHook)(long) = nullptr;
long g_steps = 0;

std::string identityText(const FileIdentity& id) {
  if (!id.exists) return "NONE";
  return std::to_string(id.device) + " " + std::to_string(id.inode) + " " + std::to_string(id.size) + " " +
         std::to_string(id.modifiedNs);
}

FileIdentity parseIdentity(const std::string& text) {
  FileIdentity id;
  if (text == "NONE") return id;
  if (std::sscanf(text.c_str(), "%llu %llu %lld %lld", &id.device, &id.inode, &id.size, &id.modifiedNs) == 4)
    id.exists = true;
  return id;
}

// Only whole lines count: a line without its end was cut short.
std::optional<RequestFileRun> parseJournal(const std::string& text) {
  RequestFileRun run;
  bool named = false, before = false;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind(kFileKey, 0) == 0) {
      run.requestFile = line.substr(std::char_traits<char>::length(kFileKey));
      named = true;
    } else if (line.rfind(kBeforeKey, 0) == 0) {
      run.before = parseIdentity(line.substr(std::char_traits<char>::length(kBeforeKey)));
      before = true;
    } else if (line.rfind(kNoteKey, 0) == 0) {
      run.notes.push_back(line.substr(std::char_traits<char>::length(kNoteKey)));
    }
  }
  if (!named || !before || run.requestFile.empty()) return std::nullopt;
  return run;
}

// The rows put back, then the run's file, then the journal. A journal read
// at a recovery names its file by a name that must be of a request file
// directly in requestFolder; one naming anything else is damaged (*damage
// says what it named) and nothing is done.
bool rollBack(int fd, const std::string& path, const RowUndo& undo, const std::string* requestFolder = nullptr,
              std::string* damage = nullptr) {
  const auto text = platform::ReadOpenFile(fd, kMaxJournalBytes);
  if (!text) return false;
  auto run = parseJournal(*text);
  if (run) {
    if (requestFolder != nullptr) {
      const platform::CarriedName named = platform::CheckCarriedName(*requestFolder, run->requestFile, IsRequestFileName);
      if (!named.ok) {
        if (damage != nullptr) *damage = named.reason;
        return false;
      }
      run->requestFile = named.path;
    }
    if (undo && !undo(*run)) return false;
    const FileIdentity now = IdentityOf(run->requestFile);
    if (now.exists && !(now == run->before)) {
      JournalStep();
      if (::unlink(run->requestFile.c_str()) != 0 && errno != ENOENT) return false;
      platform::SyncFolderOf(run->requestFile);
    }
  }
  // A journal without its head never got as far as the file.
  JournalStep();
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  platform::SyncFolderOf(path);
  return true;
}

bool sameFile(int fd, const std::string& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity id;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return id;
  id.exists = true;
  id.device = static_cast<unsigned long long>(st.st_dev);
  id.inode = static_cast<unsigned long long>(st.st_ino);
  id.size = static_cast<long long>(st.st_size);
  id.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return id;
}

void JournalStep() {
  ++g_steps;
  if (g_stepHook != nullptr) g_stepHook(g_steps);
}

namespace testing {
void SetJournalStepHook(void (*hook)(long step)) {
  g_stepHook = hook;
  g_steps = 0;
}
}  // namespace testing

RequestFileJournal::~RequestFileJournal() {
  if (fd_ >= 0) ::close(fd_);
}

bool RequestFileJournal::Begin(const std::string& path, const std::string& requestFile) {
  if (fd_ >= 0 || requestFile.find('\n') != std::string::npos) return false;
  JournalStep();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0660);
  if (fd < 0) return false;
  // A recovery that took the new file before the lock has removed it: it
  // counts as not written. One cut short by a crash has no head, and its run
  // never got as far as the file.
  const std::string head =
      kFileKey + requestFile + "\n" + kBeforeKey + identityText(IdentityOf(requestFile)) + "\n";
  const bool ok = platform::tryLockRange(fd, kLockOffset, kLockLength, platform::LockKind::Exclusive) ==
                      platform::LockResult::Locked &&
                  sameFile(fd, path) && platform::writeAll(fd, head) && ::fdatasync(fd) == 0;
  if (!ok) {
    if (sameFile(fd, path)) ::unlink(path.c_str());
    ::close(fd);
    return false;
  }
  platform::SyncFolderOf(path);
  fd_ = fd;
  path_ = path;
  return true;
}

bool RequestFileJournal::Note(const std::string& line) {
  if (fd_ < 0 || line.find('\n') != std::string::npos) return false;
  JournalStep();
  if (!platform::writeAll(fd_, kNoteKey + line + "\n") || ::fdatasync(fd_) != 0) return false;
  JournalStep();
  return true;
}

bool RequestFileJournal::Commit() {
  if (fd_ < 0) return false;
  JournalStep();
  const bool removed = ::unlink(path_.c_str()) == 0;
  if (removed) platform::SyncFolderOf(path_);
  ::close(fd_);
  fd_ = -1;
  return removed;
}

bool RequestFileJournal::RollBack(const RowUndo& undo) {
  if (fd_ < 0) return false;
  const bool done = rollBack(fd_, path_, undo);
  ::close(fd_);
  fd_ = -1;
  return done;
}

bool IsRequestFileName(std::string_view name) {
  // The program's own files are never a run's request file.
  static constexpr std::string_view kOwnKinds[] = {".DBF", ".DBT", ".MDX", ".NDX", ".JNL", ".INI", ".CTL",
                                                   ".LOG", ".SWP", ".STG", ".PLN", ".LCK", ".UNSENT"};
  if (!platform::isPlainFileName(name)) return false;
  for (const std::string_view kind : kOwnKinds)
    if (platform::endsWithIgnoringAsciiCase(name, kind)) return false;
  return true;
}

DeadRunRecovery RecoverDeadRequestFileRun(const std::string& path, const std::string& requestFolder,
                                          const RowUndo& undo, std::string* found) {
  platform::ReadStatus status = platform::ReadStatus::unreadable;
  std::string reason;
  const int fd = platform::OpenRegularForRead(path, kMaxJournalBytes, &status, &reason, true);
  const auto setAside = [&](const std::string& what) {
    std::string why;
    const auto aside = platform::SetAsideDamaged(path, &why);
    if (found != nullptr)
      *found = what + (aside ? " The journal was set aside as \"" + *aside + "\"; no file was removed and no row put back."
                             : " " + why);
    return DeadRunRecovery::damaged;
  };
  if (fd < 0) {
    if (status == platform::ReadStatus::missing) return DeadRunRecovery::none;
    if (status == platform::ReadStatus::notRegular || status == platform::ReadStatus::tooLarge)
      return setAside(reason);
    return DeadRunRecovery::failed;
  }
  DeadRunRecovery result = DeadRunRecovery::live;
  std::string damage;
  if (platform::tryLockRange(fd, kLockOffset, kLockLength, platform::LockKind::Exclusive) ==
      platform::LockResult::Locked) {
    // Another recovery may have finished it between the open and the lock.
    if (!sameFile(fd, path))
      result = DeadRunRecovery::none;
    else if (rollBack(fd, path, undo, &requestFolder, &damage))
      result = DeadRunRecovery::rolledBack;
    else
      result = damage.empty() ? DeadRunRecovery::failed : DeadRunRecovery::damaged;
  }
  if (result == DeadRunRecovery::damaged) {
    // Set aside under the lock, so no other recovery acts on it meanwhile.
    setAside("The journal \"" + path + "\" names a request file it cannot have made: " + damage);
  }
  ::close(fd);
  return result;
}

std::vector<std::string> NoteFields(const std::string& note) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t tab = note.find('\t'); tab != std::string::npos; tab = note.find('\t', start)) {
    parts.push_back(note.substr(start, tab - start));
    start = tab + 1;
  }
  parts.push_back(note.substr(start));
  return parts;
}

}  // namespace common
