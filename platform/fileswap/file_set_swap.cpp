#include "platform/fileswap/file_set_swap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>

#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"

namespace platform {

namespace {

constexpr const char* kJournalHeader = "KESTR32 FILE SET SWAP 1";
constexpr const char* kJournalEnd = "END";

std::function<void(int)>& stepHook() {
  static std::function<void(int)> hook;
  return hook;
}

void step(int n) {
  if (stepHook()) stepHook()(n);
}

std::string systemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

long long sizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

std::string folderForSync(const std::string& path) {
  const std::string folder = folderOf(path);
  return folder.empty() ? std::string("./") : folder;
}

// Makes the folder's entries (renames, creations, removals) durable.
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void syncFoldersOf(const std::vector<FileSwapEntry>& entries, const std::string& journal) {
  std::set<std::string> folders{folderForSync(journal)};
  for (const FileSwapEntry& e : entries) folders.insert(folderForSync(e.live));
  for (const std::string& f : folders) syncFolder(f);
}

void syncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileSetSwapError(systemError("Could not open", path));
  const int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) throw FileSetSwapError(systemError("Could not write", path));
}

// A write lock on the whole file that fails at once; held until fd closes.
bool lockNow(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Paths in the journal are relative to its folder when they lie in it.
std::string journalName(const std::string& path, const std::string& journalFolder) {
  const std::string p = toSlashes(path);
  if (!journalFolder.empty() && p.size() > journalFolder.size() && p.compare(0, journalFolder.size(), journalFolder) == 0 &&
      p.find('/', journalFolder.size()) == std::string::npos)
    return p.substr(journalFolder.size());
  return p;
}

std::string pathFromJournal(const std::string& name, const std::string& journalFolder) {
  if (!name.empty() && name[0] == '/') return name;
  return journalFolder + name;
}

struct Recorded {
  std::string staged, live;
  long long size = 0;
};

bool parseJournal(const std::string& text, const std::string& folder, std::vector<Recorded>& out) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kJournalHeader) return false;
  while (std::getline(in, line)) {
    if (line == kJournalEnd) return !out.empty();
    const auto tab1 = line.find('\t');
    const auto tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) return false;
    Recorded r;
    try {
      r.size = std::stoll(line.substr(0, tab1));
    } catch (...) {
      return false;
    }
    r.staged = pathFromJournal(line.substr(tab1 + 1, tab2 - tab1 - 1), folder);
    r.live = pathFromJournal(line.substr(tab2 + 1), folder);
    out.push_back(std::move(r));
  }
  return false;  // no end line: not a journal we wrote
}

void removeJournal(const std::string& journal) {
  ::unlink(journal.c_str());
  syncFolder(folderForSync(journal));
}

// A journal names a few files of one table or one restore.
constexpr std::size_t kMaxJournalBytes = 1u << 20;

// Empty when every entry is one a swap makes: its staged and live files in
// the journal's folder or below one of the roots, no step leading up, no
// link on the way or at the staged name. Else what was found.
std::string damageOf(const std::vector<Recorded>& entries, const std::string& journal,
                     const std::vector<std::string>& roots) {
  for (const Recorded& r : entries) {
    if (r.staged == r.live || r.live == journal || r.staged == journal) return r.live + " is the swap's own file.";
    // The staged file is moved in as the table: never a link or a FIFO. The
    // live name is only renamed over, which replaces whatever stands there.
    if (const CarriedName checked = CheckCarriedPath(roots, r.staged); !checked.ok) return checked.reason;
    if (const CarriedName checked = CheckCarriedPath(roots, r.live, {}, false); !checked.ok) return checked.reason;
  }
  return {};
}

std::vector<std::string> defaultRoots(const std::string& journal) { return {folderForSync(journal)}; }

}  // namespace

std::string FileSetSwapJournalPath(const std::string& dataFile) {
  std::string base = fileNameOf(withoutExtension(dataFile));
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return folderOf(toSlashes(dataFile)) + base + ".SWP";
}

bool FileSetSwapPending(const std::string& journal) { return exists(journal); }

void SetFileSetSwapStepHook(std::function<void(int step)> hook) { stepHook() = std::move(hook); }

SwapRecovery FinishFileSetSwap(const std::string& journal) { return FinishFileSetSwap(journal, defaultRoots(journal)); }

SwapRecovery FinishFileSetSwap(const std::string& journal, const std::vector<std::string>& folders) {
  struct stat at {};
  if (::lstat(journal.c_str(), &at) != 0) return SwapRecovery::NoJournal;
  // Set aside, once: the next open finds no journal and the files as they are.
  const auto damaged = [&](const std::string& found) {
    std::string why;
    const auto aside = SetAsideDamaged(journal, &why);
    return FileSetSwapError("The file set swap journal " + journal + " is damaged: " + found + " " +
                            (aside ? "It was set aside as " + *aside + "; no file was moved." : why));
  };
  ReadStatus status = ReadStatus::unreadable;
  std::string reason;
  Fd fd(OpenRegularForRead(journal, kMaxJournalBytes, &status, &reason, true));
  if (fd.get() < 0) {
    if (status == ReadStatus::missing) return SwapRecovery::NoJournal;  // finished meanwhile
    if (status == ReadStatus::notRegular || status == ReadStatus::tooLarge) throw damaged(reason);
    throw FileSetSwapError(systemError("Could not open", journal));
  }
  if (!lockNow(fd.get())) return SwapRecovery::InProgress;
  // The swap may have ended (and removed this journal) between open and lock.
  struct stat mine {}, named {};
  if (::fstat(fd.get(), &mine) != 0 || ::stat(journal.c_str(), &named) != 0 || mine.st_ino != named.st_ino ||
      mine.st_dev != named.st_dev)
    return SwapRecovery::NoJournal;

  std::vector<Recorded> entries;
  const std::string folder = folderOf(toSlashes(journal));
  const auto text = ReadOpenFile(fd.get(), kMaxJournalBytes);
  if (!text || !parseJournal(*text, folder, entries))
    throw FileSetSwapError("The file set swap journal " + journal + " cannot be read.");
  if (const std::string found = damageOf(entries, journal, folders); !found.empty()) throw damaged(found);

  bool begun = false;
  bool complete = true;
  for (const Recorded& r : entries) {
    const long long size = sizeOf(r.staged);
    if (size < 0) begun = true;
    else if (size != r.size) complete = false;
  }
  if (!begun && !complete) {
    // Nothing was renamed and the new set is not whole: keep the old one.
    for (const Recorded& r : entries) ::unlink(r.staged.c_str());
    removeJournal(journal);
    return SwapRecovery::Undone;
  }
  std::vector<FileSwapEntry> done;
  for (const Recorded& r : entries) {
    if (exists(r.staged)) {
      if (::rename(r.staged.c_str(), r.live.c_str()) != 0)
        throw FileSetSwapError(systemError("Could not rename " + r.staged + " to", r.live));
    } else if (!exists(r.live)) {
      throw FileSetSwapError("The file set swap of " + journal + " cannot be finished: " + r.live + " is missing.");
    }
    done.push_back({r.staged, r.live});
  }
  syncFoldersOf(done, journal);
  removeJournal(journal);
  return SwapRecovery::Finished;
}

void SwapFileSet(const std::string& journal, const std::vector<FileSwapEntry>& entries, StagedFiles stagedFiles) {
  if (entries.empty()) return;
  // A swap left over from an earlier run comes first: its files lie where
  // this one's do.
  std::vector<std::string> roots = defaultRoots(journal);
  for (const FileSwapEntry& e : entries) roots.push_back(folderForSync(toSlashes(e.live)));
  if (FinishFileSetSwap(journal, roots) == SwapRecovery::InProgress)
    throw FileSetSwapError("The files of " + journal + " are being replaced by another run.");
  const std::string folder = folderOf(toSlashes(journal));
  std::string text = std::string(kJournalHeader) + "\n";
  for (const FileSwapEntry& e : entries) {
    const long long size = sizeOf(e.staged);
    if (size < 0) throw FileSetSwapError(systemError("Could not find", e.staged));
    const std::string staged = journalName(e.staged, folder), live = journalName(e.live, folder);
    if (staged.find_first_of("\t\n") != std::string::npos || live.find_first_of("\t\n") != std::string::npos)
      throw FileSetSwapError("Unusable file name in the swap of " + e.live + ".");
    text += std::to_string(size) + "\t" + staged + "\t" + live + "\n";
  }
  text += std::string(kJournalEnd) + "\n";
  if (stagedFiles == StagedFiles::toFlush)
    for (const FileSwapEntry& e : entries) syncFile(e.staged);

  // The journal is complete on disk before its name appears, written to a
  // temporary of its own that no link at any name can redirect. It stays
  // open, locked, while the swap runs; a journal another run put in place
  // meanwhile is never replaced.
  ClearDeadTemporaries(journal);
  SafeTemporary temp;
  if (!temp.Create(journal, 0660)) throw FileSetSwapError(temp.reason());
  if (!lockNow(temp.fd())) throw FileSetSwapError("The files of " + journal + " are being replaced by another run.");
  if (!temp.Write(text)) throw FileSetSwapError(temp.reason());
  if (!temp.CommitNoReplaceKeepingOpen()) {
    if (exists(journal)) throw FileSetSwapError("The files of " + journal + " are being replaced by another run.");
    throw FileSetSwapError(temp.reason());
  }

  for (std::size_t i = 0; i < entries.size(); ++i) {
    step(static_cast<int>(i));
    if (::rename(entries[i].staged.c_str(), entries[i].live.c_str()) != 0) {
      const std::string message = systemError("Could not rename " + entries[i].staged + " to", entries[i].live);
      // Before the first rename the old set is whole: forget the swap.
      if (i == 0) removeJournal(journal);
      throw FileSetSwapError(message);
    }
  }
  step(static_cast<int>(entries.size()));
  syncFoldersOf(entries, journal);
  removeJournal(journal);
}

}  // namespace platform
